#include "VornKit/Platform/LoginItemService.h"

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

// Undoes escapedValue, and the "\s" for a space that other writers use.
std::string unescapedValue(std::string_view text) {
  std::string unescaped;
  for (size_t index = 0; index < text.size(); ++index) {
    if (text[index] != '\\' || index + 1 == text.size()) {
      unescaped.push_back(text[index]);
      continue;
    }
    switch (text[++index]) {
      case '\\': unescaped.push_back('\\'); break;
      case 'n': unescaped.push_back('\n'); break;
      case 'r': unescaped.push_back('\r'); break;
      case 't': unescaped.push_back('\t'); break;
      case 's': unescaped.push_back(' '); break;
      default:
        unescaped.push_back('\\');
        unescaped.push_back(text[index]);
    }
  }
  return unescaped;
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

// The arguments of an Exec value, unquoted: a double-quoted argument keeps
// its spaces and a backslash in it takes the next character as it is; "%%"
// is one "%".
std::vector<std::string> execArguments(std::string_view exec) {
  std::vector<std::string> arguments;
  size_t index = 0;
  while (index < exec.size()) {
    if (exec[index] == ' ') {
      ++index;
      continue;
    }
    std::string argument;
    if (exec[index] == '"') {
      for (++index; index < exec.size() && exec[index] != '"'; ++index) {
        if (exec[index] == '\\' && index + 1 < exec.size()) {
          ++index;
        }
        argument.push_back(exec[index]);
      }
      ++index;
    } else {
      for (; index < exec.size() && exec[index] != ' '; ++index) {
        argument.push_back(exec[index]);
      }
    }
    for (size_t at = argument.find("%%"); at != std::string::npos; at = argument.find("%%", at + 1)) {
      argument.erase(at, 1);
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

// The program the session ends up running: "env NAME=value… program" runs
// the program after the assignments. With an option to env the program is
// not read further, and env itself is what is checked.
std::string execProgram(std::string_view exec) {
  const auto arguments = execArguments(exec);
  if (arguments.empty()) {
    return {};
  }
  if (std::filesystem::path(arguments.front()).filename() == "env") {
    for (size_t index = 1; index < arguments.size(); ++index) {
      const auto& argument = arguments[index];
      if (argument.starts_with('-')) {
        break;
      }
      if (argument.find('=') == std::string::npos) {
        return argument;
      }
    }
  }
  return arguments.front();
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
  // The string escaping is undone before the quoting is read.
  const std::string program = execProgram(unescapedValue(*exec));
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
