#include "SorvikCore/Duplicates/DuplicateFolderWalk.h"

#include "SorvikCore/Duplicates/DuplicateProgressClock.h"
#include "SorvikCore/Duplicates/DuplicateUnreadablePlaces.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/IndexedDuplicateCandidate.h"
#include "SorvikCore/Models/ScanThreadLimit.h"
#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/BulkReadBufferPool.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"

#include <fcntl.h>
#include <tbb/parallel_for_each.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>

namespace sorvik::duplicates_detail {
namespace {

constexpr int64_t reportEveryFiles = 256;

// One listed folder: its candidates in listing order and its subfolders in
// the order a sequential walk would push them.
struct FolderRecord {
  explicit FolderRecord(std::string path, bool isTop = false) : path(std::move(path)), isTop(isTop) {}
  std::string path;
  bool isTop;
  std::vector<FileEntryMeta> candidates;
  std::vector<std::unique_ptr<FolderRecord>> subfolders;
};

// One folder's entries as BulkDirectoryReader::readRawEntries lists them,
// and what kept the reader from some of them: the folder is opened here,
// so that a folder that cannot be opened is told from one whose entries or
// listing failed, and the system's error is kept while it is fresh.
struct FolderListing {
  std::vector<RawBulkEntry> entries;
  int64_t skipped = 0;
  bool opened = false;
  int failure = 0;  // the folder's own open error, or else the last error of its listing
};

FolderListing listFolder(const std::string& path, BulkReadBuffer& buffer, std::optional<dev_t> expectedDevice) {
  FolderListing listing;
  const int directory = DirectorySystemCalls::current().openDirectory(AT_FDCWD, path.c_str());
  if (directory < 0) {
    listing.failure = errno;
    // The reader tries the slower listing itself when the error allows it.
    listing.entries = BulkDirectoryReader::readRawEntries(path, buffer, expectedDevice, listing.skipped);
    return listing;
  }
  const OpenDirectory opened(directory);
  listing.opened = true;
  errno = 0;
  listing.entries =
      BulkDirectoryReader::readRawEntriesOfOpenDirectory(directory, path, buffer, expectedDevice, listing.skipped);
  listing.failure = errno;
  return listing;
}

class ParallelFolderWalk {
 public:
  ParallelFolderWalk(const std::string& rootPath, const DuplicateFolderRules& rules, int64_t minimumFileSize,
                     const std::function<void(const ScanProgress&)>& onProgress,
                     const vorn::CancellationToken& cancellation, std::optional<dev_t> rootDevice,
                     const FolderWalkScope& scope)
      : rootPath_(rootPath),
        rules_(rules),
        minimumFileSize_(minimumFileSize),
        onProgress_(onProgress),
        cancellation_(cancellation),
        rootDevice_(rootDevice),
        scope_(scope) {}

  void read(FolderRecord& folder) {
    if (cancelled_.load(std::memory_order_relaxed)) {
      return;
    }
    if (cancellation_.isCancelled()) {
      cancelled_.store(true, std::memory_order_relaxed);
      return;
    }
    FolderListing listing = BulkReadBufferPool::shared().withBuffer(
        [&](BulkReadBuffer& buffer) { return listFolder(folder.path, buffer, rootDevice_); });
    if (listing.skipped > 0) {
      noteSkipped(folder.path, listing);
    }
    std::vector<RawBulkEntry>& entries = listing.entries;
    countFiles(entries);

    const auto& junkNames = DuplicateFolderRules::ignoredJunkFilenames();
    for (RawBulkEntry& entry : entries) {
      if (entry.isSymbolicLink || entry.isMountPointOrFirmlink) {
        continue;
      }
      if (entry.isDirectory) {
        if (!rules_.excludesFolder(entry.name, entry.path) &&
            (!folder.isTop || !scope_.entersTopSubfolder || scope_.entersTopSubfolder(entry.name))) {
          folder.subfolders.push_back(std::make_unique<FolderRecord>(std::move(entry.path)));
        }
      } else if (entry.isRegularFile && entry.logicalSize >= minimumFileSize_ &&
                 !liesInNoBlock(entry.logicalSize, entry.allocatedSize) && !junkNames.contains(entry.name)) {
        FileEntryMeta candidate;
        candidate.url = std::move(entry.path);
        candidate.size = entry.logicalSize;
        if (entry.modificationTimeInterval) {
          candidate.modificationDate = vorn::dateFromTimeInterval(*entry.modificationTimeInterval);
        }
        if (entry.deviceID) {
          candidate.identity = FileIdentity{*entry.deviceID, entry.inode};
        }
        folder.candidates.push_back(std::move(candidate));
      }
    }
  }

