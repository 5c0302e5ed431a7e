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
#include <map>
#include <string_view>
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
    .usage = "[--timeout SECONDS] [--share FRACTION] [--settle SECONDS | --quiet SECONDS] [--record FOLDER] [--] "
             "COMMAND [ARGUMENT...]",
    .description =
        "Starts COMMAND on the X display of $DISPLAY and prints, in milliseconds, how long it took until\n"
        "its window first showed a disk map, then \"map-share S\". Once the program has mapped a top-level\n"
        "window, the window is read every 10 ms (through shared memory where the server offers it). The\n"
        "yardstick is the same for every program, its theme and the tree: the map is there when at least\n"
        "FRACTION of the window (default 0.035; S, the share that frame had) lies in blocks of 16 x 16\n"
        "pixels that have changed almost wholly since the window's first painted picture (at least 80 %\n"
        "of their pixels by at least 48 levels of red, green or blue). A map fills a large part of the\n"
        "window with new colours or shades (coloured rings, grey cushions alike); what a program shows\n"
        "while it scans changes in thin strokes (a progress ring or bar, counters, a list's rows), and a\n"
        "scan overlay that goes uncovers a ground much like its own. The first painted picture is the\n"
        "first that is not one colour all over; a window that changes its size is measured from its\n"
        "first picture at the new size. Run on an X server without a window manager (an Xvfb server).\n"
        "Then the program is ended (SIGTERM, after two seconds SIGKILL). With --settle the program is left\n"
        "running SECONDS more after its map (its scan and what it does after it done), and a further\n"
        "line gives its peak memory, \"peak-kib N\" (VmHWM); a program that showed no map gives that\n"
        "line at the time limit. With --quiet the peak is read once the program has gone quiet after its\n"
        "map: for SECONDS on end its threads together used under 2.5 % of one processor and it read\n"
        "under 1 MiB (read() and the like, page cache included: a scan or a hashing pass that has ended),\n"
        "its work after the scan done whatever it takes, within the time limit after the map; a line\n"
        "\"quiet-after-ms N\" (from the map; \"quiet-after-ms none\" when it never went quiet) comes\n"
        "before the peak; a program that shows no map is read once it has gone quiet all the same\n"
        "(\"quiet-without-map-ms N\", from the start). With --record every picture read that differs from\n"
        "the window's last one is written into FOLDER as WINDOW-MILLISECONDS.ppm (every second pixel of\n"
        "every second row), to see what the yardstick saw. Exits 1 when no map came within the time\n"
        "limit (default 60 s), 2 on a usage or display error.\n",
    .options = {{"--timeout", sorvik::tools::ToolValue::decimal},
                {"--share", sorvik::tools::ToolValue::decimal},
                {"--settle", sorvik::tools::ToolValue::decimal},
                {"--quiet", sorvik::tools::ToolValue::decimal},
                {"--record", sorvik::tools::ToolValue::text}},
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

// A window's picture as read: 0xRRGGBB, row by row.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Reads windows' pixels through shared memory (MIT-SHM) where the server
// offers it: a window of a million pixels then takes a few milliseconds to
// read instead of tens through the socket, so the map is seen within a few
// milliseconds of its frame, for every program alike. One segment, grown to
// the largest window read.
class WindowReader {
 public:
  explicit WindowReader(Display* display) : display_(display), shared_(XShmQueryExtension(display) == True) {}
  ~WindowReader() { release(); }

