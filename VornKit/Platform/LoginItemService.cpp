#include "VornKit/Platform/LoginItemService.h"

#include "VornKit/Platform/DesktopEntryFile.h"
#include "VornKit/Platform/UserEntryFolder.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/Utilities/CommandProgram.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

// One argument of an Exec value (string escapes already undone): where it
// stands in the value and what it is once unquoted. Field codes are left as
// they are, "%%" included.
struct ExecWord {
  size_t start = 0;
  size_t end = 0;
  std::string value;
};

// The arguments as GLib's loader reads them: separated by blanks; inside
// double quotes a backslash takes ", `, $, \ or a line break as it is and is
// kept before anything else; inside single quotes nothing is special;
// outside quotes a backslash takes the next character as it is. Nothing when
// a quote is left open (GLib then refuses the entry).
std::optional<std::vector<ExecWord>> execWords(std::string_view exec) {
  std::vector<ExecWord> words;
  const auto isBlank = [](char character) { return character == ' ' || character == '\t' || character == '\n'; };
  size_t index = 0;
  while (true) {
    while (index < exec.size() && isBlank(exec[index])) {
      ++index;
    }
    if (index == exec.size()) {
      return words;
    }
    ExecWord word{index, index, {}};
    while (index < exec.size() && !isBlank(exec[index])) {
      const char character = exec[index++];
      if (character == '"') {
        while (index < exec.size() && exec[index] != '"') {
          if (exec[index] == '\\' && index + 1 < exec.size() &&
              std::string_view("\"`$\\\n").find(exec[index + 1]) != std::string_view::npos) {
            ++index;
          }
          word.value.push_back(exec[index++]);
        }
        if (index == exec.size()) {
          return std::nullopt;
        }
        ++index;
      } else if (character == '\'') {
        const size_t close = exec.find('\'', index);
        if (close == std::string_view::npos) {
          return std::nullopt;
        }
        word.value.append(exec.substr(index, close - index));
        index = close + 1;
      } else if (character == '\\' && index < exec.size()) {
        word.value.push_back(exec[index++]);
      } else {
        word.value.push_back(character);
      }
    }
    word.end = index;
    words.push_back(std::move(word));
  }
}

// An argument as the program receives it: "%%" is one "%".
std::string expandedPercent(std::string argument) {
  for (size_t at = argument.find("%%"); at != std::string::npos; at = argument.find("%%", at + 1)) {
    argument.erase(at, 1);
  }
  return argument;
}

// The program that really runs, as the arguments the program receives
// name it: the first, or behind env the one env starts after its options
// and variables (commandProgram); nothing when none can be told.
std::optional<CommandProgram> programOf(const std::vector<ExecWord>& words) {
  std::vector<std::string> arguments;
  arguments.reserve(words.size());
  for (const ExecWord& word : words) {
    arguments.push_back(expandedPercent(word.value));
  }
  return commandProgram(arguments);
}

// A program named without "/" is started through PATH (as execvp does, the
// current folder only by an empty PATH entry); one with "/" is a path. Either
// way it must be a file that can be run. The file found, or nothing.
std::optional<std::string> foundProgram(const std::string& program) {
  if (program.empty()) {
    return std::nullopt;
  }
  if (program.find('/') != std::string::npos) {
    return VornBinaryLocator::isExecutableFile(program) ? std::optional(program) : std::nullopt;
  }
  const char* path = ::getenv("PATH");
  const std::string_view entries = path != nullptr ? path : "/bin:/usr/bin";
  size_t start = 0;
  while (true) {
    const size_t end = std::min(entries.find(':', start), entries.size());
    const std::string_view folder = entries.substr(start, end - start);
    std::string candidate = folder.empty() ? program : std::string(folder) + "/" + program;
    if (VornBinaryLocator::isExecutableFile(candidate)) {
      return candidate;
    }
    if (end == entries.size()) {
      return std::nullopt;
    }
    start = end + 1;
  }
}

bool programFound(const std::string& program) { return foundProgram(program).has_value(); }

// The program an Exec value (as written in the file) really runs, when it
// starts one. GLib's loader and systemd's autostart generator look for the
// first argument as it is written, before "%%" becomes "%"; the program that
// then runs must be there too.
std::optional<std::string> programStartedBy(std::string_view exec) {
  const auto words = execWords(unescapedDesktopValue(exec));
  if (!words || words->empty() || !programFound(words->front().value)) {
    return std::nullopt;
  }
  const std::optional<CommandProgram> program = programOf(*words);
  return program ? foundProgram(program->name) : std::nullopt;
}

