#pragma once
// Who may use a place of the leftover folders: every application the
// profile knows of (the catalogue's, the system's own bundles, every
// Flatpak installation's applications whether their metadata can be read
// or not, and the desktop entries of the system, of the Flatpak
// installations and of the user) and the packages of the system's Debian
// package database. The leftover scanner asks who else uses what it found
// for one application, the orphan scan whether anyone uses an item at all.
// Gathered once per scan; the package database is read the first time a
// package is asked about. A value of one scan: not shared between threads.

#include "SorvikCore/Platform/DebianPackageIndex.h"
#include "SorvikCore/Uninstaller/AppLocationProfile.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct KnownApplication {
  std::string identifier;  // as written; a desktop entry's file name without ".desktop"
  std::string name;        // empty when unknown
  // The application itself, or the desktop entry that tells of it.
  std::string path;
  // A desktop entry of the user's that starts nothing (DesktopEntryPrograms::
  // startsNothing), or one of the system's whose program, named by its
  // path, does not exist: what it started was removed or moved to the Trash.
  bool programGone = false;
  // A desktop entry of the user's own (not the system's, nor a Flatpak
  // installation's).
  bool usersOwnEntry = false;
};

class ApplicationOwners {
 public:
  // `catalogue`: the installed applications, when the caller has them
  // already; otherwise the catalogue's search is made here.
  static ApplicationOwners gather(const AppLocationProfile& profile,
                                  const std::vector<InstalledAppInfo>* catalogue = nullptr);

  const std::vector<KnownApplication>& applications() const { return applications_; }

  // The installed package of the system that uses the name of an entry
  // called `entryName` (as listed, or lower-cased): one named after it
  // ("dconf", or "dconf-" and more), or one that installs something of that
  // name where programs, their shared data and their settings lie
  // ("/usr/bin/nvim", "/usr/share/nvim", "/etc/dconf", "/opt/<name>"), or
  // its desktop entry, AppStream metadata or D-Bus service. The package's
  // name without its architecture; nothing when none does, or the profile
  // names no package database.
  std::optional<std::string> packageUsing(std::string_view entryName) const;

 private:
  std::string packageRoot_;
  std::vector<KnownApplication> applications_;
  mutable std::shared_ptr<const DebianPackageIndex> packages_;
};

}  // namespace sorvik