  // The window's picture, every second pixel of every second row (plenty
  // for the share of a window a map takes); nothing while it is not shown.
  std::optional<Frame> read(Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0 || attributes.map_state != IsViewable) {
      return std::nullopt;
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
      return std::nullopt;
    }
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    Frame frame;
    frame.width = (image->width + 1) / 2;
    frame.height = (image->height + 1) / 2;
    frame.pixels.reserve(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    for (int y = 0; y < image->height; y += 2) {
      const auto* line = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line);
      for (int x = 0; x < image->width; x += 2) {
        const unsigned long pixel = direct ? line[x] : XGetPixel(image, x, y);
        frame.pixels.push_back(static_cast<uint32_t>(pixel & 0xFFFFFF));
      }
    }
    if (owned) {
      XDestroyImage(image);
    }
    return frame;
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

// Whether a picture is one colour all over (but for a few pixels): a
// window not painted yet.
bool unpainted(const Frame& frame) {
  if (frame.pixels.empty()) {
    return true;
  }
  const auto same = std::count(frame.pixels.begin(), frame.pixels.end(), frame.pixels.front());
  return static_cast<double>(same) >= 0.999 * static_cast<double>(frame.pixels.size());
}

// How far apart two colours are: the largest difference of red, green or
// blue.
int colourDistance(uint32_t left, uint32_t right) {
  int largest = 0;
  for (const int shift : {16, 8, 0}) {
    largest = std::max(largest, std::abs(static_cast<int>((left >> shift) & 0xFF) - static_cast<int>((right >> shift) & 0xFF)));
  }
  return largest;
}

// The map's yardstick, one for every program: the share of the window that
// lies in blocks of 16 x 16 pixels (8 x 8 of the picture read) that have
// changed almost wholly since the window's first painted picture: at least
// 80 % of their pixels by at least 48 levels of red, green or blue. A map
// fills a large part of the window with areas of new colour or shading,
// whatever its colours (a treemap of grey cushions too); a waiting picture
// changes in thin strokes (a progress ring or bar, counters, a list's
// rows), and a scan overlay that goes uncovers a ground much like its own.
double changedShare(const Frame& frame, const Frame& first) {
  if (frame.width != first.width || frame.height != first.height || frame.pixels.empty()) {
    return 0;
  }
  constexpr int block = 8;
  constexpr int needed = block * block * 8 / 10;
  long changed = 0;
  for (int top = 0; top + block <= frame.height; top += block) {
    for (int left = 0; left + block <= frame.width; left += block) {
      int moved = 0;
      for (int y = top; y < top + block; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(frame.width);
        for (int x = left; x < left + block; ++x) {
          moved += colourDistance(frame.pixels[row + static_cast<size_t>(x)],
                                  first.pixels[row + static_cast<size_t>(x)]) >= 48
                       ? 1
                       : 0;
        }
      }
      if (moved >= needed) {
        changed += block * block;
      }
    }
  }
  return static_cast<double>(changed) / static_cast<double>(frame.pixels.size());
}

// Writes a picture that differs from the window's last one written as
// FOLDER/WINDOW-MILLISECONDS.ppm.
void recordFrame(const std::string& folder, Window window, double at, const Frame& frame) {
  static std::map<Window, size_t> lastWritten;
  const size_t hash = std::hash<std::string_view>()(std::string_view(
      reinterpret_cast<const char*>(frame.pixels.data()), frame.pixels.size() * sizeof(uint32_t)));
  if (auto [last, added] = lastWritten.emplace(window, hash); !added) {
    if (last->second == hash) {
      return;
    }
    last->second = hash;
  }
  char name[64];
  std::snprintf(name, sizeof name, "/%lx-%08.1f.ppm", static_cast<unsigned long>(window), at);
  std::ofstream out(folder + name, std::ios::binary);
  out << "P6\n" << frame.width << ' ' << frame.height << "\n255\n";
  for (const uint32_t pixel : frame.pixels) {
    const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
    out.write(rgb, 3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const double timeoutSeconds = arguments.decimal("--timeout", 60);
  const double share = arguments.decimal("--share", 0.035);
  const std::string recordFolder = arguments.text("--record");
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
  std::map<Window, std::optional<Frame>> firstPainted;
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
    bool shown = false;
    double shownShare = 0;
    for (const Window window : windows) {
      const std::optional<Frame> frame = reader->read(window);
      if (!frame) {
        continue;
      }
      const double at = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (!recordFolder.empty()) {
        recordFrame(recordFolder, window, at, *frame);
      }
      // Each window is measured against its own first painted picture
      // (again from its first picture at another size: its layout is new).
      std::optional<Frame>& first = firstPainted[window];
      if (!first || first->width != frame->width || first->height != frame->height) {
        if (!unpainted(*frame)) {
          first = *frame;
        } else {
          first.reset();
        }
        continue;
      }
      if (const double changed = changedShare(*frame, *first); changed >= share) {
        shown = true;
        shownShare = changed;
      }
    }
    if (shown) {
      const double elapsed =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      std::printf("%.1f\n", elapsed);
      std::printf("map-share %.3f\n", shownShare);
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