bool isProgram(const std::optional<std::string>& found, const std::filesystem::path& executable) {
  std::error_code error;
  return found && std::filesystem::equivalent(*found, executable, error) && !error;
}

// Whether the Exec value starts `executable` itself, under whatever name
// (a link to it, or its name found through PATH).
bool execStartsProgram(std::string_view exec, const std::filesystem::path& executable) {
  return isProgram(programStartedBy(exec), executable);
}

// Whether an entry's TryExec, which sessions look for before they start the
// entry at all, lets it start: absent, or naming `executable` itself.
bool tryExecAllowsProgram(const DesktopEntryFile& file, const std::filesystem::path& executable) {
  const auto tryExec = file.value("TryExec");
  return !tryExec || tryExec->empty() || isProgram(foundProgram(unescapedDesktopValue(*tryExec)), executable);
}

// The program path as an Exec argument, before string escaping: quoted (",
// `, $ and \ escaped inside the quotes, "%" written "%%"), behind "env" when
// it holds a "%"; nothing for a path no entry can start.
std::optional<std::string> programArguments(const std::filesystem::path& executable) {
  const std::string path = executable.string();
  if (path.empty() || path.front() != '/' || !unicode::isValidUtf8(path) ||
      path.find_first_of("\n\r") != std::string::npos) {
    return std::nullopt;
  }
  const bool throughEnv = path.find('%') != std::string::npos;
  if (throughEnv && path.find('=') != std::string::npos) {
    return std::nullopt;
  }
  std::string quoted = throughEnv ? "env \"" : "\"";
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
  return quoted;
}

// The Exec value with its program replaced by `executable` and every other
// argument kept; the new value alone when the old one cannot be read.
std::optional<std::string> execWithProgram(std::string_view exec, const std::filesystem::path& executable) {
  const auto program = programArguments(executable);
  if (!program) {
    return std::nullopt;
  }
  std::string unescaped = unescapedDesktopValue(exec);
  const auto words = execWords(unescaped);
  const std::optional<CommandProgram> started = words && !words->empty() ? programOf(*words) : std::nullopt;
  // A program inside env's -S string has no word of its own to replace.
  if (!started || !started->wholeArgument) {
    return escapedDesktopValue(*program);
  }
  const size_t index = started->argument;
  const ExecWord& word = (*words)[index];
  size_t start = word.start;
  std::string replacement = *program;
  if (index > 0) {
    if (executable.string().find('=') != std::string::npos) {
      // env would take the path for a variable: the program goes first.
      start = words->front().start;
    } else if (replacement.starts_with("env ")) {
      // Behind the entry's own env the path needs no second one.
      replacement.erase(0, 4);
    }
  }
  unescaped.replace(start, word.end - start, replacement);
  return escapedDesktopValue(unescaped);
}

// How the texts name what this class writes.
VornBilingualText loginEntryName() { return {"the login entry", "oturum açılış kaydı"}; }

std::string newEntry(std::string_view appName, std::string_view exec) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + escapedDesktopValue(appName) + "\n"
         "Exec=" + std::string(exec) + "\n"
         "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::string appName, std::filesystem::path executable,
                                             std::filesystem::path autostartDirectory,
                                             std::vector<std::filesystem::path> systemAutostartDirectories)
    : appName_(std::move(appName)),
      executable_(std::move(executable)),
      desktopFile_(autostartDirectory / (fileStem(appName_) + ".desktop")) {
  for (const auto& folder : systemAutostartDirectories) {
    systemEntries_.push_back(folder / desktopFile_.filename());
  }
}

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
  std::vector<std::filesystem::path> systemFolders;
  for (const auto& folder : configDirectories()) {
    systemFolders.push_back(folder / "autostart");
  }
  return std::make_unique<XdgAutostartLoginItem>(applicationName(), runningExecutable(),
                                                 configHomeDirectory() / "autostart", std::move(systemFolders));
}

std::optional<std::string> XdgAutostartLoginItem::execValue(const std::filesystem::path& executable) {
  const auto arguments = programArguments(executable);
  if (!arguments) {
    return std::nullopt;
  }
  // The quoting above, then the string rule doubles every backslash.
  return escapedDesktopValue(*arguments);
}

std::optional<std::filesystem::path> XdgAutostartLoginItem::effectiveEntry() const {
  // Anything at the user's path decides, even what cannot be read.
  std::error_code error;
  if (std::filesystem::symlink_status(desktopFile_, error).type() != std::filesystem::file_type::not_found &&
      !error) {
    return desktopFile_;
  }
  for (const auto& entry : systemEntries_) {
    if (std::filesystem::exists(entry, error)) {
      return entry;
    }
  }
  return std::nullopt;
}

