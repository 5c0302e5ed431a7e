#include "VornKit/Platform/LoginItemService.h"

#include "VornKit/Platform/DesktopEntry.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace vorn {
namespace {

std::string fileStem(std::string_view appName) {
  std::string stem = unicode::lowercased(appName);
  std::replace(stem.begin(), stem.end(), ' ', '-');
  std::replace(stem.begin(), stem.end(), '/', '-');
  return stem;
}

// A program named without "/" is started through PATH (as execvp does, the
// current folder only by an empty PATH entry); one with "/" is a path.
bool programExists(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    std::error_code error;
    return std::filesystem::exists(program, error);
  }
  const char* path = ::getenv("PATH");
  const std::string_view entries = path != nullptr ? path : "/bin:/usr/bin";
  size_t start = 0;
  while (true) {
    const size_t end = std::min(entries.find(':', start), entries.size());
    const std::string_view folder = entries.substr(start, end - start);
    if (VornBinaryLocator::isExecutableFile(folder.empty() ? program : std::string(folder) + "/" + program)) {
      return true;
    }
    if (end == entries.size()) {
      return false;
    }
    start = end + 1;
  }
}

}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::string appName, std::filesystem::path executable,
                                             std::filesystem::path autostartDirectory)
    : appName_(std::move(appName)),
      executable_(std::move(executable)),
      desktopFile_(autostartDirectory / (fileStem(appName_) + ".desktop")) {}

std::filesystem::path XdgAutostartLoginItem::runningExecutable(const std::filesystem::path& exeLink) {
  std::error_code error;
  const auto target = std::filesystem::read_symlink(exeLink, error);
  constexpr std::string_view deleted = " (deleted)";
  const std::string& text = target.native();
  if (text.size() > deleted.size() && text.ends_with(deleted)) {
    // The link still reaches the running file: no links left means it was
    // removed or replaced, and a file now at its path is the upgrade.
    struct stat running {};
    const std::filesystem::path path = text.substr(0, text.size() - deleted.size());
    if (::stat(exeLink.c_str(), &running) == 0 && running.st_nlink == 0 &&
        std::filesystem::exists(path, error)) {
      return path;
    }
  }
  return target;
}

std::unique_ptr<XdgAutostartLoginItem> XdgAutostartLoginItem::forRunningApplication() {
  return std::make_unique<XdgAutostartLoginItem>(applicationName(), runningExecutable(),
                                                 configHomeDirectory() / "autostart");
}

std::optional<std::string> XdgAutostartLoginItem::execValue(const std::filesystem::path& executable) {
  const std::string path = executable.string();
  if (path.empty() || path.front() != '/' || !unicode::isValidUtf8(path) ||
      path.find_first_of("\n\r") != std::string::npos) {
    return std::nullopt;
  }
  // Quoting rule first (", `, $ and \ escaped inside double quotes), then the
  // string rule doubles every backslash; "%" starts a field code and is
  // written "%%".
  std::string quoted = "\"";
  for (const char character : path) {
    if (character == '"' || character == '`' || character == '$' || character == '\\') {
      quoted.push_back('\\');
    }
    if (character == '%') {
      quoted.push_back('%');
    }
    quoted.push_back(character);
  }
  quoted.push_back('"');
  return DesktopEntry::escaped(quoted);
}

LoginItemService::Status XdgAutostartLoginItem::status() const {
  std::error_code error;
  const auto contents = readWholeFile(desktopFile_, error);
  if (!contents) {
    return Status::notRegistered;
  }
  if (DesktopEntry::value(*contents, "Hidden") == "true") {
    return Status::notRegistered;
  }
  if (DesktopEntry::value(*contents, "X-GNOME-Autostart-enabled") == "false") {
    return Status::requiresApproval;
  }
  const auto exec = DesktopEntry::value(*contents, "Exec");
  if (!exec) {
    return Status::notFound;
  }
  // The string escaping is undone before the quoting is read.
  const std::string program = DesktopEntry::execProgram(DesktopEntry::unescaped(*exec));
  if (program.empty() || !programExists(program)) {
    return Status::notFound;
  }
  return Status::enabled;
}

bool XdgAutostartLoginItem::registerItem() {
  const auto exec = execValue(executable_);
  if (!exec) {
    return false;
  }
  const std::string contents = "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=" + DesktopEntry::escaped(appName_) + "\n"
                               "Exec=" + *exec + "\n"
                               "X-GNOME-Autostart-enabled=true\n";
  return !writeFileAtomically(desktopFile_, contents);
}

bool XdgAutostartLoginItem::unregisterItem() {
  std::error_code error;
  std::filesystem::remove(desktopFile_, error);
  return !error;
}

}  // namespace vorn
