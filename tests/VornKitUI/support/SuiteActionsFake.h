/*
 * A test names the applications present, sets the replies with answer(), gives a widget the
 * functions from actions(), waits with turnEventLoopUntil() and then reads calls(). The fake and
 * the functions it hands out share ownership of one state, so a late call from a pool thread still
 * finds it after the fake is gone. Until answer() is called, a send returns false and an execute a
 * default-built result.
 */
#pragma once
// Stand-in siblings for the suite widgets: which siblings are there, the
// answers `execute` and `send` give, and what was asked, from which thread.
// The widgets call these on pool threads; the record is locked.

#include "VornKit/Design/VornSuiteActions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace vorn::uitest {

class SuiteActionsFake {
 public:
  struct Call {
    VornSuiteCommandKind kind;
    VornSuiteApp from;
    VornSuiteApp to;
    bool viaExecute;
    bool onGuiThread;
  };

  SuiteActionsFake(std::set<VornSuiteApp> installed, std::set<VornSuiteApp> withTool = {})
      : state_(std::make_shared<State>()) {
    // No lock yet: no other thread can know the state before the constructor ends.
    state_->installed = std::move(installed);
    state_->withTool = std::move(withTool);
    // Calls are compared with this thread, so build the fake on the GUI thread.
    state_->gui = QThread::currentThread();
  }

  void answer(VornSuiteCommandResult result, bool sent) {
    const std::lock_guard lock(state_->mutex);
    state_->result = std::move(result);
    state_->sent = sent;
  }
  std::vector<Call> calls() const {
    const std::lock_guard lock(state_->mutex);
    return state_->calls;
  }

  // The functions are matched by position, and the first two have the same signature, so swapping
  // them would still compile.
  VornSuiteActions actions() const {
    auto state = state_;
    return {[state](VornSuiteApp app) {
              const std::lock_guard lock(state->mutex);
              return state->withTool.contains(app);
            },
            [state](VornSuiteApp app) {
              const std::lock_guard lock(state->mutex);
              return state->installed.contains(app);
            },
            [state](VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to) {
              const std::lock_guard lock(state->mutex);
              state->calls.push_back({kind, from, to, true, QThread::currentThread() == state->gui});
              return state->result;
            },
            [state](VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to) {
              const std::lock_guard lock(state->mutex);
              state->calls.push_back({kind, from, to, false, QThread::currentThread() == state->gui});
              return state->sent;
            }};
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::set<VornSuiteApp> installed;
    std::set<VornSuiteApp> withTool;
    VornSuiteCommandResult result;
    bool sent = false;
    std::vector<Call> calls;
    QThread* gui = nullptr;
  };
  std::shared_ptr<State> state_;
};

inline VornSuiteCommandResult commandResult(bool succeeded, std::string summary = {}) {
  VornSuiteCommandResult result;
  result.succeeded = succeeded;
  result.summary = std::move(summary);
  return result;
}

// Turns the event loop until `done` holds (false after 20 seconds).
template <typename Done>
bool turnEventLoopUntil(Done done) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents returns at once when nothing is pending; the sleep keeps the loop from
    // spinning.
    QThread::msleep(1);
  }
  // Asked once more, so a condition met in the last turn still counts.
  return done();
}

}  // namespace vorn::uitest
