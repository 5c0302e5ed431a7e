#pragma once
// The signals that end a program from outside take the road of the Quit
// command instead of killing the process where it stands: SIGTERM (the
// session's logout, a service manager's stop), SIGHUP (its terminal gone)
// and SIGINT (Ctrl+C in it). The event loop ends as Quit ends it, and the
// workspace stops its work, each job recording what it did before it ends
// (a move to the Trash its last batch, with its info files and undo).
//
// The handler only writes the signal's number into a pipe (async-signal-safe
// calls alone; it may run on any thread); the pipe's reading end is watched
// on the GUI thread, which asks for the quit there. The pipe is made once
// per process and never closed, so that no handler can meet a closed
// descriptor.
//
// A signal that comes while the application quits is the same request
// again: the quit under way goes on and finishes its records. Neither a
// second signal nor one after the event loop has ended kills the process
// while the watcher lives (SIGKILL still does, as a session escalates to it
// when a program takes too long); once it is gone, a signal does what it
// does by default. A signal the program was started to ignore (SIGHUP under
// nohup) stays ignored. One watcher at a time, made and destroyed on the GUI
// thread, after the QApplication.

#include <QObject>

#include <array>
#include <csignal>
#include <functional>
#include <string>

class QSocketNotifier;

namespace sorvik {

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // The signals taken over, in the order their names are listed.
  static constexpr std::array<int, 3> taken{SIGTERM, SIGHUP, SIGINT};

  // `quit` is called on the GUI thread for the first signal, once the event
  // loop runs (a quit asked before it would be lost: exec() starts afresh),
  // with the signal's number. Throws std::system_error when the pipe or a
  // handler cannot be made; the signals then keep their default.
  explicit TerminationSignals(std::function<void(int signal)> quit, QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // "SIGTERM", "SIGHUP", "SIGINT"; "signal <n>" for any other.
  static std::string signalName(int signal);

 private:
  void readSignals();
  void askForQuit();

  std::function<void(int)> quit_;
  QSocketNotifier* notifier_ = nullptr;
  int firstSignal_ = 0;  // 0 until a signal came
  bool quitAsked_ = false;
  bool waitingForLoop_ = false;
  bool loopEnded_ = false;
};

}  // namespace sorvik
