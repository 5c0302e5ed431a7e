/*
 * Serves system-wide shortcuts from one helper thread per display connection. Callers queue
 * closures and wake that thread through an eventfd; it runs them between X events and hands
 * results back through futures, so the table of grabs needs no lock. A key press travels the other
 * way: the helper matches it against the table and calls the installed handler on its own thread.
 * The display is opened before the helper starts and closed after it is joined, so two threads
 * never use it at once. Where no X11 connection can be had, a backend that refuses every
 * registration takes its place.
 */
#include "VornKit/Platform/X11HotkeyBackend.h"

#include "VornKit/Platform/DesktopSession.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace vorn {
namespace {

// Xlib reports a refused grab (BadAccess) asynchronously through the
// process-wide error handler, on the thread that reads the reply. Each
// connection is read only by its own helper thread, so a flag per thread is
// a flag per connection: a refusal on one never answers a grab on another.
thread_local bool grabRefused = false;

// Replaces Xlib's default handler, which would end the process on an error. BadAccess means
// another client holds the combination and BadValue that the server rejects an argument; both
// count as a refusal, other errors are dropped. Xlib ignores the returned value.
int recordError(Display* /*display*/, XErrorEvent* event) {
  if (event->error_code == BadAccess || event->error_code == BadValue) {
    grabRefused = true;
  }
  return 0;
}

// The modifiers that tell shortcuts apart. Caps Lock (LockMask) and Mod2Mask, usually Num Lock,
// are left out so that dispatch can strip them from an event.
constexpr unsigned int relevantModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// One registered combination in X11 terms; signature and id are the caller's own and go back to
// the handler unchanged on a press.
struct Grab {
  KeyCode keycode;
  unsigned int modifiers;
  uint32_t signature;
  uint32_t id;
};

// Lets callers use a backend without a null check: every registration simply fails.
class RefusingHotkeyBackend final : public GlobalHotkeyBackend {
 public:
  void setPressHandler(PressHandler /*handler*/) override {}
  std::optional<Handle> registerHotkey(uint32_t, uint32_t, uint32_t, uint32_t) override {
    return std::nullopt;
  }
  void unregisterHotkey(Handle /*handle*/) override {}
};

}  // namespace

struct X11HotkeyBackend::Connection {
  Display* display = nullptr;
  // An eventfd that makes poll return when work is queued.
  int wakeup = -1;
  std::mutex mutex;  // guards work, stopping and the handler
  std::deque<std::function<void()>> work;
  bool stopping = false;
  PressHandler handler;
  std::mutex handlerCall;  // held while the handler runs, so a detach waits for it
  // Helper thread only:
  std::map<Handle, Grab> grabs;
  // Goes up only on success and is not reused, so an old handle cannot remove a later grab.
  Handle nextHandle = 1;
  std::thread thread;

