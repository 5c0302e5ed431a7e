// sorvik-first-map [--timeout SECONDS] [--share FRACTION] [--settle SECONDS] [--] COMMAND [ARGUMENT...]:
// the time from starting a program to the first frame on screen that shows a disk map (see the
// description below).

#include "ChildProcess.h"
#include "ToolArguments.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-first-map",
    .usage = "[--timeout SECONDS] [--share FRACTION] [--settle SECONDS] [--] COMMAND [ARGUMENT...]",
    .description =
        "Starts COMMAND on the X display of $DISPLAY and prints, in milliseconds, how long it took until\n"
        "its window first showed a disk map: once the program has mapped a top-level window, the window\n"
        "is read every 10 ms, and the map is there when at least FRACTION of its pixels (default 0.04)\n"
        "are strongly coloured (the largest and smallest of red, green and blue at least 64 apart):\n"
        "rings and tiles are, window frames, texts and icons are grey or small. The same yardstick for\n"
        "every program, on an X server without a window manager (an Xvfb server). Then the\n"
        "program is ended (SIGTERM, after two seconds SIGKILL). With --settle the program is left\n"
        "running SECONDS more after its map (its scan and what it does after it done), and a second\n"
        "line gives its peak memory, \"peak-kib N\" (VmHWM); a program that showed no map gives that\n"
        "line at the time limit. Exits 1 when no map came within the time limit (default 60 s), 2 on a\n"
        "usage or display error.\n",
    .options = {{"--timeout", sorvik::tools::ToolValue::decimal},
                {"--share", sorvik::tools::ToolValue::decimal},
                {"--settle", sorvik::tools::ToolValue::decimal}},
    .minimumOperands = 1,
    .firstOperandEndsOptions = true,
};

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

// A window read while it changes (or reaching past the screen) answers with
// an error: that reading counts as no map, the program goes on.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// The share of a window's pixels that are strongly coloured.
double colouredShare(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
    return 0;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return 0;
  }
  long coloured = 0;
  // Every second pixel of every second row is plenty.
  for (int y = 0; y < image->height; y += 2) {
    for (int x = 0; x < image->width; x += 2) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const int red = static_cast<int>((pixel >> 16) & 0xFF);
      const int green = static_cast<int>((pixel >> 8) & 0xFF);
      const int blue = static_cast<int>(pixel & 0xFF);
      if (std::max({red, green, blue}) - std::min({red, green, blue}) >= 64) {
        ++coloured;
      }
    }
  }
  const double sampled = static_cast<double>((image->height + 1) / 2) * static_cast<double>((image->width + 1) / 2);
  XDestroyImage(image);
  return static_cast<double>(coloured) / sampled;
}

// The program's peak resident memory so far (VmHWM), in KiB; -1 when unknown.
long peakKibibytes(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const double timeoutSeconds = arguments.decimal("--timeout", 60);
  const double share = arguments.decimal("--share", 0.04);
  // Below zero: not asked for.
  const double settleSeconds = arguments.decimal("--settle", -1);
  std::vector<std::string> command = arguments.operands();
  std::vector<char*> commandLine;
  for (std::string& argument : command) {
    commandLine.push_back(argument.data());
  }
  commandLine.push_back(nullptr);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "sorvik-first-map: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(ignoreError);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (const int error = posix_spawnp(&child, commandLine[0], nullptr, nullptr, commandLine.data(), environ);
      error != 0) {
    arguments.report(commandLine[0], std::generic_category().message(error));
    XCloseDisplay(display);
    return 2;
  }
  const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
  std::vector<Window> windows;
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify || event.xmap.override_redirect) {
        continue;
      }
      const std::optional<long> pid = windowProcessId(display, event.xmap.window);
      if (!pid || *pid == child) {
        windows.push_back(event.xmap.window);
      }
    }
    const bool shown = std::any_of(windows.begin(), windows.end(),
                                   [&](Window window) { return colouredShare(display, window) >= share; });
    if (shown) {
      const double elapsed =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      std::printf("%.1f\n", elapsed);
      std::fflush(stdout);
      if (settleSeconds >= 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
        std::printf("peak-kib %ld\n", peakKibibytes(child));
        std::fflush(stdout);
      }
      endChild(child);
      XCloseDisplay(display);
      return 0;
    }
    if (::waitpid(child, nullptr, WNOHANG) == child) {
      std::fprintf(stderr, "sorvik-first-map: %s ended without a map\n", commandLine[0]);
      XCloseDisplay(display);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::fprintf(stderr, "sorvik-first-map: no map within %.0f s\n", timeoutSeconds);
  if (settleSeconds >= 0) {
    std::printf("peak-kib %ld\n", peakKibibytes(child));
  }
  endChild(child);
  XCloseDisplay(display);
  return 1;
}
