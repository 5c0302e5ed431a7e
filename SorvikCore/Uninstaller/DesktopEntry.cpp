/*
 * Reads key files as text and turns a desktop entry into plain fields and the command it starts.
 * One line walker serves both the listing of group names and the reading of one group's keys, so
 * both skip blanks and comments alike. Parsing copies the wanted keys into a DesktopEntry, which
 * keeps no view of the text. Exec is split into arguments only when a command is asked for, so an
 * entry with unbalanced quotes still parses and merely has no command.
 */
#include "SorvikCore/Uninstaller/DesktopEntry.h"

#include "VornKit/Platform/DesktopEntryFile.h"
#include "VornKit/Utilities/CommandProgram.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace sorvik {
namespace {

std::string_view trimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  // The carriage return goes too: with CRLF line ends a header would otherwise not end in "]".
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Exec's arguments: separated by blanks; a double-quoted argument may hold
// blanks, and inside it a backslash escapes '"', '`', '$' and '\'.
std::optional<std::vector<std::string>> execArguments(std::string_view exec) {
  std::vector<std::string> arguments;
  size_t index = 0;
  while (index < exec.size()) {
    while (index < exec.size() && (exec[index] == ' ' || exec[index] == '\t')) {
      ++index;
    }
    if (index == exec.size()) {
      break;
    }
    std::string argument;
    bool quoted = false;
    // Quotes may open and close within an argument, and the pieces join: a"b c"d gives "ab cd",
    // and "" alone gives an empty argument. Outside quotes a backslash is an ordinary character.
    for (; index < exec.size(); ++index) {
      const char character = exec[index];
      if (quoted) {
        if (character == '"') {
          quoted = false;
        } else if (character == '\\' && index + 1 < exec.size()) {
          argument.push_back(exec[++index]);
        } else {
          argument.push_back(character);
        }
      } else if (character == '"') {
        quoted = true;
      } else if (character == ' ' || character == '\t') {
        break;
      } else {
        argument.push_back(character);
      }
    }
    // A quote still open at the end leaves the split unknown, so no argument is returned, not even
    // the complete ones.
    if (quoted) {
      return std::nullopt;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

// The group a header line "[name]" opens; nothing for any other line.
std::optional<std::string_view> groupHeader(std::string_view line) {
  if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
    return line.substr(1, line.size() - 2);
  }
  return std::nullopt;
}

// Each line of `text` without its surrounding blanks, comments and blank
// lines left out.
template <typename Visit>
void forEachKeyFileLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trimmedBlanks(text.substr(0, end));
    // A last line without a newline is still visited; emptying the text then ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.front() != '#') {
      visit(line);
    }
  }
}

}  // namespace

std::vector<std::string> keyFileGroupNames(std::string_view text) {
  std::vector<std::string> names;
  forEachKeyFileLine(text, [&](std::string_view line) {
    const std::optional<std::string_view> group = line.front() == '[' ? groupHeader(line) : std::nullopt;
    if (group && std::find(names.begin(), names.end(), *group) == names.end()) {
      names.emplace_back(*group);
    }
  });
  return names;
}

std::map<std::string, std::string> keyFileGroup(std::string_view text, std::string_view group) {
  std::map<std::string, std::string> keys;
  bool inGroup = false;
  forEachKeyFileLine(text, [&](std::string_view line) {
    if (line.front() == '[') {
      // A malformed header such as "[Desktop" yields nothing, which never equals a group, so it
      // too ends the current one. A group that appears again is read on.
      inGroup = groupHeader(line) == group;
      return;
    }
    // Only the first "=" splits, so "Exec=app --mode=fast" keeps "app --mode=fast" as its value.
    const size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos) {
      return;
    }
    const std::string_view key = trimmedBlanks(line.substr(0, equals));
    if (key.empty() || key.find('[') != std::string_view::npos) {
      return;
    }
    // Trimming comes before decoding, so that a blank written as \s at either end of a value
    // survives.
    keys.try_emplace(std::string(key), vorn::unescapedDesktopValue(trimmedBlanks(line.substr(equals + 1))));
  });
  return keys;
}

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text) {
  if (text.find("[Desktop Entry]") == std::string_view::npos) {
    return std::nullopt;
  }
  const std::map<std::string, std::string> keys = keyFileGroup(text, "Desktop Entry");
  const auto value = [&](const char* key) -> std::optional<std::string> {
    const auto found = keys.find(key);
    return found == keys.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  DesktopEntry entry;
  entry.name = value("Name").value_or("");
  entry.type = value("Type").value_or("");
  entry.exec = value("Exec").value_or("");
  entry.tryExec = value("TryExec");
  // Only the exact text "true" counts; a missing key or "True" leaves the flag false.
  entry.hidden = value("Hidden") == "true";
  entry.noDisplay = value("NoDisplay") == "true";
  entry.icon = value("Icon").value_or("");
  entry.appImageVersion = value("X-AppImage-Version");
  return entry;
}

std::optional<vorn::CommandProgram> DesktopEntry::command() const {
  // This is the second decoding: four backslashes inside quotes in the file are two in exec and
  // one in the argument.
  const std::optional<std::vector<std::string>> arguments = execArguments(exec);
  if (!arguments) {
    return std::nullopt;
  }
  return vorn::commandProgram(*arguments);
}

std::optional<std::string> DesktopEntry::program() const {
  std::optional<vorn::CommandProgram> program = command();
  if (!program) {
    return std::nullopt;
  }
  return std::move(program->name);
}

bool DesktopEntry::isShownApplication() const { return type == "Application" && !hidden && !noDisplay; }

}  // namespace sorvik
