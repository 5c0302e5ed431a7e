/*
 * Turns a location profile into a flat list of junk candidates, each a path with its category,
 * label, safety level, minimum size and, where the folder's listing already tells it, its size.
 * Nothing is measured by a walk or removed here. The collectors share three objects: the candidate
 * list they append to, the claimed paths that keep one place from being proposed twice, and the
 * notes of places that could not be read. Each filters what it finds, claims the path and only
 * then appends. collectAll runs them in a fixed order, and that order decides which collector gets
 * a path that several would propose.
 */
#include "SorvikCore/SystemJunk/SystemJunkCollectors.h"

#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Platform/SharedExtents.h"
#include "SorvikCore/Safety/ForGoodRemoval.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "SorvikCore/SystemJunk/LinuxProgramAliases.h"
#include "SorvikCore/SystemJunk/PropertyList.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>

namespace sorvik::SystemJunkCollectors {
namespace {

// All minimums are in bytes (16'384 is 16 KiB, 1'048'576 is 1 MiB). They travel with each
// candidate; no collector compares a size with them, so small places are still claimed and
// appended here.
constexpr int64_t cacheMinimum = 16'384;
constexpr int64_t logMinimum = 1'024;
constexpr int64_t mailMinimum = 65'536;
constexpr int64_t installerMinimum = 1'024;
constexpr int64_t backupMinimum = 1'024;
constexpr int64_t trashMinimum = 1;
constexpr int64_t modelMinimum = 16'384;
constexpr int64_t cloudMinimum = 1'048'576;
// Backup folders are named by a 40-character device identifier.
constexpr size_t backupNameShown = 12;

using UnreadablePlaceNotes::exists;
using UnreadablePlaceNotes::list;

// For places looked into on a guess only (each application's folder):
// what cannot be examined there is passed over without a word.
bool existsQuietly(const std::string& path) {
  // stat follows links, so a link whose target is gone counts as missing. So does a place that
  // permissions hide: a failure of any kind reads as "not there".
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// One application's place of a row: its folder's entry, the place's
// standardised path, and whether the folder holds one of the row's marks
// (true for a row without marks).
struct ApplicationPlace {
  BulkDirectoryEntry application;
  std::string path;
  bool marked = true;
};

// The folders directly below `row.applicationsFolder` (not links, mount
// points or hidden names) that hold the row's place, those without any of
// the row's marks only when the row proposes them at a level of their own.
std::vector<ApplicationPlace> applicationPlaces(const JunkApplicationFolderRow& row, UnreadablePlaces& unreadable) {
  std::vector<ApplicationPlace> places;
  // The applications' folder itself is looked up with `unreadable` at hand; only the guesses made
  // inside it go through existsQuietly.
  if (!exists(row.applicationsFolder, unreadable)) {
    return places;
  }
  // A mutable reference, so that an entry that is kept can be moved into the result instead of
  // copied.
  for (BulkDirectoryEntry& entry : list(row.applicationsFolder, unreadable)) {
    if (!entry.isDirectory || entry.isSymbolicLink || entry.isMountPointOrFirmlink || entry.name.starts_with(".")) {
      continue;
    }
    // For an application folder "/apps/editor" and the suffix "Cache" the place is
    // "/apps/editor/Cache". An application without that place yields nothing, whatever marks it
    // holds.
    std::string place = vorn::standardizedPath(vorn::appendingPathComponent(entry.url, row.suffix));
    if (!existsQuietly(place)) {
      continue;
    }
    // One mark out of several is enough. The marks are looked up below the application's folder,
    // not below the place, and before the entry is moved from further down.
    const bool marked = row.markers.empty() || std::any_of(row.markers.begin(), row.markers.end(),
                                                           [&](const std::string& marker) {
                                                             return existsQuietly(
                                                                 vorn::appendingPathComponent(entry.url, marker));
                                                           });
    // Keeps a rule collectLogs relies on: a place with `marked` false is returned only when the
    // row has an `unmarkedSafety`, so that value can be read there without another test.
    if (marked || row.unmarkedSafety) {
      places.push_back({std::move(entry), std::move(place), marked});
    }
  }
  return places;
}

bool isHidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

// The size the folder's listing already gives, or nothing when the candidate has still to be
// measured, as with each folder. The test for shared data comes last because it has to ask about
// the file system; a file with no allocated blocks has nothing to share and skips it.
std::optional<DirectorySizeSummary> listedSize(const BulkDirectoryEntry& entry) {
  // A file of several names is measured for its names: its blocks count
  // only with its last one (see LinkedFileRelease). One on a file system
  // that shares data between files (copies by reference) is measured for
  // the data it shares, which its listing does not tell.
  if (!entry.isRegularFile || entry.isSymbolicLink || entry.linkCount > 1 ||
      (entry.allocatedSize > 0 && mayShareExtentsAt(std::string(vorn::deletingLastPathComponent(entry.url)).c_str()))) {
    return std::nullopt;
  }
  // Filled by position: allocated size first, then logical size. Swapping those two members in the
  // type would still compile and exchange the figures.
  return DirectorySizeSummary{entry.allocatedSize, entry.logicalSize, 1, entry.modificationDate, 0, 0, 0, {}};
}

// The text after the last "." of a name, lower-cased; a leading dot starts a
// hidden name, not an extension.
std::string pathExtension(const std::string& name) {
  // "Setup.DMG" gives "dmg", "tools.tar.gz" gives "gz", and both ".profile" and "notes." give an
  // empty text.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return {};
  }
  return vorn::unicode::lowercased(std::string_view(name).substr(dot + 1));
}

// Whether `identifier` is running, or a running identifier followed by "."
// begins it.
bool isRunningIdentifier(const std::string& identifier, const RunningSet& running) {
  // Compares exactly, so the caller passes a lower-cased identifier to match a set of lower-cased
  // names.
  if (running.contains(identifier)) {
    return true;
  }
  // Tries each part that ends before a dot. With "org.example.editor" running,
  // "org.example.editor.helper" is tried as "org", "org.example" and "org.example.editor", and the
  // last one matches. "org.example.editorpro" does not match, and a running
  // "org.example.editor.helper" does not make "org.example.editor" count as running.
  for (size_t dot = identifier.find('.'); dot != std::string::npos; dot = identifier.find('.', dot + 1)) {
    if (running.contains(identifier.substr(0, dot))) {
      return true;
    }
  }
  return false;
}

// A prefix excludes the name equal to it and names that go on with a dot: "org.example" covers
// "org.example" and "org.example.sync" but not "org.examples". The names in the second list must
// match whole. Both comparisons are case-sensitive. The length is tested before the character
// after the prefix is read.
bool isExcludedCacheName(const JunkLocationProfile& profile, const std::string& name) {
  for (const std::string& prefix : profile.excludedCachePrefixes) {
    if (name == prefix || (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                           name[prefix.size()] == '.')) {
      return true;
    }
  }
  return std::find(profile.excludedCacheNames.begin(), profile.excludedCacheNames.end(), name) !=
         profile.excludedCacheNames.end();
}

// In a sorted set the names that begin with `prefix` stand together, and lower_bound lands on the
// first of them, so looking at one element settles it. Here the running name may be longer than
// the prefix, the reverse of isRunningIdentifier, and no dot is needed: "org.example.web" matches
// a running "org.example.webbeta". An empty prefix matches as soon as anything is running.
bool anyRunningBeginsWith(const RunningSet& running, const std::string& prefix) {
  const auto first = running.lower_bound(prefix);
  return first != running.end() && first->compare(0, prefix.size(), prefix) == 0;
}

// lstat judges a link by its own owner, not its target's. A path that cannot be examined counts as
// not owned, so collectLogs leaves it out.
bool isOwnedBy(const std::string& path, uid_t uid) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && info.st_uid == uid;
}

// One application's cache, named `name` (a folder name or an application
// identifier): a browser's when the name says so, running when the name or
// its alias is in the running set. The walk that measures it looks for
// model weights.
JunkCandidate userCache(const JunkLocationProfile& profile, const std::string& name, const std::string& path,
                        const RunningSet& runningBundleIDs, std::optional<DirectorySizeSummary> listedSize) {
  // Only the name is lower-cased, not the keywords, so a keyword with a capital letter would not
  // match. A keyword may stand anywhere in the name.
  const std::string lowered = vorn::unicode::lowercased(name);
  const bool isBrowser = std::any_of(profile.browserKeywords.begin(), profile.browserKeywords.end(),
                                     [&](const std::string& keyword) {
                                       return lowered.find(keyword) != std::string::npos;
                                     });
  bool running = isRunningIdentifier(lowered, runningBundleIDs);
  // A cache folder may carry a program's plain name while the running set knows the application by
  // its identifier. The alias bridges the two and is asked for only when the name itself was not
  // found running.
  if (!running && profile.cacheNamesUseProgramAliases) {
    if (const auto identifier = LinuxProgramAliases::bundleIdentifier(lowered)) {
      running = isRunningIdentifier(std::string(*identifier), runningBundleIDs);
    }
  }
  // A running application's cache is still proposed, but at review instead of safe, and with a
  // request to close the application in place of the path. The two flags are set by position: the
  // first is true only for the iCloud Drive entries further down, the second tells that the owner
  // is running.
  JunkCandidate candidate{isBrowser ? SystemJunkCategory::browserCaches : SystemJunkCategory::userCaches, name,
                          running ? vorn::vornText("Active app cache — close app for full purge",
                                                   "Açık uygulama önbelleği — tam temizlik için kapatın")
                                  : profile.displayPath(path),
                          path, running ? JunkSafetyLevel::review : JunkSafetyLevel::safe, false, running,
                          cacheMinimum, listedSize};
  candidate.looksForModelWeights = true;
  return candidate;
}

}  // namespace

void collectUserCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                       const RunningSet& runningBundleIDs, UnreadablePlaces& unreadable) {
  // A profile without a cache folder leaves the path empty; testing that first keeps an empty path
  // from being looked up and listed.
  if (!profile.cacheFolder.empty() && exists(profile.cacheFolder, unreadable)) {
    for (const BulkDirectoryEntry& entry : list(profile.cacheFolder, unreadable)) {
      if (entry.isSymbolicLink || entry.isMountPointOrFirmlink || isHidden(entry.name) ||
          isExcludedCacheName(profile, entry.name)) {
        continue;
      }
      const std::string path = vorn::standardizedPath(entry.url);
      // Claimed only after the filters have passed. An excluded or hidden name stays unclaimed, so
      // a later row or collector can still propose that path under its own label.
      if (seen.claim(path)) {
        into.push_back(userCache(profile, entry.name, path, runningBundleIDs, listedSize(entry)));
      }
    }
  }
  for (const JunkApplicationFolderRow& row : profile.applicationCacheRows) {
    for (const ApplicationPlace& place : applicationPlaces(row, unreadable)) {
      if (seen.claim(place.path)) {
        // Named after the application's folder, because browser keywords and running identifiers
        // are matched against that name and the place's own last part may be no more than "Cache".
        // The size is left open: the entry at hand describes the application's folder, not the
        // place inside it.
        into.push_back(userCache(profile, place.application.name, place.path, runningBundleIDs, std::nullopt));
      }
    }
  }
}

void collectBrowserAndElectronCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                                     const RunningSet& runningBundleIDs, UnreadablePlaces& unreadable) {
  // Shared by the fixed browser rows and the profile rows. Existence is tested before the claim,
  // so a missing place does not take up its path. A running browser lowers the level from safe to
  // review.
  const auto propose = [&](const std::string& path, std::string label, const std::string& bundlePrefix) {
    if (!exists(path, unreadable) || !seen.claim(path)) {
      return;
    }
    const bool running = anyRunningBeginsWith(runningBundleIDs, bundlePrefix);
    into.push_back({SystemJunkCategory::browserCaches, std::move(label), profile.displayPath(path), path,
                    running ? JunkSafetyLevel::review : JunkSafetyLevel::safe, false, running, cacheMinimum,
                    std::nullopt});
  };
  for (const JunkBrowserRow& row : profile.browserRows) {
    propose(row.path, row.label, row.bundlePrefix);
  }
  for (const JunkProfileCacheRow& row : profile.profileCacheRows) {
    if (!exists(row.profilesFolder, unreadable)) {
      continue;
    }
    for (const BulkDirectoryEntry& entry : list(row.profilesFolder, unreadable)) {
      // The row decides by name which folders are profiles. A profile that lacks the cache folder
      // needs no test here, since `propose` drops places that do not exist.
      if (entry.isDirectory && !entry.isSymbolicLink && !entry.isMountPointOrFirmlink &&
          row.isProfileFolder(entry.name)) {
        propose(vorn::standardizedPath(entry.url + "/" + row.suffix), row.titleFor(entry.name), row.bundlePrefix);
      }
    }
  }
}

