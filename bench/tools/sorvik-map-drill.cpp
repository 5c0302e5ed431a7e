// sorvik-map-drill [--timeout SECONDS] [--settle SECONDS] [--rounds N] [--] COMMAND [ARGUMENT...]: drives
// the disk map of a running `sorvik --map-marks FOLDER` from outside, as a user would, and times a hover
// change and a drill on the window's own map (see the description below).

#include "ChildProcess.h"
#include "ToolArguments.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Handed to posix_spawnp, so that the child inherits $DISPLAY and opens its window on the same
// display.
extern char** environ;

namespace {

const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-map-drill",
    .usage = "[--timeout SECONDS] [--settle SECONDS] [--rounds N] [--] COMMAND [ARGUMENT...]",
    .description =
        "Starts COMMAND, the application with its map marks (`sorvik --map-marks FOLDER`), on the X\n"
        "display of $DISPLAY and reads what its disk map shows from its standard output: where the\n"
        "hub and the top-ring folder sectors lie on the screen, and the monotonic time at which each\n"
        "frame that shows a new folder or a newly hovered sector was done. Once the first map is\n"
        "there and SETTLE seconds (default 2) have passed, it moves the pointer through the X test\n"
        "extension from sector to sector and clicks them, as a user would, and prints one line per\n"
        "figure, in milliseconds from its own input to the end of the frame that showed the result:\n"
        "  hover-first-ms  the pointer onto a sector, the first time (the dimmed picture drawn)\n"
        "  hover-ms        the pointer from one sector onto the next\n"
        "  drill-ms        a click on the largest folder's sector to its map\n"
        "  up-ms           a click on the hub back to the folder above\n"
        "ROUNDS (default 5) times each; then the medians (\"median-hover-ms\", ...). Before them, the\n"
        "way to the first map: for each of the program's own marks until then (\"sorvik: mark\", the\n"
        "window's first exposure, the scan begun and walked, its hand-over, the picture asked for and\n"
        "drawn) and for the first map, \"from-launch-ms <ms> <what>\", from the program's start.\n"
        "The program is ended at the end (SIGTERM, after two seconds SIGKILL). Exits 1 when a step's\n"
        "frame did not come within the time limit (default 60 s for the first map, 5 s for each\n"
        "step), 2 on a usage or display error.\n",
    .options = {{"--timeout", sorvik::tools::ToolValue::decimal},
                {"--settle", sorvik::tools::ToolValue::decimal},
                {"--rounds", sorvik::tools::ToolValue::count}},
    .minimumOperands = 1,
    .firstOperandEndsOptions = true,
};

using Clock = std::chrono::steady_clock;

// The X test extension, found at run time: the library comes with the X
// server's tools, its headers need not be installed.
struct TestExtension {
  // The arguments after the display are the screen, x, y and a delay. The calls below pass -1, the
  // screen the pointer is on, and CurrentTime, which is 0 and so means no delay.
  int (*motion)(Display*, int, int, int, unsigned long) = nullptr;
  int (*button)(Display*, unsigned int, Bool, unsigned long) = nullptr;

  static std::optional<TestExtension> load() {
    void* library = ::dlopen("libXtst.so.6", RTLD_NOW);
    if (library == nullptr) {
      return std::nullopt;
    }
    // The library stays loaded on success, since both pointers lead into it. Either symbol missing
    // counts as the extension missing.
    TestExtension extension;
    extension.motion = reinterpret_cast<decltype(motion)>(::dlsym(library, "XTestFakeMotionEvent"));
    extension.button = reinterpret_cast<decltype(button)>(::dlsym(library, "XTestFakeButtonEvent"));
    if (extension.motion == nullptr || extension.button == nullptr) {
      return std::nullopt;
    }
    return extension;
  }
};

// A point on the screen to move the pointer to. The path is the folder a sector stands for; the
// hub has none.
struct Place {
  int x = 0;
  int y = 0;
  std::string path;
};

// What one finished frame showed. The time is the one the program printed, not the moment its line
// was read, so delays in the pipe do not enter the figures.
struct Frame {
  long long microseconds = 0;
  std::string hovered;
  std::string folder;
};

// One of the program's own marks ("sorvik: mark").
struct Mark {
  long long microseconds = 0;
  std::string what;
};

// The marks the program printed, read line by line from its output.
class Marks {
 public:
  // The descriptor is borrowed: main opens the pipe and closes it at the end.
  explicit Marks(int descriptor) : descriptor_(descriptor) {}

