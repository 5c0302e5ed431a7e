#include "VornKit/Platform/LoginItemService.h"

#include "VornKit/Platform/DesktopEntryFile.h"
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

// The path of an open folder as the kernel knows it.
std::string pathOf(int descriptor) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error).string();
}

// Why the folder `opened`, reached through the link at `spelled`, is no
// place for the user's entry; nothing when it is one. A link leads where the
// user meant only into a folder of their own (their dotfiles, say); for the
// superuser, whose every system folder is their own, only into their home.
std::optional<VornBilingualText> refusalOfLinkedFolder(const std::filesystem::path& spelled, int opened) {
  struct stat folder {};
  if (::fstat(opened, &folder) != 0) {
    return std::nullopt;  // an error of the system's, as any other
  }
  const std::string where = spelled.string();
  const std::string target = pathOf(opened);
  if (folder.st_uid != ::geteuid()) {
    return VornBilingualText("The folder " + where + " is a link to " + target +
                                 ", which belongs to another user; the login entry is not written there.",
                             "Klasör " + where + ", başka bir kullanıcıya ait olan " + target +
                                 " konumuna bir bağlantı; oturum açılış kaydı oraya yazılmadı.");
  }
  if (::geteuid() == 0) {
    const std::string home = realPathOfExistingPart(homeDirectory().native());
    if (target.empty() || !pathLiesUnder(target, home)) {
      return VornBilingualText("The folder " + where + " is a link to " + target +
                                   ", outside your home folder; the login entry is not written there.",
                               "Klasör " + where + ", ev klasörünüzün dışındaki " + target +
                                   " konumuna bir bağlantı; oturum açılış kaydı oraya yazılmadı.");
    }
  }
  return std::nullopt;
}

// The folder `name` of `parent` (AT_FDCWD for a path), made (0700, as the
// configuration folders are) when missing, opened for writing in by
// descriptor. A link in its place is followed only where refusalOfLinkedFolder
// allows, and says why not in `refusal`; `spelled` names the place for it.
UniqueDescriptor openEntryFolder(int parent, const std::string& name, const std::filesystem::path& spelled,
                                 std::optional<VornBilingualText>& refusal) {
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  UniqueDescriptor folder(::openat(parent, name.c_str(), flags));
  if (folder.get() < 0 && errno == ENOENT && ::mkdirat(parent, name.c_str(), 0700) == 0) {
    folder = UniqueDescriptor(::openat(parent, name.c_str(), flags | O_NOFOLLOW));
  }
  struct stat entry {};
  const bool spelledThere = ::fstatat(parent, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
  if (folder.get() < 0) {
    if (spelledThere && S_ISLNK(entry.st_mode)) {
      refusal = VornBilingualText("The folder " + spelled.string() +
                                      " is a link that leads to no folder; the login entry is not written.",
                                  "Klasör " + spelled.string() +
                                      " hiçbir klasöre çıkmayan bir bağlantı; oturum açılış kaydı yazılmadı.");
    }
    return UniqueDescriptor();
  }
  // Judged by what was opened: whatever the name holds by now, a folder
  // other than the one at the name itself came through a link.
  struct stat opened {};
  if (::fstat(folder.get(), &opened) != 0) {
    return UniqueDescriptor();
  }
  const bool throughLink = !spelledThere || !S_ISDIR(entry.st_mode) || entry.st_dev != opened.st_dev ||
                           entry.st_ino != opened.st_ino;
  if (throughLink) {
    refusal = refusalOfLinkedFolder(spelled, folder.get());
    if (refusal) {
      return UniqueDescriptor();
    }
  }
  return folder;
}

// Writes the user's entry `file` into its folder opened by descriptor: the
// configuration folder holding the autostart folder, then that, each a
// link only into a folder of the user's own (see refusalOfLinkedFolder), so
// the entry never lands in another user's or the system's folder. Never
// through a link at the entry's own name: a link there (to the
// application's menu entry, say) is replaced by an entry of its own, and
// what it led to stays as it was. An entry already there keeps its mode
// (narrowed to 0644).
bool writeUserEntry(const std::filesystem::path& file, std::string_view contents,
                    std::optional<VornBilingualText>& refusal) {
  refusal.reset();
  const std::filesystem::path autostart = file.parent_path();
  const std::filesystem::path configuration = autostart.parent_path();
  if (autostart.filename().empty() || configuration.empty()) {
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(configuration.parent_path(), error);
  const UniqueDescriptor configurationFolder = openEntryFolder(AT_FDCWD, configuration.string(), configuration, refusal);
  if (configurationFolder.get() < 0) {
    return false;
  }
  const UniqueDescriptor autostartFolder =
      openEntryFolder(configurationFolder.get(), autostart.filename().string(), autostart, refusal);
  if (autostartFolder.get() < 0) {
    return false;
  }
  const std::string name = file.filename().string();
  struct stat existing {};
  unsigned mode = 0644;
  if (::fstatat(autostartFolder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(existing.st_mode)) {
    mode &= existing.st_mode;
  }
  return !writeFileAtomicallyIn(autostartFolder.get(), name, contents, mode);
}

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

bool XdgAutostartLoginItem::registerItem() {
  refusal_.reset();
  const auto entry = effectiveEntry();
  std::error_code error;
  std::optional<std::string> contents;
  if (entry) {
    contents = readWholeFile(*entry, error);
    if (!contents) {
      return false;
    }
    // The system's entry already starts this program: nothing to add.
    const DesktopEntryFile system(*contents);
    if (*entry != desktopFile_ && status() == Status::enabled &&
        execStartsProgram(system.value("Exec").value_or(""), executable_) &&
        tryExecAllowsProgram(system, executable_)) {
      return true;
    }
  }
  DesktopEntryFile file(contents.value_or(""));
  if (!file.hasEntryGroup()) {
    const auto exec = execValue(executable_);
    return exec && writeUserEntry(desktopFile_, newEntry(appName_, *exec), refusal_);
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
      return false;
    }
    file.set("Exec", *replaced);
  }
  const std::string changed = file.contents();
  if (entry == desktopFile_ && changed == *contents) {
    return true;
  }
  return writeUserEntry(desktopFile_, changed, refusal_);
}

bool XdgAutostartLoginItem::unregisterItem() {
  refusal_.reset();
  const auto entry = effectiveEntry();
  if (!entry) {
    return true;
  }
  std::error_code error;
  const auto contents = readWholeFile(*entry, error);
  if (!contents) {
    return false;
  }
  DesktopEntryFile file(*contents);
  if (entry == desktopFile_ && (!file.hasEntryGroup() || file.value("Hidden") == "true")) {
    // Nothing starts from it already; a system entry stays hidden behind it.
    return true;
  }
  // Hidden, as freedesktop.org's autostart rules say: the user's file is kept,
  // and a system entry of the same name is copied and hidden by it.
  file.set("Hidden", "true");
  return writeUserEntry(desktopFile_, file.contents(), refusal_);
}

}  // namespace vorn
