#include "SorvikCore/VadUdara/DevArtifactDetector.h"

#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "SorvikCore/VadUdara/DevArtifactCandidates.h"
#include "SorvikCore/VadUdara/DevArtifactClassification.h"
#include "SorvikCore/VadUdara/DevArtifactMeasurement.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>

namespace sorvik {
namespace {

using devartifact_detail::AcceptedArtifactPaths;
using devartifact_detail::DevArtifactCandidates;
namespace Classification = DevArtifactClassification;

constexpr int64_t walkReportEvery = 25;

void throwIfCancelled(const vorn::CancellationToken& cancellation) {
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
}

// The root as a standardised absolute path; a root that is itself a link is
// walked where it leads (the walk never follows links below it). A root
// that is there but cannot be examined is noted in `unreadable`.
std::optional<std::string> rootPath(const std::string& given, std::vector<UnreadablePlace>& unreadable) {
  std::string path = vorn::standardizedPath(given);
  if (path.empty()) {
    return std::nullopt;
  }
  path = vorn::absolutePath(path);
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    std::optional<std::string> resolved = vorn::realPath(path);
    if (!resolved) {
      UnreadablePlaceNotes::exists(path, unreadable);
      return std::nullopt;
    }
    path = std::move(*resolved);
  }
  if (!UnreadablePlaceNotes::exists(path, unreadable)) {
    return std::nullopt;
  }
  return path;
}

// A folder of the tree that the scan did not read whole, as it stands now.
void noteTreeFolder(const DiskNode& folder, std::vector<UnreadablePlace>& unreadable) {
  if (std::optional<UnreadablePlace> place = UnreadablePlaceNotes::placeFor(folder.path(), 0)) {
    unreadable.push_back(std::move(*place));
  }
}

// The depth-first walk of one root; candidates go into `candidates`, those
// the cache switches leave out nowhere.
void walkRoot(const std::string& root, const DevArtifactCacheSelection& caches, const DevToolFolders& folders,
              BulkReadBuffer& buffer, int64_t& folderCount, DevArtifactCandidates& candidates,
              AcceptedArtifactPaths& accepted,
              std::vector<UnreadablePlace>& unreadable, const DevArtifactDetector::ProgressCallback& onProgress,
              const vorn::CancellationToken& cancellation) {
  const std::optional<dev_t> rootDevice = BulkDirectoryReader::deviceID(root);
  std::vector<std::string> stack{root};
  while (!stack.empty()) {
    const std::string folder = std::move(stack.back());
    stack.pop_back();
    throwIfCancelled(cancellation);
    ++folderCount;
    if (onProgress && folderCount % walkReportEvery == 0) {
      onProgress(ScanProgress{folderCount, 0, folder, ScanPhase::scanning, std::nullopt});
    }

    int64_t skipped = 0;
    std::vector<RawBulkEntry> entries = BulkDirectoryReader::readRawEntries(folder, buffer, rootDevice, skipped);
    UnreadablePlaceNotes::noteSkipped(folder, skipped, unreadable);
    const Classification::SiblingLookup hasSibling = [&entries](std::string_view name) {
      return std::any_of(entries.begin(), entries.end(), [&](const RawBulkEntry& entry) { return entry.name == name; });
    };
    const std::string_view folderName = vorn::lastPathComponent(folder);
    for (RawBulkEntry& entry : entries) {
      if (!entry.isDirectory || entry.isSymbolicLink || entry.isMountPointOrFirmlink ||
          Classification::isSkippedFolderName(entry.name)) {
        continue;
      }
      const std::optional<DevArtifactKind> kind =
          Classification::classifyDirectory(entry.name, entry.path, folder, hasSibling);
      if (!kind) {
        stack.push_back(std::move(entry.path));
        continue;
      }
      std::string path = vorn::standardizedPath(entry.path);
      if (DevToolCacheLocations::walkOffers(*kind, path, caches, folders) && accepted.accept(path)) {
        std::string projectName = folderName.empty() ? path : std::string(folderName);
        candidates.push_back({*kind, std::move(path), std::move(projectName)});
      }
    }
  }
}

}  // namespace

DevArtifactDetector::DevArtifactDetector(int64_t maxConcurrency)
    : maxConcurrency_(std::max<int64_t>(maxConcurrency, 1)) {}

DevArtifactDetector::DevArtifactDetector(int64_t maxConcurrency, DevToolFolders folders)
    : maxConcurrency_(std::max<int64_t>(maxConcurrency, 1)), folders_(std::move(folders)) {}

DevToolFolders DevArtifactDetector::toolFolders() const {
  return folders_ ? *folders_ : DevToolFolders::current();
}

