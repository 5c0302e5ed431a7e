/*
 * Makes, measures and mounts what file tests work on. The free functions create files of a known
 * kind and report contents, names and allocated blocks. Each mount class does its work in the
 * constructor, keeps a failed system call as a state and an error text, and undoes in its
 * destructor what it set up, so a test should look at the state before it uses the mount. The
 * overlay classes build on each other: the stale overlay holds a plain one, which in one of its
 * forms mounts two tmpfs for its layers.
 */
#include "support/FileFixtures.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace sorvik::testing {

std::string contentsOf(const std::filesystem::path& file) {
  std::error_code error;
  // An unreadable file gives a visible text instead of an empty string, so a failed comparison
  // shows the difference from an empty file.
  return vorn::readWholeFile(file, error).value_or("<missing>");
}

std::string randomBytes(std::size_t size, std::uint32_t seed) {
  // The C++ standard fixes the sequence of mt19937, so a seed gives the same bytes on every run,
  // and a shorter result is the beginning of a longer one.
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(generator() & 0xFF);
  }
  return bytes;
}

int64_t allocatedBytesOf(const std::filesystem::path& path) {
  struct stat info {};
  // A symbolic link is measured itself, not its target. The result 0 stands both for a file
  // without blocks and for a failed lstat.
  return ::lstat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_blocks) * 512 : 0;
}

// Adds the blocks of the folder and, by recursion, of the folders below it on the same device.
// Files add nothing, and a path that is no folder gives 0.
int64_t folderBlocksOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return 0;
  }
  int64_t total = static_cast<int64_t>(info.st_blocks) * 512;
  std::error_code error;
  // With `error` passed, a folder that cannot be opened gives an empty listing, so it still counts
  // with its own blocks.
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(path, error)) {
    struct stat inner {};
    if (::lstat(entry.path().c_str(), &inner) == 0 && S_ISDIR(inner.st_mode) && inner.st_dev == info.st_dev) {
      total += folderBlocksOf(entry.path());
    }
  }
  return total;
}

