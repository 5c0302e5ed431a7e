/*
 * Checks the readers that turn Linux application formats into names, versions and programs:
 * AppImage file names, desktop entries, Flatpak deployments and the folders Flatpak installs into.
 * Most tests run a table of inputs through one parser and compare the result, with an empty
 * optional standing for a value that could not be read. The Flatpak test reads deployments written
 * into a temporary folder. The folder test sets environment variables, builds the folders from
 * them and follows these into a location profile, so there the variables must be in place first.
 */
#include "SorvikCore/Uninstaller/AppImageName.h"
#include "SorvikCore/Uninstaller/AppLocationProfile.h"
#include "SorvikCore/Uninstaller/DesktopEntry.h"
#include "SorvikCore/Uninstaller/FlatpakApplication.h"

#include "AppFixtures.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sorvik {
namespace {

// The ending, a trailing architecture and then a version are taken off, and what is left is the
// name: "kdenlive-23.08.4-x86_64.AppImage" gives "kdenlive" and "23.08.4". An underscore separates
// as a hyphen does, and the "v" of "v2.0" is dropped. "Some-Tool" keeps its hyphen because no
// version follows it, and "-1.0" stays whole because splitting it would leave an empty name.
TEST(AppImageNameTest, NameAndVersionFromTheFileName) {
  struct Case {
    const char* fileName;
    const char* name;
    std::optional<std::string> version;
  } cases[] = {
      {"Obsidian-1.4.16.AppImage", "Obsidian", "1.4.16"},
      {"kdenlive-23.08.4-x86_64.AppImage", "kdenlive", "23.08.4"},
      {"balenaEtcher-1.18.11-x64.AppImage", "balenaEtcher", "1.18.11"},
      {"Tool_v2.0_amd64.appimage", "Tool", "2.0"},
      {"nvim.appimage", "nvim", std::nullopt},
      {"Some-Tool-x86_64.AppImage", "Some-Tool", std::nullopt},
      {"Joplin-2", "Joplin", "2"},
      {"-1.0.AppImage", "-1.0", std::nullopt},
  };
  for (const Case& test : cases) {
    const AppImageName parsed = AppImageName::parse(test.fileName);
    EXPECT_EQ(parsed.name, test.name) << test.fileName;
    EXPECT_EQ(parsed.version, test.version) << test.fileName;
  }
  // The ending counts in any case, but it needs a name before it and must come last.
  EXPECT_TRUE(AppImageName::isAppImageFileName("Tool.APPIMAGE"));
  EXPECT_FALSE(AppImageName::isAppImageFileName(".AppImage"));
  EXPECT_FALSE(AppImageName::isAppImageFileName("Tool.AppImage.2"));
}

TEST(DesktopEntryTest, ReadsTheEntryGroupAndTheProgramExecStarts) {
  // Two layers of escaping are undone in turn. The file holds two backslashes before the inner
  // quote; reading the value makes them one, and reading the quoted argument then turns backslash
  // and quote into a plain quote. The translated name and the keys of the later action group must
  // not replace the entry's own.
  const auto entry = DesktopEntry::parse(
      "# comment\n[Desktop Entry]\nType = Application\nName=Photo Tool\nName[tr]=Foto Aracı\n"
      "Exec=\"/home/u/My Apps/photo\\\\\"tool\" --open %f\nX-AppImage-Version=1.2\n"
      "[Desktop Action new]\nName=New Window\nExec=/usr/bin/other\n");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, "Photo Tool");
  EXPECT_EQ(entry->type, "Application");
  EXPECT_EQ(entry->program(), "/home/u/My Apps/photo\"tool");
  EXPECT_EQ(entry->appImageVersion, "1.2");
  EXPECT_TRUE(entry->isShownApplication());

  // A leading "env" is looked through to the program it starts, so its options and assignments are
  // skipped. "-u" also takes the next word, or "VAR" would pass for the program, and the text
  // after "-S" is split into arguments again.
  struct Case {
    const char* exec;
    std::optional<std::string> program;
  } cases[] = {
      {"/opt/tool/run %U", "/opt/tool/run"},
      {"env LANG=C GDK_SCALE=2 /home/u/bin/tool", "/home/u/bin/tool"},
      {"env -u VAR NAME=value /home/u/bin/tool --x", "/home/u/bin/tool"},
      {"/usr/bin/env -i --chdir=/tmp /home/u/bin/tool", "/home/u/bin/tool"},
      {"env -S \"NAME=value /home/u/bin/tool --x\"", "/home/u/bin/tool"},
      {"env -x /home/u/bin/tool", std::nullopt},  // an option env has not
      {"env", std::nullopt},
      {"tool --flag", "tool"},
      {"\"/unbalanced", std::nullopt},
      {"", std::nullopt},
      {"/home/u/a\\sb", "/home/u/a"},  // "\\s" is a blank, which separates arguments
  };
  for (const Case& test : cases) {
    const auto parsed = DesktopEntry::parse(std::string("[Desktop Entry]\nExec=") + test.exec + "\n");
    // An empty or unbalanced Exec does not spoil the entry: it still parses, and just its program
    // is missing.
    ASSERT_TRUE(parsed.has_value()) << test.exec;
    EXPECT_EQ(parsed->program(), test.program) << test.exec;
  }

