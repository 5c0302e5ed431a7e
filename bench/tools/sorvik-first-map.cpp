// sorvik-first-map [--timeout SECONDS] [--share FRACTION] [--settle SECONDS | --quiet SECONDS] [--]
// COMMAND [ARGUMENT...]:
// the time from starting a program to the first frame on screen that shows a disk map (see the
// description below).

#include "ChildProcess.h"
#include "ToolArguments.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-first-map",
    .usage = "[--timeout SECONDS] [--share FRACTION] [--settle SECONDS | --quiet SECONDS] [--] COMMAND [ARGUMENT...]",
    .description =
        "Starts COMMAND on the X display of $DISPLAY and prints, in milliseconds, how long it took until\n"
        "its window first showed a disk map: once the program has mapped a top-level window, the window\n"
        "is read every 10 ms (through shared memory where the server offers it), and the map is there when at least FRACTION of its pixels (default 0.04)\n"
        "are strongly coloured (the largest and smallest of red, green and blue at least 64 apart):\n"
        "rings and tiles are, window frames, texts and icons are grey or small. The same yardstick for\n"
        "every program, on an X server without a window manager (an Xvfb server). Then the\n"
        "program is ended (SIGTERM, after two seconds SIGKILL). With --settle the program is left\n"
        "running SECONDS more after its map (its scan and what it does after it done), and a second\n"
        "line gives its peak memory, \"peak-kib N\" (VmHWM); a program that showed no map gives that\n"
        "line at the time limit. With --quiet the peak is read once the program has gone quiet after its\n"
        "map: for SECONDS on end its threads together used under 2.5 % of one processor and it read\n"
        "under 1 MiB (read() and the like, page cache included: a scan or a hashing pass that has ended),\n"
        "its work after the scan done whatever it takes, within the time limit after the map; a line\n"
        "\"quiet-after-ms N\" (from the map; \"quiet-after-ms none\" when it never went quiet) comes\n"
        "before the peak; a program that shows no map is read once it has gone quiet all the same\n"
        "(\"quiet-without-map-ms N\", from the start). Exits 1 when no map came within the time limit (default 60 s), 2 on a usage or\n"
        "display error.\n",
    .options = {{"--timeout", sorvik::tools::ToolValue::decimal},
                {"--share", sorvik::tools::ToolValue::decimal},
                {"--settle", sorvik::tools::ToolValue::decimal},
                {"--quiet", sorvik::tools::ToolValue::decimal}},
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

// Reads windows' pixels through shared memory (MIT-SHM) where the server
// offers it: a window of a million pixels then takes a few milliseconds to
// read instead of tens through the socket, so the map is seen within a few
// milliseconds of its frame, for every program alike. One segment, grown to
// the largest window read.
class WindowReader {
 public:
  explicit WindowReader(Display* display) : display_(display), shared_(XShmQueryExtension(display) == True) {}
  ~WindowReader() { release(); }

