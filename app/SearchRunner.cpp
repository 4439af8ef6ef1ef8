// One search on a worker thread, reporting to the window through its event loop.
#include "SearchRunner.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <utility>

#include "Numbers.h"

namespace hoofmark {

namespace {

// Rows reach the window at most this often while weeks load; every message,
// prompt and the end of a search bring them at once.
constexpr std::chrono::milliseconds kRowsEvery{100};

}  // namespace

void GridBatch::applyTo(GridStore& grid) const {
    grid.setRowCount(rowCount);
    for (const auto& [column, twips] : columnWidths) grid.setColumnWidth(column, twips);
    grid.setNumberFormat(numbers);
    if (grid.headerShown() != headerShown) grid.showHeader(headerShown);
    grid.assignRows(firstRow, rows);
    // A cursor moved is shown by the view, which then drops the player's own
    // selection: only a cursor that moved is set.
    if (grid.currentRow() != currentRow || grid.currentColumn() != currentColumn ||
        grid.selectionEndRow() != selectionEndRow) {
        grid.setCurrentRow(currentRow);
        grid.setCurrentColumn(currentColumn);
        grid.setSelectionEndRow(selectionEndRow);
    }
}

// The search's Screen: the boxes' texts as they were when it started, a grid store
// of its own whose changes go to the window in batches, and the rest passed on.
class SearchRunner::WorkerScreen final : public Screen, private GridObserver {
  public:
    WorkerScreen(SearchRunner& runner, const SearchRequest& request, const GridStore& shown)
        : runner_(runner),
          firstWeek_(request.firstWeek),
          lastWeek_(request.lastWeek),
          term_(request.term),
          store_(shown),
          widthChanged_(static_cast<std::size_t>(shown.columnCount()), false) {
        store_.setObserver(this);
    }

    std::string firstWeek() const override { return firstWeek_; }
    std::string lastWeek() const override { return lastWeek_; }
    std::string term() const override { return term_; }

    void setProgressCaption(const std::string& caption) override {
        if (std::chrono::steady_clock::now() - lastBatch_ >= kRowsEvery) sendRows();
        runner_.post([report = runner_.reports_.progressCaption, caption] { report(caption); });
    }
    void showProgress(bool visible) override {
        sendRows();
        runner_.post([report = runner_.reports_.progressShown, visible] { report(visible); });
    }
    void setProgressSteps(int done, int total) override {
        runner_.post(
            [report = runner_.reports_.progressSteps, done, total] { report(done, total); });
    }
    void showMessage(const std::string& text, const std::string& title) override {
        sendRows();
        runner_.askWindow<bool>([report = runner_.reports_.message, text, title] {
            report(text, title);
            return true;
        });
    }
    void showFailure(const SearchFailure& failure) override {
        sendRows();
        runner_.askWindow<bool>([report = runner_.reports_.failure, failure] {
            report(failure);
            return true;
        });
    }
    std::optional<std::string> askText(const std::string& message,
                                       const std::string& title) override {
        sendRows();
        const std::optional<std::optional<std::string>> answer =
            runner_.askWindow<std::optional<std::string>>(
                [report = runner_.reports_.prompt, message, title] {
                    return report(message, title);
                });
        // An abandoned search takes no answer: the prompt counts as cancelled.
        return answer ? *answer : std::nullopt;
    }
    GridStore& grid() override { return store_; }

    // Sends the grid's changes since the last batch, with its row count and cursor.
    void sendRows() {
        lastBatch_ = std::chrono::steady_clock::now();
        GridBatch batch;
        batch.rowCount = store_.rowCount();
        for (std::size_t column = 0; column < widthChanged_.size(); ++column) {
            if (!widthChanged_[column]) continue;
            const int col = static_cast<int>(column);
            batch.columnWidths.emplace_back(col, store_.columnWidth(col));
            widthChanged_[column] = false;
        }
        batch.headerShown = store_.headerShown();
        batch.numbers = store_.numberFormat();
        // The races listed travel, shared with the window, never copied.
        const int firstRow = std::max(firstDirty_, 1);
        const int lastRow = std::min(lastDirty_, store_.rowCount() - 1);
        if (firstRow <= lastRow) {
            batch.firstRow = firstRow;
            batch.rows.reserve(static_cast<std::size_t>(lastRow - firstRow + 1));
            for (int row = firstRow; row <= lastRow; ++row) {
                batch.rows.push_back(store_.sharedRace(row));
            }
        }
        firstDirty_ = std::numeric_limits<int>::max();
        lastDirty_ = -1;
        batch.currentRow = store_.currentRow();
        batch.currentColumn = store_.currentColumn();
        batch.selectionEndRow = store_.selectionEndRow();
        runner_.post([report = runner_.reports_.rows, batch = std::move(batch)] { report(batch); });
    }

