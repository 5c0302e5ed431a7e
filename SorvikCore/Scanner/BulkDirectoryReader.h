#pragma once
// The one place where the engine lists folders and sums up folder trees.
// A folder is read with getdents64 into a pooled buffer and one statx per
// entry; when that cannot be used (EINVAL, ENOTSUP or an unusual error when
// opening) the folder is listed again through readdir and the same statx, and
// a partial fast listing is thrown away first so that no entry appears twice.
// Symbolic links are never followed and size walks never enter another
// volume. Entries that cannot be read are counted, never fatal: nothing here
// throws. Every function may run on any thread, concurrently with the others.
// Names and paths are raw bytes. Size walks count a file of several names
// (hard links) once: all its names count as files with their length, but
// only the first one met counts its allocated bytes. Every size walk (one
// thread or parallel) follows one set of rules: folders are opened relative
// to their parent, entered down to 64 levels below the measured root, and a
// tree's date is the newest modification time, to the nanosecond, of its
// root and of the entries kept (a link by its own date; not an entry that
// leads to another volume, which adds neither size nor date).
//
// A file's allocated size is what it takes on its disk, which is what
// removing it frees: 512 × its blocks. A regular file that reports no blocks
// although it has a length is asked whether it holds any data: one that
// holds none (a sparse file never written) takes 0 bytes, however long it
// is; one that does lies on a file system that keeps no count of blocks (or
// holds its few bytes in its inode) and counts the 512-byte blocks its
// length fills. The engine's sizes are these allocated sizes throughout: a
// folder's is the sum of its files', so no file measures more than the
// folder that holds it.

#include "SorvikCore/Models/SharedExtent.h"
#include "SorvikCore/Scanner/BulkReadBufferPool.h"
#include "SorvikCore/Scanner/HardLinkLedger.h"
#include "VornKit/Utilities/CancellationToken.h"
#include "VornKit/Utilities/Date.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvik {

using vorn::Date;

// One listed entry on the engine's hot path (no date objects).
struct RawBulkEntry {
  std::string name;
  std::string path;  // empty for an entry other than a folder in a listing of folders' paths only
  bool isDirectory = false;       // never true for a symbolic link
  bool isRegularFile = false;     // never true for a symbolic link
  bool isSymbolicLink = false;    // not followed
  bool isMountPointOrFirmlink = false;  // leads to another volume (see the boundary rule)
  std::optional<dev_t> deviceID;
  ino_t inode = 0;
  uint64_t linkCount = 1;     // the file's names (hard links); 1 when unknown
  int64_t allocatedSize = 0;  // 512 × the blocks it takes (see above), never negative
  int64_t logicalSize = 0;    // never negative
  std::optional<double> modificationTimeInterval;  // seconds since 1970

  friend bool operator==(const RawBulkEntry&, const RawBulkEntry&) = default;
};

// The same entry for callers that want a date.
struct BulkDirectoryEntry {
  std::string name;
  std::string url;  // the entry's full path
  bool isDirectory = false;
  bool isRegularFile = false;
  bool isSymbolicLink = false;
  bool isMountPointOrFirmlink = false;
  std::optional<dev_t> deviceID;
  ino_t inode = 0;
  uint64_t linkCount = 1;  // the file's names (hard links); 1 when unknown
  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  std::optional<Date> modificationDate;
};

// The totals of one subtree: regular files only.
struct DirectorySizeSummary {
  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  int64_t fileCount = 0;
  std::optional<Date> latestModificationDate;
  // Folders and entries inside that could not be opened or read.
  int64_t skippedEntries = 0;
  // The names met of files that have several (hard links); each counts in
  // `fileCount` too. What removing the tree frees of such a file depends on
  // where its other names lie (RemovalFigure).
  int64_t linkedFileNames = 0;
  // The blocks of the folders it holds, the measured folder's own among
  // them: not part of `allocatedSize` (what its files take), but freed with
  // them when the tree goes.
  int64_t folderBytes = 0;
  // For a walk that leaves files of several names to the caller: the
  // extents its files share with other files (copies by reference), one
  // per file's name met. They are not in `allocatedSize`: what removing
  // them frees depends on where the other holders lie (RemovalFigure).
  std::vector<SharedExtent> sharedExtents = {};
};

