#pragma once
// The state shared by every job of one disk scan: the settings all jobs need
// and one lock-protected record of counters, top-level branch bookkeeping,
// the bounded large-file list and the duplicate candidates. It also turns
// that state into progress reports: built under the lock, throttled to one
// per 85 ms (finished top-level branches excepted) and delivered after the
// lock is released, on whichever worker thread built them — so the progress
// callback must be safe to call concurrently from any thread. The files of
// several names met are gathered too, to be charged once the walk is done
// (LinkedFileCharge).

#include "SorvikCore/Models/IndexedDuplicateCandidate.h"
#include "SorvikCore/Models/LargeFileItem.h"
#include "SorvikCore/Models/LinkedFileNames.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Scanner/FolderChangeWatch.h"
#include "SorvikCore/Scanner/LinkedFileCharge.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

using ProgressCallback = std::function<void(const ScanProgress&)>;
// The monotonic clock the throttle reads; tests pass a fake one.
using ScanClock = std::function<std::chrono::steady_clock::time_point()>;

class ScanContext {
 public:
  static constexpr std::chrono::milliseconds progressInterval{85};

  struct MutableState {
    int64_t scannedItems = 0;
    int64_t scannedBytes = 0;
    int64_t skippedEntries = 0;
    int64_t topLevelTotal = 1;
    int64_t topLevelCompleted = 0;
    std::vector<LargeFileItem> largeFiles;
    std::vector<IndexedDuplicateCandidate> dupCandidates;
    std::vector<MetLinkedName> linkedNames;
    std::vector<SummarisedLinks> summarisedLinks;
    std::vector<std::string> unreadableFolders;
    std::chrono::steady_clock::time_point lastEmitTime;
  };

  struct Snapshot {
    int64_t scannedItems = 0;
    int64_t scannedBytes = 0;  // the blocks of the files of several names too
    int64_t skippedEntries = 0;
    // Largest first, at most maxLargeFiles; a file of several names once,
    // with the other names met (all names go when it goes).
    std::vector<LargeFileItem> largeFiles;
    std::vector<IndexedDuplicateCandidate> dupCandidates;
    std::shared_ptr<const LinkedFileNames> linkedFiles;  // null when none was met
    // The folders the scan could not read whole, in no particular order.
    std::vector<std::string> unreadableFolders = {};
    // The blocks of the files of several names, each where it is charged:
    // for the size tree, whose folders left them out.
    std::vector<SizeCharge> linkCharges = {};
  };

  ScanContext(std::optional<dev_t> rootDeviceID, int64_t largeFileThresholdBytes, int maxLargeFiles,
              bool collectDuplicateCandidates, ProgressCallback onProgress,
              vorn::CancellationToken cancellation = {}, ScanClock clock = {});
  ScanContext(const ScanContext&) = delete;
  ScanContext& operator=(const ScanContext&) = delete;

  const std::optional<dev_t> rootDeviceID;
  const int64_t largeFileThresholdBytes;
  const int maxLargeFiles;
  const bool collectDuplicateCandidates;
  // No duplicate candidate is gathered inside a Trash, as the duplicate
  // walks never enter one.
  const TrashFolderRule trashFolders = TrashFolderRule();
  const ProgressCallback onProgress;
  const vorn::CancellationToken cancellation;
  // The scan's walk under the cleanups that change folders meanwhile; none
  // when nothing watches them.
  FolderChangeWatch::Walk* changeWalk = nullptr;

  // Runs `body(state)` under the lock; `body` may return a report to deliver
  // once the lock is released.
  void withState(const std::function<std::optional<ScanProgress>(MutableState&)>& body);

  // A report for `path`, or nothing when there is no callback or, unless
  // forced, when the last report was built less than 85 ms ago. Call with
  // the lock held (inside withState).
  std::optional<ScanProgress> buildProgress(MutableState& state, const std::string& path, bool force);

  void markTopLevelBranchCompleted(const std::string& path);
  // A folder the scan could not read whole (itself, or some of its entries).
  void noteUnreadableFolder(const std::string& path);
  // The files of several names met inside `folder`, measured whole.
  void noteSummarisedLinks(std::string folder, std::vector<BulkDirectoryReader::LinkedFileName> files);
  void flushWorkerBatch(int64_t items, int64_t bytes, int64_t skipped,
                        std::vector<LargeFileItem>& largeFiles,
                        std::vector<IndexedDuplicateCandidate>& dupCandidates,
                        const std::string& currentPath, std::vector<MetLinkedName>* linkedNames = nullptr);
  void setTopLevelTotal(int64_t total);
  // The files of several names are charged here, each to one of its names
  // (LinkedFileCharge), the large files gathered, ordered and cut.
  Snapshot finalizeSnapshot() const;
  // The same snapshot for the scan that ends with it: the lists are moved out
  // rather than copied, leaving the context's lists empty.
  Snapshot takeFinalSnapshot();

  // The estimated completion of a scan with `total` top-level branches of
  // which `completed` are done and `items` counted: within [0.02, 0.98].
  static double estimatedFraction(int64_t total, int64_t completed, int64_t items);

  bool isCancelled() const { return cancellation.isCancelled(); }
  // Throws vorn::CancellationError once the scan is cancelled.
  void checkCancellation() const;

 private:
  void deliver(const std::optional<ScanProgress>& report) const;
  void finishSnapshot(Snapshot& snapshot, std::vector<MetLinkedName> linkedNames,
                      const std::vector<SummarisedLinks>& summarisedLinks) const;

  const ScanClock clock_;
  mutable std::mutex mutex_;
  MutableState state_;
};

// A worker's private batch of counts and findings, handed to the context in
// one locked step. Owned by exactly one worker at a time.
struct WorkerBatchAccumulator {
  int64_t items = 0;
  int64_t bytes = 0;
  int64_t skipped = 0;
  std::vector<LargeFileItem> largeFiles;
  std::vector<IndexedDuplicateCandidate> dupCandidates;
  std::vector<MetLinkedName> linkedNames;

  // Hands everything to the context and empties the batch; a batch holding
  // only bytes is not flushed.
  void flush(ScanContext& context, const std::string& currentPath);
};

}  // namespace sorvik