std::pair<LoginItemService::Status, std::optional<std::filesystem::path>> XdgAutostartLoginItem::readEntry() const {
  const auto entry = effectiveEntry();
  if (!entry) {
    return {Status::notRegistered, std::nullopt};
  }
  std::error_code error;
  const auto contents = readWholeFile(*entry, error);
  if (!contents) {
    return {Status::notRegistered, std::nullopt};
  }
  const DesktopEntryFile file(*contents);
  if (file.value("Hidden") == "true") {
    return {Status::notRegistered, std::nullopt};
  }
  if (file.value("X-GNOME-Autostart-enabled") == "false") {
    return {Status::requiresApproval, std::nullopt};
  }
  // Sessions skip an entry whose TryExec program is missing.
  std::optional<std::string> tried;
  if (const auto tryExec = file.value("TryExec"); tryExec && !tryExec->empty()) {
    tried = foundProgram(unescapedDesktopValue(*tryExec));
    if (!tried) {
      return {Status::notFound, std::nullopt};
    }
  }
  const auto exec = file.value("Exec");
  const auto started = exec ? programStartedBy(*exec) : std::nullopt;
  if (!started) {
    return {Status::notFound, std::nullopt};
  }
  // An entry that starts another program (an older version that is still
  // there) does not start this application, whatever it is called; nor is
  // one whose TryExec names another program enabled: it starts this one
  // only while that other one is there.
  if (!isProgram(started, executable_)) {
    return {Status::startsAnotherProgram, std::filesystem::path(*started)};
  }
  if (tried && !isProgram(tried, executable_)) {
    return {Status::startsAnotherProgram, std::filesystem::path(*tried)};
  }
  return {Status::enabled, std::filesystem::path(*started)};
}

LoginItemService::Status XdgAutostartLoginItem::status() const { return readEntry().first; }

std::optional<std::filesystem::path> XdgAutostartLoginItem::startedProgram() const { return readEntry().second; }

namespace {

// The user's autostart folder, opened to read and write the entry in; why
// not in `refusal`, in words the user can act on.
std::optional<UserEntryFolder> openUserFolder(const std::filesystem::path& file,
                                              std::optional<VornBilingualText>& refusal) {
  std::error_code error;
  std::optional<UserEntryFolder> folder =
      UserEntryFolder::open(file.parent_path(), loginEntryName(), true, refusal, error);
  if (!folder && !refusal) {
    const std::string where = file.parent_path().string();
    refusal = VornBilingualText("The folder " + where + " could not be opened (" + error.message() +
                                    "); the login entry is not written.",
                                "Klasör " + where + " açılamadı (" + error.message() +
                                    "); oturum açılış kaydı yazılmadı.");
  }
  return folder;
}

// Writes the user's entry `file` through its folder (see UserEntryFolder):
// never through a link at its name, never into another user's folder, never
// readable by anyone who could not read `madeFrom` (the file it was made
// from; nothing for a new entry).
bool writeUserEntry(std::optional<UserEntryFolder>& folder, const std::filesystem::path& file,
                    std::string_view contents, const FileReach& madeFrom, std::optional<VornBilingualText>& refusal) {
  if (!folder && !(folder = openUserFolder(file, refusal))) {
    return false;
  }
  if (const std::error_code error = folder->write(file.filename().string(), contents, madeFrom)) {
    const std::string where = file.string();
    refusal = VornBilingualText("The login entry " + where + " could not be written (" + error.message() + ").",
                                "Oturum açılış kaydı " + where + " yazılamadı (" + error.message() + ").");
    return false;
  }
  return true;
}

// The entry the session reads, whole, with its mode: the user's through its
// folder, a system one by its path; a link in either place only where it
// leads to a desktop entry everyone may read (UserEntryFolder::read). Why
// not in `refusal`.
std::optional<UserEntryFolder::Reading> readEntryFile(const std::filesystem::path& entry,
                                                      const std::filesystem::path& userFile,
                                                      std::optional<UserEntryFolder>& folder,
                                                      std::optional<VornBilingualText>& refusal) {
  UserEntryFolder::Reading read;
  if (entry == userFile) {
    if (!(folder = openUserFolder(userFile, refusal))) {
      return std::nullopt;
    }
    read = folder->read(userFile.filename().string());
  } else {
    read = UserEntryFolder::readEntryFile(entry, loginEntryName());
  }
  if (!read.contents) {
    refusal = std::move(read.refusal);
    return std::nullopt;
  }
  return read;
}

// Why a program path cannot be started from any entry.
VornBilingualText unstartablePathReason(const std::filesystem::path& executable) {
  const std::string path = executable.string();
  return {"The program's path " + path +
              " cannot be written in an autostart entry (a line break, bytes that are not UTF-8, or both \"%\" "
              "and \"=\"); the login entry is not written.",
          "Programın yolu " + path +
              " bir otomatik başlatma kaydına yazılamaz (satır sonu, UTF-8 olmayan baytlar ya da \"%\" ile \"=\" "
              "birlikte); oturum açılış kaydı yazılmadı."};
}

}  // namespace

