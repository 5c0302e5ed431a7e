#pragma once
// The programs in the home folder that the user's own desktop entries start,
// found the same way for the catalogue (which lists them) and the leftover
// scanner (which has to know who one is from its path alone). Each program
// stands for an application: the folder it was unpacked into when that
// folder is its own, with whatever helpers its "bin" holds (named after the
// program or its entry, or shaped as one application: a product file at its
// top, an application bundle's resources, a Java runtime of its own, the
// program at its top with one of the same name in its "bin", or at its top
// beside what only one program's folder holds there, such as a platform of
// plug-ins or its version's data beside its shared libraries), else the
// program file alone. A folder shared by other programs or data ("~/go",
// "~/.cargo", "~/.local", "~/bin", "~/opt", "~/tools", the home's base
// folders) is never taken, so that
// uninstalling one program can never take the others with it. Programs of
// the system, of Flatpak installations and in the Trash are none of these,
// and an entry whose Exec names anything but a program (a document, a
// folder) starts none: an executable file that begins as an ELF image or a
// script does. Only reads; safe from any thread.

#include "SorvikCore/Uninstaller/AppLocationProfile.h"
#include "SorvikCore/Uninstaller/ApplicationIdentity.h"
#include "SorvikCore/Uninstaller/DesktopEntry.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct DesktopEntryProgram {
  std::string entryPath;  // the ".desktop" file, standardised
  std::string program;    // the executable, links resolved, named from the home folder as the profile names it
  // The program's own folder, or `program` itself.
  std::string applicationPath;
  // Name (else the program's file name), the entry's file name without
  // ".desktop" as the identifier, X-AppImage-Version (else "—").
  AppBundleBasics identity;
  bool isAppImage = false;  // the program is an AppImage file
};

namespace DesktopEntryPrograms {

// Every shown application entry of the profile's desktop-entry folders
// that starts such a program; folder by folder, entries in name order, but
// those whose folder is named after them first: of several entries that
// stand for one folder, the first tells who the application is. An entry
// starting a program inside another's own folder stands for that folder.
std::vector<DesktopEntryProgram> find(const AppLocationProfile& profile);

// Whether `folderName` is named after the application called
// `applicationName`: it begins with that name (letter case, blanks, dots,
// dashes and underscores aside), followed by nothing, a digit or a
// separator ("blender-4.0" and "Blender", "idea-IC-233" and "idea",
// "android-studio" and "Android Studio"; not "apps" and "app"). Names
// under 3 characters name nothing.
bool folderIsNamedAfter(std::string_view folderName, std::string_view applicationName);

// Whether the application an entry starts is gone, so that the entry stands
// for nothing: its TryExec or its Exec names a program that no longer
// exists or that no one may run (a folder, a file without execute
// permission; a bare name found in none of the program folders), or it runs
// a Flatpak application ("flatpak run <id>") that none of the profile's
// installations holds. Only what is sure counts: an entry that is no
// application, whose Exec is empty or cannot be read, names a relative path
// or a program that cannot be looked at (a folder it may not search), or a
// program on a volume that may merely not be mounted ("/media", "/run/media",
// "/mnt") is not gone.
bool startsNothing(const DesktopEntry& entry, const AppLocationProfile& profile);

}  // namespace DesktopEntryPrograms
}  // namespace sorvik
