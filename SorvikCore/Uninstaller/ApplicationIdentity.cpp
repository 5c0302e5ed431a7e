/*
 * Decides what kind of application a path holds and reads its name, identifier and version into a
 * Reading. The one-argument read gets the kind from kindOf and passes it to the overload, which
 * picks the reader for that kind. A reader that fails leaves the basics unset and says why in the
 * problem. The other helpers match application identifiers against the names of leftover entries:
 * leftoverEntryKey prepares the key that identifierNamesEntry can compare.
 */
#include "SorvikCore/Uninstaller/ApplicationIdentity.h"

#include "SorvikCore/Uninstaller/AppImageName.h"
#include "SorvikCore/Uninstaller/BundleInfoPlist.h"
#include "SorvikCore/Uninstaller/FlatpakApplication.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

namespace sorvik {

std::string_view rawValue(InstalledAppKind kind) {
  switch (kind) {
    case InstalledAppKind::appBundle:
      return "appBundle";
    case InstalledAppKind::flatpak:
      return "flatpak";
    case InstalledAppKind::appImage:
      return "appImage";
    case InstalledAppKind::desktopEntry:
      break;
  }
  return "desktopEntry";
}

namespace ApplicationIdentity {
namespace {

std::string trimmed(std::string_view text) { return std::string(vorn::unicode::trimmingWhitespace(text)); }

Reading readBundle(const std::string& path) {
  Reading reading{InstalledAppKind::appBundle, std::nullopt, Problem::none};
  const std::optional<PropertyList> list = BundleInfoPlist::read(path);
  if (!list) {
    reading.problem = Problem::unreadableMetadata;
    return reading;
  }
  // Trimming comes before the empty test, so an identifier of only whitespace counts as missing.
  const std::string identifier = trimmed(list->text("CFBundleIdentifier").value_or(""));
  if (identifier.empty()) {
    reading.problem = Problem::missingIdentifier;
    return reading;
  }
  std::optional<std::string> name = list->text("CFBundleDisplayName");
  if (!name) {
    name = list->text("CFBundleName");
  }
  std::optional<std::string> version = list->text("CFBundleShortVersionString");
  if (!version) {
    version = list->text("CFBundleVersion");
  }
  // The file stem stands in only when neither name key gives a value: "Notes.app" is then called
  // "Notes".
  reading.basics = AppBundleBasics{trimmed(name.value_or(bundleFileStem(path))), identifier, version.value_or("—")};
  return reading;
}

Reading readFlatpak(const std::string& path) {
  Reading reading{InstalledAppKind::flatpak, std::nullopt, Problem::none};
  const std::optional<std::string> metadata = FlatpakApplication::readMetadata(path);
  if (!metadata) {
    reading.problem = Problem::unreadableMetadata;
    return reading;
  }
  // Reading and parsing are separate steps so that unreadable metadata and metadata without a
  // usable application report different problems.
  const std::optional<FlatpakApplication> application = FlatpakApplication::fromMetadata(path, *metadata);
  if (!application) {
    reading.problem = Problem::missingIdentifier;
    return reading;
  }
  reading.basics = AppBundleBasics{application->name, application->identifier, application->version};
  return reading;
}

Reading readAppImage(const std::string& path) {
  Reading reading{InstalledAppKind::appImage, std::nullopt, Problem::none};
  const AppImageName parsed = AppImageName::parse(vorn::lastPathComponent(path));
  const std::string name = trimmed(parsed.name);
  if (name.empty()) {
    reading.problem = Problem::missingIdentifier;
    return reading;
  }
  // Only the file name is parsed, the image is not opened, so the name has to serve as the
  // identifier too.
  reading.basics = AppBundleBasics{name, name, parsed.version.value_or("—")};
  return reading;
}

}  // namespace

std::string leftoverEntryKey(std::string_view entryName) {
  std::string key = vorn::unicode::lowercased(entryName);
  // Lowercasing first makes the suffixes match in any case: "com.example.App.savedState" becomes
  // "com.example.app". At most one suffix is removed, and a name that is nothing but a suffix
  // stays whole, so the key is not emptied.
  for (const std::string_view suffix : {".plist", ".savedstate", ".binarycookies"}) {
    if (key.size() > suffix.size() && key.ends_with(suffix)) {
      key.resize(key.size() - suffix.size());
      break;
    }
  }
  return key;
}

bool isReverseDomainIdentifier(std::string_view identifier) {
  size_t labels = 0;
  while (!identifier.empty()) {
    const size_t dot = identifier.find('.');
    // Empty labels are not counted: "com.example.app" has three and passes, while "com..app" has
    // two and does not.
    labels += dot == 0 ? 0 : 1;
    identifier = dot == std::string_view::npos ? std::string_view() : identifier.substr(dot + 1);
  }
  return labels >= 3;
}

bool identifierNamesEntry(std::string_view identifier, std::string_view key) {
  // Without this an empty identifier would equal an empty key.
  if (identifier.empty()) {
    return false;
  }
  const std::string whole = vorn::unicode::lowercased(identifier);
  const std::string entry = vorn::unicode::lowercased(key);
  if (entry == whole) {
    return true;
  }
  // A longer key matches only past a dot with something after it: "com.example.app" names
  // "com.example.app.helper" but not "com.example.application". Identifiers with fewer than three
  // labels need an exact match, so "editor" does not claim "editor.backup".
  return isReverseDomainIdentifier(whole) && entry.size() > whole.size() + 1 && entry.starts_with(whole) &&
         entry[whole.size()] == '.';
}

std::string bundleFileStem(std::string_view bundlePath) {
  const std::string_view name = vorn::lastPathComponent(bundlePath);
  // A leading dot is not taken as the start of an extension, so ".app" stays whole; "My.Tool.app"
  // gives "My.Tool".
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

std::optional<InstalledAppKind> kindOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  const std::string_view name = vorn::lastPathComponent(path);
  if (S_ISDIR(info.st_mode)) {
    // This test must come before the suffix test: a Flatpak folder named "org.example.App" also
    // ends in ".app" once lowercased and would be taken for a bundle.
    if (FlatpakApplication::looksInstalled(path)) {
      return InstalledAppKind::flatpak;
    }
    if (vorn::ascii::lowercased(name).ends_with(".app")) {
      return InstalledAppKind::appBundle;
    }
    return std::nullopt;
  }
  if (S_ISREG(info.st_mode) && AppImageName::isAppImageFileName(name)) {
    return InstalledAppKind::appImage;
  }
  return std::nullopt;
}

bool isApplication(const std::string& path) {
  const std::optional<InstalledAppKind> kind = kindOf(path);
  // A Flatpak must also be readable, but the other kinds are accepted without opening them, so
  // read can still report a problem for a path that passes here.
  if (kind == InstalledAppKind::flatpak) {
    return FlatpakApplication::read(path).has_value();
  }
  return kind == InstalledAppKind::appImage || kind == InstalledAppKind::appBundle;
}

Reading read(const std::string& path) {
  const std::optional<InstalledAppKind> kind = kindOf(path);
  if (!kind) {
    return Reading{std::nullopt, std::nullopt, Problem::notAnApplication};
  }
  return read(path, *kind);
}

// The kind is taken as given and not checked against the path.
Reading read(const std::string& path, InstalledAppKind kind) {
  switch (kind) {
    case InstalledAppKind::appBundle:
      return readBundle(path);
    case InstalledAppKind::flatpak:
      return readFlatpak(path);
    case InstalledAppKind::appImage:
      return readAppImage(path);
    case InstalledAppKind::desktopEntry:
      break;
  }
  // kindOf does not return desktopEntry, so this is reached only when a caller passes that kind
  // itself; the Reading keeps the kind but has no basics.
  return Reading{kind, std::nullopt, Problem::missingIdentifier};
}

}  // namespace ApplicationIdentity
}  // namespace sorvik
