#include "SorvikCore/Scanner/BulkDirectoryReader.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "VornKit/Utilities/PathText.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/sysmacros.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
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

dev_t deviceOf(const struct statx& info) { return makedev(info.stx_dev_major, info.stx_dev_minor); }

// A file system that does not report link counts gets every name counted.
uint64_t linkCountOf(const struct statx& info) { return (info.stx_mask & STATX_NLINK) != 0 ? info.stx_nlink : 1; }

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
      visit(name, nameLength, info);
    }
    if (offset == end && lastPosition == endOfListing && folderDevice &&
        calls.marksEndOfListing(directory, *folderDevice)) {
      return ListingOutcome::complete;
    }
  }
}

RawBulkEntry rawEntry(const std::string& prefix, const char* name, size_t nameLength,
                      const struct statx& info, std::optional<dev_t> expectedDeviceID, EntryPaths paths) {
  RawBulkEntry entry;
  entry.name.assign(name, nameLength);
  entry.isDirectory = S_ISDIR(info.stx_mode);
  if (paths == EntryPaths::all || entry.isDirectory) {
    entry.path.reserve(prefix.size() + nameLength);
    entry.path.append(prefix).append(name, nameLength);
  }
  entry.isRegularFile = S_ISREG(info.stx_mode);
  entry.isSymbolicLink = S_ISLNK(info.stx_mode);
  entry.isMountPointOrFirmlink = leadsToAnotherVolume(info, expectedDeviceID);
  entry.deviceID = deviceOf(info);
  entry.inode = info.stx_ino;
  entry.linkCount = linkCountOf(info);
  entry.allocatedSize = clampedSize(info.stx_blocks * 512);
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
// is the same. A folder on another device than the listed folder itself
// counts as another volume too, also when no device is expected.
std::vector<RawBulkEntry> listDirectoryStream(const DirectorySystemCalls& calls, DIR* stream,
                                              const std::string& directoryPath,
                                              std::optional<dev_t> expectedDeviceID, int64_t& skippedCount,
                                              EntryPaths paths) {
  const int directory = ::dirfd(stream);
  struct stat own {};
  const bool knowsOwnDevice = ::fstat(directory, &own) == 0;
  const std::string prefix = entryPrefix(directoryPath);
  std::vector<RawBulkEntry> entries;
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
    RawBulkEntry entry = rawEntry(prefix, record->d_name, std::strlen(record->d_name), info, expectedDeviceID, paths);
    if (knowsOwnDevice && entry.isDirectory && entry.deviceID != own.st_dev) {
      entry.isMountPointOrFirmlink = true;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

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
  std::vector<RawBulkEntry> entries =
      listDirectoryStream(calls, stream, directoryPath, expectedDeviceID, skippedCount, paths);
  calls.closeStream(stream);
  return entries;
}

Date dateFromStat(const struct stat& info) {
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(info.st_mtim.tv_sec) +
                                                         std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

// Sums one subtree over descriptors: each folder is listed completely and its
// subfolder names copied onto `names_` before any of them is opened, so one
// buffer serves the whole recursion.
class SubtreeWalk {
 public:
  SubtreeWalk(std::optional<dev_t> expectedDeviceID, BulkReadBuffer& scratch,
              const vorn::CancellationToken& cancellation, const BatchCallback& onBatchCounted,
              HardLinkLedger* hardLinks, std::vector<LinkedFileName>* linkedNames = nullptr)
      : calls_(DirectorySystemCalls::current()),
        expectedDeviceID_(expectedDeviceID),
        scratch_(scratch),
        cancellation_(cancellation),
        onBatchCounted_(onBatchCounted),
        hardLinks_(hardLinks),
        linkedNames_(linkedNames) {}

  // `path` is relative to `parent` (AT_FDCWD for an absolute path).
  DirectorySizeSummary run(int parent, const char* path) {
    const int root = calls_.openDirectory(parent, path);
    if (root < 0) {
      summary_.skippedEntries = 1;
      return summary_;
    }
    walk(root, 0);
    calls_.closeDescriptor(root);
    if (itemCounter_ > 0 && onBatchCounted_) {
      onBatchCounted_(itemCounter_, byteCounter_);
    }
    if (sawModificationTime_) {
      summary_.latestModificationDate = Date(std::chrono::seconds(latestSeconds_));
    }
    return summary_;
  }

 private:
  void walk(int directory, int depth) {
    if (cancellation_.isCancelled()) {
      return;
    }
    const size_t levelStart = names_.size();
    int64_t entryFailures = 0;
    const ListingOutcome outcome = listOpenDirectory(
        calls_, directory, expectedDeviceID_, scratch_, entryFailures,
        [&](const char* name, size_t nameLength, const struct statx& info) {
          if ((info.stx_mask & STATX_MTIME) != 0) {
            const int64_t seconds = info.stx_mtime.tv_sec;
            if (!sawModificationTime_ || seconds > latestSeconds_) {
              latestSeconds_ = seconds;
              sawModificationTime_ = true;
            }
          }
          if (leadsToAnotherVolume(info, expectedDeviceID_)) {
            return;
          }
          if (S_ISDIR(info.stx_mode)) {
            names_.append(name, nameLength + 1);  // with its terminator
          } else if (S_ISREG(info.stx_mode)) {
            summary_.fileCount += 1;
            itemCounter_ += 1;
            const uint64_t linkCount = linkCountOf(info);
            if (linkCount > 1 && linkedNames_ != nullptr) {
              // The caller counts a file of several names itself, where its last name goes.
              linkedNames_->push_back({deviceOf(info), info.stx_ino, linkCount, clampedSize(info.stx_blocks * 512),
                                       clampedSize(info.stx_size)});
              return;
            }
            // A later name of a file met before adds its length, not its blocks.
            const bool metBefore = linkCount > 1 && !hardLinks().claim(deviceOf(info), info.stx_ino);
            const int64_t allocated = metBefore ? 0 : clampedSize(info.stx_blocks * 512);
            const int64_t logical = clampedSize(info.stx_size);
            summary_.allocatedSize = saturatingAdd(summary_.allocatedSize, allocated);
            summary_.logicalSize = saturatingAdd(summary_.logicalSize, logical);
            if (!metBefore) {
              byteCounter_ = saturatingAdd(byteCounter_, allocated != 0 ? allocated : logical);
            }
          }
        });
    summary_.skippedEntries += entryFailures + (outcome == ListingOutcome::complete ? 0 : 1);

    itemCounter_ += 1;
    if (itemCounter_ > progressBatchItems) {
      if (onBatchCounted_) {
        onBatchCounted_(itemCounter_, byteCounter_);
      }
      itemCounter_ = 0;
      byteCounter_ = 0;
    }

    const size_t levelEnd = names_.size();
    for (size_t offset = levelStart; offset < levelEnd;) {
      const char* name = names_.data() + offset;
      offset += std::strlen(name) + 1;
      if (depth >= maximumWalkDepth) {
        summary_.skippedEntries += 1;  // too deep to enter
        continue;
      }
      const int child = calls_.openDirectory(directory, name);
      if (child < 0) {
        summary_.skippedEntries += 1;
      } else {
        walk(child, depth + 1);
        calls_.closeDescriptor(child);
      }
    }
    names_.resize(levelStart);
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
  const BatchCallback& onBatchCounted_;
  HardLinkLedger* hardLinks_;                       // made on the first file of several names
  std::unique_ptr<HardLinkLedger> ownHardLinks_;  // when the caller gave none
  // When given, files of several names are listed here instead of counted.
  std::vector<LinkedFileName>* linkedNames_;

  DirectorySizeSummary summary_;
  int64_t latestSeconds_ = 0;
  bool sawModificationTime_ = false;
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
  const DirectorySystemCalls& calls = DirectorySystemCalls::current();
  const std::string prefix = entryPrefix(directoryPath);
  std::vector<RawBulkEntry> entries;
  int64_t entryFailures = 0;
  const ListingOutcome outcome = listOpenDirectory(
      calls, directory, expectedDeviceID, buffer, entryFailures,
      [&](const char* name, size_t nameLength, const struct statx& info) {
        entries.push_back(rawEntry(prefix, name, nameLength, info, expectedDeviceID, paths));
      });
  if (outcome != ListingOutcome::needsFallback) {
    skippedCount += entryFailures + (outcome == ListingOutcome::brokeOff ? 1 : 0);
    return entries;
  }
  // The fallback lists the same open folder again from its start, on a
  // descriptor of its own so that the caller's stays open.
  entries.clear();
  const int copy = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
  DIR* stream = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (stream == nullptr) {
    if (copy >= 0) {
      ::close(copy);
    }
    ++skippedCount;
    return entries;
  }
  ::rewinddir(stream);
  entries = listDirectoryStream(calls, stream, directoryPath, expectedDeviceID, skippedCount, paths);
  ::closedir(stream);
  return entries;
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
  return SubtreeWalk(expectedDeviceID, scratch, cancellation, onBatchCounted, hardLinks)
      .run(AT_FDCWD, directoryPath.c_str());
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
  return SubtreeWalk(expectedDeviceID, scratch, cancellation, onBatchCounted, hardLinks)
      .run(parent.descriptor(), name.c_str());
}

namespace {

DirectorySizeSummary measure(const std::string& path, const vorn::CancellationToken& cancellation,
                             std::vector<LinkedFileName>* linkedNames) {
  const std::string standardized = vorn::standardizedPath(path);
  struct stat info {};
  if (DirectorySystemCalls::current().statPath(standardized.c_str(), info) != 0) {
    return {};
  }
  const Date ownDate = dateFromStat(info);
  if (S_ISLNK(info.st_mode)) {
    return {.latestModificationDate = ownDate};
  }
  if (!S_ISDIR(info.st_mode)) {
    const int64_t allocated = std::max<int64_t>(0, static_cast<int64_t>(info.st_blocks) * 512);
    const int64_t logical = std::max<int64_t>(0, info.st_size);
    if (linkedNames != nullptr && S_ISREG(info.st_mode) && info.st_nlink > 1) {
      linkedNames->push_back({info.st_dev, info.st_ino, static_cast<uint64_t>(info.st_nlink), allocated, logical});
      return {.fileCount = 1, .latestModificationDate = ownDate};
    }
    return {.allocatedSize = allocated, .logicalSize = logical, .fileCount = 1, .latestModificationDate = ownDate};
  }
  BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
  DirectorySizeSummary summary =
      SubtreeWalk(info.st_dev, *buffer, cancellation, {}, nullptr, linkedNames).run(AT_FDCWD, standardized.c_str());
  if (!summary.latestModificationDate || *summary.latestModificationDate < ownDate) {
    summary.latestModificationDate = ownDate;
  }
  return summary;
}

}  // namespace

DirectorySizeSummary measureSize(const std::string& path, const vorn::CancellationToken& cancellation) {
  return measure(path, cancellation, nullptr);
}

DirectorySizeSummary measureSize(const std::string& path, std::vector<LinkedFileName>& linkedNames,
                                 const vorn::CancellationToken& cancellation) {
  return measure(path, cancellation, &linkedNames);
}

DirectorySizeSummary measureSizeParallel(const std::string& path,
                                         const vorn::CancellationToken& cancellation) {
  const std::string standardized = vorn::standardizedPath(path);
  struct stat info {};
  if (DirectorySystemCalls::current().statPath(standardized.c_str(), info) != 0) {
    return {};
  }
  if (!S_ISDIR(info.st_mode)) {
    return measureSize(standardized, cancellation);
  }
  const dev_t rootDevice = info.st_dev;
  DirectorySizeSummary totals;
  double latest = vorn::timeIntervalSince1970(dateFromStat(info));
  HardLinkLedger hardLinks;  // shared by the upper levels and every subtree walk

  // A folder still to be read, opened later relative to its parent (held
  // open by every folder of the same parent), never again by its whole path:
  // a folder above it swapped for a link meanwhile cannot lead elsewhere.
  // Only the root has no parent. A pass reads fewer than 12 folders, so no
  // more than 11 parents are ever held open for the next level.
  struct PendingFolder {
    std::shared_ptr<const OpenDirectory> parent;
    std::string path;
  };

  // Breadth-first passes on this thread until the upper levels have fanned
  // out into enough folders to keep every worker busy.
  std::vector<PendingFolder> frontier{{nullptr, standardized}};
  for (int pass = 0; pass < 4; ++pass) {
    if (cancellation.isCancelled()) {
      break;
    }
    std::vector<PendingFolder> next;
    for (const PendingFolder& folder : frontier) {
      std::vector<RawBulkEntry> entries;
      auto opened = std::make_shared<OpenDirectory>();
      {
        BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
        entries = openAndReadRawEntries(folder.parent.get(), folder.path, *buffer, rootDevice,
                                        totals.skippedEntries, *opened);
      }
      for (RawBulkEntry& entry : entries) {
        if (entry.isSymbolicLink || entry.isMountPointOrFirmlink) {
          continue;
        }
        if (entry.modificationTimeInterval) {
          latest = std::max(latest, *entry.modificationTimeInterval);
        }
        if (entry.isRegularFile) {
          const bool metBefore =
              entry.linkCount > 1 && entry.deviceID && !hardLinks.claim(*entry.deviceID, entry.inode);
          totals.allocatedSize = saturatingAdd(totals.allocatedSize, metBefore ? 0 : entry.allocatedSize);
          totals.logicalSize = saturatingAdd(totals.logicalSize, entry.logicalSize);
          totals.fileCount += 1;
        } else if (entry.isDirectory) {
          next.push_back({opened, std::move(entry.path)});
        }
      }
    }
    frontier = std::move(next);
    if (frontier.empty() || frontier.size() >= 12) {
      break;
    }
  }

  static const OpenDirectory noParent;
  std::mutex totalsMutex;
  const auto measureSubtree = [&](const PendingFolder& folder) {
    if (cancellation.isCancelled()) {
      return;
    }
    BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
    const DirectorySizeSummary subtree = fastAggregateSubtreeWithOpenAt(
        folder.parent ? *folder.parent : noParent, folder.path, rootDevice, *buffer, cancellation, {}, &hardLinks);
    std::lock_guard lock(totalsMutex);
    totals.allocatedSize = saturatingAdd(totals.allocatedSize, subtree.allocatedSize);
    totals.logicalSize = saturatingAdd(totals.logicalSize, subtree.logicalSize);
    totals.fileCount += subtree.fileCount;
    totals.skippedEntries += subtree.skippedEntries;
    if (subtree.latestModificationDate) {
      latest = std::max(latest, vorn::timeIntervalSince1970(*subtree.latestModificationDate));
    }
  };
  if (frontier.size() > 1) {
    tbb::parallel_for(size_t{0}, frontier.size(), [&](size_t index) { measureSubtree(frontier[index]); });
  } else if (frontier.size() == 1) {
    measureSubtree(frontier.front());
  }
  totals.latestModificationDate = vorn::dateFromTimeInterval(latest);
  return totals;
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
