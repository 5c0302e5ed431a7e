#include "VornKit/System/VornLaunchAtLogin.h"
#include "VornKit/System/VornPermissionCenter.h"

#include "VornKit/Localization/VornBilingualText.h"
#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Platform/DesktopEntryFile.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornProcessRunner.h"
#include "VornKit/Utilities/FileText.h"

#include "support/ActingAsNobody.h"
#include "support/FileFixtures.h"
#include "support/ImmutableFolder.h"
#include "support/TemporaryFolder.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;

// How the desktop's own tools read an autostart entry.

// desktop-file-validate's complaints about the file: empty when it is valid.
// The tool must be installed (the caller skips otherwise).
std::string validationErrors(const std::filesystem::path& validator, const std::filesystem::path& entry) {
  const auto result = VornProcessRunner::run(validator, {entry.string()});
  return result.exitCode == 0 ? std::string() : result.stdoutString() + result.stderrString();
}

// Whether GLib's loader takes the entry: it refuses one whose program it
// cannot find ("Unable to load application information").
bool glibLoads(const std::filesystem::path& entry) {
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
  if (info == nullptr) {
    return false;
  }
  g_object_unref(info);
  return true;
}

// An executable script that writes how it was started (its own path, then
// its arguments, one per line) to `record` once it runs.
void writeRecordingProgram(const std::filesystem::path& program, const std::filesystem::path& record) {
  std::filesystem::create_directories(program.parent_path());
  ASSERT_FALSE(writeFileAtomically(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record.string() +
                                                ".part' && mv '" + record.string() + ".part' '" +
                                                record.string() + "'\n"));
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// Starts the entry as the desktop does (`gio launch`) and returns what the
// program recorded; nothing when it did not start within ten seconds.
std::optional<std::string> launchedByGio(const std::filesystem::path& gio, const std::filesystem::path& entry,
                                         const std::filesystem::path& record) {
  VornProcessRunner::Options options;
  // No session bus to announce the launch on.
  options.environment = std::map<std::string, std::string>{
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/sorvik-test-bus"}};
  if (VornProcessRunner::run(gio, {"launch", entry.string()}, options).exitCode != 0) {
    return std::nullopt;
  }
  for (int waited = 0; waited < 200; ++waited) {
    if (std::filesystem::exists(record)) {
      return contentsOf(record);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

// systemd's autostart generator, which turns the entries into user services
// at login; nothing where systemd is not installed.
std::optional<std::filesystem::path> autostartGenerator() {
  for (const char* path : {"/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator",
                           "/lib/systemd/user-generators/systemd-xdg-autostart-generator"}) {
    if (VornBinaryLocator::isExecutableFile(path)) {
      return path;
    }
  }
  return std::nullopt;
}

// The service the generator makes for "<stem>.desktop" from the entries of
// `configHome`/autostart and `configDirectories`/autostart; empty when it
// makes none.
std::string generatedService(const std::filesystem::path& generator, const std::filesystem::path& configHome,
                             const std::string& configDirectories, const std::string& stem) {
  TemporaryFolder output;
  VornProcessRunner::Options options;
  options.environment = std::map<std::string, std::string>{{"XDG_CONFIG_HOME", configHome.string()},
                                                           {"XDG_CONFIG_DIRS", configDirectories}};
  const auto path = output.path().string();
  VornProcessRunner::run(generator, {path, path, path}, options);
  const auto unit = output / ("app-" + stem + "@autostart.service");
  return std::filesystem::exists(unit) ? contentsOf(unit) : std::string();
}

// The running application's own entry in the test's home: gone when the
// test starts and again when it ends, whatever the test left there.
class RunningApplicationEntry {
 public:
  RunningApplicationEntry() { std::filesystem::remove(file_); }
  ~RunningApplicationEntry() {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }
  RunningApplicationEntry(const RunningApplicationEntry&) = delete;
  RunningApplicationEntry& operator=(const RunningApplicationEntry&) = delete;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_ = configHomeDirectory() / "autostart/sorviktests.desktop";
};

TEST(VornLaunchAtLoginTest, RegistersTheRunningApplicationInAutostart) {
  const RunningApplicationEntry entry;
  const auto& file = entry.file();
  EXPECT_FALSE(VornLaunchAtLogin::isEnabled());
  ASSERT_TRUE(VornLaunchAtLogin::setEnabled(true));
  EXPECT_TRUE(VornLaunchAtLogin::isEnabled());
  const std::string contents = contentsOf(file);
  EXPECT_NE(contents.find("[Desktop Entry]\nType=Application\nName=SorvikTests\n"), std::string::npos);
  EXPECT_NE(contents.find("Exec=\"" + std::filesystem::read_symlink("/proc/self/exe").string() + "\"\n"),
            std::string::npos)
      << contents;
  // Switched off: hidden, not deleted.
  ASSERT_TRUE(VornLaunchAtLogin::setEnabled(false));
  EXPECT_EQ(contentsOf(file), contents + "Hidden=true\n");
  EXPECT_FALSE(VornLaunchAtLogin::isEnabled());
  EXPECT_TRUE(VornLaunchAtLogin::setEnabled(false));  // already off
  EXPECT_EQ(contentsOf(file), contents + "Hidden=true\n");
  ASSERT_TRUE(VornLaunchAtLogin::setEnabled(true));
  EXPECT_EQ(contentsOf(file), contents);
  EXPECT_TRUE(VornLaunchAtLogin::isEnabled());
}

TEST(VornLaunchAtLoginTest, OnlyAnEnabledEntryCounts) {
  TemporaryFolder folder;
  const auto program = folder / "bin/app";
  writeRecordingProgram(program, folder / "started");
  XdgAutostartLoginItem item("Sample App", program, folder / "autostart");
  EXPECT_EQ(item.desktopFile(), folder / "autostart/sample-app.desktop");
  ASSERT_TRUE(item.registerItem());
  EXPECT_EQ(item.status(), LoginItemService::Status::enabled);

  const std::string entry = contentsOf(item.desktopFile());
  const auto rewrite = [&](const std::string& from, const std::string& to) {
    std::string changed = entry;
    changed.replace(changed.find(from), from.size(), to);
    ASSERT_FALSE(writeFileAtomically(item.desktopFile(), changed));
  };
  // Switched off by the user in the session settings: the user must approve.
  rewrite("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false");
  EXPECT_EQ(item.status(), LoginItemService::Status::requiresApproval);
  EXPECT_FALSE(VornLaunchAtLogin::isEnabled(item));
  rewrite("X-GNOME-Autostart-enabled=true", "Hidden=true");
  EXPECT_EQ(item.status(), LoginItemService::Status::notRegistered);
  std::filesystem::remove(program);
  ASSERT_TRUE(item.registerItem());
  EXPECT_EQ(item.status(), LoginItemService::Status::notFound);
}

// Entries written by hand or by the session's startup tools name the program
// bare; the session finds it through PATH, and so must the status.
TEST(VornLaunchAtLoginTest, BareProgramNameIsLookedUpThroughPath) {
  TemporaryFolder folder;
  const auto program = folder.writeFile("bin/sorvik", "#!/bin/sh\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  folder.writeFile("bin/plain", "not executable");
  std::filesystem::permissions(folder / "bin/plain", std::filesystem::perms::owner_read);
  folder.makeFolder("bin/folder");
  const ScopedEnvironment path("PATH",
                               (folder / "nothing").string() + ":" + (folder / "bin").string() + ":/usr/bin:/bin");
  XdgAutostartLoginItem item("Sorvik", program, folder / "autostart");

  const std::pair<const char*, LoginItemService::Status> cases[] = {
      {"sorvik", LoginItemService::Status::enabled},
      {"sorvik %U", LoginItemService::Status::enabled},
      {"\"sorvik\" --hidden", LoginItemService::Status::enabled},
      {"env GDK_BACKEND=x11 sorvik", LoginItemService::Status::enabled},
      {"missing", LoginItemService::Status::notFound},
      {"plain", LoginItemService::Status::notFound},
      {"folder", LoginItemService::Status::notFound},
      {"env GDK_BACKEND=x11 missing %U", LoginItemService::Status::notFound},
  };
  for (const auto& [exec, status] : cases) {
    SCOPED_TRACE(exec);
    ASSERT_FALSE(writeFileAtomically(item.desktopFile(), std::string("[Desktop Entry]\nType=Application\nExec=") +
                                                             exec + "\nX-GNOME-Autostart-enabled=true\n"));
    EXPECT_EQ(item.status(), status);
  }
}

TEST(VornLaunchAtLoginTest, ExecValueIsQuotedSoThePathStaysOneProgram) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/opt/My App/bin/app", R"("/opt/My App/bin/app")"},
      {"/opt/a$b`c\"d\\e", R"("/opt/a\\$b\\`c\\"d\\\\e")"},
      {"/opt/eq=x/app", R"("/opt/eq=x/app")"},
      // The desktop looks for the program before "%%" becomes "%": env takes
      // the path as an argument, after that step.
      {"/opt/100%/app", R"(env "/opt/100%%/app")"},
      {"/opt/a$b%f", R"(env "/opt/a\\$b%%f")"},
      // Nothing can start these.
      {"/opt/a=b%/app", std::nullopt},
      {"/opt/line\nExec=evil", std::nullopt},
      {"/opt/cr\rx", std::nullopt},
      {"relative/app", std::nullopt},
      {"", std::nullopt},
      {"/opt/\xFF", std::nullopt},
  };
  for (const auto& [path, exec] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(XdgAutostartLoginItem::execValue(path), exec);
  }
  TemporaryFolder folder;
  XdgAutostartLoginItem broken("Broken", "/opt/line\nExec=evil", folder / "autostart");
  EXPECT_FALSE(broken.registerItem());
  EXPECT_FALSE(std::filesystem::exists(broken.desktopFile()));
}

// An upgrade that replaces the running program's file leaves the process's
// exe link reading "<path> (deleted)"; the path still names the program.
TEST(VornLaunchAtLoginTest, RunningExecutableSurvivesAnUpgradeOfItsFile) {
  TemporaryFolder folder;
  const auto program = folder / "bin/app";
  std::filesystem::create_directories(program.parent_path());
  std::filesystem::copy_file("/bin/sleep", program);
  ChildProcess running(ChildProcessOptions{program, {"30"}, std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(running.launch());
  const std::filesystem::path link = "/proc/" + std::to_string(*running.processId()) + "/exe";
  EXPECT_EQ(XdgAutostartLoginItem::runningExecutable(link), program);

  std::filesystem::remove(program);
  ASSERT_EQ(std::filesystem::read_symlink(link).string(), program.string() + " (deleted)");
  // Removed for good: nothing to start at login.
  EXPECT_EQ(XdgAutostartLoginItem::runningExecutable(link).string(), program.string() + " (deleted)");

  folder.writeFile("bin/app", "new version");
  EXPECT_EQ(XdgAutostartLoginItem::runningExecutable(link), program);
}

// Every program path the entry can hold starts as written: the desktop's
// validator accepts the entry, GLib loads it, `gio launch` and systemd's
// generator start that very program, and the read-back says enabled. A "%"
// is where GLib and the generator used to look for the wrong program.
TEST(VornLaunchAtLoginTest, EveryProgramPathStartsWhereTheDesktopLooksForIt) {
  const auto validator = VornBinaryLocator::locate("desktop-file-validate");
  const auto gio = VornBinaryLocator::locate("gio");
  if (!validator || !gio) {
    GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) and gio (libglib2.0-bin) are needed";
  }
  const auto generator = autostartGenerator();
  const std::string folderNames[] = {
      "plain",      "My App",      "100%",    "%%double", "odd $ name%", "x%U",    "percent%20encoded",
      "q\"uote",    "back\\slash", "tick`x",  "tab\tx",   "semi;colon",  "apos'x", "eq=x",
      " lead",      "\\t",         "Ünïcødé", "tilde~x",  "hash#x",      "star*x", "paren(x)",
      "amp&x|pipe", "lt<x>?",
  };
  TemporaryFolder folder;
  int index = 0;
  for (const auto& name : folderNames) {
    SCOPED_TRACE(name);
    const auto root = folder / ("case" + std::to_string(++index));
    const auto program = root / name / "app";
    const auto record = root / "started";
    writeRecordingProgram(program, record);
    XdgAutostartLoginItem item("Sample", program, root / "config/autostart");
    ASSERT_TRUE(item.registerItem());
    const std::string entry = contentsOf(item.desktopFile());
    SCOPED_TRACE(entry);

    EXPECT_EQ(validationErrors(*validator, item.desktopFile()), "");
    EXPECT_TRUE(glibLoads(item.desktopFile()));
    EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
    EXPECT_EQ(launchedByGio(*gio, item.desktopFile(), record), program.string() + "\n");
    // systemd's generator undoes one level of backslash escapes more than
    // the desktop entry format (and GLib) do, so no entry can give it a
    // backslash.
    if (generator && name.find('\\') == std::string::npos) {
      EXPECT_NE(generatedService(*generator, root / "config", (root / "system").string(), "sample"), "");
    }
  }
}

// A path with both "%" and "=": `env` would take it for a variable, and
// without `env` the desktop looks for the wrong program. No entry is written.
TEST(VornLaunchAtLoginTest, PathThatNoEntryCanStartIsRefused) {
  TemporaryFolder folder;
  const auto program = folder / "a=b%/app";
  writeRecordingProgram(program, folder / "started");
  EXPECT_EQ(XdgAutostartLoginItem::execValue(program), std::nullopt);
  XdgAutostartLoginItem item("Sample", program, folder / "autostart");
  EXPECT_FALSE(item.registerItem());
  EXPECT_FALSE(std::filesystem::exists(item.desktopFile()));
  ASSERT_TRUE(item.refusal());
  EXPECT_EQ(item.refusal()->english,
            "The program's path " + program.string() +
                " cannot be written in an autostart entry (a line break, bytes that are not UTF-8, or both \"%\" "
                "and \"=\"); the login entry is not written.");
}

// A change that cannot be made says why, in both languages, and changes
// nothing: something other than an entry file where the entry goes (a
// named pipe), an autostart folder that cannot be written (immutable).
TEST(VornLaunchAtLoginTest, AChangeThatCannotBeMadeSaysWhy) {
  TemporaryFolder folder;
  const auto program = folder / "bin/sorvik";
  writeRecordingProgram(program, folder / "started");
  XdgAutostartLoginItem item("Sorvik", program, folder / "config/autostart");
  std::filesystem::create_directories(item.desktopFile().parent_path());
  ASSERT_EQ(::mkfifo(item.desktopFile().c_str(), 0644), 0);
  const std::string entry = item.desktopFile().string();
  const VornBilingualText pipe(entry + " is a named pipe (FIFO), not an entry file; the login entry is not written there.",
                               entry + " bir kayıt dosyası değil, adlandırılmış bir boru (FIFO); oturum açılış kaydı "
                                       "oraya yazılmadı.");
  EXPECT_FALSE(item.registerItem());
  EXPECT_EQ(item.refusal(), pipe);
  EXPECT_FALSE(item.unregisterItem());
  EXPECT_EQ(item.refusal(), pipe);
  EXPECT_EQ(std::filesystem::status(item.desktopFile()).type(), std::filesystem::file_type::fifo);

  std::filesystem::remove(item.desktopFile());
  const sorvik::testing::ImmutableFolder locked(item.desktopFile().parent_path());
  if (!locked.set()) {
    GTEST_SKIP() << "the immutable flag cannot be set here: " << locked.error();
  }
  EXPECT_FALSE(item.registerItem());
  EXPECT_EQ(item.refusal(), VornBilingualText("The login entry " + entry + " could not be written (Operation not "
                                                  "permitted).",
                                              "Oturum açılış kaydı " + entry + " yazılamadı (Operation not "
                                                  "permitted)."));
  EXPECT_FALSE(std::filesystem::exists(item.desktopFile()));
}

// The configuration folder a link into another process's view of the file
// system, where a folder of the user's is bound in its autostart folder's
// place: the entry is not written there.
TEST(VornLaunchAtLoginTest, NoEntryIsWrittenThroughAnotherMountNamespace) {
  TemporaryFolder folder;
  const ScopedEnvironment home("HOME", folder.path().string());
  const auto program = folder / "bin/sorvik";
  writeRecordingProgram(program, folder / "started");
  folder.makeFolder("keys");
  folder.makeFolder("spot/autostart");
  const sorvik::testing::ForeignMountView view(folder / "keys", folder / "spot/autostart");
  ASSERT_TRUE(view.ready()) << view.error();
  std::filesystem::create_symlink(view.root().string() + (folder / "spot").string(), folder / "config");
  XdgAutostartLoginItem item("Sorvik", program, folder / "config/autostart");
  EXPECT_FALSE(item.registerItem());
  EXPECT_TRUE(std::filesystem::is_empty(folder / "keys"));
}

// The read-back agrees with what the desktop does with an entry: an entry
// GLib will not load, or whose program cannot run, is not enabled.
TEST(VornLaunchAtLoginTest, ReadBackAgreesWithWhatReallyStarts) {
  TemporaryFolder folder;
  const auto percent = folder / "100%/app";
  writeRecordingProgram(percent, folder / "started");
  const auto plain = folder / "bin/app";
  writeRecordingProgram(plain, folder / "started");
  const auto older = folder / "old/app";
  writeRecordingProgram(older, folder / "started");
  const auto readable = folder.writeFile("bin/readable", "#!/bin/sh\n");
  std::filesystem::permissions(readable, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const ScopedEnvironment path("PATH", (folder / "bin").string() + ":/usr/bin:/bin");
  const std::string percentQuoted = "\"" + (folder / "100%%/app").string() + "\"";

  struct Case {
    const char* name;
    std::string lines;  // after "[Desktop Entry]\nType=Application\nName=Sample\n"
    LoginItemService::Status status;
    bool glibLoads;
    // The application's own program; `plain` unless named.
    std::filesystem::path program;
    // What the read-back names as started, where something starts.
    std::optional<std::filesystem::path> started;
  };
  using Status = LoginItemService::Status;
  const Case cases[] = {
      {"QuotedPath", "Exec=\"" + plain.string() + "\"\n", Status::enabled, true, {}, plain},
      {"PercentPathAsTheProgram", "Exec=" + percentQuoted + "\n", Status::notFound, false, percent, std::nullopt},
      {"PercentPathThroughEnv", "Exec=env " + percentQuoted + " --minimized\n", Status::enabled, true, percent,
       percent},
      {"PercentPathThroughEnvWithVariables", "Exec=env A=1 B=2 " + percentQuoted + "\n", Status::enabled, true,
       percent, percent},
      // GLib finds env, but env finds no program: nothing starts.
      {"EnvWithMissingProgram", "Exec=env \"" + (folder / "gone").string() + "\"\n", Status::notFound, true, {},
       std::nullopt},
      {"ProgramThatCannotRun", "Exec=\"" + readable.string() + "\"\n", Status::notFound, false, {}, std::nullopt},
      {"BareNameThroughPath", "Exec=app %U\n", Status::enabled, true, {}, plain},
      {"TryExecMissing", "TryExec=gone\nExec=app\n", Status::notFound, false, {}, std::nullopt},
      {"TryExecPresent", "TryExec=app\nExec=app\n", Status::enabled, true, {}, plain},
      // GLib loads it, but there is nothing to start.
      {"NoExec", "", Status::notFound, true, {}, std::nullopt},
      // Something starts at login, but not this application's program (the
      // version before an upgrade, say): the application is not enabled.
      {"AnotherProgram", "Exec=\"" + older.string() + "\" --minimized\n", Status::startsAnotherProgram, true, {},
       older},
      {"AnotherProgramBehindEnv", "Exec=env LANG=C \"" + older.string() + "\"\n", Status::startsAnotherProgram,
       true, {}, older},
      // env's options are read past: the program after them is what starts.
      {"ThisProgramBehindEnvsOptions", "Exec=env -u LANG -C / LC_ALL=C \"" + plain.string() + "\" %U\n",
       Status::enabled, true, {}, plain},
      {"AnotherProgramBehindEnvsOptions", "Exec=env --unset=LANG \"" + older.string() + "\" --minimized\n",
       Status::startsAnotherProgram, true, {}, older},
      {"ThisProgramInEnvsSplitString", "Exec=env -S \"A=1 '" + plain.string() + "' --minimized\"\n",
       Status::enabled, true, {}, plain},
      {"MissingProgramBehindEnvsOptions", "Exec=env -i \"" + (folder / "gone").string() + "\"\n", Status::notFound,
       true, {}, std::nullopt},
      {"AnotherProgramForAPercentPath", "Exec=\"" + plain.string() + "\"\n", Status::startsAnotherProgram, true,
       percent, plain},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    XdgAutostartLoginItem item("Sample", each.program.empty() ? plain : each.program, folder / "autostart");
    ASSERT_FALSE(writeFileAtomically(item.desktopFile(),
                                     "[Desktop Entry]\nType=Application\nName=Sample\n" + each.lines));
    EXPECT_EQ(item.status(), each.status);
    EXPECT_EQ(VornLaunchAtLogin::isEnabled(item), each.status == Status::enabled);
    EXPECT_EQ(item.startedProgram(), each.started);
    EXPECT_EQ(glibLoads(item.desktopFile()), each.glibLoads);
  }
}

// A program that moved (an upgrade to another folder, say) is put in place
// of the old one; the entry's arguments and its own env stay, unless env
// would take the new path for a variable.
TEST(VornLaunchAtLoginTest, MovedProgramTakesTheOldOnesPlace) {
  TemporaryFolder folder;
  const auto old = (folder / "old/app").string();
  int index = 0;
  for (const std::string name : {"plain", "100%", "eq=x"}) {
    SCOPED_TRACE(name);
    const auto root = folder / ("case" + std::to_string(++index));
    const auto program = root / name / "app";
    writeRecordingProgram(program, root / "started");
    const std::string quoted = *XdgAutostartLoginItem::execValue(program);
    const std::string bare = quoted.starts_with("env ") ? quoted.substr(4) : quoted;
    const std::pair<std::string, std::string> cases[] = {
        {"\"" + old + "\" --minimized", quoted + " --minimized"},
        {"env LANG=C \"" + old + "\" --minimized",
         name.find('=') != std::string::npos ? quoted + " --minimized" : "env LANG=C " + bare + " --minimized"},
        {"env -u LANG \"" + old + "\" --minimized",
         name.find('=') != std::string::npos ? quoted + " --minimized" : "env -u LANG " + bare + " --minimized"},
    };
    XdgAutostartLoginItem item("Sample", program, root / "autostart");
    for (const auto& [before, after] : cases) {
      SCOPED_TRACE(before);
      ASSERT_FALSE(writeFileAtomically(item.desktopFile(),
                                        "[Desktop Entry]\nType=Application\nName=Sample\nExec=" + before + "\n"));
      ASSERT_TRUE(item.registerItem());
      EXPECT_EQ(contentsOf(item.desktopFile()),
                "[Desktop Entry]\nType=Application\nName=Sample\nExec=" + after + "\n");
      EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
      EXPECT_TRUE(glibLoads(item.desktopFile()));
    }
  }
}

// Another program that is still there (the version before an upgrade, say)
// gives way to this one: enabling for the new version must not leave the
// entry starting the old one while the read-back says "enabled". The entry's
// other keys, its arguments and its env stay; another name for this very
// program (a link, a name found through PATH) is left as the user wrote it.
TEST(VornLaunchAtLoginTest, EnablingStartsThisProgramWhereTheEntryStartsAnother) {
  TemporaryFolder folder;
  const auto program = folder / "bin/sorvik-1.1";
  const auto older = folder / "bin/sorvik-1.0";
  writeRecordingProgram(program, folder / "started");
  writeRecordingProgram(older, folder / "started-old");
  std::filesystem::create_symlink(program, folder / "bin/sorvik");
  const ScopedEnvironment path("PATH", (folder / "bin").string() + ":/usr/bin:/bin");
  const std::string ours = *XdgAutostartLoginItem::execValue(program);
  const std::string head = "[Desktop Entry]\nType=Application\nName=Sorvik\nComment=Mine\n";
  const std::string tail = "X-GNOME-Autostart-Delay=5\n";

  struct Case {
    const char* name;
    std::string exec;   // as the user's entry has it
    std::string after;  // after enabling
  };
  const std::string viaLink = "\"" + (folder / "bin/sorvik").string() + "\" --minimized";
  const Case cases[] = {
      {"OlderVersion", "\"" + older.string() + "\" --minimized", ours + " --minimized"},
      {"OlderVersionBehindEnv", "env LANG=C \"" + older.string() + "\" --minimized",
       "env LANG=C " + ours + " --minimized"},
      {"OlderVersionThroughPath", "sorvik-1.0 --minimized", ours + " --minimized"},
      {"ThisProgramThroughALink", viaLink, viaLink},
      {"ThisProgramThroughPath", "sorvik-1.1 --minimized", "sorvik-1.1 --minimized"},
  };
  XdgAutostartLoginItem item("Sorvik", program, folder / "autostart");
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    ASSERT_FALSE(writeFileAtomically(item.desktopFile(), head + "Exec=" + each.exec + "\n" + tail));
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(contentsOf(item.desktopFile()), head + "Exec=" + each.after + "\n" + tail);
    EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
  }

  // What the desktop starts from it now is this program.
  if (const auto gio = VornBinaryLocator::locate("gio")) {
    ASSERT_FALSE(writeFileAtomically(item.desktopFile(), head + "Exec=\"" + older.string() + "\" --minimized\n"));
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(launchedByGio(*gio, item.desktopFile(), folder / "started"), program.string() + "\n--minimized\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "started-old"));
  }

  // A system entry that starts the older version is not left to start it:
  // the user's own copy starts this program.
  folder.writeFile("system/sorvik.desktop", head + "Exec=\"" + older.string() + "\"\n");
  XdgAutostartLoginItem withSystemEntry("Sorvik", program, folder / "user-autostart", {folder / "system"});
  ASSERT_TRUE(withSystemEntry.registerItem());
  EXPECT_EQ(contentsOf(withSystemEntry.desktopFile()), head + "Exec=" + ours + "\n");
  EXPECT_EQ(withSystemEntry.status(), LoginItemService::Status::enabled);
}

// Sessions skip an entry whose TryExec program is gone. A TryExec that names
// another program (the version before an upgrade) would stop the entry once
// that program is removed, although Exec starts this one: enabling makes it
// name this program too. One that already names it, by any name, stays.
TEST(VornLaunchAtLoginTest, ATryExecOfAnotherProgramGivesWayToThisOne) {
  TemporaryFolder folder;
  const auto program = folder / "bin/sorvik-1.1";
  const auto older = folder / "bin/sorvik-1.0";
  writeRecordingProgram(program, folder / "started");
  writeRecordingProgram(older, folder / "started-old");
  std::filesystem::create_symlink(program, folder / "bin/sorvik");
  const ScopedEnvironment path("PATH", (folder / "bin").string() + ":/usr/bin:/bin");
  const std::string ours = *XdgAutostartLoginItem::execValue(program);
  const std::string head = "[Desktop Entry]\nType=Application\nName=Sorvik\n";
  const std::string link = (folder / "bin/sorvik").string();

  struct Case {
    const char* name;
    std::string before;  // TryExec and Exec lines
    std::string after;
  };
  const Case cases[] = {
      {"OlderVersion", "TryExec=" + older.string() + "\nExec=\"" + older.string() + "\"\n",
       "TryExec=" + program.string() + "\nExec=" + ours + "\n"},
      {"OlderVersionThroughPath", "TryExec=sorvik-1.0\nExec=sorvik-1.0 --minimized\n",
       "TryExec=" + program.string() + "\nExec=" + ours + " --minimized\n"},
      {"OlderTryExecBesideThisProgram", "TryExec=" + older.string() + "\nExec=" + ours + "\n",
       "TryExec=" + program.string() + "\nExec=" + ours + "\n"},
      {"ThisProgramThroughALink", "TryExec=" + link + "\nExec=\"" + link + "\"\n",
       "TryExec=" + link + "\nExec=\"" + link + "\"\n"},
      {"ThisProgramThroughPath", "TryExec=sorvik-1.1\nExec=sorvik-1.1\n", "TryExec=sorvik-1.1\nExec=sorvik-1.1\n"},
  };
  XdgAutostartLoginItem item("Sorvik", program, folder / "autostart");
  const auto withoutOlder = [&](const auto& check) {
    std::filesystem::rename(older, folder / "sorvik-1.0.removed");
    check();
    std::filesystem::rename(folder / "sorvik-1.0.removed", older);
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    ASSERT_FALSE(writeFileAtomically(item.desktopFile(), head + each.before));
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(contentsOf(item.desktopFile()), head + each.after);
    withoutOlder([&] {
      EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
      EXPECT_TRUE(glibLoads(item.desktopFile()));
    });
  }

  // A system entry that starts this program behind an older TryExec is not
  // left to stop: the user's own copy names this program.
  folder.writeFile("system/sorvik.desktop", head + "TryExec=" + older.string() + "\nExec=" + ours + "\n");
  XdgAutostartLoginItem withSystemEntry("Sorvik", program, folder / "user-autostart", {folder / "system"});
  ASSERT_TRUE(withSystemEntry.registerItem());
  EXPECT_EQ(contentsOf(withSystemEntry.desktopFile()), head + "TryExec=" + program.string() + "\nExec=" + ours + "\n");
  withoutOlder([&] { EXPECT_EQ(withSystemEntry.status(), LoginItemService::Status::enabled); });
}

// An entry the user edited: translations, comment, icon, delay, desktops,
// an action group and an argument of their own.
const std::string editedEntryHead =
    "# Written by hand\n"
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Sample\n"
    "Name[de]=Beispiel\n"
    "Name[tr]=Örnek\n"
    "Comment=Starts hidden in the tray\n"
    "Icon=sample\n"
    "Actions=Window;\n";
const std::string editedEntryKeys =
    "OnlyShowIn=GNOME;XFCE;\n"
    "X-GNOME-Autostart-Delay=10\n";
const std::string editedEntryTail =
    "\n"
    "[Desktop Action Window]\n"
    "Name=Open a window\n"
    "Exec=app --window\n";

// Enabling changes what enabling means and nothing else: the user's keys,
// translations, groups and arguments stay as they are.
TEST(VornLaunchAtLoginTest, EnablingKeepsTheUsersEntry) {
  const auto validator = VornBinaryLocator::locate("desktop-file-validate");
  if (!validator) {
    GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is needed";
  }
  TemporaryFolder folder;
  const auto program = folder / "bin/app";
  writeRecordingProgram(program, folder / "started");
  const std::string exec = "Exec=\"" + program.string() + "\" --minimized\n";
  XdgAutostartLoginItem item("Sample", program, folder / "autostart");

  struct Case {
    const char* name;
    std::string before;  // the lines between the head and the user's other keys
    std::string after;
    std::string added = {};  // new keys, after the user's last one
  };
  const Case cases[] = {
      {"SwitchedOffInTheSessionSettings", exec + "X-GNOME-Autostart-enabled=false\n",
       exec + "X-GNOME-Autostart-enabled=true\n"},
      {"HiddenByAnEarlierSwitch", exec + "Hidden=true\n", exec},
      {"HiddenWithSpaces", exec + "Hidden = true\nX-GNOME-Autostart-enabled=true\n",
       exec + "X-GNOME-Autostart-enabled=true\n"},
      {"AlreadyEnabled", exec, exec},
      // The program is this one, wherever it is now; the argument stays.
      {"ProgramMovedAway", "Exec=\"" + (folder / "old/app").string() + "\" --minimized\n", exec},
      {"ProgramMovedAwayBehindEnv", "Exec=env LANG=C \"" + (folder / "old/app").string() + "\" --minimized\n",
       "Exec=env LANG=C \"" + program.string() + "\" --minimized\n"},
      {"NoProgramAtAll", "", "", "Exec=\"" + program.string() + "\"\n"},
      {"UnreadableExec", "Exec=\"unclosed --minimized\n", "Exec=\"" + program.string() + "\"\n"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    ASSERT_FALSE(writeFileAtomically(item.desktopFile(),
                                     editedEntryHead + each.before + editedEntryKeys + editedEntryTail));
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(contentsOf(item.desktopFile()),
              editedEntryHead + each.after + editedEntryKeys + each.added + editedEntryTail);
    EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
    EXPECT_EQ(validationErrors(*validator, item.desktopFile()), "");
    EXPECT_TRUE(glibLoads(item.desktopFile()));
  }
}

// Disabling hides the entry, as freedesktop.org's autostart rules say, and keeps
// it: enabling again gives back the user's file as it was.
TEST(VornLaunchAtLoginTest, DisablingHidesTheUsersEntryAndKeepsIt) {
  const auto validator = VornBinaryLocator::locate("desktop-file-validate");
  if (!validator) {
    GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is needed";
  }
  TemporaryFolder folder;
  const auto program = folder / "bin/app";
  writeRecordingProgram(program, folder / "started");
  const std::string exec = "Exec=\"" + program.string() + "\" --minimized\n";
  const std::string original = editedEntryHead + exec + editedEntryKeys + editedEntryTail;
  const std::string hidden = editedEntryHead + exec + editedEntryKeys + "Hidden=true\n" + editedEntryTail;
  XdgAutostartLoginItem item("Sample", program, folder / "autostart");
  ASSERT_FALSE(writeFileAtomically(item.desktopFile(), original));
  ASSERT_EQ(item.status(), LoginItemService::Status::enabled);

  ASSERT_TRUE(item.unregisterItem());
  EXPECT_EQ(contentsOf(item.desktopFile()), hidden);
  EXPECT_EQ(item.status(), LoginItemService::Status::notRegistered);
  EXPECT_EQ(validationErrors(*validator, item.desktopFile()), "");
  ASSERT_TRUE(item.unregisterItem());  // already off: unchanged
  EXPECT_EQ(contentsOf(item.desktopFile()), hidden);

  ASSERT_TRUE(item.registerItem());
  EXPECT_EQ(contentsOf(item.desktopFile()), original);
  EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
}

// With an entry of the same name in the system's autostart folders, the
// user's file decides; disabling writes one that hides the system's entry, so
// nothing starts at the next login, and the read-back says so.
TEST(VornLaunchAtLoginTest, SystemEntryOfTheSameNameIsHiddenNotLeftToStart) {
  const auto validator = VornBinaryLocator::locate("desktop-file-validate");
  if (!validator) {
    GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is needed";
  }
  TemporaryFolder folder;
  const auto running = XdgAutostartLoginItem::runningExecutable();
  const std::string systemEntry = "[Desktop Entry]\nType=Application\nName=SorvikTests\nComment=From the package\n"
                                  "Exec=\"" + running.string() + "\" --background\n";
  folder.writeFile("xdg-first/autostart/other.desktop", "[Desktop Entry]\nType=Application\nName=Other\nExec=true\n");
  folder.writeFile("xdg-second/autostart/sorviktests.desktop", systemEntry);
  const std::string configDirectories = (folder / "xdg-first").string() + ":" + (folder / "xdg-second").string();
  const ScopedEnvironment dirs("XDG_CONFIG_DIRS", configDirectories);
  const RunningApplicationEntry entry;
  const auto& userFile = entry.file();
  const auto generator = autostartGenerator();

  // The system's entry starts the application while the user has none.
  EXPECT_TRUE(VornLaunchAtLogin::isEnabled());

  ASSERT_TRUE(VornLaunchAtLogin::setEnabled(false));
  EXPECT_FALSE(VornLaunchAtLogin::isEnabled());
  EXPECT_EQ(contentsOf(userFile), systemEntry + "Hidden=true\n");
  EXPECT_EQ(validationErrors(*validator, userFile), "");
  if (generator) {
    EXPECT_EQ(generatedService(*generator, configHomeDirectory(), configDirectories, "sorviktests"), "");
  }

  ASSERT_TRUE(VornLaunchAtLogin::setEnabled(true));
  EXPECT_TRUE(VornLaunchAtLogin::isEnabled());
  EXPECT_EQ(contentsOf(userFile), systemEntry);
  if (generator) {
    EXPECT_NE(generatedService(*generator, configHomeDirectory(), configDirectories, "sorviktests")
                  .find("--background"),
              std::string::npos);
  }
}

// Without a file of the user's, the first system folder holding the entry
// decides; enabling leaves an enabled system entry alone and otherwise
// writes the user's own copy of it, switched on.
TEST(VornLaunchAtLoginTest, SystemEntriesCountWhileTheUserHasNone) {
  TemporaryFolder folder;
  const auto program = folder / "bin/app";
  writeRecordingProgram(program, folder / "started");
  const std::string entry = "[Desktop Entry]\nType=Application\nName=Sample\nExec=\"" + program.string() + "\"\n";
  using Status = LoginItemService::Status;
  struct Case {
    const char* name;
    std::optional<std::string> first;   // in the first system folder
    std::optional<std::string> second;  // in the second
    Status status;
    std::optional<std::string> userFileAfterEnabling;
  };
  const Case cases[] = {
      {"NoEntryAnywhere", std::nullopt, std::nullopt, Status::notRegistered,
       entry + "X-GNOME-Autostart-enabled=true\n"},
      {"EnabledInTheSecond", std::nullopt, entry, Status::enabled, std::nullopt},
      {"SwitchedOffInTheFirst", entry + "X-GNOME-Autostart-enabled=false\n", entry, Status::requiresApproval,
       entry + "X-GNOME-Autostart-enabled=true\n"},
      {"HiddenInTheFirst", entry + "Hidden=true\n", entry, Status::notRegistered, entry},
  };
  int index = 0;
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const auto root = folder / ("case" + std::to_string(++index));
    if (each.first) {
      folder.writeFile(root / "first/sample.desktop", *each.first);
    }
    if (each.second) {
      folder.writeFile(root / "second/sample.desktop", *each.second);
    }
    XdgAutostartLoginItem item("Sample", program, root / "user", {root / "first", root / "second"});
    EXPECT_EQ(item.status(), each.status);
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), Status::enabled);
    if (each.userFileAfterEnabling) {
      EXPECT_EQ(contentsOf(item.desktopFile()), *each.userFileAfterEnabling);
    } else {
      EXPECT_FALSE(std::filesystem::exists(item.desktopFile()));
    }
    // Disabling always leaves a hidden file of the user's.
    ASSERT_TRUE(item.unregisterItem());
    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_EQ(DesktopEntryFile(contentsOf(item.desktopFile())).value("Hidden"), "true");
  }
}

// The user's entry may be a link to another entry (the application's menu
// entry, say). Switching never writes through it: the link is replaced by
// an entry of its own, and the file it led to stays as it was, so the menu
// keeps its launcher.
TEST(VornLaunchAtLoginTest, SwitchingReplacesALinkedEntryAndLeavesItsTarget) {
  TemporaryFolder folder;
  const auto program = folder / "bin/sorvik";
  const auto older = folder / "old/sorvik";
  writeRecordingProgram(program, folder / "started");
  writeRecordingProgram(older, folder / "started-old");
  const std::string head = "[Desktop Entry]\nType=Application\nName=Sorvik\nCategories=Utility;\n";
  const std::string ours = "Exec=" + *XdgAutostartLoginItem::execValue(program) + "\n";

  struct Case {
    const char* name;
    std::string menuEntry;  // what the link leads to
    bool enable;
    std::string userEntryAfter;
  };
  const Case cases[] = {
      {"SwitchedOff", head + ours, false, head + ours + "Hidden=true\n"},
      {"SwitchedOnWhereTheMenuEntryStartsAnother", head + "Exec=\"" + older.string() + "\"\n", true,
       head + ours},
      {"SwitchedOnWhereTheMenuEntryIsSwitchedOff", head + ours + "X-GNOME-Autostart-enabled=false\n", true,
       head + ours + "X-GNOME-Autostart-enabled=true\n"},
  };
  int index = 0;
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const auto root = folder / ("case" + std::to_string(++index));
    const auto menuEntry = folder.writeFile(root / "applications/sorvik.desktop", each.menuEntry);
    XdgAutostartLoginItem item("Sorvik", program, root / "autostart");
    std::filesystem::create_directories(item.desktopFile().parent_path());
    std::filesystem::create_symlink(menuEntry, item.desktopFile());

    ASSERT_TRUE(each.enable ? item.registerItem() : item.unregisterItem());
    EXPECT_EQ(contentsOf(menuEntry), each.menuEntry);
    EXPECT_FALSE(std::filesystem::is_symlink(item.desktopFile()));
    EXPECT_EQ(contentsOf(item.desktopFile()), each.userEntryAfter);
    EXPECT_EQ(item.status(), each.enable ? LoginItemService::Status::enabled : LoginItemService::Status::notRegistered);
  }
}

// The login entry is never readable by more than what it was made from. A
// link in its place is copied only where it plainly leads to an entry that
// everyone may read: one to a private file, or to a file that is no desktop
// entry, is refused with the reason, and nothing is written; the user's own
// private entry stays private, and the user's copy of a system entry is no
// more readable than that entry.
TEST(VornLaunchAtLoginTest, TheEntryIsNeverMoreReadableThanWhatItWasMadeFrom) {
  TemporaryFolder folder;
  const auto program = folder / "bin/sorvik";
  writeRecordingProgram(program, folder / "started");
  const std::string ours = "[Desktop Entry]\nType=Application\nName=Sorvik\nExec=" +
                           *XdgAutostartLoginItem::execValue(program) + "\n";
  const auto modeOf = [](const std::filesystem::path& file) {
    struct stat status {};
    EXPECT_EQ(::lstat(file.c_str(), &status), 0);
    return status.st_mode & 07777;
  };

  struct Refused {
    const char* name;
    std::string contents;
    mode_t mode;
    bool othersMayRead;  // refused as no entry, else as a private file
  };
  const Refused refused[] = {
      {"PrivateEntry", ours, 0600, false},
      {"PrivateKey", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n", 0600, false},
      {"NoEntry", "token=abc\n", 0644, true},
  };
  for (const Refused& test : refused) {
    SCOPED_TRACE(test.name);
    const auto target = folder.writeFile(std::string("files/") + test.name, test.contents);
    ASSERT_EQ(::chmod(target.c_str(), test.mode), 0);
    XdgAutostartLoginItem item("Sorvik", program, folder / test.name / "autostart");
    std::filesystem::create_directories(item.desktopFile().parent_path());
    std::filesystem::create_symlink(target, item.desktopFile());
    const std::string entry = item.desktopFile().string();
    const VornBilingualText reason =
        test.othersMayRead
            ? VornBilingualText(entry + " is a link to " + target.string() +
                                    ", which is not a desktop entry; the login entry is not written there.",
                                entry + ", bir masaüstü kaydı olmayan " + target.string() +
                                    " dosyasına bir bağlantı; oturum açılış kaydı oraya yazılmadı.")
            : VornBilingualText(entry + " is a link to " + target.string() +
                                    ", which others may not read; its contents are not copied, and the login entry "
                                    "is not written there.",
                                entry + ", başkalarının okuyamadığı " + target.string() +
                                    " dosyasına bir bağlantı; içeriği kopyalanmadı ve oturum açılış kaydı oraya "
                                    "yazılmadı.");
    EXPECT_FALSE(item.unregisterItem());
    EXPECT_EQ(item.refusal(), reason);
    EXPECT_FALSE(item.registerItem());
    EXPECT_EQ(item.refusal(), reason);
    EXPECT_TRUE(std::filesystem::is_symlink(item.desktopFile()));
    EXPECT_EQ(contentsOf(target), test.contents);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(item.desktopFile().parent_path()),
                            std::filesystem::directory_iterator()),
              1);
  }

  // The user's own private entry, switched both ways.
  XdgAutostartLoginItem own("Sorvik", program, folder / "own/autostart");
  folder.writeFile(own.desktopFile(), ours + "Hidden=true\n");
  ASSERT_EQ(::chmod(own.desktopFile().c_str(), 0600), 0);
  ASSERT_TRUE(own.registerItem());
  EXPECT_EQ(own.status(), LoginItemService::Status::enabled);
  EXPECT_EQ(modeOf(own.desktopFile()), 0600U);
  ASSERT_TRUE(own.unregisterItem());
  EXPECT_EQ(modeOf(own.desktopFile()), 0600U);

  // A system entry only its group may read, and a link to a menu entry
  // others may read but its group may not, on ways everyone may pass.
  const sorvik::testing::OpenToNobody open(folder.path());
  const auto system = folder.writeFile("system/autostart/sorvik.desktop", ours);
  ASSERT_EQ(::chmod(system.c_str(), 0640), 0);
  XdgAutostartLoginItem hiding("Sorvik", program, folder / "hiding/autostart", {system.parent_path()});
  ASSERT_EQ(hiding.status(), LoginItemService::Status::enabled);
  ASSERT_TRUE(hiding.unregisterItem());
  EXPECT_EQ(contentsOf(hiding.desktopFile()), ours + "Hidden=true\n");
  EXPECT_EQ(modeOf(hiding.desktopFile()), 0640U);
  EXPECT_EQ(modeOf(system), 0640U);

  const auto menuEntry = folder.writeFile("applications/sorvik.desktop", ours);
  ASSERT_EQ(::chmod(menuEntry.c_str(), 0604), 0);
  XdgAutostartLoginItem linked("Sorvik", program, folder / "linked/autostart");
  std::filesystem::create_directories(linked.desktopFile().parent_path());
  std::filesystem::create_symlink(menuEntry, linked.desktopFile());
  ASSERT_TRUE(linked.unregisterItem());
  EXPECT_FALSE(std::filesystem::is_symlink(linked.desktopFile()));
  EXPECT_EQ(modeOf(linked.desktopFile()), 0604U);
  EXPECT_EQ(contentsOf(menuEntry), ours);

  // A system entry everyone may read, in a folder only its owner may pass:
  // the user's copy is the user's alone.
  const auto closed = folder.writeFile("closed/autostart/sorvik.desktop", ours);
  ASSERT_EQ(::chmod(closed.parent_path().parent_path().c_str(), 0700), 0);
  XdgAutostartLoginItem copying("Sorvik", program, folder / "copying/autostart", {closed.parent_path()});
  ASSERT_TRUE(copying.unregisterItem());
  EXPECT_EQ(contentsOf(copying.desktopFile()), ours + "Hidden=true\n");
  EXPECT_EQ(modeOf(copying.desktopFile()), 0600U);
  EXPECT_EQ(modeOf(closed), 0644U);
}

// The autostart folder, or the configuration folder that holds it, may be a
// link: into the user's own dotfiles, where the entry is written as into
// the folder itself; to a folder of another user, or (for the superuser,
// whose every system folder is their own) out of the home folder to a
// system's, where it is not written at all, and the refusal says why in
// both languages.
TEST(VornLaunchAtLoginTest, TheEntryLandsThroughALinkOnlyInAFolderOfTheUsersOwn) {
  TemporaryFolder folder;
  const auto program = folder / "bin/sorvik";
  writeRecordingProgram(program, folder / "started");
  const auto home = folder.makeFolder("home");
  const ScopedEnvironment homeVariable("HOME", home.string());
  // Another user's configuration, and a system's autostart folder.
  const auto others = folder.makeFolder("other/.config");
  const std::string othersEntry = "[Desktop Entry]\nType=Application\nName=Sorvik\nExec=/usr/bin/true\n";
  folder.writeFile("other/.config/autostart/sorvik.desktop", othersEntry);
  for (const auto& path : {folder / "other", others, others / "autostart", others / "autostart/sorvik.desktop"}) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  const auto systemAutostart = folder.makeFolder("etc/xdg/autostart");
  const auto own = folder.makeFolder("home/dotfiles/config");
  folder.makeFolder("home/dotfiles/autostart");

  struct Case {
    const char* name;
    std::filesystem::path configLink;     // what "<case>/.config" links to, if it is a link
    std::filesystem::path autostartLink;  // what ".config/autostart" links to, if it is a link
    std::filesystem::path landsIn;        // where the entry is written; empty: refused
    std::string refusalNames;             // the link the refusal names
  };
  const std::vector<Case> cases{
      {"ConfigInTheDotfiles", own, {}, own / "autostart", {}},
      {"AutostartInTheDotfiles", {}, home / "dotfiles/autostart", home / "dotfiles/autostart", {}},
      {"ConfigOfAnotherUser", others, {}, {}, ".config"},
      {"AutostartOfAnotherUser", {}, others / "autostart", {}, "autostart"},
      {"AutostartOfTheSystem", {}, systemAutostart, {}, "autostart"},
      {"AutostartLeadingNowhere", {}, folder / "gone", {}, "autostart"},
  };
  int index = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto base = folder.makeFolder("home/case" + std::to_string(++index));
    const auto config = base / ".config";
    if (test.configLink.empty()) {
      std::filesystem::create_directory(config);
    } else {
      std::filesystem::create_directory_symlink(test.configLink, config);
    }
    if (!test.autostartLink.empty()) {
      std::filesystem::create_directory_symlink(test.autostartLink, config / "autostart");
    }
    XdgAutostartLoginItem item("Sorvik", program, config / "autostart");
    EXPECT_EQ(item.registerItem(), !test.landsIn.empty());
    const bool reachesTheOthers = test.configLink == others || test.autostartLink == others / "autostart";
    if (reachesTheOthers) {
      EXPECT_FALSE(item.unregisterItem());  // their entry is not hidden either
    }
    EXPECT_EQ(contentsOf(others / "autostart/sorvik.desktop"), othersEntry);
    EXPECT_FALSE(std::filesystem::exists(systemAutostart / "sorvik.desktop"));
    if (!test.landsIn.empty()) {
      EXPECT_TRUE(std::filesystem::is_regular_file(test.landsIn / "sorvik.desktop"));
      EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
      EXPECT_EQ(item.refusal(), std::nullopt);
      EXPECT_TRUE(item.unregisterItem());
      EXPECT_EQ(item.status(), LoginItemService::Status::notRegistered);
      std::filesystem::remove(test.landsIn / "sorvik.desktop");
      continue;
    }
    const std::optional<VornBilingualText> refusal = item.refusal();
    ASSERT_TRUE(refusal);
    const std::string named = (test.refusalNames == ".config" ? config : config / "autostart").string();
    EXPECT_NE(refusal->english.find(named), std::string::npos) << refusal->english;
    EXPECT_NE(refusal->turkish.find(named), std::string::npos) << refusal->turkish;
    EXPECT_NE(refusal->english, refusal->turkish);
  }
}

// For a user who is not the superuser, a folder of their own is theirs
// wherever it lies (dotfiles on another disk); the system's autostart
// folder is not.
TEST(VornLaunchAtLoginTest, AnUnprivilegedUsersOwnFolderCountsWhereverItLies) {
  TemporaryFolder folder;
  const auto home = folder.makeFolder("home");
  const auto elsewhere = folder.makeFolder("data/dotfiles/config");
  const auto systemAutostart = folder.makeFolder("etc/xdg/autostart");
  ::chmod(systemAutostart.c_str(), 0777);  // refused for whose it is, not for its mode
  for (const auto& path : {home, folder / "data", folder / "data/dotfiles", elsewhere}) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  const ScopedEnvironment homeVariable("HOME", home.string());
  const sorvik::testing::ActingAsNobody nobody(folder.path());
  ASSERT_TRUE(nobody.holds()) << nobody.error();

  ASSERT_EQ(::mkdir((home / "a").c_str(), 0700), 0);
  std::filesystem::create_directory_symlink(elsewhere, home / "a/.config");
  XdgAutostartLoginItem own("Sorvik", "/opt/sorvik/sorvik", home / "a/.config/autostart");
  EXPECT_TRUE(own.registerItem());
  EXPECT_TRUE(std::filesystem::is_regular_file(elsewhere / "autostart/sorvik.desktop"));

  ASSERT_EQ(::mkdir((home / "b").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((home / "b/.config").c_str(), 0700), 0);
  std::filesystem::create_directory_symlink(systemAutostart, home / "b/.config/autostart");
  XdgAutostartLoginItem system("Sorvik", "/opt/sorvik/sorvik", home / "b/.config/autostart");
  EXPECT_FALSE(system.registerItem());
  EXPECT_FALSE(std::filesystem::exists(systemAutostart / "sorvik.desktop"));
  ASSERT_TRUE(system.refusal());
  EXPECT_NE(system.refusal()->english.find("belongs to another user"), std::string::npos) << system.refusal()->english;
}

// A TryExec naming another program that is there (the version before an
// upgrade) reads as an entry of another program, as an Exec naming it does:
// the entry stops once that program goes, so it is not "enabled".
TEST(VornLaunchAtLoginTest, ATryExecOfAnotherPresentProgramIsNotEnabled) {
  TemporaryFolder folder;
  const auto program = folder / "bin/sorvik-1.1";
  const auto older = folder / "bin/sorvik-1.0";
  writeRecordingProgram(program, folder / "started");
  writeRecordingProgram(older, folder / "started-old");
  const std::string head = "[Desktop Entry]\nType=Application\nName=Sorvik\n";
  const std::string ours = "Exec=" + *XdgAutostartLoginItem::execValue(program) + "\n";
  XdgAutostartLoginItem item("Sorvik", program, folder / "autostart");
  ASSERT_FALSE(writeFileAtomically(item.desktopFile(), head + "TryExec=" + older.string() + "\n" + ours));
  EXPECT_EQ(item.status(), LoginItemService::Status::startsAnotherProgram);
  EXPECT_EQ(item.startedProgram(), older);
  EXPECT_FALSE(VornLaunchAtLogin::isEnabled(item));
  // An Exec of another program names that one, whatever TryExec says.
  const auto third = folder / "bin/sorvik-0.9";
  writeRecordingProgram(third, folder / "started-third");
  ASSERT_FALSE(writeFileAtomically(item.desktopFile(), head + "TryExec=" + older.string() + "\nExec=\"" +
                                                         third.string() + "\"\n"));
  EXPECT_EQ(item.status(), LoginItemService::Status::startsAnotherProgram);
  EXPECT_EQ(item.startedProgram(), third);
  // Switching on makes both name this program.
  ASSERT_TRUE(item.registerItem());
  EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
  EXPECT_EQ(item.startedProgram(), program);
}

TEST(VornPermissionCenterTest, KindsAndTheirPanels) {
  EXPECT_EQ(allSystemPermissionKinds,
            (std::array{VornSystemPermissionKind::accessibility, VornSystemPermissionKind::screenRecording,
                        VornSystemPermissionKind::systemAudio}));
  EXPECT_EQ(systemPermissionKindFromRawValue("screenRecording"), VornSystemPermissionKind::screenRecording);
  EXPECT_EQ(systemPermissionKindFromRawValue("Accessibility"), std::nullopt);
  EXPECT_EQ(settingsURL(VornSystemPermissionKind::screenRecording),
            "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");
  EXPECT_EQ(settingsPanel(VornSystemPermissionKind::accessibility), "universal-access");
}

TEST(VornPermissionCenterTest, GrantsFollowTheSession) {
  {
    ScopedEnvironment display("DISPLAY", ":0");
    ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnvironment type("XDG_SESSION_TYPE", "x11");
    EXPECT_TRUE(VornPermissionCenter::isAccessibilityGranted(true));
    EXPECT_TRUE(VornPermissionCenter::isScreenRecordingGranted());
  }
  {
    ScopedEnvironment display("DISPLAY", ":0");
    ScopedEnvironment wayland("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_FALSE(VornPermissionCenter::isAccessibilityGranted());
    EXPECT_FALSE(VornPermissionCenter::isScreenRecordingGranted());
  }
  {
    ScopedEnvironment display("DISPLAY", std::nullopt);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnvironment type("XDG_SESSION_TYPE", std::nullopt);
    EXPECT_FALSE(VornPermissionCenter::isAccessibilityGranted());
  }
}

}  // namespace
}  // namespace vorn
