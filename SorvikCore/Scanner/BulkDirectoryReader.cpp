#include "SorvikCore/Scanner/BulkDirectoryReader.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Platform/SharedExtents.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/sysmacros.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace sorvik::BulkDirectoryReader {
namespace {

constexpr int maximumWalkDepth = 64;
constexpr int64_t progressBatchItems = 511;

// Offsets inside a linux_dirent64 record (d_ino 8, d_off 8, d_reclen 2, d_type 1, d_name).
constexpr size_t recordPositionOffset = 8;
constexpr size_t recordLengthOffset = 16;
constexpr size_t recordNameOffset = 19;

enum class ListingOutcome { complete, needsFallback, brokeOff };

bool isDotOrEmpty(const char* name) {
  return name[0] == '\0' || (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')));
}

int64_t clampedSize(uint64_t bytes) {
  return bytes > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
             ? std::numeric_limits<int64_t>::max()
             : static_cast<int64_t>(bytes);
}

// 512 × `blocks`, stopping at the largest value rather than wrapping round.
int64_t bytesOfBlocks(uint64_t blocks) {
  constexpr uint64_t mostBlocks = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / 512;
  return blocks > mostBlocks ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(blocks * 512);
}

dev_t deviceOf(const struct statx& info) { return makedev(info.stx_dev_major, info.stx_dev_minor); }

// A file system that does not report link counts gets every name counted.
uint64_t linkCountOf(const struct statx& info) { return (info.stx_mask & STATX_NLINK) != 0 ? info.stx_nlink : 1; }

// The blocks a regular file is counted by, which are what removing it
// frees. A file that reports no blocks although it has a length either holds
// no data at all (a sparse file never written: it takes no space) or lies on
// a file system that keeps no count of blocks (or holds its few bytes inside
// its inode); only the second is counted, by the 512-byte blocks its length
// fills, so that such a volume's files are not all measured as empty. Every
// size measured here passes through this, so a folder's size is the sum of
// its files' sizes and no file measures more than the folder holding it.
// (A file system that reports no blocks at all, not even in statx's mask,
// is asked the same way.)
uint64_t countedBlocks(const DirectorySystemCalls& calls, int directory, const char* name, bool regularFile,
                       uint64_t blocks, uint64_t length) {
  if (!regularFile || blocks != 0 || length == 0 || !calls.holdsData(directory, name)) {
    return blocks;
  }
  return length / 512 + (length % 512 != 0 ? 1 : 0);
}

void settleBlocks(const DirectorySystemCalls& calls, int directory, const char* name, struct statx& info) {
  const uint64_t reported = (info.stx_mask & STATX_BLOCKS) != 0 ? info.stx_blocks : 0;
  info.stx_blocks = countedBlocks(calls, directory, name, S_ISREG(info.stx_mode), reported, info.stx_size);
}

// The boundary rule: a mount root, an automount trigger, or a folder on
// another device than the expected one. Only a folder can lead into another
// volume: an overlay's files report the device of the layer holding them,
// and a file mounted over another is a mount root.
bool leadsToAnotherVolume(const struct statx& info, std::optional<dev_t> expectedDeviceID) {
  const uint64_t attributes = info.stx_attributes & info.stx_attributes_mask;
  if ((attributes & (STATX_ATTR_MOUNT_ROOT | STATX_ATTR_AUTOMOUNT)) != 0) {
    return true;
  }
  return expectedDeviceID && S_ISDIR(info.stx_mode) && deviceOf(info) != *expectedDeviceID;
}

// Reads every entry of an open folder with getdents64 and statx, and calls
// `visit(name, nameLength, info)` for each one that could be examined.
// Entries that statx refuses are counted in `entryFailures`. A folder on
// `folderDevice` whose file system marks the end of a listing is read
// without the final empty read (see DirectorySystemCalls::marksEndOfListing).
template <typename Visit>
ListingOutcome listOpenDirectory(const DirectorySystemCalls& calls, int directory,
                                 std::optional<dev_t> folderDevice, BulkReadBuffer& buffer,
                                 int64_t& entryFailures, Visit&& visit) {
  constexpr int64_t endOfListing = std::numeric_limits<int64_t>::max();
  std::byte* const bytes = buffer.pointer();
  for (;;) {
    const ssize_t filled = calls.readEntries(directory, bytes, static_cast<size_t>(buffer.byteCount()));
    if (filled == 0) {
      return ListingOutcome::complete;
    }
    if (filled < 0) {
      if (errno == EINTR) {
        continue;
      }
      return (errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP) ? ListingOutcome::needsFallback
                                                                           : ListingOutcome::brokeOff;
    }
    size_t offset = 0;
    const auto end = static_cast<size_t>(filled);
    int64_t lastPosition = 0;
    while (offset + recordNameOffset < end) {
      uint16_t recordLength = 0;
      std::memcpy(&recordLength, bytes + offset + recordLengthOffset, sizeof recordLength);
      if (recordLength == 0 || offset + recordLength > end || recordLength <= recordNameOffset) {
        break;
      }
      std::memcpy(&lastPosition, bytes + offset + recordPositionOffset, sizeof lastPosition);
      const char* name = reinterpret_cast<const char*>(bytes + offset + recordNameOffset);
      const size_t nameLength = ::strnlen(name, recordLength - recordNameOffset);
      offset += recordLength;
      if (nameLength == recordLength - recordNameOffset || isDotOrEmpty(name)) {
        continue;  // ".", ".." and empty names, or a name without its terminator
      }
      struct statx info {};
      if (calls.statEntry(directory, name, info) != 0) {
        ++entryFailures;
        continue;
      }
      settleBlocks(calls, directory, name, info);
      visit(name, nameLength, info);
    }
    if (offset == end && lastPosition == endOfListing && folderDevice &&
        calls.marksEndOfListing(directory, *folderDevice)) {
      return ListingOutcome::complete;
    }
  }
}

RawBulkEntry rawEntry(const std::string& prefix, const char* name, size_t nameLength,
                      const struct statx& info, bool anotherVolume, EntryPaths paths) {
  RawBulkEntry entry;
  entry.name.assign(name, nameLength);
  entry.isDirectory = S_ISDIR(info.stx_mode);
  if (paths == EntryPaths::all || entry.isDirectory) {
    entry.path.reserve(prefix.size() + nameLength);
    entry.path.append(prefix).append(name, nameLength);
  }
  entry.isRegularFile = S_ISREG(info.stx_mode);
  entry.isSymbolicLink = S_ISLNK(info.stx_mode);
  entry.isMountPointOrFirmlink = anotherVolume;
  entry.deviceID = deviceOf(info);
  entry.inode = info.stx_ino;
  entry.linkCount = linkCountOf(info);
  entry.allocatedSize = bytesOfBlocks(info.stx_blocks);
  entry.logicalSize = clampedSize(info.stx_size);
  if ((info.stx_mask & STATX_MTIME) != 0) {
    entry.modificationTimeInterval =
        static_cast<double>(info.stx_mtime.tv_sec) + info.stx_mtime.tv_nsec / 1e9;
  }
  return entry;
}

std::string entryPrefix(const std::string& directoryPath) {
  return entryPath(directoryPath, {});
}

// Lists an open stream through readdir, examining each entry with the same
// statx as the fast listing so that the boundary rule (mount roots included)
// is the same, and calls `listing.entry` for each. A folder on another
// device than the listed folder itself counts as another volume too, also
// when no device is expected.
template <typename Listing>
void listDirectoryStream(const DirectorySystemCalls& calls, DIR* stream, std::optional<dev_t> expectedDeviceID,
                         int64_t& skippedCount, Listing& listing) {
  const int directory = ::dirfd(stream);
  struct stat own {};
  const bool knowsOwnDevice = ::fstat(directory, &own) == 0;
  for (;;) {
    errno = 0;
    const dirent* record = calls.readStream(stream);
    if (record == nullptr) {
      if (errno != 0) {
        ++skippedCount;
      }
      break;
    }
    if (isDotOrEmpty(record->d_name)) {
      continue;
    }
    struct statx info {};
    if (calls.statEntry(directory, record->d_name, info) != 0) {
      ++skippedCount;
      continue;
    }
    settleBlocks(calls, directory, record->d_name, info);
    const bool anotherVolume = leadsToAnotherVolume(info, expectedDeviceID) ||
                               (knowsOwnDevice && S_ISDIR(info.stx_mode) && deviceOf(info) != own.st_dev);
    listing.entry(record->d_name, std::strlen(record->d_name), info, anotherVolume);
  }
}

// Lists an open folder, calling `listing.entry(name, nameLength, info,
// leadsToAnotherVolume)` for each entry that could be examined: through
// getdents64, or, when that cannot be used, again from the folder's start
// through readdir on a descriptor of its own (the caller's stays open),
// after `listing.restart()` has dropped what the fast listing gave, so that
// no entry is listed twice. Adds the entries and listings that fail to
// `skippedCount`.
template <typename Listing>
void listOpenFolder(const DirectorySystemCalls& calls, int directory, std::optional<dev_t> expectedDeviceID,
                    BulkReadBuffer& buffer, int64_t& skippedCount, Listing& listing) {
  int64_t entryFailures = 0;
  const ListingOutcome outcome = listOpenDirectory(
      calls, directory, expectedDeviceID, buffer, entryFailures,
      [&](const char* name, size_t nameLength, const struct statx& info) {
        listing.entry(name, nameLength, info, leadsToAnotherVolume(info, expectedDeviceID));
      });
  if (outcome != ListingOutcome::needsFallback) {
    skippedCount += entryFailures + (outcome == ListingOutcome::brokeOff ? 1 : 0);
    return;
  }
  listing.restart();
  const int copy = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
  DIR* stream = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (stream == nullptr) {
    if (copy >= 0) {
      ::close(copy);
    }
    ++skippedCount;
    return;
  }
  ::rewinddir(stream);
  listDirectoryStream(calls, stream, expectedDeviceID, skippedCount, listing);
  ::closedir(stream);
}

// A listing kept as raw entries.
struct RawListing {
  const std::string& prefix;
  EntryPaths paths;
  std::vector<RawBulkEntry> entries;

  void entry(const char* name, size_t nameLength, const struct statx& info, bool anotherVolume) {
    entries.push_back(rawEntry(prefix, name, nameLength, info, anotherVolume, paths));
  }
  void restart() { entries.clear(); }
};

// The slower listing through readdir and statx.
std::vector<RawBulkEntry> readWithDirectoryStream(const std::string& directoryPath,
                                                  std::optional<dev_t> expectedDeviceID, int64_t& skippedCount,
                                                  EntryPaths paths) {
  const DirectorySystemCalls& calls = DirectorySystemCalls::current();
  DIR* stream = calls.openStream(directoryPath.c_str());
  if (stream == nullptr) {
    ++skippedCount;
    return {};
  }
  const std::string prefix = entryPrefix(directoryPath);
  RawListing listing{prefix, paths, {}};
  listDirectoryStream(calls, stream, expectedDeviceID, skippedCount, listing);
  calls.closeStream(stream);
  return std::move(listing.entries);
}

Date dateFromTimestamp(int64_t seconds, int64_t nanoseconds) {
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(seconds) +
                                                         std::chrono::nanoseconds(nanoseconds)));
}

