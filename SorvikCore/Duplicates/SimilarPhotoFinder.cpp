/*
 * Collects image files from a folder on disk or a scan tree, turns them into feature prints on a
 * few threads and gathers those that lie close together. Both public searches fill a
 * FirstCandidates, take its photos, have settleCandidates figure what removing each would free,
 * and hand them to analyzeCandidates. The order matters: take() leaves no more photos than will be
 * compared, so settling touches no others, and it returns them by path, which later settles ties.
 * The workers share one index, their tallies and result lists under one mutex; grouping starts
 * once they have been joined.
 */
#include "SorvikCore/Duplicates/SimilarPhotoFinder.h"

#include "SorvikCore/Duplicates/DuplicateFilePaths.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/DiskTreeGaps.h"
#include "SorvikCore/Platform/SharedExtents.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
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

}  // namespace

SimilarPhotoFinder::SimilarPhotoFinder(float distanceThreshold, int64_t maxPhotosToAnalyze,
                                       int64_t thumbnailMaxPixelSize, PhotoPrinter printer)
    : distanceThreshold_(distanceThreshold),
      maxPhotosToAnalyze_(std::max<int64_t>(maxPhotosToAnalyze, 2)),
      thumbnailMaxPixelSize_(std::max<int64_t>(thumbnailMaxPixelSize, 128)),
      printer_(printer ? std::move(printer) : PhotoPrinter(&SimilarPhotoFinder::printPhoto)) {}

SimilarPhotoFinder::PrintedPhoto SimilarPhotoFinder::printPhoto(const std::string& path,
                                                                int64_t thumbnailMaxPixelSize) {
  try {
    // The cap at 65536 keeps the 64-bit size within int before it is narrowed.
    const vorn::VornImage::ThumbnailRead read = vorn::VornImage::readThumbnail(
        path, static_cast<int>(std::min<int64_t>(thumbnailMaxPixelSize, 1 << 16)));
    // A refusal for size carries its reason, with which analyzeCandidates lists the photo; the
    // other failures give no reason, and there the file is checked for whether it can be opened.
    if (read.outcome == vorn::VornImage::ThumbnailRead::Outcome::tooLarge) {
      return {std::nullopt, tooLargeReason(read)};
    }
    if (!read.image) {
      return {};
    }
    return {vorn::VornVisionServices::featurePrint(*read.image)};
  } catch (const std::exception&) {
    return {};  // a photo that cannot be printed simply has no print
  }
}

std::string SimilarPhotoFinder::tooLargeReason(const vorn::VornImage::ThumbnailRead& read) {
  const std::string size = std::to_string(read.pictureWidth) + " × " + std::to_string(read.pictureHeight);
  // Without a needed byte count the text names the pixel limit instead of memory, in whole
  // megapixels, rounded down by the integer division.
  if (read.neededBytes == 0) {
    const std::string limit = std::to_string(vorn::VornImage::maximumPixelCount / 1'000'000);
    return vorn::vornText("Too large to compare: its " + size + " picture has more than the " + limit +
                              " megapixels a photo is compared at.",
                          "Karşılaştırmak için çok büyük: " + size + " boyutundaki resmi, bir fotoğrafın " +
                              "karşılaştırıldığı " + limit + " megapikselden fazla.");
  }
  const vorn::VornBilingualText needed =
      vorn::VornByteFormatter::formatBilingual(static_cast<int64_t>(read.neededBytes));
  const vorn::VornBilingualText allowed =
      vorn::VornByteFormatter::formatBilingual(static_cast<int64_t>(vorn::VornImage::thumbnailDecodingBytes));
  return vorn::vornText("Too large to compare: decoding its " + size + " picture takes " + needed.english +
                            " of memory, more than the " + allowed.english + " a photo may take.",
                        "Karşılaştırmak için çok büyük: " + size + " boyutundaki resmini açmak " + needed.turkish +
                            " bellek ister; bir fotoğrafa ayrılan " + allowed.turkish + " bundan az.");
}