  // Callable from any thread. The task is queued before the eventfd is written, so the helper
  // finds it when it wakes.
  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex);
      work.push_back(std::move(task));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeup, &one, sizeof one);
  }

  // Runs the task on the helper and blocks for its result, which keeps the locals captured by
  // reference alive until then. It must not be called from the press handler: that runs on the
  // helper, which would wait for itself.
  template <typename Result>
  Result call(std::function<Result()> task) {
    std::promise<Result> promise;
    auto future = promise.get_future();
    post([&] { promise.set_value(task()); });
    return future.get();
  }

  // A grab matches the modifier state exactly, so each lock state needs its own. For Control (4)
  // the four masks are 4, 6 with Caps Lock (2), 20 with Mod2 (16) and 22 with both.
  void grabVariants(const Grab& grab, bool add) {
    const Window root = DefaultRootWindow(display);
    for (const unsigned int extra : {0u, static_cast<unsigned int>(LockMask), static_cast<unsigned int>(Mod2Mask),
                                     static_cast<unsigned int>(LockMask | Mod2Mask)}) {
      if (add) {
        XGrabKey(display, grab.keycode, grab.modifiers | extra, root, False, GrabModeAsync, GrabModeAsync);
      } else {
        XUngrabKey(display, grab.keycode, grab.modifiers | extra, root);
      }
    }
  }

  std::optional<Handle> add(uint32_t keyCode, uint32_t carbonModifiers, uint32_t signature, uint32_t id) {
    const unsigned long keysym = keysymForKeyCode(keyCode);
    const KeyCode keycode = keysym == 0 ? 0 : XKeysymToKeycode(display, keysym);
    // Covers a code missing from the table and a symbol the current keyboard mapping lacks. Zero
    // must not go on: XGrabKey reads it as AnyKey.
    if (keycode == 0) {
      return std::nullopt;
    }
    const Grab grab{keycode, x11Modifiers(carbonModifiers), signature, id};
    // The server would not refuse this one, since a client may grab its own combination again;
    // removing either registration would then release the keys of both.
    for (const auto& [handle, existing] : grabs) {
      if (existing.keycode == grab.keycode && existing.modifiers == grab.modifiers) {
        return std::nullopt;  // taken by an earlier registration
      }
    }
    grabRefused = false;
    grabVariants(grab, true);
    // Grab errors arrive later than the calls. XSync waits until the server has handled all four
    // requests, so grabRefused is final when it is read.
    XSync(display, False);
    if (grabRefused) {
      // One variant may be refused while others were granted; those are released so that a failed
      // registration holds no keys.
      grabVariants(grab, false);
      XSync(display, False);
      return std::nullopt;
    }
    const Handle handle = nextHandle++;
    grabs.emplace(handle, grab);
    return handle;
  }

  void remove(Handle handle) {
    const auto found = grabs.find(handle);
    if (found == grabs.end()) {
      return;
    }
    grabVariants(found->second, false);
    XSync(display, False);
    grabs.erase(found);
  }

  void dispatch(const XKeyEvent& event) {
    // Example: Control pressed with Caps Lock and Num Lock on gives state 22; masked with 77 it is
    // 4, the value stored in the grab.
    const unsigned int modifiers = event.state & relevantModifiers;
    for (const auto& [handle, grab] : grabs) {
      if (grab.keycode == event.keycode && grab.modifiers == modifiers) {
        // Taken before the handler is read and held through the call, so once setPressHandler
        // returns the old handler can no longer run. Both places take handlerCall first and mutex
        // second.
        std::lock_guard calling(handlerCall);
        PressHandler current;
        {
          std::lock_guard lock(mutex);
          current = handler;
        }
        // Called with mutex released, so other threads can still queue work while the handler
        // runs.
        if (current) {
          current(grab.signature, grab.id);
        }
        return;
      }
    }
  }

  void run() {
    while (true) {
      pollfd descriptors[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeup, POLLIN, 0}};
      // Emptied before each poll, because Xlib may have read events into its own queue already,
      // for instance during a task's XSync; the socket would then stay silent and poll would sleep
      // on them.
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
          dispatch(event.xkey);
        }
      }
      if (::poll(descriptors, 2, -1) < 0 && errno != EINTR) {
        return;
      }
      if (descriptors[1].revents != 0) {
        // One read resets the counter however many posts were made. It comes before the queue is
        // taken: a post in between then costs a spare round, while in the other order its wakeup
        // would be lost.
        uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wakeup, &count, sizeof count);
      }
      std::deque<std::function<void()>> tasks;
      bool stop = false;
      {
        // The queue and the flag are taken under one lock, so a round that sees stopping also has
        // every task queued before it was set.
        std::lock_guard lock(mutex);
        tasks.swap(work);
        stop = stopping;
      }
      // Run with mutex released: the destructor's task locks it itself.
      for (auto& task : tasks) {
        task();
      }
      if (stop) {
        return;
      }
    }
  }
};

std::shared_ptr<X11HotkeyBackend> X11HotkeyBackend::connect() {
  if (currentDesktopSession() != DesktopSessionKind::x11) {
    return nullptr;
  }
  static std::once_flag handlerInstalled;
  // Installed before the first connection, and once only, as the handler belongs to the whole
  // process.
  std::call_once(handlerInstalled, [] { XSetErrorHandler(recordError); });
  auto connection = std::make_unique<Connection>();
  connection->display = XOpenDisplay(nullptr);
  if (connection->display == nullptr) {
    return nullptr;
  }
  connection->wakeup = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (connection->wakeup < 0) {
    XCloseDisplay(connection->display);
    return nullptr;
  }
  // Started last, since run() reads both the display and the eventfd.
  connection->thread = std::thread([raw = connection.get()] { raw->run(); });
  return std::shared_ptr<X11HotkeyBackend>(new X11HotkeyBackend(std::move(connection)));
}

