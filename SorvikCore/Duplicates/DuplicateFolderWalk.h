#pragma once
// The folder walk that gathers the duplicate finder's first-stage files.
// Folders are listed with the bulk reader on up to `width` threads; links
// are never followed, other volumes never entered, and folders the rules
// exclude never read (the root itself is always walked). The result is the
// same as that of a walk that reads one folder at a time from a stack (the
// last subfolder listed is walked first): the same candidates in the same
// order, the same counts, scanning reports at the same counts. Internal to
// SorvikCore/Duplicates.

#include "SorvikCore/Duplicates/DuplicateFileEntry.h"
#include "SorvikCore/Duplicates/DuplicateFolderRules.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "SorvikCore/Models/UnreadablePlace.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::duplicates_detail {

struct FolderWalkResult {
  std::vector<FileEntryMeta> candidates;  // regular files ≥ the minimum with blocks, not junk names, in walk order
  int64_t fileCount = 0;                  // every regular file seen
  int64_t byteTotal = 0;                  // their logical sizes
  int64_t skippedEntries = 0;             // as the directory reader counts them
  // Each folder that could not be opened or listed, or that held entries
  // which could not be examined, with the reason; in no particular order. A
  // folder below the root that is gone or replaced by a link is left out
  // (still counted); the root is always named when it could not be read.
  std::vector<UnreadablePlace> unreadablePlaces;
};

// Narrows a walk that reads again part of a folder a disk scan's tree holds.
struct FolderWalkScope {
  // Which subfolders of the walked folder itself are entered (the rules
  // still apply); every one when not given. Deeper folders are all entered.
  std::function<bool(std::string_view name)> entersTopSubfolder;
  // Whether the walked folder is named when it is gone: a folder the user
  // chose is, one a scan's tree named may have been removed since.
  bool namesMissingTop = true;
};

// `rootPath` must be standardised and absolute. Every folder checks
// `cancellation` before it is read; a cancelled walk throws
// vorn::CancellationError. With a callback, a `scanning` report goes out
// when the file count reaches a multiple of 256 and 100 ms have passed since
// the walk began or since the previous report.
FolderWalkResult walkFolderForCandidates(const std::string& rootPath, const DuplicateFolderRules& rules,
                                         int64_t minimumFileSize,
                                         const std::function<void(const ScanProgress&)>& onProgress,
                                         const vorn::CancellationToken& cancellation, int64_t width,
                                         const FolderWalkScope& scope = {});

}  // namespace sorvik::duplicates_detail