Date dateFromStat(const struct stat& info) { return dateFromTimestamp(info.st_mtim.tv_sec, info.st_mtim.tv_nsec); }

void noteDate(std::optional<Date>& latest, Date date) {
  if (!latest || *latest < date) {
    latest = date;
  }
}

// Adds a part of a tree measured apart (a subtree walked on another thread).
void addPart(DirectorySizeSummary& total, const DirectorySizeSummary& part) {
  total.allocatedSize = saturatingAdd(total.allocatedSize, part.allocatedSize);
  total.logicalSize = saturatingAdd(total.logicalSize, part.logicalSize);
  total.fileCount += part.fileCount;
  total.skippedEntries += part.skippedEntries;
  total.linkedFileNames += part.linkedFileNames;
  total.folderBytes = saturatingAdd(total.folderBytes, part.folderBytes);
  if (part.latestModificationDate) {
    noteDate(total.latestModificationDate, *part.latestModificationDate);
  }
  total.sharedExtents.insert(total.sharedExtents.end(), part.sharedExtents.begin(), part.sharedExtents.end());
}

// The blocks of a file that lie in extents it shares with other files (a
// copy by reference), noted in `shared` with the file they belong to; the
// rest of `allocated` is the file's own.
int64_t withoutSharedExtents(int directory, const char* name, dev_t device, ino_t inode, int64_t allocated,
                             std::vector<SharedExtent>& shared) {
  uint64_t sharedBytes = 0;
  for (const ExtentRange& extent : sharedExtentsOf(directory, name)) {
    shared.push_back({device, inode, extent.physical, extent.length});
    sharedBytes += extent.length;
  }
  const auto own = static_cast<uint64_t>(std::max<int64_t>(0, allocated));
  return static_cast<int64_t>(own - std::min(own, sharedBytes));
}

