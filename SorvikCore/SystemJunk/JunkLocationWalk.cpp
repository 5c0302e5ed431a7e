#include "SorvikCore/SystemJunk/JunkLocationWalk.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Scanner/BulkReadBufferPool.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "SorvikCore/SystemJunk/ModelWeights.h"
#include "VornKit/Utilities/PathText.h"

#include <sys/stat.h>
#include <tbb/parallel_for.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sorvik::JunkLocationWalk {
namespace {

// As the reader's walks: folders deeper than this are counted as skipped.
constexpr int maximumDepth = 64;
// The upper levels are read on the calling thread until this many folders
// wait, then the subtrees below them are walked side by side.
constexpr size_t fanOutFolders = 12;
constexpr int breadthFirstPasses = 4;

struct Tally {
  DirectorySizeSummary summary;
  double latestSeconds = 0;
  bool sawDate = false;
  bool holdsModelWeights = false;
  bool holdsLargeFile = false;
  std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;

  void noteDate(double seconds) {
    if (!sawDate || seconds > latestSeconds) {
      latestSeconds = seconds;
      sawDate = true;
    }
  }

  void add(const Tally& other) {
    summary.allocatedSize = saturatingAdd(summary.allocatedSize, other.summary.allocatedSize);
    summary.logicalSize = saturatingAdd(summary.logicalSize, other.summary.logicalSize);
    summary.fileCount += other.summary.fileCount;
    summary.skippedEntries += other.summary.skippedEntries;
    if (other.sawDate) {
      noteDate(other.latestSeconds);
    }
    holdsModelWeights = holdsModelWeights || other.holdsModelWeights;
    holdsLargeFile = holdsLargeFile || other.holdsLargeFile;
    linkedNames.insert(linkedNames.end(), other.linkedNames.begin(), other.linkedNames.end());
  }
};

// Lists one folder (relative to `parent` when it is open), adds its files
// to `tally`, looks at every name, and returns the paths of its
// subfolders; the folder stays open in `opened` for them.
std::vector<std::string> readFolder(const OpenDirectory* parent, const std::string& path, dev_t device,
                                    BulkReadBuffer& buffer, Tally& tally, OpenDirectory& opened) {
  std::vector<RawBulkEntry> entries = BulkDirectoryReader::openAndReadRawEntries(
      parent, path, buffer, device, tally.summary.skippedEntries, opened);
  ModelWeights::FolderLook look;
  std::vector<std::string> folders;
  for (RawBulkEntry& entry : entries) {
    if (entry.isSymbolicLink) {
      look.noteLink(entry.name);
      continue;
    }
    if (entry.isMountPointOrFirmlink) {
      continue;
    }
    if (entry.modificationTimeInterval) {
      tally.noteDate(*entry.modificationTimeInterval);
    }
    if (entry.isRegularFile) {
      if (std::optional<BulkDirectoryReader::LinkedFileName> name = LinkedFileRelease::linkedName(entry)) {
        tally.linkedNames.push_back(*name);
      } else {
        tally.summary.allocatedSize = saturatingAdd(tally.summary.allocatedSize, entry.allocatedSize);
        tally.summary.logicalSize = saturatingAdd(tally.summary.logicalSize, entry.logicalSize);
      }
      tally.summary.fileCount += 1;
      look.noteFile(entry.name, entry.logicalSize);
    } else if (entry.isDirectory) {
      look.noteFolder(entry.name);
      folders.push_back(std::move(entry.path));
    }
  }
  tally.holdsModelWeights = tally.holdsModelWeights || look.holdsWeights();
  tally.holdsLargeFile = tally.holdsLargeFile || look.holdsLargeFile();
  return folders;
}

// What one file, by its name and length, says of the location that is it.
void lookAtFile(const std::string& path, int64_t logicalSize, Measurement& measurement) {
  ModelWeights::FolderLook look;
  look.noteFile(vorn::lastPathComponent(path), logicalSize);
  measurement.holdsModelWeights = look.holdsWeights();
  measurement.holdsLargeFile = look.holdsLargeFile();
}

void walkSubtree(const OpenDirectory* parent, const std::string& path, int depth, dev_t device,
                 BulkReadBuffer& buffer, Tally& tally, const vorn::CancellationToken& cancellation) {
  if (cancellation.isCancelled()) {
    return;
  }
  OpenDirectory opened;
  const std::vector<std::string> folders = readFolder(parent, path, device, buffer, tally, opened);
  for (const std::string& folder : folders) {
    if (depth >= maximumDepth) {
      tally.summary.skippedEntries += 1;  // too deep to enter
      continue;
    }
    walkSubtree(&opened, folder, depth + 1, device, buffer, tally, cancellation);
  }
}

}  // namespace

Measurement measure(const std::string& path, bool lookForModelWeights, const vorn::CancellationToken& cancellation) {
  struct stat info {};
  if (DirectorySystemCalls::current().statPath(path.c_str(), info) != 0) {
    return {};
  }
  if (!S_ISDIR(info.st_mode)) {
    Measurement measurement;
    measurement.summary = BulkDirectoryReader::measureSize(path, measurement.linkedNames, cancellation);
    if (lookForModelWeights && S_ISREG(info.st_mode)) {
      // A file of several names carries its length in its name, not in
      // the summary.
      lookAtFile(path,
                 measurement.linkedNames.empty() ? measurement.summary.logicalSize
                                                 : measurement.linkedNames.front().logicalSize,
                 measurement);
    }
    return measurement;
  }
  const dev_t device = info.st_dev;
  Tally total;
  total.noteDate(static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9);

  // A folder still to be read, opened relative to its parent (kept open by
  // all the folders it holds), never again by its whole path.
  struct PendingFolder {
    std::shared_ptr<const OpenDirectory> parent;
    std::string path;
    int depth = 0;
  };
  std::vector<PendingFolder> frontier{{nullptr, path, 0}};
  for (int pass = 0; pass < breadthFirstPasses && !cancellation.isCancelled(); ++pass) {
    std::vector<PendingFolder> next;
    for (const PendingFolder& folder : frontier) {
      auto opened = std::make_shared<OpenDirectory>();
      BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
      for (std::string& inside : readFolder(folder.parent.get(), folder.path, device, *buffer, total, *opened)) {
        next.push_back({opened, std::move(inside), folder.depth + 1});
      }
    }
    frontier = std::move(next);
    if (frontier.empty() || frontier.size() >= fanOutFolders) {
      break;
    }
  }

  std::mutex totalLock;
  const auto walkPending = [&](const PendingFolder& folder) {
    Tally subtree;
    {
      BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
      walkSubtree(folder.parent.get(), folder.path, folder.depth, device, *buffer, subtree, cancellation);
    }
    const std::lock_guard lock(totalLock);
    total.add(subtree);
  };
  tbb::parallel_for(size_t{0}, frontier.size(), [&](size_t index) { walkPending(frontier[index]); });

  const std::lock_guard lock(totalLock);
  Measurement measurement{total.summary, lookForModelWeights && total.holdsModelWeights,
                          lookForModelWeights && total.holdsLargeFile, std::move(total.linkedNames)};
  measurement.summary.latestModificationDate = vorn::dateFromTimeInterval(total.latestSeconds);
  return measurement;
}

Measurement measureListedFile(const std::string& path, const DirectorySizeSummary& listed, bool lookForModelWeights) {
  Measurement measurement;
  measurement.summary = listed;
  if (lookForModelWeights) {
    lookAtFile(path, listed.logicalSize, measurement);
  }
  return measurement;
}

}  // namespace sorvik::JunkLocationWalk