void collectLogs(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                 UnreadablePlaces& unreadable) {
  for (const JunkLogSource& source : profile.logSources) {
    if (!exists(source.folder, unreadable)) {
      continue;
    }
    for (const BulkDirectoryEntry& entry : list(source.folder, unreadable)) {
      // An empty prefix or suffix lets each name through, so a source that does not filter by name
      // leaves them empty. With the prefix "app-" and the suffix ".log", "app-1.log" is taken and
      // "app-1.txt" is not.
      if (entry.isSymbolicLink || entry.isMountPointOrFirmlink || (source.skipsHiddenNames && isHidden(entry.name)) ||
          (source.regularFilesOnly && !entry.isRegularFile) || !entry.name.starts_with(source.namePrefix) ||
          !entry.name.ends_with(source.nameSuffix)) {
        continue;
      }
      const std::string path = vorn::standardizedPath(entry.url);
      // Costs one more lstat per entry, so it follows the tests on the listing. It stands before
      // the claim, so another user's file is not claimed.
      if (source.ownedByUserOnly && !isOwnedBy(path, profile.userID)) {
        continue;
      }
      if (!seen.claim(path)) {
        continue;
      }
      into.push_back({SystemJunkCategory::systemAndAppLogs, entry.name, profile.displayPath(path), path,
                      JunkSafetyLevel::safe, false, false, logMinimum, listedSize(entry)});
    }
  }
  // These rows name single places, claimed and proposed with the path as the profile spells it;
  // only listed entries are standardised here.
  for (const JunkLabelledLocation& row : profile.logRows) {
    if (exists(row.path, unreadable) && seen.claim(row.path)) {
      into.push_back({SystemJunkCategory::systemAndAppLogs, row.label, profile.displayPath(row.path), row.path,
                      JunkSafetyLevel::safe, false, false, logMinimum, std::nullopt});
    }
  }
  for (const JunkApplicationFolderRow& row : profile.applicationLogRows) {
    for (const ApplicationPlace& place : applicationPlaces(row, unreadable)) {
      if (seen.claim(place.path)) {
        // The level is read from the row only for an unmarked place, and applicationPlaces returns
        // such a place only when the row has that level.
        into.push_back({SystemJunkCategory::systemAndAppLogs, place.application.name, profile.displayPath(place.path),
                        place.path, place.marked ? JunkSafetyLevel::safe : *row.unmarkedSafety, false, false,
                        logMinimum, std::nullopt});
      }
    }
  }
}

void collectMailAndChatAttachments(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                                   UnreadablePlaces& unreadable) {
  for (const JunkLabelledLocation& row : profile.mailAndChatRows) {
    // The order matters: were the claim made first, a missing folder would take up its path. A
    // folder that exists becomes one candidate as a whole, with its size still to be measured.
    if (!exists(row.path, unreadable) || !seen.claim(row.path)) {
      continue;
    }
    into.push_back({SystemJunkCategory::mailAndChatAttachments, row.label, profile.displayPath(row.path), row.path,
                    JunkSafetyLevel::review, false, false, mailMinimum, std::nullopt});
  }
}

void collectInstallers(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                       UnreadablePlaces& unreadable) {
  for (const std::string& folder : profile.installerFolders) {
    if (!exists(folder, unreadable)) {
      continue;
    }
    for (const BulkDirectoryEntry& entry : list(folder, unreadable)) {
      // Only plain files count: a folder whose name ends like an installer's is passed over, and
      // so is a link to an installer.
      if (!entry.isRegularFile || entry.isSymbolicLink) {
        continue;
      }
      const std::string extension = pathExtension(entry.name);
      // The extension arrives lower-cased and without its dot, so the profile's list has to be
      // written the same way: "dmg", not ".DMG". A file without an extension is compared as an
      // empty text.
      if (std::find(profile.installerExtensions.begin(), profile.installerExtensions.end(), extension) ==
          profile.installerExtensions.end()) {
        continue;
      }
      const std::string path = vorn::standardizedPath(entry.url);
      if (!seen.claim(path)) {
        continue;
      }
      into.push_back({SystemJunkCategory::installersAndArchives, entry.name, profile.displayPath(path), path,
                      JunkSafetyLevel::review, false, false, installerMinimum, listedSize(entry)});
    }
  }
}

