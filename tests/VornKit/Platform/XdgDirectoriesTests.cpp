#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Platform/ApplicationFolders.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

TEST(XdgDirectoriesTest, EnvironmentWithFallbacks) {
  ScopedEnvironment home{"HOME", "/home/ada"};
  ScopedEnvironment data{"XDG_DATA_HOME", std::nullopt};
  ScopedEnvironment config{"XDG_CONFIG_HOME", "relative/is/ignored"};
  ScopedEnvironment cache{"XDG_CACHE_HOME", "/var/cache/ada"};
  EXPECT_EQ(homeDirectory(), "/home/ada");
  EXPECT_EQ(dataHomeDirectory(), "/home/ada/.local/share");
  EXPECT_EQ(configHomeDirectory(), "/home/ada/.config");
  EXPECT_EQ(cacheHomeDirectory(), "/var/cache/ada");
  EXPECT_EQ(ownFolderPath(OwnFolder::applicationData, "Sorvik"), "/home/ada/.local/share/Velmora/Sorvik");
  EXPECT_EQ(ownFolderPath(OwnFolder::applicationConfiguration, "Sorvik"), "/home/ada/.config/Velmora/Sorvik");
}

TEST(XdgDirectoriesTest, ConfigDirectoriesInTheirOrderElseEtcXdg) {
  using Paths = std::vector<std::filesystem::path>;
  const std::pair<std::optional<std::string>, Paths> cases[] = {
      {std::nullopt, {"/etc/xdg"}},
      {"", {"/etc/xdg"}},
      {"/etc/xdg/xdg-ubuntu:/etc/xdg", {"/etc/xdg/xdg-ubuntu", "/etc/xdg"}},
      {"relative:/opt/xdg::", {"/opt/xdg"}},
      {"relative", {"/etc/xdg"}},
  };
  for (const auto& [value, folders] : cases) {
    SCOPED_TRACE(value.value_or("(unset)"));
    ScopedEnvironment dirs{"XDG_CONFIG_DIRS", value};
    EXPECT_EQ(configDirectories(), folders);
  }
}

TEST(XdgDirectoriesTest, DataDirectoriesInTheirOrderElseTheStandardPair) {
  using Paths = std::vector<std::filesystem::path>;
  const std::pair<std::optional<std::string>, Paths> cases[] = {
      {std::nullopt, {"/usr/local/share", "/usr/share"}},
      {"", {"/usr/local/share", "/usr/share"}},
      {"/var/lib/flatpak/exports/share:/usr/share", {"/var/lib/flatpak/exports/share", "/usr/share"}},
      {"share::/opt/share", {"/opt/share"}},
  };
  for (const auto& [value, folders] : cases) {
    SCOPED_TRACE(value.value_or("(unset)"));
    ScopedEnvironment dirs{"XDG_DATA_DIRS", value};
    EXPECT_EQ(dataDirectories(), folders);
  }
}

TEST(XdgDirectoriesTest, UserDirectoriesFromUserDirsFile) {
  TemporaryFolder folder;
  ScopedEnvironment home{"HOME", folder.path().string()};
  ScopedEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
  EXPECT_EQ(xdgUserDirectory(XdgUserDirectory::downloads), std::nullopt);

  folder.writeFile(".config/user-dirs.dirs",
                   "# written by xdg-user-dirs-update\n"
                   "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                   "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler/\"\n"
                   "XDG_MUSIC_DIR=\"/srv/music\"\n"
                   "XDG_PICTURES_DIR=\"$HOME/\"\n"
                   "XDG_VIDEOS_DIR=relative\n"
                   "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n");
  EXPECT_EQ(xdgUserDirectory(XdgUserDirectory::desktop), folder / "Schreibtisch");
  EXPECT_EQ(xdgUserDirectory(XdgUserDirectory::downloads), folder / "İndirilenler");
  EXPECT_EQ(xdgUserDirectory(XdgUserDirectory::music), "/srv/music");
  EXPECT_EQ(xdgUserDirectory(XdgUserDirectory::pictures), std::nullopt);  // the home: switched off
  EXPECT_EQ(xdgUserDirectory(XdgUserDirectory::videos), std::nullopt);
  EXPECT_EQ(xdgUserDirectory(XdgUserDirectory::documents), folder / "My \"Docs\"");
  // All named folders at once, also those without a case of their own.
  EXPECT_EQ(xdgUserDirectories(),
            (std::vector<std::filesystem::path>{folder / "Schreibtisch", folder / "İndirilenler", "/srv/music",
                                                folder / "Vorlagen", folder / "My \"Docs\""}));
}

