#include "SorvikCore/Duplicates/SimilarPhotoFinder.h"

#include "SorvikCore/Duplicates/DuplicateFilePaths.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/DiskTreeGaps.h"
#include "SorvikCore/Platform/SharedExtents.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Vision/VornImage.h"
#include "VornKit/Vision/VornVisionServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace sorvik {
namespace {

using vorn::VornFeaturePrint;

constexpr int64_t reportEveryPhotos = 5;

// Union-find over print indices: the root of i's set becomes j's root when
// two sets meet (no ranks), roots are found with path halving.
class PhotoSets {
 public:
  explicit PhotoSets(size_t count) : parents_(count) {
    for (size_t index = 0; index < count; ++index) {
      parents_[index] = index;
    }
  }

  size_t root(size_t index) {
    while (parents_[index] != index) {
      parents_[index] = parents_[parents_[index]];
      index = parents_[index];
    }
    return index;
  }

  void join(size_t first, size_t second) {
    const size_t firstRoot = root(first), secondRoot = root(second);
    if (firstRoot != secondRoot) {
      parents_[firstRoot] = secondRoot;
    }
  }

 private:
  std::vector<size_t> parents_;
};

struct MatchedPair {
  size_t first;
  size_t second;
  float distance;
};

}  // namespace

SimilarPhotoFinder::SimilarPhotoFinder(float distanceThreshold, int64_t maxPhotosToAnalyze,
                                       int64_t thumbnailMaxPixelSize, PhotoPrinter printer)
    : distanceThreshold_(distanceThreshold),
      maxPhotosToAnalyze_(std::max<int64_t>(maxPhotosToAnalyze, 2)),
      thumbnailMaxPixelSize_(std::max<int64_t>(thumbnailMaxPixelSize, 128)),
      printer_(printer ? std::move(printer) : PhotoPrinter(&SimilarPhotoFinder::printPhoto)) {}

std::optional<VornFeaturePrint> SimilarPhotoFinder::printPhoto(const std::string& path,
                                                               int64_t thumbnailMaxPixelSize) {
  try {
    const auto thumbnail = vorn::VornImage::loadThumbnail(
        path, static_cast<int>(std::min<int64_t>(thumbnailMaxPixelSize, 1 << 16)));
    if (!thumbnail) {
      return std::nullopt;
    }
    return vorn::VornVisionServices::featurePrint(*thumbnail);
  } catch (const std::exception&) {
    return std::nullopt;  // a photo that cannot be printed simply has no print
  }
}

int64_t SimilarPhotoFinder::workerCount(int64_t processorCount) {
  if (processorCount <= 1) {
    return 1;
  }
  return std::min<int64_t>(processorCount / 2, 4);
}

bool SimilarPhotoFinder::isImagePath(std::string_view path) {
  static constexpr std::array<std::string_view, 9> extensions{"jpg", "jpeg", "png", "heic", "heif",
                                                              "tiff", "tif", "webp", "bmp"};
  const std::string_view name = vorn::lastPathComponent(path);
  const size_t dot = name.rfind('.');
  // A name that only begins with a dot (".jpg") has no extension.
  if (dot == std::string_view::npos || dot == 0) {
    return false;
  }
  const std::string extension = vorn::ascii::lowercased(name.substr(dot + 1));
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

bool SimilarPhotoFinder::excludesFolder(std::string_view name, std::string_view path,
                                        const TrashFolderRule& trashFolders) {
  return name == ".git" || name.ends_with(".app") || name.ends_with(".photoslibrary") || trashFolders.isTrash(path);
}

void SimilarPhotoFinder::collectImageFiles(const std::string& folderPath,
                                           const std::function<bool(std::string_view name)>& entersTopSubfolder,
                                           const TrashFolderRule& trashFolders,
                                           const vorn::CancellationToken& cancellation,
                                           std::vector<PhotoCandidate>& candidates,
                                           std::vector<UnreadablePlace>& unreadable) {
  const std::optional<dev_t> rootDevice = BulkDirectoryReader::deviceID(folderPath);
  std::vector<std::string> folders{folderPath};
  bool top = true;
  while (!folders.empty()) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    if (cancellation.isCancelled()) {
      throw vorn::CancellationError{};
    }
    for (BulkDirectoryEntry& entry : UnreadablePlaceNotes::list(folder, unreadable, rootDevice)) {
      if (entry.isSymbolicLink || entry.isMountPointOrFirmlink) {
        continue;
      }
      if (entry.isDirectory) {
        if (!excludesFolder(entry.name, entry.url, trashFolders) &&
            (!top || !entersTopSubfolder || entersTopSubfolder(entry.name))) {
          folders.push_back(std::move(entry.url));
        }
      } else if (entry.isRegularFile && entry.logicalSize >= 1 && isImagePath(entry.name)) {
        PlaceBlocks blocks;
        if (const std::optional<BulkDirectoryReader::LinkedFileName> name = LinkedFileRelease::linkedName(entry)) {
          blocks.linkedNames.push_back(*name);
        } else {
          blocks.ownBytes = entry.allocatedSize;
        }
        candidates.push_back({duplicates_detail::standardizedFilePath(entry.url), 0, std::move(blocks)});
      }
    }
    top = false;
  }
}