int64_t SimilarPhotoFinder::workerCount(int64_t processorCount) {
  // Half of one processor would round down to 0 threads, hence the separate case.
  if (processorCount <= 1) {
    return 1;
  }
  // 2 or 3 processors give 1, 6 give 3, and 8 or more give 4.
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
  // Only the part after the last dot counts, whatever its case: "a.b.JPG" gives "jpg". A name
  // ending in a dot gives an empty extension, which the list does not hold.
  const std::string extension = vorn::ascii::lowercased(name.substr(dot + 1));
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

bool SimilarPhotoFinder::excludesFolder(std::string_view name, std::string_view path,
                                        const TrashFolderRule& trashFolders) {
  return name == ".git" || name.ends_with(".app") || name.ends_with(".photoslibrary") || trashFolders.isTrash(path);
}

// Walks with its own stack of folders instead of recursion, so deep nesting does not use up the
// call stack. The starting folder is not put to excludesFolder here; its subfolders are.
void SimilarPhotoFinder::collectImageFiles(const std::string& folderPath,
                                           const std::function<bool(std::string_view name)>& entersTopSubfolder,
                                           const TrashFolderRule& trashFolders,
                                           const vorn::CancellationToken& cancellation,
                                           FirstCandidates& candidates,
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
      // A link could lead back into the tree, and a mount point to another volume; skipping both
      // here keeps what lies behind them out of the walk.
      if (entry.isSymbolicLink || entry.isMountPointOrFirmlink) {
        continue;
      }
      if (entry.isDirectory) {
        // entersTopSubfolder is asked only while the starting folder is listed; deeper down,
        // excludesFolder alone decides.
        if (!excludesFolder(entry.name, entry.url, trashFolders) &&
            (!top || !entersTopSubfolder || entersTopSubfolder(entry.name))) {
          folders.push_back(std::move(entry.url));
        }
      } else if (entry.isRegularFile && entry.logicalSize >= 1 && isImagePath(entry.name)) {
        // A file of several names is recorded by device and inode instead of bytes of its own, so
        // that add can recognise it under another name; removing one name alone need not free its
        // blocks.
        PlaceBlocks blocks;
        if (const std::optional<BulkDirectoryReader::LinkedFileName> name = LinkedFileRelease::linkedName(entry)) {
          blocks.linkedNames.push_back(*name);
        } else {
          blocks.ownBytes = entry.allocatedSize;
        }
        // The size stays 0 until settleCandidates fills it in. The path is standardised already,
        // because add orders and compares by it.
        candidates.add({duplicates_detail::standardizedFilePath(entry.url), 0, std::move(blocks)});
      }
    }
    top = false;
  }
}

// Keeps the smallest paths met, up to limit_, and does not store the other photos. With a limit of
// 2 and b and d kept, e is turned away, while c goes in and pushes d out.
void SimilarPhotoFinder::FirstCandidates::add(PhotoCandidate candidate) {
  if (!candidate.blocks.linkedNames.empty()) {
    const BulkDirectoryReader::LinkedFileName& name = candidate.blocks.linkedNames.front();
    // try_emplace leaves a path already recorded as it is and returns it, so the new name can be
    // compared with the one standing for the file.
    const auto [standing, isNew] = firstNames_.try_emplace({name.deviceID, name.inode}, candidate.path);
    if (!isNew) {
      if (candidate.path >= standing->second) {
        return;  // a later name of a file met already
      }
      // The file's earlier name stands for it no more, wherever it stood.
      if (const auto earlier = kept_.find(std::string_view(standing->second)); earlier != kept_.end()) {
        // This frees a place only for a moment: the new path sorts before the erased one and is
        // inserted below, so no photo turned away earlier is missed.
        kept_.erase(earlier);
      }
      standing->second = candidate.path;
    } else {
      // Counted on the first name only, so three names of one file add 1 to found().
      ++found_;
    }
  } else {
    ++found_;
  }
  // A full collection is not empty, as the constructor makes the limit at least 2, so std::prev
  // has an element to reach. The test spares inserting a photo that would be removed again at
  // once.
  if (kept_.size() >= limit_ && candidate.path >= std::prev(kept_.end())->path) {
    return;
  }
  kept_.insert(std::move(candidate));
  if (kept_.size() > limit_) {
    kept_.erase(std::prev(kept_.end()));
  }
}

std::vector<SimilarPhotoFinder::PhotoCandidate> SimilarPhotoFinder::FirstCandidates::take() {
  std::vector<PhotoCandidate> taken;
  taken.reserve(kept_.size());
  while (!kept_.empty()) {
    // Elements of a set are const, so moving one out needs its node: extract detaches it and lets
    // its value be moved. Taking from the front yields path order.
    taken.push_back(std::move(kept_.extract(kept_.begin()).value()));
  }
  return taken;
}

