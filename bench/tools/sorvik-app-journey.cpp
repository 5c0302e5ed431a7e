// sorvik-app-journey FOLDER: the application's own objects, made as `sorvik`
// makes them, in a real window (1280 x 800) on the X display of $DISPLAY,
// timed the way a user meets them:
//
//   first map      from the start of main() (once the heavy actions' files
//                  are made) to the end of the first paint of
//                  the disk map after the scan of FOLDER has ended (the folder
//                  given as `sorvik FOLDER` gives it);
//   switch <tab>   for every module, from the click on its sidebar entry to
//                  the end of the first frame the window paints with that
//                  module's panel in it (the window's update request that
//                  follows the click and paints the new panel), and each
//                  label of the panel that frame showed narrower than its
//                  text ("cut-label"): once through every module at once
//                  after the first map, while the background duplicate pass
//                  runs ("switch-during-pass-ms", each saying whether the
//                  pass still ran at the click), and again once it ended
//                  ("switch-ms");
//   longest event  the longest event the GUI thread handled from the start to
//                  the end (QApplication::notify at the outermost level, on
//                  the window's thread only: Qt calls it on every thread
//                  that runs an event loop, whose events are counted apart,
//                  "other-threads-events", and not timed: an
//                  input event, a timer, a queued call, a paint), with its
//                  type and receiver, and the five longest; each with where
//                  its time went: the class of the event (a queued result
//                  from a worker names the function that posted it), the
//                  phase of the run it fell in, and the nested events that
//                  took a millisecond or more (paints, layouts); then the
//                  longest event of each phase, and the longest queued
//                  event by its origin: each result a worker handed back
//                  (by the function that posted it) and each queued call
//                  (by its receiver's class: a view's refresh, the shell's).
//                  Every event also says how much of it the thread spent on
//                  the processor: on a loaded machine the rest is waiting
//                  for a core, for the X server or for Qt's paint threads.
//                  Every event of 25 ms or more is listed ("slow-event-ms")
//                  with its owner: the GUI thread's stack, caught a few
//                  times while it ran, names the application's outermost
//                  function in it (whose work it was: a timer or a queued
//                  call names only its receiver) and its innermost (where
//                  the time went), each only when more than half of the
//                  samples agree on it, else "unattributed" with how the
//                  samples split. The journey's own work on the GUI thread
//                  (its checks of what the window shows, its step timers,
//                  its typist) is timed apart ("journey-own-ms"); the memory
//                  figures are read on a thread of their own;
//   actions        after the switches, the Duplicates module as a user goes
//                  through it: the folder tree opened whole by Expand All
//                  ("expanded-rows"), the hash groups, the similar photos
//                  and Find Similar Photos in the scanned folder, and back
//                  to the folder tree; then the actions that write the user's
//                  stored files (choose a folder, remove it from the recent
//                  folders, add and remove ignore entries, change the
//                  settings), then the heavy ones: scan a tree of duplicate
//                  copies, export its table (a row a file), trash every
//                  copy the Keep Oldest selection chooses, scan the junk of
//                  the home's cache folder, clean it and undo the cleanup,
//                  type an endpoint and a model into the AI settings one key
//                  at a time, attach five 5 MiB pictures to the feedback
//                  composer; each from its call to what the window shows,
//                  driven through the window's own buttons and dialogs
//                  (a click or a key is a posted event, timed as the
//                  user's would be). A modal dialog's own loop does not
//                  count in the event that opened it: its events are timed
//                  one by one;
//   peak memory    VmHWM of this process at the end, and on the way: at the
//                  first map and after the background duplicate pass. With
//                  --feedback-only, what the feedback step grows: the
//                  high-water mark is reset before it (/proc/self/clear_refs)
//                  and its own peak less the resident size before it is
//                  printed beside what it took beyond the launch's peak.
//
// Every step is bounded: the launch to the first map and the duplicate
// pass by 10 minutes, a switch by 1, an action by 5, the whole journey by
// 30. A step not done in time ends the journey with "unfinished STEP: why;
// what the window showed" and status 1; should the GUI thread not answer
// at all, a watchdog thread ends the process two minutes later, as it does
// when closing the window and its workers at the end does not end.
//
// It then ends. Prints one "name value" line per figure. Run under Xvfb with
// a private HOME by bench/app-journey.sh. Its arguments and FOLDER are
// checked before the window is made: --help and a mistake need no display.
// The heavy actions' files are made before the clock starts: the duplicate
// copies and the pictures in a new folder under $TMPDIR (outside the home,
// removed at the end), the junk as folders of $HOME/.cache.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/App/ViewModelWorkspace.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/DiskMap/SunburstDiskMapView.h"
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/Duplicates/DuplicateGroupList.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeModel.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeView.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspaceView.h"
#include "SorvikApp/Views/Duplicates/SimilarPhotosView.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Junk/SystemJunkView.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SampleSplit.h"
#include "ToolArguments.h"
#include "VornKit/Design/VornFeedbackService.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheet.h"
#include "VornKit/Platform/HugePageHeap.h"
#include "VornKit/Platform/WindowHeapArena.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIUnifiedSettingsCard.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogCard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using sorvik::tools::ToolValue;

const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-app-journey",
    .usage = "[--copies N] [--junk N] FOLDER | --feedback-only",
    .description =
        "Makes the application's own objects as `sorvik FOLDER` makes them, in a 1280 x 800 window on the\n"
        "X display of $DISPLAY, and times them as a user meets them: launch to the first map of FOLDER\n"
        "(\"first-map-ms\"), every module's first frame after a click on its sidebar entry\n"
        "(\"switch-during-pass-ms\" while the duplicate pass runs, \"switch-ms\" once it ended, with each\n"
        "label shown narrower than its text as \"cut-label\"), the GUI thread's longest events with where\n"
        "their time went, and the peak memory at the first map, after the duplicate pass, around each\n"
        "action and at the end. Then the actions, each timed to what the window shows (\"action-ms\"):\n"
        "the Duplicates module (its folder tree opened whole by Expand All, the hash groups, the similar\n"
        "photos and Find Similar Photos in FOLDER, back to the folder tree), choosing and removing a\n"
        "folder, ignore entries, settings, and the heavy ones:\n"
        "duplicate copies (--copies, default 100,000, in sets of eleven files of 4 KiB outside the\n"
        "home) scanned, exported as a table and trashed, junk folders of the home's cache (--junk,\n"
        "default 50,000) scanned, cleaned and brought back by Undo, the AI settings typed into and\n"
        "five 5 MiB pictures attached to feedback. Prints one \"name value\" line per figure, then\n"
        "ends. Every step is bounded (the launch to the first map and the duplicate pass 10 minutes, a\n"
        "switch 1, an action 5, the whole journey 30): one not done in time ends it with\n"
        "\"unfinished STEP: why; what the window showed\". With --feedback-only the window opens on its\n"
        "start panel with no folder, and only the feedback pictures are attached once its first frame is\n"
        "drawn: the step measured in a process started for it, on a line \"feedback-step-kib\": what the\n"
        "step grows (its own peak, the high-water mark reset before it through /proc/self/clear_refs,\n"
        "less the resident size before it), then what it took beyond the launch's peak and the heap in\n"
        "use around it. With --duplicates-only the journey's actions are those of the Duplicates module\n"
        "alone, and no file of the heavy ones is made: its peak is the application's with every view of\n"
        "the module opened on FOLDER. Only events delivered on the window's (GUI) thread are timed; those of other\n"
        "threads are counted (\"other-threads-events\"). A slow event's owner, innermost function and\n"
        "the function the thread was in are each named when more than half of its samples agree, else\n"
        "\"unattributed\" with the split. Exits 1 when FOLDER cannot be listed or a step is not done; 2\n"
        "on a usage error.\n",
    .options = {{"--copies", ToolValue::count},
                {"--junk", ToolValue::count},
                {"--feedback-only", ToolValue::none},
                {"--duplicates-only", ToolValue::none}},
    .minimumOperands = 0,
    .maximumOperands = 1,
};

using Clock = std::chrono::steady_clock;
// Set when main() has made the files of the heavy actions.
Clock::time_point started;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct HandledEvent {
  double milliseconds = 0;
  int type = 0;
  std::string receiver;
  std::string what;   // the event's own class, shortened
  std::string phase;  // where in the run it fell
  double cpuMilliseconds = 0;  // of it, on the processor (the rest: waiting)
  std::vector<std::pair<double, std::string>> nested;  // inner events of 1 ms or more
  // The GUI thread's stack, caught while the event ran long (see
  // StallSampler): named when printed, to say whose work it was.
  std::vector<std::vector<void*>> samples;
};

// ---- Whose work a long event was ----
//
// A timer or a queued call names only the object it was delivered to (an
// anonymous single-shot timer, say), not whose work ran in it. So while an
// event runs long, the GUI thread's stack is caught now and then (a signal
// whose handler records it): at the end the frames are named, and the
// application's outermost function in them is the event's owner, its
// innermost where the time went. The signal comes from a timer of the
// kernel's aimed at the GUI thread itself, armed while an event runs: no
// other thread has to win a processor for it on a loaded machine, and the
// thread is caught wherever it is, at work, waiting for the X server or
// waiting for a processor. The GUI thread does no more for it than record a
// few return addresses.
//
// A modal dialog's loop runs its events inside the event that opened it:
// each of them is sampled as an event of its own (a level of its own), and
// the event that opened the dialog keeps its samples from before the loop
// and after it. Samples taken between the loop's events, while the loop
// waits for the next one, are the dialog's idle time, not the opening
// event's work: those taken before the loop's next event are dropped then,
// and those after its last are told apart from the opening event's own
// tail by their stack (a second event loop running in it).

