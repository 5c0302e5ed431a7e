#pragma once
// Small file helpers shared by the test suites: a file's whole contents, an
// existence test that does not follow links, a text-shape matcher, and a
// tmpfs, a bind mount, an overlay or a btrfs image mounted for the lifetime
// of a test (where the process may mount).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::testing {

// The file's bytes, or "<missing>" when it cannot be read.
std::string contentsOf(const std::filesystem::path& file);

// `size` bytes, the same for the same seed (the low byte of each draw of a
// 32-bit Mersenne Twister). Here rather than in a suite's own code, which
// is built without optimisation and checks each byte's write through the
// sanitizer's functions: the end-to-end homes' few megabytes took a second.
std::string randomBytes(std::size_t size, std::uint32_t seed);

// Whether anything (a dangling link included) is at the path.
bool isPresent(const std::filesystem::path& path);

// The names of what lies in a folder.
std::set<std::string> namesIn(const std::filesystem::path& folder);

// Whether `text` has the shape of `pattern`: "9" stands for a decimal digit,
// "F" for an upper-case hexadecimal digit, every other character for itself.
bool hasShape(std::string_view text, std::string_view pattern);

// A file of `size` bytes that holds no data and takes no blocks, as
// ftruncate leaves a new file (a sparse file never written). Returns the
// blocks it takes (0 wherever the file system keeps holes).
int64_t makeSparseFile(const std::filesystem::path& file, int64_t size);

// A file of `size` bytes whose blocks are taken at once without writing
// them (fallocate): large on the disk without the time to write it. Returns
// the bytes of its blocks (0 when the file system cannot do it).
int64_t makeAllocatedFile(const std::filesystem::path& file, int64_t size);

// 512 × the blocks of the file at `path` (not following a link).
int64_t allocatedBytesOf(const std::filesystem::path& path);

// 512 × the blocks of the folder at `path` and of every folder below it on
// its file system (no link followed): what its folders take beside their
// files, freed with them. 0 for anything but a folder.
int64_t folderBlocksOf(const std::filesystem::path& path);

// What disk-usage tools count of `find FOLDER -xdev -type f`: every path of
// a regular file with its length, and allocated = 512 × blocks once per file
// (the first of its names met; the other names of a file with several hard
// links add nothing). The reference for whole-tree totals.
struct FindTotals {
  int64_t files = 0;
  int64_t allocated = 0;
  int64_t logical = 0;
};
FindTotals findRegularFileTotals(const std::filesystem::path& folder);

// Mounts a small tmpfs at `path` (created if missing) and unmounts it when
// destroyed. Mounting needs root; tests skip when `mounted()` is false.
class MountedTmpfs {
 public:
  explicit MountedTmpfs(const std::filesystem::path& path, std::string_view size = "4m");
  MountedTmpfs(const MountedTmpfs&) = delete;
  MountedTmpfs& operator=(const MountedTmpfs&) = delete;
  ~MountedTmpfs();

  bool mounted() const { return mounted_; }
  // Why mounting failed, for the skip message.
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string error_;
};

// Bind-mounts the folder or file `source` over `target` (which must exist,
// of the same kind) and unmounts it when destroyed.
class MountedBind {
 public:
  MountedBind(const std::filesystem::path& source, const std::filesystem::path& target);
  MountedBind(const MountedBind&) = delete;
  MountedBind& operator=(const MountedBind&) = delete;
  ~MountedBind();

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path target_;
  bool mounted_ = false;
  std::string error_;
};

// An overlay mounted at `folder`/merged whose lower and upper layers lie on
// two tmpfs of their own, as on a live system: its folders report the
// overlay's device, its files the device of the layer holding them.
// `lowerFiles` (relative path, contents) are written into the lower layer
// before mounting; files written through `merged()` land in the upper one.
//
// The second form mounts at `merged` an overlay of the folders `layers` as
// they are: `lowers` from the top down (a relative one taken against the
// current folder, as mount(2) takes it), and, where `upper` is not empty,
// the upper layer with `work`, an empty folder on its file system.
class MountedOverlay {
 public:
  MountedOverlay(const std::filesystem::path& folder, const std::map<std::string, std::string>& lowerFiles);
  struct Layers {
    std::vector<std::filesystem::path> lowers;
    std::filesystem::path upper;
    std::filesystem::path work;
    // Through the newer mount interface, which names each lower layer in an
    // option of its own ("lowerdir+=").
    bool eachLowerApart = false;
  };
  MountedOverlay(const Layers& layers, const std::filesystem::path& merged);
  MountedOverlay(const MountedOverlay&) = delete;
  MountedOverlay& operator=(const MountedOverlay&) = delete;
  ~MountedOverlay();

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const std::filesystem::path& merged() const { return merged_; }