// Every user folder has one place: where the user's own user-dirs.dirs puts
// it, else (no file, no key, switched off, another home) its default name.
TEST(XdgDirectoriesTest, UserFoldersFallBackToTheirDefaultNames) {
  TemporaryFolder folder;
  ScopedEnvironment home{"HOME", folder.path().string()};
  ScopedEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
  const std::pair<XdgUserDirectory, const char*> defaults[] = {
      {XdgUserDirectory::desktop, "Desktop"},     {XdgUserDirectory::documents, "Documents"},
      {XdgUserDirectory::downloads, "Downloads"}, {XdgUserDirectory::music, "Music"},
      {XdgUserDirectory::pictures, "Pictures"},   {XdgUserDirectory::videos, "Videos"},
      {XdgUserDirectory::publicShare, "Public"},  {XdgUserDirectory::templates, "Templates"},
  };
  ASSERT_EQ(std::size(defaults), allXdgUserDirectories.size());
  for (const auto& [kind, name] : defaults) {
    SCOPED_TRACE(name);
    EXPECT_EQ(defaultUserDirectoryName(kind), name);
    EXPECT_EQ(userDirectory(kind), folder / name);
    EXPECT_EQ(userDirectory(kind, "/srv/other/"), std::filesystem::path("/srv/other") / name);
  }

  folder.writeFile(".config/user-dirs.dirs",
                   "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"
                   "XDG_TEMPLATES_DIR=\"/srv/templates\"\n"
                   "XDG_MUSIC_DIR=\"$HOME\"\n");
  EXPECT_EQ(userDirectory(XdgUserDirectory::videos), folder / "Filme");
  EXPECT_EQ(userDirectory(XdgUserDirectory::videos, folder.path().string() + "/."), folder / "Filme");
  EXPECT_EQ(userDirectory(XdgUserDirectory::templates), "/srv/templates");
  EXPECT_EQ(userDirectory(XdgUserDirectory::music), folder / "Music");  // switched off: not the home itself
  EXPECT_EQ(userDirectory(XdgUserDirectory::pictures), folder / "Pictures");
  // The file names the folders of its own home only.
  EXPECT_EQ(userDirectory(XdgUserDirectory::videos, "/srv/other"), "/srv/other/Videos");
}

// A HOME written with a trailing "/" is still the home: a folder set to it
// stays switched off instead of turning into the whole home.
TEST(XdgDirectoriesTest, HomeWithTrailingSlashSwitchesFoldersOff) {
  TemporaryFolder folder;
  ScopedEnvironment home{"HOME", folder.path().string() + "/"};
  ScopedEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
  folder.writeFile(".config/user-dirs.dirs",
                   "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"
                   "XDG_DESKTOP_DIR=\"$HOME\"\n"
                   "XDG_PICTURES_DIR=\"" + folder.path().string() + "\"\n"
                   "XDG_MUSIC_DIR=\"$HOME/Music/\"\n");
  EXPECT_EQ(xdgUserDirectory(XdgUserDirectory::downloads), std::nullopt);
  EXPECT_EQ(xdgUserDirectory(XdgUserDirectory::desktop), std::nullopt);
  EXPECT_EQ(xdgUserDirectory(XdgUserDirectory::pictures), std::nullopt);
  EXPECT_EQ(xdgUserDirectory(XdgUserDirectory::music), folder / "Music");
}

}  // namespace
}  // namespace vorn
