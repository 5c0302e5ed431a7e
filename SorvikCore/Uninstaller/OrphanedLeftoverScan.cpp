// InstalledAppCatalogScanner::scanOrphanedLeftovers: items in the profile's
// orphan folders named after an application that no installed application,
// none of the system's own and none of its packages owns; and what a
// program that is gone left, its own desktop entry first.

#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"
#include "SorvikCore/Uninstaller/ApplicationOwners.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "SorvikCore/Uninstaller/SlidingWindow.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <array>

namespace sorvik {
namespace {

constexpr int64_t smallestOrphan = 65'536;

constexpr std::array<std::string_view, 19> reverseDomainFirstLabels{
    "com", "org", "net", "io", "app", "dev", "co", "ai", "me", "edu",
    "gov", "tv",  "cc",  "de", "uk",  "ru",  "jp", "fr", "ch"};

constexpr std::array<std::string_view, 3> neverOrphanPrefixes{"com.apple.", "group.com.apple.", "com.velmora."};

// Names of the system's vendor and of tools whose data is not an
// application's: an item whose vendor label (the second) is one of them is
// never offered, nor one whose whole name is one of them or begins with one.
const std::set<std::string_view>& protectedOrphanExclusions() {
  static const std::set<std::string_view> words{
      "apple",     "icloud",     "cloudkit",   "mobilesync",    "addressbook",    "calendars", "callhistorydb",
      "dock",      "knowledge",  "crashreporter", "syncservices", "fileprovider", "sharedfilelist", "spotlight",
      "siri",      "faces",      "assistant",  "velmora",       "homebrew",       "pip",       "npm",
      "pnpm",      "yarn",       "cargo",      "rustup",        "google",         "mozilla",   "microsoft",
      "adobe",     "jetbrains",  "cloudflare", "com.apple",     "group.com.apple", "caches",   "preferences",
      "logs"};
  return words;
}

// The desktop's own vendors here, as "apple" is there: their components keep
// reverse-domain folders without being catalogued applications.
const std::set<std::string_view>& linuxDesktopVendors() {
  static const std::set<std::string_view> words{"freedesktop", "gnome",  "kde",     "gtk",      "debian",
                                                "ubuntu",      "canonical", "flatpak", "xfce", "mate",
                                                "cinnamon",    "lxqt",   "systemd"};
  return words;
}

std::vector<std::string_view> labelsOf(std::string_view key) {
  std::vector<std::string_view> labels;
  while (!key.empty()) {
    const size_t dot = key.find('.');
    if (const std::string_view label = key.substr(0, dot); !label.empty()) {
      labels.push_back(label);
    }
    key = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
  }
  return labels;
}

std::string withoutSpaces(std::string_view text) {
  std::string condensed;
  for (const char character : text) {
    if (character != ' ') {
      condensed.push_back(character);
    }
  }
  return condensed;
}

struct OrphanCandidate {
  std::string name;
  AppLeftoverCategory category;
  std::string url;
  std::optional<Date> modificationDate;
  // Left by a program that is gone: offered whatever its size, as what the
  // program surely left, not a guess from a name.
  bool leftByGoneProgram = false;
};

// A desktop entry of the user's that starts nothing owns nothing: it is a
// leftover itself.
bool isGoneProgramsEntry(const KnownApplication& application) {
  return application.programGone && application.usersOwnEntry;
}

OrphanOwners ownersOf(const ApplicationOwners& known) {
  OrphanOwners owners;
  for (const KnownApplication& application : known.applications()) {
    if (isGoneProgramsEntry(application)) {
      continue;
    }
    if (!application.identifier.empty()) {
      owners.identifiers.insert(vorn::unicode::lowercased(application.identifier));
    }
    if (!application.name.empty()) {
      owners.names.insert(vorn::unicode::lowercased(application.name));
    }
  }
  return owners;
}

// Whether `place` is, or holds, a folder the engines look through (the
// desktop entries', an installation's, a leftover folder itself): never
// one program's leftover.
bool holdsAFolderOfTheProfile(const std::string& place, const AppLocationProfile& profile) {
  const auto holdsAny = [&place](const std::vector<std::string>& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&place](const std::string& folder) { return vorn::pathLiesUnder(folder, place); });
  };
  return holdsAny(profile.desktopEntryFolders) || holdsAny(profile.systemDesktopEntryFolders) ||
         holdsAny(profile.flatpakApplicationFolders) || holdsAny(profile.appImageFolders) ||
         holdsAny(profile.applicationDirectories) ||
         std::any_of(profile.leftoverFolders.begin(), profile.leftoverFolders.end(),
                     [&place](const AppLeftoverFolder& folder) { return vorn::pathLiesUnder(folder.path, place); }) ||
         std::any_of(profile.orphanFolders.begin(), profile.orphanFolders.end(),
                     [&place](const OrphanLeftoverFolder& folder) { return vorn::pathLiesUnder(folder.path, place); });
}

