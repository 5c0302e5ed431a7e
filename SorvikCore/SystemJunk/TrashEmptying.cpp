// Emptying the Trash for good: the one operation of the system-junk scanner
// that deletes without a way back.

#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Models/SizeOrdering.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/SystemJunk/TrashItemRemoval.h"
#include "VornKit/Localization/VornText.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/PercentEncoding.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>

namespace sorvik {
namespace {

// What an entry of the Trash frees when it goes: its own bytes, and the
// names it takes of files that have other names (those count with the last
// of their names, see LinkedFileRelease).
struct EntrySize {
  int64_t ownBytes = 0;
  std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
};

EntrySize sizeBeforeRemoval(const BulkDirectoryEntry& entry, const std::string& path) {
  if (entry.isSymbolicLink) {
    return {};  // a link is removed as a link; what it points to stays
  }
  if (entry.isRegularFile) {
    if (auto name = LinkedFileRelease::linkedName(entry)) {
      return {0, {*name}};
    }
    return {effectiveSize(entry.allocatedSize, entry.logicalSize), {}};
  }
  EntrySize size;
  const DirectorySizeSummary summary = BulkDirectoryReader::measureSize(path, size.linkedNames);
  size.ownBytes = effectiveSize(summary.allocatedSize, summary.logicalSize);
  return size;
}

// The Trash's cache of folder sizes ("size mtime name" per line) keeps only
// the folders still in it; a file that cannot be read is left as it is.
void forgetRemovedFolderSizes(const std::string& itemsFolder) {
  const std::string cache =
      vorn::appendingPathComponent(vorn::deletingLastPathComponent(itemsFolder), "directorysizes");
  struct stat info {};
  if (::lstat(cache.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return;
  }
  std::error_code error;
  const std::optional<std::string> text = vorn::readWholeFile(cache, error, 16 * 1024 * 1024);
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
        ::lstat(vorn::appendingPathComponent(itemsFolder, *name).c_str(), &entry) == 0) {
      kept += line + "\n";
    }
  }
  if (kept != *text) {
    vorn::writeFileAtomically(cache, kept, {false, static_cast<unsigned>(info.st_mode & 07777)});
  }
}

// Removes the entries of one Trash that `wanted` names (all of them without
// a list) for good, each judged by the guard first and with its info file;
// gives the names it found.
std::set<std::string> removeEntries(const JunkTrashLocation& trash, const std::set<std::string>* wanted,
                                    const SIPProtectedPathGuard::PreparedGuard& guard,
                                    LinkedFileRelease& linkedFiles, CleanupOutcome& outcome) {
  std::set<std::string> found;
  // A missing or unreadable Trash lists as empty. Nothing is passed over:
  // hidden entries and links are items like any other.
  int64_t skipped = 0;
  const std::vector<BulkDirectoryEntry> entries =
      BulkDirectoryReader::readEntries(trash.itemsFolder, std::nullopt, skipped);
  if (entries.empty()) {
    return found;
  }
  vorn::UniqueDescriptor infoFolder;
  if (trash.infoFolder) {
    infoFolder = vorn::UniqueDescriptor(
        ::open(trash.infoFolder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  for (const BulkDirectoryEntry& entry : entries) {
    if (wanted != nullptr && !wanted->contains(entry.name)) {
      continue;
    }
    found.insert(entry.name);
    const std::string path = vorn::standardizedPath(entry.url);
    const PathSafetyResult verdict = SIPProtectedPathGuard::validate(path, guard);
    if (!verdict.isAllowed()) {
      outcome.failures.push_back({path, verdict.reason(), true});
      continue;
    }
    const EntrySize size = sizeBeforeRemoval(entry, path);
    if (auto failure = TrashItemRemoval::removeForGood(path, guard)) {
      outcome.failures.push_back({path, std::move(failure->reason), failure->wasBlockedByGuard});
      continue;
    }
    // The item is gone: its record of where it came from goes with it.
    if (infoFolder.get() >= 0) {
      ::unlinkat(infoFolder.get(), (entry.name + ".trashinfo").c_str(), 0);
    }
    const int64_t freed = saturatingAdd(size.ownBytes, linkedFiles.release(size.linkedNames));
    outcome.trashedItems.push_back({path, std::nullopt, freed});
    outcome.reclaimedBytes = saturatingAdd(outcome.reclaimedBytes, freed);
  }
  if (trash.infoFolder && !found.empty()) {
    forgetRemovedFolderSizes(trash.itemsFolder);
  }
  return found;
}

}  // namespace

CleanupOutcome SystemJunkScanner::emptyUserTrash() const {
  CleanupOutcome outcome;
  LinkedFileRelease linkedFiles;
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(homeDirectory);
  for (const JunkTrashLocation& trash : profile.trashLocations) {
    // Only the user's own Trash: what the confirmation names. The Trash of
    // another volume is a junk item of its own.
    if (!trash.onAnotherVolume) {
      removeEntries(trash, nullptr, guard, linkedFiles, outcome);
    }
  }
  return outcome;
}

CleanupOutcome SystemJunkScanner::removeVolumeTrashItems(const std::vector<std::string>& paths) const {
  CleanupOutcome outcome;
  LinkedFileRelease linkedFiles;
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(homeDirectory);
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
    for (const std::string& name : removeEntries(trash, &names->second, guard, linkedFiles, outcome)) {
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