bool XdgAutostartLoginItem::registerItem() {
  refusal_.reset();
  const auto entry = effectiveEntry();
  std::optional<UserEntryFolder> folder;
  std::optional<std::string> contents;
  FileReach madeFrom;  // nothing for a new entry, of this program's own text
  if (entry) {
    std::optional<UserEntryFolder::Reading> read = readEntryFile(*entry, desktopFile_, folder, refusal_);
    if (!read) {
      return false;
    }
    madeFrom = read->reach;
    // The system's entry already starts this program: nothing to add.
    const DesktopEntryFile system(*read->contents);
    if (*entry != desktopFile_ && status() == Status::enabled &&
        execStartsProgram(system.value("Exec").value_or(""), executable_) &&
        tryExecAllowsProgram(system, executable_)) {
      return true;
    }
    contents = std::move(read->contents);
  }
  DesktopEntryFile file(contents.value_or(""));
  if (!file.hasEntryGroup()) {
    const auto exec = execValue(executable_);
    if (!exec) {
      refusal_ = unstartablePathReason(executable_);
      return false;
    }
    return writeUserEntry(folder, desktopFile_, newEntry(appName_, *exec), madeFrom, refusal_);
  }
  // What enabling means, and no more: not hidden, not switched off, this
  // program; the user's keys and arguments stay.
  file.remove("Hidden");
  if (const auto enabled = file.value("X-GNOME-Autostart-enabled"); enabled && *enabled != "true") {
    file.set("X-GNOME-Autostart-enabled", "true");
  }
  if (!file.value("Type")) {
    file.set("Type", "Application");
  }
  if (!file.value("Name")) {
    file.set("Name", escapedDesktopValue(appName_));
  }
  // A TryExec naming another program (gone, or an older version that may go
  // later) would stop the entry that now starts this one: it names this one.
  if (!tryExecAllowsProgram(file, executable_)) {
    const std::string path = executable_.string();
    if (unicode::isValidUtf8(path) && path.find_first_of("\n\r") == std::string::npos) {
      file.set("TryExec", escapedDesktopValue(path));
    } else {
      file.remove("TryExec");
    }
  }
  // The entry starts this program, even where the one it names is still
  // there (an older version, say): its arguments and env stay.
  if (const auto exec = file.value("Exec"); !exec || !execStartsProgram(*exec, executable_)) {
    const auto replaced = exec ? execWithProgram(*exec, executable_) : execValue(executable_);
    if (!replaced) {
      refusal_ = unstartablePathReason(executable_);
      return false;
    }
    file.set("Exec", *replaced);
  }
  const std::string changed = file.contents();
  if (entry == desktopFile_ && changed == *contents) {
    return true;
  }
  return writeUserEntry(folder, desktopFile_, changed, madeFrom, refusal_);
}

bool XdgAutostartLoginItem::unregisterItem() {
  refusal_.reset();
  const auto entry = effectiveEntry();
  if (!entry) {
    return true;
  }
  std::optional<UserEntryFolder> folder;
  const std::optional<UserEntryFolder::Reading> read = readEntryFile(*entry, desktopFile_, folder, refusal_);
  if (!read) {
    return false;
  }
  DesktopEntryFile file(*read->contents);
  if (entry == desktopFile_ && (!file.hasEntryGroup() || file.value("Hidden") == "true")) {
    // Nothing starts from it already; a system entry stays hidden behind it.
    return true;
  }
  // Hidden, as freedesktop.org's autostart rules say: the user's file is kept,
  // and a system entry of the same name is copied and hidden by it.
  file.set("Hidden", "true");
  return writeUserEntry(folder, desktopFile_, file.contents(), read->reach, refusal_);
}

}  // namespace vorn