// One entry of a folder as a size walk shows it to a FolderHook.
struct WalkedEntry {
  std::string_view name;
  bool isDirectory = false;
  bool isRegularFile = false;
  bool isSymbolicLink = false;
  int64_t logicalSize = 0;
};

// A look at every folder a size walk lists, so that a caller who looks for
// something by its name needs no second walk. Called once a folder's listing
// is complete, with the entries the walk keeps (links too; not one that
// leads to another volume), on the thread that listed it: the parallel walk
// calls it from several threads at once. The entries last for the call.
using FolderHook = std::function<void(std::span<const WalkedEntry> entries)>;

// A folder held open so that the folders below it can be opened relative to
// it, without resolving their whole path again. Closed when destroyed.
class OpenDirectory {
 public:
  OpenDirectory() = default;
  explicit OpenDirectory(int descriptor) : descriptor_(descriptor) {}
  OpenDirectory(OpenDirectory&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  OpenDirectory& operator=(OpenDirectory&& other) noexcept;
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  ~OpenDirectory();

  bool isOpen() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_ = -1;
};

namespace BulkDirectoryReader {

// Called with the items and bytes counted since the previous call.
using BatchCallback = std::function<void(int64_t items, int64_t bytes)>;

// lstat's device number, or nothing when lstat fails.
std::optional<dev_t> deviceID(const std::string& path);

// Comparable bytes naming the volume that holds `path` (its device number).
std::optional<std::string> volumeIdentifierSignature(const std::string& path);

// The folder's entries in listing order, "." and ".." and empty names left
// out. An entry counts as a mount point when statx marks it as a mount root
// or automount trigger, or when it is a folder, `expectedDeviceID` is given
// and differs from the folder's device (an overlay's files carry their
// layer's device and stay counted). Adds 1 to `skippedCount` for a folder
// that cannot be opened (permission, missing, not a folder, a link), for a
// listing that breaks off, and for each entry that cannot be examined.
std::vector<BulkDirectoryEntry> readEntries(const std::string& directoryPath,
                                            std::optional<dev_t> expectedDeviceID,
                                            int64_t& skippedCount);

// The same with the caller's buffer and raw entries.
std::vector<RawBulkEntry> readRawEntries(const std::string& directoryPath, BulkReadBuffer& buffer,
                                         std::optional<dev_t> expectedDeviceID,
                                         int64_t& skippedCount);

// The full path a listing of `directoryPath` gives its entry `name`.
std::string entryPath(const std::string& directoryPath, std::string_view name);

// Which entries of a raw listing carry their full path. A scan lists a
// million files and needs the paths of a few; one string made and freed for
// each file costs it an allocation, which its readers contend for.
enum class EntryPaths { all, foldersOnly };

// The same, opening the folder relative to `parent` when it is given and
// open (the folder's last path component below it), else by its path. The
// folder is left open in `opened` for the walk below it, also when its
// listing fell back to readdir; it stays closed only when the folder could
// not be opened as a descriptor and was listed by its path instead.
std::vector<RawBulkEntry> openAndReadRawEntries(const OpenDirectory* parent, const std::string& directoryPath,
                                                BulkReadBuffer& buffer, std::optional<dev_t> expectedDeviceID,
                                                int64_t& skippedCount, OpenDirectory& opened,
                                                EntryPaths paths = EntryPaths::all);

// The same for a folder the caller has already opened (a descriptor walk
// that must not resolve paths again); entry paths are built from
// `directoryPath`. The descriptor stays open and owned by the caller.
std::vector<RawBulkEntry> readRawEntriesOfOpenDirectory(int directory, const std::string& directoryPath,
                                                        BulkReadBuffer& buffer,
                                                        std::optional<dev_t> expectedDeviceID,
                                                        int64_t& skippedCount, EntryPaths paths = EntryPaths::all);

// Sums the whole subtree below `directoryPath` without building a tree, on
// the calling thread, reusing `scratch` for every level. Folders more than
// 64 levels down are not entered; each counts as skipped. Cancellation is consulted before each
// folder is listed; a cancelled walk returns what it has counted. `onBatchCounted`, when
// given, receives progress after every listing that takes the count above
// 511 items, and once more with the remainder at the end. A file of several
// names counts its allocated bytes only when `hardLinks` (shared with the
// rest of a larger measurement) has not met it yet; without a ledger the
// walk keeps one of its own.
DirectorySizeSummary fastAggregateSubtreeWithOpenAt(const std::string& directoryPath,
                                                    std::optional<dev_t> expectedDeviceID,
                                                    BulkReadBuffer& scratch,
                                                    const vorn::CancellationToken& cancellation = {},
                                                    const BatchCallback& onBatchCounted = {},
                                                    HardLinkLedger* hardLinks = nullptr);

// The size of a file (its allocated size, length, 1 file) or of a folder's whole
// subtree on its own volume, on the calling thread. A symbolic link measures
// as zeros with its own date; a path that cannot be examined as zeros. A
// file with several names inside the folder counts its blocks once.
DirectorySizeSummary measureSize(const std::string& path,
                                 const vorn::CancellationToken& cancellation = {});

// The allocated size (by the rule above) of the entry `name` of the open
// folder `directory`, examined as `info` (its lstat).
int64_t allocatedSizeAt(int directory, const char* name, const struct stat& info);

// One name of a regular file with more than one name (hard links) that a
// size walk met: the file, its number of names and its size.
struct LinkedFileName {
  dev_t deviceID = 0;
  ino_t inode = 0;
  uint64_t linkCount = 0;
  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  // How many names of the file lay in a Trash, gone from the user's view,
  // when the place was settled (RemovalFigure::countNamesInTrash); a walk
  // leaves it 0.
  uint64_t namesGone = 0;
  // The name itself lies in a Trash: one of those a place outside counts
  // as gone (RemovalFigure::markNamesInTrash).
  bool inTrash = false;

