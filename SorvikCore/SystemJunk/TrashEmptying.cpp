// Emptying the Trash for good: the one operation of the system-junk scanner
// that deletes without a way back.

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/SizeOrdering.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Safety/ForGoodRemoval.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/PercentEncoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The info folder of the Trash whose items folder is `items`: beside it in
// the same Trash folder, opened through the folder that holds both.
std::optional<RemovalFolder> infoFolderOf(const JunkTrashLocation& trash, const RemovalFolder& items) {
  if (!trash.infoFolder) {
    return std::nullopt;
  }
  const std::string info = vorn::standardizedPath(*trash.infoFolder);
  if (vorn::deletingLastPathComponent(info) == vorn::deletingLastPathComponent(items.path())) {
    return items.sibling(std::string(vorn::lastPathComponent(info)));
  }
  return RemovalFolder::open(info);
}

// Removes the entries of one Trash that `wanted` names (all of them without
// a list) for good, each judged first, with its info file, and then the
// Trash's records left without an item; gives the names it found. The
// Trash's items folder is opened once: the entries are listed and removed
// through it, and their info files through its info folder.
std::set<std::string> removeEntries(const JunkTrashLocation& trash, const std::set<std::string>* wanted,
                                    RemovalJudge& judge, LinkedFileRelease& linkedFiles, CleanupOutcome& outcome,
                                    const vorn::CancellationToken& cancellation = {}) {
  std::set<std::string> found;
  // A missing or unreadable Trash lists as empty. Nothing is passed over:
  // hidden entries and links are items like any other.
  const std::optional<RemovalFolder> items = RemovalFolder::open(vorn::standardizedPath(trash.itemsFolder));
  if (!items) {
    return found;
  }
  const std::vector<RawBulkEntry> entries = items->entries();
  const std::optional<RemovalFolder> info = infoFolderOf(trash, *items);
  for (const RawBulkEntry& entry : entries) {
    if (cancellation.isCancelled()) {
      break;
    }
    if (wanted != nullptr && !wanted->contains(entry.name)) {
      continue;
    }
    found.insert(entry.name);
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
      if (::unlinkat(info->descriptor(), infoName.c_str(), 0) == 0 && measured) {
        infoFreed = linkedFiles.release(*measured);
      }
    }
    const int64_t freed =
        saturatingAdd(saturatingAdd(removal.removed.allocatedBytes, released), infoFreed);
    outcome.trashedItems.push_back({path, std::nullopt, freed, infoFreed});
    outcome.reclaimedBytes = saturatingAdd(outcome.reclaimedBytes, freed);
  }
  if (trash.infoFolder && !found.empty()) {
    forgetRemovedFolderSizes(*items);
  }
  // The records whose item is gone go too (a move killed between writing
  // its record and renaming its item in left them), each judged as an item
  // is: the Trash is emptied of what no one can restore, also when no item
  // was left in it.
  if (info && !cancellation.isCancelled()) {
    FreedesktopTrash::removeOrphanedRecords(*items, *info, std::chrono::system_clock::now(),
                                            [&](const std::string& record) { return !info->judgeEntry(record, judge); });
  }
  return found;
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
  for (const JunkTrashLocation& trash : profile.trashLocations) {
    const auto names = trash.onAnotherVolume ? wanted.find(vorn::standardizedPath(trash.itemsFolder)) : wanted.end();
    if (names == wanted.end() || names->second.empty()) {
      continue;
    }
    for (const std::string& name : removeEntries(trash, &names->second, judge, linkedFiles, outcome)) {
      found.insert(vorn::appendingPathComponent(names->first, name));
    }
    names->second.clear();  // a Trash listed twice is emptied once
  }
  for (const std::string& item : asked) {
    if (!found.contains(item)) {
      outcome.failures.push_back({item,
                                  vorn::vornText("Item is no longer in Trash (Trash may have been emptied).",
                                                 "Öğe artık Çöp Sepetinde değil (Çöp boşaltılmış olabilir)."),
                                  false});
    }
  }
  return outcome;
}

}  // namespace sorvik
