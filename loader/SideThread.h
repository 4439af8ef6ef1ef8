// A thread kept for side work, one job at a time: the week loader reads each week's
// results file on it while the page is fetched. Starting a thread each week and
// waiting for it to end cost about 0.7 ms a week on a two-core machine; handing a
// job to a thread that is kept, and is usually still awake, costs next to nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace hoofmark {

// Waits while `state` holds `value` and returns the value that ended the wait:
// awake for `awake` first, since the other thread usually answers that soon and
// waking a sleeping thread can take as long, then asleep until notified.
int waitWhile(const std::atomic<int>& state, int value, std::chrono::steady_clock::duration awake);

class SideThread final {
  public:
    SideThread() = default;
    ~SideThread();
    SideThread(const SideThread&) = delete;
    SideThread& operator=(const SideThread&) = delete;

    // Runs job on the thread, which is started the first time. Returns false when
    // no thread can be had; the caller then runs the job itself. The job must not
    // throw, and the last job must have been waited for.
    bool start(std::function<void()> job);

    // Waits until the job started last has ended.
    void wait();

    // For tests: while set, no new thread can be had, as when the system has none
    // left to give, and start() returns false.
    static void refuseNewThreads(bool refuse);

  private:
    enum State : int { kIdle, kWorking, kDone, kStopping };
    void run();

    std::atomic<int> state_{kIdle};
    std::function<void()> job_;
    std::jthread thread_;  // last: it ends before the rest goes
};

}  // namespace hoofmark
