/*
 * Walks the folders below the scanned root and builds a record for each, adding sizes up from the
 * bottom. readFolder lists a folder, its subfolders are scanned, and assemble joins both into the
 * folder's record. Near the root, scanDirectoryParallel spreads subfolders over TBB tasks through
 * childJob; scanDirectorySync goes on in one thread, and scanOpaqueFolderFast sums up a folder
 * without records for its contents. Counts and findings reach the shared ScanContext in batches or
 * directly. A folder's listing and its open directory must outlive the scan of its subfolders.
 */
#include "SorvikCore/Scanner/ScanTraversal.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/IndexedDuplicateCandidate.h"
#include "SorvikCore/Platform/SharedExtents.h"

#include "VornKit/Utilities/ThreadSanitizerHandOff.h"

#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>

namespace sorvik {
namespace {

// A batch is handed on when it holds more than this. Folders count too: starting from an empty
// batch, a folder of 511 small files makes 512 items and is flushed, one of 510 makes 511 and
// waits.
constexpr int64_t flushItemThreshold = 511;

}  // namespace

std::optional<Date> dateFromInterval(const std::optional<double>& secondsSince1970) {
  if (!secondsSince1970) {
    return std::nullopt;
  }
  return vorn::dateFromTimeInterval(*secondsSince1970);
}

// Lists one folder and sorts its entries into subfolders still to be scanned and records of files,
// adding up the files' sizes on the way. `opened` belongs to the caller because it is needed after
// the return: the scans of the subfolders get it as their parent.
ScanTraversal::FolderListing ScanTraversal::readFolder(const std::string& path, std::string_view name,
                                                       bool insideBuildArtifact, BulkReadBuffer& buffer,
                                                       std::optional<dev_t> boundaryDevice,
                                                       const OpenDirectory* parent, OpenDirectory& opened) const {
  FolderListing listing;
  // A file's path is made only for the few lists that keep one.
  listing.entries = BulkDirectoryReader::openAndReadRawEntries(parent, path, buffer, boundaryDevice, listing.skipped,
                                                               opened, BulkDirectoryReader::EntryPaths::foldersOnly);

  // A pass of its own, since these marker files bear on which subfolders are compact and the
  // reader may list a subfolder before them. A single pass would judge such a subfolder too early.
  bool hasCargoToml = false, hasPodfile = false, hasComposerJson = false;
  size_t folderCount = 0;
  for (const RawBulkEntry& entry : listing.entries) {
    hasCargoToml = hasCargoToml || entry.name == "Cargo.toml";
    hasPodfile = hasPodfile || entry.name == "Podfile";
    hasComposerJson = hasComposerJson || entry.name == "composer.json";
    folderCount += entry.isDirectory ? 1 : 0;
  }
  listing.subfolders.reserve(folderCount);
  listing.files.reserve(listing.entries.size() - folderCount);
  const auto pathOf = [&path](const RawBulkEntry& entry) { return BulkDirectoryReader::entryPath(path, entry.name); };
  // Handed down through insideBuildArtifact below, so once a folder is left out of the duplicate
  // search, so is the whole tree under it.
  const bool skipsDuplicates =
      insideBuildArtifact || FastBulkDiskScanner::shouldSkipDuplicatesInFolder(name);
  const bool collectsDuplicates = context_.collectDuplicateCandidates && !skipsDuplicates;

  // The entries stay where they are: the file records name them in place
  // until the folder's record copies the names of those it keeps.
  for (RawBulkEntry& entry : listing.entries) {
    // Left out without a record, a size or a mark of being skipped. The walk thus neither follows
    // a link, which could lead it in a circle, nor leaves for another mounted file system.
    if (entry.isSymbolicLink || entry.isMountPointOrFirmlink) {
      continue;
    }
    if (entry.isDirectory) {
      Subfolder subfolder;
      subfolder.isCompact =
          scanner_.compactBuildFolders() &&
          FastBulkDiskScanner::isCompactOpaqueFolder(entry.name, hasCargoToml, hasPodfile, hasComposerJson);
      subfolder.insideBuildArtifact = skipsDuplicates || subfolder.isCompact ||
                                      FastBulkDiskScanner::shouldSkipDuplicatesInFolder(entry.name) ||
                                      (context_.collectDuplicateCandidates && context_.trashFolders.isTrash(entry.path));
      // Moved last, because the tests above still read the entry's name and path. File entries are
      // not moved, as their records point at the names.
      subfolder.entry = std::move(entry);
      listing.subfolders.push_back(std::move(subfolder));
      continue;
    }
    if (!entry.isRegularFile) {
      continue;
    }
    // A file of several names takes its blocks once: the first name the scan
    // meets carries them, every other name only its length. Its large-file
    // item and duplicate candidate still carry what the file itself reports.
    const bool metBefore =
        entry.linkCount > 1 && entry.deviceID && !context_.hardLinks.claim(*entry.deviceID, entry.inode);
    const int64_t allocated = metBefore ? 0 : entry.allocatedSize;
    listing.fileAllocated = saturatingAdd(listing.fileAllocated, allocated);
    listing.fileLogical = saturatingAdd(listing.fileLogical, entry.logicalSize);
    listing.fileCount += 1;
    const std::optional<Date> date = dateFromInterval(entry.modificationTimeInterval);
    if (isLargeFile(entry.allocatedSize, context_.largeFileThresholdBytes)) {
      listing.largeFiles.emplace_back(pathOf(entry), entry.name, entry.allocatedSize, entry.logicalSize, date);
      // What moving it frees leaves out the data it shares with other files:
      // asked of the few large files only, the tree's sizes stay as listed.
      if (opened.isOpen() && entry.deviceID && mayShareExtents(opened.descriptor())) {
        for (const ExtentRange& extent : sharedExtentsOf(opened.descriptor(), entry.name.c_str())) {
          listing.largeFiles.back().sharedExtents.push_back(
              {*entry.deviceID, entry.inode, extent.physical, extent.length});
        }
      }
    }
    if (collectsDuplicates && entry.logicalSize >= scanner_.duplicateMinimumBytes() &&
        !liesInNoBlock(entry.logicalSize, entry.allocatedSize) &&
        !FastBulkDiskScanner::isIgnoredDuplicateFilename(entry.name)) {
      listing.dupCandidates.push_back({pathOf(entry), entry.logicalSize, entry.modificationTimeInterval});
    }
    listing.files.push_back(DiskTreeBuilder::pendingFile(entry.name, allocated, entry.logicalSize, date));
    if (entry.linkCount > 1) {
      listing.holdsLinkedFile = true;
      listing.files.back().set(DiskNodeRecord::linkedFileBelow, true);
      // Device and inode together tell which file a name belongs to. Without a device number the
      // name is flagged in the tree but not handed on.
      if (entry.deviceID) {
        listing.linkedNames.push_back({*entry.deviceID, entry.inode, entry.linkCount, entry.allocatedSize,
                                       entry.logicalSize, pathOf(entry), !metBefore});
      }
    }
  }
  return listing;
}

DiskNodeRecord ScanTraversal::assemble(std::string_view name, std::optional<Date> modificationDate,
                                       FolderListing& listing, std::vector<DiskNodeRecord> subfolderNodes) const {
  int64_t allocated = listing.fileAllocated;
  int64_t logical = listing.fileLogical;
  int64_t files = listing.fileCount;
  for (const DiskNodeRecord& child : subfolderNodes) {
    allocated = saturatingAdd(allocated, child.allocatedSize);
    logical = saturatingAdd(logical, child.logicalSize);
    files += child.fileCount;
  }
  std::vector<DiskNodeRecord> children = std::move(subfolderNodes);
  const std::vector<DiskNodeRecord> keptFiles = scanner_.pruneDirectFilesIfNeeded(std::move(listing.files));
  children.insert(children.end(), keptFiles.begin(), keptFiles.end());
  sortRecords(children);
  DiskNodeRecord folder = builder_.folder(name, allocated, logical, files, modificationDate, children);
  // A folder that could not be opened, or whose listing broke off or held
  // entries that could not be examined, is marked rather than shown as if
  // it were complete (or empty).
  folder.set(DiskNodeRecord::unreadable, listing.skipped > 0);
  // Also when the file is one of those a crowded folder leaves out.
  if (listing.holdsLinkedFile) {
    folder.set(DiskNodeRecord::linkedFileBelow, true);
  }
  return folder;
}

DiskNodeRecord ScanTraversal::scanDirectoryParallel(const std::string& path, std::string_view name,
                                                    std::optional<Date> modificationDate, int depth,
                                                    int concurrencyBudget, bool insideBuildArtifact,
                                                    std::optional<dev_t> boundaryDevice,
                                                    const OpenDirectory* parent) {
  context_.checkCancellation();
  BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
  OpenDirectory folder;
  FolderListing listing = readFolder(path, name, insideBuildArtifact, *buffer, boundaryDevice, parent, folder);
  if (listing.skipped > 0) {
    context_.noteUnreadableFolder(path);
  }
  const size_t subfolderCount = listing.subfolders.size();
  if (depth == 0) {
    // Must come before a subfolder is scanned, since the count of finished branches is capped at
    // this total.
    context_.setTopLevelTotal(static_cast<int64_t>(std::max<size_t>(1, subfolderCount)));
  }
  // The folder is an item beside its files, so 3 files make 4 items. The call moves the lists of
  // findings out but leaves the totals, file records and entries that assemble needs. Made before
  // the descent, it lets progress show while the subfolders are still being read.
  context_.flushWorkerBatch(listing.fileCount + 1,
                            listing.fileAllocated >= 1 ? listing.fileAllocated : listing.fileLogical,
                            listing.skipped, listing.largeFiles, listing.dupCandidates, path, &listing.linkedNames);

  std::vector<DiskNodeRecord> subfolderNodes;
  subfolderNodes.reserve(subfolderCount);
  const SubfolderPlan plan = FastBulkDiskScanner::planSubfolders(depth, concurrencyBudget, subfolderCount);

  switch (plan.mode) {
    case SubfolderPlan::Mode::fanOut: {
      // A window of `lanes` workers, each taking the next subfolder in reader
      // order when it finishes one; waiting lets this thread run other jobs.
      std::vector<std::optional<DiskNodeRecord>> results(subfolderCount);
      std::atomic<size_t> next{0};
      tbb::task_group group;
      // The lanes hold references to this function's locals, so it must not be left before
      // group.wait() has seen them end.
      const auto lane = [&] {
        vorn::threadSanitizer::acquired(&next);
        // fetch_add gives each index to exactly one lane. With 10 subfolders and 4 lanes, the
        // first four draws are 0 to 3 and the next lane to finish takes 4; a lane that draws 10 or
        // more ends.
        for (size_t index = next.fetch_add(1); index < subfolderCount; index = next.fetch_add(1)) {
          results[index] = childJob(listing.subfolders[index], plan.childBudget, depth, boundaryDevice, &folder);
          vorn::threadSanitizer::released(&results);
          if (depth == 0) {
            context_.markTopLevelBranchCompleted(listing.subfolders[index].entry.path);
          }
        }
      };
      // These marks tell ThreadSanitizer of the hand-offs between this thread and the lanes: &next
      // for the work going out, &results for the records coming back.
      vorn::threadSanitizer::released(&next);
      for (int started = 0; started < plan.lanes; ++started) {
        group.run(lane);
      }
      // Rethrows a cancellation once every lane has ended. A group cancelled
      // from outside (a sibling job failed) returns with jobs never run.
      const tbb::task_group_status status = group.wait();
      vorn::threadSanitizer::acquired(&results);
      if (status == tbb::task_group_status::canceled ||
          std::any_of(results.begin(), results.end(), [](const auto& result) { return !result; })) {
        throw vorn::CancellationError{};
      }
      for (auto& result : results) {
        subfolderNodes.push_back(*result);
      }
      break;
    }
    // With one subfolder there is nothing to share, so the descent stays in this thread and passes
    // on the whole budget: a chain of lone folders entered with 8 still has 8 where it branches.
    // front() needs an element, so the plan must not choose this mode for an empty list.
    case SubfolderPlan::Mode::singleDescent: {
      const Subfolder& only = listing.subfolders.front();
      const std::optional<Date> date = dateFromInterval(only.entry.modificationTimeInterval);
      if (only.isCompact) {
        subfolderNodes.push_back(
            scanOpaqueFolderFast(only.entry.path, only.entry.name, date, &*buffer, boundaryDevice, &folder));
      } else {
        subfolderNodes.push_back(scanDirectoryParallel(only.entry.path, only.entry.name, date, depth + 1,
                                                       concurrencyBudget, only.insideBuildArtifact,
                                                       boundaryDevice, &folder));
      }
      if (depth == 0) {
        context_.markTopLevelBranchCompleted(only.entry.path);
      }
      break;
    }
    case SubfolderPlan::Mode::sequential: {
      WorkerBatchAccumulator batch;
      for (const Subfolder& subfolder : listing.subfolders) {
        context_.checkCancellation();
        const std::optional<Date> date = dateFromInterval(subfolder.entry.modificationTimeInterval);
        if (subfolder.isCompact) {
          subfolderNodes.push_back(scanOpaqueFolderFast(subfolder.entry.path, subfolder.entry.name, date,
                                                        nullptr, boundaryDevice, &folder));
        } else {
          subfolderNodes.push_back(scanDirectorySync(subfolder.entry.path, subfolder.entry.name, date,
                                                     subfolder.insideBuildArtifact, *buffer, batch,
                                                     boundaryDevice, &folder, depth + 1));
        }
        if (depth == 0) {
          // Flushed before the branch is marked, so the forced report that follows includes the
          // branch's counts.
          batch.flush(context_, subfolder.entry.path);
          context_.markTopLevelBranchCompleted(subfolder.entry.path);
        }
      }
      // Sends on what stayed below the threshold; without it those counts and findings would be
      // lost.
      batch.flush(context_, path);
      break;
    }
  }
  return assemble(name, modificationDate, listing, std::move(subfolderNodes));
}

// Chooses how a fanned-out subfolder is scanned: a compact one is summed up, another goes on in
// parallel while its budget is above 1 and the parent's depth below 3, and the rest run in one
// thread. With a parent at depth 2 and a budget of 4 it is scanned in parallel at depth 3;
// subfolders fanned out from there are not.
DiskNodeRecord ScanTraversal::childJob(const Subfolder& subfolder, int childBudget, int parentDepth,
                                       std::optional<dev_t> boundaryDevice, const OpenDirectory* parent) {
  const RawBulkEntry& entry = subfolder.entry;
  const std::optional<Date> date = dateFromInterval(entry.modificationTimeInterval);
  if (subfolder.isCompact) {
    return scanOpaqueFolderFast(entry.path, entry.name, date, nullptr, boundaryDevice, parent);
  }
  if (childBudget > 1 && parentDepth < 3) {
    return scanDirectoryParallel(entry.path, entry.name, date, parentDepth + 1, childBudget,
                                 subfolder.insideBuildArtifact, boundaryDevice, parent);
  }
  // Sibling jobs may run at the same time on other threads, so each takes a buffer and a batch of
  // its own, used without a lock.
  BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
  WorkerBatchAccumulator batch;
  const DiskNodeRecord node = scanDirectorySync(entry.path, entry.name, date, subfolder.insideBuildArtifact,
                                                *buffer, batch, boundaryDevice, parent, parentDepth + 1);
  batch.flush(context_, entry.path);
  return node;
}

// Scans a folder and what lies below it in the calling thread, adding to the caller's batch. It
// may flush that batch on the way, but the caller must flush what is left. `scratch` is used again
// for the subfolders, so nothing after the descent may rely on what it held; the listing keeps its
// own strings.
DiskNodeRecord ScanTraversal::scanDirectorySync(const std::string& path, std::string_view name,
                                                std::optional<Date> modificationDate, bool insideBuildArtifact,
                                                BulkReadBuffer& scratch, WorkerBatchAccumulator& batch,
                                                std::optional<dev_t> boundaryDevice, const OpenDirectory* parent,
                                                int level) {
  context_.checkCancellation();
  OpenDirectory folder;
  FolderListing listing = readFolder(path, name, insideBuildArtifact, scratch, boundaryDevice, parent, folder);
  if (listing.skipped > 0) {
    context_.noteUnreadableFolder(path);
  }
  batch.skipped += listing.skipped;
  batch.items += listing.fileCount;
  batch.bytes = saturatingAdd(batch.bytes, listing.fileAllocated);
  batch.largeFiles.insert(batch.largeFiles.end(), std::make_move_iterator(listing.largeFiles.begin()),
                          std::make_move_iterator(listing.largeFiles.end()));
  batch.dupCandidates.insert(batch.dupCandidates.end(),
                             std::make_move_iterator(listing.dupCandidates.begin()),
                             std::make_move_iterator(listing.dupCandidates.end()));
  batch.linkedNames.insert(batch.linkedNames.end(), std::make_move_iterator(listing.linkedNames.begin()),
                           std::make_move_iterator(listing.linkedNames.end()));

  std::vector<DiskNodeRecord> subfolderNodes;
  subfolderNodes.reserve(listing.subfolders.size());
  for (const Subfolder& subfolder : listing.subfolders) {
    const std::optional<Date> date = dateFromInterval(subfolder.entry.modificationTimeInterval);
    // At the deepest level a subfolder is summed up instead of walked. Each level of this
    // recursion takes stack and keeps its directory open, so the limit bounds both.
    if (subfolder.isCompact || level >= deepestWalkedLevel) {
      subfolderNodes.push_back(scanOpaqueFolderFast(subfolder.entry.path, subfolder.entry.name, date, &scratch,
                                                    boundaryDevice, &folder));
    } else {
      subfolderNodes.push_back(scanDirectorySync(subfolder.entry.path, subfolder.entry.name, date,
                                                 subfolder.insideBuildArtifact, scratch, batch, boundaryDevice,
                                                 &folder, level + 1));
    }
  }

  batch.items += 1;
  // A large file sends the batch on at once, however few items it holds. linkedNames triggers no
  // flush by itself and goes with the next one.
  if (batch.items > flushItemThreshold || !batch.largeFiles.empty() ||
      batch.dupCandidates.size() > static_cast<size_t>(flushItemThreshold)) {
    batch.flush(context_, path);
  }
  return assemble(name, modificationDate, listing, std::move(subfolderNodes));
}

// Sums up a whole subtree into one record without children. Its counts go to the context straight
// from the callback, so a caller must not add them to a batch as well, or they would count twice.
// The caller may lend a buffer; with null, one is leased for the call.
DiskNodeRecord ScanTraversal::scanOpaqueFolderFast(const std::string& path, std::string_view name,
                                                   std::optional<Date> fallbackModificationDate,
                                                   BulkReadBuffer* scratch, std::optional<dev_t> boundaryDevice,
                                                   const OpenDirectory* parent) {
  std::optional<BulkReadBufferPool::Lease> lease;
  if (scratch == nullptr) {
    lease.emplace(BulkReadBufferPool::shared());
    scratch = &**lease;
  }
  static const OpenDirectory noParent;
  const DirectorySizeSummary summary = BulkDirectoryReader::fastAggregateSubtreeWithOpenAt(
      parent != nullptr ? *parent : noParent, path, boundaryDevice, *scratch, context_.cancellation,
      [&](int64_t items, int64_t bytes) {
        // These figures are added on, so the callback must be given what is new since its last
        // call, not running totals.
        context_.withState([&](ScanContext::MutableState& state) {
          state.scannedItems += items;
          state.scannedBytes = saturatingAdd(state.scannedBytes, bytes);
          return context_.buildProgress(state, path, false);
        });
      },
      &context_.hardLinks);
  if (summary.skippedEntries > 0) {
    // Recorded under this folder's own path, even when what could not be read lies deeper, since
    // nothing inside has a record.
    context_.withState([&](ScanContext::MutableState& state) -> std::optional<ScanProgress> {
      state.skippedEntries += summary.skippedEntries;
      state.unreadableFolders.push_back(path);
      return std::nullopt;
    });
  }
  // The newest date the summary found wins; the folder's own is used only when the summary has
  // none.
  DiskNodeRecord folder =
      builder_.folder(name, summary.allocatedSize, summary.logicalSize, summary.fileCount,
                      summary.latestModificationDate ? summary.latestModificationDate : fallbackModificationDate, {});
  folder.set(DiskNodeRecord::unreadable, summary.skippedEntries > 0);
  folder.set(DiskNodeRecord::linkedFileBelow, summary.linkedFileNames > 0);
  return folder;
}

}  // namespace sorvik
