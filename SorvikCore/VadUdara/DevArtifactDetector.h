#pragma once
// Finds folders that development tools regenerate on demand (dependency
// folders, build outputs, virtual environments, IDE build products) and, on
// request, the user's tool caches, measures them and returns them largest
// first (equal sizes by path). Deletes nothing.
//
// Two entry points share the classification, the tool-cache places and the
// result order: a walk of folders on disk, and a walk of the size tree of a
// finished disk scan, which takes the tree's sizes and measures only the
// tool caches and the folders holding files of several names. A folder found
// to be an artefact is never entered. Each folder is reported once, and never
// together with a folder above or below it: the first one found (the walk's
// before the tool caches') is kept, so every byte counts once in the totals.
// A cache switch that is off leaves its caches out of the walks too
// (DevToolCacheLocations::walkOffers).
// An item offers what removing it frees: a file of several names (hard
// links) counts with the item that holds its last name, and not at all
// while a name of it lies outside the items (a "node_modules" of links into
// a package store offers only what is its own).
//
// What a detection could not read comes back with its items (a folder the
// walk could not open, an artefact measured or shown by the tree only in
// part, a tool-cache place that could not be examined or listed), each with
// the reason (UnreadablePlaceNotes).
//
// A value holding its configuration; calls share nothing and may run at the
// same time. The walks run on the calling thread; the measurement on up to
// `maxConcurrency` folders at once, each spread over several threads. The
// progress callback may be called from any of them, one call at a time. The
// only error is vorn::CancellationError.

#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "SorvikCore/VadUdara/DevArtifactScanResult.h"
#include "SorvikCore/VadUdara/DevToolCacheLocations.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class DevArtifactDetector {
 public:
  using ProgressCallback = std::function<void(const ScanProgress&)>;

  // Stores max(1, maxConcurrency). The tool caches are looked for in the
  // current user's folders, read at each detection.
  explicit DevArtifactDetector(int64_t maxConcurrency);
  // The same with the folders given.
  DevArtifactDetector(int64_t maxConcurrency, DevToolFolders folders);

  int64_t maxConcurrency() const { return maxConcurrency_; }

  // Walks each root in order (a root that does not exist is skipped; one
  // named "DerivedData" gives its project folders instead), depth first,
  // never following a link and never leaving the root's volume; skips
  // version-control folders and application bundles. Reports `scanning` on
  // every 25th folder listed, then the measurement's progress.
  DevArtifactScanResult detect(const std::vector<std::string>& roots, const DevArtifactCacheSelection& caches,
                               const ProgressCallback& onProgress = {},
                               const vorn::CancellationToken& cancellation = {}) const;

  // The same over the folder nodes below `root` (the root itself is never an
  // item). Artefacts found in the tree take the tree's sizes, unless the
  // tree says they hold a file of several names; those and the tool caches
  // are measured, and only they report progress. A marker file beside a
  // folder that the tree does not hold, because its folder kept only its
  // largest files, is looked for on disk. The folders the tree marks as
  // not read whole are unreadable places: each one the walk passes through,
  // and an artefact taken with the tree's sizes that holds one.
  DevArtifactScanResult detectFromDiskTree(const DiskNode& root, const DevArtifactCacheSelection& caches,
                                           const ProgressCallback& onProgress = {},
                                           const vorn::CancellationToken& cancellation = {}) const;

 private:
  DevToolFolders toolFolders() const;

  int64_t maxConcurrency_;
  std::optional<DevToolFolders> folders_;
};

}  // namespace sorvik
