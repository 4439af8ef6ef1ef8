// One search on a worker thread. The runner owns what the search works with (the
// page client, the page cache, the loader, the week tables and a grid store of its
// own) and reports to the window through the window's event loop: rows in batches,
// the week being loaded, progress, and messages and prompts, which wait for the
// player's answer. The window never waits on the runner while it runs; stop and
// abandon reach it at once from the window's thread.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GridStore.h"
#include "NumberFormat.h"
#include "PageCache.h"
#include "PageClient.h"
#include "Screen.h"
#include "SearchContext.h"
#include "Searches.h"

namespace hoofmark {

// The changes of a grid store since the last batch: its row count and column
// widths, whole rows of cells from firstRow on, and where its cursor stands.
struct GridBatch final {
    int rowCount = 0;
    std::vector<std::pair<int, int>> columnWidths;  // column, twips
    bool headerShown = false;
    NumberFormat numbers;
    int firstRow = 1;
    std::vector<SharedRace> rows;  // from firstRow on
    int currentRow = 0;
    int currentColumn = 0;
    int selectionEndRow = 0;

    // Brings `grid` to the state the batch was taken from.
    void applyTo(GridStore& grid) const;
};

// What a search needs from the window, taken when it starts.
struct SearchRequest final {
    const SearchEntry* search = nullptr;
    std::string firstWeek, lastWeek, term;
    bool fetchAgain = false;  // every page fetched, kept or not
};

// Where a search gets its pages and files.
struct SearchSettings final {
    std::string server;
    std::filesystem::path workDir;
    PageClientSettings pages;
    std::optional<std::filesystem::path> cacheDir;
    NumberFormat numbers;
    char decimalPoint = '.';
};

// What the runner tells the window; each is called on the window's thread.
struct SearchReports final {
    std::function<void(const GridBatch&)> rows;
    std::function<void(const std::string&)> progressCaption;
    std::function<void(bool)> progressShown;
    std::function<void(int done, int total)> progressSteps;
    // Modal: the runner waits until they return.
    std::function<void(const std::string& text, const std::string& title)> message;
    std::function<void(const SearchFailure&)> failure;  // a week that failed to load
    std::function<std::optional<std::string>(const std::string& message, const std::string& title)>
        prompt;
    // The search ended; `error` holds what broke it when it did not end on its own,
    // `stoppedAt` the week it did not load when it was stopped.
    std::function<void(SearchEnd end, const std::string& error, const std::string& stoppedAt)>
        finished;
};

class SearchRunner final {
  public:
    // `window` is the object on whose thread the reports run. Reports still
    // queued when the runner or the window goes are dropped.
    SearchRunner(QObject* window, SearchSettings settings, SearchReports reports);
    // Abandons a search still running and waits for its thread.
    ~SearchRunner();
    SearchRunner(const SearchRunner&) = delete;
    SearchRunner& operator=(const SearchRunner&) = delete;

    // Runs the search on its own thread, on a copy of the grid as shown.
    void start(SearchRequest request, const GridStore& shown);
    // The search ends after the week being loaded (Esc).
    void stop();
    // The search ends at once: the page in flight is given up and a message or
    // prompt waiting for the player is left unanswered.
    void abandon();

  private:
    class WorkerScreen;
    void run(const SearchRequest& request);
    // Runs `call` on the window's thread.
    void post(std::function<void()> call);
    // Runs `ask` on the window's thread and waits for its answer; no answer when
    // the search is abandoned first.
    template <class T>
    std::optional<T> askWindow(std::function<T()> ask);

    // Calls for the window's thread, in the order posted: each is run by a
    // posted event to `receiver_`. They travel in a queue of our own, under a
    // mutex, rather than inside Qt's events, so that a thread checker sees the
    // hand-over from the worker to the window.
    struct Mailbox final {
        std::mutex mutex;
        std::deque<std::function<void()>> calls;
    };
    class Receiver;

    std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
    Receiver* receiver_;  // a child of the window, on its thread
    SearchSettings settings_;
    SearchReports reports_;
    PageClient client_;
    CachedPages pages_;
    std::unique_ptr<WorkerScreen> screen_;
    SearchContext context_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> abandoned_{false};
    std::mutex mutex_;
    std::function<void()> wakeWaiter_;  // wakes the wait for an answer, if any
    std::thread thread_;
};

}  // namespace hoofmark