constexpr int maxSamples = 32;
constexpr int maxFrames = 64;
constexpr int maxLevels = 4;

struct SampleLevel {
  void* frames[maxSamples][maxFrames];
  int depth[maxSamples];
  volatile sig_atomic_t count = 0;
};
struct SampleStack {
  SampleLevel levels[maxLevels];
  // The level the handler records into; below zero while a level is being
  // changed (or no event runs).
  volatile sig_atomic_t recording = -1;
};
SampleStack sampleStack;

void recordSample(int, siginfo_t*, void*) {
  const int saved = errno;
  const int level = sampleStack.recording;
  if (level >= 0 && level < maxLevels) {
    SampleLevel& samples = sampleStack.levels[level];
    if (const int index = samples.count; index < maxSamples) {
      samples.depth[index] = backtrace(samples.frames[index], maxFrames);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      samples.count = index + 1;
    }
  }
  errno = saved;
}

using Sample = std::vector<void*>;

class StallSampler {
 public:
  // Events that run longer than `after` are sampled, every `every`.
  StallSampler(std::chrono::milliseconds after, std::chrono::milliseconds every) : after_(after), every_(every) {
    // backtrace() loads its unwinder on its first call: not in a handler.
    void* warm[4];
    backtrace(warm, 4);
    struct sigaction action {};
    action.sa_sigaction = recordSample;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal(), &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal();
    event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
    timerReady_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
  }
  ~StallSampler() {
    sampleStack.recording = -1;
    if (timerReady_) {
      timer_delete(timer_);
    }
  }
  StallSampler(const StallSampler&) = delete;
  StallSampler& operator=(const StallSampler&) = delete;

  static int signal() { return SIGRTMIN + 4; }

  // On the GUI thread: an event begins, at the outermost level or inside a
  // dialog's loop that an outer event runs.
  void began() {
    sampleStack.recording = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (depth_ > 0 && depth_ - 1 < maxLevels) {
      // What the outer event's level caught since the loop's last event
      // ended was the loop waiting.
      Open& outer = open_[depth_ - 1];
      if (outer.keptBeforeIdle < 0) {
        outer.keptBeforeIdle = levelOf(depth_ - 1).count;
      }
      levelOf(depth_ - 1).count = outer.keptBeforeIdle;
    }
    open_.push_back(Open{});
    ++depth_;
    if (depth_ - 1 < maxLevels) {
      levelOf(depth_ - 1).count = 0;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (depth_ == 1) {
      arm(after_);
    }
    sampleStack.recording = depth_ - 1 < maxLevels ? depth_ - 1 : -1;
  }

  // On the GUI thread: the event that began last ended; its samples, the
  // loop's waiting left out.
  std::vector<Sample> ended() {
    sampleStack.recording = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (depth_ == 1) {
      arm(std::chrono::milliseconds(0));
    }
    const int level = depth_ - 1;
    const Open open = open_.back();
    open_.pop_back();
    --depth_;
    std::vector<Sample> taken;
    if (level < maxLevels) {
      const SampleLevel& samples = levelOf(level);
      const int kept = open.keptBeforeIdle < 0 ? samples.count : open.keptBeforeIdle;
      for (int index = 0; index < samples.count; ++index) {
        Sample sample(samples.frames[index], samples.frames[index] + samples.depth[index]);
        // After the loop's last event: the event's own tail, or the loop
        // still waiting for an event that never came.
        if (index >= kept && waitsInANestedLoop(sample)) {
          continue;
        }
        taken.push_back(std::move(sample));
      }
    }
    if (depth_ > 0) {
      sampleStack.recording = depth_ - 1 < maxLevels ? depth_ - 1 : -1;
    }
    return taken;
  }

 private:
  struct Open {
    int keptBeforeIdle = -1;  // samples of the event's own before a dialog's loop ran inside it
  };

  static SampleLevel& levelOf(int level) { return sampleStack.levels[level]; }

  // 0: disarmed.
  void arm(std::chrono::milliseconds first) {
    if (!timerReady_) {
      return;
    }
    itimerspec when{};
    const auto toSpec = [](std::chrono::milliseconds span) {
      return timespec{static_cast<time_t>(span.count() / 1000), static_cast<long>(span.count() % 1000) * 1'000'000};
    };
    when.it_value = toSpec(first);
    when.it_interval = first.count() == 0 ? timespec{} : toSpec(every_);
    timer_settime(timer_, 0, &when, nullptr);
  }

  // Whether a sample caught the thread inside a second event loop: a
  // dialog's, waiting for its next event (the first loop is the
  // application's own).
  static bool waitsInANestedLoop(const Sample& frames);

  std::chrono::milliseconds after_;
  std::chrono::milliseconds every_;
  timer_t timer_{};
  bool timerReady_ = false;
  int depth_ = 0;
  std::vector<Open> open_;
};

// A return address named by its function, demangled; empty when the
// program's symbols do not say.
std::string frameName(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_sname == nullptr) {
    return {};
  }
  int status = 0;
  char* plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  std::string name = status == 0 && plain != nullptr ? plain : info.dli_sname;
  std::free(plain);
  return name;
}

// A function's name without its parameters and qualifiers, lambdas kept
// ("sorvik::Shell::open()::{lambda()#1}::operator()() const" becomes
// "sorvik::Shell::open::{lambda#1}").
std::string shortFunction(std::string name) {
  std::string plain;
  int depth = 0;
  for (size_t index = 0; index < name.size(); ++index) {
    const char character = name[index];
    if (character == '(') {
      ++depth;
      continue;
    }
    if (character == ')') {
      --depth;
      continue;
    }
    if (depth == 0) {
      plain += character;
    }
  }
  for (const std::string_view tail : {std::string_view("::operator"), std::string_view(" const")}) {
    if (const size_t at = plain.rfind(tail); at != std::string::npos && at + tail.size() + 2 >= plain.size()) {
      plain.erase(at);
    }
  }
  return plain.size() > 160 ? plain.substr(0, 80) + "…" + plain.substr(plain.size() - 79) : plain;
}

bool StallSampler::waitsInANestedLoop(const Sample& frames) {
  int loops = 0;
  for (void* frame : frames) {
    if (frameName(frame).starts_with("QEventLoop::exec")) {
      ++loops;
    }
  }
  return loops >= 2;
}

bool applicationFrame(const std::string& name) {
  return name.starts_with("sorvik::") || name.starts_with("vorn::") || name.starts_with("void sorvik::") ||
         name.starts_with("void vorn::") || name.find(" sorvik::") != std::string::npos ||
         name.find(" vorn::") != std::string::npos;
}

// Whose work the samples show: the application's outermost function (the
// owner, where the event entered its code), its innermost (where the time
// went) and the function the thread was in (a library's, a system call's
// wrapper), each named only when more than half of the samples agree on it
// (SampleSplit.h).
using sorvik::tools::agreedName;

std::string namedOwner(const std::vector<std::vector<void*>>& samples) {
  if (samples.empty()) {
    return "not sampled";
  }
  std::map<std::string, int> owners;
  std::map<std::string, int> inner;
  std::map<std::string, int> leaves;
  for (const std::vector<void*>& frames : samples) {
    std::string outermost;
    std::string innermost;
    // Frame 0 is the handler: skip it and the signal's trampoline. The
    // frame below them is what the thread was doing (a library's function,
    // a system call's wrapper: a wait or a read).
    if (frames.size() > 2) {
      const std::string leaf = frameName(frames[2]);
      ++leaves[leaf.empty() ? std::string("an unnamed function") : shortFunction(leaf)];
    } else {
      ++leaves["no frame"];
    }
    for (size_t index = 2; index < frames.size(); ++index) {
      const std::string name = frameName(frames[index]);
      if (!name.empty() && applicationFrame(name)) {
        if (innermost.empty()) {
          innermost = shortFunction(name);
        }
        outermost = shortFunction(name);
      }
    }
    ++owners[outermost.empty() ? std::string("Qt or a library alone") : outermost];
    ++inner[innermost.empty() ? std::string("Qt or a library alone") : innermost];
  }
  return "owner " + agreedName(owners, samples.size()) + "; innermost " + agreedName(inner, samples.size()) +
         "; at " + agreedName(leaves, samples.size());
}

// The processor time of the calling thread.
double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A receiver named by its class and those of its first parents.
std::string receiverName(const QObject& receiver) {
  std::string name = receiver.metaObject()->className();
  int shown = 0;
  for (const QObject* parent = receiver.parent(); parent != nullptr && shown < 3; parent = parent->parent(), ++shown) {
    name += std::string(" in ") + parent->metaObject()->className();
  }
  return name;
}

