#include "SorvikApp/App/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace sorvik {
namespace {

// What the handler reads: the pipe's writing end (set once, never closed)
// and whether a watcher reads the other end.
std::atomic<int> signalPipeWriteEnd{-1};
std::atomic<bool> watcherAlive{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler reads them");

void noteSignal(int signal) {
  const int savedErrno = errno;
  if (watcherAlive.load()) {
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe already holds requests enough: this one may go.
    [[maybe_unused]] const ssize_t written = ::write(signalPipeWriteEnd.load(), &number, 1);
  } else {
    // Nothing watches (the application has ended, or never began): the
    // signal does what it does by default, once this handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  errno = savedErrno;
}

// The pipe's reading end, made once per process.
int signalPipe() {
  static const int readEnd = [] {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
      throw std::system_error(errno, std::generic_category(), "signal pipe");
    }
    signalPipeWriteEnd.store(ends[1]);
    return ends[0];
  }();
  return readEnd;
}

// Reads what the pipe holds; the first signal's number, 0 for none.
int drain(int pipe) {
  int first = 0;
  unsigned char numbers[64];
  ssize_t count = 0;
  while ((count = ::read(pipe, numbers, sizeof numbers)) > 0 || (count < 0 && errno == EINTR)) {
    if (count > 0 && first == 0) {
      first = numbers[0];
    }
  }
  return first;
}

// The handler, for each signal not ignored: a program started to ignore
// one (under nohup, SIGHUP) goes on ignoring it.
void installHandler() {
  struct sigaction action {};
  action.sa_handler = &noteSignal;
  ::sigemptyset(&action.sa_mask);
  // A call of another thread that the handler interrupts goes on.
  action.sa_flags = SA_RESTART;
  for (const int signal : TerminationSignals::taken) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) != 0) {
      throw std::system_error(errno, std::generic_category(), "signal handler");
    }
    if (before.sa_handler == SIG_IGN) {
      continue;
    }
    if (::sigaction(signal, &action, nullptr) != 0) {
      throw std::system_error(errno, std::generic_category(), "signal handler");
    }
  }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int signal)> quit, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {
  Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
  Q_ASSERT(!watcherAlive.load());
  const int pipe = signalPipe();
  // What came after an earlier watcher's loop had ended asks nothing now.
  drain(pipe);
  notifier_ = new QSocketNotifier(pipe, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
  // Once the loop has ended, the quit is under way (or done): a signal then
  // asks for nothing more, and a loop turned afterwards is not ended by it.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
    loopEnded_ = true;
    notifier_->setEnabled(false);
  });
  watcherAlive.store(true);
  installHandler();
}

TerminationSignals::~TerminationSignals() { watcherAlive.store(false); }

std::string TerminationSignals::signalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    default:
      return "signal " + std::to_string(signal);
  }
}

void TerminationSignals::readSignals() {
  const int first = drain(notifier_->socket());
  if (firstSignal_ == 0) {
    firstSignal_ = first;
  }
  if (firstSignal_ != 0 && !waitingForLoop_) {
    askForQuit();
  }
}

void TerminationSignals::askForQuit() {
  waitingForLoop_ = false;
  if (loopEnded_ || quitAsked_) {
    return;
  }
  // Before the loop runs (the window's first frame is awaited with events
  // handled by hand) a quit would be lost: it waits for the loop.
  if (QThread::currentThread()->loopLevel() == 0) {
    waitingForLoop_ = true;
    QTimer::singleShot(0, this, &TerminationSignals::askForQuit);
    return;
  }
  quitAsked_ = true;
  quit_(firstSignal_);
}

}  // namespace sorvik

#include "moc_TerminationSignals.cpp"
