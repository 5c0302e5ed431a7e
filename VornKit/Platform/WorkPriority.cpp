#include "VornKit/Platform/WorkPriority.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <utility>

namespace vorn {
namespace {

// From linux/ioprio.h, which the C library does not wrap.
constexpr int ioprioWhoProcess = 1;
constexpr int ioprioClassBestEffort = 2;
constexpr int ioprioClassShift = 13;
constexpr int lowestBestEffortLevel = 7;
constexpr int backgroundNiceValue = 10;

struct Launch {
  std::function<void()> body;
  std::promise<std::jthread> started;
};

}  // namespace

struct WorkPriority::State {
  std::atomic<Level> level;
  // Held while the watchers are told, so that each sees every change in order.
  std::mutex watchersLock;
  std::map<uint64_t, std::function<void(Level)>> watchers;
  uint64_t lastWatch = 0;

  std::mutex launchesLock;
  std::condition_variable_any launchAsked;
  std::deque<Launch> launches;

  explicit State(Level initial) : level(initial) {}
};

WorkPriority::WorkPriority(Level initial) : state_(std::make_unique<State>(initial)) {
  // Made here, so at this thread's priority; the threads it makes inherit it.
  launcher_ = std::jthread([state = state_.get()](const std::stop_token& stop) {
    // The threads it starts take its name: what they are is plain in a
    // listing of the process's threads.
    (void)::pthread_setname_np(::pthread_self(), "Normal priority");
    while (true) {
      Launch launch;
      {
        std::unique_lock lock(state->launchesLock);
        if (!state->launchAsked.wait(lock, stop, [&] { return !state->launches.empty(); })) {
          return;
        }
        launch = std::move(state->launches.front());
        state->launches.pop_front();
      }
      try {
        launch.started.set_value(std::jthread(std::move(launch.body)));
      } catch (...) {
        launch.started.set_exception(std::current_exception());
      }
    }
  });
}

WorkPriority::~WorkPriority() {
  launcher_.request_stop();
  launcher_.join();
}

WorkPriority::Level WorkPriority::level() const { return state_->level.load(); }

void WorkPriority::setLevel(Level level) {
  const std::lock_guard lock(state_->watchersLock);
  if (state_->level.exchange(level) == level) {
    return;
  }
  for (const auto& [id, changed] : state_->watchers) {
    changed(level);
  }
}

WorkPriority::Watch WorkPriority::watch(std::function<void(Level)> changed) {
  const std::lock_guard lock(state_->watchersLock);
  changed(state_->level.load());
  const uint64_t id = ++state_->lastWatch;
  state_->watchers.emplace(id, std::move(changed));
  return Watch(this, id);
}

WorkPriority::Watch::Watch(Watch&& other) noexcept
    : priority_(std::exchange(other.priority_, nullptr)), id_(other.id_) {}

WorkPriority::Watch& WorkPriority::Watch::operator=(Watch&& other) noexcept {
  if (this != &other) {
    Watch ended(std::move(*this));
    priority_ = std::exchange(other.priority_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

WorkPriority::Watch::~Watch() {
  if (priority_ != nullptr) {
    const std::lock_guard lock(priority_->state_->watchersLock);
    priority_->state_->watchers.erase(id_);
  }
}

std::jthread WorkPriority::startAtNormalPriority(std::function<void()> body) {
  std::future<std::jthread> started;
  {
    const std::lock_guard lock(state_->launchesLock);
    Launch& launch = state_->launches.emplace_back(Launch{std::move(body), {}});
    started = launch.started.get_future();
  }
  state_->launchAsked.notify_one();
  return started.get();
}

void WorkPriority::lowerCurrentThread() {
  const auto thread = static_cast<id_t>(::gettid());
  // Both only ever lower the thread's priority, which needs no privilege; a
  // refusal leaves it where it was, which is harmless.
  if (::getpriority(PRIO_PROCESS, thread) < backgroundNiceValue) {
    (void)::setpriority(PRIO_PROCESS, thread, backgroundNiceValue);
  }
  (void)::syscall(SYS_ioprio_set, ioprioWhoProcess, static_cast<int>(thread),
                  (ioprioClassBestEffort << ioprioClassShift) | lowestBestEffortLevel);
}

}  // namespace vorn
