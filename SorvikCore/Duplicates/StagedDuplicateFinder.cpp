#include "SorvikCore/Duplicates/StagedDuplicateFinder.h"

#include "SorvikCore/Duplicates/DuplicateFileHashing.h"
#include "SorvikCore/Duplicates/DuplicateFilePaths.h"
#include "SorvikCore/Duplicates/DuplicateFolderRules.h"
#include "SorvikCore/Duplicates/DuplicateFolderWalk.h"
#include "SorvikCore/Duplicates/DuplicateHardLinks.h"
#include "SorvikCore/Duplicates/DuplicateHashingWindow.h"
#include "SorvikCore/Duplicates/DuplicateSizeBuckets.h"
#include "SorvikCore/Duplicates/DuplicateUnreadablePlaces.h"
#include "SorvikCore/Duplicates/InPlaceOrder.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/CompactPathList.h"
#include "SorvikCore/Models/DiskTreeGaps.h"
#include "SorvikCore/Platform/SharedExtents.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "VornKit/Platform/HugePageHeap.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

namespace sorvik {

using duplicates_detail::DuplicateSizeBuckets;
using duplicates_detail::FileEntryMeta;
using duplicates_detail::HashBuckets;
using duplicates_detail::standardizedFilePath;

namespace {

// Oldest first; a copy without a date counts as the latest; ties by path.
bool precedesInCopyOrder(const FileEntryMeta& left, const FileEntryMeta& right) {
  if (left.modificationDate != right.modificationDate) {
    if (!left.modificationDate || !right.modificationDate) {
      return left.modificationDate.has_value();
    }
    return *left.modificationDate < *right.modificationDate;
  }
  // Two names in one folder (as most copies of a group are) compare as
  // their paths do, with no path made.
  if (left.folders != nullptr && left.folders == right.folders && left.folder == right.folder) {
    return left.url < right.url;
  }
  return left.path() < right.path();
}

// The path is made only for a file that could not be read.
void noteUnreadable(duplicates_detail::UnreadablePlaceLog& unreadable, const FileEntryMeta& file, int error) {
  if (error != 0) {
    unreadable.noteFile(file.path(), error);
  }
}

// Largest saving first; ties by hash.
bool precedesInGroupOrder(const DuplicateGroup& left, const DuplicateGroup& right) {
  const int64_t leftBytes = left.reclaimableBytes();
  const int64_t rightBytes = right.reclaimableBytes();
  if (leftBytes != rightBytes) {
    return leftBytes > rightBytes;
  }
  return left.hash < right.hash;
}

void sendCompletion(const StagedDuplicateFinder::ProgressCallback& onProgress, int64_t totalFilesScanned,
                    int64_t totalBytesScanned, const std::string& rootPath) {
  if (onProgress) {
    onProgress(ScanProgress{totalFilesScanned, totalBytesScanned, rootPath, ScanPhase::completed, 1.0});
  }
}

// The files of every bucket that holds at least two, moved out of `files`,
// bucket by bucket; the largest files first, so that the longest reads
// start first. `bucketStarts` names, for every survivor, the first file of its
// bucket. Each survivor keeps the identity its fingerprint was read from:
// a later read of the path that finds another file is no read of it.
struct Survivors {
  std::vector<FileEntryMeta> files;
  std::vector<size_t> bucketStarts;
};

Survivors survivorsOf(const HashBuckets& buckets, std::vector<FileEntryMeta>& files) {
  std::vector<const std::vector<duplicates_detail::HashBucketEntry>*> shared;
  size_t count = 0;
  for (const auto& [hash, entries] : buckets) {
    if (entries.size() >= 2) {
      shared.push_back(&entries);
      count += entries.size();
    }
  }
  std::sort(shared.begin(), shared.end(), [&](const auto* left, const auto* right) {
    const int64_t leftSize = files[left->front().index].size;
    const int64_t rightSize = files[right->front().index].size;
    return leftSize != rightSize ? leftSize > rightSize : left->front().index < right->front().index;
  });
  // The survivors are put in their order within the list of every file, not
  // copied into a second list beside it: on a large home nearly every file
  // of the list can survive, and two lists of them at once were the
  // search's largest moment.
  Survivors survivors;
  survivors.bucketStarts.reserve(count);
  std::vector<size_t> order;
  order.reserve(files.size());
  for (const auto* entries : shared) {
    const size_t start = order.size();
    for (const auto& entry : *entries) {
      order.push_back(entry.index);
      survivors.bucketStarts.push_back(start);
    }
  }
  duplicates_detail::keepInOrder(files, std::move(order));
  size_t place = 0;
  for (const auto* entries : shared) {
    for (const auto& entry : *entries) {
      FileEntryMeta& survivor = files[place++];
      survivor.identity = entry.identity();
      survivor.freedBytes = entry.freedBytes();
    }
  }
  // Few survivors do not keep the room of them all through the long read.
  if (count <= files.capacity() / 2) {
    files.shrink_to_fit();
  }
  survivors.files = std::move(files);
  return survivors;
}

// The third stage's work items: each fingerprint's files in runs of at most
// 16, so that a large set of copies is spread over several threads while
// each thread keeps few files open. A bucket is cut into runs of nearly
// equal length: every run hashes its first file, and a run of one file
// would have nothing to compare it with.
std::vector<duplicates_detail::HashingItem> comparisonItems(const std::vector<size_t>& bucketStarts) {
  constexpr size_t filesPerItem = 16;
  std::vector<duplicates_detail::HashingItem> items;
  for (size_t begin = 0; begin < bucketStarts.size();) {
    size_t end = begin + 1;
    while (end < bucketStarts.size() && bucketStarts[end] == bucketStarts[begin]) {
      ++end;
    }
    const size_t count = end - begin;
    const size_t runs = (count + filesPerItem - 1) / filesPerItem;
    for (size_t run = 0; run < runs; ++run) {
      items.push_back({begin + count * run / runs, begin + count * (run + 1) / runs});
    }
    begin = end;
  }
  return items;
}

// Files of one fingerprint are nearly always copies of each other: instead
// of hashing each, the first file of every work item (its leader) is hashed
// while the item's other files are read beside it and compared byte for
// byte. Equal bytes mean an equal hash; a file that differs, or cannot be
// compared, is hashed on its own. A copy takes the hash of the very bytes
// it was compared with, never a hash another item read earlier: a file may
// change between two items, and a group must hold one content.
//
// When one item holds the whole bucket, a hash that no other file of the
// bucket shares can never show in a group: if every other file differs from
// the leader, reading stops at the first difference and the leader is left
// unhashed, and a single differing file is not hashed either. Only files
// that may still be copies of each other are hashed on their own.
void hashByComparison(const std::vector<FileEntryMeta>& files, const std::vector<size_t>& bucketStarts,
                      duplicates_detail::HashingItem item, const duplicates_detail::FileHasher& wholeFile,
                      std::vector<std::optional<duplicates_detail::HashedFile>>& results,
                      duplicates_detail::UnreadablePlaceLog& unreadable, const vorn::CancellationToken& cancellation) {
  using duplicates_detail::ContentVerdict;
  using duplicates_detail::HashedFile;
  const size_t bucket = bucketStarts[item.begin];
  const bool holdsWholeBucket =
      item.begin == bucket && (item.end == bucketStarts.size() || bucketStarts[item.end] != bucket);
  std::vector<const FileEntryMeta*> members;
  for (size_t index = item.begin + 1; index < item.end; ++index) {
    members.push_back(&files[index]);
  }
  const duplicates_detail::LeaderComparison comparison =
      duplicates_detail::compareWithLeader(files[item.begin], !holdsWholeBucket, members, cancellation);
  // Stopped between two chunks: what was read holds no verdict, and the
  // window throws the item away.
  if (cancellation.isCancelled()) {
    return;
  }
  if (comparison.leaderHash) {
    results[0] = HashedFile{*comparison.leaderHash, std::nullopt};
  }
  noteUnreadable(unreadable, files[item.begin], comparison.leaderError);
  const auto differing = std::count(comparison.members.begin(), comparison.members.end(), ContentVerdict::different);
  for (size_t member = 0; member < members.size(); ++member) {
    const size_t index = item.begin + 1 + member;
    std::optional<HashedFile>& result = results[index - item.begin];
    if (!comparison.leaderReadable) {
      result = wholeFile(index);
    } else if (comparison.members[member] == ContentVerdict::sameAsLeader) {
      result = comparison.leaderHash ? HashedFile{*comparison.leaderHash, std::nullopt} : wholeFile(index);
    } else if (comparison.members[member] == ContentVerdict::different && (!holdsWholeBucket || differing > 1)) {
      result = wholeFile(index);
    } else if (comparison.members[member] == ContentVerdict::unreadable) {
      noteUnreadable(unreadable, files[index], comparison.memberErrors[member]);
    }
  }
}

// Leaves out of every bucket the hard links of a file that came earlier in
// the hashed list, using the identity read when the file was opened.
void dropHardLinks(HashBuckets& buckets) {
  for (auto& [hash, entries] : buckets) {
    if (entries.size() < 2) {
      continue;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& left, const auto& right) { return left.index < right.index; });
    std::vector<size_t> positions(entries.size());
    for (size_t position = 0; position < entries.size(); ++position) {
      positions[position] = position;
    }
    duplicates_detail::dropLaterHardLinks(positions, [&](size_t position) { return entries[position].identity(); });
    if (positions.size() != entries.size()) {
      std::vector<duplicates_detail::HashBucketEntry> kept;
      kept.reserve(positions.size());
      for (const size_t position : positions) {
        kept.push_back(entries[position]);
      }
      entries = std::move(kept);
    }
  }
}

}  // namespace