  // The share of a window's pixels that are strongly coloured.
  double colouredShare(Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0 || attributes.map_state != IsViewable) {
      return 0;
    }
    const auto width = static_cast<unsigned>(attributes.width);
    const auto height = static_cast<unsigned>(attributes.height);
    XImage* image = nullptr;
    bool owned = true;
    if (shared_ && attributes.depth >= 24 && ensureSegment(attributes.visual, attributes.depth, width, height)) {
      // The segment's image, narrowed to this window's size.
      segmentImage_->width = static_cast<int>(width);
      segmentImage_->height = static_cast<int>(height);
      segmentImage_->bytes_per_line = static_cast<int>(width) * segmentImage_->bits_per_pixel / 8;
      if (XShmGetImage(display_, window, segmentImage_, 0, 0, AllPlanes) == True) {
        image = segmentImage_;
        owned = false;
      }
    }
    if (image == nullptr) {
      image = XGetImage(display_, window, 0, 0, width, height, AllPlanes, ZPixmap);
    }
    if (image == nullptr) {
      return 0;
    }
    long coloured = 0;
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    // Every second pixel of every second row is plenty.
    for (int y = 0; y < image->height; y += 2) {
      const auto* line = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line);
      for (int x = 0; x < image->width; x += 2) {
        const unsigned long pixel = direct ? line[x] : XGetPixel(image, x, y);
        const int red = static_cast<int>((pixel >> 16) & 0xFF);
        const int green = static_cast<int>((pixel >> 8) & 0xFF);
        const int blue = static_cast<int>(pixel & 0xFF);
        if (std::max({red, green, blue}) - std::min({red, green, blue}) >= 64) {
          ++coloured;
        }
      }
    }
    const double sampled = static_cast<double>((image->height + 1) / 2) * static_cast<double>((image->width + 1) / 2);
    if (owned) {
      XDestroyImage(image);
    }
    return static_cast<double>(coloured) / sampled;
  }

 private:
  bool ensureSegment(Visual* visual, int depth, unsigned width, unsigned height) {
    if (segmentImage_ != nullptr && width <= segmentWidth_ && height <= segmentHeight_ && depth == segmentDepth_) {
      return true;
    }
    release();
    segmentImage_ = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                                    width, height);
    if (segmentImage_ == nullptr) {
      shared_ = false;
      return false;
    }
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(segmentImage_->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
      XDestroyImage(segmentImage_);
      segmentImage_ = nullptr;
      shared_ = false;
      return false;
    }
    segment_.shmaddr = segmentImage_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    // Removed now: it goes once both sides have let it go, even should this
    // program end abruptly.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (segment_.shmaddr == reinterpret_cast<char*>(-1) || XShmAttach(display_, &segment_) == False) {
      segmentImage_->data = nullptr;
      XDestroyImage(segmentImage_);
      segmentImage_ = nullptr;
      shared_ = false;
      return false;
    }
    XSync(display_, False);
    segmentWidth_ = width;
    segmentHeight_ = height;
    segmentDepth_ = depth;
    return true;
  }

  void release() {
    if (segmentImage_ == nullptr) {
      return;
    }
    XShmDetach(display_, &segment_);
    XSync(display_, False);
    segmentImage_->data = nullptr;
    XDestroyImage(segmentImage_);
    shmdt(segment_.shmaddr);
    segmentImage_ = nullptr;
  }

  Display* display_;
  bool shared_;
  XShmSegmentInfo segment_{};
  XImage* segmentImage_ = nullptr;
  unsigned segmentWidth_ = 0;
  unsigned segmentHeight_ = 0;
  int segmentDepth_ = 0;
};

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

// What a process has used so far: its threads' processor time (user and
// system, in clock ticks) and the bytes it read (rchar: every read, from the
// page cache or not). Nothing once it is gone.
struct Activity {
  long long ticks = 0;
  long long readBytes = 0;
};

std::optional<Activity> activity(pid_t process) {
  const std::string folder = "/proc/" + std::to_string(process);
  std::ifstream stat(folder + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return std::nullopt;
  }
  // The command's name may hold spaces: the fields are counted after it.
  const size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream fields(line.substr(nameEnd + 2));
  std::string field;
  Activity used;
  // Fields 3 onwards; utime and stime are fields 14 and 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14 || index == 15) {
      used.ticks += std::stoll(field);
    }
  }
  std::ifstream io(folder + "/io");
  for (std::string entry; std::getline(io, entry);) {
    if (entry.starts_with("rchar:")) {
      used.readBytes = std::stoll(entry.substr(6));
    }
  }
  return used;
}

// Whether a process has gone quiet: fed a reading every 250 ms, it answers
// once the last `quietSeconds` of readings show under 2.5 % of a processor
// and under 1 MiB read.
class QuietWatch {
 public:
  explicit QuietWatch(double quietSeconds)
      : quietSeconds_(quietSeconds), window_(std::max<size_t>(1, static_cast<size_t>(quietSeconds / 0.25 + 0.5))) {}

  static constexpr std::chrono::milliseconds step{250};

