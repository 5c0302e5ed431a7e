/*
 * Parses launchd property lists, systemd units, XDG autostart entries, crontabs and shell start-up
 * files into LaunchItem records. Each reader starts from baseItem, which fills in kind, path,
 * default label and user scope, and then adds the command line and, except for shell start-up
 * lines, the executable. Text passes through the line and word splitters first; a program name
 * then goes through resolvedCommand, the step that looks at the disk. The two readers that work
 * line by line count raw lines from 1, so skipped lines still count. No state is kept between
 * calls.
 */
#include "SorvikCore/Protection/LaunchItemReader.h"

#include "SorvikCore/SystemJunk/PropertyList.h"
#include "VornKit/Platform/DesktopEntryFile.h"
#include "VornKit/Utilities/CommandProgram.h"
#include "VornKit/Utilities/PathText.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

namespace sorvik::LaunchItemReader {
namespace {

// The result is a view into the caller's buffer, so it must not outlive that text. Text made of
// blanks alone comes back empty.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Blank lines are kept, so index + 1 is the line's number in the file: "a\n\nb" gives "a", "" and
// "b". A final newline adds no empty line after it. A "\r" before the newline stays, and callers
// strip it themselves.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    result.push_back(text.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return result;
}

// The separator depends on the result being non-empty, not on the position, so empty parts at the
// front leave no stray separator: "", "a", "b" joined with a space is "a b".
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string result;
  for (const std::string& part : parts) {
    if (!result.empty()) {
      result += separator;
    }
    result += part;
  }
  return result;
}

// The label set here is a fallback; propertyList, crontab and shellStartupFile replace it with
// something more precise.
LaunchItem baseItem(LaunchItemKind kind, const std::string& path, const std::string& home) {
  LaunchItem item;
  item.kind = kind;
  item.path = vorn::standardizedPath(path);
  item.fileName = std::string(vorn::lastPathComponent(item.path));
  item.label = item.fileName;
  const std::string standardHome = vorn::standardizedPath(home);
  // The added "/" keeps a home of /home/ann from claiming /home/anna/x. An empty home or "/" gives
  // no user scope, since otherwise every absolute path would count as the user's own.
  item.userScope = !standardHome.empty() && standardHome != "/" && item.path.starts_with(standardHome + "/");
  return item;
}

// stat follows symbolic links, so a link to a program counts. The execute permission is not looked
// at.
bool isRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Where systemd and a session find a program named without a folder.
std::string resolvedCommand(const std::string& command, const LaunchItem& item, const std::string& home) {
  if (command.empty() || command.find('/') != std::string::npos) {
    return command;
  }
  // The order matters: the first folder that holds the name wins, so a copy in /usr/local/bin is
  // found before one in /usr/bin.
  static constexpr std::array<std::string_view, 6> folders{"/usr/local/sbin", "/usr/local/bin", "/usr/sbin",
                                                            "/usr/bin",        "/sbin",           "/bin"};
  for (const std::string_view folder : folders) {
    const std::string candidate = vorn::appendingPathComponent(folder, command);
    if (isRegularFile(candidate)) {
      return candidate;
    }
  }
  // The user's own folder comes last, so a system program of the same name takes precedence.
  if (item.userScope) {
    const std::string candidate =
        vorn::appendingPathComponent(vorn::appendingPathComponent(home, ".local/bin"), command);
    if (isRegularFile(candidate)) {
      return candidate;
    }
  }
  return command;
}

// The program a command runs: its first word, or behind env the program
// env starts after its options and variables (env itself where that cannot
// be told from the text).
std::string programWord(std::string_view command) { return vorn::programOrFirstArgument(splitCommand(command)); }

bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '/';
}

