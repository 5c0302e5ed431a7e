#include "SorvikCore/SystemJunk/RunningPrograms.h"

#include "SorvikCore/SystemJunk/LinuxProgramAliases.h"
#include "SorvikCore/Uninstaller/DesktopEntry.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

namespace sorvik::RunningPrograms {
namespace {

// At most `limit` bytes of a small file, read a piece at a time (most of
// what /proc offers is far shorter than its limit); empty when it cannot be
// read.
std::string firstBytesOf(const std::string& path, size_t limit) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0) {
    return {};
  }
  constexpr size_t piece = 4096;
  std::string text;
  while (text.size() < limit) {
    const size_t filled = text.size();
    text.resize(std::min(limit, filled + piece));
    const ssize_t count = ::read(descriptor, text.data() + filled, text.size() - filled);
    if (count < 0 && errno == EINTR) {
      text.resize(filled);
      continue;
    }
    text.resize(filled + static_cast<size_t>(std::max<ssize_t>(count, 0)));
    if (count <= 0) {
      break;
    }
  }
  ::close(descriptor);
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
std::optional<std::string> flatpakScopeApplication(std::string_view cgroups) {
  constexpr std::string_view prefix = "app-flatpak-";
  constexpr std::string_view suffix = ".scope";
  const size_t start = cgroups.find(prefix);
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view scope = cgroups.substr(start + prefix.size());
  scope = scope.substr(0, scope.find_first_of("/\n"));
  if (!scope.ends_with(suffix)) {
    return std::nullopt;
  }
  scope.remove_suffix(suffix.size());
  const size_t dash = scope.rfind('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == scope.size() ||
      scope.find_first_not_of("0123456789", dash + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(scope.substr(0, dash));
}

// The sandbox of a Flatpak instance: Flatpak puts the instance's
// ".flatpak-info" at the root of every sandbox it makes, naming the
// application and the deployment it runs. Without it (a root the reader
// may not look into), the instance's scope names the application.
void readFlatpakSandbox(const std::string& process, UserProcess& found) {
  const std::string info = firstBytesOf(process + "/root/.flatpak-info", 16 * 1024);
  if (!info.empty()) {
    const std::map<std::string, std::string> application = keyFileGroup(info, "Application");
    if (const auto name = application.find("name"); name != application.end() && !name->second.empty()) {
      found.flatpakApplication = name->second;
      const std::map<std::string, std::string> instance = keyFileGroup(info, "Instance");
      if (const auto files = instance.find("app-path"); files != instance.end() && files->second.starts_with('/')) {
        found.flatpakFiles = vorn::standardizedPath(files->second, {});
      }
      return;
    }
  }
  if (std::optional<std::string> scoped = flatpakScopeApplication(firstBytesOf(process + "/cgroup", 4096))) {
    found.flatpakApplication = std::move(*scoped);
  }
}

// The executable as the kernel names it, and whether that path names it
// here: the file at the path is the one the process runs (the same device
// and inode), or the one it ran is gone ("<path> (deleted)" with no names
// left). Empty otherwise.
std::string verifiedExecutable(const std::string& process, std::string_view named, UserProcess& found) {
  const std::string link = process + "/exe";
  struct stat running {};
  if (named.empty() || named.front() != '/' || ::stat(link.c_str(), &running) != 0) {
    return {};
  }
  found.executableDevice = running.st_dev;
  found.executableInode = running.st_ino;
  std::string path(named);
  struct stat here {};
  if (::stat(path.c_str(), &here) == 0 && here.st_dev == running.st_dev && here.st_ino == running.st_ino) {
    return path;
  }
  constexpr std::string_view deleted = " (deleted)";
  if (named.ends_with(deleted) && running.st_nlink == 0) {
    path.resize(path.size() - deleted.size());
    return path;
  }
  return {};
}

// The image an AppImage's runtime started the process from: the runtime
// records the image ("APPIMAGE") and the folder it mounted or unpacked it
// into ("APPDIR") in the environment of the program it starts there. The
// environment passes on to whatever that program starts in turn (a shell, a
// browser), so only a process whose executable lies in that folder is taken
// for one of the image.
std::string appImageOf(const std::string& process, const std::string& executable) {
  // Nothing in the system's own folders comes from an image.
  if (executable.empty() || vorn::pathLiesUnder(executable, "/usr")) {
    return {};
  }
  const std::string environment = firstBytesOf(process + "/environ", 1024 * 1024);
  std::string_view image;
  std::string_view folder;
  for (size_t start = 0; start < environment.size();) {
    const size_t end = std::min(environment.find('\0', start), environment.size());
    const std::string_view variable(environment.data() + start, end - start);
    if (variable.starts_with("APPIMAGE=")) {
      image = variable.substr(9);
    } else if (variable.starts_with("APPDIR=")) {
      folder = variable.substr(7);
    }
    start = end + 1;
  }
  if (image.empty() || folder.empty() || image.front() != '/' || folder.front() != '/') {
    return {};
  }
  const std::string resolvedFolder = vorn::realPathOfExistingPart(vorn::standardizedPath(folder, {}));
  if (!vorn::pathLiesUnder(executable, resolvedFolder) || executable == resolvedFolder) {
    return {};
  }
  return vorn::realPathOfExistingPart(vorn::standardizedPath(image, {}));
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

std::optional<UserProcess> readProcess(const std::string& procRoot, pid_t pid, uid_t uid) {
  const std::string process = vorn::appendingPathComponent(procRoot, std::to_string(pid));
  struct stat info {};
  if (pid <= 0 || ::lstat(process.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid) {
    return std::nullopt;
  }
  UserProcess found;
  found.pid = pid;
  std::set<std::string>& identifiers = found.identifiers;
  std::string command = firstBytesOf(process + "/comm", 64);
  while (!command.empty() && (command.back() == '\n' || command.back() == '\0')) {
    command.pop_back();
  }
  addName(command, identifiers);
  found.name = std::move(command);
  readFlatpakSandbox(process, found);
  if (!found.flatpakApplication.empty()) {
    identifiers.insert(vorn::unicode::lowercased(found.flatpakApplication));
  }
  std::array<char, 4096> target{};
  const ssize_t length = ::readlink((process + "/exe").c_str(), target.data(), target.size() - 1);
  if (length > 0) {
    std::string_view executable(target.data(), static_cast<size_t>(length));
    found.executable = verifiedExecutable(process, executable, found);
    // A replaced executable reads "/usr/bin/x (deleted)".
    constexpr std::string_view deleted = " (deleted)";
    if (executable.ends_with(deleted)) {
      executable.remove_suffix(deleted.size());
    }
    addName(vorn::lastPathComponent(executable), identifiers);
  }
  found.appImage = appImageOf(process, found.executable);
  const std::string arguments = firstBytesOf(process + "/cmdline", 4096);
  for (size_t start = 0; start < arguments.size() && found.leadingArguments.size() < 3;) {
    const size_t end = arguments.find('\0', start);
    if (end == std::string::npos) {
      break;  // cut off by the limit
    }
    found.leadingArguments.emplace_back(arguments, start, end - start);
    start = end + 1;
  }
  // A script the process may run, resolved once here rather than by every
  // application it is judged for.
  for (size_t index = 0; index < found.leadingArguments.size(); ++index) {
    const std::string& argument = found.leadingArguments[index];
    std::optional<std::string> resolved =
        index > 0 && argument.starts_with('/') ? vorn::realPath(argument) : std::nullopt;
    found.resolvedArguments.push_back(resolved.value_or(std::string()));
  }
  std::string_view first(arguments.c_str());  // up to the first NUL
  // Programs that rewrite their arguments put them all into the first one.
  if (const size_t options = first.find(" -"); options != std::string_view::npos) {
    first = first.substr(0, options);
  }
  if (!first.empty()) {
    addName(vorn::lastPathComponent(first), identifiers);
  }
  return found;
}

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
    const long number = std::strtol(entry->d_name, nullptr, 10);
    if (number <= 0 || number > std::numeric_limits<pid_t>::max()) {
      continue;
    }
    if (std::optional<UserProcess> found = readProcess(procRoot, static_cast<pid_t>(number), uid)) {
      processes.push_back(std::move(*found));
    }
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
