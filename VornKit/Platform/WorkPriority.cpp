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
#include <thread>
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

// The one thread of the process that starts the threads at the normal
// priority, started once and kept: made per object, it was a thread started
// and later joined on the thread that made the object (the GUI thread) for
// every background pass.
class NormalPriorityLauncher {
 public:
  static NormalPriorityLauncher& shared() {
    // Never destroyed: its thread waits for launches until the process ends.
    static NormalPriorityLauncher* const made = new NormalPriorityLauncher();
    return *made;
  }

  std::future<std::jthread> launch(std::function<void()> body) {
    std::future<std::jthread> started;
    {
      const std::lock_guard lock(lock_);
      Launch& launch = launches_.emplace_back(Launch{std::move(body), {}});
      started = launch.started.get_future();
    }
    asked_.notify_one();
    return started;
  }

 private:
  NormalPriorityLauncher() {
    // Made here, so at this thread's priority; the threads it makes inherit it.
    std::thread launcher([this] {
      while (true) {
        Launch launch;
        {
          std::unique_lock lock(lock_);
          asked_.wait(lock, [&] { return !launches_.empty(); });
          launch = std::move(launches_.front());
          launches_.pop_front();
        }
        try {
          launch.started.set_value(std::jthread(std::move(launch.body)));
        } catch (...) {
          launch.started.set_exception(std::current_exception());
        }
      }
    });
    // Named before any launch is asked: the threads it starts take its name,
    // so what they are is plain in a listing of the process's threads.
    (void)::pthread_setname_np(launcher.native_handle(), "Normal priority");
    launcher.detach();
  }

  std::mutex lock_;
  std::condition_variable asked_;
  std::deque<Launch> launches_;
};

}  // namespace

struct WorkPriority::State {
  std::atomic<Level> level;
  // Held while the watchers are told, so that each sees every change in order.
  std::mutex watchersLock;
  std::map<uint64_t, std::function<void(Level)>> watchers;
  uint64_t lastWatch = 0;

  explicit State(Level initial) : level(initial) {}
};

WorkPriority::WorkPriority(Level initial) : state_(std::make_unique<State>(initial)) {
  (void)NormalPriorityLauncher::shared();
}

WorkPriority::~WorkPriority() = default;

void WorkPriority::startLauncher() { (void)NormalPriorityLauncher::shared(); }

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
  return NormalPriorityLauncher::shared().launch(std::move(body)).get();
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
