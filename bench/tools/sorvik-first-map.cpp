// sorvik-first-map [OPTION...] [--] COMMAND [ARGUMENT...]: the time from starting a program to the
// first frame on screen that shows a disk map, its first picture included, and with --quiet its peak
// memory once its work after the map is done (see the description below).

#include "ChildProcess.h"
#include "ToolArguments.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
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
    .usage = "[--timeout SECONDS] [--share FRACTION] [--ground PICTURE] [--settle SECONDS | --quiet SECONDS "
             "[--press KEYS [--press-when quiet|map]]] [--record FOLDER] [--] COMMAND [ARGUMENT...]\n"
             "--save-ground PICTURE [--timeout SECONDS] [--] COMMAND EMPTY-FOLDER",
    .description =
        "Starts COMMAND on the X display of $DISPLAY and prints, in milliseconds, how long it took until\n"
        "its window first showed a disk map, then \"map-share S\" and \"map-seen HOW\". Once the program has\n"
        "mapped a top-level window, the window is read every 10 ms (through shared memory where the server\n"
        "offers it). The yardstick is the same for every program, its theme and the tree: the map is there\n"
        "when at least FRACTION of the window (default 0.035; S, the share that frame had) lies in blocks\n"
        "of 16 x 16 pixels that have changed almost wholly since the window's first painted picture (at\n"
        "least 80 % of their pixels by at least 48 levels of red, green or blue). A map fills a large part\n"
        "of the window with new colours or shades (coloured rings, grey cushions alike); what a program\n"
        "shows while it scans changes in thin strokes (a progress ring or bar, counters, a list's rows),\n"
        "and a scan overlay that goes uncovers a ground much like its own. The first painted picture is\n"
        "the first that is not one colour all over; a window that changes its size is measured from its\n"
        "first picture at the new size (\"map-seen a change from its first picture\").\n"
        "A program whose first painted picture already holds the map (its scan done before the window is\n"
        "first drawn) changes no more: once it has gone quiet (see --quiet; 1 s when not given) with no\n"
        "frame passing the yardstick, its first picture is measured by the same yardstick against the\n"
        "program's own picture of an empty folder (--ground, saved beforehand with --save-ground): if it\n"
        "passes, the map came with that picture and is timed at it (\"map-seen its first picture\").\n"
        "Every launch that gives no time prints \"failed: WHY\" and exits 1: no window, no map within the\n"
        "time limit (default 60 s), the program ended, or it went quiet showing no map (its first picture\n"
        "no map by the empty folder's either, or no --ground to tell).\n"
        "With --save-ground the program (given an empty folder) is left until it has gone quiet for 1 s,\n"
        "then its largest window's picture is written to PICTURE (\"ground-saved W H\").\n"
        "Then the program is ended (SIGTERM, after two seconds SIGKILL). With --settle the program is left\n"
        "running SECONDS more after its map (its scan and what it does after it done), and a further\n"
        "line gives its peak memory, \"peak-kib N\" (VmHWM). With --quiet the peak is read once the program\n"
        "has gone quiet after its map: for SECONDS on end its threads together used under 2.5 % of one\n"
        "processor and it read under 1 MiB (read() and the like, page cache included: a scan or a hashing\n"
        "pass that has ended), its work after the scan done whatever it takes, within the time limit after\n"
        "the map; \"quiet-after-ms N\" (from the map; \"none\" when it never went quiet) and\n"
        "\"busy-after-map-ms N\" (from the map to the start of that quiet: its work after the map, to a\n"
        "quarter of a second) come before the peak. With --press KEYS (key names joined by \"+\", as\n"
        "\"ctrl+5\") the keys are then pressed in the map's window through the X test extension, as a\n"
        "user's keyboard would (the window given the keyboard's focus first): \"peak-kib-before-keys N\",\n"
        "\"keys-shown-ms N\" (to the first frame changed from the picture before the keys by the map's\n"
        "yardstick), then \"quiet-after-keys-ms\", \"busy-after-keys-ms\" and \"peak-kib-after-keys N\"\n"
        "once quiet again. KEYS may be steps separated by \",\", each of key chords separated by spaces\n"
        "(\"ctrl+5,Tab Tab space\"), pressed one after the other: each step's lines follow a line \"keys\n"
        "STEP\", the next step pressed once the program is quiet after it; a step after the first is seen\n"
        "by its last chord's change, a frame with at least 1 % of the window's pixels changed by 48 levels\n"
        "from the picture before that chord (its other chords only move the focus). With --press-when map the\n"
        "first step is pressed at once after the map instead, before the quiet (a map found in the first\n"
        "picture is known only once quiet: the keys then come after it).\n"
        "A program that shows no map is read at the quiet or the time limit all the same\n"
        "(\"quiet-without-map-ms N\", from the start, then \"peak-kib N\"). With --record every picture\n"
        "read that differs from the window's last one is written into FOLDER as\n"
        "WINDOW-MILLISECONDS.ppm (every second pixel of every second row), to see what the yardstick saw,\n"
        "and so is the frame that showed what the keys opened.\n"
        "Exits 1 on a failed launch (\"failed: WHY\"), 2 on a usage or display error.\n",
    .options = {{"--timeout", sorvik::tools::ToolValue::decimal},
                {"--share", sorvik::tools::ToolValue::decimal},
                {"--settle", sorvik::tools::ToolValue::decimal},
                {"--quiet", sorvik::tools::ToolValue::decimal},
                {"--record", sorvik::tools::ToolValue::text},
                {"--ground", sorvik::tools::ToolValue::text},
                {"--save-ground", sorvik::tools::ToolValue::text},
                {"--press", sorvik::tools::ToolValue::text},
                {"--press-when", sorvik::tools::ToolValue::text}},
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