// The size walk: every form of measuring a tree (one thread, in parallel,
// with or without a look at each folder) sums its folders here, by one set
// of rules. A folder is opened relative to its parent's descriptor, never
// again by its whole path, and entered only down to 64 levels below the
// measured root. It is listed completely, its subfolders' names copied onto
// `names_`, before any of them is opened, so one buffer serves the whole
// recursion; what it holds is added to the totals once its listing is
// complete, so that a listing started again through readdir counts nothing
// twice. The date is the newest modification time (with its fraction) of
// the entries kept: links by their own date, and not an entry that leads to
// another volume, which is neither counted nor entered.
class SizeWalk {
 public:
  SizeWalk(std::optional<dev_t> expectedDeviceID, BulkReadBuffer& scratch,
           const vorn::CancellationToken& cancellation, const BatchCallback& onBatchCounted,
           HardLinkLedger* hardLinks, std::vector<LinkedFileName>* linkedNames = nullptr,
           const FolderHook* lookAtFolder = nullptr)
      : calls_(DirectorySystemCalls::current()),
        expectedDeviceID_(expectedDeviceID),
        scratch_(scratch),
        cancellation_(cancellation),
        onBatchCounted_(onBatchCounted),
        hardLinks_(hardLinks),
        linkedNames_(linkedNames),
        lookAtFolder_(lookAtFolder != nullptr && *lookAtFolder ? lookAtFolder : nullptr) {}