void SimilarPhotoFinder::sortByPath(std::vector<PhotoCandidate>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const PhotoCandidate& left, const PhotoCandidate& right) { return left.path < right.path; });
}

void SimilarPhotoFinder::settleCandidates(std::vector<PhotoCandidate>& candidates) {
  sortByPath(candidates);
  TrashedNames trashed;
  std::set<std::pair<dev_t, ino_t>> files;
  // Whether each folder's file system shares data between files: a photo
  // there is asked what of its data it shares (the tree does not say).
  std::map<std::string, bool, std::less<>> sharingFolders;
  const auto mayShare = [&](const std::string& path) {
    const std::string_view folder = vorn::deletingLastPathComponent(path);
    auto known = sharingFolders.find(folder);
    if (known == sharingFolders.end()) {
      known = sharingFolders.emplace(std::string(folder), mayShareExtentsAt(std::string(folder).c_str())).first;
    }
    return known->second;
  };
  std::erase_if(candidates, [&](PhotoCandidate& candidate) {
    if (candidate.blocks.linkedNames.empty() && candidate.blocks.sharedExtents.empty() &&
        candidate.blocks.ownBytes > 0 && mayShare(candidate.path)) {
      candidate.blocks = RemovalFigure::measure(candidate.path);
    }
    if (!candidate.blocks.sharedExtents.empty() && candidate.blocks.linkedNames.empty()) {
      RemovalFigure::countNamesInTrash(candidate.blocks, trashed.count());
    }
    if (candidate.blocks.linkedNames.empty()) {
      candidate.size = RemovalFigure::freedAlone(candidate.blocks);
      return false;
    }
    const BulkDirectoryReader::LinkedFileName& name = candidate.blocks.linkedNames.front();
    if (!files.emplace(name.deviceID, name.inode).second) {
      return true;  // another name of a photo listed already
    }
    RemovalFigure::countNamesInTrash(candidate.blocks, trashed.count());
    candidate.size = RemovalFigure::freedAlone(candidate.blocks);
    return false;
  });
}

std::vector<SimilarPhotoFinder::PhotoCandidate> SimilarPhotoFinder::collectImageFiles(
    const DiskNode& root, const vorn::CancellationToken& cancellation, std::vector<UnreadablePlace>& unreadable) {
  std::vector<PhotoCandidate> candidates;
  const TrashFolderRule trashFolders;
  // The photos the tree shows, then those of the folders it shows only in
  // part, read again from disk: a crowded folder of photos keeps only its
  // largest in the tree.
  const std::vector<DiskTreeGap> gaps = visitWholeTreeFiles(
      root, [&](const DiskNode& folder) { return !excludesFolder(folder.name(), folder.path(), trashFolders); },
      [&](const DiskNode& file) {
        if (file.logicalSize() > 0 && isImagePath(file.path())) {
          std::string path = duplicates_detail::standardizedFilePath(file.path());
          // The tree counts a file of several names with one of them: which
          // file it is, and what its names free, is asked of the disk.
          PlaceBlocks blocks = file.holdsLinkedFile() ? RemovalFigure::measure(path)
                                                      : PlaceBlocks::ofOwnBytes(file.allocatedSize());
          candidates.push_back({std::move(path), 0, std::move(blocks)});
        }
      });
  for (const DiskTreeGap& gap : gaps) {
    std::function<bool(std::string_view)> entersTopSubfolder;
    if (!gap.wholeFolder) {
      entersTopSubfolder = [&gap](std::string_view name) {
        return std::find(gap.subfoldersInTree.begin(), gap.subfoldersInTree.end(), name) ==
               gap.subfoldersInTree.end();
      };
    }
    collectImageFiles(duplicates_detail::standardizedFilePath(gap.path), entersTopSubfolder, trashFolders,
                      cancellation, candidates, unreadable);
  }
  settleCandidates(candidates);
  return candidates;
}

