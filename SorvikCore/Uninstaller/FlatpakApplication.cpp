/*
 * Turns the folder of one Flatpak application into a plain value, and lists further installations
 * from configuration files. The metadata decides whether there is an application at all; its
 * identifier then builds the paths of the desktop entry and the metainfo, which only refine the
 * name, icon and version. Missing refinements therefore leave fallbacks in place instead of making
 * the read fail. Nothing is kept between calls, so each read sees the files as they are at that
 * moment.
 */
#include "SorvikCore/Uninstaller/FlatpakApplication.h"

#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Uninstaller/DesktopEntry.h"
#include "SorvikCore/Uninstaller/QuietFileReader.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>

namespace sorvik {
namespace {

// 1 MiB, the limit handed to every text read in this code, so that an oversized file is not taken
// into memory whole.
constexpr size_t largestTextFile = 1 << 20;

// The text of a symbolic link, or empty when it cannot be read. readlink neither terminates its
// result nor reports truncation, so a target that fills the whole buffer is treated as cut off and
// dropped.
std::string linkTarget(const std::string& path) {
  std::array<char, 4096> target{};
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<size_t>(length) == target.size()) {
    return {};
  }
  return std::string(target.data(), static_cast<size_t>(length));
}

// Finds one attribute inside a tag without a full XML parser. A match counts only after white
// space and before "=", so looking for "version" in data-version="2" passes over it, as a dash
// comes before the match. Either kind of quote is accepted, but the value must close with the one
// it opened with; an unquoted or unclosed value gives nothing.
std::optional<std::string> attributeValue(std::string_view tag, std::string_view attribute) {
  for (size_t at = tag.find(attribute); at != std::string_view::npos; at = tag.find(attribute, at + 1)) {
    const bool startsWord = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' ||
                                       tag[at - 1] == '\r');
    size_t cursor = at + attribute.size();
    while (cursor < tag.size() && (tag[cursor] == ' ' || tag[cursor] == '\t')) {
      ++cursor;
    }
    if (!startsWord || cursor >= tag.size() || tag[cursor] != '=') {
      continue;
    }
    ++cursor;
    while (cursor < tag.size() && (tag[cursor] == ' ' || tag[cursor] == '\t')) {
      ++cursor;
    }
    if (cursor >= tag.size() || (tag[cursor] != '"' && tag[cursor] != '\'')) {
      return std::nullopt;
    }
    const char quote = tag[cursor];
    const size_t close = tag.find(quote, cursor + 1);
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    return std::string(tag.substr(cursor + 1, close - cursor - 1));
  }
  return std::nullopt;
}

}  // namespace