  EXPECT_FALSE(DesktopEntry::parse("[Desktop Action x]\nName=y\n").has_value());
  // Each of these three entries has a single reason not to be shown, so every condition is tested
  // by itself.
  EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Application\nNoDisplay=true\n")->isShownApplication());
  EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Application\nHidden=true\n")->isShownApplication());
  EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Link\n")->isShownApplication());
}

TEST(FlatpakApplicationTest, ReadsTheActiveDeployment) {
  testing::TemporaryFolder folder;
  const auto app = testing::writeFlatpak(folder, "flatpak", {"org.example.Viewer", "Image Viewer", "3.2.1", "aarch64"});
  const auto read = FlatpakApplication::read(app.string());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->identifier, "org.example.Viewer");
  EXPECT_EQ(read->name, "Image Viewer");
  EXPECT_EQ(read->version, "3.2.1");
  EXPECT_EQ(read->machine, "aarch64");

  // Without a name the last label of the identifier serves, and without a version a dash does.
  const auto bare = testing::writeFlatpak(folder, "flatpak", {"org.example.Bare", "", std::nullopt});
  EXPECT_EQ(FlatpakApplication::read(bare.string())->name, "Bare");
  EXPECT_EQ(FlatpakApplication::read(bare.string())->version, "—");

  struct Case {
    const char* metadata;
    // Whether the metadata yields an identifier: it needs an application group and a name that is
    // neither blank nor a path climbing out of its folder.
    bool named;
  } cases[] = {
      {"[Application]\nname=org.example.Tool\n", true},
      {"[Runtime]\nname=org.example.Platform\n", false},
      {"[Application]\nname=  \n", false},
      {"[Application]\nname=../../etc\n", false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(FlatpakApplication::fromMetadata(folder.path().string(), test.metadata).has_value(), test.named)
        << test.metadata;
  }

  // Either kind of quote, line breaks between attributes and blanks around the version are
  // accepted, and the closing tags are not needed.
  EXPECT_EQ(firstReleaseVersion("<releases><release date='x' version='2.0'/></releases>"), "2.0");
  EXPECT_EQ(firstReleaseVersion("<releases>\n<release\n  version=\"1.0 \">"), "1.0");
  EXPECT_EQ(firstReleaseVersion("<releases></releases>"), std::nullopt);
}

}  // namespace
}  // namespace sorvik

namespace sorvik {
namespace {

using testing::ScopedEnvironment;
using testing::TemporaryFolder;

// Flatpak takes the system installation's place, its configuration folder
// (with the further installations its "installations.d" names) and the
// user's installation from its own variables when they are set: so do the
// folders of the running system's own home. An empty or relative value is
// none (Flatpak would take it from wherever it was started), and another
// home keeps the usual places.
TEST(LinuxApplicationFoldersTest, FlatpaksOwnVariablesPlaceItsInstallations) {
  TemporaryFolder folder;
  folder.writeFile("etc/installations.d/card.conf",
                   "[Installation \"card\"]\nPath=" + (folder / "card").string() + "\n");
  // The variables apply to the running user's own home, so the test has to ask for that one and
  // not for a temporary folder.
  const std::string home = vorn::homeDirectory().string();
  const std::string dataHome = vorn::dataHomeDirectory().string();
  struct Case {
    const char* name;
    // No value means the variable is unset, which is a different case from one set to an empty
    // string.
    std::optional<std::string> system, configuration, user;
    std::vector<std::string> installations;  // "<installation>/app" of the profile, in order
  };
  const std::string at = folder.path().string();
  const std::vector<Case> cases{
      {"Unset", std::nullopt, std::nullopt, std::nullopt, {"/var/lib/flatpak/app", dataHome + "/flatpak/app"}},
      {"Set", at + "/sys", at + "/etc", at + "/user", {at + "/sys/app", at + "/card/app", at + "/user/app"}},
      {"EmptyOrRelative", "", "etc", "user", {"/var/lib/flatpak/app", dataHome + "/flatpak/app"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // These three must outlive the calls below, which read the variables.
    const ScopedEnvironment system("FLATPAK_SYSTEM_DIR", test.system);
    const ScopedEnvironment configuration("FLATPAK_CONFIG_DIR", test.configuration);
    const ScopedEnvironment user("FLATPAK_USER_DIR", test.user);
    LinuxApplicationFolders folders = LinuxApplicationFolders::forHome(home);
    // A relative value such as "etc" counts as none, so that case expects the usual folder just as
    // the unset one does.
    if (!test.configuration || !test.configuration->starts_with('/')) {
      // The real system's further installations are not the test's.
      EXPECT_EQ(folders.flatpakInstallationsConfigFolder, "/etc/flatpak/installations.d");
      folders.flatpakInstallationsConfigFolder.clear();
    }
    EXPECT_EQ(AppLocationProfile::linuxHome(home, folders).flatpakApplicationFolders, test.installations);

    // The variables are still set here, so the "Set" case shows that they do not reach another
    // home.
    const LinuxApplicationFolders another = LinuxApplicationFolders::forHome(at + "/another");
    EXPECT_EQ(another.systemFlatpakInstallations, std::vector<std::string>{"/var/lib/flatpak"});
    EXPECT_EQ(another.flatpakInstallationsConfigFolder, "/etc/flatpak/installations.d");
    EXPECT_EQ(another.userFlatpakInstallation, "");
  }
}

}  // namespace
}  // namespace sorvik