int64_t makeSparseFile(const std::filesystem::path& file, int64_t size) {
  std::filesystem::create_directories(file.parent_path());
  const vorn::UniqueDescriptor descriptor(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  // ftruncate sets the length without writing, which leaves a hole where the file system supports
  // one. Failure is -1 here because 0 is a proper answer for a sparse file.
  if (descriptor.get() < 0 || ::ftruncate(descriptor.get(), size) != 0) {
    return -1;
  }
  return allocatedBytesOf(file);
}

int64_t makeAllocatedFile(const std::filesystem::path& file, int64_t size) {
  std::filesystem::create_directories(file.parent_path());
  const vorn::UniqueDescriptor descriptor(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  // fallocate reserves blocks without writing data and fails where the file system cannot do so.
  // The returned figure is rounded up to whole blocks: 5000 bytes on blocks of 4096 give 8192.
  if (descriptor.get() < 0 || ::fallocate(descriptor.get(), 0, 0, size) != 0) {
    return 0;
  }
  return allocatedBytesOf(file);
}

bool isPresent(const std::filesystem::path& path) {
  struct stat info {};
  // lstat also finds a link whose target is gone, so a dangling link counts as present.
  return ::lstat(path.c_str(), &info) == 0;
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  // Lists only direct children, and throws if the folder cannot be opened.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// In the pattern, 9 stands for any digit and F for any upper-case hexadecimal digit; other
// characters stand for themselves. "12-0A" fits "99-FF", while "12-0a" does not.
bool hasShape(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) {
    return false;
  }
  for (size_t index = 0; index < text.size(); ++index) {
    const char character = text[index];
    const bool isDigit = character >= '0' && character <= '9';
    const bool fits = pattern[index] == '9'   ? isDigit
                      : pattern[index] == 'F' ? (isDigit || (character >= 'A' && character <= 'F'))
                                              : character == pattern[index];
    if (!fits) {
      return false;
    }
  }
  return true;
}

FindTotals findRegularFileTotals(const std::filesystem::path& folder) {
  // Each line of output gives the device, inode, link count, 512-byte blocks and length, in the
  // order fscanf reads them below.
  const std::string command =
      "find '" + folder.string() + "' -xdev -type f -printf '%D %i %n %b %s\\n' 2>/dev/null";
  FindTotals totals;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return totals;
  }
  std::set<std::pair<unsigned long long, unsigned long long>> linkedFilesMet;
  unsigned long long device = 0, inode = 0, links = 0;
  long long blocks = 0, size = 0;
  while (std::fscanf(pipe, "%llu %llu %llu %lld %lld", &device, &inode, &links, &blocks, &size) == 5) {
    ++totals.files;
    totals.logical += size;
    // Only files with several links need remembering. A file of 8 blocks and 4000 bytes met under
    // two names adds 2 to `files` and 8000 to `logical`, but 4096 to `allocated`.
    if (links <= 1 || linkedFilesMet.emplace(device, inode).second) {
      totals.allocated += blocks * 512;
    }
  }
  ::pclose(pipe);
  return totals;
}

MountedTmpfs::MountedTmpfs(const std::filesystem::path& path, std::string_view size) : path_(path) {
  std::filesystem::create_directories(path);
  // Caps what the file system can hold, in the notation of tmpfs, such as "16m".
  const std::string options = "size=" + std::string(size);
  mounted_ = ::mount("sorvik-test", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
  if (!mounted_) {
    error_ = std::strerror(errno);
  }
}

MountedTmpfs::~MountedTmpfs() {
  // MNT_DETACH takes the mount out of the tree at once even while a file on it is still open,
  // where a plain unmount would fail as busy.
  if (mounted_) {
    ::umount2(path_.c_str(), MNT_DETACH);
  }
}

MountedBind::MountedBind(const std::filesystem::path& source, const std::filesystem::path& target)
    : target_(target) {
  // The target is not created here: it must exist, and a folder can only be bound onto a folder. A
  // bind mount needs no file system type or options, hence the null pointers.
  mounted_ = ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
  if (!mounted_) {
    error_ = std::strerror(errno);
  }
}

MountedBind::~MountedBind() {
  if (mounted_) {
    ::umount2(target_.c_str(), MNT_DETACH);
  }
}

// A child process enters a mount namespace of its own, makes the bind mount there and then sleeps,
// which keeps the namespace alive. The `ready` pipe brings its errno, or 0, back to this
// constructor, which waits for it; the `hold` pipe keeps the child until the destructor closes it.
ForeignMountView::ForeignMountView(const std::filesystem::path& source, const std::filesystem::path& target) {
  int ready[2];
  int hold[2];
  // Close-on-exec keeps programs started meanwhile from inheriting a pipe end, which would hide
  // the end of file that both sides rely on.
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    return;
  }
  if (::pipe2(hold, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  // Everything the child needs is made before the fork: after it, a process
  // of many threads may only make system calls.
  const bool root = ::geteuid() == 0;
  // A line of the map reads: id inside, id outside, how many. For user 1000 it is "0 1000 1",
  // which makes that user root inside the namespace.
  const std::string uidMap = "0 " + std::to_string(::geteuid()) + " 1";
  const std::string gidMap = "0 " + std::to_string(::getegid()) + " 1";
  const std::string sourceText = source.string();
  const std::string targetText = target.string();
  const pid_t child = ::fork();
  // The child must close its own copy of the write end of `hold`, or its wait below would never
  // meet the end of file.
  if (child == 0) {
    ::close(ready[0]);
    ::close(hold[1]);
    const auto writeFile = [](const char* file, const std::string& text) {
      const int descriptor = ::open(file, O_WRONLY | O_CLOEXEC);
      // The kernel takes an id map in a single write, so a short write counts as failure and is
      // not continued.
      const bool written = descriptor >= 0 && ::write(descriptor, text.data(), text.size()) ==
                                                  static_cast<ssize_t>(text.size());
      if (descriptor >= 0) {
        ::close(descriptor);
      }
      return written;
    };
    int failure = 0;
    // Root needs only a mount namespace; another user also needs a user namespace, which gives the
    // right to mount inside it. There, setgroups must be denied before the kernel accepts the gid
    // map from such a user. The mounts are made private before the bind, so that it does not
    // spread to the namespace of the parent.
    if (::unshare(root ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      failure = errno;
    } else if (!root && (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", uidMap) ||
                         !writeFile("/proc/self/gid_map", gidMap))) {
      // A short write may leave errno at 0, which the parent would read as success.
      failure = errno != 0 ? errno : EPERM;
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
               ::mount(sourceText.c_str(), targetText.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      failure = errno;
    }
    (void)!::write(ready[1], &failure, sizeof failure);
    // No byte is ever sent: the read returns once the write end is closed, by the destructor or
    // because the parent has ended, so the child does not outlive the test process.
    char byte = 0;
    while (::read(hold[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  if (child < 0) {
    error_ = std::strerror(errno);
    ::close(ready[0]);
    ::close(hold[1]);
    return;
  }
  // Both are kept before the outcome is known, so the destructor also ends and reaps a child that
  // reports a failure.
  pid_ = child;
  hold_ = hold[1];
  int failure = 0;
  ssize_t read = 0;
  while ((read = ::read(ready[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  ::close(ready[0]);
  // End of file instead of a number means that the child died before its report. It shows only
  // because the parent has closed its own copy of the write end.
  if (read != static_cast<ssize_t>(sizeof failure)) {
    error_ = "the process of the other view ended before it was ready";
  } else if (failure != 0) {
    error_ = std::string("no mount namespace with the bind mount: ") + std::strerror(failure);
  } else {
    ready_ = true;
  }
}

ForeignMountView::~ForeignMountView() {
  // Must come before the wait: the child exits only when this end is closed, and waitpid would
  // otherwise block for good.
  if (hold_ >= 0) {
    ::close(hold_);
  }
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

std::filesystem::path ForeignMountView::root() const {
  // This path leads into the mount namespace of the child, so it works only while this object
  // lives.
  return "/proc/" + std::to_string(pid_) + "/root";
}

MountedOverlay::MountedOverlay(const std::filesystem::path& folder,
                               const std::map<std::string, std::string>& lowerFiles)
    : lower_(std::make_unique<MountedTmpfs>(folder / "lower", "16m")),
      upper_(std::make_unique<MountedTmpfs>(folder / "upper-layer", "16m")),
      merged_(folder / "merged") {
  if (!lower_->mounted() || !upper_->mounted()) {
    error_ = lower_->mounted() ? upper_->error() : lower_->error();
    return;
  }
  // The lower files are written before the mount, since overlayfs leaves the result undefined when
  // a layer changes beneath it.
  for (const auto& [relative, contents] : lowerFiles) {
    const std::filesystem::path file = folder / "lower" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
  }
  // overlayfs requires the upper and work folders to be on the same file system, so both lie in
  // the one tmpfs.
  std::filesystem::create_directories(folder / "upper-layer/upper");
  std::filesystem::create_directories(folder / "upper-layer/work");
  std::filesystem::create_directories(merged_);
  mount("lowerdir=" + (folder / "lower").string() + ",upperdir=" + (folder / "upper-layer/upper").string() +
        ",workdir=" + (folder / "upper-layer/work").string());
}

MountedOverlay::MountedOverlay(const Layers& layers, const std::filesystem::path& merged) : merged_(merged) {
  if (layers.eachLowerApart) {
    std::filesystem::create_directories(merged_);
    mountEachLowerApart(layers);
    return;
  }
  std::string options = "lowerdir=";
  for (const std::filesystem::path& lower : layers.lowers) {
    // Comparing addresses finds the first element, which gets no colon: two layers become
    // "lowerdir=/a:/b", with /a on top.
    options += (&lower == &layers.lowers.front() ? "" : ":") + lower.string();
  }
  // Without an upper layer the overlay is read-only, and the work folder is not used.
  if (!layers.upper.empty()) {
    options += ",upperdir=" + layers.upper.string() + ",workdir=" + layers.work.string();
  }
  std::filesystem::create_directories(merged_);
  mount(options);
}

void MountedOverlay::mount(const std::string& options) {
  mounted_ = ::mount("sorvik-test", merged_.c_str(), "overlay", 0, options.c_str()) == 0;
  if (!mounted_) {
    error_ = std::strerror(errno);
  }
}

void MountedOverlay::mountEachLowerApart(const Layers& layers) {
  // The newer mount calls hand over each lower folder as a value of its own, so no path has to be
  // joined with colons. A kernel that does not know the key "lowerdir+" refuses it, and the mount
  // is reported as failed.
  const vorn::UniqueDescriptor context(::fsopen("overlay", FSOPEN_CLOEXEC));
  const auto set = [&](const char* key, const std::filesystem::path& value) {
    return ::fsconfig(context.get(), FSCONFIG_SET_STRING, key, value.c_str(), 0) == 0;
  };
  // Once a step fails, the later ones are skipped, so errno still tells of that step when the
  // error text is made.
  bool configured = context.get() >= 0;
  for (const std::filesystem::path& lower : layers.lowers) {
    configured = configured && set("lowerdir+", lower);
  }
  if (!layers.upper.empty()) {
    configured = configured && set("upperdir", layers.upper) && set("workdir", layers.work);
  }
  configured = configured && ::fsconfig(context.get(), FSCONFIG_CMD_CREATE, nullptr, nullptr, 0) == 0;
  // fsmount gives a mount that is attached nowhere yet; move_mount then puts it at `merged_`, with
  // the empty path meaning the descriptor itself.
  const vorn::UniqueDescriptor mount(
      configured ? ::fsmount(context.get(), FSMOUNT_CLOEXEC, 0) : -1);
  mounted_ = mount.get() >= 0 && ::move_mount(mount.get(), "", AT_FDCWD, merged_.c_str(), MOVE_MOUNT_F_EMPTY_PATH) == 0;
  if (!mounted_) {
    error_ = std::strerror(errno);
  }
}

MountedOverlay::~MountedOverlay() {
  // The overlay goes first. The tmpfs members holding its layers, if there are any, are destroyed
  // only after this body.
  if (mounted_) {
    ::umount2(merged_.c_str(), MNT_DETACH);
  }
}

namespace {

// What a user can do to make `lookAlike` pass for `original`: the same mode
// and owner, the same modification time, and, by touching both within one
// tick of the clock, the same change time to the nanosecond. The two are
// touched twice a round: the first touch after a look at a change time may
// take a finer clock, the second takes the tick again. An empty string, or
// why the change times would not meet.
std::string forgeAttributes(const std::filesystem::path& original, const std::filesystem::path& lookAlike) {
  struct statx of {};
  if (::statx(AT_FDCWD, original.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MODE | STATX_UID | STATX_GID, &of) != 0 ||
      ::chmod(lookAlike.c_str(), of.stx_mode & 07777) != 0 || ::chown(lookAlike.c_str(), of.stx_uid, of.stx_gid) != 0) {
    return "cannot give " + lookAlike.string() + " the mode and owner of " + original.string();
  }
  // utimensat sets the access and modification times to these values, but the kernel stamps the
  // change time itself. It can only be made equal by touching both at the right moment, hence the
  // rounds below.
  const struct timespec times[2] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 123'456'789}};
  // 200 rounds with a pause of 5 ms each give up after about a second.
  for (int round = 0; round < 200; ++round) {
    for (int touch = 0; touch < 2; ++touch) {
      ::utimensat(AT_FDCWD, original.c_str(), times, AT_SYMLINK_NOFOLLOW);
      ::utimensat(AT_FDCWD, lookAlike.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    struct statx first {};
    struct statx second {};
    if (::statx(AT_FDCWD, original.c_str(), AT_SYMLINK_NOFOLLOW, STATX_CTIME, &first) == 0 &&
        ::statx(AT_FDCWD, lookAlike.c_str(), AT_SYMLINK_NOFOLLOW, STATX_CTIME, &second) == 0 &&
        first.stx_ctime.tv_sec == second.stx_ctime.tv_sec && first.stx_ctime.tv_nsec == second.stx_ctime.tv_nsec) {
      return {};
    }
    ::usleep(5'000);  // past the finer stamps just taken, into a tick of its own
  }
  return "the change times of " + original.string() + " and " + lookAlike.string() + " never met";
}

// `lookAlike` forged to pass for `original`, and each file and folder below
// it for its counterpart below `original`.
std::string forgeTree(const std::filesystem::path& original, const std::filesystem::path& lookAlike) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(original)) {
    // Pairs "original/a/b" with "lookAlike/a/b". If the second is missing, its chmod fails and
    // that error ends the walk.
    const std::filesystem::path relative = std::filesystem::relative(entry.path(), original);
    if (std::string error = forgeAttributes(entry.path(), lookAlike / relative); !error.empty()) {
      return error;
    }
  }
  return forgeAttributes(original, lookAlike);
}

}  // namespace

// Leaves an overlay whose real upper layer lies at `upper`, while the path named at its mount
// leads to a look-alike with the same files and attributes. The two branches differ in how the
// path goes stale: a link on the way is turned elsewhere, or the folder is renamed and a new one
// put in its place.
MountedStaleOverlay::MountedStaleOverlay(Stale stale, const std::filesystem::path& upper,
                                         const std::map<std::string, std::string>& files,
                                         const std::filesystem::path& merged) {
  const std::filesystem::path holder = upper.parent_path();
  const std::filesystem::path beside = holder.parent_path();
  // For an upper of "/t/holder/u" the tag is "u", and the other folders become "/t/lower-u",
  // "/t/work-u" and so on. The tag keeps several overlays in one folder apart.
  const std::string tag = upper.filename().string();
  const auto writeFiles = [&](const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const auto& [relative, contents] : files) {
      std::filesystem::create_directories((folder / relative).parent_path());
      std::ofstream(folder / relative, std::ios::binary) << contents;
    }
  };
  std::filesystem::create_directories(holder);
  std::filesystem::create_directories(beside / ("lower-" + tag));
  std::filesystem::create_directories(beside / ("work-" + tag));
  const MountedOverlay::Layers layers{.lowers = {beside / ("lower-" + tag)}, .upper = {}, .work = beside / ("work-" + tag)};
  std::filesystem::path lookAlike;
  if (stale == Stale::relinked) {
    // The link leads to the layer's folder while the overlay is made, then
    // to a look-alike.
    writeFiles(upper);
    const std::filesystem::path link = beside / ("link-" + tag);
    const std::filesystem::path lookAlikes = beside / ("look-alike-" + tag);
    writeFiles(lookAlikes / tag);
    std::filesystem::create_directory_symlink(holder, link);
    // The mount goes through the link, so the overlay holds the real folder while its options name
    // a path that can be turned elsewhere.
    overlay_.emplace(MountedOverlay::Layers{layers.lowers, link / tag, layers.work}, merged);
    std::filesystem::remove(link);
    std::filesystem::create_directory_symlink(lookAlikes, link);
    lookAlike = lookAlikes / tag;
  } else {
    const std::filesystem::path before = beside / ("before-" + tag);
    writeFiles(before);
    overlay_.emplace(MountedOverlay::Layers{layers.lowers, before, layers.work}, merged);
    // A mounted overlay holds on to the folder itself, not its path, so it follows the rename.
    // `before` and `upper` must be on one file system, or rename fails.
    if (overlay_->mounted() && ::rename(before.c_str(), upper.c_str()) != 0) {
      // The text is made before the reset, because unmounting may change errno.
      error_ = std::string("cannot move the upper layer: ") + std::strerror(errno);
      overlay_.reset();
      return;
    }
    // A look-alike where the layer lay before.
    writeFiles(before);
    lookAlike = before;
  }
  if (overlay_ && overlay_->mounted()) {
    // Forging comes last because the writes and the rename above set new change times. If it
    // fails, the overlay is unmounted, so no test runs against a look-alike that can be told
    // apart.
    if (std::string error = forgeTree(upper, lookAlike); !error.empty()) {
      error_ = "cannot forge the look-alike: " + error;
      overlay_.reset();
    }
  }
}

// The short form makes an image of 128 MiB (128 << 20 is 134217728 bytes) and mounts it inside the
// same folder.
MountedBtrfsImage::MountedBtrfsImage(const std::filesystem::path& folder)
    : MountedBtrfsImage(folder, folder / "mount", int64_t{128} << 20) {}

MountedBtrfsImage::MountedBtrfsImage(const std::filesystem::path& folder, const std::filesystem::path& mountPoint,
                                     int64_t bytes)
    : mountPoint_(mountPoint) {
  if (::geteuid() != 0) {
    error_ = "mounting needs root";
    return;
  }
  const auto makeFileSystem = vorn::VornBinaryLocator::locate(
      "mkfs.btrfs", std::vector<std::filesystem::path>{"/usr/sbin", "/sbin"});
  if (!makeFileSystem) {
    error_ = "mkfs.btrfs is missing (scripts/install-deps installs btrfs-progs)";
    return;
  }
  const std::filesystem::path image = folder / "btrfs.img";
  {
    // The file is only given a length, so it takes up space as blocks are written. The inner scope
    // closes the descriptor before mkfs.btrfs opens the image.
    const vorn::UniqueDescriptor file(::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (file.get() < 0 || ::ftruncate(file.get(), bytes) != 0) {
      error_ = "cannot make the image file: " + std::string(std::strerror(errno));
      return;
    }
  }
  vorn::ChildProcessOptions options;
  options.executable = *makeFileSystem;
  options.arguments = {"-q", "-f", image.string()};
  vorn::ChildProcess format(std::move(options));
  std::string output;
  try {
    // What the command prints on either stream is gathered, so that the error text can show why it
    // failed.
    if (!format.launch() ||
        format.runToExit([&](vorn::ChildProcess::Stream, std::string_view bytes) { output += bytes; }) != 0) {
      error_ = "mkfs.btrfs failed: " + output;
      return;
    }
  } catch (const std::system_error& failure) {
    error_ = "cannot start mkfs.btrfs: " + std::string(failure.what());
    return;
  }
  std::filesystem::create_directories(mountPoint_);
  mounted_ = mount(image);
}

// Attaches the image to a free loop device and mounts that device. The descriptors close on every
// return; after success the kernel keeps its own hold on the image and the device.
bool MountedBtrfsImage::mount(const std::filesystem::path& image) {
  const vorn::UniqueDescriptor control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
  if (control.get() < 0) {
    error_ = "no loop devices here (/dev/loop-control: " + std::string(std::strerror(errno)) + ")";
    return false;
  }
  const vorn::UniqueDescriptor backing(::open(image.c_str(), O_RDWR | O_CLOEXEC));
  if (backing.get() < 0) {
    error_ = "cannot open the image: " + std::string(std::strerror(errno));
    return false;
  }
  // Another process may take the device named free before this one attaches
  // the image to it (the kernel then says EBUSY): ask for the next free one.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const int number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
    if (number < 0) {
      error_ = "no free loop device: " + std::string(std::strerror(errno));
      return false;
    }
    const std::string device = "/dev/loop" + std::to_string(number);
    const vorn::UniqueDescriptor loop(::open(device.c_str(), O_RDWR | O_CLOEXEC));
    if (loop.get() < 0) {
      error_ = "cannot open " + device + ": " + std::strerror(errno);
      return false;
    }
    loop_config configuration{};
    configuration.fd = static_cast<uint32_t>(backing.get());
    configuration.info.lo_flags = LO_FLAGS_AUTOCLEAR;  // detached when the last user lets go
    if (::ioctl(loop.get(), LOOP_CONFIGURE, &configuration) != 0) {
      if (errno == EBUSY) {
        // Leaving the round closes `loop`, and the next round asks for a new number.
        continue;
      }
      error_ = "cannot attach the image to " + device + ": " + std::strerror(errno);
      return false;
    }
    if (::mount(device.c_str(), mountPoint_.c_str(), "btrfs", 0, nullptr) != 0) {
      error_ = "cannot mount btrfs from " + device + ": " + std::strerror(errno);
      return false;  // closing `loop` detaches the image again
    }
    return true;  // the mount holds the device from here on
  }
  error_ = "every free loop device was taken by another process meanwhile";
  return false;
}

MountedBtrfsImage::~MountedBtrfsImage() {
  // A plain unmount is tried first, because it is complete when it returns and lets go of the loop
  // device. The lazy one is for a mount still in use.
  if (mounted_ && ::umount2(mountPoint_.c_str(), 0) != 0) {
    ::umount2(mountPoint_.c_str(), MNT_DETACH);
  }
}

}  // namespace sorvik::testing