  friend bool operator==(const LinkedFileName&, const LinkedFileName&) = default;
};

// measureSize for a caller that counts files of several names itself: every
// name of such a file met (the file itself when measured alone) is appended
// to `linkedNames`, once per name, and left out of the sizes returned (it
// still counts as a file).
DirectorySizeSummary measureSize(const std::string& path, std::vector<LinkedFileName>& linkedNames,
                                 const vorn::CancellationToken& cancellation = {});
// The same for an item already examined (its lstat `info`, taken through
// its opened folder, say): a file or a link is measured from that alone,
// without looking at its path again; a folder is walked from its path.
DirectorySizeSummary measureSize(const std::string& path, const struct stat& info,
                                 std::vector<LinkedFileName>& linkedNames,
                                 const vorn::CancellationToken& cancellation = {});

// The same walk, opening the folder relative to `parent` when it is open.
DirectorySizeSummary fastAggregateSubtreeWithOpenAt(const OpenDirectory& parent, const std::string& directoryPath,
                                                    std::optional<dev_t> expectedDeviceID,
                                                    BulkReadBuffer& scratch,
                                                    const vorn::CancellationToken& cancellation = {},
                                                    const BatchCallback& onBatchCounted = {},
                                                    HardLinkLedger* hardLinks = nullptr);

// As measureSize, with the same result, but a folder's upper levels are read
// breadth-first and, once 12 or more subfolders are found (at most four
// levels down), each of them is walked concurrently with its own buffer.
DirectorySizeSummary measureSizeParallel(const std::string& path,
                                         const vorn::CancellationToken& cancellation = {});

// The same for a caller that counts files of several names itself (as
// measureSize with `linkedNames`) and looks at every folder listed.
DirectorySizeSummary measureSizeParallel(const std::string& path, std::vector<LinkedFileName>& linkedNames,
                                         const FolderHook& lookAtFolder,
                                         const vorn::CancellationToken& cancellation = {});

}  // namespace BulkDirectoryReader
}  // namespace sorvik
