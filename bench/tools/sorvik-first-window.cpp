// sorvik-first-window [--timeout SECONDS] -- COMMAND [ARGUMENT...]
//
// Starts COMMAND on the X display of $DISPLAY and prints, in milliseconds,
// how long it took until the program mapped its first top-level window
// (one that carries the program's process id in _NET_WM_PID, or no process
// id at all; menus and tool tips, which bypass the window manager, do not
// count). Then the program is ended (SIGTERM, after two seconds SIGKILL).
// The same yardstick for every program: the start-up benchmark times its
// own application and its peers with it. Exits 1 when no window came within
// the time limit (default 30 s), 2 on a usage or display error.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace {

std::optional<long> windowProcessId(Display* display, Window window) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::optional<long> pid;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                         &data) == Success &&
      data != nullptr && format == 32 && count == 1) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data != nullptr) {
    XFree(data);
  }
  return pid;
}

void endChild(pid_t child) {
  ::kill(child, SIGTERM);
  for (int waited = 0; waited < 200; ++waited) {
    if (::waitpid(child, nullptr, WNOHANG) == child) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  double timeoutSeconds = 30;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) {
      timeoutSeconds = std::atof(argv[++first]);
    } else if (std::strcmp(argv[first], "--") == 0) {
      ++first;
      break;
    } else {
      break;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: sorvik-first-window [--timeout SECONDS] -- COMMAND [ARGUMENT...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "sorvik-first-window: cannot open display\n");
    return 2;
  }
  // Watch every window that appears on the root before the program starts.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
    std::fprintf(stderr, "sorvik-first-window: cannot start %s\n", argv[first]);
    return 2;
  }
  const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
  const int connection = ConnectionNumber(display);
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify || event.xmap.override_redirect) {
        continue;
      }
      const std::optional<long> pid = windowProcessId(display, event.xmap.window);
      if (pid && *pid != child) {
        continue;
      }
      const double elapsed =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      std::printf("%.1f\n", elapsed);
      std::fflush(stdout);
      endChild(child);
      XCloseDisplay(display);
      return 0;
    }
    if (::waitpid(child, nullptr, WNOHANG) == child) {
      std::fprintf(stderr, "sorvik-first-window: %s ended without a window\n", argv[first]);
      XCloseDisplay(display);
      return 1;
    }
    pollfd readable{connection, POLLIN, 0};
    ::poll(&readable, 1, 20);
  }
  std::fprintf(stderr, "sorvik-first-window: no window within %.0f s\n", timeoutSeconds);
  endChild(child);
  XCloseDisplay(display);
  return 1;
}