void SimilarPhotoFinder::settleCandidates(std::vector<PhotoCandidate>& candidates) {
  TrashedNames trashed;
  // Whether each folder's file system shares data between files: a photo
  // there is asked what of its data it shares (the tree does not say).
  std::map<std::string, bool, std::less<>> sharingFolders;
  // Asks about each folder once and remembers the answer for its other photos. std::less<> lets
  // find take the string_view without building a string.
  const auto mayShare = [&](const std::string& path) {
    const std::string_view folder = vorn::deletingLastPathComponent(path);
    auto known = sharingFolders.find(folder);
    if (known == sharingFolders.end()) {
      known = sharingFolders.emplace(std::string(folder), mayShareExtentsAt(std::string(folder).c_str())).first;
    }
    return known->second;
  };
  for (PhotoCandidate& candidate : candidates) {
    // Only a photo known solely by bytes of its own is measured again here; one that holds no
    // blocks has nothing to share.
    if (candidate.blocks.linkedNames.empty() && candidate.blocks.sharedExtents.empty() &&
        candidate.blocks.ownBytes > 0 && mayShare(candidate.path)) {
      candidate.blocks = RemovalFigure::measure(candidate.path);
    }
    // Names in a Trash matter only to blocks that other names or files may hold too, so other
    // photos skip the count.
    if (!candidate.blocks.linkedNames.empty() || !candidate.blocks.sharedExtents.empty()) {
      RemovalFigure::countNamesInTrash(candidate.blocks, trashed.count());
    }
    // Later steps order photos by this figure, so "largest" there means the most bytes freed by
    // removal, not the longest file.
    candidate.size = RemovalFigure::freedAlone(candidate.blocks);
  }
}

void SimilarPhotoFinder::collectImageFiles(const DiskNode& root, const vorn::CancellationToken& cancellation,
                                           FirstCandidates& candidates, std::vector<UnreadablePlace>& unreadable) {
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
          candidates.add({std::move(path), 0, std::move(blocks)});
        }
      });
  for (const DiskTreeGap& gap : gaps) {
    // Left empty for a wholeFolder gap, so no top subfolder is refused by it. Otherwise the
    // subfolders the tree holds are passed over, since add would count their photos a second time.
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
}

SimilarPhotoScanResult SimilarPhotoFinder::findSimilarPhotos(const std::string& folderPath,
                                                             const ProgressCallback& onProgress,
                                                             const vorn::CancellationToken& cancellation) const {
  const std::string rootPath = duplicates_detail::standardizedFilePath(folderPath);
  FirstCandidates first(static_cast<size_t>(maxPhotosToAnalyze_));
  std::vector<UnreadablePlace> unreadable;
  collectImageFiles(rootPath, {}, TrashFolderRule(), cancellation, first, unreadable);
  std::vector<PhotoCandidate> candidates = first.take();
  settleCandidates(candidates);
  // take() empties the kept photos but not the count, so found() still tells how many files were
  // met, those beyond the limit included.
  return analyzeCandidates(std::move(candidates), first.found(), std::move(unreadable), rootPath, onProgress,
                           cancellation);
}

SimilarPhotoScanResult SimilarPhotoFinder::findSimilarPhotos(const DiskNode& root,
                                                             const ProgressCallback& onProgress,
                                                             const vorn::CancellationToken& cancellation) const {
  FirstCandidates first(static_cast<size_t>(maxPhotosToAnalyze_));
  std::vector<UnreadablePlace> unreadable;
  collectImageFiles(root, cancellation, first, unreadable);
  std::vector<PhotoCandidate> candidates = first.take();
  settleCandidates(candidates);
  // root.path() serves only as the path shown in the progress report when there are fewer than two
  // photos.
  return analyzeCandidates(std::move(candidates), first.found(), std::move(unreadable), root.path(), onProgress,
                           cancellation);
}