StagedDuplicateFinder::StagedDuplicateFinder(int64_t minimumFileSize, bool skipGitDirectories, bool skipAppBundles,
                                             bool skipBuildArtifacts, int64_t maxConcurrency,
                                             std::shared_ptr<vorn::WorkPriority> priority)
    : minimumFileSize_(std::max<int64_t>(0, minimumFileSize)),
      skipGitDirectories_(skipGitDirectories),
      skipAppBundles_(skipAppBundles),
      skipBuildArtifacts_(skipBuildArtifacts),
      maxConcurrency_(std::max<int64_t>(1, maxConcurrency)),
      priority_(std::move(priority)) {}

DuplicateScanResult StagedDuplicateFinder::findDuplicates(DuplicateCandidateList candidates,
                                                          const std::string& rootPath,
                                                          const ProgressCallback& onProgress,
                                                          const vorn::CancellationToken& cancellation) const {
  duplicates_detail::UnreadablePlaceLog unreadable;
  return findDuplicates(std::move(candidates), rootPath, onProgress, cancellation, unreadable);
}

DuplicateScanResult StagedDuplicateFinder::findDuplicates(DuplicateCandidateList candidates,
                                                          const DiskNode& scannedTree,
                                                          const ProgressCallback& onProgress,
                                                          const vorn::CancellationToken& cancellation) const {
  const DuplicateFolderRules rules{skipGitDirectories_, skipAppBundles_, skipBuildArtifacts_};
  duplicates_detail::UnreadablePlaceLog unreadable;
  std::vector<UnreadablePlace> places;
  int64_t folders = 0;
  // Only the folders are looked at (a handle is made for none of the files).
  std::vector<DiskNode> stack{scannedTree};
  while (!stack.empty()) {
    const DiskNode folder = std::move(stack.back());
    stack.pop_back();
    if (folder.isUnreadable()) {
      ++folders;
      // As it stands now, with the system's reason when it cannot be opened.
      if (std::optional<UnreadablePlace> place = UnreadablePlaceNotes::placeFor(folder.path(), 0)) {
        places.push_back(std::move(*place));
      }
    }
    const DiskNodeChildren children = folder.children();
    for (size_t index = children.size(); index-- > 0;) {
      if (folder.record().children[index].isDirectory()) {
        DiskNode child = children[index];
        if (!rules.excludesFolder(child.name(), child.path())) {
          stack.push_back(std::move(child));
        }
      }
    }
  }
  unreadable.noteWalk(folders, std::move(places));
  return findDuplicates(std::move(candidates), scannedTree.path(), onProgress, cancellation, unreadable);
}