void collectIOSBackups(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                       UnreadablePlaces& unreadable) {
  if (!profile.deviceBackupFolder || !exists(*profile.deviceBackupFolder, unreadable)) {
    return;
  }
  for (const BulkDirectoryEntry& entry : list(*profile.deviceBackupFolder, unreadable)) {
    if (!entry.isDirectory || entry.isSymbolicLink) {
      continue;
    }
    const std::string path = vorn::standardizedPath(entry.url);
    if (!seen.claim(path)) {
      continue;
    }
    // A backup whose device name cannot be read is still listed, under its folder's name.
    std::string title = readIOSBackupDeviceName(path).value_or(entry.name);
    // Cut by whole visible characters, not bytes: "0123456789abcdef" is shown as "0123456789ab…".
    // The ellipsis is added to shorter names as well.
    std::string detail =
        "MobileSync Backup · " + std::string(vorn::unicode::graphemePrefix(entry.name, backupNameShown)) + "…";
    into.push_back({SystemJunkCategory::iosBackups, std::move(title), std::move(detail), path,
                    JunkSafetyLevel::review, false, false, backupMinimum, std::nullopt});
  }
}

void collectTrashItems(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                       UnreadablePlaces& unreadable) {
  for (const JunkTrashLocation& trash : profile.trashLocations) {
    if (!exists(trash.itemsFolder, unreadable)) {
      continue;
    }
    // The info files, listed once: emptying removes an item's with it.
    std::map<std::string, PlaceBlocks, std::less<>> infoFiles;
    // The open folder and the map above belong to one trash and are made anew for the next, so an
    // item is not paired with the info file of an item of the same name in another trash.
    std::optional<RemovalFolder> infoFolder;
    if (trash.infoFolder && existsQuietly(*trash.infoFolder)) {
      infoFolder = RemovalFolder::open(*trash.infoFolder);
      for (const BulkDirectoryEntry& info : list(*trash.infoFolder, unreadable)) {
        if (!info.isRegularFile || info.isSymbolicLink) {
          continue;
        }
        // An info file with a single name frees its own blocks when it goes. One with several
        // names frees them only with the last, so the name is recorded instead of a byte count.
        PlaceBlocks blocks;
        if (const std::optional<BulkDirectoryReader::LinkedFileName> name = LinkedFileRelease::linkedName(info)) {
          blocks.linkedNames.push_back(*name);
        } else {
          blocks.ownBytes = info.allocatedSize;
        }
        infoFiles.emplace(info.name, std::move(blocks));
      }
    }
    for (const BulkDirectoryEntry& entry : list(trash.itemsFolder, unreadable)) {
      // Hidden names are kept here, unlike in the cache folder: a trashed dot file takes up space
      // like any other item. ".DS_Store" is the Finder's own record of the folder, not something
      // that was trashed.
      if (entry.isSymbolicLink || entry.name == ".DS_Store") {
        continue;
      }
      const std::string path = vorn::standardizedPath(entry.url);
      if (!seen.claim(path)) {
        continue;
      }
      // Listed by the name it had before it was trashed, not the Trash's
      // own ("Report.3"); its place in the Trash stays the detail.
      JunkCandidate candidate{SystemJunkCategory::trashBins, entry.name, profile.displayPath(path), path,
                              JunkSafetyLevel::safe, false, false, trashMinimum, listedSize(entry)};
      // The trashed item "Report.3" is looked up as "Report.3.trashinfo". Without a match, as in a
      // trash that has no info folder, the item keeps its name in the Trash and carries no
      // companion blocks.
      if (const auto info = infoFiles.find(FreedesktopTrash::infoFileName(entry.name)); info != infoFiles.end()) {
        candidate.name = FreedesktopTrash::originalName(infoFolder ? &*infoFolder : nullptr, path);
        candidate.companionBlocks = info->second;
      }
      into.push_back(std::move(candidate));
    }
  }
}

void collectAIAndMLCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                          UnreadablePlaces& unreadable) {
  for (const JunkModelCacheRow& row : profile.modelCacheRows) {
    if (!exists(row.path, unreadable) || !seen.claim(row.path)) {
      continue;
    }
    // The level comes from the row, where most other collectors fix it themselves.
    JunkCandidate candidate{SystemJunkCategory::aiAndMLCaches, row.label, profile.displayPath(row.path), row.path,
                            row.safety, false, false, modelMinimum, std::nullopt};
    // The safe rows are tool caches (compiled models, plot fonts, hook
    // environments); weights found inside one make it a store for review.
    candidate.looksForModelWeights = row.safety == JunkSafetyLevel::safe;
    into.push_back(std::move(candidate));
  }
}

void collectCloudLocalCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                             UnreadablePlaces& unreadable) {
  if (profile.cloudDriveFolder && exists(*profile.cloudDriveFolder, unreadable)) {
    for (const BulkDirectoryEntry& entry : list(*profile.cloudDriveFolder, unreadable)) {
      if (isHidden(entry.name) || entry.isSymbolicLink) {
        continue;
      }
      const std::string path = vorn::standardizedPath(entry.url);
      if (!seen.claim(path)) {
        continue;
      }
      // The first flag is set here and nowhere else: for these entries the space can be freed by
      // evicting the local copy while the file stays in iCloud.
      into.push_back({SystemJunkCategory::cloudLocalCaches, "iCloud Drive / " + entry.name,
                      vorn::vornText("Downloaded local copy — Evict frees SSD while keeping in iCloud",
                                     "İndirilmiş yerel kopya — Evict buluttan silmeden SSD açar"),
                      path, JunkSafetyLevel::caution, true, false, cloudMinimum, listedSize(entry)});
    }
  }
  // Independent of the iCloud Drive folder above: either may be absent. Each visible folder
  // becomes one candidate, without the eviction flag and with its size still to be measured.
  if (profile.cloudStorageFolder && exists(*profile.cloudStorageFolder, unreadable)) {
    for (const BulkDirectoryEntry& entry : list(*profile.cloudStorageFolder, unreadable)) {
      if (!entry.isDirectory || isHidden(entry.name)) {
        continue;
      }
      const std::string path = vorn::standardizedPath(entry.url);
      if (!seen.claim(path)) {
        continue;
      }
      into.push_back({SystemJunkCategory::cloudLocalCaches, entry.name, profile.displayPath(path), path,
                      JunkSafetyLevel::caution, false, false, cloudMinimum, std::nullopt});
    }
  }
}

Candidates collectAll(const JunkLocationProfile& profile, const RunningSet& runningBundleIDs,
                      UnreadablePlaces& unreadable) {
  Candidates candidates;
  ClaimedJunkPaths seen;
  // The order settles overlaps. A browser's folder inside the general cache folder is claimed here
  // first, so a browser row for the same path adds nothing later; userCache still files it under
  // browser caches when its name holds a keyword. Moving a call changes the label and level such a
  // path gets.
  collectUserCaches(profile, candidates, seen, runningBundleIDs, unreadable);
  collectBrowserAndElectronCaches(profile, candidates, seen, runningBundleIDs, unreadable);
  collectLogs(profile, candidates, seen, unreadable);
  collectMailAndChatAttachments(profile, candidates, seen, unreadable);
  collectInstallers(profile, candidates, seen, unreadable);
  collectIOSBackups(profile, candidates, seen, unreadable);
  collectTrashItems(profile, candidates, seen, unreadable);
  collectAIAndMLCaches(profile, candidates, seen, unreadable);
  collectCloudLocalCaches(profile, candidates, seen, unreadable);
  return candidates;
}

// For callers that do not report unreadable places: the notes are gathered as usual and dropped on
// return.
Candidates collectAll(const JunkLocationProfile& profile, const RunningSet& runningBundleIDs) {
  UnreadablePlaces unreadable;
  return collectAll(profile, runningBundleIDs, unreadable);
}

std::optional<std::string> readIOSBackupDeviceName(const std::string& backupFolder) {
  std::error_code error;
  // The reason for a failed read is not passed on; the caller only learns that there is no name.
  const auto bytes = vorn::readWholeFile(vorn::appendingPathComponent(backupFolder, "Info.plist"), error);
  if (!bytes) {
    return std::nullopt;
  }
  const auto list = PropertyList::parse(*bytes);
  // Covers a file that is damaged, beyond the parser's limits, or a list whose top level is not a
  // dictionary.
  if (!list || !list->isDictionary()) {
    return std::nullopt;
  }
  auto device = list->text("Device Name");
  if (!device) {
    return std::nullopt;
  }
  // The version is optional, the name is not: "Test Phone" with "17.2" gives "Test Phone (iOS
  // 17.2)", and without a version just "Test Phone".
  if (const auto version = list->text("Product Version")) {
    return *device + " (iOS " + *version + ")";
  }
  return device;
}

}  // namespace sorvik::SystemJunkCollectors