SimilarPhotoScanResult SimilarPhotoFinder::analyzeCandidates(std::vector<PhotoCandidate> candidates, int64_t found,
                                                             std::vector<UnreadablePlace> unreadable,
                                                             const std::string& rootPath,
                                                             const ProgressCallback& onProgress,
                                                             const vorn::CancellationToken& cancellation) const {
  SimilarPhotoScanResult result;
  result.counts.found = found;
  UnreadablePlaceNotes::sortAndMerge(unreadable);
  result.unreadablePlaces = std::move(unreadable);
  // With fewer than two photos there is no pair, so nothing is decoded; completion is still
  // reported, and compared is 0 or 1.
  if (candidates.size() < 2) {
    if (onProgress) {
      onProgress(ScanProgress{static_cast<int64_t>(candidates.size()), 0, rootPath, ScanPhase::completed, 1.0});
    }
    result.counts.compared = static_cast<int64_t>(candidates.size());
    return result;
  }
  if (static_cast<int64_t>(candidates.size()) > maxPhotosToAnalyze_) {
    candidates.resize(static_cast<size_t>(maxPhotosToAnalyze_));
  }
  const size_t count = candidates.size();
  result.counts.compared = static_cast<int64_t>(count);

  // Workers claim photos one at a time; decoding and printing run outside the lock.
  std::mutex lock;
  // From here down to unopened, guarded by the lock while the workers run; once they are joined,
  // the calling thread uses them without it.
  size_t nextIndex = 0;
  int64_t completed = 0;
  int64_t bytes = 0;
  std::vector<std::pair<size_t, VornFeaturePrint>> results;  // candidate index, print
  std::vector<UnreadablePlace> unopened;                      // photos that could not be opened
  const auto work = [&] {
    // Cancellation is looked at between photos, so a decoding already begun runs to its end.
    while (!cancellation.isCancelled()) {
      size_t index;
      {
        const std::lock_guard guard(lock);
        if (nextIndex == count) {
          return;
        }
        // One shared index gives each photo to exactly one worker, and a worker held up by a slow
        // picture leaves the rest to the others.
        index = nextIndex++;
      }
      const PhotoCandidate& candidate = candidates[index];
      PrintedPhoto printed;
      // A supplied printer may throw, and an exception leaving a jthread's function would end the
      // program, so the photo is treated as having no print.
      try {
        printed = printer_(candidate.path, thumbnailMaxPixelSize_);
      } catch (const std::exception&) {
        printed = {};
      }
      std::optional<VornFeaturePrint>& print = printed.print;
      // A photo that gave no print was no picture it could decode, one too
      // large to decode (listed with the reason), or one it could not open
      // at all.
      std::optional<UnreadablePlace> place;
      if (!print && !printed.refusal.empty()) {
        place = UnreadablePlace{candidate.path, std::move(printed.refusal)};
      } else if (!print) {
        place = UnreadablePlaceNotes::unopenableFile(candidate.path);
      }
      // Copied out under the lock, so that the callback, which runs outside it, gets a count and a
      // byte total that belong together.
      int64_t done, doneBytes;
      {
        const std::lock_guard guard(lock);
        done = ++completed;
        bytes = saturatingAdd(bytes, candidate.size);
        doneBytes = bytes;
        if (print) {
          // Photos finish in any order, so each print keeps its candidate index for the sort after
          // the join.
          results.emplace_back(index, std::move(*print));
        }
        if (place) {
          unopened.push_back(std::move(*place));
        }
      }
      // For 12 photos, reports are made after 5, 10 and 12. As the callback runs without the lock,
      // one worker's report of 10 can arrive before another's of 5.
      if (onProgress && (done % reportEveryPhotos == 0 || done == static_cast<int64_t>(count))) {
        onProgress(ScanProgress{done, doneBytes, candidate.path, ScanPhase::analyzingPhotos,
                                static_cast<double>(done) / static_cast<double>(count)});
      }
    }
  };
  // hardware_concurrency may return 0 when the number is unknown, which becomes 1. There are never
  // more workers than photos: 16 processors and 3 photos give 3.
  const int64_t workers =
      std::min<int64_t>(workerCount(std::max(1u, std::thread::hardware_concurrency())), static_cast<int64_t>(count));
  {
    std::vector<std::jthread> threads;
    // Starts at 1 because the calling thread works too: 4 workers mean 3 new threads. The jthreads
    // join at the end of this block, so the results below are complete and no longer shared.
    for (int64_t worker = 1; worker < workers; ++worker) {
      threads.emplace_back(work);
    }
    work();
  }
  // Cancelled workers may have left photos unclaimed, so the partial results are dropped by
  // throwing instead of being grouped.
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  if (!unopened.empty()) {
    // The list already holds the walk's places in order; appending to it breaks that order, so it
    // is sorted and merged anew.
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

  // Groups form around the photo each keeps: the largest photo not yet in a
  // group keeps one, with every other such photo within the threshold of
  // it. Joining every pair within the threshold instead chains pictures:
  // thirty flat colours a step apart, or a run of shots each a little unlike
  // the last, became one group whose two ends have nothing in common, and
  // keeping its largest photo would have thrown away pictures unlike it.
  const size_t printCount = results.size();
  std::vector<size_t> order(printCount);  // largest first, then by path
  for (size_t index = 0; index < printCount; ++index) {
    order[index] = index;
  }
  // Stable, so photos of equal size keep their path order: sizes 3, 8, 8 by path give the order 1,
  // 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](size_t left, size_t right) {
    return candidates[results[left].first].size > candidates[results[right].first].size;
  });
  std::vector<char> grouped(printCount, 0);
  std::vector<SimilarPhotoGroup>& groups = result.groups;
  // Only the distance to the kept photo counts. With a threshold of 0.5 and A, B, C from largest
  // to smallest, distances of 0.4 for A-B and B-C but 0.8 for A-C put A and B together and leave C
  // without a group.
  for (size_t position = 0; position < printCount; ++position) {
    const size_t kept = order[position];
    if (grouped[kept]) {
      continue;
    }
    if (cancellation.isCancelled()) {
      throw vorn::CancellationError{};
    }
    const VornFeaturePrint& keptPrint = results[kept].second;
    const PhotoCandidate& keptPhoto = candidates[results[kept].first];
    std::vector<std::string> files{keptPhoto.path};
    std::map<std::string, int64_t> fileSizes{{keptPhoto.path, keptPhoto.size}};
    std::map<std::string, float> distances;
    // Points into candidates, which must not be resized while these pointers are in use.
    std::vector<const PhotoCandidate*> members{&keptPhoto};
    float distanceSum = 0;
    // Earlier photos need no second look: each is in a group already, or was compared with this
    // one in its own turn without a match.
    for (size_t later = position + 1; later < printCount; ++later) {
      const size_t other = order[later];
      if (grouped[other]) {
        continue;
      }
      float distance;
      try {
        distance = keptPrint.distance(results[other].second);
      } catch (const std::exception&) {
        continue;  // prints that cannot be compared are not similar
      }
      if (!(distance <= distanceThreshold_)) {  // never within for NaN
        continue;
      }
      // Marked at once, so a photo joins one group at most, even if it lies nearer to a photo kept
      // later.
      grouped[other] = 1;
      const PhotoCandidate& photo = candidates[results[other].first];
      files.push_back(photo.path);
      fileSizes[photo.path] = photo.size;
      distances[photo.path] = distance;
      members.push_back(&photo);
      distanceSum += distance;
    }
    // A photo with nothing near it forms no group; past this test the division below has a divisor
    // of at least 1.
    if (files.size() < 2) {
      continue;
    }
    grouped[kept] = 1;
    // The kept photo has no distance and is left out of the average: 0.2 and 0.4 give 0.6 / 2 =
    // 0.3.
    const float averageDistance = distanceSum / static_cast<float>(files.size() - 1);
    std::map<std::string, SimilarPhotoGroup::SharedPhoto> shared;
    for (const PhotoCandidate* member : members) {
      // Splits the figure of a photo that shares data: a copy without the extents gives what its
      // other blocks free, and the extents are handed on beside it.
      if (!member->blocks.sharedExtents.empty()) {
        PlaceBlocks own = member->blocks;
        own.sharedExtents.clear();
        own.sharedExtentsGone.clear();
        shared[member->path] = {RemovalFigure::freedAlone(own), member->blocks.sharedExtents,
                                member->blocks.sharedExtentsGone};
      }
    }
    // This moves files away, so the average, which needs its size, has to be computed before.
    groups.emplace_back(std::nullopt, std::move(files), std::move(fileSizes), averageDistance, std::move(distances));
    groups.back().sharedPhotos = std::move(shared);
  }
  // Stable, so groups that free equally much stay in the order they formed, by the size and then
  // the path of their kept photos.
  std::stable_sort(groups.begin(), groups.end(), [](const SimilarPhotoGroup& left, const SimilarPhotoGroup& right) {
    return left.reclaimableBytes() > right.reclaimableBytes();
  });
  if (onProgress) {
    // Sent from the calling thread after the join, so no worker's report can follow it.
    onProgress(ScanProgress{static_cast<int64_t>(count), bytes, "", ScanPhase::completed, 1.0});
  }
  return result;
}

}  // namespace sorvik
