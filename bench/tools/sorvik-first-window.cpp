// sorvik-first-window [--timeout SECONDS] [--] COMMAND [ARGUMENT...]: the
// time from starting a program to its first window (see the description
// below).

#include "ChildProcess.h"
#include "ToolArguments.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The 30 s limit quoted in this text is set separately in main, as the fallback for --timeout, so
// the two have to change together. main also uses the first operand without checking for one,
// which is why minimumOperands is 1.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-first-window",
    .usage = "[--timeout SECONDS] [--] COMMAND [ARGUMENT...]",
    .description =
        "Starts COMMAND on the X display of $DISPLAY and prints, in milliseconds, how long it took until\n"
        "the program mapped its first top-level window (one that carries the program's process id in\n"
        "_NET_WM_PID, or no process id at all; menus and tool tips, which bypass the window manager, do\n"
        "not count). Then the program is ended (SIGTERM, after two seconds SIGKILL). The same yardstick\n"
        "for every program: the start-up benchmark times its own application and its peers with it.\n"
        "Options end at COMMAND: what follows it is its own. Exits 1 when no window came within the time\n"
        "limit (default 30 s), 2 on a usage or display error.\n",
    .options = {{"--timeout", sorvik::tools::ToolValue::decimal}},
    .minimumOperands = 1,
    .firstOperandEndsOptions = true,
};

// Asks the X server for one 32-bit item of the property and yields a value only if exactly one
// came back in that format. An absent property, or one of another type, gives an empty optional,
// which main treats differently from a process id that doesn't match.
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
    // Xlib hands back format-32 data as an array of long, even where long is 64 bits wide, so the
    // cast has to be to long and not to a 32-bit type.
    pid = *reinterpret_cast<long*>(data);
  }
  // Xlib can allocate the buffer even when the checks above reject its contents, so it is freed on
  // both paths.
  if (data != nullptr) {
    XFree(data);
  }
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const double timeoutSeconds = arguments.decimal("--timeout", 30);
  std::vector<std::string> command = arguments.operands();
  // These pointers lead into the strings of command, so that vector must stay alive and unchanged
  // until the program has been spawned. The closing null pointer marks the end of the argument
  // list.
  std::vector<char*> commandLine;
  for (std::string& argument : command) {
    commandLine.push_back(argument.data());
  }
  commandLine.push_back(nullptr);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "sorvik-first-window: cannot open display\n");
    return 2;
  }
  // Watch every window that appears on the root before the program starts.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  // Waits until the server has handled the event selection. Without this the request could still
  // sit in Xlib's output buffer when the program maps its window, and that event would be missed.
  XSync(display, False);

  // Taken before the spawn, so process creation counts towards both the measured time and the time
  // limit.
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (const int error = posix_spawnp(&child, commandLine[0], nullptr, nullptr, commandLine.data(), environ);
      error != 0) {
    arguments.report(commandLine[0], std::generic_category().message(error));
    XCloseDisplay(display);
    return 2;
  }
  const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
  const int connection = ConnectionNumber(display);
  while (std::chrono::steady_clock::now() < deadline) {
    // Empties Xlib's own queue before poll is reached: poll sees only unread bytes on the socket,
    // not events Xlib has already read. Handling events before the waitpid check also means that a
    // window already reported still counts if its program has just exited.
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
      // Pushes the result out before endChild, which may have to wait for the program to go.
      std::fflush(stdout);
      endChild(child);
      XCloseDisplay(display);
      return 0;
    }
    // WNOHANG makes this return 0 while the program runs. Once it returns the child's id the
    // process has been reaped, so this path doesn't call endChild.
    if (::waitpid(child, nullptr, WNOHANG) == child) {
      std::fprintf(stderr, "sorvik-first-window: %s ended without a window\n", commandLine[0]);
      XCloseDisplay(display);
      return 1;
    }
    // Wakes as soon as the X connection has data. The 20 ms timeout limits how long an exit of the
    // program or the deadline can go unnoticed while no events arrive.
    pollfd readable{connection, POLLIN, 0};
    ::poll(&readable, 1, 20);
  }
  std::fprintf(stderr, "sorvik-first-window: no window within %.0f s\n", timeoutSeconds);
  endChild(child);
  XCloseDisplay(display);
  return 1;
}
