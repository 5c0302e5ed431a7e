#include "SorvikCore/SystemJunk/RunningPrograms.h"

#include "SorvikCore/SystemJunk/LinuxProgramAliases.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace sorvik::RunningPrograms {
namespace {

// At most `limit` bytes of a small file; empty when it cannot be read.
std::string firstBytesOf(const std::string& path, size_t limit) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0) {
    return {};
  }
  std::string text(limit, '\0');
  size_t filled = 0;
  while (filled < limit) {
    const ssize_t count = ::read(descriptor, text.data() + filled, limit - filled);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    filled += static_cast<size_t>(count);
  }
  ::close(descriptor);
  text.resize(filled);
  return text;
}

void addName(std::string_view name, std::set<std::string>& identifiers) {
  while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) {
    name.remove_suffix(1);
  }
  if (name.empty()) {
    return;
  }
  std::string lowered = vorn::unicode::lowercased(name);
  if (const auto identifier = LinuxProgramAliases::bundleIdentifier(lowered)) {
    identifiers.emplace(*identifier);
  }
  identifiers.insert(std::move(lowered));
}

// A Flatpak application runs in the systemd scope
// "app-flatpak-<application id>-<number>.scope", which its cgroup names.
void addFlatpakApplication(std::string_view cgroups, std::set<std::string>& identifiers) {
  constexpr std::string_view prefix = "app-flatpak-";
  constexpr std::string_view suffix = ".scope";
  const size_t start = cgroups.find(prefix);
  if (start == std::string_view::npos) {
    return;
  }
  std::string_view scope = cgroups.substr(start + prefix.size());
  scope = scope.substr(0, scope.find_first_of("/\n"));
  if (!scope.ends_with(suffix)) {
    return;
  }
  scope.remove_suffix(suffix.size());
  const size_t dash = scope.rfind('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == scope.size() ||
      scope.find_first_not_of("0123456789", dash + 1) != std::string_view::npos) {
    return;
  }
  identifiers.insert(vorn::unicode::lowercased(scope.substr(0, dash)));
}

bool isProcessNumber(const char* name) {
  if (*name == '\0') {
    return false;
  }
  for (const char* character = name; *character != '\0'; ++character) {
    if (std::isdigit(static_cast<unsigned char>(*character)) == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<UserProcess> runningProcesses(const std::string& procRoot, uid_t uid) {
  std::vector<UserProcess> processes;
  const auto closeFolder = [](DIR* stream) { ::closedir(stream); };
  std::unique_ptr<DIR, decltype(closeFolder)> folder(::opendir(procRoot.c_str()), closeFolder);
  if (!folder) {
    return processes;
  }
  while (const dirent* entry = ::readdir(folder.get())) {
    if (!isProcessNumber(entry->d_name)) {
      continue;
    }
    const std::string process = vorn::appendingPathComponent(procRoot, entry->d_name);
    struct stat info {};
    if (::lstat(process.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid) {
      continue;
    }
    UserProcess found;
    found.pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
    std::set<std::string>& identifiers = found.identifiers;
    addName(firstBytesOf(process + "/comm", 64), identifiers);
    addFlatpakApplication(firstBytesOf(process + "/cgroup", 4096), identifiers);
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink((process + "/exe").c_str(), target.data(), target.size() - 1);
    if (length > 0) {
      std::string_view executable(target.data(), static_cast<size_t>(length));
      // A replaced executable reads "/usr/bin/x (deleted)".
      constexpr std::string_view deleted = " (deleted)";
      if (executable.ends_with(deleted)) {
        executable.remove_suffix(deleted.size());
      }
      addName(vorn::lastPathComponent(executable), identifiers);
    }
    const std::string arguments = firstBytesOf(process + "/cmdline", 4096);
    std::string_view first(arguments.c_str());  // up to the first NUL
    // Programs that rewrite their arguments put them all into the first one.
    if (const size_t options = first.find(" -"); options != std::string_view::npos) {
      first = first.substr(0, options);
    }
    if (!first.empty()) {
      addName(vorn::lastPathComponent(first), identifiers);
    }
    processes.push_back(std::move(found));
  }
  return processes;
}

std::set<std::string> runningIdentifiers(const std::string& procRoot, uid_t uid) {
  std::set<std::string> identifiers;
  for (UserProcess& process : runningProcesses(procRoot, uid)) {
    identifiers.merge(process.identifiers);
  }
  return identifiers;
}

}  // namespace sorvik::RunningPrograms