DuplicateScanResult StagedDuplicateFinder::findDuplicates(DuplicateCandidateList candidates,
                                                          const std::string& rootPath,
                                                          const ProgressCallback& onProgress,
                                                          const vorn::CancellationToken& cancellation,
                                                          duplicates_detail::UnreadablePlaceLog& unreadable) const {
  // Only a size two candidates share can hold a duplicate: the others get no
  // entry (a path of their own) at all.
  std::vector<int64_t> sizes;
  sizes.reserve(candidates.size());
  int64_t byteTotal = 0;
  for (const IndexedDuplicateCandidate& candidate : candidates) {
    byteTotal = saturatingAdd(byteTotal, candidate.logicalSize);
    if (candidate.logicalSize >= minimumFileSize_) {
      sizes.push_back(candidate.logicalSize);
    }
  }
  std::sort(sizes.begin(), sizes.end());
  const auto isShared = [&](int64_t size) {
    const auto first = std::lower_bound(sizes.begin(), sizes.end(), size);
    return sizes.end() - first >= 2 && first[1] == size;
  };
  // Each entry keeps its file's name and the number of its folder in one
  // table of them all, made first. The entries are counted on the way, so
  // that their list is made at its size: grown by doubling it would hold up
  // to twice their room, and three times while it moves, at the background
  // pass's highest point.
  const auto qualifies = [&](const IndexedDuplicateCandidate& candidate) {
    return candidate.logicalSize >= minimumFileSize_ && isShared(candidate.logicalSize);
  };
  // A candidate's path as its entry reads it, standardised (a scan notes
  // every path standardised already: no copy is made of those).
  std::string standardized;
  const auto wholePath = [&](const std::string& path) -> const std::string& {
    if (vorn::isStandardizedPath(path)) {
      return path;
    }
    standardized = standardizedFilePath(path);
    return standardized;
  };
  std::vector<uint32_t> folderOf;  // of each entry, in order
  std::shared_ptr<const PathFolderTable> folders;
  {
    PathFolderTable::Builder folderNumbers;
    for (const IndexedDuplicateCandidate& candidate : candidates) {
      if (!qualifies(candidate)) {
        continue;
      }
      const std::string& path = wholePath(candidate.path);
      const size_t end = CompactPathList::folderEnd(path);
      folderOf.push_back(end == std::string::npos ? CompactPathList::noFolder
                                                  : folderNumbers.add(std::string_view(path).substr(0, end)));
    }
    folders = folderNumbers.finish();
  }
  DuplicateSizeBuckets buckets;
  buckets.reserve(folderOf.size());
  // A path in a list the finder holds alone goes as its entry is made: a
  // large home's candidates would otherwise have every path beside the
  // entries. Their room is given back as they go, a part of the list at a
  // time (the scan's threads made them, in parts of the heap the search
  // does not take from).
  constexpr size_t entriesPerRelease = 32'768;
  const auto addEntries = [&](auto& list, bool alone) {
    size_t index = 0;
    for (auto& candidate : list) {
      if (!qualifies(candidate)) {
        continue;
      }
      FileEntryMeta entry;
      const uint32_t folder = folderOf[index++];
      const std::string& path = wholePath(candidate.path);
      if (folder == CompactPathList::noFolder) {
        entry.url = path;
      } else {
        entry.url = CompactPathList::nameIn(path);
        entry.folders = folders.get();
        entry.folder = folder;
      }
      entry.size = candidate.logicalSize;
      if (candidate.modificationTimeInterval) {
        entry.modificationDate = vorn::dateFromTimeInterval(*candidate.modificationTimeInterval);
      }
      buckets.add(std::move(entry));
      if constexpr (!std::is_const_v<std::remove_reference_t<decltype(candidate)>>) {
        if (alone) {
          std::string().swap(candidate.path);
          if (index % entriesPerRelease == 0) {
            vorn::releaseFreedHeap();
          }
        }
      }
    }
  };
  if (candidates.holdsAlone()) {
    candidates.mutate([&](std::vector<IndexedDuplicateCandidate>& list) { addEntries(list, true); });
  } else {
    addEntries(candidates.items(), false);
  }
  std::vector<uint32_t>().swap(folderOf);
  const auto candidateCount = static_cast<int64_t>(candidates.size());
  // The entries hold all the hashing reads: the list goes (when this was its
  // last holder) before the hashing's own memory is taken.
  std::vector<int64_t>().swap(sizes);
  candidates = {};
  // The scan's threads made the list: its room lies in their parts of the
  // heap, which the hashing does not take from.
  vorn::releaseFreedHeap();
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  return runVerificationStages(buckets.takeSurvivors(), candidateCount, byteTotal, rootPath, onProgress, cancellation,
                               unreadable);
}

