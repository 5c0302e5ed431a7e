// Emptying the Trash for good: the one operation of the system-junk scanner
// that deletes without a way back.

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/SizeOrdering.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Safety/ForGoodRemoval.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/Scanner/BulkReadBufferPool.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/PercentEncoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <set>
#include <sstream>

namespace sorvik {
namespace {

// The Trash's cache of folder sizes ("size mtime name" per line) keeps only
// the folders still in it; a file that cannot be read is left as it is.
// Read and written in the Trash folder that holds `items`, never through a
// link, and read afterwards by those who could read it before (its mode,
// group and ACL kept).
void forgetRemovedFolderSizes(const RemovalFolder& items) {
  std::error_code error;
  vorn::FileReach reach;
  const std::optional<std::string> text = vorn::readWholeFileIn(
      items.parentDescriptor(), "directorysizes", error, 16 * 1024 * 1024, nullptr, vorn::FinalLink::refused, &reach);
  if (!text) {
    return;
  }
  std::string kept;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.rfind(' ');
    const auto name =
        space == std::string::npos ? std::nullopt : vorn::percentDecoded(line.substr(space + 1));
    struct stat entry {};
    if (name && !name->empty() && name->find('/') == std::string::npos &&
        ::fstatat(items.descriptor(), name->c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
      kept += line + "\n";
    }
  }
  if (kept != *text) {
    vorn::writeFileAtomicallyIn(items.parentDescriptor(), "directorysizes", kept, 0666, reach);
  }
}

// Why the folder of a Trash at `path` could not be opened (errno `error`),
// for the user; nothing when nothing is there, which holds nothing: a Trash
// never used, or a folder above it missing.
std::optional<std::string> unopenedReason(const std::string& path, int error) {
  if (error == ENOENT) {
    return std::nullopt;
  }
  if (error == ELOOP || error == ENOTDIR) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      // ENOTDIR: a file stands where a folder above it should be.
      return errno == ENOENT || errno == ENOTDIR ? std::nullopt
                                                 : std::optional<std::string>(UnreadablePlaceNotes::errorText(errno));
    }
    if (S_ISLNK(info.st_mode)) {
      return vorn::vornText("It is a symbolic link, not a folder", "Bir klasör değil, sembolik bağlantı");
    }
    if (!S_ISDIR(info.st_mode)) {
      return vorn::vornText("It is a file, not a folder", "Bir klasör değil, dosya");
    }
    // A folder the way to which leads through a magic link of /proc.
    if (const std::optional<PathSafetyResult> refusal = SIPProtectedPathGuard::refusalOfUnopenedFolder(error)) {
      return refusal->reason();
    }
  }
  return UnreadablePlaceNotes::errorText(error);
}

// Notes `place` in `outcome` unless its folder is noted already.
void noteUnreadable(CleanupOutcome& outcome, UnreadablePlace place) {
  const bool noted = std::any_of(outcome.unreadablePlaces.begin(), outcome.unreadablePlaces.end(),
                                 [&](const UnreadablePlace& known) { return known.path == place.path; });
  if (!noted) {
    outcome.unreadablePlaces.push_back(std::move(place));
  }
}

// The info folder of the Trash whose items folder is `items`: beside it in
// the same Trash folder, opened through the folder that holds both. One
// that is there and cannot be opened is noted in `outcome`: the records of
// what goes stay in it.
std::optional<RemovalFolder> infoFolderOf(const JunkTrashLocation& trash, const RemovalFolder& items,
                                          CleanupOutcome& outcome) {
  if (!trash.infoFolder) {
    return std::nullopt;
  }
  const std::string info = vorn::standardizedPath(*trash.infoFolder);
  std::optional<RemovalFolder> folder =
      vorn::deletingLastPathComponent(info) == vorn::deletingLastPathComponent(items.path())
          ? items.sibling(std::string(vorn::lastPathComponent(info)))
          : RemovalFolder::open(info);
  if (!folder) {
    if (std::optional<std::string> reason = unopenedReason(info, errno)) {
      noteUnreadable(outcome, {info, std::move(*reason)});
    }
  }
  return folder;
}

