#pragma once
// Measures a folder tree into a DiskNode tree with its largest files, the
// candidates for a later duplicate search (files with blocks: one whose bytes
// lie in no block frees nothing), the count of unreadable entries and
// the time taken. Upper levels fan out over concurrent jobs under a budget
// that shrinks level by level; deeper levels are walked synchronously inside
// one job; build-artefact folders are summarised without nodes for their
// contents. An immutable value: one scanner may run many scans at once.
// Cancellation (vorn::CancellationError) is the only failure and yields no
// result.

#include "SorvikCore/Models/DiskNodeRecord.h"
#include "SorvikCore/Models/DiskScanResult.h"
#include "SorvikCore/Scanner/ScanContext.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// How a folder visits its subfolders, from its depth, its budget and the
// number of subfolders.
struct SubfolderPlan {
  enum class Mode { fanOut, singleDescent, sequential };
  Mode mode = Mode::sequential;
  int lanes = 1;        // concurrent child jobs (fan-out only)
  int childBudget = 1;  // budget handed to each child (fan-out only)

  friend bool operator==(const SubfolderPlan&, const SubfolderPlan&) = default;
};

class FastBulkDiskScanner {
 public:
  FastBulkDiskScanner(int64_t largeFileThresholdBytes, int maxLargeFiles, int maxConcurrency,
                      bool compactBuildFolders, int maxDirectFilesPerFolder,
                      bool collectDuplicateCandidates, int64_t duplicateMinimumBytes);

  // The settings a workspace scan uses: 50 MiB large files, at most 500 of
  // them, min(16, max(4, 2 × processors)) lanes, duplicates from 4096 bytes.
  static int defaultConcurrency();

  // Scans one folder. A root that is itself a symbolic link is resolved
  // first (links inside are never followed). Under `changeWalk`, the folders
  // cleanups change meanwhile are listed whole (FolderChangeWatch).
  DiskScanResult scan(const std::string& rootURL, const ProgressCallback& onProgress = {},
                      const vorn::CancellationToken& cancellation = {}, const ScanClock& clock = {},
                      FolderChangeWatch::Walk* changeWalk = nullptr) const;

  // Scans several folders in one pass under a synthetic root with the id
  // "cluster:" + rootPath (one folder: exactly scan(); none: an empty root).
  // Each folder is measured on its own volume.
  DiskScanResult scanClusters(const std::string& title, const std::string& rootPath,
                              const std::vector<std::string>& urls,
                              const ProgressCallback& onProgress = {},
                              const vorn::CancellationToken& cancellation = {},
                              const ScanClock& clock = {}, FolderChangeWatch::Walk* changeWalk = nullptr) const;

  int64_t largeFileThresholdBytes() const { return largeFileThresholdBytes_; }
  int maxLargeFiles() const { return maxLargeFiles_; }
  int maxConcurrency() const { return maxConcurrency_; }
  bool compactBuildFolders() const { return compactBuildFolders_; }
  int maxDirectFilesPerFolder() const { return maxDirectFilesPerFolder_; }
  bool collectDuplicateCandidates() const { return collectDuplicateCandidates_; }
  int64_t duplicateMinimumBytes() const { return duplicateMinimumBytes_; }

  // The folder rules.
  static bool isAlwaysCompactFolder(std::string_view name);
  // True for a folder summarised whole: an always-compact name, or "target",
  // "Pods" or "vendor" beside "Cargo.toml", "Podfile" or "composer.json".
  static bool isCompactOpaqueFolder(std::string_view name, bool hasCargoToml, bool hasPodfile,
                                    bool hasComposerJson);
  static bool shouldSkipDuplicatesInFolder(std::string_view name);
  static bool isIgnoredDuplicateFilename(std::string_view name);
  static SubfolderPlan planSubfolders(int depth, int budget, size_t subfolderCount);
  // The budget each folder of a cluster pass gets.
  static int clusterBudget(size_t folderCount, int maxConcurrency);
  // The standardised path of a folder to scan; when that path is itself a
  // symbolic link, where it leads (links inside are never followed).
  static std::string resolvedRootPath(const std::string& url);
  // Keeps the largest maxDirectFilesPerFolder file nodes plus every further
  // file of 1 MiB or more, largest first.
  std::vector<DiskNodeRecord> pruneDirectFilesIfNeeded(std::vector<DiskNodeRecord> files) const;

 private:
  int64_t largeFileThresholdBytes_;
  int maxLargeFiles_;
  int maxConcurrency_;
  bool compactBuildFolders_;
  int maxDirectFilesPerFolder_;
  bool collectDuplicateCandidates_;
  int64_t duplicateMinimumBytes_;
};

}  // namespace sorvik
