#pragma once
// Finds sets of byte-identical files in three stages, each of which looks
// only at the survivors of the one before: equal logical size, equal partial
// fingerprint (the size with the first and last 4 KiB), equal SHA-256 of the
// whole content. Files of a unique size are never opened, and only files
// whose size and both ends match another file's are read in full. Files
// that share a fingerprint are read side by side, up to 16 at a time, and
// compared byte for byte with the first of those, which alone is hashed:
// equal bytes give an equal hash, so the groups are those a hash of every
// file would give. A path that has become a link, or another file, since
// its fingerprint was read is left out.
//
// Three entry points differ only in how the first stage gets its files: a
// candidate list from a finished disk scan, a walk of a folder on disk, or
// the size tree of a finished disk scan. No walk enters a Trash.
//
// A group offers what removing its copies frees, learnt when each file is
// first opened: its blocks, by the rule a move to the Trash measures with
// (DuplicateGroup::freedBytes), not its length. Paths that share device and inode
// with an earlier candidate (hard links) are left out: removing one of them
// frees nothing. The walk knows device and inode from its listing and leaves
// them out before the size stage; the other entry points learn them when the
// fingerprint opens the file and leave them out there.
//
// A value holding its configuration; one finder may run several scans at
// once, which share nothing but its priority. Each scan hashes on at most
// `maxConcurrency` threads at once and calls the progress callback one call
// at a time (from whichever of its threads folds a result in). Given a
// priority, its scans hash at the level that priority wants, moving to other
// threads when that changes (see vorn::WorkPriority); without one they hash
// at the priority of the thread that runs the scan. The only error is
// vorn::CancellationError.
//
// What a scan could not read is in its result: the folders the walk could
// not open or list (the walked folder itself included: a missing folder is
// reported, not taken for an empty one) and the candidate files that could
// not be opened or read, each with the system's reason. Their copies may be
// missing from the groups; nothing else is.

#include "SorvikCore/Duplicates/DuplicateScanResult.h"
#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/DuplicateCandidateList.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "VornKit/Platform/WorkPriority.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sorvik {

namespace duplicates_detail {
struct FileEntryMeta;
class UnreadablePlaceLog;
}

class StagedDuplicateFinder {
 public:
  using ProgressCallback = std::function<void(const ScanProgress&)>;

  static constexpr int64_t partialSampleBytes = 4'096;
  static constexpr int64_t fullHashChunkBytes = 1'048'576;

  // Stores max(0, minimumFileSize) and max(1, maxConcurrency).
  StagedDuplicateFinder(int64_t minimumFileSize, bool skipGitDirectories, bool skipAppBundles,
                        bool skipBuildArtifacts, int64_t maxConcurrency,
                        std::shared_ptr<vorn::WorkPriority> priority = nullptr);

  int64_t minimumFileSize() const { return minimumFileSize_; }
  bool skipGitDirectories() const { return skipGitDirectories_; }
  bool skipAppBundles() const { return skipAppBundles_; }
  bool skipBuildArtifacts() const { return skipBuildArtifacts_; }
  int64_t maxConcurrency() const { return maxConcurrency_; }

  // From the candidates a disk scan indexed under `rootPath` (which only
  // names the completion report). No folder or name rule applies. The list
  // is let go of before the hashing starts: given its last holder, its
  // memory goes back then.
  DuplicateScanResult findDuplicates(DuplicateCandidateList candidates,
                                     const std::string& rootPath, const ProgressCallback& onProgress = {},
                                     const vorn::CancellationToken& cancellation = {}) const;
  // The same for the candidates a disk scan gathered while it built
  // `scannedTree` (rooted at the path the report names). What the scan
  // could not read is missing from them, as from a walk: the folders the
  // tree marks as not read whole are named among the unreadable places as
  // the folder walk names those it meets (its rules apply to every folder
  // below the root, which is always looked at).
  DuplicateScanResult findDuplicates(DuplicateCandidateList candidates, const DiskNode& scannedTree,
                                     const ProgressCallback& onProgress = {},
                                     const vorn::CancellationToken& cancellation = {}) const;

  // From a walk of the folder at `folderPath` that never follows a link,
  // never leaves the folder's volume and skips the folders the rules name
  // and every Trash (the folder itself is always walked). Folders are listed on up to
  // `maxConcurrency` threads; candidates, counts and reports come out as if
  // they had been read one at a time, depth first.
  DuplicateScanResult findDuplicates(const std::string& folderPath, const ProgressCallback& onProgress = {},
                                     const vorn::CancellationToken& cancellation = {}) const;

  // From the file nodes of a finished disk scan's tree, applying the folder
  // rules to every folder node including `root`. The folders the tree shows
  // only in part (a crowded folder's smaller files, a folder measured whole
  // or not read whole) are read again from disk as the walk reads them, and
  // what cannot be read there is reported; the rest opens no folder.
  DuplicateScanResult findDuplicates(const DiskNode& root, const ProgressCallback& onProgress = {},
                                     const vorn::CancellationToken& cancellation = {}) const;

 private:
  // Also notes in `unreadable` the files it cannot read, and hands what the
  // log holds on in the result.
  DuplicateScanResult findDuplicates(DuplicateCandidateList candidates, const std::string& rootPath,
                                     const ProgressCallback& onProgress, const vorn::CancellationToken& cancellation,
                                     duplicates_detail::UnreadablePlaceLog& unreadable) const;
  DuplicateScanResult runVerificationStages(std::vector<duplicates_detail::FileEntryMeta> stage1Candidates,
                                            int64_t totalFilesScanned, int64_t totalBytesScanned,
                                            const std::string& rootPath, const ProgressCallback& onProgress,
                                            const vorn::CancellationToken& cancellation,
                                            duplicates_detail::UnreadablePlaceLog& unreadable) const;

  int64_t minimumFileSize_;
  bool skipGitDirectories_;
  bool skipAppBundles_;
  bool skipBuildArtifacts_;
  int64_t maxConcurrency_;
  std::shared_ptr<vorn::WorkPriority> priority_;
};

}  // namespace sorvik
