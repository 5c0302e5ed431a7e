#include "SorvikCore/Uninstaller/AppImageName.h"
#include "SorvikCore/Uninstaller/DesktopEntry.h"
#include "SorvikCore/Uninstaller/FlatpakApplication.h"

#include "AppFixtures.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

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
  EXPECT_TRUE(AppImageName::isAppImageFileName("Tool.APPIMAGE"));
  EXPECT_FALSE(AppImageName::isAppImageFileName(".AppImage"));
  EXPECT_FALSE(AppImageName::isAppImageFileName("Tool.AppImage.2"));
}

TEST(DesktopEntryTest, ReadsTheEntryGroupAndTheProgramExecStarts) {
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

  struct Case {
    const char* exec;
    std::optional<std::string> program;
  } cases[] = {
      {"/opt/tool/run %U", "/opt/tool/run"},
      {"env LANG=C GDK_SCALE=2 /home/u/bin/tool", "/home/u/bin/tool"},
      {"env", std::nullopt},
      {"tool --flag", "tool"},
      {"\"/unbalanced", std::nullopt},
      {"", std::nullopt},
      {"/home/u/a\\sb", "/home/u/a"},  // "\\s" is a blank, which separates arguments
  };
  for (const Case& test : cases) {
    const auto parsed = DesktopEntry::parse(std::string("[Desktop Entry]\nExec=") + test.exec + "\n");
    ASSERT_TRUE(parsed.has_value()) << test.exec;
    EXPECT_EQ(parsed->program(), test.program) << test.exec;
  }

  EXPECT_FALSE(DesktopEntry::parse("[Desktop Action x]\nName=y\n").has_value());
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

  const auto bare = testing::writeFlatpak(folder, "flatpak", {"org.example.Bare", "", std::nullopt});
  EXPECT_EQ(FlatpakApplication::read(bare.string())->name, "Bare");
  EXPECT_EQ(FlatpakApplication::read(bare.string())->version, "—");

  struct Case {
    const char* metadata;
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

  EXPECT_EQ(firstReleaseVersion("<releases><release date='x' version='2.0'/></releases>"), "2.0");
  EXPECT_EQ(firstReleaseVersion("<releases>\n<release\n  version=\"1.0 \">"), "1.0");
  EXPECT_EQ(firstReleaseVersion("<releases></releases>"), std::nullopt);
}

}  // namespace
}  // namespace sorvik