// The dynamic class of an event, demangled: a worker's result posted on the
// way back is an event whose class names the lambda, and so the function
// that posted it. Long names keep their head and tail.
std::string eventClass(const QEvent& event) {
  const char* mangled = typeid(event).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain != nullptr ? plain : mangled;
  std::free(plain);
  // Only the part that says where it came from: the posting function.
  if (const size_t parcel = name.find("Parcel<"); parcel != std::string::npos) {
    name = name.substr(parcel + 7);
    if (const size_t lambda = name.find("::{lambda"); lambda != std::string::npos) {
      name = name.substr(0, lambda);
    }
    if (const size_t arguments = name.find('('); arguments != std::string::npos) {
      name = name.substr(0, arguments);
    }
  }
  if (name.size() > 120) {
    name = name.substr(0, 60) + "…" + name.substr(name.size() - 59);
  }
  return name;
}

// Times every event the GUI thread handles at the outermost level, and
// tells `handled` about each (after it ran).
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  std::function<void(QObject*, QEvent::Type, Clock::time_point ended)> handled;
  std::vector<HandledEvent> longest;  // the five longest, longest first
  // The longest of each phase, in the order the phases came.
  std::vector<HandledEvent> longestOfPhase;
  // The longest result a worker handed back and the longest queued call, by
  // where they came from.
  std::map<std::string, HandledEvent> longestHandOver;

  // Widgets painted since the last outermost event began.
  std::vector<QObject*> painted;

  // Where in the run the events now handled fall (printed with the longest).
  std::string phase = "launch";

  // The journey's own objects (its step timers, the watch that checks what
  // the window shows, the typist): their events are the journey's work, not
  // the application's, and are timed apart as the journey's own, as is what
  // `handled` does after each event.
  std::set<const QObject*> untimed;
  double ownLongestMilliseconds = 0;
  double ownTotalMilliseconds = 0;
  // Every event of the application of `slowMilliseconds` or more, in order.
  static constexpr double slowMilliseconds = 25;
  std::vector<HandledEvent> slow;

  // Catches the stacks of long events; made once the thread runs events.
  std::unique_ptr<StallSampler> sampler;

  void countOwn(Clock::time_point begun) {
    const double took = millisecondsBetween(begun, Clock::now());
    ownLongestMilliseconds = std::max(ownLongestMilliseconds, took);
    ownTotalMilliseconds += took;
  }

  // Events delivered on other threads (Qt calls notify for every thread
  // that runs an event loop: its D-Bus connection's, a worker's): counted,
  // not timed.
  std::atomic<long long> otherThreadEvents{0};

  bool notify(QObject* receiver, QEvent* event) override {
    // Only the window's thread is timed: the others' events run beside it
    // and hold none of its frames up (and would tangle its count of levels).
    if (QThread::currentThread() != guiThread_) {
      otherThreadEvents.fetch_add(1, std::memory_order_relaxed);
      return QApplication::notify(receiver, event);
    }
    if (event->type() == QEvent::Paint) {
      painted.push_back(receiver);
    }
    if (depth_ > 0 && QThread::currentThread()->loopLevel() > outerLoopLevel_) {
      return notifyInNestedLoop(receiver, event);
    }
    if (depth_ > 0) {
      if (depth_ > 1) {
        return QApplication::notify(receiver, event);
      }
      const std::string inner = receiverName(*receiver) + " (" + receiver->objectName().toStdString() + ") " +
                                std::to_string(static_cast<int>(event->type()));
      ++depth_;
      const double cpuBegun = threadCpuMilliseconds();
      const Clock::time_point begun = Clock::now();
      const bool result = QApplication::notify(receiver, event);
      const double took = millisecondsBetween(begun, Clock::now());
      const double cpu = threadCpuMilliseconds() - cpuBegun;
      --depth_;
      if (took >= 1.0) {
        char onProcessor[48];
        std::snprintf(onProcessor, sizeof onProcessor, " (%.1f on the processor)", cpu);
        nested_.emplace_back(took, inner + onProcessor);
      }
      return result;
    }
    if (untimed.contains(receiver)) {
      const Clock::time_point begun = Clock::now();
      const bool result = QApplication::notify(receiver, event);
      countOwn(begun);
      return result;
    }
    painted.clear();
    nested_.clear();
    nestedLoop_.reset();
    outerLoopLevel_ = QThread::currentThread()->loopLevel();
    const QEvent::Type type = event->type();
    const std::string name = receiverName(*receiver);
    const std::string what = eventClass(*event);
    ++depth_;
    const double cpuBegun = threadCpuMilliseconds();
    if (sampler) {
      sampler->began();
    }
    const Clock::time_point begun = Clock::now();
    const bool result = QApplication::notify(receiver, event);
    const Clock::time_point ended = Clock::now();
    // The event's own samples: a dialog's loop that ran inside it kept
    // its events' samples apart, and its waiting out.
    std::vector<Sample> samples = sampler ? sampler->ended() : std::vector<Sample>{};
    double cpu = threadCpuMilliseconds() - cpuBegun;
    --depth_;
    double took = millisecondsBetween(begun, ended);
    // A modal dialog opened here: the time before its loop's first event
    // and after its last counts, not the loop's.
    if (nestedLoop_) {
      took = millisecondsBetween(begun, nestedLoop_->first) + millisecondsBetween(nestedLoop_->last, ended);
      cpu -= nestedLoop_->cpu;
      nestedLoop_.reset();
    }
    if (took < slowMilliseconds) {
      samples.clear();
    }
    record({took, static_cast<int>(type), name, what, phase, cpu, nested_, std::move(samples)});
    if (handled) {
      const Clock::time_point own = Clock::now();
      handled(receiver, type, ended);
      countOwn(own);
    }
    return result;
  }

 private:
  // An event of a modal dialog's own loop, which runs inside the event that
  // opened the dialog: timed as an outermost event of its own.
  bool notifyInNestedLoop(QObject* receiver, QEvent* event) {
    const int depth = std::exchange(depth_, 0);
    const int outerLoopLevel = outerLoopLevel_;
    std::vector<std::pair<double, std::string>> nested = std::move(nested_);
    std::vector<QObject*> paintedBefore = std::move(painted);
    std::optional<NestedLoop> loop = nestedLoop_;
    const Clock::time_point begun = Clock::now();
    const double cpuBegun = threadCpuMilliseconds();
    const bool result = notify(receiver, event);
    if (!loop) {
      loop = NestedLoop{begun, begun, 0};
    }
    loop->last = Clock::now();
    loop->cpu += threadCpuMilliseconds() - cpuBegun;
    nestedLoop_ = loop;
    depth_ = depth;
    outerLoopLevel_ = outerLoopLevel;
    nested_ = std::move(nested);
    painted = std::move(paintedBefore);
    return result;
  }

  void record(HandledEvent event) {
    // A worker's result by the function that posted it; a queued call (a
    // view's refresh) by the class that receives it.
    std::string key;
    if (event.what.starts_with("sorvik::")) {
      key = "result of " + event.what;
    } else if (event.type == QEvent::MetaCall) {
      key = "queued call on " + event.receiver.substr(0, event.receiver.find(' '));
    }
    if (event.milliseconds >= slowMilliseconds) {
      slow.push_back(event);
    }
    if (!key.empty()) {
      HandledEvent& kept = longestHandOver[key];
      if (event.milliseconds > kept.milliseconds) {
        kept = event;
      }
    }
    if (longestOfPhase.empty() || longestOfPhase.back().phase != event.phase) {
      longestOfPhase.push_back(event);
    } else if (event.milliseconds > longestOfPhase.back().milliseconds) {
      longestOfPhase.back() = event;
    }
    if (longest.size() == 5 && event.milliseconds <= longest.back().milliseconds) {
      return;
    }
    longest.push_back(std::move(event));
    std::sort(longest.begin(), longest.end(),
              [](const HandledEvent& a, const HandledEvent& b) { return a.milliseconds > b.milliseconds; });
    if (longest.size() > 5) {
      longest.pop_back();
    }
  }

  // The thread that made the application: the window's (GUI) thread.
  const QThread* guiThread_ = QThread::currentThread();
  int depth_ = 0;
  std::vector<std::pair<double, std::string>> nested_;
  // The event loop the outermost event runs in, and the events of a modal
  // dialog's loop run inside it: from the first one's start to the last
  // one's end, and their processor time.
  int outerLoopLevel_ = 0;
  struct NestedLoop {
    Clock::time_point first;
    Clock::time_point last;
    double cpu = 0;
  };
  std::optional<NestedLoop> nestedLoop_;
};

// A figure of /proc/self/status in KiB ("VmHWM", "VmRSS").
long statusKibibytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// Resets this process's high-water mark of resident memory (VmHWM) to its
// resident size now (writing "5" to /proc/self/clear_refs, Linux 4.0 and
// later). Empty when done; else why not (the write refused, or the mark
// read afterwards above the resident size).
std::string resetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5" << std::flush;
  if (!clear) {
    return std::string("writing 5 to /proc/self/clear_refs refused: ") + std::strerror(errno);
  }
  clear.close();
  const long mark = statusKibibytes("VmHWM");
  const long resident = statusKibibytes("VmRSS");
  // Another thread may grow the resident size between the two readings,
  // never shrink the mark below it: the mark may lie a little above.
  if (mark < 0 || resident < 0 || mark > resident + 1024) {
    return "the high-water mark stayed at " + std::to_string(mark) + " KiB over the resident " +
           std::to_string(resident) + " KiB";
  }
  return {};
}