// What each program that is gone left, named after it: the user's desktop
// entry that still starts it, then the places of the leftover folders named
// after it (its identifier, or its name where names are used) that no other
// application nor a package of the system uses, as the leftover scanner
// would find them for it. The system's entries are never offered.
void collectWhatGoneProgramsLeft(const AppLocationProfile& profile, const ApplicationOwners& known,
                                 const std::string& guardHome, std::set<std::string>& collected,
                                 std::vector<OrphanCandidate>& candidates, std::vector<UnreadablePlace>& unreadable,
                                 const vorn::CancellationToken& cancellation) {
  std::vector<const KnownApplication*> gone;
  for (const KnownApplication& application : known.applications()) {
    if (isGoneProgramsEntry(application)) {
      gone.push_back(&application);
    }
  }
  if (gone.empty()) {
    return;
  }
  const auto offer = [&](std::string url, const KnownApplication& program, AppLeftoverCategory category,
                         std::optional<Date> modificationDate) {
    if (holdsAFolderOfTheProfile(url, profile) || collected.contains(url) ||
        !SIPProtectedPathGuard::validate(url, guardHome).isAllowed()) {
      return;
    }
    collected.insert(url);
    candidates.push_back({program.name.empty() ? program.identifier : program.name, category, std::move(url),
                          modificationDate, true});
  };
  for (const KnownApplication* program : gone) {
    offer(program->path, *program, AppLeftoverCategory::applicationSupport, std::nullopt);
  }
  const auto usedByAnother = [&known](const BulkDirectoryEntry& entry, const AppLeftoverFolder& folder) {
    for (const KnownApplication& other : known.applications()) {
      if (!isGoneProgramsEntry(other) &&
          AppLeftoverScanner::matchesApp(entry.name, folder, other.identifier, other.name)) {
        return true;
      }
    }
    return known.packageUsing(entry.name).has_value();
  };
  for (const AppLeftoverFolder& folder : profile.leftoverFolders) {
    if (cancellation.isCancelled()) {
      throw vorn::CancellationError{};
    }
    if (!UnreadablePlaceNotes::exists(folder.path, unreadable)) {
      continue;
    }
    for (const BulkDirectoryEntry& entry : UnreadablePlaceNotes::list(folder.path, unreadable)) {
      if (entry.isSymbolicLink) {
        continue;
      }
      const auto owner = std::find_if(gone.begin(), gone.end(), [&](const KnownApplication* program) {
        return AppLeftoverScanner::matchesApp(entry.name, folder, program->identifier, program->name);
      });
      if (owner != gone.end() && !usedByAnother(entry, folder)) {
        offer(vorn::standardizedPath(entry.url), **owner, folder.category, entry.modificationDate);
      }
    }
  }
}

}  // namespace

bool isOrphanCandidateName(std::string_view name, const OrphanLeftoverFolder& folder, AppProfileKind profileKind,
                           const OrphanOwners& owners) {
  if (name.empty() || name.front() == '.') {
    return false;
  }
  const std::string key = ApplicationIdentity::leftoverEntryKey(name);
  for (const std::string_view prefix : neverOrphanPrefixes) {
    if (key.starts_with(prefix)) {
      return false;
    }
  }
  const std::vector<std::string_view> labels = labelsOf(key);
  if (labels.size() < 3) {
    return false;
  }
  if (!folder.holdsApplicationIdentifiersOnly) {
    if (std::find(reverseDomainFirstLabels.begin(), reverseDomainFirstLabels.end(), labels[0]) ==
        reverseDomainFirstLabels.end()) {
      return false;
    }
    for (const std::string_view word : protectedOrphanExclusions()) {
      if (key == word || (key.starts_with(word) && key.size() > word.size() && key[word.size()] == '.')) {
        return false;
      }
    }
    if (protectedOrphanExclusions().contains(labels[1]) ||
        (profileKind == AppProfileKind::linuxDesktop && linuxDesktopVendors().contains(labels[1]))) {
      return false;
    }
  }
  for (const std::string& identifier : owners.identifiers) {
    // The owner's own place, or one its identifier lies beneath (its
    // vendor's).
    if (ApplicationIdentity::identifierNamesEntry(identifier, key) ||
        (identifier.starts_with(key) && identifier.size() > key.size() && identifier[key.size()] == '.')) {
      return false;
    }
  }
  for (const std::string& ownerName : owners.names) {
    if (vorn::unicode::graphemeCount(ownerName) < 4) {
      continue;
    }
    if (key.ends_with("." + withoutSpaces(ownerName))) {
      return false;
    }
  }
  return true;
}

