// The side thread: a job handed over through one atomic state, waited for by
// spinning a little and then sleeping. The state is read and written in one total
// order, so that a sleeper is always woken by the change it waits for.
#include "SideThread.h"

#include <chrono>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace hoofmark {

namespace {

using Clock = std::chrono::steady_clock;

// How long a waiting thread stays awake for the other: a week's handover comes
// within a fraction of a millisecond, and waking a sleeping thread can take as
// long on a virtual machine.
constexpr auto kSpinForJob = std::chrono::milliseconds(1);
constexpr auto kSpinForEnd = std::chrono::milliseconds(2);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Waits while `state` holds one of the values `waitWhile` accepts and returns the
// value that ended the wait: awake for `spin`, then asleep.
template <class WaitWhile>
int awaitState(const std::atomic<int>& state, WaitWhile waitWhile, Clock::duration spin) {
    const Clock::time_point awakeUntil = Clock::now() + spin;
    for (unsigned turn = 1;; ++turn) {
        const int now = state.load();
        if (!waitWhile(now)) return now;
        if (turn % 64 == 0 && Clock::now() >= awakeUntil) break;
        relax();
    }
    for (;;) {
        const int now = state.load();
        if (!waitWhile(now)) return now;
        state.wait(now);
    }
}

}  // namespace

int waitWhile(const std::atomic<int>& state, int value, Clock::duration awake) {
    return awaitState(
        state, [value](int s) { return s == value; }, awake);
}

SideThread::~SideThread() {
    if (!thread_.joinable()) return;
    wait();  // a job still running ends first
    state_.store(kStopping);
    state_.notify_one();
}

namespace {
std::atomic<bool> threadsRefused{false};
}  // namespace

void SideThread::refuseNewThreads(bool refuse) { threadsRefused.store(refuse); }

bool SideThread::start(std::function<void()> job) {
    job_ = std::move(job);
    if (!thread_.joinable()) {
        if (threadsRefused.load()) return false;
        try {
            thread_ = std::jthread([this] { run(); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    state_.store(kWorking);
    state_.notify_one();
    return true;
}

void SideThread::wait() { waitWhile(state_, kWorking, kSpinForEnd); }

void SideThread::run() {
    for (;;) {
        const int state = awaitState(
            state_, [](int s) { return s == kIdle || s == kDone; }, kSpinForJob);
        if (state == kStopping) return;
        job_();
        state_.store(kDone);
        state_.notify_one();
    }
}

}  // namespace hoofmark
