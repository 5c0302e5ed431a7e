#pragma once
// Finds groups of photos that look alike without being byte-identical. The
// image files of a folder (from a walk on disk, or from a finished disk
// scan's size tree) are sorted by path and the first `maxPhotosToAnalyze` of
// them (the result says how many were found and how many compared) are each
// decoded into a thumbnail and given an image feature print. Groups form
// around the photo each keeps: taking the photos largest first (then by
// path), each photo not yet in a group keeps one of its own with every
// other such photo whose print lies at most `distanceThreshold` from its
// own, when there is one. So every photo of a group is within the threshold
// of the photo it keeps (its first and largest), and no chain of pairs
// joins pictures that are each unlike it. A group's photos come largest
// first, the groups in the order of the bytes a cleanup would free.
//
// Decoding dominates: photos are decoded on up to four threads (half the
// processors), the prints are compared afterwards on the calling thread. A
// photo that cannot be decoded counts in the progress and joins no group.
// A folder the walk could not open or list whole, and a photo that could not
// be opened, come back as the result's unreadable places.
//
// A value holding its configuration; one finder may run several searches at
// once, which share nothing. The progress callback is called from several
// threads, possibly at the same time, and must be safe for that. The only
// error is vorn::CancellationError.

#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "SorvikCore/Duplicates/SimilarPhotoScanResult.h"
#include "SorvikCore/Models/SimilarPhotoGroup.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "VornKit/Utilities/CancellationToken.h"
#include "VornKit/Vision/VornFeaturePrint.h"
#include "VornKit/Vision/VornImage.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvik {

class SimilarPhotoFinder {
 public:
  using ProgressCallback = std::function<void(const ScanProgress&)>;
  // What printing a photo gave: its print, or none; for a photo the decoder
  // turned down for its size, why (the reason the result lists it with
  // among the places it could not read).
  struct PrintedPhoto {
    PrintedPhoto(std::optional<vorn::VornFeaturePrint> print = std::nullopt, std::string refusal = {})
        : print(std::move(print)), refusal(std::move(refusal)) {}
    std::optional<vorn::VornFeaturePrint> print;
    std::string refusal;
  };
  // The print of the photo at a path, made from a thumbnail of at most the
  // given size. Called from several threads at once.
  using PhotoPrinter = std::function<PrintedPhoto(const std::string& path, int64_t thumbnailMaxPixelSize)>;

  // Stores the threshold unchanged, max(maxPhotosToAnalyze, 2) and
  // max(thumbnailMaxPixelSize, 128). Without a printer, photos are printed
  // by printPhoto.
  SimilarPhotoFinder(float distanceThreshold, int64_t maxPhotosToAnalyze, int64_t thumbnailMaxPixelSize,
                     PhotoPrinter printer = {});

  float distanceThreshold() const { return distanceThreshold_; }
  int64_t maxPhotosToAnalyze() const { return maxPhotosToAnalyze_; }
  int64_t thumbnailMaxPixelSize() const { return thumbnailMaxPixelSize_; }

  // From a walk of the folder that never follows a link, never leaves the
  // folder's volume and never enters a folder named ".git" or ending in
  // ".app" or ".photoslibrary". Each folder checks `cancellation` first.
  SimilarPhotoScanResult findSimilarPhotos(const std::string& folderPath, const ProgressCallback& onProgress = {},
                                           const vorn::CancellationToken& cancellation = {}) const;

  // From the file nodes of a finished disk scan's tree, with the same folder
  // rules, applied to `root` too. The folders the tree shows only in part (a
  // crowded folder keeps only its largest files) are walked again on disk;
  // the rest opens no folder.
  SimilarPhotoScanResult findSimilarPhotos(const DiskNode& root, const ProgressCallback& onProgress = {},
                                           const vorn::CancellationToken& cancellation = {}) const;

  // The default printer: the kit's thumbnail of the file (orientation
  // applied; decoded at the size the thumbnail needs, within the kit's
  // decoding allowance, VornImage::readThumbnail) and its feature print. A
  // picture too large to decode has none, with the reason in the current
  // interface language.
  static PrintedPhoto printPhoto(const std::string& path, int64_t thumbnailMaxPixelSize);
  // Why a picture of that reading was not decoded, for the places the search
  // could not read.
  static std::string tooLargeReason(const vorn::VornImage::ThumbnailRead& read);

  // Decoding threads for a machine with this many processors: half of them,
  // at least 1 and at most 4.
  static int64_t workerCount(int64_t processorCount);

 private:
  struct PhotoCandidate {
    std::string path;  // standardised
    // What removing it frees (RemovalFigure), once settled: its blocks, a
    // file of several names only when its other names lie in a Trash.
    int64_t size = 0;
    PlaceBlocks blocks = {};
  };

  // The photos of a walk the search compares: the first ones by path, one
  // name of each file (its first by path), and how many files it met. A
  // walk of a large tree holds no more of them than are compared (a tree of
  // 119,145 photos held every path it met to compare the first 600).
  class FirstCandidates {
   public:
    explicit FirstCandidates(size_t limit) : limit_(limit) {}
    void add(PhotoCandidate candidate);
    int64_t found() const { return found_; }
    // The photos kept, by path; the collection is left empty.
    std::vector<PhotoCandidate> take();

   private:
    struct ByPath {
      using is_transparent = void;
      bool operator()(const PhotoCandidate& left, const PhotoCandidate& right) const {
        return left.path < right.path;
      }
      bool operator()(const PhotoCandidate& left, std::string_view right) const { return left.path < right; }
      bool operator()(std::string_view left, const PhotoCandidate& right) const { return left < right.path; }
    };
    size_t limit_;
    int64_t found_ = 0;
    std::set<PhotoCandidate, ByPath> kept_;
    // Of each file of several names met, the name that stands for it so far.
    std::map<std::pair<dev_t, ino_t>, std::string> firstNames_;
  };

  SimilarPhotoScanResult analyzeCandidates(std::vector<PhotoCandidate> candidates, int64_t found,
                                           std::vector<UnreadablePlace> unreadable, const std::string& rootPath,
                                           const ProgressCallback& onProgress,
                                           const vorn::CancellationToken& cancellation) const;

  static bool isImagePath(std::string_view path);
  // Version-control folders, photo libraries and bundles by their name, and
  // a Trash (TrashFolderRule), as the duplicate walks leave it out.
  static bool excludesFolder(std::string_view name, std::string_view path, const TrashFolderRule& trashFolders);
  // Adds the photos of a walk of the folder, and the folders it could not
  // read whole; only the subfolders of the folder itself that
  // `entersTopSubfolder` accepts are walked (all when not given).
  static void collectImageFiles(const std::string& folderPath,
                                const std::function<bool(std::string_view name)>& entersTopSubfolder,
                                const TrashFolderRule& trashFolders, const vorn::CancellationToken& cancellation,
                                FirstCandidates& candidates, std::vector<UnreadablePlace>& unreadable);
  static void collectImageFiles(const DiskNode& root, const vorn::CancellationToken& cancellation,
                                FirstCandidates& candidates, std::vector<UnreadablePlace>& unreadable);
  // Figures what removing each of the photos kept frees (one name of each
  // file: the names of one file are one photo, which cannot be "similar"
  // to itself; FirstCandidates keeps its first).
  static void settleCandidates(std::vector<PhotoCandidate>& candidates);

  float distanceThreshold_;
  int64_t maxPhotosToAnalyze_;
  int64_t thumbnailMaxPixelSize_;
  PhotoPrinter printer_;
};

}  // namespace sorvik
