#pragma once
// Finds what one application left in the user's folders: for an
// application bundle, a Flatpak application, an AppImage or a program in the
// home folder that one of the user's desktop entries starts (its own folder
// or the program file, as the catalogue lists it), the entries of the
// profile's leftover folders that its identifier (or, in folders where names
// are used, its name) identifies, and the desktop entries that start it,
// each validated by the protected-path guard and measured; the report lists
// them largest first, with the application's own size. Each size is what
// removing the place with the others frees: a file of several names (hard
// links) counts once, with the place holding its last name (the application
// when it shares one with a leftover), and not at all while a name of it
// lies elsewhere. The application itself, or a place holding it or
// lying inside it, is never a leftover. A place named
// exactly after another installed application is that one's and never
// listed; one that another application (ApplicationOwners) or a package of
// the system uses too is listed with who that is (`sharedWith`), for review
// only. A leftover folder that cannot be listed, and a place measured only
// in part, are the report's unreadable places. Used by the bundle inspector
// and the Trash watcher; it only reads.
// A plain value: scans may run at the same time.

#include "SorvikCore/Models/AppLeftover.h"
#include "SorvikCore/Uninstaller/AppLeftoverScannerError.h"
#include "SorvikCore/Uninstaller/AppLocationProfile.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct AppLeftoverScanner {
  // The twelve folders of `userLibraryURL`, the guard judging against the
  // current user's home folder.
  explicit AppLeftoverScanner(std::string userLibraryURL);
  // Relative paths in `profile` are taken against the current folder.
  explicit AppLeftoverScanner(const AppLocationProfile& profile);
  static AppLeftoverScanner forThisSystem(const std::string& home);

  // Throws AppLeftoverScannerError before any folder is listed when the
  // application cannot be examined, and vorn::CancellationError when the
  // token is found set before a folder or after a measurement (which may
  // have stopped short).
  AppBundleReport scanLeftovers(const std::string& bundleURL,
                                const vorn::CancellationToken& cancellation = {}) const;

  // Whether the entry `entryName` of `folder` is named after the
  // application: its identifier whole (ApplicationIdentity::
  // identifierNamesEntry), or in folders where names are used its name.
  static bool matchesApp(std::string_view entryName, const AppLeftoverFolder& folder,
                         std::string_view bundleIdentifier, std::string_view appName);

  // Its leftover folders, its home folder (the guard's) and where the
  // desktop entries and programs it identifies lie.
  AppLocationProfile profile;
};

}  // namespace sorvik
