#include "SorvikCore/Duplicates/DuplicateFolderWalk.h"

#include "SorvikCore/Duplicates/DuplicateProgressClock.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/BulkReadBufferPool.h"

#include <tbb/parallel_for_each.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace sorvik::duplicates_detail {
namespace {

constexpr int64_t reportEveryFiles = 256;

// One listed folder: its candidates in listing order and its subfolders in
// the order a sequential walk would push them.
struct FolderRecord {
  explicit FolderRecord(std::string path) : path(std::move(path)) {}
  std::string path;
  std::vector<FileEntryMeta> candidates;
  std::vector<std::unique_ptr<FolderRecord>> subfolders;
};

class ParallelFolderWalk {
 public:
  ParallelFolderWalk(const DuplicateFolderRules& rules, int64_t minimumFileSize,
                     const std::function<void(const ScanProgress&)>& onProgress,
                     const vorn::CancellationToken& cancellation, std::optional<dev_t> rootDevice)
      : rules_(rules),
        minimumFileSize_(minimumFileSize),
        onProgress_(onProgress),
        cancellation_(cancellation),
        rootDevice_(rootDevice) {}

  void read(FolderRecord& folder) {
    if (cancelled_.load(std::memory_order_relaxed)) {
      return;
    }
    if (cancellation_.isCancelled()) {
      cancelled_.store(true, std::memory_order_relaxed);
      return;
    }
    int64_t skipped = 0;  // unreadable entries are simply not there
    std::vector<RawBulkEntry> entries = BulkReadBufferPool::shared().withBuffer([&](BulkReadBuffer& buffer) {
      return BulkDirectoryReader::readRawEntries(folder.path, buffer, rootDevice_, skipped);
    });
    countFiles(entries);

    const auto& junkNames = DuplicateFolderRules::ignoredJunkFilenames();
    for (RawBulkEntry& entry : entries) {
      if (entry.isSymbolicLink || entry.isMountPointOrFirmlink) {
        continue;
      }
      if (entry.isDirectory) {
        if (!rules_.excludesFolder(entry.name)) {
          folder.subfolders.push_back(std::make_unique<FolderRecord>(std::move(entry.path)));
        }
      } else if (entry.isRegularFile && entry.logicalSize >= minimumFileSize_ &&
                 !junkNames.contains(entry.name)) {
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

 private:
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

  const DuplicateFolderRules& rules_;
  const int64_t minimumFileSize_;
  const std::function<void(const ScanProgress&)>& onProgress_;
  const vorn::CancellationToken& cancellation_;
  const std::optional<dev_t> rootDevice_;
  std::atomic<bool> cancelled_{false};

  std::mutex countLock_;  // guards the three below
  int64_t fileCount_ = 0;
  int64_t byteTotal_ = 0;
  DuplicateProgressClock clock_;
};

}  // namespace

FolderWalkResult walkFolderForCandidates(const std::string& rootPath, const DuplicateFolderRules& rules,
                                         int64_t minimumFileSize,
                                         const std::function<void(const ScanProgress&)>& onProgress,
                                         const vorn::CancellationToken& cancellation, int64_t width) {
  ParallelFolderWalk walk(rules, minimumFileSize, onProgress, cancellation,
                          BulkDirectoryReader::deviceID(rootPath));
  auto root = std::make_unique<FolderRecord>(rootPath);

  tbb::task_arena arena(static_cast<int>(std::max<int64_t>(width, 1)));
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
