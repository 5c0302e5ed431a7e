#pragma once
// What a disk scan of the workspace (the turbo scan of one folder, or a scan
// of clusters of folders) fixes when it starts and carries to its worker:
// the options read once, the tool-cache switches, the texts of the second
// stage and the progress callbacks made on the GUI thread. Immutable once
// made; shared between the worker and the way back.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct CleanWorkspaceViewModel::DiskScanFlow {
  enum class Kind { turbo, parallelClusters, sequentialClusters };

  Kind kind = Kind::turbo;
  // The folder scanned (turbo) or the anchor of the clusters.
  std::string rootPath;
  // The cluster scans' folders, repeated and nested ones included.
  std::vector<std::string> folders;
  std::string scanTitle;
  ScanModuleOptions options = ScanModuleOptions::workspaceDefault();
  DevArtifactCacheSelection caches;
  std::string stage2Text;
  ScanProgressHandler diskProgress;
  ScanProgressHandler artifactProgress;
  // The sequential road: one callback per cluster, in order, and the
  // language its texts are written in.
  std::vector<ScanProgressHandler> clusterProgress;
  vorn::VornLanguage language = vorn::VornLanguage::en;
  std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
  // What cleanups take off the disk while the scan runs.
  std::shared_ptr<PassRemovalWatch> removals;
  // The folders cleanups change while the scan reads the disk, so that its
  // result holds what they did (the single pass only).
  std::shared_ptr<FolderChangeWatch> folderChanges;

  bool withArtifactPass() const { return options.includeVadUdara; }
  int64_t stageCount() const { return withArtifactPass() ? 2 : 1; }
  // The settings of every disk pass: 50 MiB large files, at most 500 of
  // them, twice the processors clamped to 4...16, candidates from 4096 bytes.
  DiskScanSettings scannerSettings() const;
};

}  // namespace sorvik