  // Walks the folder `path` (relative to `parent`, AT_FDCWD for an absolute
  // path), `depth` levels below the measured root, and all below it.
  void walk(int parent, const char* path, int depth) {
    const int directory = open(parent, path, depth);
    if (directory < 0) {
      return;
    }
    walkOpen(directory, depth);
    calls_.closeDescriptor(directory);
  }

  // The folder `path` opened relative to `parent`, or -1, counted as
  // skipped, when it lies too deep to enter or cannot be opened.
  int open(int parent, const char* path, int depth) {
    if (depth > maximumWalkDepth) {
      summary_.skippedEntries += 1;
      return -1;
    }
    const int directory = calls_.openDirectory(parent, path);
    if (directory < 0) {
      summary_.skippedEntries += 1;
    }
    return directory;
  }

  // Lists the open folder and counts what it holds; the names of its
  // subfolders are left on `names_`, each with its terminator.
  void list(int directory) {
    startFolder(names_.size(), linkedNames_ != nullptr ? linkedNames_->size() : 0);
    listing_ = directory;
    listOpenFolder(calls_, directory, expectedDeviceID_, scratch_, summary_.skippedEntries, *this);
    for (const PendingClaim& file : pendingClaims_) {
      // A later name of a file met before adds its length, not its blocks.
      if (hardLinks().claim(file.device, file.inode)) {
        folder_.allocated = saturatingAdd(folder_.allocated, file.allocated);
      }
    }
    pendingClaims_.clear();
    summary_.allocatedSize = saturatingAdd(summary_.allocatedSize, folder_.allocated);
    summary_.logicalSize = saturatingAdd(summary_.logicalSize, folder_.logical);
    summary_.fileCount += folder_.files;
    summary_.linkedFileNames += folder_.linkedNames;
    summary_.folderBytes = saturatingAdd(summary_.folderBytes, folder_.folderBytes);
    summary_.sharedExtents.insert(summary_.sharedExtents.end(), folderExtents_.begin(), folderExtents_.end());
    folderExtents_.clear();
    if (folder_.latest) {
      noteDate(summary_.latestModificationDate, *folder_.latest);
    }
    itemCounter_ += folder_.files + 1;
    byteCounter_ = saturatingAdd(byteCounter_, folder_.allocated);
    if (itemCounter_ > progressBatchItems) {
      if (onBatchCounted_) {
        onBatchCounted_(itemCounter_, byteCounter_);
      }
      itemCounter_ = 0;
      byteCounter_ = 0;
    }
    if (lookAtFolder_ != nullptr) {
      for (size_t index = 0; index < lookedAt_.size(); ++index) {
        const auto [start, length] = lookedAtNameSpans_[index];
        lookedAt_[index].name = std::string_view(lookedAtNames_).substr(start, length);
      }
      (*lookAtFolder_)(lookedAt_);
      lookedAt_.clear();
      lookedAtNames_.clear();
      lookedAtNameSpans_.clear();
    }
  }

  // Calls `visit(name)` for each subfolder name the folders listed so far
  // left, and forgets them.
  template <typename Visit>
  void takeSubfolderNames(Visit&& visit) {
    for (size_t offset = 0; offset < names_.size();) {
      const char* name = names_.data() + offset;
      offset += std::strlen(name) + 1;
      visit(name);
    }
    names_.clear();
  }

  // The totals, after the last batch of progress is reported.
  DirectorySizeSummary finish() {
    if (itemCounter_ > 0 && onBatchCounted_) {
      onBatchCounted_(itemCounter_, byteCounter_);
    }
    itemCounter_ = 0;
    byteCounter_ = 0;
    return summary_;
  }

