#include "VornKit/Platform/LoginItemService.h"

#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace vorn {
namespace {

std::string fileStem(std::string_view appName) {
  std::string stem = unicode::lowercased(appName);
  std::replace(stem.begin(), stem.end(), ' ', '-');
  std::replace(stem.begin(), stem.end(), '/', '-');
  return stem;
}

// A "string" value of a desktop entry: backslash, tab, line breaks escaped.
std::string escapedValue(std::string_view text) {
  std::string escaped;
  for (const char character : text) {
    switch (character) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\t': escaped += "\\t"; break;
      default: escaped.push_back(character);
    }
  }
  return escaped;
}

// The keys of the [Desktop Entry] group, values unescaped only as far as the
// status needs (it compares whole words).
std::optional<std::string> entryValue(std::string_view contents, std::string_view key) {
  bool inEntry = false;
  size_t start = 0;
  while (start < contents.size()) {
    const size_t end = std::min(contents.find('\n', start), contents.size());
    std::string_view line = contents.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.front() == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    const size_t equals = line.find('=');
    if (!inEntry || equals == std::string_view::npos) {
      continue;
    }
    if (unicode::trimmingWhitespace(line.substr(0, equals)) == key) {
      return std::string(unicode::trimmingWhitespace(line.substr(equals + 1)));
    }
  }
  return std::nullopt;
}

// The program of an Exec value: its first argument, unquoted.
std::string execProgram(std::string_view exec) {
  std::string program;
  if (!exec.empty() && exec.front() == '"') {
    for (size_t index = 1; index < exec.size() && exec[index] != '"'; ++index) {
      if (exec[index] == '\\' && index + 1 < exec.size()) {
        ++index;
      }
      program.push_back(exec[index]);
    }
    return program;
  }
  return std::string(exec.substr(0, exec.find(' ')));
}

}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::string appName, std::filesystem::path executable,
                                             std::filesystem::path autostartDirectory)
    : appName_(std::move(appName)),
      executable_(std::move(executable)),
      desktopFile_(autostartDirectory / (fileStem(appName_) + ".desktop")) {}

std::unique_ptr<XdgAutostartLoginItem> XdgAutostartLoginItem::forRunningApplication() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return std::make_unique<XdgAutostartLoginItem>(applicationName(), executable,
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
  return escapedValue(quoted);
}

LoginItemService::Status XdgAutostartLoginItem::status() const {
  std::error_code error;
  const auto contents = readWholeFile(desktopFile_, error);
  if (!contents) {
    return Status::notRegistered;
  }
  if (entryValue(*contents, "Hidden") == "true") {
    return Status::notRegistered;
  }
  if (entryValue(*contents, "X-GNOME-Autostart-enabled") == "false") {
    return Status::requiresApproval;
  }
  const auto exec = entryValue(*contents, "Exec");
  if (!exec) {
    return Status::notFound;
  }
  // Undo the string escaping before the quoting is read.
  std::string unescaped;
  for (size_t index = 0; index < exec->size(); ++index) {
    if ((*exec)[index] == '\\' && index + 1 < exec->size() && (*exec)[index + 1] == '\\') {
      ++index;
    }
    unescaped.push_back((*exec)[index]);
  }
  std::string program = execProgram(unescaped);
  // "%%" in the value is one "%".
  for (size_t at = program.find("%%"); at != std::string::npos; at = program.find("%%", at + 1)) {
    program.erase(at, 1);
  }
  if (program.empty() || !std::filesystem::exists(program, error)) {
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
                               "Name=" + escapedValue(appName_) + "\n"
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
