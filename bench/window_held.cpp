// How long the window's event loop is held during a week search: a 5 ms timer
// ticks on the window's thread from the click on "Search By Week(s)" until half
// a second after the search has ended, and each gap between two ticks, less the
// 5 ms, is time in which the window could not answer a key or a click. A gap is
// the window's own work or its thread waiting for a processor that others keep
// busy: the processor time the thread used in it tells them apart. On whatever
// Qt platform is running (QT_QPA_PLATFORM=offscreen without a display):
//
//   window_held [--chart] SERVER DIR FIRST LAST [BUTTON [TERM]]
//
// DIR holds the results files and gets weekpage.txt; BUTTON names another
// search's command (Command5, Search By Track, with TERM 5); --chart opens the
// chart window first, to be redrawn when the search ends. Prints the longest
// hold, when it began (seconds after the click) and the thread's work in it, how
// many holds passed 50 and 100 ms, the most the thread worked between two ticks,
// the longest event and its receiver, the seconds to the "Done!" box, the rows
// listed, and the memory the process holds with the rows shown and its peak
// (Linux); bench/window_held.py runs it.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "BenchWindow.h"
#include "ChartWindow.h"

namespace {

// The gaps between the ticks of a timer on the window's thread.
class HoldWatch final {
  public:
    static constexpr int kTickMs = 5;

    explicit HoldWatch(const QElapsedTimer& clock) : clock_(clock) {
        ticks_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        last_ = clock_.nsecsElapsed();
        lastWorked_ = threadTime();
        startWorked_ = lastWorked_;
        ticks_.start(kTickMs);
    }
    void stop() {
        tick();
        ticks_.stop();
    }
    double longestMs() const { return longestMs_; }
    double longestAtSeconds() const { return longestAt_ / 1e9; }
    // What the window's thread itself worked in the longest hold, and the most
    // it worked between two ticks: a hold is also the thread waiting for a
    // processor that others keep busy.
    double longestWorkedMs() const { return longestWorkedMs_; }
    double mostWorkedMs() const { return mostWorkedMs_; }
    // All the thread worked from start to stop.
    double workedSeconds() const { return (lastWorked_ - startWorked_) / 1e9; }
    int over50() const { return over50_; }
    int over100() const { return over100_; }

  private:
    // The processor time the window's thread has used, in nanoseconds.
    static qint64 threadTime() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 worked = threadTime();
        const double heldMs = (now - last_) / 1e6 - kTickMs;
        if (heldMs > longestMs_) {
            longestMs_ = heldMs;
            longestAt_ = last_;
            longestWorkedMs_ = (worked - lastWorked_) / 1e6;
        }
        mostWorkedMs_ = std::max(mostWorkedMs_, (worked - lastWorked_) / 1e6);
        lastWorked_ = worked;
        if (heldMs > 50) ++over50_;
        if (heldMs > 100) ++over100_;
        last_ = now;
    }

    const QElapsedTimer& clock_;
    QTimer ticks_;
    qint64 last_ = 0;
    double longestMs_ = 0;
    qint64 longestAt_ = 0;
    qint64 startWorked_ = 0;
    qint64 lastWorked_ = 0;
    double longestWorkedMs_ = 0;
    double mostWorkedMs_ = 0;
    int over50_ = 0;
    int over100_ = 0;
};

// The application, timing each event it delivers from the window's event loop:
// the longest one, what it was and to whom, leaving out those that ran a loop of
// their own (a modal box), which the loop's waits give away.
class TimedApplication final : public QApplication {
  public:
    TimedApplication(int& argc, char** argv) : QApplication(argc, argv) {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { ++waits_; });
    }

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        const int waitsBefore = waits_;
        QElapsedTimer clock;
        clock.start();
        const QEvent::Type type = event->type();
        const QString to = QString::fromLatin1(receiver->metaObject()->className());
        const bool done = QApplication::notify(receiver, event);
        const double ms = clock.nsecsElapsed() / 1e6;
        --depth_;
        if (waits_ == waitsBefore && ms > longestMs) {
            longestMs = ms;
            longestType = type;
            longestReceiver = to;
        }
        return done;
    }

    double longestMs = 0;
    QEvent::Type longestType = QEvent::None;
    QString longestReceiver;

  private:
    int depth_ = 0;
    int waits_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    TimedApplication app(argc, argv);
    // With --chart, the chart window is open during the search, and redrawn at its end.
    const bool chart = argc > 1 && std::strcmp(argv[1], "--chart") == 0;
    char** args = argv + (chart ? 1 : 0);
    const int count = argc - (chart ? 1 : 0);
    if (count < 5 || count > 7) {
        std::fprintf(stderr,
                     "usage: window_held [--chart] SERVER DIR FIRST LAST [BUTTON [TERM]]\n");
        return 64;
    }
    const auto opened = hoofmark::bench::openBenchWindow(
        args[1], args[2], QString::fromLocal8Bit(args[3]), QString::fromLocal8Bit(args[4]));
    hoofmark::MainWindow& window = *opened;
    // Search By Week(s) unless another search's button (and its term) is named.
    const QString button = QString::fromLatin1(count > 5 ? args[5] : "Command1");
    if (count > 6) {
        window.findChild<QLineEdit*>(QStringLiteral("Text3"))
            ->setText(QString::fromLocal8Bit(args[6]));
    }
    if (chart) {
        window.findChild<QAction*>(QStringLiteral("mnuSearchChart"))->trigger();
        QApplication::processEvents();
    }
    QElapsedTimer clock;
    hoofmark::bench::SearchEndWatch end(clock);
    HoldWatch holds(clock);
    app.longestMs = 0;  // the events of the search only
    clock.start();
    holds.start();
    // The search runs on its own thread; the window's loop runs until it ends,
    // and half a second more, for what the window does once it has.
    QEventLoop searching;
    QObject::connect(&window, &hoofmark::MainWindow::searchFinished, &searching, &QEventLoop::quit);
    window.findChild<QPushButton*>(button)->click();
    if (window.searching()) searching.exec();
    QEventLoop after;
    QTimer::singleShot(500, &after, &QEventLoop::quit);
    after.exec();
    holds.stop();
    const double longestEventMs = app.longestMs;
    int rows = 0;
    for (int row = 1; row < window.grid().rowCount(); ++row) {
        if (window.grid().rowHoldsText(row)) ++rows;
    }
    // The races the chart window shows, when it is open: drawn by then.
    const auto* chartWindow =
        window.findChild<hoofmark::ChartWindow*>(QStringLiteral("ChartWindow"));
    const int charted = chartWindow ? chartWindow->chartData().races : -1;
    std::printf(
        "held_max_ms=%.1f held_at_s=%.3f held_worked_ms=%.1f holds_over_50ms=%d "
        "holds_over_100ms=%d worked_max_ms=%.1f worked_s=%.3f seconds=%.4f rows=%d rss_mib=%.1f "
        "peak_mib=%.1f event_max_ms=%.1f event=%d:%s message=%s charted=%d\n",
        holds.longestMs(), holds.longestAtSeconds(), holds.longestWorkedMs(), holds.over50(),
        holds.over100(), holds.mostWorkedMs(), holds.workedSeconds(), end.seconds, rows,
        hoofmark::bench::statusMiB("VmRSS"), hoofmark::bench::statusMiB("VmHWM"), longestEventMs,
        static_cast<int>(app.longestType), qPrintable(app.longestReceiver), qPrintable(end.message),
        charted);
    return end.done() ? 0 : 1;
}