  bool wasCancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  int64_t fileCount() const { return fileCount_; }
  int64_t byteTotal() const { return byteTotal_; }
  int64_t skippedEntries() const { return skippedEntries_; }
  std::vector<UnreadablePlace> takeUnreadablePlaces() { return std::move(unreadablePlaces_); }

 private:
  // Whatever is skipped is counted; the folder is named unless the error
  // says that what it lost went missing or was replaced meanwhile. The root
  // is named whenever it cannot be opened: a missing root is the whole scan
  // missed, not an empty folder.
  void noteSkipped(const std::string& path, const FolderListing& listing) {
    const bool named = (!listing.opened && path == rootPath_ && scope_.namesMissingTop) ||
                       !UnreadablePlaceNotes::isGoneOrReplaced(listing.failure);
    const std::lock_guard lock(skipLock_);
    skippedEntries_ += listing.skipped;
    if (named) {
      unreadablePlaces_.push_back({path, unreadableReason(listing.failure)});
    }
  }

  // Counts the folder's regular files one by one, as a sequential walk
  // would, so that every report lands on a multiple of 256.
  void countFiles(const std::vector<RawBulkEntry>& entries) {
    const std::lock_guard lock(countLock_);
    for (const RawBulkEntry& entry : entries) {
      if (!entry.isRegularFile || entry.isMountPointOrFirmlink) {
        continue;
      }
      ++fileCount_;
      byteTotal_ = saturatingAdd(byteTotal_, entry.logicalSize);
      if (onProgress_ && fileCount_ % reportEveryFiles == 0 && clock_.isDue()) {
        clock_.restart();
        onProgress_(ScanProgress{fileCount_, byteTotal_, entry.path, ScanPhase::scanning, std::nullopt});
      }
    }
  }

  const std::string& rootPath_;
  const DuplicateFolderRules& rules_;
  const int64_t minimumFileSize_;
  const std::function<void(const ScanProgress&)>& onProgress_;
  const vorn::CancellationToken& cancellation_;
  const std::optional<dev_t> rootDevice_;
  const FolderWalkScope& scope_;
  std::atomic<bool> cancelled_{false};

  std::mutex countLock_;  // guards the three below
  int64_t fileCount_ = 0;
  int64_t byteTotal_ = 0;
  DuplicateProgressClock clock_;

  std::mutex skipLock_;  // guards the two below
  int64_t skippedEntries_ = 0;
  std::vector<UnreadablePlace> unreadablePlaces_;
};

}  // namespace

FolderWalkResult walkFolderForCandidates(const std::string& rootPath, const DuplicateFolderRules& rules,
                                         int64_t minimumFileSize,
                                         const std::function<void(const ScanProgress&)>& onProgress,
                                         const vorn::CancellationToken& cancellation, int64_t width,
                                         const FolderWalkScope& scope) {
  ParallelFolderWalk walk(rootPath, rules, minimumFileSize, onProgress, cancellation,
                          BulkDirectoryReader::deviceID(rootPath), scope);
  auto root = std::make_unique<FolderRecord>(rootPath, true);

  const size_t threads = static_cast<size_t>(std::max<int64_t>(width, 1));
  const ScanThreadLimit limit(threads);
  tbb::task_arena arena(ScanThreadLimit::arenaWidth(threads));
  arena.execute([&] {
    FolderRecord* const start[] = {root.get()};
    tbb::parallel_for_each(std::begin(start), std::end(start),
                           [&](FolderRecord* folder, tbb::feeder<FolderRecord*>& feeder) {
                             walk.read(*folder);
                             for (const auto& subfolder : folder->subfolders) {
                               feeder.add(subfolder.get());
                             }
                           });
  });
  if (walk.wasCancelled()) {
    throw vorn::CancellationError{};
  }

  // Replays the sequential walk's order: a folder's own files, then its
  // subfolders from the last listed to the first. Each record is released
  // as soon as it has been visited, so no deep recursion tears the tree down.
  FolderWalkResult result;
  result.fileCount = walk.fileCount();
  result.byteTotal = walk.byteTotal();
  result.skippedEntries = walk.skippedEntries();
  result.unreadablePlaces = walk.takeUnreadablePlaces();
  std::vector<std::unique_ptr<FolderRecord>> stack;
  stack.push_back(std::move(root));
  while (!stack.empty()) {
    std::unique_ptr<FolderRecord> folder = std::move(stack.back());
    stack.pop_back();
    std::move(folder->candidates.begin(), folder->candidates.end(), std::back_inserter(result.candidates));
    std::move(folder->subfolders.begin(), folder->subfolders.end(), std::back_inserter(stack));
  }
  return result;
}

}  // namespace sorvik::duplicates_detail
