#pragma once
// Catalogues the installed applications and finds the leftovers of
// applications that are gone. The catalogue lists every application the
// profile names (bundles two levels deep, Flatpak applications, AppImages,
// programs in the home folder started by the user's desktop entries), reads
// who each one is, its processor architecture, its size (the kit's size
// walk) and its last use (the newest access time of its files, where the
// file system keeps them), and marks those running (by what the user's
// processes run, never by their names); largest first. The
// orphan scan lists the profile's orphan folders for items named after a
// reverse-domain identifier that no installed or system application, and no
// package of the system (ApplicationOwners), owns,
// guarded and measured, from 64 KiB up, largest first. A desktop entry of
// the user's whose program is gone (DesktopEntryPrograms::startsNothing)
// owns nothing: it is offered itself, with the places its program left that
// nothing else uses, whatever their size, each named after the entry's
// application. A size is what
// removing the place frees (LinkedFileRelease): an application's counts a
// file of several names (hard links) only when all its names lie inside it
// (a Flatpak deployment's files, whose other names lie in its installation's
// repository, free nothing); the orphans, cleaned together, count such a
// file once, with the item holding its last name. Both only read:
// removal goes through the guarded Trash road. Inspection and measuring run
// in a sliding window of `maxConcurrency`. A plain value holding its
// configuration; scans on one value may run at the same time.

#include "SorvikCore/SystemJunk/RunningPrograms.h"
#include "SorvikCore/Uninstaller/AppLocationProfile.h"
#include "SorvikCore/Uninstaller/ApplicationIdentity.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

struct InstalledAppCatalogScanner {
  // One application found by the search, not yet inspected.
  struct Candidate {
    std::string url;  // standardised
    bool isUserFolderApp = false;
    InstalledAppKind kind = InstalledAppKind::appBundle;
    // Given by the desktop entry that starts the application, if one does.
    std::optional<AppBundleBasics> identity;
    // The program a desktop entry starts, when `url` is its folder.
    std::string program;
    // The user's desktop entries that start it, in the search's order.
    std::vector<std::string> desktopEntries{};
  };

  // What stands in here for the file metadata store's record of an
  // application: no physical size (the application is measured), and the
  // last use from access times.
  struct SpotlightMetadata {
    std::optional<int64_t> physicalSize;
    std::optional<Date> lastUsedDate;
    bool accessTimesHidden = false;  // the file system is mounted "noatime"
  };

  // The bundles of `applicationDirectories` (by default "/Applications" and
  // "~/Applications") with leftovers in `userLibraryURL`, the current user's
  // home folder deciding what is a user folder's application.
  InstalledAppCatalogScanner(std::optional<std::vector<std::string>> applicationDirectories,
                             const std::string& userLibraryURL, int64_t maxConcurrency);
  // Relative paths in `profile` are taken against the current folder.
  InstalledAppCatalogScanner(const AppLocationProfile& profile, int64_t maxConcurrency);
  // The running system's profile for `home`.
  static InstalledAppCatalogScanner forThisSystem(const std::string& home, int64_t maxConcurrency);

  // `running` are the user's processes (RunningPrograms::runningProcesses):
  // an application runs when one of them is its own (ApplicationProcessMatch).
  // Throws vorn::CancellationError when the token is found set before an
  // inspection starts or after one ended (a size walk it cut short would
  // report too little); nothing else.
  std::vector<InstalledAppInfo> scanInstalledApps(const std::vector<RunningPrograms::UserProcess>& running,
                                                  const vorn::CancellationToken& cancellation = {}) const;

  // The leftovers no application owns, with the places the search could
  // not read; throws vorn::CancellationError as `scanInstalledApps` does,
  // and when cancelled before a folder is listed.
  OrphanedLeftoverScanResult scanOrphanedLeftovers(const std::vector<InstalledAppInfo>& installedApps,
                                                   const vorn::CancellationToken& cancellation = {}) const;

  // The search alone, in search order, each path once.
  std::vector<Candidate> findCandidates() const;

  // The entry for one candidate; nothing when it has no identity.
  static std::optional<InstalledAppInfo> inspectAppBundle(const Candidate& candidate,
                                                          const std::vector<RunningPrograms::UserProcess>& running,
                                                          const vorn::CancellationToken& cancellation = {});
  // (name, identifier, version) of an application bundle, Flatpak
  // application or AppImage; nothing without a readable identity.
  static std::optional<AppBundleBasics> readBundleBasicsStatic(const std::string& path);
  static SpotlightMetadata readSpotlightMetadata(const Candidate& candidate,
                                                 const vorn::CancellationToken& cancellation = {});

  const std::vector<std::string>& applicationDirectories() const { return profile.applicationDirectories; }
  const std::string& userLibraryURL() const { return profile.userLibraryURL; }

  AppLocationProfile profile;
  int64_t maxConcurrency = 1;  // at least 1
};

// The orphan rules for one entry name, without the guard and the owners'
// folders: whether `name`, listed in `folder`, may be an orphan of none of
// the owners. Exposed for tests.
struct OrphanOwners {
  std::set<std::string> identifiers;  // lower-cased
  std::set<std::string> names;        // lower-cased
};
bool isOrphanCandidateName(std::string_view name, const OrphanLeftoverFolder& folder, AppProfileKind profileKind,
                           const OrphanOwners& owners);

}  // namespace sorvik