DuplicateScanResult StagedDuplicateFinder::findDuplicates(const std::string& folderPath,
                                                          const ProgressCallback& onProgress,
                                                          const vorn::CancellationToken& cancellation) const {
  // A chosen folder reached through a link (a home-folder link to a data
  // disk) is walked where it leads, as the disk scan does; links below it are
  // never followed.
  const std::string root = FastBulkDiskScanner::resolvedRootPath(standardizedFilePath(folderPath));
  const DuplicateFolderRules rules{skipGitDirectories_, skipAppBundles_, skipBuildArtifacts_};
  duplicates_detail::FolderWalkResult walk = duplicates_detail::walkFolderForCandidates(
      root, rules, minimumFileSize_, onProgress, cancellation, maxConcurrency_);
  DuplicateSizeBuckets sizes;
  sizes.reserve(walk.candidates.size());
  for (FileEntryMeta& candidate : walk.candidates) {
    sizes.add(std::move(candidate));
  }
  duplicates_detail::UnreadablePlaceLog unreadable;
  unreadable.noteWalk(walk.skippedEntries, std::move(walk.unreadablePlaces));
  return runVerificationStages(sizes.takeSurvivors(), walk.fileCount, walk.byteTotal, root, onProgress,
                               cancellation, unreadable);
}

