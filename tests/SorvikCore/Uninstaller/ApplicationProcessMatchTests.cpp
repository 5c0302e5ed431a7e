// Which processes are an application's: real processes this test starts
// (copies of sleep under the names and in the places that matter) read back
// from /proc, and the Flatpak sandbox from a stand-in for /proc. Nothing is
// signalled here but the test's own children, when they are ended.

#include "SorvikCore/Uninstaller/ApplicationProcessMatch.h"

#include "SorvikCore/SystemJunk/RunningPrograms.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include "AppFixtures.h"
#include "support/SleepingPrograms.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

namespace sorvik {
namespace {

using namespace sorvik::testing;
using Role = ApplicationProcessMatch::Role;

RunningPrograms::UserProcess readBack(pid_t pid) {
  const std::optional<RunningPrograms::UserProcess> process = RunningPrograms::readProcess("/proc", pid, ::getuid());
  EXPECT_TRUE(process.has_value()) << pid;
  return process.value_or(RunningPrograms::UserProcess{});
}

// An AppImage named after a common program ("python3-…") is matched by its
// image and its mount, never by the name: a "python3" script elsewhere, and
// a shell the application started (it inherits the runtime's environment
// but runs a program of its own), are not the application's.
TEST(ApplicationProcessMatchTest, ProcessesAreJudgedByWhatTheyRunNeverByName) {
  TemporaryFolder folder;
  SleepingPrograms programs(folder);
  const auto image = programs.install("Applications/python3-3.12.1-x86_64.AppImage");
  const auto inImage = programs.install("tmp/.mount_python3Ab12/usr/bin/python3");
  const auto script = programs.install("scripts/python3");
  const auto shell = programs.install("bin/sh");
  const auto studio = programs.install("opt/studio/bin/studio");
  const std::string mount = (folder / "tmp/.mount_python3Ab12").string();
  const std::vector<std::string> fromImage{"APPIMAGE=" + image.string(), "APPDIR=" + mount};

  const RunningPrograms::UserProcess runtime = readBack(programs.start(image));
  const RunningPrograms::UserProcess application = readBack(programs.start(inImage, fromImage));
  const RunningPrograms::UserProcess unrelated = readBack(programs.start(script));
  const RunningPrograms::UserProcess startedShell = readBack(programs.start(shell, fromImage));
  const RunningPrograms::UserProcess program = readBack(programs.start(studio));
  // Each goes by the name "python3" or runs what its name says.
  EXPECT_TRUE(application.identifiers.contains("python3"));
  EXPECT_TRUE(unrelated.identifiers.contains("python3"));
  EXPECT_EQ(application.appImage, vorn::realPath(image.string()));
  EXPECT_EQ(startedShell.appImage, "");
  EXPECT_EQ(unrelated.executable, vorn::realPath(script.string()));

  struct Case {
    const char* name;
    ApplicationProcessMatch match;
    std::vector<Role> roles;  // of runtime, application, unrelated, startedShell, program
  };
  const Case cases[] = {
      {"the AppImage", ApplicationProcessMatch(image.string(), InstalledAppKind::appImage, "python3"),
       {Role::runtime, Role::application, Role::none, Role::none, Role::none}},
      {"a program's own folder", ApplicationProcessMatch((folder / "opt/studio").string(),
                                                          InstalledAppKind::desktopEntry, "studio"),
       {Role::none, Role::none, Role::none, Role::none, Role::application}},
      {"a program file", ApplicationProcessMatch(script.string(), InstalledAppKind::desktopEntry, "python3"),
       {Role::none, Role::none, Role::application, Role::none, Role::none}},
      // A Flatpak application of that name has no sandbox here.
      {"a Flatpak application", ApplicationProcessMatch((folder / "flatpak/app/python3").string(),
                                                         InstalledAppKind::flatpak, "python3"),
       {Role::none, Role::none, Role::none, Role::none, Role::none}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::vector<RunningPrograms::UserProcess> processes{runtime, application, unrelated, startedShell, program};
    for (size_t index = 0; index < processes.size(); ++index) {
      EXPECT_EQ(test.match.roleOf(processes[index]), test.roles[index]) << index;
    }
  }
}

// The application's location may be spelt through a link; a program that
// was replaced while it runs (an update) is still the application's by the
// path it had; a folder merely beside the application's is not it.
TEST(ApplicationProcessMatchTest, LinksAndReplacedProgramsAreFollowed) {
  TemporaryFolder folder;
  SleepingPrograms programs(folder);
  const auto helper = programs.install("opt/studio/bin/helper");
  const auto beside = programs.install("opt/studio-old/bin/studio");
  folder.makeFolder("Links");
  std::filesystem::create_directory_symlink(folder / "opt/studio", folder / "Links/studio");
  const pid_t running = programs.start(helper);
  const pid_t besideRunning = programs.start(beside);
  // The update: a new file takes the old one's name.
  std::filesystem::remove(helper);
  programs.install("opt/studio/bin/helper");

  const RunningPrograms::UserProcess replaced = readBack(running);
  EXPECT_EQ(replaced.executable, vorn::realPath((folder / "opt/studio/bin/helper").string()));
  for (const std::filesystem::path& location : {folder / "opt/studio", folder / "Links/studio"}) {
    const ApplicationProcessMatch match(location.string(), InstalledAppKind::desktopEntry, "studio");
    EXPECT_EQ(match.roleOf(replaced), Role::application) << location;
    EXPECT_EQ(match.roleOf(readBack(besideRunning)), Role::none) << location;
  }
}

// A script that sleeps as long as its first argument says, under its
// interpreter (the process stays the interpreter's: no exec of the last
// command).
std::filesystem::path writeScript(const std::filesystem::path& path, const std::string& interpreterLine) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << interpreterLine << "\nsleep \"$1\"\nexit 0\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// Reads the process back once it runs `program` (env replaces itself by the
// program it starts a moment after the start returned). The kernel names
// the new executable before it lays out the new arguments: a process seen
// in between runs the program with no arguments yet, and is read again.
RunningPrograms::UserProcess readBackRunning(pid_t pid, const std::string& program) {
  while (true) {
    RunningPrograms::UserProcess process = readBack(pid);
    const bool started = process.executable == program && !process.leadingArguments.empty();
    if (started || process.pid == 0 || !SleepingPrograms::hasNotEnded(pid)) {
      return process;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// An application whose program is a script runs as the script's
// interpreter: a process is the application's when it runs that very
// interpreter (a copy of the same shell is another program) and was handed
// the script's path where the kernel puts it (after the interpreter, or
// after the "#!" line's one argument), through a link or not. Another file
// with the same text, a script handed this one's path as its own argument,
// and the interpreter's name are nothing.
TEST(ApplicationProcessMatchTest, AScriptIsMatchedByItsInterpreterAndItsPathNeverByName) {
  TemporaryFolder folder;
  SleepingPrograms programs(folder);
  const std::filesystem::path tool = folder / "opt/tool";
  const auto script = writeScript(tool / "tool", "#!/bin/sh");
  const auto strict = writeScript(tool / "tool-strict", "#!/bin/sh -e");
  const auto throughEnv = writeScript(tool / "tool-env", "#!/usr/bin/env sh");
  const auto sameText = writeScript(folder / "elsewhere/tool", "#!/bin/sh");
  const auto other = writeScript(folder / "elsewhere/other", "#!/bin/sh");
  folder.makeFolder("links");
  std::filesystem::create_symlink(script, folder / "links/tool");
  const auto shellCopy = folder / "bin/sh";
  std::filesystem::create_directories(shellCopy.parent_path());
  std::filesystem::copy_file(vorn::realPath("/bin/sh").value(), shellCopy);
  std::filesystem::permissions(shellCopy, std::filesystem::perms::owner_all);
  const std::string shell = vorn::realPath("/bin/sh").value();

  const std::vector<RunningPrograms::UserProcess> processes{
      readBack(programs.start(script)),
      readBack(programs.start(folder / "links/tool")),
      readBack(programs.start(strict)),
      readBackRunning(programs.start(throughEnv), shell),
      readBack(programs.start(sameText)),
      readBack(programs.startWith("/bin/sh", {other.string(), script.string()})),
      readBack(programs.startWith("/bin/sh", {other.string(), strict.string()})),
      readBack(programs.startWith(shellCopy, {script.string(), "600"})),
  };
  EXPECT_EQ(processes[0].executable, shell);
  EXPECT_EQ(processes[0].name, "tool");
  EXPECT_EQ(processes[3].executable, shell) << "env started the shell";
  EXPECT_EQ(processes[3].leadingArguments.at(1), throughEnv.string());

  struct Case {
    const char* name;
    ApplicationProcessMatch match;
    std::vector<Role> roles;  // of the processes above, in their order
  };
  const Role yes = Role::application;
  const Role no = Role::none;
  const Case cases[] = {
      {"the script", ApplicationProcessMatch(script.string(), InstalledAppKind::desktopEntry, "tool"),
       {yes, yes, no, no, no, no, no, no}},
      {"the script through a link", ApplicationProcessMatch((folder / "links/tool").string(),
                                                            InstalledAppKind::desktopEntry, "tool"),
       {yes, yes, no, no, no, no, no, no}},
      {"the script with an argument", ApplicationProcessMatch(strict.string(), InstalledAppKind::desktopEntry, "tool"),
       {no, no, yes, no, no, no, no, no}},
      {"the scripts' own folder", ApplicationProcessMatch(tool.string(), InstalledAppKind::desktopEntry, "tool"),
       {yes, yes, yes, yes, no, no, no, no}},
      {"a program of the same name", ApplicationProcessMatch((folder / "other/tool").string(),
                                                             InstalledAppKind::desktopEntry, "tool"),
       {no, no, no, no, no, no, no, no}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    for (size_t index = 0; index < processes.size(); ++index) {
      EXPECT_EQ(test.match.roleOf(processes[index]), test.roles[index]) << index;
    }
  }
}

// A "#!" line through env with options reads as env reads its one argument:
// "-S" splits it, the variables are passed over, and the program env starts
// is handed the words after it, then the script. Handed other words first,
// or the script elsewhere, the same program is another script's.
TEST(ApplicationProcessMatchTest, AScriptThroughEnvsOptionsIsMatchedByTheProgramEnvStarts) {
  TemporaryFolder folder;
  SleepingPrograms programs(folder);
  const std::filesystem::path tool = folder / "opt/tool";
  const auto split = writeScript(tool / "tool-split", "#!/usr/bin/env -S A=1 sh -e");
  const auto bare = writeScript(tool / "tool-bare", "#!/usr/bin/env -S sh");
  const std::string shell = vorn::realPath("/bin/sh").value();
  const RunningPrograms::UserProcess splitRunning = readBackRunning(programs.start(split), shell);
  const RunningPrograms::UserProcess bareRunning = readBackRunning(programs.start(bare), shell);
  ASSERT_EQ(splitRunning.executable, shell) << "env started the shell";
  ASSERT_EQ(splitRunning.leadingArguments.at(2), split.string());

  const ApplicationProcessMatch splitMatch(split.string(), InstalledAppKind::desktopEntry, "tool");
  const ApplicationProcessMatch bareMatch(bare.string(), InstalledAppKind::desktopEntry, "tool");
  EXPECT_EQ(splitMatch.roleOf(splitRunning), Role::application);
  EXPECT_EQ(bareMatch.roleOf(bareRunning), Role::application);
  EXPECT_EQ(splitMatch.roleOf(bareRunning), Role::none);
  EXPECT_EQ(bareMatch.roleOf(splitRunning), Role::none);
  EXPECT_EQ(splitMatch.roleOf(readBack(programs.startWith("/bin/sh", {"-x", split.string(), "600"}))), Role::none);
  EXPECT_EQ(bareMatch.roleOf(readBack(programs.startWith("/bin/sh", {"-e", bare.string(), "600"}))), Role::none);
}

// The catalogue marks an application running by the same judgement: the
// AppImage called "python3-…" is not running while only a "python3" runs.
TEST(ApplicationProcessMatchTest, TheCatalogueMarksRunningByTheSameMatch) {
  TemporaryFolder folder;
  SleepingPrograms programs(folder);
  const std::string home = folder.makeFolder("home").string();
  LinuxApplicationFolders folders = LinuxApplicationFolders::defaults(home);
  folders.systemDataFolders = {};
  folders.systemFlatpakInstallations = {};
  folder.writeFile("home/Applications/python3-3.12.1-x86_64.AppImage", elfHeader(EM_X86_64));
  const auto tool = programs.install("home/Applications/Tool-2.0-x86_64.AppImage");
  programs.start(programs.install("scripts/python3"));
  programs.start(tool);
  const InstalledAppCatalogScanner scanner(AppLocationProfile::linuxHome(home, folders), 2);

  const std::vector<InstalledAppInfo> apps =
      scanner.scanInstalledApps(RunningPrograms::runningProcesses("/proc", ::getuid()));
  std::map<std::string, bool> running;
  for (const InstalledAppInfo& app : apps) {
    running[app.name] = app.isRunning;
  }
  EXPECT_EQ(running, (std::map<std::string, bool>{{"python3", false}, {"Tool", true}}));
}

// A Flatpak instance's sandbox, from a stand-in for /proc: the instance's
// ".flatpak-info" at the sandbox's root names the application and the
// deployment it runs, which must lie in the application's folder (the same
// application may be installed for the system and for the user); without
// it, the instance's scope names the application.
TEST(ApplicationProcessMatchTest, FlatpakProcessesAreThoseOfTheApplicationsSandbox) {
  TemporaryFolder folder;
  const auto system = folder / "var/lib/flatpak/app/org.example.Viewer";
  const auto user = folder / "home/.local/share/flatpak/app/org.example.Viewer";
  const auto info = [&](const std::filesystem::path& installation) {
    return "[Application]\nname=org.example.Viewer\nruntime=runtime/org.example.Platform/x86_64/1\n\n"
           "[Instance]\ninstance-id=1234\napp-path=" +
           (installation / "x86_64/stable/0123abcd/files").string() + "\n";
  };
  folder.writeFile("sandboxes/system/.flatpak-info", info(system));
  folder.writeFile("sandboxes/user/.flatpak-info", info(user));
  folder.writeFile("sandboxes/other/.flatpak-info", "[Application]\nname=org.example.Other\n");
  folder.writeFile("proc/100/comm", "viewer\n");
  std::filesystem::create_directory_symlink(folder / "sandboxes/system", folder / "proc/100/root");
  folder.writeFile("proc/200/comm", "viewer\n");
  std::filesystem::create_directory_symlink(folder / "sandboxes/user", folder / "proc/200/root");
  folder.writeFile("proc/300/comm", "viewer\n");
  std::filesystem::create_directory_symlink(folder / "sandboxes/other", folder / "proc/300/root");
  folder.writeFile("proc/400/comm", "viewer\n");
  folder.writeFile("proc/400/cgroup", "0::/user.slice/user@0.service/app.slice/app-flatpak-org.example.Viewer-77.scope\n");
  folder.writeFile("proc/500/comm", "org.example.Viewer\n");  // only the name

  struct stat owner {};
  ASSERT_EQ(::lstat((folder / "proc/100").c_str(), &owner), 0);
  std::map<pid_t, RunningPrograms::UserProcess> processes;
  for (const RunningPrograms::UserProcess& process :
       RunningPrograms::runningProcesses((folder / "proc").string(), owner.st_uid)) {
    processes[process.pid] = process;
  }
  ASSERT_EQ(processes.size(), 5u);
  EXPECT_EQ(processes[100].flatpakFiles, (system / "x86_64/stable/0123abcd/files").string());
  EXPECT_EQ(processes[400].flatpakApplication, "org.example.Viewer");
  EXPECT_EQ(processes[400].flatpakFiles, "");

  const ApplicationProcessMatch systemViewer(system.string(), InstalledAppKind::flatpak, "org.example.viewer");
  const ApplicationProcessMatch userViewer(user.string(), InstalledAppKind::flatpak, "org.example.Viewer");
  const std::map<pid_t, std::pair<Role, Role>> expected{
      {100, {Role::application, Role::none}}, {200, {Role::none, Role::application}},
      {300, {Role::none, Role::none}},        {400, {Role::application, Role::application}},
      {500, {Role::none, Role::none}},
  };
  for (const auto& [pid, roles] : expected) {
    EXPECT_EQ(systemViewer.roleOf(processes[pid]), roles.first) << pid;
    EXPECT_EQ(userViewer.roleOf(processes[pid]), roles.second) << pid;
  }
  // An application of another kind is never matched by a sandbox, nor one
  // without an identifier.
  EXPECT_EQ(ApplicationProcessMatch(system.string(), InstalledAppKind::flatpak, " ").roleOf(processes[400]), Role::none);
  EXPECT_EQ(ApplicationProcessMatch(system.string(), InstalledAppKind::appImage, "org.example.Viewer")
                .roleOf(processes[100]),
            Role::none);
}

}  // namespace
}  // namespace sorvik