X11HotkeyBackend::X11HotkeyBackend(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

X11HotkeyBackend::~X11HotkeyBackend() {
  // Queued before stopping is set below, so the helper releases its grabs before it can leave its
  // loop.
  connection_->post([connection = connection_.get()] {
    for (const auto& [handle, grab] : connection->grabs) {
      connection->grabVariants(grab, false);
    }
    XSync(connection->display, False);
    std::lock_guard lock(connection->mutex);
    connection->stopping = true;
  });
  {
    std::lock_guard lock(connection_->mutex);
    connection_->stopping = true;
  }
  // Wakes the helper again: had it taken the first task before stopping was set, it would go back
  // to sleep in poll and the join would never end.
  connection_->post([] {});
  connection_->thread.join();
  XCloseDisplay(connection_->display);
  ::close(connection_->wakeup);
}

// Must not be called from within the handler, which already runs under handlerCall.
void X11HotkeyBackend::setPressHandler(PressHandler handler) {
  // Waits for a handler call in progress, so the old handler is done with.
  std::lock_guard calling(connection_->handlerCall);
  std::lock_guard lock(connection_->mutex);
  connection_->handler = std::move(handler);
}

std::optional<GlobalHotkeyBackend::Handle> X11HotkeyBackend::registerHotkey(uint32_t keyCode,
                                                                            uint32_t carbonModifiers,
                                                                            uint32_t signature, uint32_t id) {
  Connection* connection = connection_.get();
  return connection->call<std::optional<Handle>>(
      [=] { return connection->add(keyCode, carbonModifiers, signature, id); });
}

void X11HotkeyBackend::unregisterHotkey(Handle handle) {
  Connection* connection = connection_.get();
  connection->call<bool>([=] {
    connection->remove(handle);
    return true;
  });
}

// Bits without an entry are dropped. Example: 768 (bits 8 and 9) becomes ControlMask | ShiftMask,
// which is 5.
unsigned int X11HotkeyBackend::x11Modifiers(uint32_t carbonModifiers) {
  unsigned int mask = 0;
  if ((carbonModifiers & (1u << 8)) != 0) mask |= ControlMask;
  if ((carbonModifiers & (1u << 9)) != 0) mask |= ShiftMask;
  if ((carbonModifiers & (1u << 11)) != 0) mask |= Mod1Mask;
  if ((carbonModifiers & (1u << 12)) != 0) mask |= Mod4Mask;
  return mask;
}

// Key code 0 is a real key (A), so only a result of 0 means unknown, as for code 10, which the
// table lacks.
unsigned long X11HotkeyBackend::keysymForKeyCode(uint32_t keyCode) {
  static const std::map<uint32_t, unsigned long> table = {
      {0, XK_a},   {1, XK_s},   {2, XK_d},   {3, XK_f},   {4, XK_h},   {5, XK_g},   {6, XK_z},
      {7, XK_x},   {8, XK_c},   {9, XK_v},   {11, XK_b},  {12, XK_q},  {13, XK_w},  {14, XK_e},
      {15, XK_r},  {16, XK_y},  {17, XK_t},  {18, XK_1},  {19, XK_2},  {20, XK_3},  {21, XK_4},
      {22, XK_6},  {23, XK_5},  {24, XK_equal}, {25, XK_9}, {26, XK_7}, {27, XK_minus}, {28, XK_8},
      {29, XK_0},  {30, XK_bracketright}, {31, XK_o}, {32, XK_u}, {33, XK_bracketleft}, {34, XK_i},
      {35, XK_p},  {36, XK_Return}, {37, XK_l}, {38, XK_j}, {39, XK_apostrophe}, {40, XK_k},
      {41, XK_semicolon}, {42, XK_backslash}, {43, XK_comma}, {44, XK_slash}, {45, XK_n}, {46, XK_m},
      {47, XK_period}, {48, XK_Tab}, {49, XK_space}, {50, XK_grave}, {51, XK_BackSpace},
      {53, XK_Escape}, {65, XK_KP_Decimal}, {67, XK_KP_Multiply}, {69, XK_KP_Add},
      {75, XK_KP_Divide}, {76, XK_KP_Enter}, {78, XK_KP_Subtract}, {81, XK_KP_Equal}, {82, XK_KP_0},
      {83, XK_KP_1}, {84, XK_KP_2}, {85, XK_KP_3}, {86, XK_KP_4}, {87, XK_KP_5}, {88, XK_KP_6},
      {89, XK_KP_7}, {91, XK_KP_8}, {92, XK_KP_9}, {96, XK_F5}, {97, XK_F6}, {98, XK_F7},
      {99, XK_F3}, {100, XK_F8}, {101, XK_F9}, {103, XK_F11}, {105, XK_F13}, {107, XK_F14},
      {109, XK_F10}, {111, XK_F12}, {113, XK_F15}, {114, XK_Insert}, {115, XK_Home},
      {116, XK_Prior}, {117, XK_Delete}, {118, XK_F4}, {119, XK_End}, {120, XK_F2}, {121, XK_Next},
      {122, XK_F1}, {123, XK_Left}, {124, XK_Right}, {125, XK_Down}, {126, XK_Up},
  };
  const auto found = table.find(keyCode);
  return found == table.end() ? 0 : found->second;
}

std::shared_ptr<GlobalHotkeyBackend> GlobalHotkeyBackend::platformDefault() {
  if (auto x11 = X11HotkeyBackend::connect()) {
    return x11;
  }
  return std::make_shared<RefusingHotkeyBackend>();
}

}  // namespace vorn
