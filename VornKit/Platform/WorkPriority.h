#pragma once
// How soon a piece of background work is wanted, and the threads that do it
// at that priority. Work nobody waits on runs at the background priority (on
// Linux nice 10 and the lowest best-effort disk priority, as the utility
// queue's threads do); once someone waits on it (the user opens the view
// that shows its progress) it is wanted at the normal priority, and it goes
// back when they stop waiting.
//
// A thread can be lowered but never raised again (an unprivileged thread may
// not lower its nice value), so work whose priority is raised moves to other
// threads: its workers at the background priority leave it at their next
// step, and threads that were never lowered take it on. Those are started
// through startAtNormalPriority, which makes them on the process's launcher
// thread, kept at the priority of the thread that started it (the first
// WorkPriority made, or startLauncher), whichever thread asks. A worker at the
// normal priority lowers itself when that is no longer wanted (lowering needs
// no privilege) and goes on.
//
// Thread-safe.

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace vorn {

class WorkPriority {
 public:
  enum class Level { background, normal };

  // The first of the process to be made on a thread at the normal priority
  // (the GUI thread), unless startLauncher ran there before: the threads it
  // starts run at the launcher's priority. Starts no thread after the first.
  explicit WorkPriority(Level initial);
  ~WorkPriority();
  WorkPriority(const WorkPriority&) = delete;
  WorkPriority& operator=(const WorkPriority&) = delete;

  Level level() const;
  // Any thread; the watchers are told on it before it returns. Not from a
  // watcher, nor from within the work (a watcher may take a lock the work
  // holds while it calls out: the duplicate search's progress reports).
  void setLevel(Level level);

  // Told the level once when made, then after every change, one call at a
  // time, until it ends. It must not make or end another watch.
  class Watch {
   public:
    Watch() = default;
    Watch(Watch&& other) noexcept;
    Watch& operator=(Watch&& other) noexcept;
    ~Watch();

   private:
    friend class WorkPriority;
    Watch(WorkPriority* priority, uint64_t id) : priority_(priority), id_(id) {}
    WorkPriority* priority_ = nullptr;
    uint64_t id_ = 0;
  };
  [[nodiscard]] Watch watch(std::function<void(Level)> changed);

  // A new thread at the normal priority running `body`. Throws
  // std::system_error when no thread can be had.
  std::jthread startAtNormalPriority(std::function<void()> body);

  // Lowers the calling thread to the background priority, processor and
  // disk; a thread lower already stays where it is.
  static void lowerCurrentThread();

  // Starts the process's launcher thread (above) on the calling thread, at
  // the normal priority, once: at launch, so that no later object starts it.
  static void startLauncher();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorn
