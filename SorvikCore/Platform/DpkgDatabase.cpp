/*
 * Turns dpkg's text files into records, mostly by walking a text line by line and skipping lines
 * that don't fit. The parsers work on text already in memory; the readers at the end find the
 * files by folder listing and pass their contents on. Listings come back sorted, which both the
 * order of the configuration files and the search for checksum files depend on. A folder that
 * can't be opened counts as empty, and a configuration file that can't be read is passed over.
 */
#include "SorvikCore/Platform/DpkgDatabase.h"

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>

namespace sorvik::DpkgDatabase {
namespace {

// Capital digits are refused, so a sum written with them is skipped as a malformed line.
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Calls `body` with each line, without its line break.
template <typename Body>
void forEachLine(std::string_view text, Body&& body) {
  // A final line break adds no empty line, but a blank line in between is passed on: "a\n\nb\n"
  // gives "a", "" and "b".
  while (!text.empty()) {
    const size_t end = text.find('\n');
    body(text.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The names are in byte order and include "." and "..", which the callers' name checks drop.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(directory)) {
    names.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void forEachChecksum(std::string_view text,
                     const std::function<void(std::string_view md5, const std::string& path)>& visit) {
  // One buffer serves every line, so the path given to `visit` holds only during that call; the
  // sum is a view into `text`. A visitor must copy what it keeps.
  std::string absolute;
  forEachLine(text, [&](std::string_view line) {
    // 35 is the shortest usable line: 32 digits, two separators and one character of path.
    if (line.size() < 35 || line[32] != ' ' || !std::all_of(line.begin(), line.begin() + 32, isHexDigit)) {
      return;
    }
    std::string_view path = line.substr(33);
    while (!path.empty() && path.front() == ' ') {
      path.remove_prefix(1);
    }
    // "./usr/bin/ls", "/usr/bin/ls" and "usr/bin/ls" all end up as "/usr/bin/ls".
    if (path.starts_with("./")) {
      path.remove_prefix(2);
    }
    while (!path.empty() && path.front() == '/') {
      path.remove_prefix(1);
    }
    if (path.empty()) {
      return;
    }
    absolute.assign(1, '/');
    absolute += path;
    visit(line.substr(0, 32), absolute);
  });
}

std::vector<ChecksumRecord> parseChecksums(std::string_view text) {
  std::vector<ChecksumRecord> records;
  forEachChecksum(text, [&](std::string_view md5, const std::string& path) {
    records.push_back({std::string(md5), path});
  });
  return records;
}

void forEachListedPath(std::string_view text, const std::function<void(std::string_view path)>& visit) {
  forEachLine(text, [&](std::string_view line) {
    if (!line.empty() && line.front() == '/') {
      visit(line);
    }
  });
}

// The reason for a failure stays in `error` and is dropped; the caller learns only that reading
// failed.
bool forEachListedPathInFile(const std::string& listFile, const std::function<void(std::string_view path)>& visit) {
  std::error_code error;
  return vorn::forEachLineOfFile(listFile, error, [&](std::string_view line) {
    if (!line.empty() && line.front() == '/') {
      visit(line);
    }
  });
}

std::vector<std::string> parseFileList(std::string_view text) {
  std::vector<std::string> paths;
  forEachListedPath(text, [&](std::string_view path) { paths.emplace_back(path); });
  return paths;
}

std::vector<Diversion> parseDiversions(std::string_view text) {
  std::vector<std::string> lines;
  forEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  std::vector<Diversion> diversions;
  // Grouping goes by position alone, so blank lines count too. An incomplete group at the end is
  // dropped: seven lines give two diversions.
  for (size_t index = 0; index + 2 < lines.size(); index += 3) {
    diversions.push_back({lines[index], lines[index + 1], lines[index + 2]});
  }
  return diversions;
}

std::set<std::string> parseConffiles(std::string_view statusText) {
  std::set<std::string> paths;
  bool inConffiles = false;
  forEachLine(statusText, [&](std::string_view line) {
    if (line.starts_with(' ') && inConffiles) {
      const std::string_view entry = trimmed(line);
      // The path ends at the first space, which cuts off the checksum and any flag after it;
      // without a space the whole entry is taken.
      const size_t end = entry.find(' ');
      if (!entry.empty() && entry.front() == '/') {
        paths.emplace(entry.substr(0, end));
      }
      return;
    }
    // Each line that is not an entry of the list resets the flag, so the next field or the blank
    // line between packages ends it. Indented lines of other fields arrive here with the flag
    // false and leave it so.
    inConffiles = line.starts_with("Conffiles:");
  });
  return paths;
}

bool PathFilter::excludes(const std::string& path) const {
  bool excluded = false;
  for (const auto& [include, pattern] : rules_) {
    if (::fnmatch(pattern.c_str(), path.c_str(), 0) == 0) {
      excluded = !include;
    }
  }
  return excluded;
}

void addPathFilters(std::string_view configText, PathFilter& filter) {
  forEachLine(configText, [&](std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.front() == '#') {
      return;
    }
    if (line.starts_with("--")) {
      line.remove_prefix(2);
    }
    // The name ends at "=" or a blank, so "path-exclude=/a" and "path-exclude /a" read alike. An
    // option without a value has neither and is skipped.
    const size_t end = line.find_first_of("= \t");
    if (end == std::string_view::npos) {
      return;
    }
    const std::string_view name = line.substr(0, end);
    std::string_view value = line.substr(end);
    while (!value.empty() && (value.front() == '=' || value.front() == ' ' || value.front() == '\t')) {
      value.remove_prefix(1);
    }
    // The length check keeps a lone quote from being taken as both the opening and the closing
    // one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (value.empty()) {
      return;
    }
    if (name == "path-exclude") {
      filter.add(false, std::string(value));
    } else if (name == "path-include") {
      filter.add(true, std::string(value));
    }
  });
}

PathFilter readPathFilters(const std::string& root) {
  PathFilter filter;
  const std::string configFolder = vorn::appendingPathComponent(root, "etc/dpkg");
  const std::string partsFolder = vorn::appendingPathComponent(configFolder, "dpkg.cfg.d");
  for (const std::string& name : namesIn(partsFolder)) {
    // A dot is not allowed, which leaves out "." and ".." as well as copies such as "local.bak".
    const bool plainName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
    if (plainName) {
      if (const std::optional<std::string> text =
              vorn::readWholeFile(vorn::appendingPathComponent(partsFolder, name))) {
        addPathFilters(*text, filter);
      }
    }
  }
  // Read after the parts so that its rules come last in the filter and win over theirs.
  if (const std::optional<std::string> text =
          vorn::readWholeFile(vorn::appendingPathComponent(configFolder, "dpkg.cfg"))) {
    addPathFilters(*text, filter);
  }
  return filter;
}

std::string adminDirectory(const std::string& root) { return vorn::appendingPathComponent(root, "var/lib/dpkg"); }

std::vector<InstalledPackage> installedPackages(const std::string& adminDirectory) {
  const std::string infoFolder = vorn::appendingPathComponent(adminDirectory, "info");
  const std::vector<std::string> names = namesIn(infoFolder);
  std::vector<InstalledPackage> packages;
  for (const std::string& name : names) {
    // A file named just ".list" would give a package with an empty name.
    if (name.size() <= 5 || !name.ends_with(".list")) {
      continue;
    }
    InstalledPackage package;
    package.name = name.substr(0, name.size() - 5);
    package.listFile = vorn::appendingPathComponent(infoFolder, name);
    const std::string sums = package.name + ".md5sums";
    // binary_search needs the sorted order namesIn returns. For "bash.list" it looks for
    // "bash.md5sums" in the same listing, without another disk access; if absent, checksumFile
    // stays empty.
    if (std::binary_search(names.begin(), names.end(), sums)) {
      package.checksumFile = vorn::appendingPathComponent(infoFolder, sums);
    }
    packages.push_back(std::move(package));
  }
  return packages;
}

}  // namespace sorvik::DpkgDatabase
