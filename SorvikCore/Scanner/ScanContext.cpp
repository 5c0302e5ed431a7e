/*
 * Gathers what the scan's workers find into one record behind a mutex and turns that record into
 * progress reports and a final snapshot. Workers hand in whole batches, and the large-file list is
 * cut back now and then so that it stays bounded. Changes that may yield a report go through
 * withState, which builds it with the lock held and calls the callback after releasing it. A
 * snapshot belongs after the walk: only there are the files of several names charged and the large
 * files put in their last order.
 */
#include "SorvikCore/Scanner/ScanContext.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/DiskTreeFollow.h"
#include "VornKit/Utilities/ForegroundGate.h"

#include <algorithm>
#include <cmath>

namespace sorvik {
namespace {

ScanClock monotonicClock() {
  return [] { return std::chrono::steady_clock::now(); };
}

}  // namespace

ScanContext::ScanContext(std::optional<dev_t> rootDeviceID, int64_t largeFileThresholdBytes,
                         int maxLargeFiles, bool collectDuplicateCandidates,
                         ProgressCallback onProgress, vorn::CancellationToken cancellation,
                         ScanClock clock)
    : rootDeviceID(rootDeviceID),
      largeFileThresholdBytes(largeFileThresholdBytes),
      maxLargeFiles(maxLargeFiles),
      collectDuplicateCandidates(collectDuplicateCandidates),
      onProgress(std::move(onProgress)),
      cancellation(std::move(cancellation)),
      clock_(clock ? std::move(clock) : monotonicClock()) {
  // Counts as the moment of the last report, so the first unforced one comes 85 ms after
  // construction at the earliest.
  state_.lastEmitTime = clock_();
}

// The mutex is not recursive, so `body` must not call withState, setTopLevelTotal or a snapshot
// method. The report is a copy that outlives the lock, so a slow callback holds up only its own
// worker and may itself call the context without a deadlock. Two workers may deliver out of order:
// a later call can carry smaller counts.
void ScanContext::withState(const std::function<std::optional<ScanProgress>(MutableState&)>& body) {
  std::optional<ScanProgress> report;
  {
    std::lock_guard lock(mutex_);
    report = body(state_);
  }
  deliver(report);
}

// Finished branches give the base, and the items counted so far add a share of one branch that
// grows ever more slowly towards 85 %. With 10 branches, 5 done and 35000 items, base is 0.5,
// inBranch 0.1 * 0.632 * 0.85 = 0.054 and the result 0.5 + 0.5 * 0.054 = 0.527. With all branches
// done it still reads 0.98.
double ScanContext::estimatedFraction(int64_t total, int64_t completed, int64_t items) {
  const double t = static_cast<double>(std::max<int64_t>(total, 1));
  const double c = static_cast<double>(completed);
  const double n = static_cast<double>(items);
  const double base = c / t;
  const double inBranch = (1.0 / t) * (1.0 - std::exp(-n / 35000.0)) * 0.85;
  return std::clamp(base + (1.0 - base) * inBranch, 0.02, 0.98);
}

std::optional<ScanProgress> ScanContext::buildProgress(MutableState& state, const std::string& path,
                                                       bool force) {
  if (!onProgress) {
    return std::nullopt;
  }
  const auto now = clock_();
  if (!force && now - state.lastEmitTime < progressInterval) {
    return std::nullopt;
  }
  // Set by forced reports too, so the next unforced one waits a full interval after them.
  state.lastEmitTime = now;
  return ScanProgress{state.scannedItems, state.scannedBytes, path, ScanPhase::scanning,
                      estimatedFraction(state.topLevelTotal, state.topLevelCompleted, state.scannedItems)};
}

void ScanContext::markTopLevelBranchCompleted(const std::string& path) {
  withState([&](MutableState& state) {
    // Capped at the total so that the fraction's base cannot pass 1.
    state.topLevelCompleted = std::min(state.topLevelCompleted + 1, state.topLevelTotal);
    return buildProgress(state, path, true);
  });
}

void ScanContext::setTopLevelTotal(int64_t total) {
  std::lock_guard lock(mutex_);
  state_.topLevelTotal = std::max<int64_t>(1, total);
}

// Moves the elements out of the lists. linkedNames is emptied here, but largeFiles and
// dupCandidates keep their moved-from elements, so a caller that goes on using them must clear
// them first.
void ScanContext::flushWorkerBatch(int64_t items, int64_t bytes, int64_t skipped,
                                   std::vector<LargeFileItem>& largeFiles,
                                   std::vector<IndexedDuplicateCandidate>& dupCandidates,
                                   const std::string& currentPath, std::vector<MetLinkedName>* linkedNames) {
  withState([&](MutableState& state) {
    if (linkedNames != nullptr && !linkedNames->empty()) {
      state.linkedNames.insert(state.linkedNames.end(), std::make_move_iterator(linkedNames->begin()),
                               std::make_move_iterator(linkedNames->end()));
      linkedNames->clear();
    }
    state.scannedItems += items;
    state.scannedBytes = saturatingAdd(state.scannedBytes, bytes);
    state.skippedEntries += skipped;
    if (!largeFiles.empty()) {
      state.largeFiles.insert(state.largeFiles.end(), std::make_move_iterator(largeFiles.begin()),
                              std::make_move_iterator(largeFiles.end()));
      const auto cap = static_cast<size_t>(std::max(maxLargeFiles, 0));
      // Sorting waits until the list holds more than twice the cap, which spreads its cost over
      // many additions: with a cap of 50, a list of 101 is cut to 50. With a cap of 0 or less
      // nothing is kept.
      if (state.largeFiles.size() > 2 * cap) {
        // Ties by path: which files stay does not depend on which job
        // reported first.
        std::sort(state.largeFiles.begin(), state.largeFiles.end(),
                  [](const LargeFileItem& left, const LargeFileItem& right) {
                    if (left.effectiveSize() != right.effectiveSize()) {
                      return left.effectiveSize() > right.effectiveSize();
                    }
                    if (left.logicalSize != right.logicalSize) {
                      return left.logicalSize > right.logicalSize;
                    }
                    return left.url < right.url;
                  });
        state.largeFiles.erase(state.largeFiles.begin() + static_cast<ptrdiff_t>(cap), state.largeFiles.end());
      }
    }
    if (!dupCandidates.empty()) {
      state.dupCandidates.insert(state.dupCandidates.end(),
                                 std::make_move_iterator(dupCandidates.begin()),
                                 std::make_move_iterator(dupCandidates.end()));
    }
    return buildProgress(state, currentPath, false);
  });
}

void ScanContext::noteUnreadableFolder(const std::string& path) {
  withState([&](MutableState& state) -> std::optional<ScanProgress> {
    state.unreadableFolders.push_back(path);
    return std::nullopt;
  });
}

void ScanContext::noteSummarisedLinks(std::string folder, std::vector<BulkDirectoryReader::LinkedFileName> files) {
  if (files.empty()) {
    return;
  }
  withState([&](MutableState& state) -> std::optional<ScanProgress> {
    state.summarisedLinks.push_back({std::move(folder), std::move(files)});
    return std::nullopt;
  });
}

void ScanContext::finishSnapshot(Snapshot& snapshot, std::vector<MetLinkedName> linkedNames,
                                 const std::vector<SummarisedLinks>& summarisedLinks) const {
  LinkedFileCharges charged =
      chargeLinkedFiles(std::move(linkedNames), summarisedLinks, trashPathRule(trashFolders.homeTrashRoot()));
  snapshot.linkedFiles = std::move(charged.linkedFiles);
  snapshot.linkCharges = std::move(charged.charges);
  snapshot.scannedBytes = saturatingAdd(snapshot.scannedBytes, charged.chargedBytes);
  // In the order of their paths: which of a file's names stands for it does
  // not depend on which job reported first.
  std::sort(snapshot.largeFiles.begin(), snapshot.largeFiles.end(),
            [](const LargeFileItem& left, const LargeFileItem& right) { return left.url < right.url; });
  gatherNamesOfOneFile(snapshot.largeFiles, snapshot.linkedFiles.get());
  // Cut after gathering, so that the names of one file take up one place under the cap, not
  // several.
  orderAndCapLargeFiles(snapshot.largeFiles, maxLargeFiles);
}

// Copies the lists and leaves the context as it was, so it can be called again. Workers that
// report meanwhile wait until the charging and sorting are done.
ScanContext::Snapshot ScanContext::finalizeSnapshot() const {
  std::lock_guard lock(mutex_);
  Snapshot snapshot{state_.scannedItems, state_.scannedBytes, state_.skippedEntries, state_.largeFiles,
                    state_.dupCandidates, nullptr, state_.unreadableFolders};
  finishSnapshot(snapshot, state_.linkedNames, state_.summarisedLinks);
  return snapshot;
}

ScanContext::Snapshot ScanContext::takeFinalSnapshot() {
  std::lock_guard lock(mutex_);
  Snapshot snapshot{state_.scannedItems, state_.scannedBytes, state_.skippedEntries,
                    std::move(state_.largeFiles), std::move(state_.dupCandidates), nullptr,
                    std::move(state_.unreadableFolders)};
  std::vector<MetLinkedName> linkedNames = std::move(state_.linkedNames);
  std::vector<SummarisedLinks> summarisedLinks = std::move(state_.summarisedLinks);
  // A moved-from vector holds unspecified contents, so each list is cleared to be surely empty.
  // The counters are left standing.
  state_.unreadableFolders.clear();
  state_.largeFiles.clear();
  state_.dupCandidates.clear();
  state_.linkedNames.clear();
  state_.summarisedLinks.clear();
  finishSnapshot(snapshot, std::move(linkedNames), summarisedLinks);
  return snapshot;
}

void ScanContext::checkCancellation() const {
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  // Between two folders: the window's frame, when one is being drawn,
  // goes first.
  vorn::foregroundGate::waitWhileClosed();
}

void ScanContext::deliver(const std::optional<ScanProgress>& report) const {
  if (report && onProgress) {
    onProgress(*report);
  }
}

void WorkerBatchAccumulator::flush(ScanContext& context, const std::string& currentPath) {
  if (items <= 0 && skipped <= 0 && largeFiles.empty() && dupCandidates.empty() && linkedNames.empty()) {
    return;
  }
  context.flushWorkerBatch(items, bytes, skipped, largeFiles, dupCandidates, currentPath, &linkedNames);
  // linkedNames is not cleared here because flushWorkerBatch has already emptied it through the
  // pointer.
  items = 0;
  bytes = 0;
  skipped = 0;
  largeFiles.clear();
  dupCandidates.clear();
}

}  // namespace sorvik