  // For listOpenFolder: one entry of the folder being listed.
  void entry(const char* name, size_t nameLength, const struct statx& info, bool anotherVolume) {
    if (anotherVolume) {
      return;
    }
    if ((info.stx_mask & STATX_MTIME) != 0) {
      noteDate(folder_.latest, dateFromTimestamp(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec));
    }
    const int64_t logical = clampedSize(info.stx_size);
    if (lookAtFolder_ != nullptr) {
      // The name is placed once the listing is complete: the names' text may move as it grows.
      lookedAtNameSpans_.emplace_back(lookedAtNames_.size(), nameLength);
      lookedAtNames_.append(name, nameLength);
      lookedAt_.push_back({{}, S_ISDIR(info.stx_mode), S_ISREG(info.stx_mode), S_ISLNK(info.stx_mode), logical});
    }
    if (S_ISDIR(info.stx_mode)) {
      names_.append(name, nameLength + 1);  // with its terminator
      folder_.folderBytes = saturatingAdd(folder_.folderBytes, bytesOfBlocks(info.stx_blocks));
      return;
    }
    if (!S_ISREG(info.stx_mode)) {
      return;
    }
    folder_.files += 1;
    int64_t allocated = bytesOfBlocks(info.stx_blocks);
    if (linkedNames_ != nullptr && allocated > 0 && mayShareExtents(deviceOf(info))) {
      // What removing it frees: its blocks, less those it shares with
      // another file (a copy by reference), which go only with the last
      // file that holds them.
      allocated = withoutSharedExtents(listing_, name, deviceOf(info), info.stx_ino, allocated, folderExtents_);
    }
    const uint64_t linkCount = linkCountOf(info);
    folder_.linkedNames += linkCount > 1 ? 1 : 0;
    if (linkCount > 1 && linkedNames_ != nullptr) {
      // The caller counts a file of several names itself, where its last name goes.
      linkedNames_->push_back({deviceOf(info), info.stx_ino, linkCount, allocated, logical});
      return;
    }
    folder_.logical = saturatingAdd(folder_.logical, logical);
    if (linkCount > 1) {
      pendingClaims_.push_back({deviceOf(info), info.stx_ino, allocated});
      return;
    }
    folder_.allocated = saturatingAdd(folder_.allocated, allocated);
  }

  // For listOpenFolder: the folder is listed again from its start.
  void restart() {
    names_.resize(folder_.namesStart);
    if (linkedNames_ != nullptr) {
      linkedNames_->resize(folder_.linkedNamesStart);
    }
    pendingClaims_.clear();
    folderExtents_.clear();
    lookedAt_.clear();
    lookedAtNames_.clear();
    lookedAtNameSpans_.clear();
    startFolder(folder_.namesStart, folder_.linkedNamesStart);
  }

 private:
  // What the folder being listed holds, added to the totals once its
  // listing is complete.
  struct FolderTally {
    int64_t allocated = 0;
    int64_t logical = 0;
    int64_t files = 0;
    int64_t linkedNames = 0;  // of files of several names
    int64_t folderBytes = 0;  // the blocks of its subfolders
    std::optional<Date> latest;
    size_t namesStart = 0;
    size_t linkedNamesStart = 0;
  };
  // A file of several names met in the folder being listed, claimed in the
  // ledger once the listing is complete.
  struct PendingClaim {
    dev_t device;
    ino_t inode;
    int64_t allocated;
  };

  void startFolder(size_t namesStart, size_t linkedNamesStart) {
    folder_ = FolderTally();
    folder_.namesStart = namesStart;
    folder_.linkedNamesStart = linkedNamesStart;
  }

  void walkOpen(int directory, int depth) {
    if (cancellation_.isCancelled()) {
      return;
    }
    const size_t levelStart = names_.size();
    list(directory);
    const size_t levelEnd = names_.size();
    for (size_t offset = levelStart; offset < levelEnd;) {
      // Read before the walk below it appends to `names_`, which may move it.
      const char* name = names_.data() + offset;
      offset += std::strlen(name) + 1;
      walk(directory, name, depth + 1);
    }
    names_.resize(levelStart);
  }

  // Whether files of `device` may share their extents, asked of the file
  // system once per device the walk meets.
  bool mayShareExtents(dev_t device) {
    const auto known = sharingDevices_.find(device);
    if (known != sharingDevices_.end()) {
      return known->second;
    }
    return sharingDevices_.emplace(device, sorvik::mayShareExtents(listing_)).first->second;
  }

  HardLinkLedger& hardLinks() {
    if (hardLinks_ == nullptr) {
      ownHardLinks_ = std::make_unique<HardLinkLedger>();
      hardLinks_ = ownHardLinks_.get();
    }
    return *hardLinks_;
  }

  const DirectorySystemCalls& calls_;
  std::optional<dev_t> expectedDeviceID_;
  BulkReadBuffer& scratch_;
  const vorn::CancellationToken& cancellation_;
  BatchCallback onBatchCounted_;
  HardLinkLedger* hardLinks_;                       // made on the first file of several names
  std::unique_ptr<HardLinkLedger> ownHardLinks_;  // when the caller gave none
  // When given, files of several names are listed here instead of counted.
  std::vector<LinkedFileName>* linkedNames_;
  const FolderHook* lookAtFolder_;  // when given and set

  DirectorySizeSummary summary_;
  FolderTally folder_;
  int listing_ = -1;  // the folder being listed
  std::map<dev_t, bool> sharingDevices_;
  std::vector<PendingClaim> pendingClaims_;
  std::vector<SharedExtent> folderExtents_;  // of the folder being listed
  std::vector<WalkedEntry> lookedAt_;
  std::string lookedAtNames_;
  std::vector<std::pair<size_t, size_t>> lookedAtNameSpans_;  // in `lookedAtNames_`
  int64_t itemCounter_ = 0;
  int64_t byteCounter_ = 0;
  std::string names_;
};

}  // namespace