// Whether `word` stands in `line` as a command word of its own.
bool runsCommandWord(std::string_view line, std::string_view word) {
  // Searching on from at + 1 lets a later hit count when an earlier one is part of a longer word:
  // in "evaluate; eval x" the first "eval" fails on the "u" behind it and the second one matches.
  for (size_t at = line.find(word); at != std::string_view::npos; at = line.find(word, at + 1)) {
    // The "$" test keeps a variable such as $exec from counting as the command. Testing at == 0
    // first keeps line[at - 1] inside the text.
    const bool startsWord = at == 0 || (!isWordCharacter(line[at - 1]) && line[at - 1] != '$');
    const size_t after = at + word.size();
    const bool endsWord = after == line.size() || line[after] == ' ' || line[after] == '\t' || line[after] == ';';
    if (startsWord && endsWord) {
      return true;
    }
  }
  return false;
}

// The line up to a comment: a "#" that starts a word outside quotes.
std::string_view withoutComment(std::string_view line) {
  // Holds the quote character that is open, or 0 outside quotes, so a double quote inside single
  // quotes does not close them.
  char quote = 0;
  for (size_t index = 0; index < line.size(); ++index) {
    const char c = line[index];
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else if (c == '\\' && quote == '"') {
        // Steps over the escaped character so that \" does not end the quotes. Single quotes have
        // no escapes, hence the test for the double quote.
        ++index;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '\\') {
      // An escaped quote or "#" outside quotes must neither open a quote nor start a comment. A
      // backslash at the very end just ends the loop.
      ++index;
    } else if (c == '#' && (index == 0 || line[index - 1] == ' ' || line[index - 1] == '\t')) {
      return line.substr(0, index);
    }
  }
  return line;
}

// Matches a word that is nothing but the code. "%%" is not in the list, because it stands for a
// literal percent sign and is handled in autostartEntry.
bool isFieldCode(std::string_view word) {
  static constexpr std::string_view codes = "fFuUdDnNickvm";
  return word.size() == 2 && word[0] == '%' && codes.find(word[1]) != std::string_view::npos;
}

}  // namespace

// Quotes may start or end inside a word: a "b c"d gives the two words a and b cd. A quote left
// open takes the rest of the text into the current word instead of failing.
std::vector<std::string> splitCommand(std::string_view command) {
  std::vector<std::string> words;
  std::string current;
  // Kept apart from current being empty, so that a pair of quotes with nothing between them still
  // yields an empty word.
  bool inWord = false;
  char quote = 0;
  for (size_t index = 0; index < command.size(); ++index) {
    const char c = command[index];
    if (quote != 0) {
      if (c == quote) {
        // The bounds test makes a backslash in the last position fall through and stay as an
        // ordinary character.
        quote = 0;
      } else if (c == '\\' && quote == '"' && index + 1 < command.size()) {
        current.push_back(command[++index]);
      } else {
        current.push_back(c);
      }
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (inWord) {
        words.push_back(std::move(current));
        // A moved-from string has an unspecified value, so it is cleared before the next word is
        // collected.
        current.clear();
        inWord = false;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == '\\' && index + 1 < command.size()) {
      current.push_back(command[++index]);
      inWord = true;
    } else {
      current.push_back(c);
      inWord = true;
    }
  }
  if (inWord) {
    words.push_back(std::move(current));
  }
  return words;
}

std::optional<LaunchItem> propertyList(const std::string& path, std::string_view bytes, const std::string& home) {
  const std::optional<PropertyList> list = PropertyList::parse(bytes);
  if (!list || !list->isDictionary()) {
    return std::nullopt;
  }
  LaunchItem item = baseItem(LaunchItemKind::launchdPropertyList, path, home);
  item.label = list->text("Label").value_or(item.fileName);
  const std::optional<std::string> program = list->text("Program");
  const std::vector<std::string> arguments = list->texts("ProgramArguments").value_or(std::vector<std::string>{});
  // Program wins over the first argument, as launchd runs Program when both are given. With
  // neither, the executable is empty.
  item.executable = program ? *program : arguments.empty() ? std::string() : arguments.front();
  std::vector<std::string> words;
  if (program) {
    words.push_back(*program);
  }
  // With Program present the arguments follow in full, including their first element: Program
  // /bin/sh with arguments sh, -c, x reads "/bin/sh sh -c x".
  words.insert(words.end(), arguments.begin(), arguments.end());
  item.commandLine = joined(words, " ");
  return item;
}

// Works in two passes: continued lines are first folded into one, then sections and keys are read
// from the folded text. A unit without any command still gives an item, with an empty command
// line.
std::optional<LaunchItem> systemdUnit(const std::string& path, std::string_view text, const std::string& home) {
  LaunchItem item = baseItem(LaunchItemKind::systemdUnit, path, home);
  // Lines ending in a backslash go on in the next line.
  std::string unfolded;
  for (const std::string_view line : lines(text)) {
    std::string_view content = line;
    // The "\r" has to go before the backslash test, or a continued line in a file with CRLF
    // endings would not be recognised.
    if (!content.empty() && content.back() == '\r') {
      content.remove_suffix(1);
    }
    if (!content.empty() && content.back() == '\\') {
      // The backslash becomes a space and no newline is written, so the next line joins this one:
      // "ExecStart=/bin/a\" followed by "-b" becomes "ExecStart=/bin/a -b".
      unfolded.append(content.substr(0, content.size() - 1));
      unfolded.push_back(' ');
    } else {
      unfolded.append(content);
      unfolded.push_back('\n');
    }
  }
  static constexpr std::array<std::string_view, 7> execKeys{
      "ExecCondition", "ExecStartPre", "ExecStart", "ExecStartPost", "ExecReload", "ExecStop", "ExecStopPost"};
  std::vector<std::pair<std::string, std::string>> commands;  // key, command
  bool inService = false;
  for (const std::string_view rawLine : lines(unfolded)) {
    const std::string_view line = trimmed(rawLine);
    if (line.empty() || line.front() == '#' || line.front() == ';') {
      continue;
    }
    if (line.front() == '[') {
      // Any other section header switches reading off again, so an Exec key outside [Service] is
      // ignored.
      inService = line == "[Service]";
      continue;
    }
    const size_t equals = line.find('=');
    if (!inService || equals == std::string_view::npos) {
      continue;
    }
    const std::string key(trimmed(line.substr(0, equals)));
    std::string_view value = trimmed(line.substr(equals + 1));
    if (std::find(execKeys.begin(), execKeys.end(), key) == execKeys.end()) {
      continue;
    }
    if (value.empty()) {  // an empty assignment clears the list so far
      // Just the commands of the same key go: an empty ExecStart= leaves earlier ExecStartPre
      // entries in place.
      std::erase_if(commands, [&](const auto& command) { return command.first == key; });
      continue;
    }
    // Prefixes can be combined, so they are stripped until another character appears: "-@/bin/x"
    // becomes "/bin/x".
    while (!value.empty() && std::string_view("@-:+!").find(value.front()) != std::string_view::npos) {
      value.remove_prefix(1);
    }
    commands.emplace_back(key, std::string(trimmed(value)));
  }
  std::vector<std::string> commandLines;
  // Points into commands, which must not change from here on, or the pointer would dangle.
  const std::pair<std::string, std::string>* main = nullptr;
  for (const auto& command : commands) {
    commandLines.push_back(command.second);
    if (main == nullptr && command.first == "ExecStart") {
      main = &command;
    }
  }
  // Without an ExecStart the first command in file order stands for the unit.
  if (main == nullptr && !commands.empty()) {
    main = &commands.front();
  }
  item.commandLine = joined(commandLines, " ; ");
  if (main != nullptr) {
    std::string executable = programWord(main->second);
    // %h is systemd's specifier for the home folder. Cutting two characters keeps the slash: with
    // home /home/u, "%h/bin/x" becomes "/home/u/bin/x". The command line keeps the text as
    // written.
    if (executable.starts_with("%h/")) {
      executable = vorn::standardizedPath(home) + executable.substr(2);
    }
    item.executable = resolvedCommand(executable, item, home);
  }
  return item;
}

std::optional<LaunchItem> autostartEntry(const std::string& path, std::string_view text, const std::string& home) {
  LaunchItem item = baseItem(LaunchItemKind::autostartEntry, path, home);
  const vorn::DesktopEntryFile entry(text);
  const std::optional<std::string> written = entry.value("Exec");
  if (!written) {
    return item;
  }
  // Exec has two layers of escaping. The desktop file's string escapes must be undone first,
  // because the quoting that splitCommand reads lies beneath them.
  const std::string exec = vorn::unescapedDesktopValue(*written);
  std::vector<std::string> kept;
  for (std::string& word : splitCommand(exec)) {
    // Tested before "%%" is reduced, so that "%%u" survives as the literal word "%u" instead of
    // being dropped as a field code.
    if (isFieldCode(word)) {
      continue;
    }
    size_t percent = 0;
    while ((percent = word.find("%%", percent)) != std::string::npos) {
      word.erase(percent, 1);
      // Steps past the percent sign just kept, so that it does not pair with the next one: "%%%%"
      // becomes "%%", not "%".
      ++percent;
    }
    kept.push_back(std::move(word));
  }
  if (!kept.empty()) {
    item.executable = resolvedCommand(vorn::programOrFirstArgument(kept), item, home);
  }
  item.commandLine = joined(kept, " ");
  return item;
}

std::vector<LaunchItem> crontab(const std::string& path, std::string_view text, const std::string& home) {
  std::vector<LaunchItem> items;
  const std::vector<std::string_view> all = lines(text);
  for (size_t number = 0; number < all.size(); ++number) {
    std::string_view line = trimmed(all[number]);
    if (line.empty() || line.front() == '#') {
      continue;
    }
    // A variable line is a name followed, perhaps after blanks, by "=". For "MAILTO = x" the name
    // ends at 6 and the trimmed rest starts with "=". Schedules fail the test because they start
    // with a digit or hold characters such as "*", or because no "=" follows their first field.
    const size_t nameEnd = line.find_first_of("= \t");
    const bool assignment = nameEnd != std::string_view::npos && nameEnd > 0 &&
                            trimmed(line.substr(nameEnd)).starts_with('=') &&
                            std::all_of(line.begin(), line.begin() + static_cast<ptrdiff_t>(nameEnd), [](char c) {
                              return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                     c == '_';
                            }) &&
                            !(line.front() >= '0' && line.front() <= '9');
    if (assignment) {
      continue;
    }
    // A nickname such as @daily takes the place of the five time fields, so just one word is
    // skipped.
    const int scheduleFields = line.front() == '@' ? 1 : 5;
    for (int field = 0; field < scheduleFields && !line.empty(); ++field) {
      const size_t end = line.find_first_of(" \t");
      line = end == std::string_view::npos ? std::string_view() : trimmed(line.substr(end));
    }
    // The line ended within its schedule, so there is no command to report.
    if (line.empty()) {
      continue;
    }
    LaunchItem item = baseItem(LaunchItemKind::crontabLine, path, home);
    item.label = "crontab:" + std::to_string(number + 1);
    item.lineNumber = static_cast<int64_t>(number + 1);
    // Holds the whole line with its schedule, while commandLine below holds what is left after it.
    item.lineText = std::string(trimmed(all[number]));
    item.commandLine = std::string(line);
    item.executable = resolvedCommand(programWord(line), item, home);
    items.push_back(std::move(item));
  }
  return items;
}

// Each line is judged by itself, so an open quote does not carry over to the next. The executable
// is not set, because the line is shell code and not one plain command.
std::vector<LaunchItem> shellStartupFile(const std::string& path, std::string_view text, const std::string& home) {
  std::vector<LaunchItem> items;
  const std::vector<std::string_view> all = lines(text);
  for (size_t number = 0; number < all.size(); ++number) {
    // The second trim removes the blanks that stood before the comment. The item's lineText is
    // taken from the raw line and so keeps the comment.
    const std::string_view line = trimmed(withoutComment(trimmed(all[number])));
    if (line.empty() || (!runsCommandWord(line, "eval") && !runsCommandWord(line, "exec"))) {
      continue;
    }
    LaunchItem item = baseItem(LaunchItemKind::shellStartupLine, path, home);
    item.label = item.fileName + ":" + std::to_string(number + 1);
    item.lineNumber = static_cast<int64_t>(number + 1);
    item.lineText = std::string(trimmed(all[number]));
    item.commandLine = std::string(line);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace sorvik::LaunchItemReader