 private:
  void mount(const std::string& options);
  void mountEachLowerApart(const Layers& layers);

  std::unique_ptr<MountedTmpfs> lower_;
  std::unique_ptr<MountedTmpfs> upper_;
  std::filesystem::path merged_;
  bool mounted_ = false;
  std::string error_;
};

// An overlay mounted at `merged` whose upper layer is the folder `upper`
// (made here with `files`, relative path and contents), while the mount
// table names that layer by a name that no longer leads to it: through a
// link that has been pointed at a look-alike folder since (`relinked`: the
// link and the look-alike, with the same files, lie beside `upper`'s
// folder), or by where the folder lay before it was moved to `upper`
// (`moved`, with a look-alike made at that name since). The look-alike is
// forged as a user can forge it: every folder and file of it has the mode,
// owner, modification time and, touched in the same tick of the clock, the
// change time of its counterpart in the layer. Its lower layer and work
// folder lie beside `upper`'s folder too, on the same file system.
class MountedStaleOverlay {
 public:
  enum class Stale { relinked, moved };
  MountedStaleOverlay(Stale stale, const std::filesystem::path& upper,
                      const std::map<std::string, std::string>& files, const std::filesystem::path& merged);

  bool mounted() const { return overlay_ && overlay_->mounted(); }
  const std::string& error() const { return overlay_ ? overlay_->error() : error_; }

 private:
  std::optional<MountedOverlay> overlay_;
  std::string error_;
};

// A process with a mount namespace of its own (as root a plain one, as any
// other user inside a user namespace of its own, as an unprivileged program
// makes one), in which `source` is bind-mounted over `target` (which must
// exist, of the same kind): a view of the file system this process does not
// share, reached through the magic link `root()` ("/proc/<pid>/root"). Its
// mounts are private to it. The process ends when the object is destroyed.
class ForeignMountView {
 public:
  ForeignMountView(const std::filesystem::path& source, const std::filesystem::path& target);
  ForeignMountView(const ForeignMountView&) = delete;
  ForeignMountView& operator=(const ForeignMountView&) = delete;
  ~ForeignMountView();

  bool ready() const { return ready_; }
  const std::string& error() const { return error_; }
  // "/proc/<pid>/root": this path seen in the other view.
  std::filesystem::path root() const;

 private:
  int pid_ = -1;
  int hold_ = -1;  // the other process lives while this end is open
  bool ready_ = false;
  std::string error_;
};

// A fresh btrfs file system in a sparse 128 MiB image file inside `folder`,
// made with mkfs.btrfs and mounted at `folder`/mount through a loop device
// that detaches itself once the file system is unmounted, so neither the
// mount nor the device outlives the object, also when a test fails. Needs
// root, loop devices and mkfs.btrfs (btrfs-progs); `error()` says which one
// was missing.
class MountedBtrfsImage {
 public:
  explicit MountedBtrfsImage(const std::filesystem::path& folder);
  // The same with an image of `bytes` mounted at `mountPoint` (an empty
  // folder that must exist).
  MountedBtrfsImage(const std::filesystem::path& folder, const std::filesystem::path& mountPoint, int64_t bytes);
  MountedBtrfsImage(const MountedBtrfsImage&) = delete;
  MountedBtrfsImage& operator=(const MountedBtrfsImage&) = delete;
  ~MountedBtrfsImage();

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const std::filesystem::path& mountPoint() const { return mountPoint_; }

 private:
  bool mount(const std::filesystem::path& image);

  std::filesystem::path mountPoint_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace sorvik::testing