std::optional<dev_t> deviceID(const std::string& path) {
  struct stat info {};
  if (DirectorySystemCalls::current().statPath(path.c_str(), info) != 0) {
    return std::nullopt;
  }
  return info.st_dev;
}

std::optional<std::string> volumeIdentifierSignature(const std::string& path) {
  const auto device = deviceID(path);
  if (!device) {
    return std::nullopt;
  }
  return std::to_string(major(*device)) + ":" + std::to_string(minor(*device));
}

std::string entryPath(const std::string& directoryPath, std::string_view name) {
  std::string path;
  path.reserve(directoryPath.size() + 1 + name.size());
  path.append(directoryPath);
  if (directoryPath != "/") {
    path += '/';
  }
  return path.append(name);
}

std::vector<RawBulkEntry> openAndReadRawEntries(const OpenDirectory* parent, const std::string& directoryPath,
                                                BulkReadBuffer& buffer, std::optional<dev_t> expectedDeviceID,
                                                int64_t& skippedCount, OpenDirectory& opened, EntryPaths paths) {
  const DirectorySystemCalls& calls = DirectorySystemCalls::current();
  const bool relative = parent != nullptr && parent->isOpen();
  const int directory =
      relative ? calls.openDirectory(parent->descriptor(), std::string(vorn::lastPathComponent(directoryPath)).c_str())
               : calls.openDirectory(AT_FDCWD, directoryPath.c_str());
  if (directory < 0) {
    if (errno == EPERM || errno == ENOENT || errno == EACCES || errno == ENOTDIR || errno == ELOOP) {
      ++skippedCount;
      return {};
    }
    return readWithDirectoryStream(directoryPath, expectedDeviceID, skippedCount, paths);
  }
  opened = OpenDirectory(directory);
  return readRawEntriesOfOpenDirectory(directory, directoryPath, buffer, expectedDeviceID, skippedCount, paths);
}

std::vector<RawBulkEntry> readRawEntries(const std::string& directoryPath, BulkReadBuffer& buffer,
                                         std::optional<dev_t> expectedDeviceID,
                                         int64_t& skippedCount) {
  OpenDirectory opened;
  return openAndReadRawEntries(nullptr, directoryPath, buffer, expectedDeviceID, skippedCount, opened);
}

std::vector<RawBulkEntry> readRawEntriesOfOpenDirectory(int directory, const std::string& directoryPath,
                                                        BulkReadBuffer& buffer,
                                                        std::optional<dev_t> expectedDeviceID,
                                                        int64_t& skippedCount, EntryPaths paths) {
  const std::string prefix = entryPrefix(directoryPath);
  RawListing listing{prefix, paths, {}};
  listOpenFolder(DirectorySystemCalls::current(), directory, expectedDeviceID, buffer, skippedCount, listing);
  return std::move(listing.entries);
}

std::vector<BulkDirectoryEntry> readEntries(const std::string& directoryPath,
                                            std::optional<dev_t> expectedDeviceID,
                                            int64_t& skippedCount) {
  std::vector<RawBulkEntry> raw;
  {
    BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
    raw = readRawEntries(directoryPath, *buffer, expectedDeviceID, skippedCount);
  }
  std::vector<BulkDirectoryEntry> entries;
  entries.reserve(raw.size());
  for (RawBulkEntry& entry : raw) {
    entries.push_back({std::move(entry.name), std::move(entry.path), entry.isDirectory,
                       entry.isRegularFile, entry.isSymbolicLink, entry.isMountPointOrFirmlink,
                       entry.deviceID, entry.inode, entry.linkCount, entry.allocatedSize, entry.logicalSize,
                       entry.modificationTimeInterval
                           ? std::optional<Date>(vorn::dateFromTimeInterval(*entry.modificationTimeInterval))
                           : std::nullopt});
  }
  return entries;
}

DirectorySizeSummary fastAggregateSubtreeWithOpenAt(const std::string& directoryPath,
                                                    std::optional<dev_t> expectedDeviceID,
                                                    BulkReadBuffer& scratch,
                                                    const vorn::CancellationToken& cancellation,
                                                    const BatchCallback& onBatchCounted, HardLinkLedger* hardLinks) {
  SizeWalk walk(expectedDeviceID, scratch, cancellation, onBatchCounted, hardLinks);
  walk.walk(AT_FDCWD, directoryPath.c_str(), 0);
  return walk.finish();
}

