// A thread kept for side work, one job at a time: the week loader reads each week's
// results file on it while the page is fetched. Starting a thread each week and
// waiting for it to end cost about 0.7 ms a week on a two-core machine; handing a
// job to a thread that is kept costs far less.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace hoofmark {

// A state that one thread sets and others wait on, under a mutex.
class SharedState final {
  public:
    explicit SharedState(int value = 0) : value_(value) {}

    void set(int value);
    int get() const;
    // Waits while the state holds `value`; returns the state that ended the wait.
    int waitWhile(int value) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int value_;
};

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

    SharedState state_{kIdle};
    std::function<void()> job_;  // set before the state says kWorking
    std::jthread thread_;        // last: it ends before the rest goes
};

}  // namespace hoofmark