// Searches the text for the first "<release" that is a complete element name. That element alone
// decides: if it has no version, or a blank one, the result is nothing, and older releases further
// down are not tried, since their version would be reported as the current one.
std::optional<std::string> firstReleaseVersion(std::string_view metainfo) {
  constexpr std::string_view opening = "<release";
  for (size_t at = metainfo.find(opening); at != std::string_view::npos;
       at = metainfo.find(opening, at + opening.size())) {
    const size_t after = at + opening.size();
    if (after >= metainfo.size()) {
      return std::nullopt;
    }
    // The character after the match tells <release> from longer names: in "<releases>" it is "s",
    // so the search moves on to the next match.
    const char next = metainfo[after];
    if (next != ' ' && next != '\t' && next != '\n' && next != '\r' && next != '>' && next != '/') {
      continue;  // <releases>
    }
    const size_t close = metainfo.find('>', after);
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    std::optional<std::string> version = attributeValue(metainfo.substr(after, close - after), "version");
    if (version && !vorn::unicode::trimmingWhitespace(*version).empty()) {
      return std::string(vorn::unicode::trimmingWhitespace(*version));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::string FlatpakApplication::metadataPath(const std::string& folder) {
  return vorn::appendingPathComponent(folder, "current/active/metadata");
}

// lstat looks at the link itself, so a "current" whose target is gone still counts as installed.
bool FlatpakApplication::looksInstalled(const std::string& folder) {
  struct stat info {};
  return ::lstat(vorn::appendingPathComponent(folder, "current").c_str(), &info) == 0;
}

std::optional<std::string> FlatpakApplication::readMetadata(const std::string& folder) {
  return QuietFileReader::readSmallFile(metadataPath(folder), largestTextFile);
}

std::optional<FlatpakApplication> FlatpakApplication::read(const std::string& folder) {
  const std::optional<std::string> metadata = readMetadata(folder);
  return metadata ? fromMetadata(folder, *metadata) : std::nullopt;
}

// Builds the value from metadata already read, so a caller holding the text need not read it
// twice. Only a missing or unusable name gives nothing; each later step has a fallback.
std::optional<FlatpakApplication> FlatpakApplication::fromMetadata(const std::string& folder,
                                                                   std::string_view metadata) {
  const std::map<std::string, std::string> application = keyFileGroup(metadata, "Application");
  const auto declared = application.find("name");
  if (declared == application.end()) {
    return std::nullopt;
  }
  const std::string identifier(vorn::unicode::trimmingWhitespace(declared->second));
  // The identifier becomes part of the file paths below, so one that could lead out of their
  // folders or stand for a folder itself is refused.
  if (identifier.empty() || identifier.find('/') != std::string::npos || identifier == "." || identifier == "..") {
    return std::nullopt;
  }

  FlatpakApplication found;
  found.identifier = identifier;
  found.deployedFiles = vorn::appendingPathComponent(folder, "current/active/files");
  // The architecture is the link's first component: "x86_64/stable" gives "x86_64". A target
  // without a slash is taken whole, because substr accepts npos as its length, and an unreadable
  // link leaves the machine empty.
  const std::string target = linkTarget(vorn::appendingPathComponent(folder, "current"));
  found.machine = target.substr(0, target.find('/'));

  // The deployed entry is tried before the exported one. The first that parses ends the search,
  // even if its name is blank; the fallback below then supplies a name.
  for (const std::string& entryPath : {found.deployedFiles + "/share/applications/" + identifier + ".desktop",
                                       folder + "/current/active/export/share/applications/" + identifier + ".desktop"}) {
    if (const auto text = QuietFileReader::readSmallFile(entryPath, largestTextFile)) {
      if (const auto entry = DesktopEntry::parse(*text)) {
        found.name = std::string(vorn::unicode::trimmingWhitespace(entry->name));
        found.icon = entry->icon;
        break;
      }
    }
  }
  // "org.example.Tool" becomes "Tool". Without a dot rfind gives npos, and npos + 1 wraps to 0, so
  // the whole identifier is used.
  if (found.name.empty()) {
    found.name = identifier.substr(identifier.rfind('.') + 1);
  }

  found.version = "—";
  // "%" stands for the identifier in each pattern. The first file that can be read settles the
  // matter: if it lists no usable version the dash stays, and the other locations are not
  // consulted.
  for (const char* location : {"metainfo/%.metainfo.xml", "metainfo/%.appdata.xml", "appdata/%.appdata.xml",
                               "appdata/%.metainfo.xml"}) {
    std::string relative(location);
    relative.replace(relative.find('%'), 1, identifier);
    if (const auto text = QuietFileReader::readSmallFile(found.deployedFiles + "/share/" + relative, largestTextFile)) {
      if (auto version = firstReleaseVersion(*text)) {
        found.version = std::move(*version);
      }
      break;
    }
  }
  return found;
}

// Gathers installation paths from the configuration files. Unreadable files and unsuitable groups
// are passed over one by one, so a bad one does not hide the rest; the count of skipped entries is
// not passed on.
std::vector<std::string> FlatpakApplication::configuredInstallations(const std::string& configFolder) {
  std::vector<std::string> installations;
  int64_t skipped = 0;
  std::vector<BulkDirectoryEntry> files = BulkDirectoryReader::readEntries(configFolder, std::nullopt, skipped);
  // Sorted by name so that the result's order does not depend on the order in which the folder is
  // listed.
  std::sort(files.begin(), files.end(),
            [](const BulkDirectoryEntry& left, const BulkDirectoryEntry& right) { return left.name < right.name; });
  for (const BulkDirectoryEntry& file : files) {
    constexpr std::string_view suffix = ".conf";
    if (file.name.size() <= suffix.size() || !file.name.ends_with(suffix)) {
      continue;
    }
    const std::optional<std::string> text = QuietFileReader::readSmallFile(file.url, largestTextFile);
    if (!text) {
      continue;
    }
    for (const std::string& group : keyFileGroupNames(*text)) {
      // The opening text has 14 characters and the closing quote makes 15, so a group must be
      // longer than that to hold an identifier; Installation "" is exactly 15 and is skipped.
      if (!group.starts_with("Installation \"") || !group.ends_with('"') || group.size() <= 15) {
        continue;
      }
      const std::map<std::string, std::string> keys = keyFileGroup(*text, group);
      const auto path = keys.find("Path");
      if (path == keys.end() || !path->second.starts_with('/')) {
        continue;
      }
      // Standardised before the comparison, so that two spellings of one path are listed once.
      std::string installation = vorn::standardizedPath(path->second);
      if (std::find(installations.begin(), installations.end(), installation) == installations.end()) {
        installations.push_back(std::move(installation));
      }
    }
  }
  return installations;
}

}  // namespace sorvik