OrphanedLeftoverScanResult InstalledAppCatalogScanner::scanOrphanedLeftovers(
    const std::vector<InstalledAppInfo>& installedApps, const vorn::CancellationToken& cancellation) const {
  // Every desktop entry owns but a user's entry that starts nothing: that
  // one, and what its program left, are offered.
  const ApplicationOwners known = ApplicationOwners::gather(profile, &installedApps);
  const OrphanOwners owners = ownersOf(known);
  const std::string guardHome = profile.userLibraryURL.empty()
                                    ? profile.homeDirectory
                                    : std::string(vorn::deletingLastPathComponent(profile.userLibraryURL));

  OrphanedLeftoverScanResult result;
  std::vector<UnreadablePlace>& unreadable = result.unreadablePlaces;
  std::vector<OrphanCandidate> candidates;
  std::set<std::string> collected;
  collectWhatGoneProgramsLeft(profile, known, guardHome, collected, candidates, unreadable, cancellation);
  for (const OrphanLeftoverFolder& folder : profile.orphanFolders) {
    if (cancellation.isCancelled()) {
      throw vorn::CancellationError{};
    }
    if (!UnreadablePlaceNotes::exists(folder.path, unreadable)) {
      continue;
    }
    for (const BulkDirectoryEntry& entry : UnreadablePlaceNotes::list(folder.path, unreadable)) {
      if (entry.isSymbolicLink || !isOrphanCandidateName(entry.name, folder, profile.kind, owners) ||
          known.packageUsing(entry.name)) {
        continue;
      }
      std::string url = vorn::standardizedPath(entry.url);
      if (!collected.insert(url).second || !SIPProtectedPathGuard::validate(url, guardHome).isAllowed()) {
        continue;
      }
      candidates.push_back({entry.name, folder.category, std::move(url), entry.modificationDate});
    }
  }

  std::vector<OrphanedLeftoverItem>& items = result.items;
  if (candidates.empty()) {
    UnreadablePlaceNotes::sortAndMerge(unreadable);
    return result;
  }
  // Each candidate's own walk, into its own slot.
  struct Measured {
    DirectorySizeSummary summary;
    std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
  };
  std::vector<Measured> measured(candidates.size());
  const bool finished = uninstaller_detail::runInSlidingWindow(
      candidates.size(), maxConcurrency, cancellation, [&](size_t index) {
        Measured& walk = measured[index];
        walk.summary =
            BulkDirectoryReader::measureSizeParallel(candidates[index].url, walk.linkedNames, {}, cancellation);
      });
  if (!finished) {
    throw vorn::CancellationError{};
  }
  // Each item offers what removing it alone frees (RemovalFigure): a file
  // of several names only when all its names lie inside it or in a Trash.
  // Listed are the items whose files' share of removing every candidate
  // reaches 64 KiB (a file two of them hold names of counts for both, and is freed
  // when both go); a cleanup of several is figured as one removal.
  // An item measured only in part is said, also one left out because what
  // could be read of it is too small.
  TrashedNames trashed;
  std::vector<PlaceBlocks> blocks(candidates.size());
  RemovalTally all;
  for (size_t index = 0; index < candidates.size(); ++index) {
    blocks[index] = PlaceBlocks::of(measured[index].summary, std::move(measured[index].linkedNames));
    RemovalFigure::countNamesInTrash(blocks[index], trashed.count());
    all.add(blocks[index]);
  }
  for (size_t index = 0; index < candidates.size(); ++index) {
    const Measured& walked = measured[index];
    const OrphanCandidate& candidate = candidates[index];
    if (std::optional<UnreadablePlace> place = UnreadablePlaceNotes::measuredPlace(candidate.url, walked.summary)) {
      unreadable.push_back(std::move(*place));
    }
    // The files' share: a folder's own blocks go with it, but an empty
    // tree of folders is no leftover worth listing.
    const int64_t filesFree = all.freedWith(blocks[index]) - std::min(all.freedWith(blocks[index]), blocks[index].folderBytes);
    if (!candidate.leftByGoneProgram && filesFree < smallestOrphan) {
      continue;
    }
    items.emplace_back(candidate.name, candidate.category, candidate.url, 0,
                       candidate.modificationDate ? candidate.modificationDate : walked.summary.latestModificationDate)
        .setBlocks(std::move(blocks[index]));
  }
  std::stable_sort(items.begin(), items.end(), [](const OrphanedLeftoverItem& left, const OrphanedLeftoverItem& right) {
    return left.sizeBytes > right.sizeBytes;
  });
  UnreadablePlaceNotes::sortAndMerge(unreadable);
  return result;
}

}  // namespace sorvik
