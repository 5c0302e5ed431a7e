/*
 * Turns one root path or several into a DiskScanResult. scan() resolves and examines its root,
 * runs a ScanTraversal in a task arena of its own and hands the record it gets to finish(), which
 * charges files with several names, builds the node tree and collects the unreadable places.
 * scanClusters() sends several roots through one shared context, builder and traversal, then joins
 * their records under a synthetic root. In both, the walk must be over before finish() takes the
 * context's final snapshot. The static folder rules and budget functions keep no state and can be
 * called on their own.
 */
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/DiskNodePaths.h"
#include "SorvikCore/Models/DiskTreeBuilder.h"
#include "SorvikCore/Models/ScanThreadLimit.h"
#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Scanner/ScanTraversal.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/ThreadSanitizerHandOff.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace sorvik {
namespace {

constexpr std::array<std::string_view, 13> alwaysCompactFolders{
    "node_modules", ".git", ".hg", ".svn", ".build", "DerivedData", ".venv",
    ".next", ".nuxt", ".gradle", "__pycache__", ".turbo", ".parcel-cache"};

constexpr std::array<std::string_view, 3> ignoredDuplicateFilenames{".DS_Store", "Thumbs.db", "desktop.ini"};

constexpr std::array<std::string_view, 4> bundleSuffixes{".app", ".photoslibrary", ".framework", ".xcarchive"};

// pruneDirectFilesIfNeeded keeps files of at least this size even beyond the per-folder cap.
constexpr int64_t largeKeptFileBytes = 1'048'576;

// What is known of a root before its walk. The device and the date stay empty when the root cannot
// be examined; the scan then goes on with the path alone.
struct ScanRoot {
  std::string path;
  std::optional<dev_t> device;
  std::optional<Date> modificationDate;
  // Stays 0 for a root that is not a directory.
  int64_t ownBytes = 0;  // its own blocks
};

// The standardised root, resolved when it is itself a symbolic link (only
// the root: links inside are never followed), with its device and date.
ScanRoot examineRoot(const std::string& url) {
  ScanRoot root{FastBulkDiskScanner::resolvedRootPath(url), std::nullopt, std::nullopt};
  struct stat info {};
  // The path is already resolved, so for a link that could be followed this describes the folder
  // it leads to. A failure is not reported here.
  if (DirectorySystemCalls::current().statPath(root.path.c_str(), info) == 0) {
    root.device = info.st_dev;
    if (S_ISDIR(info.st_mode)) {
      // st_blocks counts units of 512 bytes whatever the volume's own block size, so 8 blocks make
      // 4096 bytes. A negative count is taken as 0.
      root.ownBytes = static_cast<int64_t>(std::max<blkcnt_t>(0, info.st_blocks)) * 512;
    }
    root.modificationDate = Date(std::chrono::duration_cast<Date::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  }
  return root;
}

// A path without a last component, such as the top of the file system, is named "/" so that the
// root node has a name.
std::string rootName(const std::string& path) {
  const std::string_view last = vorn::lastPathComponent(path);
  return last.empty() ? std::string("/") : std::string(last);
}

// Scan jobs spend most of their time in the kernel, so a scan runs as many
// of them at once as its concurrency allows, on the threads of an arena of
// its own, also where that is more threads than processors; a stricter limit
// set elsewhere in the process still holds.
template <typename Work>
auto inScanArena(int concurrency, Work&& work) {
  const size_t wanted = static_cast<size_t>(concurrency);
  // A named local, so it stays in place until execute() has returned or thrown.
  const ScanThreadLimit limit(wanted);
  tbb::task_arena arena(ScanThreadLimit::arenaWidth(wanted));
  // execute() returns only when the work is done and passes on its exception, so the work may
  // capture the caller's locals by reference.
  return arena.execute(std::forward<Work>(work));
}

// Measured on the steady clock, so a change of the system time during a scan does not distort the
// duration.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The tree the walk built, rooted at `root` at `path` (with an id of its
// own when given), with the files of several names charged, and the rest of
// the result.
DiskScanResult finish(DiskTreeBuilder& builder, const DiskNodeRecord& root, const std::string& path,
                      std::optional<std::string_view> id, ScanContext& context, const ProgressCallback& onProgress,
                      std::chrono::steady_clock::time_point start) {
  ScanContext::Snapshot snapshot = context.takeFinalSnapshot();
  // What a file with several names is charged is known only once the whole walk is over. The
  // charges must therefore go into the records before builder.finish() turns them into nodes.
  const DiskNodeRecord charged = builder.charging(root, path, std::move(snapshot.linkCharges));
  DiskNode tree = builder.finish(charged, path, id);
  if (onProgress) {
    onProgress(ScanProgress{snapshot.scannedItems, snapshot.scannedBytes, path, ScanPhase::completed, 1.0});
  }
  std::vector<UnreadablePlace> unreadable;
  for (const std::string& folder : snapshot.unreadableFolders) {
    // A folder for which placeFor gives nothing is left out of the list.
    if (std::optional<UnreadablePlace> place = UnreadablePlaceNotes::placeFor(folder, 0)) {
      unreadable.push_back(std::move(*place));
    }
  }
  UnreadablePlaceNotes::sortAndMerge(unreadable);
  // The initialisers in braces run from left to right, and the tree is already built, so the time
  // taken includes the work of this function and not just the walk.
  return DiskScanResult{std::move(tree),          std::move(snapshot.largeFiles),
                        std::move(snapshot.dupCandidates), snapshot.skippedEntries,
                        secondsSince(start),       std::move(snapshot.linkedFiles),
                        std::move(unreadable)};
}

}  // namespace

// Raises settings that are too low instead of refusing them: at least 1 job, 16 direct files per
// folder and 1 byte for duplicates. The large-file threshold and count are stored as given.
FastBulkDiskScanner::FastBulkDiskScanner(int64_t largeFileThresholdBytes, int maxLargeFiles,
                                         int maxConcurrency, bool compactBuildFolders,
                                         int maxDirectFilesPerFolder, bool collectDuplicateCandidates,
                                         int64_t duplicateMinimumBytes)
    : largeFileThresholdBytes_(largeFileThresholdBytes),
      maxLargeFiles_(maxLargeFiles),
      maxConcurrency_(std::max(1, maxConcurrency)),
      compactBuildFolders_(compactBuildFolders),
      maxDirectFilesPerFolder_(std::max(16, maxDirectFilesPerFolder)),
      collectDuplicateCandidates_(collectDuplicateCandidates),
      duplicateMinimumBytes_(std::max<int64_t>(1, duplicateMinimumBytes)) {}

int FastBulkDiskScanner::defaultConcurrency() {
  // hardware_concurrency() may return 0 when the number is unknown; that counts as one processor.
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Twice the processors, held between 4 and 16: 1 processor gives 4, 6 give 12 and 12 give 16.
  return std::min(16, std::max(4, 2 * processors));
}

// Compares the whole name and its case: "DerivedData" matches, "deriveddata" does not.
bool FastBulkDiskScanner::isAlwaysCompactFolder(std::string_view name) {
  return std::find(alwaysCompactFolders.begin(), alwaysCompactFolders.end(), name) !=
         alwaysCompactFolders.end();
}

// The flags describe what lies beside the folder, so a caller must have seen all of its siblings
// before it asks. A "vendor" folder without a composer.json is walked like any other.
bool FastBulkDiskScanner::isCompactOpaqueFolder(std::string_view name, bool hasCargoToml, bool hasPodfile,
                                                bool hasComposerJson) {
  return isAlwaysCompactFolder(name) || (name == "target" && hasCargoToml) ||
         (name == "Pods" && hasPodfile) || (name == "vendor" && hasComposerJson);
}

// Wider than isCompactOpaqueFolder: "Pods", "vendor" and "target" count by name alone, without the
// file beside them, and so does a name that ends in a bundle suffix, such as "Notes.app".
bool FastBulkDiskScanner::shouldSkipDuplicatesInFolder(std::string_view name) {
  if (isAlwaysCompactFolder(name) || name == "Pods" || name == "vendor" || name == "target") {
    return true;
  }
  return std::any_of(bundleSuffixes.begin(), bundleSuffixes.end(), [&](std::string_view suffix) {
    // The length is checked first, because for a name shorter than the suffix the subtraction
    // would wrap around and substr would throw.
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
  });
}

bool FastBulkDiskScanner::isIgnoredDuplicateFilename(std::string_view name) {
  return std::find(ignoredDuplicateFilenames.begin(), ignoredDuplicateFilenames.end(), name) !=
         ignoredDuplicateFilenames.end();
}

// Traced with a budget of 16 and ten subfolders on each level: depth 0 runs 10 lanes and hands
// each child 5, depth 1 runs 5 lanes and hands on 2, depths 2 and 3 run 2 lanes each, and depth 4
// is sequential. A budget of 1 or a folder without subfolders is sequential at any depth.
SubfolderPlan FastBulkDiskScanner::planSubfolders(int depth, int budget, size_t subfolderCount) {
  // Capped before the cast so that a huge count cannot overflow an int.
  const int count = static_cast<int>(std::min<size_t>(subfolderCount, 1'000'000'000));
  if (depth <= 3 && budget >= 2 && count >= 2) {
    int childBudget = 1;
    // Depth 3 is the last level that fans out, so its children keep the budget of 1, which makes
    // them sequential.
    if (depth < 3) {
      if (count < 4) {
        // Two or three subfolders share the budget by their number: 16 over 3 gives 5 each. The
        // floor of 2 lets the children fan out in turn, so their budgets may add up to more than
        // the parent's: 4 over 3 gives 2 each.
        childBudget = std::max(2, budget / count);
      } else {
        // From four subfolders on, each child gets a third, however many there are. Below 6 a
        // third would be 1 or less and would end the fan-out early, so 2 is used.
        childBudget = budget < 6 ? 2 : budget / 3;
      }
    }
    return {SubfolderPlan::Mode::fanOut, std::min(count, budget), childBudget};
  }
  // A lone subfolder takes over the whole budget, so a chain of single folders near the root does
  // not use it up before the tree branches.
  if (depth <= 2 && budget >= 2 && count == 1) {
    return {SubfolderPlan::Mode::singleDescent, 1, budget};
  }
  return {SubfolderPlan::Mode::sequential, 1, 1};
}

// Up to four folders divide the concurrency, more get a quarter of it, and none gets less than 2.
// With 16 jobs, 2 folders get 8 each and 10 folders get 4 each. A count of 0 is taken as 1, which
// keeps the division valid.
int FastBulkDiskScanner::clusterBudget(size_t folderCount, int maxConcurrency) {
  const int count = static_cast<int>(std::min<size_t>(std::max<size_t>(folderCount, 1), 1'000'000));
  return count < 5 ? std::max(2, maxConcurrency / count) : std::max(2, maxConcurrency / 4);
}

std::string FastBulkDiskScanner::resolvedRootPath(const std::string& url) {
  std::string path = vorn::standardizedPath(url);
  struct stat info {};
  if (DirectorySystemCalls::current().statPath(path.c_str(), info) == 0 && S_ISLNK(info.st_mode)) {
    // A link that cannot be resolved keeps its standardised path.
    if (std::optional<std::string> resolved = vorn::realPath(path)) {
      path = std::move(*resolved);
    }
  }
  return path;
}

std::vector<DiskNodeRecord> FastBulkDiskScanner::pruneDirectFilesIfNeeded(std::vector<DiskNodeRecord> files) const {
  const auto cap = static_cast<size_t>(maxDirectFilesPerFolder_);
  if (files.size() <= cap) {
    // A list within the cap comes back in the order it arrived, without sorting.
    return files;
  }
  sortRecords(files);
  size_t kept = cap;
  // Relies on the sort above: with the largest first, the first file under 1 MiB ends the search.
  // With a cap of 16 and 20 files, 18 of them of 1 MiB or more, 18 are kept.
  while (kept < files.size() && files[kept].effectiveSize() >= largeKeptFileBytes) {
    ++kept;
  }
  files.erase(files.begin() + static_cast<ptrdiff_t>(kept), files.end());
  return files;
}

DiskScanResult FastBulkDiskScanner::scan(const std::string& rootURL, const ProgressCallback& onProgress,
                                         const vorn::CancellationToken& cancellation, const ScanClock& clock,
                                         FolderChangeWatch::Walk* changeWalk) const {
  const auto start = std::chrono::steady_clock::now();
  const ScanRoot root = examineRoot(rootURL);
  ScanContext context(root.device, largeFileThresholdBytes_, maxLargeFiles_, collectDuplicateCandidates_,
                      onProgress, cancellation, clock);
  context.changeWalk = changeWalk;
  DiskTreeBuilder builder;
  ScanTraversal traversal(*this, context, builder);
  const std::string name = rootName(root.path);
  // The root starts at level 0 with the scanner's full concurrency as its budget.
  const DiskNodeRecord node = inScanArena(maxConcurrency_, [&] {
    return traversal.scanDirectoryParallel(root.path, name, root.modificationDate, root.ownBytes, 0, maxConcurrency_,
                                           false, root.device);
  });
  // Asked once more before the result is made, so that a walk cut short is not handed out as a
  // complete tree.
  context.checkCancellation();
  return finish(builder, node, root.path, std::nullopt, context, onProgress, start);
}

DiskScanResult FastBulkDiskScanner::scanClusters(const std::string& title, const std::string& rootPath,
                                                 const std::vector<std::string>& urls,
                                                 const ProgressCallback& onProgress,
                                                 const vorn::CancellationToken& cancellation,
                                                 const ScanClock& clock, FolderChangeWatch::Walk* changeWalk) const {
  const auto start = std::chrono::steady_clock::now();
  // A folder named twice, directly or through a link to it, is scanned once.
  std::vector<ScanRoot> roots;
  for (const std::string& url : urls) {
    ScanRoot root = examineRoot(url);
    if (std::none_of(roots.begin(), roots.end(), [&](const ScanRoot& kept) { return kept.path == root.path; })) {
      roots.push_back(std::move(root));
    }
  }
  // A folder inside another listed one is measured with it; scanning it again
  // would count its files twice.
  std::vector<std::string> listed;
  // The paths are copied because erase_if moves the elements of roots while its predicate still
  // has to compare against all of them.
  for (const ScanRoot& root : roots) {
    listed.push_back(root.path);
  }
  // Of "/a", "/a/b" and "/a/b/c" only "/a" stays. An outer folder that is itself erased still
  // counts here, which does no harm, as the one around it covers both.
  std::erase_if(roots, [&](const ScanRoot& inner) {
    return std::any_of(listed.begin(), listed.end(), [&](const std::string& outer) {
      return outer != inner.path && vorn::pathLiesUnder(inner.path, outer);
    });
  });
  // Returns without any progress report.
  if (roots.empty()) {
    return DiskScanResult{DiskNode(std::nullopt, title, rootPath, true, 0, 0, 0), {}, {}, 0, 0};
  }
  // Counted after the merging above, so several paths that come down to one folder give that
  // folder's own tree, without the title or the "cluster:" id.
  if (roots.size() == 1) {
    return scan(roots.front().path, onProgress, cancellation, clock, changeWalk);
  }

  const size_t count = roots.size();
  ScanContext context(roots.front().device, largeFileThresholdBytes_, maxLargeFiles_,
                      collectDuplicateCandidates_, onProgress, cancellation, clock);
  context.changeWalk = changeWalk;
  // Set before any lane starts, since the lanes report each finished folder against this total.
  context.setTopLevelTotal(static_cast<int64_t>(count));
  const int budget = clusterBudget(count, maxConcurrency_);
  // The number of lanes, not of folders: with 20 folders and 16 jobs, 16 lanes start and whichever
  // is free first takes the next folder.
  const size_t window = std::min(count, static_cast<size_t>(maxConcurrency_));

  DiskTreeBuilder builder;
  ScanTraversal traversal(*this, context, builder);
  // One slot per root, written only by the lane that drew its index, so the lanes need no lock
  // here. A slot still empty afterwards marks a root that was not measured.
  std::vector<std::optional<DiskNodeRecord>> results(count);
  std::atomic<size_t> next{0};
  tbb::task_group group;
  const auto lane = [&] {
    // These calls describe the hand-offs to ThreadSanitizer: next stands for what is set up before
    // the lanes start, results for the records the lanes write and this function reads after the
    // wait.
    vorn::threadSanitizer::acquired(&next);
    // fetch_add gives each index to exactly one lane; a lane ends when it draws one past the last
    // root.
    for (size_t index = next.fetch_add(1); index < count; index = next.fetch_add(1)) {
      const ScanRoot& root = roots[index];
      const std::string_view last = vorn::lastPathComponent(root.path);
      // Each folder stays on its own volume, wherever the first one lives.
      results[index] = traversal.scanDirectoryParallel(root.path, last.empty() ? root.path : std::string(last),
                                                       root.modificationDate, root.ownBytes, 1, budget, false,
                                                       root.device);
      vorn::threadSanitizer::released(&results);
      context.markTopLevelBranchCompleted(root.path);
    }
  };
  vorn::threadSanitizer::released(&next);
  const tbb::task_group_status status = inScanArena(maxConcurrency_, [&] {
    for (size_t started = 0; started < window; ++started) {
      group.run(lane);
    }
    // Waiting inside the arena lets the calling thread work on the lanes too. An exception thrown
    // in a lane comes out of this call.
    return group.wait();
  });
  vorn::threadSanitizer::acquired(&results);
  // A root without a record would silently be missing from the totals, so the pass ends as
  // cancelled instead.
  if (status == tbb::task_group_status::canceled ||
      std::any_of(results.begin(), results.end(), [](const auto& result) { return !result; })) {
    throw vorn::CancellationError{};
  }

  // Each folder keeps its own path below the synthetic root.
  std::vector<DiskNodeRecord> children;
  children.reserve(count);
  int64_t allocated = 0, logical = 0, files = 0;
  // Goes by root index, so the records are gathered in the same order whichever lane finished
  // first.
  for (size_t index = 0; index < count; ++index) {
    const DiskNodeRecord& result = *results[index];
    allocated = saturatingAdd(allocated, result.allocatedSize);
    logical = saturatingAdd(logical, result.logicalSize);
    files += result.fileCount;
    // A folder directly below rootPath is already placed by its name; one from elsewhere needs its
    // path stored. Under "/w", "/w/app" stays as it is and "/x/app" gets its own path.
    children.push_back(isJoinedPath(roots[index].path, rootPath, result.name())
                           ? result
                           : builder.atOwnPath(result, roots[index].path));
  }
  sortRecords(children);
  // The synthetic root was not read from the disk, so it takes the current time as its date.
  const DiskNodeRecord root = builder.folder(title, allocated, logical, files, std::chrono::system_clock::now(),
                                             children);
  const std::string id = "cluster:" + rootPath;
  return finish(builder, root, rootPath, id, context, onProgress, start);
}

}  // namespace sorvik
