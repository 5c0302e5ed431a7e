#include "VornKit/System/VornLaunchAtLogin.h"
#include "VornKit/System/VornPermissionCenter.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/Utilities/FileText.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;

TEST(VornLaunchAtLoginTest, RegistersTheRunningApplicationInAutostart) {
  const auto file = configHomeDirectory() / "autostart/sorviktests.desktop";
  EXPECT_FALSE(VornLaunchAtLogin::isEnabled());
  ASSERT_TRUE(VornLaunchAtLogin::setEnabled(true));
  EXPECT_TRUE(VornLaunchAtLogin::isEnabled());
  const std::string contents = contentsOf(file);
  EXPECT_NE(contents.find("[Desktop Entry]\nType=Application\nName=SorvikTests\n"), std::string::npos);
  EXPECT_NE(contents.find("Exec=\"" + std::filesystem::read_symlink("/proc/self/exe").string() + "\"\n"),
            std::string::npos)
      << contents;
  ASSERT_TRUE(VornLaunchAtLogin::setEnabled(false));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(VornLaunchAtLogin::isEnabled());
  EXPECT_TRUE(VornLaunchAtLogin::setEnabled(false));  // already off
}

TEST(VornLaunchAtLoginTest, OnlyAnEnabledEntryCounts) {
  TemporaryFolder folder;
  const auto program = folder.writeFile("bin/app", "");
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
  const ScopedEnvironment path("PATH", (folder / "nothing").string() + ":" + (folder / "bin").string());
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
  EXPECT_EQ(XdgAutostartLoginItem::execValue("/opt/My App/bin/app"), "\"/opt/My App/bin/app\"");
  EXPECT_EQ(XdgAutostartLoginItem::execValue("/opt/a$b`c\"d\\e%f"), R"("/opt/a\\$b\\`c\\"d\\\\e%%f")");
  EXPECT_EQ(XdgAutostartLoginItem::execValue("/opt/line\nExec=evil"), std::nullopt);
  EXPECT_EQ(XdgAutostartLoginItem::execValue("relative/app"), std::nullopt);
  EXPECT_EQ(XdgAutostartLoginItem::execValue("/opt/\xFF"), std::nullopt);

  // A program whose path needs escapes still reads back as enabled.
  TemporaryFolder folder;
  for (const std::string name : {"odd $ name%", "q\"uote", "back\\slash", "tick`x", "tab\tx", "%%double",
                                 "semi;colon", "apos'x", "eq=x", " lead", "\\t"}) {
    SCOPED_TRACE(name);
    const auto program = folder.writeFile(name + "/app", "");
    XdgAutostartLoginItem item("Odd", program, folder / "autostart");
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItemService::Status::enabled) << contentsOf(item.desktopFile());
  }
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