  private:
    // Rows a store grows by come empty on both sides, and rows it loses are gone:
    // only cells written and column widths set need to travel.
    void rowsAboutToChange(int, int) override {}
    void rowsChanged(int, int) override {}
    void cellsChanged(int firstRow, int lastRow) override {
        firstDirty_ = std::min(firstDirty_, firstRow);
        lastDirty_ = std::max(lastDirty_, lastRow);
    }
    void columnWidthChanged(int col) override {
        widthChanged_[static_cast<std::size_t>(col)] = true;
    }

    SearchRunner& runner_;
    const std::string firstWeek_, lastWeek_, term_;
    GridStore store_;
    std::vector<bool> widthChanged_;
    int firstDirty_ = std::numeric_limits<int>::max();
    int lastDirty_ = -1;
    std::chrono::steady_clock::time_point lastBatch_{};
};

// Runs the mailbox's calls on the window's thread, one for each event posted to it.
class SearchRunner::Receiver final : public QObject {
  public:
    static inline const QEvent::Type kCallPosted =
        static_cast<QEvent::Type>(QEvent::registerEventType());

    Receiver(QObject* window, std::shared_ptr<Mailbox> mailbox)
        : QObject(window), mailbox_(std::move(mailbox)) {}

    bool event(QEvent* event) override {
        // The event was made by the worker under the lock: it is read under it.
        std::unique_lock lock(mailbox_->mutex);
        if (event->type() != kCallPosted) {
            lock.unlock();
            return QObject::event(event);
        }
        if (mailbox_->calls.empty()) return true;
        std::function<void()> call = std::move(mailbox_->calls.front());
        mailbox_->calls.pop_front();
        lock.unlock();
        call();
        return true;
    }

  private:
    std::shared_ptr<Mailbox> mailbox_;
};

SearchRunner::SearchRunner(QObject* window, SearchSettings settings, SearchReports reports)
    : receiver_(new Receiver(window, mailbox_)),
      settings_(std::move(settings)),
      reports_(std::move(reports)),
      client_(settings_.pages),
      pages_(client_, settings_.cacheDir),
      context_(pages_, settings_.server, settings_.workDir, settings_.decimalPoint) {}

SearchRunner::~SearchRunner() {
    abandon();
    if (thread_.joinable()) thread_.join();
    // What the search still had to say is dropped: the window has moved on.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mailbox_->mutex);
        dropped.swap(mailbox_->calls);
    }
    // Later: the runner may be ending inside one of the receiver's calls.
    receiver_->deleteLater();
}

void SearchRunner::start(SearchRequest request, const GridStore& shown) {
    screen_ = std::make_unique<WorkerScreen>(*this, request, shown);
    thread_ = std::thread([this, request = std::move(request)] { run(request); });
}

void SearchRunner::stop() { stopRequested_ = true; }

void SearchRunner::abandon() {
    stopRequested_ = true;
    abandoned_ = true;
    client_.abort();
    std::lock_guard lock(mutex_);
    if (wakeWaiter_) wakeWaiter_();
}

void SearchRunner::run(const SearchRequest& request) {
    SearchEnd end = SearchEnd::Failed;
    std::string error;
    try {
        pages_.setFetchAgain(request.fetchAgain);
        end = context_.run(
            *request.search, *screen_, settings_.numbers, [this] { return stopRequested_.load(); },
            [this] { return abandoned_.load(); });
    } catch (const std::exception& caught) {
        // Nothing a search meets should end the program; the window stays usable.
        error = caught.what();
    }
    screen_->sendRows();
    const std::string stoppedAt =
        end == SearchEnd::Stopped ? numberText(context_.currentWeek()) : std::string();
    post([report = reports_.finished, end, error, stoppedAt] { report(end, error, stoppedAt); });
}

void SearchRunner::post(std::function<void()> call) {
    QEvent* posted = nullptr;
    {
        std::lock_guard lock(mailbox_->mutex);
        mailbox_->calls.push_back(std::move(call));
        posted = new QEvent(Receiver::kCallPosted);
    }
    QCoreApplication::postEvent(receiver_, posted);
}

template <class T>
std::optional<T> SearchRunner::askWindow(std::function<T()> ask) {
    // The answer lives apart from the runner: a question still queued when the
    // search is abandoned may be answered after the runner is gone.
    struct Answer final {
        std::mutex mutex;
        std::condition_variable told;
        std::optional<T> value;
        bool abandoned = false;
    };
    auto answer = std::make_shared<Answer>();
    {
        std::lock_guard lock(mutex_);
        if (abandoned_) return std::nullopt;
        wakeWaiter_ = [answer] {
            std::lock_guard answerLock(answer->mutex);
            answer->abandoned = true;
            answer->told.notify_all();
        };
    }
    post([answer, ask = std::move(ask)] {
        T value = ask();
        std::lock_guard lock(answer->mutex);
        answer->value = std::move(value);
        answer->told.notify_all();
    });
    std::optional<T> result;
    {
        std::unique_lock lock(answer->mutex);
        answer->told.wait(lock, [&] { return answer->value.has_value() || answer->abandoned; });
        result = std::move(answer->value);
    }
    std::lock_guard lock(mutex_);
    wakeWaiter_ = nullptr;
    return result;
}

}  // namespace hoofmark