DirectorySizeSummary fastAggregateSubtreeWithOpenAt(const OpenDirectory& parent, const std::string& directoryPath,
                                                    std::optional<dev_t> expectedDeviceID,
                                                    BulkReadBuffer& scratch,
                                                    const vorn::CancellationToken& cancellation,
                                                    const BatchCallback& onBatchCounted, HardLinkLedger* hardLinks) {
  if (!parent.isOpen()) {
    return fastAggregateSubtreeWithOpenAt(directoryPath, expectedDeviceID, scratch, cancellation, onBatchCounted,
                                          hardLinks);
  }
  const std::string name(vorn::lastPathComponent(directoryPath));
  SizeWalk walk(expectedDeviceID, scratch, cancellation, onBatchCounted, hardLinks);
  walk.walk(parent.descriptor(), name.c_str(), 0);
  return walk.finish();
}

namespace {

// The upper levels of the parallel form are read on the calling thread until
// this many folders wait, for at most this many passes; then the subtrees
// below them are walked side by side.
constexpr size_t fanOutFolders = 12;
constexpr int breadthFirstPasses = 4;

// The tree of the folder `root` (standardised, on `device`) by the walk, on
// this thread.
DirectorySizeSummary walkOnThisThread(const std::string& root, dev_t device, const vorn::CancellationToken& cancellation,
                                      std::vector<LinkedFileName>* linkedNames) {
  BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
  SizeWalk walk(device, *buffer, cancellation, {}, nullptr, linkedNames);
  walk.walk(AT_FDCWD, root.c_str(), 0);
  return walk.finish();
}

// The same, the upper levels read breadth-first and the subtrees below them
// walked side by side, each with its own buffer.
DirectorySizeSummary walkInParallel(const std::string& root, dev_t device, const vorn::CancellationToken& cancellation,
                                    std::vector<LinkedFileName>* linkedNames, const FolderHook* lookAtFolder) {
  HardLinkLedger hardLinks;  // shared by the upper levels and every subtree walk

  // A folder still to be read, opened later relative to its parent (held
  // open by every folder of the same parent), never again by its whole path:
  // a folder above it swapped for a link meanwhile cannot lead elsewhere.
  // Only the root has no parent. A pass reads fewer than 12 folders, so no
  // more than 11 parents are ever held open for the next level.
  struct PendingFolder {
    std::shared_ptr<const OpenDirectory> parent;
    std::string name;  // the root's whole path
    int depth = 0;
  };
  std::vector<PendingFolder> frontier{{nullptr, root, 0}};
  DirectorySizeSummary totals;
  {
    BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
    SizeWalk upper(device, *buffer, cancellation, {}, &hardLinks, linkedNames, lookAtFolder);
    for (int pass = 0; pass < breadthFirstPasses && !cancellation.isCancelled(); ++pass) {
      std::vector<PendingFolder> next;
      for (const PendingFolder& folder : frontier) {
        const int directory =
            upper.open(folder.parent ? folder.parent->descriptor() : AT_FDCWD, folder.name.c_str(), folder.depth);
        if (directory < 0) {
          continue;
        }
        const auto opened = std::make_shared<const OpenDirectory>(directory);
        upper.list(directory);
        upper.takeSubfolderNames([&](const char* name) { next.push_back({opened, name, folder.depth + 1}); });
      }
      frontier = std::move(next);
      if (frontier.empty() || frontier.size() >= fanOutFolders) {
        break;
      }
    }
    totals = upper.finish();
  }

  std::mutex totalsMutex;
  const auto walkSubtree = [&](const PendingFolder& folder) {
    if (cancellation.isCancelled()) {
      return;
    }
    std::vector<LinkedFileName> subtreeLinkedNames;
    DirectorySizeSummary subtree;
    {
      BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
      SizeWalk walk(device, *buffer, cancellation, {}, &hardLinks, linkedNames ? &subtreeLinkedNames : nullptr,
                    lookAtFolder);
      walk.walk(folder.parent ? folder.parent->descriptor() : AT_FDCWD, folder.name.c_str(), folder.depth);
      subtree = walk.finish();
    }
    const std::lock_guard lock(totalsMutex);
    addPart(totals, subtree);
    if (linkedNames != nullptr) {
      linkedNames->insert(linkedNames->end(), subtreeLinkedNames.begin(), subtreeLinkedNames.end());
    }
  };
  if (frontier.size() > 1) {
    tbb::parallel_for(size_t{0}, frontier.size(), [&](size_t index) { walkSubtree(frontier[index]); });
  } else if (frontier.size() == 1) {
    walkSubtree(frontier.front());
  }
  return totals;
}

// A file or a link at `path` as measureSize measures it, from its lstat.
DirectorySizeSummary measureNonFolder(const std::string& path, const struct stat& info,
                                      std::vector<LinkedFileName>* linkedNames) {
  const Date ownDate = dateFromStat(info);
  if (S_ISLNK(info.st_mode)) {
    return {.latestModificationDate = ownDate};
  }
  const int64_t logical = std::max<int64_t>(0, info.st_size);
  const uint64_t blocks = countedBlocks(DirectorySystemCalls::current(), AT_FDCWD, path.c_str(), S_ISREG(info.st_mode),
                                        static_cast<uint64_t>(std::max<blkcnt_t>(0, info.st_blocks)),
                                        static_cast<uint64_t>(logical));
  int64_t allocated = bytesOfBlocks(blocks);
  std::vector<SharedExtent> shared;
  if (linkedNames != nullptr && S_ISREG(info.st_mode) && allocated > 0) {
    // What removing it frees: its blocks less those it shares with another
    // file (a copy by reference), which go only with the last holder.
    const vorn::UniqueDescriptor folder(::open(std::string(vorn::deletingLastPathComponent(path)).c_str(),
                                               O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0 && mayShareExtents(folder.get())) {
      allocated = withoutSharedExtents(folder.get(), std::string(vorn::lastPathComponent(path)).c_str(), info.st_dev,
                                       info.st_ino, allocated, shared);
    }
  }
  const int64_t linked = S_ISREG(info.st_mode) && info.st_nlink > 1 ? 1 : 0;
  if (linkedNames != nullptr && linked != 0) {
    linkedNames->push_back({info.st_dev, info.st_ino, static_cast<uint64_t>(info.st_nlink), allocated, logical});
    return {.fileCount = 1, .latestModificationDate = ownDate, .linkedFileNames = 1, .sharedExtents = std::move(shared)};
  }
  return {.allocatedSize = allocated,
          .logicalSize = logical,
          .fileCount = 1,
          .latestModificationDate = ownDate,
          .linkedFileNames = linked,
          .sharedExtents = std::move(shared)};
}

// Every form of measureSize: a file, a link or a path that cannot be
// examined here, a folder by the walk.
DirectorySizeSummary measure(const std::string& path, const vorn::CancellationToken& cancellation,
                             std::vector<LinkedFileName>* linkedNames, bool inParallel,
                             const FolderHook* lookAtFolder = nullptr) {
  const std::string standardized = vorn::standardizedPath(path);
  const DirectorySystemCalls& calls = DirectorySystemCalls::current();
  struct stat info {};
  if (calls.statPath(standardized.c_str(), info) != 0) {
    return {};
  }
  if (!S_ISDIR(info.st_mode)) {
    return measureNonFolder(standardized, info, linkedNames);
  }
  const Date ownDate = dateFromStat(info);
  DirectorySizeSummary summary =
      inParallel ? walkInParallel(standardized, info.st_dev, cancellation, linkedNames, lookAtFolder)
                 : walkOnThisThread(standardized, info.st_dev, cancellation, linkedNames);
  noteDate(summary.latestModificationDate, ownDate);
  summary.folderBytes =
      saturatingAdd(summary.folderBytes, bytesOfBlocks(static_cast<uint64_t>(std::max<blkcnt_t>(0, info.st_blocks))));
  return summary;
}

}  // namespace

int64_t allocatedSizeAt(int directory, const char* name, const struct stat& info) {
  return bytesOfBlocks(countedBlocks(DirectorySystemCalls::current(), directory, name, S_ISREG(info.st_mode),
                                     static_cast<uint64_t>(std::max<blkcnt_t>(0, info.st_blocks)),
                                     static_cast<uint64_t>(std::max<off_t>(0, info.st_size))));
}

DirectorySizeSummary measureSize(const std::string& path, const vorn::CancellationToken& cancellation) {
  return measure(path, cancellation, nullptr, false);
}

DirectorySizeSummary measureSize(const std::string& path, std::vector<LinkedFileName>& linkedNames,
                                 const vorn::CancellationToken& cancellation) {
  return measure(path, cancellation, &linkedNames, false);
}

DirectorySizeSummary measureSize(const std::string& path, const struct stat& info,
                                 std::vector<LinkedFileName>& linkedNames, const vorn::CancellationToken& cancellation) {
  if (!S_ISDIR(info.st_mode)) {
    return measureNonFolder(vorn::standardizedPath(path), info, &linkedNames);
  }
  return measure(path, cancellation, &linkedNames, false);
}

DirectorySizeSummary measureSizeParallel(const std::string& path, const vorn::CancellationToken& cancellation) {
  return measure(path, cancellation, nullptr, true);
}

DirectorySizeSummary measureSizeParallel(const std::string& path, std::vector<LinkedFileName>& linkedNames,
                                         const FolderHook& lookAtFolder,
                                         const vorn::CancellationToken& cancellation) {
  return measure(path, cancellation, &linkedNames, true, &lookAtFolder);
}

}  // namespace sorvik::BulkDirectoryReader

namespace sorvik {

OpenDirectory::~OpenDirectory() {
  if (descriptor_ >= 0) {
    DirectorySystemCalls::current().closeDescriptor(descriptor_);
  }
}

OpenDirectory& OpenDirectory::operator=(OpenDirectory&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) {
      DirectorySystemCalls::current().closeDescriptor(descriptor_);
    }
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

}  // namespace sorvik
