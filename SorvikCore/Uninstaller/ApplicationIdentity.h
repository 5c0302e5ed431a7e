#pragma once
// Who an installed application is, read from what it carries: an
// application bundle ("*.app" folder) from "Contents/Info.plist", a Flatpak
// application (the folder "<installation>/app/<id>") from its metadata, an
// AppImage ("*.AppImage" file) from its file name. Shared by the catalogue,
// the orphan scan and the leftover scanner. Reads without marking files as
// accessed; safe from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

enum class InstalledAppKind {
  appBundle,     // a "*.app" folder
  flatpak,       // a Flatpak installation's application folder
  appImage,      // a "*.AppImage" file
  desktopEntry,  // a program in the home folder that a desktop entry of the user's starts
};

std::string_view rawValue(InstalledAppKind kind);

struct AppBundleBasics {
  std::string name;
  std::string bundleIdentifier;  // trimmed, in the case the application wrote it
  std::string version;           // "—" when none is known

  friend bool operator==(const AppBundleBasics&, const AppBundleBasics&) = default;
};

namespace ApplicationIdentity {

enum class Problem {
  none,
  notAnApplication,    // none of the three forms
  unreadableMetadata,  // Info.plist or Flatpak metadata unreadable, unparsable or not a dictionary
  missingIdentifier,   // no identifier, or a blank one
};

struct Reading {
  std::optional<InstalledAppKind> kind;
  std::optional<AppBundleBasics> basics;
  Problem problem = Problem::none;
};

// The form of the application at `path` (links followed): a folder that
// holds a Flatpak deployment ("current"; an identifier may end in ".app"),
// else a folder whose name ends in ".app" (any case), or a regular file
// whose name ends in ".AppImage" (any case).
std::optional<InstalledAppKind> kindOf(const std::string& path);

// Whether `path`, handed over by the user (a drop, a dialog's choice), is an
// application to inspect: an AppImage file, a "*.app" folder, or the folder
// of an installed Flatpak application whose metadata names it (a folder
// that merely holds a "current" entry is a folder like any other).
bool isApplication(const std::string& path);

Reading read(const std::string& path);
// The identity of an application already known to be of `kind` (a desktop
// entry's program has none of its own: nothing).
Reading read(const std::string& path, InstalledAppKind kind);

// The name an entry of a leftover folder is known by: lower-cased, without
// the ".plist", ".savedState" or ".binarycookies" its kind of file adds.
std::string leftoverEntryKey(std::string_view entryName);

// Whether `identifier` is a reverse-domain application identifier: three
// labels or more ("org.example.Tool"; empty labels are not counted).
bool isReverseDomainIdentifier(std::string_view identifier);

// Whether an entry known by `key` (see leftoverEntryKey) is named after the
// application identifier `identifier` (any letter case): the identifier
// whole, or a reverse-domain identifier followed by further labels
// ("org.example.tool.helper"). A shorter identifier ("org", as an entry
// "org.desktop" gives; "nvim") names only an entry of exactly its name,
// never every entry that begins with it. Every engine that asks whether an
// identifier names a place asks here.
bool identifierNamesEntry(std::string_view identifier, std::string_view key);

// An application bundle's name: "CFBundleDisplayName", else "CFBundleName",
// else the file name without its extension; trimmed.
// (Exposed for the leftover scanner, which reads the list itself.)
std::string bundleFileStem(std::string_view bundlePath);

}  // namespace ApplicationIdentity
}  // namespace sorvik
