/*
 * Works out the user's base folders from the XDG environment variables, with fixed defaults
 * beneath the home folder or the system folders, and the named folders such as Music from
 * user-dirs.dirs in the config home. Environment paths count only when absolute; anything else is
 * treated as unset. Nothing is cached: each call reads the environment, and the file where it
 * needs it, afresh. The lookups only compute paths and do not create folders or check that they
 * exist.
 */
#include "VornKit/Platform/XdgDirectories.h"

#include "VornKit/Utilities/PathText.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vorn {
namespace {

// An empty path stands for unset, empty and relative values alike, so callers test only empty()
// before taking their default.
std::filesystem::path absoluteEnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') {
    return {};
  }
  return std::filesystem::path(value);
}

std::string_view userDirectoryKey(XdgUserDirectory kind) {
  switch (kind) {
    case XdgUserDirectory::desktop: return "XDG_DESKTOP_DIR";
    case XdgUserDirectory::documents: return "XDG_DOCUMENTS_DIR";
    case XdgUserDirectory::downloads: return "XDG_DOWNLOAD_DIR";
    case XdgUserDirectory::music: return "XDG_MUSIC_DIR";
    case XdgUserDirectory::pictures: return "XDG_PICTURES_DIR";
    case XdgUserDirectory::videos: return "XDG_VIDEOS_DIR";
    case XdgUserDirectory::publicShare: return "XDG_PUBLICSHARE_DIR";
    case XdgUserDirectory::templates: return "XDG_TEMPLATES_DIR";
  }
  // Reached only by a value outside the enumeration; the empty key matches no assignment.
  return {};
}

// Reads one value of user-dirs.dirs: XDG_X_DIR="$HOME/Name" or "/absolute".
// The format allows only these two forms and backslash escapes.
std::optional<std::string> unquotedUserDirectoryValue(std::string_view raw) {
  // The length is tested first because a lone quote is both the first and the last character. Text
  // after the closing quote also fails here, and the caller skips the line.
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') {
    return std::nullopt;
  }
  raw = raw.substr(1, raw.size() - 2);
  std::string value;
  for (size_t index = 0; index < raw.size(); ++index) {
    // A backslash is dropped and the character after it taken as it is, so \" gives a quote. One
    // with nothing after it stays.
    if (raw[index] == '\\' && index + 1 < raw.size()) {
      ++index;
    }
    value.push_back(raw[index]);
  }
  return value;
}

}  // namespace

// Tries HOME, then the account's passwd entry, and falls back to "/", so the result is always
// absolute. An entry too large for the buffer makes getpwuid_r fail and ends in "/" as well.
std::filesystem::path homeDirectory() {
  if (auto home = absoluteEnvironmentPath("HOME"); !home.empty()) {
    return home;
  }
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    // The path copies the text, which lies in the local buffer.
    return std::filesystem::path(found->pw_dir);
  }
  return std::filesystem::path("/");
}

std::filesystem::path dataHomeDirectory() {
  if (auto path = absoluteEnvironmentPath("XDG_DATA_HOME"); !path.empty()) {
    return path;
  }
  return homeDirectory() / ".local" / "share";
}

std::filesystem::path configHomeDirectory() {
  if (auto path = absoluteEnvironmentPath("XDG_CONFIG_HOME"); !path.empty()) {
    return path;
  }
  return homeDirectory() / ".config";
}

namespace {

// The absolute entries of a colon-separated folder list; relative entries
// are ignored, as for the other XDG variables.
std::vector<std::filesystem::path> absoluteFolderList(const char* variable) {
  std::vector<std::filesystem::path> folders;
  const char* value = std::getenv(variable);
  const std::string_view entries = value != nullptr ? value : "";
  size_t start = 0;
  // Runs while start equals the size too, so an empty list or a trailing colon gives one last
  // empty entry, which is skipped. For "/a:b:/c" the entries begin at 0, 3 and 5; "b" is dropped,
  // and start becomes 8, past the size of 7.
  while (start <= entries.size()) {
    const size_t end = std::min(entries.find(':', start), entries.size());
    const std::string_view entry = entries.substr(start, end - start);
    if (!entry.empty() && entry.front() == '/') {
      folders.emplace_back(entry);
    }
    start = end + 1;
  }
  return folders;
}

}  // namespace

// Keeps the order of the variable. The default applies also when the variable is set but holds no
// absolute entry.
std::vector<std::filesystem::path> configDirectories() {
  auto folders = absoluteFolderList("XDG_CONFIG_DIRS");
  if (folders.empty()) {
    folders.emplace_back("/etc/xdg");
  }
  return folders;
}

std::vector<std::filesystem::path> dataDirectories() {
  auto folders = absoluteFolderList("XDG_DATA_DIRS");
  if (folders.empty()) {
    folders.emplace_back("/usr/local/share");
    folders.emplace_back("/usr/share");
  }
  return folders;
}

std::filesystem::path cacheHomeDirectory() {
  if (auto path = absoluteEnvironmentPath("XDG_CACHE_HOME"); !path.empty()) {
    return path;
  }
  return homeDirectory() / ".cache";
}

std::filesystem::path stateHomeDirectory() {
  if (auto path = absoluteEnvironmentPath("XDG_STATE_HOME"); !path.empty()) {
    return path;
  }
  return homeDirectory() / ".local/state";
}

std::filesystem::path applicationSupportDirectory() { return dataHomeDirectory(); }

namespace {

// Every XDG_*_DIR assignment of user-dirs.dirs, the last one of a key
// winning as when the shell sources the file. A value that is the home
// folder itself switches the folder off and is left out.
std::vector<std::pair<std::string, std::filesystem::path>> userDirectoryAssignments() {
  std::vector<std::pair<std::string, std::filesystem::path>> assignments;
  // Compared standardised: "$HOME/" and a HOME ending in "/" are the home.
  const std::filesystem::path home = standardizedPath(homeDirectory().native(), {});
  std::ifstream file(configHomeDirectory() / "user-dirs.dirs");
  // A missing or unreadable file counts as one without assignments.
  if (!file) {
    return assignments;
  }
  std::string line;
  while (std::getline(file, line)) {
    std::string_view text = line;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
      text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '#') {
      continue;
    }
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    const std::string key(text.substr(0, equals));
    // The prefix and the suffix take eight characters, so a longer key has a name between them;
    // "XDG_DIR", where they would share an underscore, is refused. A space before the equals sign
    // fails the suffix test. Names outside the enumeration pass, and xdgUserDirectories returns
    // their folders too.
    if (key.rfind("XDG_", 0) != 0 || key.size() <= 8 || key.compare(key.size() - 4, 4, "_DIR") != 0) {
      continue;
    }
    std::string_view raw = text.substr(equals + 1);
    // The carriage return is trimmed for files with Windows line ends; left in place, it would
    // hide the closing quote.
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) {
      raw.remove_suffix(1);
    }
    const auto value = unquotedUserDirectoryValue(raw);
    if (!value) {
      continue;
    }
    std::filesystem::path path;
    // $HOME must be the whole value or end at a slash, so "$HOMER/x" is skipped. With the home
    // /home/u, "$HOME/Music" becomes "/home/u" followed by "/Music".
    if (value->rfind("$HOME", 0) == 0 && (value->size() == 5 || (*value)[5] == '/')) {
      path = home.native() + value->substr(5);
    } else if (!value->empty() && value->front() == '/') {
      path = *value;
    } else {
      continue;
    }
    path = standardizedPath(path.native(), {});
    // Erased before the comparison with the home folder, so a later line that switches a folder
    // off also cancels an earlier one: "$HOME/Music" and then "$HOME" leave no entry. A malformed
    // later line was skipped above and leaves the earlier value standing.
    std::erase_if(assignments, [&](const auto& assignment) { return assignment.first == key; });
    if (path != home) {
      assignments.emplace_back(key, std::move(path));
    }
  }
  return assignments;
}

}  // namespace

// Nothing when the file is missing, the key is not set or the folder is switched off; the caller
// cannot tell these apart.
std::optional<std::filesystem::path> xdgUserDirectory(XdgUserDirectory kind) {
  const std::string_view key = userDirectoryKey(kind);
  for (auto& [name, path] : userDirectoryAssignments()) {
    if (name == key) {
      // Moved out of the temporary list, which lives until the loop ends.
      return std::move(path);
    }
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> xdgUserDirectories() {
  std::vector<std::filesystem::path> folders;
  for (auto& assignment : userDirectoryAssignments()) {
    folders.push_back(std::move(assignment.second));
  }
  return folders;
}

// The fixed English names userDirectory falls back on; they are not translated.
std::string_view defaultUserDirectoryName(XdgUserDirectory kind) {
  switch (kind) {
    case XdgUserDirectory::desktop: return "Desktop";
    case XdgUserDirectory::documents: return "Documents";
    case XdgUserDirectory::downloads: return "Downloads";
    case XdgUserDirectory::music: return "Music";
    case XdgUserDirectory::pictures: return "Pictures";
    case XdgUserDirectory::videos: return "Videos";
    case XdgUserDirectory::publicShare: return "Public";
    case XdgUserDirectory::templates: return "Templates";
  }
  return {};
}

// For another home the file is not consulted and the default name is appended, as it is when the
// file names no folder of this kind: Music under /home/u gives /home/u/Music.
std::filesystem::path userDirectory(XdgUserDirectory kind, const std::filesystem::path& home) {
  const std::string standardizedHome = standardizedPath(home.native());
  // user-dirs.dirs belongs to the user's own home and names its folders only.
  if (standardizedHome == standardizedPath(homeDirectory().native())) {
    if (std::optional<std::filesystem::path> named = xdgUserDirectory(kind)) {
      return std::move(*named);
    }
  }
  return appendingPathComponent(standardizedHome, defaultUserDirectoryName(kind));
}

std::filesystem::path userDirectory(XdgUserDirectory kind) { return userDirectory(kind, homeDirectory()); }

}  // namespace vorn