SimilarPhotoScanResult SimilarPhotoFinder::findSimilarPhotos(const std::string& folderPath,
                                                             const ProgressCallback& onProgress,
                                                             const vorn::CancellationToken& cancellation) const {
  const std::string rootPath = duplicates_detail::standardizedFilePath(folderPath);
  std::vector<PhotoCandidate> candidates;
  std::vector<UnreadablePlace> unreadable;
  collectImageFiles(rootPath, {}, TrashFolderRule(), cancellation, candidates, unreadable);
  settleCandidates(candidates);
  return analyzeCandidates(std::move(candidates), std::move(unreadable), rootPath, onProgress, cancellation);
}

SimilarPhotoScanResult SimilarPhotoFinder::findSimilarPhotos(const DiskNode& root,
                                                             const ProgressCallback& onProgress,
                                                             const vorn::CancellationToken& cancellation) const {
  std::vector<UnreadablePlace> unreadable;
  std::vector<PhotoCandidate> candidates = collectImageFiles(root, cancellation, unreadable);
  return analyzeCandidates(std::move(candidates), std::move(unreadable), root.path(), onProgress, cancellation);
}

SimilarPhotoScanResult SimilarPhotoFinder::analyzeCandidates(std::vector<PhotoCandidate> candidates,
                                                             std::vector<UnreadablePlace> unreadable,
                                                             const std::string& rootPath,
                                                             const ProgressCallback& onProgress,
                                                             const vorn::CancellationToken& cancellation) const {
  SimilarPhotoScanResult result;
  result.counts.found = static_cast<int64_t>(candidates.size());
  UnreadablePlaceNotes::sortAndMerge(unreadable);
  result.unreadablePlaces = std::move(unreadable);
  if (candidates.size() < 2) {
    if (onProgress) {
      onProgress(ScanProgress{static_cast<int64_t>(candidates.size()), 0, rootPath, ScanPhase::completed, 1.0});
    }
    result.counts.compared = result.counts.found;
    return result;
  }
  if (static_cast<int64_t>(candidates.size()) > maxPhotosToAnalyze_) {
    candidates.resize(static_cast<size_t>(maxPhotosToAnalyze_));
  }
  const size_t count = candidates.size();
  result.counts.compared = static_cast<int64_t>(count);

  // Workers claim photos one at a time; decoding and printing run outside the lock.
  std::mutex lock;
  size_t nextIndex = 0;
  int64_t completed = 0;
  int64_t bytes = 0;
  std::vector<std::pair<size_t, VornFeaturePrint>> results;  // candidate index, print
  std::vector<UnreadablePlace> unopened;                      // photos that could not be opened
  const auto work = [&] {
    while (!cancellation.isCancelled()) {
      size_t index;
      {
        const std::lock_guard guard(lock);
        if (nextIndex == count) {
          return;
        }
        index = nextIndex++;
      }
      const PhotoCandidate& candidate = candidates[index];
      std::optional<VornFeaturePrint> print;
      try {
        print = printer_(candidate.path, thumbnailMaxPixelSize_);
      } catch (const std::exception&) {
        print.reset();
      }
      // A photo that gave no print was either no picture it could decode,
      // or one it could not open at all.
      std::optional<UnreadablePlace> place;
      if (!print) {
        place = UnreadablePlaceNotes::unopenableFile(candidate.path);
      }
      int64_t done, doneBytes;
      {
        const std::lock_guard guard(lock);
        done = ++completed;
        bytes = saturatingAdd(bytes, candidate.size);
        doneBytes = bytes;
        if (print) {
          results.emplace_back(index, std::move(*print));
        }
        if (place) {
          unopened.push_back(std::move(*place));
        }
      }
      if (onProgress && (done % reportEveryPhotos == 0 || done == static_cast<int64_t>(count))) {
        onProgress(ScanProgress{done, doneBytes, candidate.path, ScanPhase::analyzingPhotos,
                                static_cast<double>(done) / static_cast<double>(count)});
      }
    }
  };
  const int64_t workers =
      std::min<int64_t>(workerCount(std::max(1u, std::thread::hardware_concurrency())), static_cast<int64_t>(count));
  {
    std::vector<std::jthread> threads;
    for (int64_t worker = 1; worker < workers; ++worker) {
      threads.emplace_back(work);
    }
    work();
  }
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  if (!unopened.empty()) {
    std::move(unopened.begin(), unopened.end(), std::back_inserter(result.unreadablePlaces));
    UnreadablePlaceNotes::sortAndMerge(result.unreadablePlaces);
  }
  if (results.size() < 2) {
    return result;
  }
  // In path order, whichever worker finished first: groups and their order
  // come out the same on every run.
  std::sort(results.begin(), results.end(),
            [](const auto& left, const auto& right) { return left.first < right.first; });

  const size_t printCount = results.size();
  PhotoSets sets(printCount);
  std::vector<MatchedPair> pairs;
  for (size_t first = 0; first + 1 < printCount; ++first) {
    if (cancellation.isCancelled()) {
      throw vorn::CancellationError{};
    }
    for (size_t second = first + 1; second < printCount; ++second) {
      float distance;
      try {
        distance = results[first].second.distance(results[second].second);
      } catch (const std::exception&) {
        continue;  // prints that cannot be compared are not similar
      }
      if (distance <= distanceThreshold_) {  // never true for NaN
        sets.join(first, second);
        pairs.push_back({first, second, distance});
      }
    }
  }

  std::map<size_t, std::vector<size_t>> members;  // root → print indices, in order
  for (size_t index = 0; index < printCount; ++index) {
    members[sets.root(index)].push_back(index);
  }
  std::map<size_t, std::pair<float, int64_t>> distanceSums;  // root → sum, count
  for (const MatchedPair& pair : pairs) {
    auto& [sum, pairCount] = distanceSums[sets.root(pair.first)];
    sum += pair.distance;
    ++pairCount;
  }
  std::vector<SimilarPhotoGroup>& groups = result.groups;
  for (auto& [root, indices] : members) {
    if (indices.size() < 2) {
      continue;
    }
    std::stable_sort(indices.begin(), indices.end(), [&](size_t left, size_t right) {
      return candidates[results[left].first].size > candidates[results[right].first].size;
    });
    std::vector<std::string> files;
    std::map<std::string, int64_t> fileSizes;
    std::map<std::string, SimilarPhotoGroup::SharedPhoto> shared;
    for (const size_t index : indices) {
      const PhotoCandidate& candidate = candidates[results[index].first];
      files.push_back(candidate.path);
      fileSizes[candidate.path] = candidate.size;
      if (!candidate.blocks.sharedExtents.empty()) {
        PlaceBlocks own = candidate.blocks;
        own.sharedExtents.clear();
        own.sharedExtentsGone.clear();
        shared[candidate.path] = {RemovalFigure::freedAlone(own), candidate.blocks.sharedExtents,
                                  candidate.blocks.sharedExtentsGone};
      }
    }
    const auto found = distanceSums.find(root);
    const float averageDistance =
        found == distanceSums.end() ? 0.0f : found->second.first / static_cast<float>(found->second.second);
    groups.emplace_back(std::nullopt, std::move(files), std::move(fileSizes), averageDistance);
    groups.back().sharedPhotos = std::move(shared);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const SimilarPhotoGroup& left, const SimilarPhotoGroup& right) {
    return left.reclaimableBytes() > right.reclaimableBytes();
  });
  if (onProgress) {
    onProgress(ScanProgress{static_cast<int64_t>(count), bytes, "", ScanPhase::completed, 1.0});
  }
  return result;
}

}  // namespace sorvik