  // The next frame whose folder and hovered sector `wanted` accepts, within
  // `limit`; the hub and sector lines before it are kept.
  template <typename Wanted>
  std::optional<Frame> next(Wanted wanted, Clock::duration limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
      while (std::optional<std::string> line = takeLine()) {
        const std::vector<std::string> fields = split(*line);
        // A hub line begins the description of a new map, so the sectors of the map before it are
        // forgotten. Lines of another form are ignored, and the program may print other things
        // too.
        if (fields.size() == 3 && fields[0] == "sorvik: hub") {
          hub = {std::stoi(fields[1]), std::stoi(fields[2]), {}};
          sectors.clear();
        } else if (fields.size() == 4 && fields[0] == "sorvik: sector") {
          sectors.push_back({std::stoi(fields[1]), std::stoi(fields[2]), fields[3]});
        } else if (fields.size() == 3 && fields[0] == "sorvik: mark") {
          moments.push_back({std::stoll(fields[1]), fields[2]});
        } else if (fields.size() == 4 && fields[0] == "sorvik: map") {
          Frame frame{std::stoll(fields[1]), fields[2], fields[3]};
          if (wanted(frame)) {
            return frame;
          }
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // Checked after the lines are used up, so what arrived just before the end of the output or
      // the deadline still counts. Less than a millisecond left is rounded down to 0 and ends the
      // wait.
      if (left <= 0 || ended_) {
        return std::nullopt;
      }
      pollfd poll{descriptor_, POLLIN, 0};
      // A timeout or an interrupted poll just goes round again, where the deadline decides.
      if (::poll(&poll, 1, static_cast<int>(left)) > 0) {
        char buffer[4096];
        const ssize_t read = ::read(descriptor_, buffer, sizeof buffer);
        // End of file and a read error are treated alike: no more marks will come, and later calls
        // return as soon as the buffered lines are used up.
        if (read <= 0) {
          ended_ = true;
        } else {
          pending_.append(buffer, static_cast<size_t>(read));
        }
      }
    }
  }

  // Reads what has come so far without waiting.
  void drain() {
    next([](const Frame&) { return false; }, std::chrono::milliseconds(0));
  }

  Place hub;
  std::vector<Place> sectors;
  std::vector<Mark> moments;

 private:
  std::optional<std::string> takeLine() {
    // A read can stop in the middle of a line; the unfinished part stays in pending_ until its
    // newline arrives.
    const size_t end = pending_.find('\n');
    if (end == std::string::npos) {
      return std::nullopt;
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
  }
  // Empty fields are kept, because the callers tell lines apart by their number of fields: a map
  // line with nothing between its second and third tab still has four, with an empty hovered path.
  static std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      const size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) {
        return fields;
      }
      start = tab + 1;
    }
  }

  int descriptor_;
  std::string pending_;
  bool ended_ = false;
};