// The heap's figures beside the resident size, in KiB: what the allocator
// holds in use, what it keeps free in its arenas (not given back), and what
// it mapped for large blocks; then the resident size and its high-water mark.
std::string memoryFigures() {
  const struct mallinfo2 heap = mallinfo2();
  char text[256];
  std::snprintf(text, sizeof text, "heap-in-use %zu heap-free %zu heap-mapped %zu resident %ld hwm %ld",
                heap.uordblks / 1024, heap.fordblks / 1024, heap.hblkhd / 1024, statusKibibytes("VmRSS"),
                statusKibibytes("VmHWM"));
  return text;
}

// Reads and prints the memory figures on a thread of its own, so that the
// GUI thread waits on no walk of the heap's arenas: a reading asked for is
// printed as "memory-kib LABEL ..." (and, where asked, the peak line first).
class MemoryReader {
 public:
  MemoryReader() : thread_([this] { run(); }) {}
  ~MemoryReader() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }
  // `peakLine`: the name of a line to print first with the peak and the
  // resident size ("peak-kib-after-duplicates"), or empty.
  void read(std::string label, std::string peakLine = {}) {
    {
      std::lock_guard lock(mutex_);
      asked_.emplace_back(std::move(label), std::move(peakLine));
    }
    changed_.notify_one();
  }
  // Whether every reading asked for is printed.
  bool idle() {
    std::lock_guard lock(mutex_);
    return asked_.empty() && !busy_;
  }
  // Returns once every reading asked for is printed.
  void drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return asked_.empty() && !busy_; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stop_ || !asked_.empty(); });
      if (asked_.empty()) {
        return;
      }
      auto [label, peakLine] = std::move(asked_.front());
      asked_.pop_front();
      busy_ = true;
      lock.unlock();
      if (!peakLine.empty()) {
        std::printf("%s %ld (resident %ld)\n", peakLine.c_str(), statusKibibytes("VmHWM"), statusKibibytes("VmRSS"));
      }
      std::printf("memory-kib %s %s\n", label.c_str(), memoryFigures().c_str());
      std::fflush(stdout);
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<std::string, std::string>> asked_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// ---- The files of the heavy actions, made before the clock starts ----

// Runs `make` for every index below `count` on eight threads; false when
// one call failed.
bool madeInParallel(int64_t count, const std::function<bool(int64_t)>& make) {
  std::atomic<int64_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < 8; ++thread) {
    threads.emplace_back([&] {
      for (int64_t index = next++; index < count && !failed; index = next++) {
        if (!make(index)) {
          failed = true;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  return !failed;
}

bool writeFile(const std::string& path, const std::string& content) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    return false;
  }
  const bool written = ::write(descriptor, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  return ::close(descriptor) == 0 && written;
}

// Content of a set: 4 KiB (the smallest file the duplicate finder looks
// at) that no other set shares.
std::string setContent(int64_t set) {
  std::string content(4096, '\0');
  uint64_t value = 0x9e3779b97f4a7c15ULL * static_cast<uint64_t>(set + 1);
  for (char& byte : content) {
    value ^= value << 13;
    value ^= value >> 7;
    value ^= value << 17;
    byte = static_cast<char>(value);
  }
  return content;
}

// A kept file and ten copies a set.
constexpr int64_t copiesPerSet = 10;

// FOLDER/copy-K/NNN/set-SSSSSS: `copies` / 10 sets of eleven files, the
// K-th file of each set in copy-K, a thousand sets a folder.
bool makeDuplicateCopies(const std::string& folder, int64_t copies) {
  const int64_t sets = copies / copiesPerSet;
  for (int64_t copy = 0; copy <= copiesPerSet; ++copy) {
    for (int64_t group = 0; group <= (sets - 1) / 1000; ++group) {
      std::filesystem::create_directories(folder + "/copy-" + std::to_string(copy) + "/" + std::to_string(group));
    }
  }
  return madeInParallel(sets, [&](int64_t set) {
    const std::string content = setContent(set);
    for (int64_t copy = 0; copy <= copiesPerSet; ++copy) {
      if (!writeFile(folder + "/copy-" + std::to_string(copy) + "/" + std::to_string(set / 1000) + "/set-" +
                         std::to_string(set),
                     content)) {
        return false;
      }
    }
    return true;
  });
}

// HOME/.cache/journey-junk-N: `count` application caches of 20 KiB each
// (above the 16 KiB a cache must hold to be junk).
bool makeJunk(const std::string& home, int64_t count) {
  const std::string content(20 * 1024, 'j');
  return madeInParallel(count, [&](int64_t index) {
    const std::string folder = home + "/.cache/journey-junk-" + std::to_string(index);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error && writeFile(folder + "/cache.bin", content);
  });
}

// FOLDER/picture-N.jpg: five photographs of 6000 x 4000 pixels, each as
// close under the feedback composer's 5 MiB limit as its quality allows
// (a gradient with noise, which compresses as a photograph does).
std::vector<std::string> makePictures(const std::string& folder) {
  std::vector<std::string> names;
  int quality = 0;
  for (int picture = 0; picture < 5; ++picture) {
    QImage image(6000, 4000, QImage::Format_RGB32);
    uint32_t noise = 2463534242U + static_cast<uint32_t>(picture);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const int grain = static_cast<int>(noise % 24) - 12;
        line[x] = qRgb(std::clamp(x / 24 + grain, 0, 255), std::clamp(y / 16 + grain, 0, 255),
                       std::clamp((x + y) / 40 + grain, 0, 255));
      }
    }
    const auto encoded = [&image](int at) {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "JPEG", at);
      return bytes;
    };
    QByteArray bytes;
    if (quality == 0) {
      // The highest quality under the limit, found once for all five.
      int low = 5;
      int high = 98;
      while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (encoded(middle).size() <= vorn::VornFeedbackService::maxScreenshotBytes) {
          low = middle;
        } else {
          high = middle - 1;
        }
      }
      quality = low;
    }
    for (int at = quality; at >= 5; at -= 2) {
      bytes = encoded(at);
      if (bytes.size() <= vorn::VornFeedbackService::maxScreenshotBytes) {
        break;
      }
    }
    const std::string name = "picture-" + std::to_string(picture + 1) + ".jpg";
    QFile file(QString::fromStdString(folder + "/" + name));
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      return {};
    }
    names.push_back(name);
  }
  return names;
}

// A click or a key as the user's: an event of its own on the GUI thread,
// timed like any other.
void postClick(QAbstractButton* button) {
  QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void postKey(QWidget* to, QChar character) {
  const int key = character.toUpper().unicode();
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(character)));
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(character)));
}

// The folders and copies below the root: the rows of the tree opened whole.
int64_t everyNodeBelow(const sorvik::DuplicateTreeNode& root) {
  int64_t count = 0;
  std::vector<const sorvik::DuplicateTreeNode*> pending{&root};
  while (!pending.empty()) {
    const sorvik::DuplicateTreeNode* node = pending.back();
    pending.pop_back();
    for (const sorvik::DuplicateTreeNodeRef& child : node->children()) {
      ++count;
      pending.push_back(child.get());
    }
  }
  return count;
}

// The first widget of this class among the top-level windows' children.
template <typename Widget>
Widget* findShown() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<Widget*>(top)) {
      return found;
    }
    if (auto* found = top->findChild<Widget*>()) {
      return found;
    }
  }
  return nullptr;
}

