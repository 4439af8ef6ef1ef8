// The side thread: a job handed over through a state under a mutex, waited for on
// a condition variable.
#include "SideThread.h"

#include <atomic>
#include <system_error>

namespace hoofmark {

void SharedState::set(int value) {
    {
        const std::lock_guard lock(mutex_);
        value_ = value;
    }
    changed_.notify_all();
}

int SharedState::get() const {
    const std::lock_guard lock(mutex_);
    return value_;
}

int SharedState::waitWhile(int value) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return value_ != value; });
    return value_;
}

namespace {
std::atomic<bool> threadsRefused{false};
}  // namespace

void SideThread::refuseNewThreads(bool refuse) { threadsRefused.store(refuse); }

SideThread::~SideThread() {
    if (!thread_.joinable()) return;
    wait();  // a job still running ends first
    state_.set(kStopping);
}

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
    state_.set(kWorking);
    return true;
}

void SideThread::wait() { state_.waitWhile(kWorking); }

void SideThread::run() {
    for (;;) {
        // Asleep until a job or the end comes.
        int state = state_.get();
        while (state == kIdle || state == kDone) state = state_.waitWhile(state);
        if (state == kStopping) return;
        job_();
        state_.set(kDone);
    }
}

}  // namespace hoofmark