// The share of the window's pixels that changed by at least 48 levels of
// red, green or blue.
double changedPixelShare(const Frame& frame, const Frame& before) {
  if (frame.width != before.width || frame.height != before.height || frame.pixels.empty()) {
    return 0;
  }
  long changed = 0;
  for (size_t index = 0; index < frame.pixels.size(); ++index) {
    changed += colourDistance(frame.pixels[index], before.pixels[index]) >= 48 ? 1 : 0;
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


// A picture written by writePicture (or --record): binary PPM, the pixels as
// read (every second pixel of every second row). Nothing when unreadable.
std::optional<Frame> readPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) {
    return std::nullopt;
  }
  in.get();
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (uint32_t& pixel : frame.pixels) {
    unsigned char rgb[3];
    if (!in.read(reinterpret_cast<char*>(rgb), 3)) {
      return std::nullopt;
    }
    pixel = static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
  }
  return frame;
}

bool writePicture(const std::string& path, const Frame& frame) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << frame.width << ' ' << frame.height << "\n255\n";
  for (const uint32_t pixel : frame.pixels) {
    const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out.flush());
}

// Keys pressed through the X test extension, as a user's keyboard would
// (the library found at run time, as sorvik-map-drill finds it), in steps:
// each step one or more chords pressed one after the other.
class TestKeys {
 public:
  // `keys`: steps separated by ",", each of chords separated by spaces, each
  // chord of key names joined by "+" ("ctrl+5", or "ctrl+5,Tab Tab space";
  // ctrl, shift and alt, or any X key name). Nothing when the extension or
  // a key is missing (`why`).
  static std::optional<TestKeys> make(Display* display, const std::string& keys, std::string& why) {
    void* library = ::dlopen("libXtst.so.6", RTLD_NOW);
    if (library == nullptr) {
      why = "the X test extension's library (libXtst.so.6) is missing";
      return std::nullopt;
    }
    TestKeys made;
    made.press_ = reinterpret_cast<decltype(press_)>(::dlsym(library, "XTestFakeKeyEvent"));
    if (made.press_ == nullptr) {
      why = "libXtst.so.6 has no XTestFakeKeyEvent";
      return std::nullopt;
    }
    std::istringstream steps(keys);
    for (std::string step; std::getline(steps, step, ',');) {
      std::vector<std::vector<KeyCode>> chords;
      std::istringstream words(step);
      for (std::string chord; words >> chord;) {
        std::vector<KeyCode> codes;
        std::istringstream names(chord);
        for (std::string name; std::getline(names, name, '+');) {
          const std::string symbol =
              name == "ctrl" ? "Control_L" : name == "shift" ? "Shift_L" : name == "alt" ? "Alt_L" : name;
          const KeySym keySymbol = XStringToKeysym(symbol.c_str());
          const KeyCode code = keySymbol == NoSymbol ? 0 : XKeysymToKeycode(display, keySymbol);
          if (code == 0) {
            why = "no key \"" + name + "\" on this display";
            return std::nullopt;
          }
          codes.push_back(code);
        }
        chords.push_back(std::move(codes));
      }
      if (chords.empty()) {
        why = "a step without keys";
        return std::nullopt;
      }
      made.steps_.push_back({step, std::move(chords)});
    }
    if (made.steps_.empty()) {
      why = "no keys given";
      return std::nullopt;
    }
    return made;
  }