// What removeEntries found of one Trash: the names listed, and, when its
// items folder could not be listed (wholly), why.
struct TrashListing {
  std::set<std::string> found;
  std::optional<UnreadablePlace> unread;
};

// Removes the entries of one Trash that `wanted` names (all of them without
// a list) for good, each judged first, with its info file, and then the
// Trash's records left without an item; gives the names it found. The
// Trash's items folder is opened once: the entries are listed and removed
// through it, and their info files through its info folder. A Trash that is
// not there holds nothing; one whose folders cannot be read, or not wholly,
// is noted in the outcome's unreadable places: it is not an empty Trash,
// and what it holds is neither removed nor counted.
TrashListing removeEntries(const JunkTrashLocation& trash, const std::set<std::string>* wanted, RemovalJudge& judge,
                           LinkedFileRelease& linkedFiles, CleanupOutcome& outcome,
                           const vorn::CancellationToken& cancellation = {}) {
  TrashListing listing;
  const std::string itemsPath = vorn::standardizedPath(trash.itemsFolder);
  const std::optional<RemovalFolder> items = RemovalFolder::open(itemsPath);
  if (!items) {
    if (std::optional<std::string> reason = unopenedReason(itemsPath, errno)) {
      listing.unread = UnreadablePlace{itemsPath, std::move(*reason)};
      noteUnreadable(outcome, *listing.unread);
    }
    return listing;
  }
  // Nothing is passed over: hidden entries and links are items like any
  // other. An entry that could not be examined is none the less there.
  int64_t skipped = 0;
  std::vector<RawBulkEntry> entries;
  {
    BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
    entries =
        BulkDirectoryReader::readRawEntriesOfOpenDirectory(items->descriptor(), items->path(), *buffer,
                                                           items->device(), skipped);
  }
  if (skipped > 0) {
    if (std::optional<UnreadablePlace> place = UnreadablePlaceNotes::placeFor(items->path(), skipped)) {
      listing.unread = *place;
      noteUnreadable(outcome, std::move(*place));
    }
  }
  const std::optional<RemovalFolder> info = infoFolderOf(trash, *items, outcome);
  for (const RawBulkEntry& entry : entries) {
    if (cancellation.isCancelled()) {
      break;
    }
    if (wanted != nullptr && !wanted->contains(entry.name)) {
      continue;
    }
    listing.found.insert(entry.name);
    const std::string path = vorn::appendingPathComponent(items->path(), entry.name);
    EntryRemoval removal = items->removeEntry(entry.name, judge);
    // The names that went are gone whatever else stayed.
    const int64_t released = linkedFiles.release(removal.removed.linkedNames, removal.removed.sharedExtents);
    if (removal.problem) {
      outcome.failures.push_back({path, std::move(removal.problem->reason), removal.problem->wasBlockedByGuard});
      continue;
    }
    // The item is gone: its record of where it came from goes with it, and
    // the blocks that record took are freed too.
    int64_t infoFreed = 0;
    if (info) {
      const std::string infoName = FreedesktopTrash::infoFileName(entry.name);
      struct stat record {};
      std::optional<PlaceBlocks> measured;
      if (::fstatat(info->descriptor(), infoName.c_str(), &record, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(record.st_mode)) {
        measured = RemovalFigure::measure(vorn::appendingPathComponent(info->path(), infoName), record);
      }
      if (::unlinkat(info->descriptor(), infoName.c_str(), 0) == 0) {
        if (measured) {
          infoFreed = linkedFiles.release(*measured);
        }
      } else if (errno != ENOENT) {
        // The record stays: said, not passed over.
        noteUnreadable(outcome, {info->path(), UnreadablePlaceNotes::errorText(errno)});
      }
    }
    const int64_t freed =
        saturatingAdd(saturatingAdd(removal.removed.allocatedBytes, released), infoFreed);
    outcome.trashedItems.push_back({path, std::nullopt, freed, infoFreed});
    outcome.reclaimedBytes = saturatingAdd(outcome.reclaimedBytes, freed);
  }
  if (trash.infoFolder && !listing.found.empty()) {
    forgetRemovedFolderSizes(*items);
  }
  // The records whose item is gone go too (a move killed between writing
  // its record and renaming its item in left them), each judged as an item
  // is: the Trash is emptied of what no one can restore, also when no item
  // was left in it.
  if (info && !cancellation.isCancelled()) {
    int64_t recordsSkipped = 0;
    FreedesktopTrash::removeOrphanedRecords(
        *items, *info, std::chrono::system_clock::now(),
        [&](const std::string& record) { return !info->judgeEntry(record, judge); }, &recordsSkipped);
    if (recordsSkipped > 0) {
      if (std::optional<UnreadablePlace> place = UnreadablePlaceNotes::placeFor(info->path(), recordsSkipped)) {
        noteUnreadable(outcome, std::move(*place));
      }
    }
  }
  return listing;
}

}  // namespace