// The steady clock is the system's monotonic clock on Linux and the same for all processes, so a
// time taken here can be subtracted from one that the child printed.
long long nowMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Works on its own copy, since it sorts. With an even number of values it gives the upper of the
// middle two: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const double timeoutSeconds = arguments.decimal("--timeout", 60);
  const double settleSeconds = arguments.decimal("--settle", 2);
  const int64_t rounds = arguments.integer("--rounds", 5);
  std::vector<std::string> command = arguments.operands();
  std::vector<char*> commandLine;
  // The pointers lead into the strings of `command`, which must stay unchanged until the child is
  // started. The null pointer after them ends the list, as an argument vector requires.
  for (std::string& argument : command) {
    commandLine.push_back(argument.data());
  }
  commandLine.push_back(nullptr);
  const std::optional<TestExtension> test = TestExtension::load();
  if (!test) {
    std::fprintf(stderr, "sorvik-map-drill: the X test extension's library (libXtst.so.6) is missing\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "sorvik-map-drill: cannot open display\n");
    return 2;
  }
  // The pointer starts off the window.
  test->motion(display, -1, 0, 0, CurrentTime);
  // Waits until the server has handled the move, so the pointer is out of the way before the
  // program is started.
  XSync(display, False);

  int output[2];
  if (::pipe(output) != 0) {
    std::perror("sorvik-map-drill: pipe");
    return 2;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries these out in order: the write end has to become its standard output before
  // the original descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addclose(&actions, output[1]);
  pid_t child = 0;
  // Taken before the spawn, so the from-launch figures include starting the process.
  const long long launched = nowMicroseconds();
  // posix_spawnp returns its error number and does not report it through errno, hence the message
  // made from `error`.
  const int error = posix_spawnp(&child, commandLine[0], &actions, nullptr, commandLine.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  if (error != 0) {
    arguments.report(commandLine[0], std::generic_category().message(error));
    XCloseDisplay(display);
    return 2;
  }
  Marks marks(output[0]);
  int status = 0;
  const auto step = std::chrono::seconds(5);
  // Reports a step that timed out and sets the status that ends the loops below; main still prints
  // the figures gathered so far and ends the child.
  const auto failed = [&](const char* what) {
    std::fprintf(stderr, "sorvik-map-drill: no frame showed %s in time\n", what);
    status = 1;
  };
  // Any frame will do here; the hub, sector and mark lines ahead of it are collected on the way.
  const std::optional<Frame> first = marks.next([](const Frame&) { return true; },
                                                std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(timeoutSeconds)));
  if (!first) {
    failed("a map");
  } else {
    const auto fromLaunch = [&](long long microseconds, const std::string& what) {
      std::printf("from-launch-ms %.1f %s\n", static_cast<double>(microseconds - launched) / 1000.0, what.c_str());
    };
    for (const Mark& mark : marks.moments) {
      fromLaunch(mark.microseconds, mark.what);
    }
    fromLaunch(first->microseconds, "first map");
    // A hover figure needs a sector to come from and another to go to, and the rounds below use
    // sectors[0] and sectors[1] without further checks.
    if (marks.sectors.size() < 2) {
      std::fprintf(stderr, "sorvik-map-drill: the first map has fewer than two folder sectors\n");
      status = 1;
    }
  }
  std::vector<double> firstHovers;
  std::vector<double> hovers;
  std::vector<double> drills;
  std::vector<double> ups;
  if (status == 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    marks.drain();
    const std::string root = first->folder;
    // These are copies, because reading the drilled folder's lines replaces the hub and sectors in
    // `marks`, while each round aims at the root's map again.
    const std::vector<Place> sectors = marks.sectors;
    const Place hub = marks.hub;
    // Moves the pointer to `place` and waits for the frame that shows
    // `hovered` lit on `folder`'s map; the time from the move to its end.
    const auto hover = [&](const Place& place, const std::string& folder) -> std::optional<double> {
      const long long start = nowMicroseconds();
      test->motion(display, -1, place.x, place.y, CurrentTime);
      // Xlib buffers requests; without the flush the move could sit in this process while it waits
      // for the frame that the move should cause.
      XFlush(display);
      const std::optional<Frame> frame =
          marks.next([&](const Frame& shown) { return shown.folder == folder && shown.hovered == place.path; }, step);
      if (!frame) {
        return std::nullopt;
      }
      return static_cast<double>(frame->microseconds - start) / 1000.0;
    };
    // A click where the pointer is, and the time to the frame that shows `folder`.
    const auto click = [&](const std::string& folder) -> std::optional<double> {
      const long long start = nowMicroseconds();
      // A press and a release make one click. They act wherever the pointer is, so the caller has
      // to place it first.
      test->button(display, 1, True, CurrentTime);
      test->button(display, 1, False, CurrentTime);
      XFlush(display);
      const std::optional<Frame> frame = marks.next([&](const Frame& shown) { return shown.folder == folder; }, step);
      if (!frame) {
        return std::nullopt;
      }
      return static_cast<double>(frame->microseconds - start) / 1000.0;
    };
    for (int64_t round = 0; round < rounds && status == 0; ++round) {
      // Onto the second sector (the first hover of this map draws its
      // dimmed picture), then the hovers between the sectors.
      const std::optional<double> firstHover = hover(sectors[1], root);
      if (!firstHover) {
        failed("the first hovered sector");
        break;
      }
      firstHovers.push_back(*firstHover);
      std::printf("hover-first-ms %.1f\n", *firstHover);
      // Goes on from the second sector and wraps round to end on the first. With four sectors the
      // order is 2, 3, 0, with two just 0, so a full round gives one hover fewer than there are
      // sectors.
      for (size_t index = 2; index <= sectors.size() && status == 0; ++index) {
        const std::optional<double> changed = hover(sectors[index % sectors.size()], root);
        if (!changed) {
          failed("a hovered sector");
          break;
        }
        hovers.push_back(*changed);
        std::printf("hover-ms %.1f\n", *changed);
      }
      if (status != 0) {
        break;
      }
      // The pointer rests on the largest folder's sector now: a click opens it.
      const std::optional<double> drilled = click(sectors[0].path);
      if (!drilled) {
        failed("the drilled folder");
        break;
      }
      drills.push_back(*drilled);
      std::printf("drill-ms %.1f\n", *drilled);
      test->motion(display, -1, hub.x, hub.y, CurrentTime);
      XFlush(display);
      // This move is not timed and no frame is awaited; the pause gives the program time to notice
      // the pointer on the hub before the click.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const std::optional<double> up = click(root);
      if (!up) {
        failed("the folder above");
        break;
      }
      ups.push_back(*up);
      std::printf("up-ms %.1f\n", *up);
      // Off the map before the next round, so that it starts unhovered.
      test->motion(display, -1, 0, 0, CurrentTime);
      XFlush(display);
      // Leaves time for the picture without a hovered sector, so the redraw does not fall into the
      // next round's first measurement.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      marks.drain();
    }
  }
  // Each summary depends on its own list, so when a later step fails the medians of the finished
  // steps are still printed, and a kind without values is left out rather than shown as 0.
  if (!firstHovers.empty()) {
    std::printf("median-hover-first-ms %.1f\n", median(firstHovers));
  }
  if (!hovers.empty()) {
    // The plain hovers also get their maximum, as a single slow change would not show in the
    // median.
    std::printf("median-hover-ms %.1f\nmax-hover-ms %.1f\n", median(hovers),
                *std::max_element(hovers.begin(), hovers.end()));
  }
  if (!drills.empty()) {
    std::printf("median-drill-ms %.1f\n", median(drills));
  }
  if (!ups.empty()) {
    std::printf("median-up-ms %.1f\n", median(ups));
  }
  // The figures are written out before the child is ended, which may take a while if it does not
  // stop at once.
  std::fflush(stdout);
  endChild(child);
  ::close(output[0]);
  XCloseDisplay(display);
  return status;
}