  size_t stepCount() const { return steps_.size(); }
  const std::string& stepKeys(size_t step) const { return steps_[step].keys; }
  size_t chordCount(size_t step) const { return steps_[step].chords.size(); }

  // Gives `window` the keyboard's focus (no window manager gives it) and
  // presses the step's chords from `first` to before `end` in turn, each
  // chord's keys down in order, then let go in reverse, each followed by a
  // pause for the program to take it in.
  void press(Display* display, Window window, size_t step, size_t first, size_t end) const {
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (size_t chord = first; chord < end; ++chord) {
      const std::vector<KeyCode>& codes = steps_[step].chords[chord];
      if (chord > first) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      for (const KeyCode code : codes) {
        press_(display, code, True, CurrentTime);
      }
      for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        press_(display, *code, False, CurrentTime);
      }
      XSync(display, False);
    }
  }

 private:
  struct Step {
    std::string keys;
    std::vector<std::vector<KeyCode>> chords;
  };
  int (*press_)(Display*, unsigned int, Bool, unsigned long) = nullptr;
  std::vector<Step> steps_;
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const double timeoutSeconds = arguments.decimal("--timeout", 60);
  const double share = arguments.decimal("--share", 0.035);
  const std::string recordFolder = arguments.text("--record");
  const std::string groundPath = arguments.text("--ground");
  const std::string saveGroundPath = arguments.text("--save-ground");
  const std::string keys = arguments.text("--press");
  const std::string pressWhen = arguments.text("--press-when", "quiet");
  // Below zero: not asked for.
  const double settleSeconds = arguments.decimal("--settle", -1);
  const double quietSeconds = arguments.decimal("--quiet", -1);
  if (settleSeconds >= 0 && quietSeconds >= 0) {
    arguments.usageError("--settle and --quiet are two ways of one reading: give one");
  }
  if (!keys.empty() && quietSeconds < 0) {
    arguments.usageError("--press needs --quiet: the peak is read once the program is quiet again");
  }
  if (pressWhen != "quiet" && pressWhen != "map") {
    arguments.usageError("--press-when is quiet or map");
  }
  if (!saveGroundPath.empty() && (settleSeconds >= 0 || quietSeconds >= 0 || !keys.empty() || !groundPath.empty())) {
    arguments.usageError("--save-ground takes no --settle, --quiet, --press or --ground");
  }
  // The program's picture of an empty folder: what its window shows with
  // no map in it.
  std::optional<Frame> ground;
  std::string groundMissing;
  if (!groundPath.empty()) {
    ground = readPicture(groundPath);
    if (!ground) {
      groundMissing = "the empty folder's picture " + groundPath + " cannot be read";
    }
  } else {
    groundMissing = "no empty folder's picture to tell whether it is a map (--ground)";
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
  std::optional<TestKeys> testKeys;
  if (!keys.empty()) {
    std::string why;
    testKeys = TestKeys::make(display, keys, why);
    if (!testKeys) {
      std::fprintf(stderr, "sorvik-first-map: --press %s: %s\n", keys.c_str(), why.c_str());
      XCloseDisplay(display);
      return 2;
    }
  }
  XSetErrorHandler(ignoreError);
  auto reader = std::make_unique<WindowReader>(display);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const auto start = std::chrono::steady_clock::now();
  const auto sinceStart = [&start] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  pid_t child = 0;
  if (const int error = posix_spawnp(&child, commandLine[0], nullptr, nullptr, commandLine.data(), environ);
      error != 0) {
    arguments.report(commandLine[0], std::generic_category().message(error));
    reader.reset();
    XCloseDisplay(display);
    return 2;
  }
  // Ends the program and says why no map was timed: a failed round.
  const auto failed = [&](const std::string& why) {
    std::printf("failed: %s\n", why.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "sorvik-first-map: %s\n", why.c_str());
    endChild(child);
    reader.reset();
    XCloseDisplay(display);
    return 1;
  };
  const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
  std::vector<Window> windows;
  std::map<Window, std::optional<Frame>> firstPainted;
  std::map<Window, double> firstPaintedAt;
  std::map<Window, Frame> lastRead;
  // Watches for the program going quiet while no frame changed enough from
  // its first picture: then its work is done and the picture it shows is
  // the one it keeps. That picture, its first, is a map or none.
  QuietWatch quietWatch(quietSeconds >= 0 ? quietSeconds : 1.0);
  const double quietWindowMs = (quietSeconds >= 0 ? quietSeconds : 1.0) * 1000;
  // Read from the window's first painted picture on: a program waiting
  // before it paints (for its bus, say) is not done.
  std::optional<std::chrono::steady_clock::time_point> nextQuietReading;
  std::optional<double> mapAt;
  double mapShare = 0;
  Window mapWindow = None;
  std::string mapSeen;
  // Set when the program was found quiet (the map in its first picture).
  std::optional<double> quietAt;
  while (!mapAt) {
    if (std::chrono::steady_clock::now() >= deadline) {
      const std::string why = "no map within " + std::to_string(static_cast<int>(timeoutSeconds)) + " s" +
                              (firstPainted.empty() ? " (no window shown)" : " (the program never went quiet)");
      if (settleSeconds >= 0 || quietSeconds >= 0) {
        std::printf("peak-kib %ld\n", peakKibibytes(child));
      }
      return failed(why);
    }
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
    for (const Window window : windows) {
      std::optional<Frame> frame = reader->read(window);
      if (!frame) {
        continue;
      }
      const double at = sinceStart();
      if (!recordFolder.empty()) {
        recordFrame(recordFolder, window, at, *frame);
      }
      // Each window is measured against its own first painted picture
      // (again from its first picture at another size: its layout is new).
      std::optional<Frame>& first = firstPainted[window];
      if (!first || first->width != frame->width || first->height != frame->height) {
        if (!unpainted(*frame)) {
          first = *frame;
          firstPaintedAt[window] = at;
        } else {
          first.reset();
        }
      } else if (const double changed = changedShare(*frame, *first);
                 changed >= share && !mapAt && saveGroundPath.empty()) {
        mapAt = at;
        mapShare = changed;
        mapWindow = window;
        mapSeen = "a change from its first picture";
      }
      lastRead[window] = std::move(*frame);
    }
    if (mapAt) {
      break;
    }
    if (!nextQuietReading && !firstPaintedAt.empty()) {
      nextQuietReading = std::chrono::steady_clock::now();
    }
    if (nextQuietReading && std::chrono::steady_clock::now() >= *nextQuietReading) {
      *nextQuietReading += QuietWatch::step;
      if (quietWatch.quiet(child)) {
        // The largest window painted: the program's main window.
        Window main = None;
        size_t largest = 0;
        for (const auto& [window, first] : firstPainted) {
          if (first && first->pixels.size() > largest) {
            largest = first->pixels.size();
            main = window;
          }
        }
        if (!saveGroundPath.empty()) {
          if (main == None || !writePicture(saveGroundPath, lastRead[main])) {
            return failed(main == None ? "no painted window to save" : "cannot write " + saveGroundPath);
          }
          std::printf("ground-saved %d %d\n", lastRead[main].width, lastRead[main].height);
          endChild(child);
          reader.reset();
          XCloseDisplay(display);
          return 0;
        }
        // Its first picture against the program's picture of an empty
        // folder, by the same yardstick.
        std::string why = "the program went quiet, its window unchanged since its first picture";
        if (main == None) {
          why = "the program went quiet with no window painted";
        } else if (!ground) {
          why += "; " + groundMissing;
        } else if (ground->width != firstPainted[main]->width || ground->height != firstPainted[main]->height) {
          why += "; the empty folder's picture has another size (" + std::to_string(ground->width * 2) + " x " +
                 std::to_string(ground->height * 2) + ")";
        } else if (const double changed = changedShare(*firstPainted[main], *ground); changed >= share) {
          mapAt = firstPaintedAt[main];
          mapShare = changed;
          mapWindow = main;
          mapSeen = "its first picture (against the empty folder's picture)";
          quietAt = sinceStart();
          break;
        } else {
          char text[128];
          std::snprintf(text, sizeof text, ", which is no map either (%.3f of it differs from the empty folder's)",
                        changed);
          why += text;
        }
        if (quietSeconds >= 0) {
          std::printf("quiet-without-map-ms %.0f\n", sinceStart());
          std::printf("peak-kib %ld\n", peakKibibytes(child));
        }
        return failed("no map: " + why);
      }
    }
    if (int status = 0; ::waitpid(child, &status, WNOHANG) == child) {
      const std::string why = std::string("the program ended without a map (") +
                              (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                                 : "signal " + std::to_string(WTERMSIG(status))) +
                              ")";
      std::printf("failed: %s\n", why.c_str());
      std::fprintf(stderr, "sorvik-first-map: %s\n", why.c_str());
      reader.reset();
      XCloseDisplay(display);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::printf("%.1f\n", *mapAt);
  std::printf("map-share %.3f\n", mapShare);
  std::printf("map-seen %s\n", mapSeen.c_str());
  std::fflush(stdout);
  // Presses the keys in the map's window and waits for the frame that
  // shows what they opened: the window changed from its picture before
  // them by the map's yardstick. False when nothing changed within 30 s.
  // A step after the first (the first opens a panel) is seen by the
  // change its last chord makes: its other chords only move the keyboard's
  // focus, and what the last opens (a list's rows, say) changes a list's
  // texts more than whole blocks, so a frame with at least 1 % of the
  // window's pixels changed from the picture before that chord counts.
  const auto pressAndSee = [&](const char* line, size_t step) {
    const size_t chords = testKeys->chordCount(step);
    if (step > 0 && chords > 1) {
      testKeys->press(display, mapWindow, step, 0, chords - 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::optional<Frame> before = reader->read(mapWindow);
    const auto pressed = std::chrono::steady_clock::now();
    testKeys->press(display, mapWindow, step, step > 0 && chords > 1 ? chords - 1 : 0, chords);
    while (std::chrono::steady_clock::now() - pressed < std::chrono::seconds(30)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const std::optional<Frame> frame = reader->read(mapWindow);
      if (!frame || !before || frame->width != before->width || frame->height != before->height) {
        before = before ? before : frame;
        continue;
      }
      if (step == 0 ? changedShare(*frame, *before) >= share : changedPixelShare(*frame, *before) >= 0.01) {
        if (!recordFolder.empty()) {
          recordFrame(recordFolder, mapWindow, sinceStart(), *frame);
        }
        std::printf("%s %.0f\n", line,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count());
        std::fflush(stdout);
        return true;
      }
    }
    std::printf("%s none\n", line);
    std::fflush(stdout);
    return false;
  };
  // Waits until quiet, from now; prints how long after `from` (ms since the
  // start) it came and how long the program was busy before its quiet.
  const auto reportQuiet = [&](const char* quietLine, const char* busyLine, double from) {
    const std::optional<double> waited = waitUntilQuiet(
        child, quietSeconds,
        std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeoutSeconds)));
    if (!waited) {
      std::printf("%s none\n%s none\n", quietLine, busyLine);
      return false;
    }
    const double now = sinceStart();
    std::printf("%s %.0f\n%s %.0f\n", quietLine, now - from, busyLine, std::max(0.0, now - quietWindowMs - from));
    return true;
  };
  std::string keysFailed;
  if (settleSeconds >= 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
  } else if (quietSeconds >= 0) {
    // The first step of the keys at once after the map, the others each
    // once the program is quiet again.
    size_t step = 0;
    const auto pressStep = [&] {
      std::printf("keys %s\n", testKeys->stepKeys(step).c_str());
      std::fflush(stdout);
      if (!pressAndSee("keys-shown-ms", step)) {
        keysFailed = "the keys " + testKeys->stepKeys(step) + " changed nothing in the window within 30 s";
        return false;
      }
      ++step;
      return true;
    };
    if (testKeys && pressWhen == "map") {
      pressStep();
    }
    if (quietAt) {
      // Found quiet already: the map was its first picture.
      std::printf("quiet-after-ms %.0f\nbusy-after-map-ms %.0f\n", *quietAt - *mapAt,
                  std::max(0.0, *quietAt - quietWindowMs - *mapAt));
    } else {
      reportQuiet("quiet-after-ms", "busy-after-map-ms", *mapAt);
    }
    if (step > 0) {
      // The first step's peak, pressed at the map.
      std::printf("peak-kib-after-keys %ld\n", peakKibibytes(child));
      std::fflush(stdout);
    }
    if (testKeys && pressWhen == "quiet") {
      std::printf("peak-kib-before-keys %ld\n", peakKibibytes(child));
      std::fflush(stdout);
    }
    // Each step's peak once the program is quiet after it.
    while (testKeys && keysFailed.empty() && step < testKeys->stepCount()) {
      const double pressedAt = sinceStart();
      if (!pressStep()) {
        break;
      }
      reportQuiet("quiet-after-keys-ms", "busy-after-keys-ms", pressedAt);
      std::printf("peak-kib-after-keys %ld\n", peakKibibytes(child));
      std::fflush(stdout);
    }
  }
  if (settleSeconds >= 0 || quietSeconds >= 0) {
    std::printf("peak-kib %ld\n", peakKibibytes(child));
  }
  std::fflush(stdout);
  if (!keysFailed.empty()) {
    return failed(keysFailed);
  }
  endChild(child);
  reader.reset();
  XCloseDisplay(display);
  return 0;
}