DuplicateScanResult StagedDuplicateFinder::findDuplicates(const DiskNode& root, const ProgressCallback& onProgress,
                                                          const vorn::CancellationToken& cancellation) const {
  const DuplicateFolderRules rules{skipGitDirectories_, skipAppBundles_, skipBuildArtifacts_};
  const auto& junkNames = DuplicateFolderRules::ignoredJunkFilenames();
  DuplicateSizeBuckets sizes;
  int64_t fileCount = 0;
  int64_t byteTotal = 0;
  // The files the tree shows, then those of the folders it shows only in
  // part, read again from disk: a result from the tree alone would miss the
  // copies among a crowded folder's smaller files.
  const std::vector<DiskTreeGap> gaps = visitWholeTreeFiles(
      root, [&](const DiskNode& folder) { return !rules.excludesFolder(folder.name(), folder.path()); },
      [&](const DiskNode& file) {
        ++fileCount;
        byteTotal = saturatingAdd(byteTotal, file.logicalSize());
        // (A later name of a file of several names shows none of the
        // blocks the file has.)
        const bool blockless = liesInNoBlock(file.logicalSize(), file.allocatedSize()) && !file.holdsLinkedFile();
        if (file.logicalSize() >= minimumFileSize_ && !junkNames.contains(file.name()) && !blockless) {
          sizes.add(FileEntryMeta{standardizedFilePath(file.path()), file.logicalSize(), file.modificationDate(),
                                  std::nullopt});
        }
      });
  duplicates_detail::UnreadablePlaceLog unreadable;
  for (const DiskTreeGap& gap : gaps) {
    if (cancellation.isCancelled()) {
      throw vorn::CancellationError{};
    }
    duplicates_detail::FolderWalkScope scope;
    scope.namesMissingTop = false;
    if (!gap.wholeFolder) {
      scope.entersTopSubfolder = [&gap](std::string_view name) {
        return std::find(gap.subfoldersInTree.begin(), gap.subfoldersInTree.end(), name) ==
               gap.subfoldersInTree.end();
      };
    }
    duplicates_detail::FolderWalkResult walk = duplicates_detail::walkFolderForCandidates(
        standardizedFilePath(gap.path), rules, minimumFileSize_, {}, cancellation, maxConcurrency_, scope);
    fileCount += walk.fileCount;
    byteTotal = saturatingAdd(byteTotal, walk.byteTotal);
    for (FileEntryMeta& candidate : walk.candidates) {
      sizes.add(std::move(candidate));
    }
    unreadable.noteWalk(walk.skippedEntries, std::move(walk.unreadablePlaces));
  }
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  return runVerificationStages(sizes.takeSurvivors(), fileCount, byteTotal, root.path(), onProgress, cancellation,
                               unreadable);
}