DevArtifactScanResult DevArtifactDetector::detect(const std::vector<std::string>& roots,
                                                  const DevArtifactCacheSelection& caches,
                                                  const ProgressCallback& onProgress,
                                                  const vorn::CancellationToken& cancellation) const {
  DevArtifactCandidates candidates;
  AcceptedArtifactPaths accepted;
  std::vector<UnreadablePlace> unreadable;
  int64_t folderCount = 0;
  const DevToolFolders folders = toolFolders();
  {
    BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
    for (const std::string& given : roots) {
      throwIfCancelled(cancellation);
      const std::optional<std::string> root = rootPath(given, unreadable);
      if (!root) {
        continue;
      }
      if (vorn::lastPathComponent(*root) == "DerivedData") {
        DevToolCacheLocations::collectDerivedDataChildren(*root, candidates, accepted, unreadable);
        continue;
      }
      walkRoot(*root, caches, folders, *buffer, folderCount, candidates, accepted, unreadable, onProgress,
               cancellation);
    }
  }
  DevToolCacheLocations::collectSystemCaches(caches, folders, candidates, accepted, unreadable);

  DevArtifactScanResult result;
  result.items =
      devartifact_detail::measureArtifacts(candidates, maxConcurrency_, onProgress, cancellation, &unreadable);
  devartifact_detail::sortArtifacts(result.items);
  UnreadablePlaceNotes::sortAndMerge(unreadable);
  result.unreadablePlaces = std::move(unreadable);
  return result;
}

DevArtifactScanResult DevArtifactDetector::detectFromDiskTree(const DiskNode& root,
                                                              const DevArtifactCacheSelection& caches,
                                                              const ProgressCallback& onProgress,
                                                              const vorn::CancellationToken& cancellation) const {
  std::vector<DevArtifactItem> items;
  std::vector<UnreadablePlace> unreadable;
  DevArtifactCandidates toMeasure;
  AcceptedArtifactPaths accepted;
  // Folder nodes still to be looked at, with their parent (whose children are
  // their siblings); taken depth first, in child order.
  std::vector<std::pair<DiskNode, DiskNode>> stack;
  const DevToolFolders folders = toolFolders();
  const auto pushChildren = [&stack](const DiskNode& parent) {
    const DiskNodeChildren children = parent.children();
    for (size_t index = children.size(); index-- > 0;) {
      if (parent.record().children[index].isDirectory()) {
        stack.emplace_back(children[index], parent);
      }
    }
  };
  // A folder the scan could not read whole may hide artefacts: the tree
  // shows nothing of what it could not read, and neither does the sweep.
  if (root.isUnreadable()) {
    noteTreeFolder(root, unreadable);
  }
  pushChildren(root);
  while (!stack.empty()) {
    const auto [node, parent] = std::move(stack.back());
    stack.pop_back();
    throwIfCancelled(cancellation);
    if (Classification::isSkippedFolderName(node.name())) {
      continue;
    }
    // A crowded folder keeps only its largest files in the tree: a small
    // marker beside the folder ("Cargo.toml") may be on disk all the same.
    const Classification::SiblingLookup hasSibling = [&parent](std::string_view name) {
      if (parent.hasChildNamed(name)) {
        return true;
      }
      struct stat info {};
      return parent.childCoverage() != DiskNode::ChildCoverage::complete &&
             DirectorySystemCalls::current().statPath(vorn::appendingPathComponent(parent.path(), name).c_str(),
                                                      info) == 0;
    };
    const std::optional<DevArtifactKind> kind = Classification::classifyDiskNode(node, parent.name(), hasSibling);
    if (!kind) {
      if (node.isUnreadable()) {
        noteTreeFolder(node, unreadable);
      }
      pushChildren(node);
      continue;
    }
    std::string path = vorn::standardizedPath(node.path());
    if (!DevToolCacheLocations::walkOffers(*kind, path, caches, folders) || !accepted.accept(path)) {
      continue;
    }
    std::string projectName(parent.name().empty() ? node.name() : parent.name());
    // The tree found it; what removing it frees is measured on the disk, with
    // the tool caches: the tree counts neither the blocks of its folders nor
    // a file of several names where its blocks stay (with the first name it
    // met, which may lie here though the file's other names lie elsewhere).
    toMeasure.push_back({*kind, std::move(path), std::move(projectName)});
  }

  DevToolCacheLocations::collectSystemCaches(caches, folders, toMeasure, accepted, unreadable);
  if (!toMeasure.empty()) {
    std::vector<DevArtifactItem> measured =
        devartifact_detail::measureArtifacts(toMeasure, maxConcurrency_, onProgress, cancellation, &unreadable);
    std::move(measured.begin(), measured.end(), std::back_inserter(items));
  }
  devartifact_detail::sortArtifacts(items);
  UnreadablePlaceNotes::sortAndMerge(unreadable);
  return {std::move(items), std::move(unreadable)};
}

}  // namespace sorvik