CleanupOutcome SystemJunkScanner::emptyUserTrash(const vorn::CancellationToken& cancellation) const {
  CleanupOutcome outcome;
  LinkedFileRelease linkedFiles;
  RemovalJudge judge(homeDirectory, ignoreListFile);
  for (const JunkTrashLocation& trash : profile.trashLocations) {
    // Only the user's own Trash: what the confirmation names. The Trash of
    // another volume is a junk item of its own.
    if (!trash.onAnotherVolume) {
      removeEntries(trash, nullptr, judge, linkedFiles, outcome, cancellation);
    }
  }
  return outcome;
}

CleanupOutcome SystemJunkScanner::removeVolumeTrashItems(const std::vector<std::string>& paths) const {
  CleanupOutcome outcome;
  LinkedFileRelease linkedFiles;
  RemovalJudge judge(homeDirectory, ignoreListFile);
  // The names asked for in each Trash of another volume, by its items folder.
  std::map<std::string, std::set<std::string>> wanted;
  for (const JunkTrashLocation& trash : profile.trashLocations) {
    if (trash.onAnotherVolume) {
      wanted.try_emplace(vorn::standardizedPath(trash.itemsFolder));
    }
  }
  std::vector<std::string> asked;
  for (const std::string& path : paths) {
    const std::string item = vorn::standardizedPath(path);
    const auto trash = wanted.find(std::string(vorn::deletingLastPathComponent(item)));
    if (trash == wanted.end()) {
      outcome.failures.push_back(
          {item,
           vorn::vornText("The item is not in the Trash of another volume; it was left in place.",
                          "Öğe başka bir birimin Çöp Sepetinde değil; yerinde bırakıldı."),
           false});
      continue;
    }
    trash->second.insert(std::string(vorn::lastPathComponent(item)));
    asked.push_back(item);
  }
  std::set<std::string> found;
  // Why each Trash that could not be listed (wholly) was not, by its items
  // folder: an item asked for there that was not found may well be there.
  std::map<std::string, std::string> unread;
  for (const JunkTrashLocation& trash : profile.trashLocations) {
    const auto names = trash.onAnotherVolume ? wanted.find(vorn::standardizedPath(trash.itemsFolder)) : wanted.end();
    if (names == wanted.end() || names->second.empty()) {
      continue;
    }
    TrashListing listing = removeEntries(trash, &names->second, judge, linkedFiles, outcome);
    for (const std::string& name : listing.found) {
      found.insert(vorn::appendingPathComponent(names->first, name));
    }
    if (listing.unread) {
      unread.emplace(names->first, std::move(listing.unread->reason));
    }
    names->second.clear();  // a Trash listed twice is emptied once
  }
  for (const std::string& item : asked) {
    if (found.contains(item)) {
      continue;
    }
    const auto trash = unread.find(std::string(vorn::deletingLastPathComponent(item)));
    if (trash != unread.end()) {
      outcome.failures.push_back(
          {item,
           vorn::vornText("The Trash that holds it cannot be read (" + trash->second + "); it was left in place.",
                          "Bulunduğu Çöp Sepeti okunamıyor (" + trash->second + "); yerinde bırakıldı."),
           false});
      continue;
    }
    outcome.failures.push_back({item,
                                vorn::vornText("Item is no longer in Trash (Trash may have been emptied).",
                                               "Öğe artık Çöp Sepetinde değil (Çöp boşaltılmış olabilir)."),
                                false});
  }
  return outcome;
}

}  // namespace sorvik