DuplicateScanResult StagedDuplicateFinder::runVerificationStages(std::vector<FileEntryMeta> stage1Candidates,
                                                                 int64_t totalFilesScanned, int64_t totalBytesScanned,
                                                                 const std::string& rootPath,
                                                                 const ProgressCallback& onProgress,
                                                                 const vorn::CancellationToken& cancellation,
                                                                 duplicates_detail::UnreadablePlaceLog& unreadable) const {
  DuplicateScanResult result;
  result.stats.totalFilesScanned = totalFilesScanned;
  result.stats.stage1SizeCandidates = static_cast<int64_t>(stage1Candidates.size());
  const auto finish = [&] {
    result.skippedEntries = unreadable.skippedEntries();
    result.unreadablePlaces = unreadable.placesInPathOrder();
    sendCompletion(onProgress, totalFilesScanned, totalBytesScanned, rootPath);
    return std::move(result);
  };
  if (stage1Candidates.empty()) {
    return finish();
  }

  TrashedNames trashedNames;
  const RemovalFigure::TrashedNameCount namesInTrash = trashedNames.count();
  const duplicates_detail::FileHasher fingerprint = [&](size_t index) {
    int readError = 0;
    auto hashed = duplicates_detail::partialFingerprintOf(stage1Candidates[index], partialSampleBytes, readError,
                                                          namesInTrash);
    noteUnreadable(unreadable, stage1Candidates[index], readError);
    return hashed;
  };
  HashBuckets partial = duplicates_detail::computeHashes(
      stage1Candidates, duplicates_detail::singleFileItems(stage1Candidates.size()), ScanPhase::hashingPartial,
      [&](duplicates_detail::HashingItem item, std::vector<std::optional<duplicates_detail::HashedFile>>& results) {
        results[0] = fingerprint(item.begin);
      },
      onProgress, cancellation, maxConcurrency_, priority_.get());
  dropHardLinks(partial);
  Survivors stage2 = survivorsOf(partial, stage1Candidates);
  // What the first two stages knew of every file is done with: the whole
  // read that follows is the longest part of the scan.
  HashBuckets().swap(partial);
  std::vector<FileEntryMeta>().swap(stage1Candidates);
  // Their room lies in the hashing threads' parts of the heap, which the
  // read that follows does not take from: given back now.
  vorn::releaseFreedHeap();
  const std::vector<FileEntryMeta>& stage2Candidates = stage2.files;
  result.stats.stage2PartialCandidates = static_cast<int64_t>(stage2Candidates.size());
  if (stage2Candidates.empty()) {
    return finish();
  }

  const duplicates_detail::FileHasher wholeFile = [&](size_t index) {
    int readError = 0;
    auto hashed = duplicates_detail::fullHashOf(stage2Candidates[index], fullHashChunkBytes, readError, cancellation);
    noteUnreadable(unreadable, stage2Candidates[index], readError);
    return hashed;
  };
  HashBuckets full = duplicates_detail::computeHashes(
      stage2Candidates, comparisonItems(stage2.bucketStarts), ScanPhase::hashingFull,
      [&](duplicates_detail::HashingItem item, std::vector<std::optional<duplicates_detail::HashedFile>>& results) {
        hashByComparison(stage2Candidates, stage2.bucketStarts, item, wholeFile, results, unreadable, cancellation);
      },
      onProgress, cancellation, maxConcurrency_, priority_.get());
  // Only the work items read where each fingerprint's files begin.
  std::vector<size_t>().swap(stage2.bucketStarts);

  // The hashing is done: each bucket goes as it is read. A group's hash is
  // a copy made here, not the bucket's own text: that was made on a hashing
  // thread, among the texts of every file hashed, and kept there it would
  // hold their freed room in that thread's part of the heap. The groups keep
  // their paths as folder and name: the folders in one table for them all
  // (a large home's hundreds of thousands of copies lie in a few thousand
  // folders) and every group's names in one block that their lists share
  // (tens of thousands of small blocks would lie between the room the
  // search frees, which then could not go back). Each entry's path goes as
  // its group takes it.
  std::vector<FileEntryMeta>& stage2Files = stage2.files;
  PathFolderTable::Builder folderNumbers;
  std::vector<uint32_t> folderOf(stage2Files.size(), CompactPathList::noFolder);  // of each entry in a group
  size_t groupCount = 0;
  size_t copyCount = 0;
  size_t nameBytes = 0;
  for (const auto& [hash, entries] : full) {
    if (entries.size() < 2) {
      continue;
    }
    ++groupCount;
    copyCount += entries.size();
    for (const auto& entry : entries) {
      const FileEntryMeta& file = stage2Files[entry.index];
      if (file.hasFolder()) {
        folderOf[entry.index] = folderNumbers.add(file.folderText());
      }
      nameBytes += file.name().size();
    }
  }
  CompactPathList::Builder paths(folderNumbers.finish(), copyCount, nameBytes);
  // Each group as it is read from the buckets; its list of paths is cut
  // from the block once every group's paths are in it. What a group holds
  // lies in a small block of its own, not in the list of them all: small
  // blocks take the room each path leaves as its group takes it, and a list
  // of every group's lists beside the entries was the pass's highest point.
  struct Held {
    std::string hash;
    std::vector<std::optional<Date>> dates;
    std::vector<int64_t> freed;
    std::vector<DuplicateGroup::SharedCopy> shared = {};
  };
  struct Found {
    std::unique_ptr<Held> held;
    int64_t fileSize = 0;
    size_t firstPath = 0;
  };
  std::vector<Found> found;
  found.reserve(groupCount);
  // Whether the file system of each device met shares data between files.
  std::map<dev_t, bool> sharingDevices;
  const auto sharesData = [&](dev_t device, const FileEntryMeta& file) {
    const auto known = sharingDevices.find(device);
    if (known != sharingDevices.end()) {
      return known->second;
    }
    const std::string folder(file.folderText());
    return sharingDevices.emplace(device, !folder.empty() && mayShareExtentsAt(folder.c_str())).first->second;
  };
  std::vector<FileEntryMeta*> copies;  // one list for every group: the groups outlive it
  while (!full.empty()) {
    auto bucket = full.extract(full.begin());
    const std::vector<duplicates_detail::HashBucketEntry>& entries = bucket.mapped();
    if (entries.size() < 2) {
      continue;
    }
    copies.clear();
    for (const auto& entry : entries) {
      copies.push_back(&stage2Files[entry.index]);
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const FileEntryMeta* left, const FileEntryMeta* right) { return precedesInCopyOrder(*left, *right); });
    Found& group = found.emplace_back(
        Found{std::make_unique<Held>(Held{bucket.key().text(), {}, {}}), copies.front()->size, paths.size()});
    group.held->dates.reserve(copies.size());
    group.held->freed.reserve(copies.size());
    for (FileEntryMeta* copy : copies) {
      // A copy on a file system that shares data between files is measured
      // again for the data it shares (a copy by reference of another copy
      // is freed only with it): a few copies of a home on btrfs or XFS.
      std::optional<DuplicateGroup::SharedCopy> shared;
      if (copy->identity && sharesData(copy->identity->device, *copy)) {
        PlaceBlocks place = RemovalFigure::measure(copy->path());
        if (!place.sharedExtents.empty()) {
          RemovalFigure::countNamesInTrash(place, namesInTrash);
          copy->freedBytes = RemovalFigure::freedAlone(place);
          PlaceBlocks own = place;
          own.sharedExtents.clear();
          own.sharedExtentsGone.clear();
          shared = DuplicateGroup::SharedCopy{static_cast<uint32_t>(group.held->freed.size()),
                                              RemovalFigure::freedAlone(own), std::move(place.sharedExtents),
                                              std::move(place.sharedExtentsGone)};
        }
      }
      paths.add(folderOf[static_cast<size_t>(copy - stage2Files.data())], copy->name());
      std::string().swap(copy->url);
      group.held->dates.push_back(copy->modificationDate);
      group.held->freed.push_back(copy->freedBytes.value_or(copy->size));
      if (shared) {
        group.held->shared.push_back(std::move(*shared));
      }
    }
  }
  // Every path has gone to its group: the entries' list goes before the
  // groups are made (it is the pass's largest list).
  std::vector<FileEntryMeta>().swap(stage2Files);
  std::vector<uint32_t>().swap(folderOf);
  std::vector<FileEntryMeta*>().swap(copies);
  // And the buckets' room, before the groups take theirs.
  vorn::releaseFreedHeap();
  const CompactPathList allPaths = paths.finish();
  // The list of groups is made at its size: grown by doubling it would keep
  // up to twice their room, and three times while it moves.
  result.groups.reserve(found.size());
  for (size_t index = 0; index < found.size(); ++index) {
    Found& group = found[index];
    const size_t end = index + 1 < found.size() ? found[index + 1].firstPath : allPaths.size();
    result.groups.push_back(DuplicateGroup::withCopies(std::move(group.held->hash), group.fileSize,
                                                       allPaths.slice(group.firstPath, end - group.firstPath),
                                                       std::move(group.held->dates), std::move(group.held->freed),
                                                       std::move(group.held->shared)));
    group.held.reset();
  }
  std::vector<Found>().swap(found);
  // No two groups share a hash, so their order is total and they are
  // sorted in place, with no room beside them.
  std::sort(result.groups.begin(), result.groups.end(), precedesInGroupOrder);

  result.stats.duplicateGroupCount = static_cast<int64_t>(result.groups.size());
  for (const DuplicateGroup& group : result.groups) {
    result.stats.totalReclaimableBytes = saturatingAdd(result.stats.totalReclaimableBytes, group.reclaimableBytes());
  }
  return finish();
}

}  // namespace sorvik