  // False too when the process is gone.
  bool quiet(pid_t process) {
    const std::optional<Activity> now = activity(process);
    if (!now) {
      return false;
    }
    readings_.push_back(*now);
    if (readings_.size() > window_ + 1) {
      readings_.erase(readings_.begin());
    }
    if (readings_.size() < window_ + 1) {
      return false;
    }
    const double processorSeconds = static_cast<double>(readings_.back().ticks - readings_.front().ticks) /
                                    static_cast<double>(::sysconf(_SC_CLK_TCK));
    const long long read = readings_.back().readBytes - readings_.front().readBytes;
    return processorSeconds < 0.025 * quietSeconds_ && read < (1LL << 20);
  }

 private:
  double quietSeconds_;
  size_t window_;
  std::vector<Activity> readings_;
};

// Waits until `process` has gone quiet, at most until `deadline`; the time
// waited, or nothing when it never went quiet.
std::optional<double> waitUntilQuiet(pid_t process, double quietSeconds,
                                     std::chrono::steady_clock::time_point deadline) {
  const auto begun = std::chrono::steady_clock::now();
  QuietWatch watch(quietSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (watch.quiet(process)) {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    }
    std::this_thread::sleep_for(QuietWatch::step);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const double timeoutSeconds = arguments.decimal("--timeout", 60);
  const double share = arguments.decimal("--share", 0.04);
  // Below zero: not asked for.
  const double settleSeconds = arguments.decimal("--settle", -1);
  const double quietSeconds = arguments.decimal("--quiet", -1);
  if (settleSeconds >= 0 && quietSeconds >= 0) {
    arguments.usageError("--settle and --quiet are two ways of one reading: give one");
  }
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
  auto reader = std::make_unique<WindowReader>(display);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (const int error = posix_spawnp(&child, commandLine[0], nullptr, nullptr, commandLine.data(), environ);
      error != 0) {
    arguments.report(commandLine[0], std::generic_category().message(error));
    reader.reset();
    XCloseDisplay(display);
    return 2;
  }
  const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
  std::vector<Window> windows;
  // A program that shows no map (a tree its colours leave grey) is read
  // once it has gone quiet after its work all the same.
  std::optional<QuietWatch> quietWithoutMap;
  if (quietSeconds >= 0) {
    quietWithoutMap.emplace(quietSeconds);
  }
  auto nextQuietReading = start + std::chrono::seconds(2);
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
                                   [&](Window window) { return reader->colouredShare(window) >= share; });
    if (shown) {
      const double elapsed =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      std::printf("%.1f\n", elapsed);
      std::fflush(stdout);
      if (settleSeconds >= 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
        std::printf("peak-kib %ld\n", peakKibibytes(child));
        std::fflush(stdout);
      } else if (quietSeconds >= 0) {
        const std::optional<double> waited = waitUntilQuiet(
            child, quietSeconds,
            std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(timeoutSeconds)));
        if (waited) {
          std::printf("quiet-after-ms %.0f\n", *waited);
        } else {
          std::printf("quiet-after-ms none\n");
        }
        std::printf("peak-kib %ld\n", peakKibibytes(child));
        std::fflush(stdout);
      }
      endChild(child);
      reader.reset();
      XCloseDisplay(display);
      return 0;
    }
    if (quietWithoutMap && std::chrono::steady_clock::now() >= nextQuietReading) {
      nextQuietReading += QuietWatch::step;
      if (quietWithoutMap->quiet(child)) {
        std::fprintf(stderr, "sorvik-first-map: no map; the program went quiet\n");
        std::printf("quiet-without-map-ms %.0f\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::printf("peak-kib %ld\n", peakKibibytes(child));
        std::fflush(stdout);
        endChild(child);
        reader.reset();
        XCloseDisplay(display);
        return 1;
      }
    }
    if (::waitpid(child, nullptr, WNOHANG) == child) {
      std::fprintf(stderr, "sorvik-first-map: %s ended without a map\n", commandLine[0]);
      reader.reset();
      XCloseDisplay(display);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::fprintf(stderr, "sorvik-first-map: no map within %.0f s\n", timeoutSeconds);
  if (settleSeconds >= 0 || quietSeconds >= 0) {
    std::printf("peak-kib %ld\n", peakKibibytes(child));
  }
  endChild(child);
  reader.reset();
  XCloseDisplay(display);
  return 1;
}