// The backstop of the steps' limits, on a thread of its own: a step whose
// limit passed with the GUI thread not answering (held in a call that
// never returns, so that no timer of its fires) ends the process, naming
// the step.
class StepWatchdog {
 public:
  StepWatchdog() : thread_([this] { watch(); }) {}
  ~StepWatchdog() {
    {
      const std::lock_guard lock(mutex_);
      ended_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }
  StepWatchdog(const StepWatchdog&) = delete;
  StepWatchdog& operator=(const StepWatchdog&) = delete;

  // `step` must end within `limit` from now.
  void arm(std::string step, Clock::duration limit) {
    {
      const std::lock_guard lock(mutex_);
      step_ = std::move(step);
      deadline_ = Clock::now() + limit;
      limitSeconds_ = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    }
    changed_.notify_one();
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!ended_) {
      if (deadline_ == Clock::time_point::max()) {
        changed_.wait(lock);
      } else if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && !ended_ &&
                 Clock::now() >= deadline_) {
        // What was printed stays; stdio's lock keeps the lines whole.
        std::printf("unfinished %s: not done within %lld s, the GUI thread not answering\n", step_.c_str(),
                    static_cast<long long>(limitSeconds_));
        std::fflush(stdout);
        std::fprintf(stderr, "sorvik-app-journey: %s not done within %lld s, the GUI thread not answering\n",
                     step_.c_str(), static_cast<long long>(limitSeconds_));
        std::_Exit(1);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string step_;
  Clock::time_point deadline_ = Clock::time_point::max();
  long long limitSeconds_ = 0;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const bool feedbackOnly = arguments.has("--feedback-only");
  const bool duplicatesOnly = arguments.has("--duplicates-only");
  if (feedbackOnly && duplicatesOnly) {
    arguments.usageError("--feedback-only and --duplicates-only leave out each other's actions");
  }
  if (feedbackOnly != arguments.operands().empty()) {
    arguments.usageError(feedbackOnly ? "unexpected operand with --feedback-only" : "missing operand");
  }
  const std::string folder = feedbackOnly ? std::string() : arguments.operands()[0];
  if (!feedbackOnly && !arguments.checkFolder(folder)) {
    return 1;
  }
  const int64_t copies = arguments.integer("--copies", 100'000) / copiesPerSet * copiesPerSet;
  const int64_t junk = arguments.integer("--junk", 50'000);
  if (copies == 0) {
    arguments.usageError("--copies must be at least 10");
  }
  // The heavy actions' files: the copies and the pictures outside the home.
  const QByteArray temporary = qgetenv("TMPDIR").isEmpty() ? QByteArray("/tmp") : qgetenv("TMPDIR");
  std::string fixtures = temporary.toStdString() + "/sorvik-journey-files-XXXXXX";
  if (::mkdtemp(fixtures.data()) == nullptr) {
    arguments.report(fixtures, std::strerror(errno));
    return 1;
  }
  const struct RemoveFixtures {
    std::string folder;
    ~RemoveFixtures() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } removeFixtures{fixtures};
  const std::string duplicatesFolder = fixtures + "/Duplicates";
  const std::string picturesFolder = fixtures + "/Pictures";
  std::filesystem::create_directories(picturesFolder);
  // The pictures are made in a child process: a photo of 24 megapixels
  // takes 96 MB while it is encoded, which would stand in this process's
  // peak before any step is measured.
  std::vector<std::string> pictures;
  if (const pid_t child = ::fork(); child == 0) {
    ::_exit(makePictures(picturesFolder).size() == 5 ? 0 : 1);
  } else if (int childStatus = 0; child > 0 && ::waitpid(child, &childStatus, 0) == child &&
                                  WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0) {
    for (int picture = 1; picture <= 5; ++picture) {
      pictures.push_back("picture-" + std::to_string(picture) + ".jpg");
    }
  }
  if ((!feedbackOnly && !duplicatesOnly &&
       (!makeDuplicateCopies(duplicatesFolder, copies) || !makeJunk(QDir::homePath().toStdString(), junk))) ||
      pictures.size() != 5) {
    arguments.report(fixtures, "the files of the heavy actions could not be made");
    return 1;
  }
  const bool heavyActions = !feedbackOnly && !duplicatesOnly;
  std::printf("heavy-actions copies %lld junk %lld pictures-bytes", heavyActions ? static_cast<long long>(copies) : 0LL,
              heavyActions ? static_cast<long long>(junk) : 0LL);
  for (const std::string& picture : pictures) {
    std::printf(" %lld", static_cast<long long>(std::filesystem::file_size(picturesFolder + "/" + picture)));
  }
  std::printf("\n");
  std::fflush(stdout);
  started = Clock::now();
  // The heap as `sorvik` sets it up: its arenas limited, no huge-page restart.
  vorn::limitHeapArenas();
  vorn::joinFreedBlocksAtOnce();
  vorn::windowHeapArena::reserveForThisThread();
  vorn::setApplicationName("Sorvik");
  TimedApplication application(argc, argv);
  application.sampler = std::make_unique<StallSampler>(std::chrono::milliseconds(12), std::chrono::milliseconds(6));
  MemoryReader memory;
  sorvik::ApplicationShell::nameApplication();
  sorvik::ApplicationShell::applyDarkStyle();
  // The folder opened as the command line opens it: its scan starts while
  // the window is made and shown. No folder: the start panel.
  auto app = std::make_unique<sorvik::WorkspaceApplication>(
      feedbackOnly ? std::vector<std::string>{} : std::vector<std::string>{folder});
  sorvik::MainWindow& window = app->shell().mainWindow();
  sorvik::MainWorkspaceView& content = app->content();
  sorvik::CleanWorkspaceViewModel& vm = app->viewModel();
  window.resize(1280, 800);
  window.move(0, 0);
  app->shell().openPaths({});  // shows the window, as `sorvik` does

  // The steps, each waiting for what the window shows.
  enum class Step { scanning, switching, settling, done };
  Step step = Step::scanning;
  int status = 0;
  long launchPeak = 0;  // the peak before the mark was reset (--feedback-only)
  std::vector<sorvik::CleanModuleTab> tabs;
  for (const sorvik::CleanModuleTab tab : sorvik::allCleanModuleTabs()) {
    if (tab != sorvik::CleanModuleTab::diskMap) {
      tabs.push_back(tab);
    }
  }
  tabs.push_back(sorvik::CleanModuleTab::diskMap);  // and back to the map
  if (feedbackOnly) {
    tabs.clear();
  }
  size_t next = 0;
  // The first round of switches runs while the duplicate pass does; and
  // whether the pass still ran when a switch was clicked.
  bool switchingDuringPass = false;
  bool passRanAtSwitch = false;
  bool mapRepaintAsked = false;
  Clock::time_point clickedAt;
  QWidget* awaited = nullptr;  // the panel whose first frame is awaited
  // A map panel whose sectors' picture is still being drawn.
  const auto mapPictureAwaited = [](QWidget* panel) {
    auto* map = qobject_cast<sorvik::SunburstDiskMapView*>(panel);
    return map != nullptr && map->sunburst()->isVisible() && !map->sunburst()->segments().empty() &&
           !map->sunburst()->isPictureCurrent();
  };

  const auto scanEnded = [&] {
    return vm.diskScanResult.get().has_value() && !vm.isScanning.get() &&
           vm.diskScanResult.get()->root.path() != std::string();
  };
  // After the switches, the actions that write the user's stored files:
  // each is timed from its call to what it shows, and its events count in
  // the longest event like every other.
  struct Action {
    std::string name;
    std::function<void()> run;
    std::function<bool()> shown;
    // What the step had come to, said should it not end.
    std::function<std::string()> seen = {};
  };
  const std::string home = QDir::homePath().toStdString();

  // Every step is bounded: one not done within its limit ends the journey,
  // named with what the window showed, rather than the journey waiting on.
  // The watchdog ends it should the GUI thread not answer at all.
  StepWatchdog watchdog;
  QTimer stepLimit;
  stepLimit.setSingleShot(true);
  application.untimed.insert(&stepLimit);
  std::string stepName;
  std::chrono::seconds stepSeconds{0};
  std::function<std::string()> stepSeen;
  const auto beginStep = [&](std::string name, std::chrono::seconds limit, std::function<std::string()> seen) {
    stepName = std::move(name);
    stepSeconds = limit;
    stepSeen = std::move(seen);
    stepLimit.start(limit);
    watchdog.arm(stepName, limit + std::chrono::minutes(2));
  };
  // The modal dialog, the windows shown and the last toast.
  const auto windowSeen = [&vm] {
    std::string seen;
    if (QWidget* modal = QApplication::activeModalWidget()) {
      seen += std::string("modal ") + modal->metaObject()->className() + " \"" +
              modal->windowTitle().toStdString() + "\"; ";
    }
    seen += "windows shown:";
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible()) {
        seen += std::string(" ") + top->metaObject()->className() + " \"" + top->windowTitle().toStdString() + "\"";
      }
    }
    if (const auto& toast = vm.toast.get()) {
      seen += "; toast \"" + toast->text.english + "\"";
    }
    return seen;
  };
  // Ends the journey unfinished: the step and why, on the output (which the
  // script shows) and the error stream.
  const auto fail = [&](const std::string& why) {
    if (status != 0) {
      return;
    }
    std::string seen = stepSeen ? stepSeen() + "; " : std::string();
    seen += windowSeen();
    std::printf("unfinished %s: %s; %s\n", stepName.c_str(), why.c_str(), seen.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "sorvik-app-journey: %s: %s\n", stepName.c_str(), why.c_str());
    status = 1;
    stepLimit.stop();
    watchdog.arm("the end after an unfinished step", std::chrono::minutes(2));
    // Every loop ends, a modal dialog's too.
    QApplication::quit();
  };
  QObject::connect(&stepLimit, &QTimer::timeout, [&] {
    fail("not done within " + std::to_string(stepSeconds.count()) + " s");
  });
  beginStep(feedbackOnly ? "the launch to the first frame" : "the launch to the first map", std::chrono::minutes(10), {});
  // The heavy actions' steps: a request made, its confirmation given, a
  // dialog answered; the keys still to type, one every 30 ms, and the
  // fields with what they will then hold.
  bool requested = false;
  bool confirmed = false;
  bool answered = false;
  const QString endpointTyped = QStringLiteral("http://127.0.0.1:11434/v1");
  const QString modelTyped = QStringLiteral("llama3.2:3b-instruct-q4_K_M");
  std::deque<std::pair<QPointer<QLineEdit>, QChar>> keys;
  std::vector<std::pair<QLineEdit*, QString>> typed;
  QTimer typist;
  application.untimed.insert(&typist);
  typist.setInterval(30);
  QObject::connect(&typist, &QTimer::timeout, [&] {
    if (keys.empty()) {
      typist.stop();
      return;
    }
    if (!keys.front().first.isNull()) {
      postKey(keys.front().first, keys.front().second);
    }
    keys.pop_front();
  });
  const auto duplicatesPanel = [&content] { return qobject_cast<sorvik::DuplicatesWorkspaceView*>(content.panel()); };
  const auto junkPanel = [&content] { return qobject_cast<sorvik::SystemJunkView*>(content.panel()); };
  // Whether the last cleanup that can be undone moved `count` items, and
  // from under `folder` (an earlier cleanup stays there until the new one
  // ends).
  const auto lastCleanupMoved = [&vm](int64_t count, const std::string& folder) {
    const auto& cleanup = vm.lastRestorableCleanup.get();
    return cleanup && cleanup->succeededCount() >= count && !cleanup->trashedItems.empty() &&
           cleanup->trashedItems.front().originalURL.starts_with(folder + "/");
  };
  // The window's Trash confirmation, once shown, confirmed by a click.
  const auto confirmWhenAsked = [&] {
    if (requested && !confirmed && content.trashDialog().isVisible()) {
      confirmed = true;
      postClick(content.trashDialog().confirmButton());
    }
  };
  const std::string smallFolder = home + "/Journey/small";
  QDir().mkpath(QString::fromStdString(smallFolder));
  std::ofstream(smallFolder + "/note.txt") << "a small folder to choose";
  const auto listed = [&vm](const std::string& folder) {
    const std::vector<std::string>& folders = vm.bookmarkedFolders.get();
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
  };
  // The Duplicates module as a user goes through it once the pass has
  // ended: the folder tree opened whole (Expand All), the hash groups, the
  // similar photos and a search for them in the scanned folder, then back
  // to the folder tree. Each by its button, a click posted as the user's.
  bool clicked = false;
  int64_t expectedRows = -1;
  uint64_t similarWrites = 0;
  const auto noDuplicates = [&] {
    if (!vm.duplicateGroups.get().empty()) {
      return false;
    }
    std::printf("skipped-action %s: the duplicate pass found no copies in %s\n", stepName.c_str(), folder.c_str());
    return true;
  };
  const std::vector<Action> actions{
      {"expand the folder tree",
       [&] {
         clicked = false;
         expectedRows = -1;
         content.sidebar().tabButton(sorvik::CleanModuleTab::duplicates)->click();
       },
       [&] {
         auto* panel = duplicatesPanel();
         if (panel == nullptr || noDuplicates()) {
           return panel != nullptr;
         }
         sorvik::DuplicateTreeView* tree = panel->treeView();
         const auto& root = vm.duplicateTreeRoot.get();
         if (!root || tree == nullptr || !tree->isVisible() || tree->model().rowCount() == 0) {
           return false;
         }
         if (!clicked) {
           clicked = true;
           expectedRows = everyNodeBelow(*root);
           postClick(tree->expandAllButton());
           return false;
         }
         if (tree->model().rowCount() != expectedRows) {
           return false;
         }
         std::printf("expanded-rows %lld\n", static_cast<long long>(expectedRows));
         return true;
       },
       [&] {
         auto* panel = duplicatesPanel();
         sorvik::DuplicateTreeView* tree = panel != nullptr ? panel->treeView() : nullptr;
         std::string seen = panel == nullptr  ? "no duplicates panel"
                            : tree == nullptr ? "no folder tree"
                                              : "its folder tree";
         if (tree != nullptr) {
           seen += " with " + std::to_string(tree->model().rowCount()) + " rows, " + std::to_string(expectedRows) +
                   " expected, Expand All " + (clicked ? "clicked" : "not clicked");
         }
         return seen;
       }},
      {"open the hash groups",
       [&] {
         if (auto* panel = duplicatesPanel()) {
           postClick(panel->hashGroupsButton());
         }
       },
       [&] {
         auto* panel = duplicatesPanel();
         return panel != nullptr &&
                (noDuplicates() || (panel->groupList() != nullptr && panel->groupList()->isVisible()));
       }},
      {"open the similar photos",
       [&] {
         if (auto* panel = duplicatesPanel()) {
           postClick(panel->similarModeButton());
         }
       },
       [&] {
         auto* panel = duplicatesPanel();
         return panel != nullptr && panel->similarPhotos() != nullptr && panel->similarPhotos()->isVisible();
       }},
      // Find Similar Photos in the scanned folder: done when its result is
      // published and the search no longer runs.
      {"find similar photos",
       [&] {
         similarWrites = vm.similarPhotoCounts.writes();
         if (auto* panel = duplicatesPanel()) {
           postClick(panel->findSimilarButton());
         }
       },
       [&] { return vm.similarPhotoCounts.writes() > similarWrites && !vm.isScanning.get(); },
       [&] {
         return std::string(vm.isScanning.get() ? "a search running" : "no search running") + ", " +
                std::to_string(vm.similarPhotoGroups.get().size()) + " similar groups published";
       }},
      {"back to the folder tree",
       [&] {
         clicked = false;
         if (auto* panel = duplicatesPanel()) {
           postClick(panel->exactModeButton());
         }
       },
       [&] {
         auto* panel = duplicatesPanel();
         if (panel == nullptr || noDuplicates()) {
           return panel != nullptr;
         }
         if (!clicked && panel->exactContent()->isVisible()) {
           clicked = true;
           postClick(panel->folderTreeButton());
         }
         return clicked && panel->treeView() != nullptr && panel->treeView()->isVisible();
       }},
      {"choose a folder", [&] { vm.selectFolderAndScan(smallFolder); },
       [&] { return scanEnded() && vm.diskScanResult.get()->root.path() == smallFolder && listed(smallFolder); }},
      {"remove a recent folder", [&] { vm.removeBookmark(smallFolder); }, [&] { return !listed(smallFolder); }},
      {"add ignore entries",
       [&] {
         for (int index = 0; index < 5; ++index) {
           vm.ignorePath(home + "/Ignored " + std::to_string(index));
         }
       },
       [&] { return vm.ignoredPaths.get().size() == 5; }},
      {"remove ignore entries",
       [&] {
         for (int index = 0; index < 5; ++index) {
           vm.unignorePath(home + "/Ignored " + std::to_string(index));
         }
       },
       [&] { return vm.ignoredPaths.get().empty(); }},
      {"change the settings",
       [&] {
         for (int gigabytes = 20; gigabytes <= 30; ++gigabytes) {
           vm.setLowDiskThresholdGB(gigabytes);
         }
         vm.setReminderIntervalDays(3);
       },
       [&] { return vm.lowDiskThresholdGB.get() == 30; }},
      // The heavy ones. The duplicates tab, then its scan of the copies.
      {"scan " + std::to_string(copies) + " duplicate copies",
       [&] {
         content.sidebar().tabButton(sorvik::CleanModuleTab::duplicates)->click();
         vm.scanDuplicates(duplicatesFolder);
       },
       [&] {
         return !vm.isScanning.get() && static_cast<int64_t>(vm.duplicateGroups.get().size()) == copies / copiesPerSet &&
                content.panelTab() == sorvik::CleanModuleTab::duplicates;
       }},
      // File > Export CSV: the save dialog (modal, answered as it proposes:
      // the home), a row a file.
      {"export " + std::to_string(copies / copiesPerSet * (copiesPerSet + 1)) + " rows",
       [&] {
         answered = false;
         vm.exportCurrentReport(sorvik::CleanupReportFormat::csv);
       },
       [&] {
         if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); dialog && !answered) {
           answered = true;
           QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
         }
         const auto& toast = vm.toast.get();
         // By its name, or by its whole place where no file manager shows it.
         return answered && toast && toast->text.english.starts_with("Saved audit report to ") &&
                toast->text.english.find("sorvik-duplicates-") != std::string::npos;
       }},
      // Keep Oldest chooses every copy; the Trash button asks, the window's
      // dialog confirms.
      {"trash " + std::to_string(copies) + " duplicate copies",
       [&] {
         requested = confirmed = false;
         duplicatesPanel()->keepOldestButton()->click();
       },
       [&] {
         if (!requested && duplicatesPanel()->trashButton()->isEnabled() &&
             static_cast<int64_t>(vm.selectedDuplicateURLs.get().size()) == copies) {
           requested = true;
           postClick(duplicatesPanel()->trashButton());
         }
         confirmWhenAsked();
         return confirmed && !vm.isTrashing.get() && lastCleanupMoved(copies, duplicatesFolder) &&
                vm.duplicateGroups.get().empty();
       }},
      {"scan the junk",
       [&] {
         content.sidebar().tabButton(sorvik::CleanModuleTab::systemJunk)->click();
         vm.scanSystemJunk();
       },
       [&] {
         const auto& report = vm.systemJunkReport.get();
         return !vm.isScanningSystemJunk.get() && report && static_cast<int64_t>(report->items.size()) >= junk &&
                junkPanel() != nullptr;
       }},
      // What the scan chose (the caches are safe) with the Clean button.
      {"clean " + std::to_string(junk) + " junk items",
       [&] { requested = confirmed = false; },
       [&] {
         if (!requested && junkPanel()->cleanButton()->isEnabled() &&
             static_cast<int64_t>(vm.selectedJunkIDs.get().size()) >= junk) {
           requested = true;
           postClick(junkPanel()->cleanButton());
         }
         confirmWhenAsked();
         return confirmed && !vm.isTrashing.get() && lastCleanupMoved(junk, home + "/.cache");
       }},
      {"undo the junk cleanup", [&] { vm.undoLastCleanup(); },
       [&] {
         const auto& toast = vm.toast.get();
         return !vm.isRestoringTrash.get() && !vm.canUndoLastCleanup() && toast &&
                toast->text.english.starts_with("Restored ") && std::filesystem::exists(home + "/.cache/journey-junk-0");
       }},
      // Edit > AI Settings, then an endpoint and a model typed a key at a
      // time, once the window is complete (its card is made over events,
      // the catalogue last) and the fields show, as a user would wait for
      // them.
      {"type in the AI settings",
       [&] {
         typed.clear();
         app->workspace().showAISettings();
       },
       [&] {
         auto* card = findShown<vorn::VornAIUnifiedSettingsCard>();
         if (card == nullptr || !card->isComplete()) {
           return false;
         }
         auto* catalog = findShown<vorn::VornModelCatalogCard>();
         if (catalog == nullptr || !catalog->isVisible()) {
           return false;
         }
         if (typed.empty()) {
           typed = {{catalog->endpointField(), catalog->endpointField()->text() + endpointTyped},
                    {catalog->modelField(), catalog->modelField()->text() + modelTyped}};
           for (const QChar character : endpointTyped) {
             keys.emplace_back(catalog->endpointField(), character);
           }
           for (const QChar character : modelTyped) {
             keys.emplace_back(catalog->modelField(), character);
           }
           typist.start();
         }
         return keys.empty() && std::all_of(typed.begin(), typed.end(), [](const auto& field) {
                  return field.first->text() == field.second;
                });
       },
       [&] {
         const auto* card = findShown<vorn::VornAIUnifiedSettingsCard>();
         std::string seen = card == nullptr        ? "no settings card"
                            : card->isComplete() ? "card complete"
                                                 : "card not complete";
         seen += ", model catalog card ";
         seen += findShown<vorn::VornModelCatalogCard>() != nullptr ? "made" : "not made";
         seen += ", " + std::to_string(keys.size()) + " keys still to type";
         for (const auto& [field, text] : typed) {
           seen += ", a field holding \"" + field->text().toStdString() + "\" for \"" + text.toStdString() + "\"";
         }
         return seen;
       }},
      // Help > Send Feedback, Choose Image…, the five pictures chosen in its
      // dialog: shown when their thumbnails are.
      {"attach five 5 MiB pictures",
       [&] {
         requested = answered = false;
         app->workspace().showFeedbackComposer();
       },
       [&] {
         auto* sheet = findShown<vorn::VornFeedbackSheet>();
         if (sheet == nullptr || !sheet->isVisible()) {
           return false;
         }
         if (!requested) {
           requested = true;
           postClick(sheet->chooseButton());
         }
         auto* dialog = sheet->window()->findChild<QFileDialog*>();
         auto* name = dialog != nullptr ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
         if (!answered && name != nullptr && dialog->isVisible()) {
           answered = true;
           // As a user's steps, each an event of the dialog's and timed as
           // one: the folder gone to (typed and entered), the names typed,
           // the dialog accepted.
           QString names;
           for (const std::string& picture : pictures) {
             names += "\"" + QString::fromStdString(picture) + "\" ";
           }
           QMetaObject::invokeMethod(
               dialog, [dialog, folder = QString::fromStdString(picturesFolder)] { dialog->setDirectory(folder); },
               Qt::QueuedConnection);
           QMetaObject::invokeMethod(
               name, [name, names = names.trimmed()] { name->setText(names); }, Qt::QueuedConnection);
           QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
         }
         // The composer refused what was chosen: no thumbnails will come.
         // (The dialog, once closed, is no longer the composer's window's.)
         if (answered && (dialog == nullptr || !dialog->isVisible()) && sheet->state().errorMessage()) {
           fail("the composer refused the pictures: \"" + *sheet->state().errorMessage() + "\"");
           return false;
         }
         return sheet->thumbnailStrip()->findChildren<QLabel*>("thumbnailImage").size() == 5;
       },
       [&] {
         auto* sheet = findShown<vorn::VornFeedbackSheet>();
         if (sheet == nullptr) {
           return std::string("no feedback composer");
         }
         auto* dialog = sheet->window()->findChild<QFileDialog*>();
         std::string seen = std::string("feedback composer ") + (sheet->isVisible() ? "shown" : "hidden");
         seen += requested ? ", Choose Image clicked" : ", Choose Image not clicked";
         seen += dialog == nullptr       ? ", no file dialog"
                 : dialog->isVisible() ? ", its file dialog shown"
                                       : ", its file dialog hidden";
         seen += answered ? ", the pictures chosen" : ", no pictures chosen";
         seen += ", " + std::to_string(sheet->state().screenshots().size()) + " attached, " +
                 std::to_string(sheet->thumbnailStrip()->findChildren<QLabel*>("thumbnailImage").size()) +
                 " thumbnails";
         if (sheet->state().errorMessage()) {
           seen += ", error \"" + *sheet->state().errorMessage() + "\"";
         }
         return seen;
       }},
  };
  // The feedback step alone, or the Duplicates module's steps alone: every
  // other action is left out.
  const std::set<std::string> duplicatesSteps{"expand the folder tree", "open the hash groups",
                                              "open the similar photos", "find similar photos",
                                              "back to the folder tree"};
  std::vector<Action> chosenActions;
  for (const Action& action : actions) {
    if (feedbackOnly ? action.name == "attach five 5 MiB pictures"
                     : !duplicatesOnly || duplicatesSteps.contains(action.name)) {
      chosenActions.push_back(action);
    }
  }
  size_t nextAction = 0;
  Clock::time_point actedAt;
  // In a process of its own: what the step grows. Before it, the launch's
  // peak (VmHWM), the resident size and the heap in use are read on the GUI
  // thread (the journey's own work), then the high-water mark is reset to
  // the resident size; after it the mark is the step's own peak, and what
  // it grows is that less the resident size before it. The launch's peak
  // alone would hide every byte the step takes within it.
  long peakBeforeStep = 0;
  long residentBeforeStep = 0;
  size_t heapBeforeStep = 0;
  std::string peakReset;  // empty once the mark is reset; else why not
  QTimer watch;
  application.untimed.insert(&watch);
  watch.setInterval(20);
  QTimer pause;
  pause.setSingleShot(true);
  // An action begins once the memory reader has printed the figures asked
  // for before it (and after the one before): the reader's walk of the
  // heap's arenas holds each arena's lock, the window's too, and the
  // action's first events waited for it.
  QTimer readingsDone;
  application.untimed.insert(&readingsDone);
  readingsDone.setInterval(5);
  const auto actNext = [&] {
    if (nextAction == chosenActions.size()) {
      step = Step::done;
      QTimer::singleShot(0, &application, &QApplication::quit);
      return;
    }
    const Action& action = chosenActions[nextAction++];
    // What each action adds to the peak: the peak before it and after it.
    memory.read("before " + action.name, "peak-kib-before-action");
    readingsDone.start();
  };
  QObject::connect(&readingsDone, &QTimer::timeout, [&] {
    if (!memory.idle()) {
      return;
    }
    readingsDone.stop();
    const Action& action = chosenActions[nextAction - 1];
    if (feedbackOnly) {
      // The reading above is printed before the mark is reset.
      memory.drain();
      peakBeforeStep = statusKibibytes("VmHWM");
      heapBeforeStep = mallinfo2().uordblks;
      residentBeforeStep = statusKibibytes("VmRSS");
      peakReset = resetPeakResident();
      launchPeak = peakBeforeStep;
    }
    application.phase = action.name;
    beginStep(action.name, std::chrono::minutes(5), action.seen);
    actedAt = Clock::now();
    // Watching from before the call: a call that opens a modal dialog
    // returns once the watch has answered it.
    watch.start();
    action.run();
  });
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const Action& action = chosenActions[nextAction - 1];
    if (status != 0) {
      watch.stop();
      return;
    }
    if (action.shown()) {
      watch.stop();
      std::printf("action-ms %s %.1f\n", action.name.c_str(), millisecondsBetween(actedAt, Clock::now()));
      if (feedbackOnly) {
        const long markAfter = statusKibibytes("VmHWM");
        const size_t heapAfter = mallinfo2().uordblks;
        // The process's peak: the launch's or the step's, the higher.
        const long peakAfter = std::max(peakBeforeStep, markAfter);
        // The kernel's mark may later read a little lower (its counters
        // are summed lazily): the process's peak keeps the step's.
        launchPeak = peakAfter;
        if (peakReset.empty()) {
          std::printf("feedback-step-kib grows %ld (the step's own peak %ld, its high-water mark reset before it, "
                      "less the resident %ld before it)",
                      markAfter - residentBeforeStep, markAfter, residentBeforeStep);
        } else {
          // Without the reset the mark after the step is the launch's
          // wherever the step stayed below it: an upper bound.
          std::printf("feedback-step-kib grows at most %ld (the high-water mark after the step, %ld, less the "
                      "resident %ld before it; the mark not reset: %s)",
                      markAfter - residentBeforeStep, markAfter, residentBeforeStep, peakReset.c_str());
        }
        std::printf("; peak-adds %ld (the process's peak after the step, %ld, over the launch's peak %ld: what "
                    "the step took beyond the launch's peak, not what it grows); heap-in-use before %zu after %zu\n",
                    peakAfter - peakBeforeStep, peakAfter, peakBeforeStep, heapBeforeStep / 1024, heapAfter / 1024);
      }
      std::fflush(stdout);
      memory.read("after " + action.name, "peak-kib-after-action");
      QTimer::singleShot(300, actNext);
    }
  });
  // Waits for the background duplicate pass to end, then the switches again.
  const auto awaitPassEnd = [&] {
    step = Step::settling;
    application.phase = "the duplicate pass";
    beginStep(application.phase, std::chrono::minutes(10), {});
    QTimer* idle = new QTimer(&application);
    application.untimed.insert(idle);
    QObject::connect(idle, &QTimer::timeout, [&, idle] {
      if (!vm.isAnalyzingDuplicatesInBackground.get() && !vm.isScanning.get()) {
        memory.read("after-duplicates", "peak-kib-after-duplicates");
        application.phase = "the pause after the duplicate pass";
        application.untimed.erase(idle);
        idle->deleteLater();
        pause.start(300);
      }
    });
    idle->start(50);
  };
  const auto switchNext = [&] {
    if (next == tabs.size()) {
      step = Step::settling;
      next = 0;
      if (switchingDuringPass) {
        switchingDuringPass = false;
        awaitPassEnd();
      } else {
        actNext();
      }
      return;
    }
    const sorvik::CleanModuleTab tab = tabs[next++];
    passRanAtSwitch = vm.isAnalyzingDuplicatesInBackground.get();
    application.phase = "the switch to " + std::string(sorvik::rawValue(tab)) +
                        (!switchingDuringPass ? ""
                         : passRanAtSwitch    ? " during the duplicate pass"
                                              : " in the round begun during the duplicate pass (it had ended)");
    beginStep(application.phase, std::chrono::minutes(1), {});
    step = Step::switching;
    awaited = nullptr;
    clickedAt = Clock::now();
    content.sidebar().tabButton(tab)->click();
  };
  QObject::connect(&pause, &QTimer::timeout, switchNext);

  application.handled = [&](QObject*, QEvent::Type type, Clock::time_point ended) {
    switch (step) {
      case Step::scanning: {
        // No folder: the step begins once the start panel's first frame is
        // drawn.
        if (feedbackOnly) {
          if (type == QEvent::UpdateRequest && !application.painted.empty() && window.isVisible()) {
            std::printf("first-frame-ms %.1f\n", millisecondsBetween(started, ended));
            std::fflush(stdout);
            memory.read("at-first-frame", "peak-kib-at-first-frame");
            step = Step::settling;
            application.phase = "the pause after the first frame";
            pause.start(300);
          }
          break;
        }
        if (application.phase == "launch" && vm.isScanning.get()) {
          application.phase = "the scan";
        } else if (application.phase == "the scan" && scanEnded()) {
          application.phase = "the scan's hand-over";
        }
        auto* panel = qobject_cast<sorvik::SunburstDiskMapView*>(content.panel());
        // Paints run inside the window's update request.
        const bool mapPainted =
            panel != nullptr && std::find(application.painted.begin(), application.painted.end(),
                                          static_cast<QObject*>(panel->sunburst())) != application.painted.end();
        // The map is drawn once the paint laid down the sectors' picture
        // (drawn on a worker; the paints before it show none).
        const bool mapReady = panel != nullptr && scanEnded() && !panel->sunburst()->segments().empty() &&
                              panel->sunburst()->isPictureCurrent();
        // The picture may have been laid down before the scan ended (during
        // its last stage): then no later frame need paint the map again, so
        // one is asked for, again after each frame that did not paint it (a
        // frame can pass the map by, while the scan's overlay still covers
        // it or a new picture is on its way).
        if (type == QEvent::UpdateRequest && !mapPainted) {
          mapRepaintAsked = false;
        }
        if (mapReady && !mapPainted && !mapRepaintAsked) {
          mapRepaintAsked = true;
          panel->sunburst()->update();
        }
        if (type == QEvent::UpdateRequest && mapPainted && mapReady) {
          std::printf("first-map-ms %.1f\n", millisecondsBetween(started, ended));
          std::printf("files %lld\n", static_cast<long long>(vm.diskScanResult.get()->root.fileCount()));
          std::fflush(stdout);
          memory.read("at-first-map", "peak-kib-at-first-map");
          step = Step::settling;
          // The background duplicate pass runs after the scan: a user goes
          // through the modules while it runs (each switch says whether
          // the pass still ran), and again once it has ended.
          switchingDuringPass = !tabs.empty();
          application.phase = "the pause after the first map";
          pause.start(300);
        }
        break;
      }
      case Step::switching:
        if (awaited == nullptr && content.panel() != nullptr && content.panelTab() == tabs[next - 1]) {
          awaited = content.panel();
        }
        // The frame is done when the window's update request that painted
        // the new panel ends: the panel or what it holds (a panel that
        // paints nothing of its own, filled in turns, has its cards painted
        // before a frame that repaints the panel itself). The map's frame is
        // the one that lays down its sectors' picture.
        if (awaited != nullptr && type == QEvent::UpdateRequest && awaited->isVisible() &&
            std::any_of(application.painted.begin(), application.painted.end(),
                        [&](QObject* object) {
                          auto* widget = qobject_cast<QWidget*>(object);
                          return widget != nullptr && (widget == awaited || awaited->isAncestorOf(widget));
                        }) &&
            !mapPictureAwaited(awaited)) {
          // Labels the frame painted narrower than their texts (laid out
          // before their texts were measured).
          for (const QLabel* label : awaited->findChildren<QLabel*>()) {
            if (label->isVisible() && label->minimumSizeHint().width() > label->width()) {
              std::printf("cut-label %s \"%s\" %d px of %d\n", std::string(sorvik::rawValue(tabs[next - 1])).c_str(),
                          label->text().toStdString().c_str(), label->width(), label->minimumSizeHint().width());
            }
          }
          if (switchingDuringPass) {
            std::printf("switch-during-pass-ms %s %.1f (%s)\n", std::string(sorvik::rawValue(tabs[next - 1])).c_str(),
                        millisecondsBetween(clickedAt, ended),
                        passRanAtSwitch ? "the pass running" : "the pass already ended");
          } else {
            std::printf("switch-ms %s %.1f\n", std::string(sorvik::rawValue(tabs[next - 1])).c_str(),
                        millisecondsBetween(clickedAt, ended));
          }
          std::fflush(stdout);
          memory.read((switchingDuringPass ? "after-switch-during-pass-" : "after-switch-") +
                      std::string(sorvik::rawValue(tabs[next - 1])));
          step = Step::settling;
          pause.start(300);
        }
        break;
      case Step::settling:
      case Step::done:
        break;
    }
  };
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&] { fail("the journey not done within 30 minutes"); });
  deadline.start(30 * 60 * 1000);

  QApplication::exec();
  // The figures are printed and the window closed with its workers within
  // the last limit.
  watchdog.arm(status == 0 ? "the end: the figures printed, the window and its workers closed"
                           : "the end after an unfinished step",
               std::chrono::minutes(2));
  stepLimit.stop();
  deadline.stop();
  application.handled = nullptr;
  application.sampler.reset();
  memory.drain();
  for (const HandledEvent& event : application.longest) {
    std::printf("longest-event-ms %.1f type %d receiver %s\n", event.milliseconds, event.type, event.receiver.c_str());
    std::printf("  during %s, event %s, %.1f ms of it on the processor\n", event.phase.c_str(), event.what.c_str(),
                event.cpuMilliseconds);
    if (!event.samples.empty()) {
      std::printf("  %s\n", namedOwner(event.samples).c_str());
    }
    for (const auto& [took, inner] : event.nested) {
      std::printf("  inner %.1f ms %s\n", took, inner.c_str());
    }
  }
  for (const HandledEvent& event : application.longestOfPhase) {
    std::printf("phase-longest-ms %.1f (%.1f on the processor) during %s: type %d receiver %s event %s\n",
                event.milliseconds, event.cpuMilliseconds, event.phase.c_str(), event.type, event.receiver.c_str(),
                event.what.c_str());
  }
  for (const auto& [poster, event] : application.longestHandOver) {
    std::printf("queued-ms %.1f (%.1f on the processor) %s, during %s\n", event.milliseconds,
                event.cpuMilliseconds, poster.c_str(), event.phase.c_str());
  }
  // Every event of 25 ms or more, in the order they came, each named by
  // whose work it was, with the events it handled inside it that took 2 ms
  // or more.
  for (const HandledEvent& event : application.slow) {
    std::printf("slow-event-ms %.1f (%.1f on the processor) during %s: type %d receiver %s event %s; %s\n",
                event.milliseconds, event.cpuMilliseconds, event.phase.c_str(), event.type, event.receiver.c_str(),
                event.what.c_str(), namedOwner(event.samples).c_str());
    for (const auto& [took, inner] : event.nested) {
      if (took >= 2.0) {
        std::printf("  inside it %.1f ms %s\n", took, inner.c_str());
      }
    }
  }
  std::printf("slow-events %zu of 25 ms or more\n", application.slow.size());
  std::printf("other-threads-events %lld (delivered on threads other than the window's: not timed)\n",
              application.otherThreadEvents.load());
  std::printf("journey-own-ms longest %.2f total %.1f (the journey's own checks and timers on the GUI thread)\n",
              application.ownLongestMilliseconds, application.ownTotalMilliseconds);
  std::printf("memory-kib at-end %s\n", memoryFigures().c_str());
  // With --feedback-only the mark was reset before the step: the process's
  // peak is the launch's, the step's or the mark since, the highest.
  std::printf("peak-kib %ld\n", std::max(launchPeak, statusKibibytes("VmHWM")));
  std::fflush(stdout);
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
