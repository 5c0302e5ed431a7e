#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"

#include "AppFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace sorvik {
namespace {

using namespace sorvik::testing;
using Category = AppLeftoverCategory;

InstalledAppInfo installed(const std::string& identifier, const std::string& name) {
  return InstalledAppInfo("/Applications/" + name + ".app", name, identifier, "1", AppBinaryArchitecture::intel, 0,
                          1000, std::nullopt, false, false);
}

std::vector<std::string> namesOf(const std::vector<OrphanedLeftoverItem>& items) {
  std::vector<std::string> names;
  for (const OrphanedLeftoverItem& item : items) {
    names.push_back(item.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OrphanedLeftoverTest, NameRules) {
  const OrphanLeftoverFolder caches{"/home/u/Library/Caches", Category::caches};
  const OrphanLeftoverFolder flatpakData{"/home/u/.var/app", Category::containers, true};
  // "org" is what an entry "org.desktop" is called: a bare first label
  // owns only a place of exactly its name.
  const OrphanOwners owners{{"com.example.tool", "com.example.suite.pro", "org.example.kept", "org"},
                            {"data sync", "box", "files"}};
  struct Case {
    const char* name;
    const OrphanLeftoverFolder& folder;
    AppProfileKind profile;
    bool candidate;
  } cases[] = {
      {"com.example.gone", caches, AppProfileKind::macOS, true},
      {"com.example.tool", caches, AppProfileKind::macOS, false},
      {"COM.EXAMPLE.TOOL.agent", caches, AppProfileKind::macOS, false},  // beneath an owner
      {"com.example.suite", caches, AppProfileKind::macOS, false},       // parent of an owner
      {"com.example.toolbox", caches, AppProfileKind::macOS, true},
      {"com.example.tool.savedState", caches, AppProfileKind::macOS, false},
      {"com.example.gone.savedState", caches, AppProfileKind::macOS, true},
      {"com.vendor.datasync", caches, AppProfileKind::macOS, false},  // owner name without its space
      {"com.vendor.box", caches, AppProfileKind::macOS, true},        // owner names under 4 characters protect nothing
      {"com.apple.Safari", caches, AppProfileKind::macOS, false},
      {"group.com.apple.notes", caches, AppProfileKind::macOS, false},
      {"com.velmora.sorvik", caches, AppProfileKind::macOS, false},
      {"example.tool", caches, AppProfileKind::macOS, false},
      {"net2.example.tool", caches, AppProfileKind::macOS, false},
      {"local.example.tool", caches, AppProfileKind::macOS, false},
      {".com.example.hidden", caches, AppProfileKind::macOS, false},
      {"com..example..gone", caches, AppProfileKind::macOS, true},  // empty labels dropped
      {"com.google.Chrome", caches, AppProfileKind::macOS, false},  // a vendor whose data is never offered
      {"org.gnome.Maps", caches, AppProfileKind::macOS, true},
      {"org.gnome.Maps", caches, AppProfileKind::linuxDesktop, false},
      {"md.obsidian.Obsidian", caches, AppProfileKind::linuxDesktop, false},
      {"md.obsidian.Obsidian", flatpakData, AppProfileKind::linuxDesktop, true},
      {"org.gnome.Maps", flatpakData, AppProfileKind::linuxDesktop, true},
      {"org.example.Kept", flatpakData, AppProfileKind::linuxDesktop, false},
      {"org.example.Kept.Beta", flatpakData, AppProfileKind::linuxDesktop, false},  // beneath an owner
      {"org.example", flatpakData, AppProfileKind::linuxDesktop, false},
      {"com.apple.Music", flatpakData, AppProfileKind::linuxDesktop, false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(isOrphanCandidateName(test.name, test.folder, test.profile, owners), test.candidate)
        << test.name << " in " << test.folder.path;
  }
}

TEST(OrphanedLeftoverTest, MacOSHomeFindsMeasuredUnownedItems) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  const auto file = [&](const std::string& relative, size_t size) { folder.writeFile("home/" + relative, std::string(size, 'x')); };
  file("Library/Caches/com.example.gone/data.bin", 1 << 20);
  file("Library/Caches/com.example.small/data.bin", 60 * 1024);
  file("Library/Caches/com.example.sparse-free/readme", 10);
  file("Library/Saved Application State/com.example.tool.savedState/windows.plist", 200'000);
  file("Library/Saved Application State/com.example.left.savedState/windows.plist", 300'000);
  file("Library/Application Support/com.example.owned/db", 500'000);
  file("Library/Containers/com.example.box/data", 100'000);
  file("Library/HTTPStorages/com.example.http", 70'000);
  file("Library/Logs/com.example.logs/x.log", 1 << 20);  // not an orphan folder
  file("elsewhere/data", 200'000);
  std::filesystem::create_directory_symlink(folder / "home/elsewhere", folder / "home/Library/Caches/com.example.link");
  writeBundle(folder, "System/Applications/Owner.app", {{"CFBundleIdentifier", "com.example.owned"}});

  AppLocationProfile profile = AppLocationProfile::macOSHome(home);
  profile.systemApplicationFolders = {(folder / "System/Applications").string()};
  const InstalledAppCatalogScanner scanner(profile, 3);
  const std::vector<OrphanedLeftoverItem> items =
      scanner.scanOrphanedLeftovers({installed("com.example.tool", "Tool"), installed("com.example.x", "Box")}).items;

  EXPECT_EQ(namesOf(items), (std::vector<std::string>{"com.example.box", "com.example.gone", "com.example.http",
                                                     "com.example.left.savedState"}));
  for (size_t index = 1; index < items.size(); ++index) {
    EXPECT_GE(items[index - 1].sizeBytes, items[index].sizeBytes);
  }
  const auto gone = std::find_if(items.begin(), items.end(),
                                 [](const OrphanedLeftoverItem& item) { return item.name == "com.example.gone"; });
  ASSERT_NE(gone, items.end());
  EXPECT_EQ(gone->category, Category::caches);
  EXPECT_EQ(gone->url, home + "/Library/Caches/com.example.gone");
  EXPECT_EQ(gone->id, gone->url);
  EXPECT_GE(gone->sizeBytes, 1 << 20);
  EXPECT_TRUE(gone->modificationDate.has_value());
}

// A Linux home in `folder` beside its system's folders ("usr/share",
// "var/lib/flatpak"): two installed Flatpaks (and one whose metadata is
// missing), data of three applications that are gone, and data that
// installed applications, system entries, a package and the desktop own.
void writeHomeWithUninstalledFlatpaks(const TemporaryFolder& folder) {
  const auto file = [&](const std::string& relative, size_t size) {
    folder.writeFile(relative, std::string(size, 'x'));
  };
  folder.makeFolder("home");
  writeFlatpak(folder, "var/lib/flatpak", {"org.example.Kept", "Kept", "1"});
  writeFlatpak(folder, "home/.local/share/flatpak", {"org.example.Mine", "Mine", "1"});
  folder.makeFolder("var/lib/flatpak/app/org.example.Unreadable");  // metadata missing: still installed
  file("home/.var/app/org.example.Kept/config/settings", 200'000);
  file("home/.var/app/org.example.Mine/data/db", 200'000);
  file("home/.var/app/org.example.Unreadable/data/db", 200'000);
  file("home/.var/app/org.example.Gone/data/db", 1 << 20);
  file("home/.var/app/md.obsidian.Obsidian/config/obsidian.json", 300'000);
  file("home/.config/com.example.gone/settings.json", 100'000);
  file("home/.config/org.gnome.Shell/extensions", 100'000);
  file("home/.local/share/org.example.Listed/db", 100'000);
  file("home/.cache/io.example.Packaged/blob", 100'000);
  folder.writeFile("usr/share/applications/org.example.Listed.desktop",
                   "[Desktop Entry]\nType=Application\nName=Listed\n");
  folder.writeFile("usr/share/applications/packaged.desktop", "[Desktop Entry]\nType=Application\nName=Packaged\n");
  // A package of the system describes the application whose data this is.
  file("home/.config/net.example.Deb/settings", 100'000);
  writeDebianPackage(folder, "", "deb-tool", {"/usr/share/metainfo/net.example.Deb.metainfo.xml"});
}

TEST(OrphanedLeftoverTest, LinuxHomeFindsTheDataOfUninstalledFlatpaks) {
  TemporaryFolder folder;
  writeHomeWithUninstalledFlatpaks(folder);
  const std::string home = (folder / "home").string();

  const LinuxApplicationFolders folders = fixtureSystemFolders(home, folder.path());
  const InstalledAppCatalogScanner scanner(AppLocationProfile::linuxHome(home, folders), 4);
  const std::vector<InstalledAppInfo> apps = scanner.scanInstalledApps({});
  ASSERT_EQ(apps.size(), 2u);
  const std::vector<OrphanedLeftoverItem> items = scanner.scanOrphanedLeftovers(apps).items;

  EXPECT_EQ(namesOf(items),
            (std::vector<std::string>{"com.example.gone", "md.obsidian.Obsidian", "org.example.Gone"}));
  for (const OrphanedLeftoverItem& item : items) {
    const Category expected = item.name == "com.example.gone" ? Category::preferences : Category::containers;
    EXPECT_EQ(item.category, expected) << item.name;
  }
  EXPECT_EQ(items.front().name, "org.example.Gone");  // the largest
}

TEST(OrphanedLeftoverTest, ARelativeHomeIsTakenFromTheCurrentFolder) {
  TemporaryFolder folder;
  writeHomeWithUninstalledFlatpaks(folder);
  const std::string home = (folder / "home").string();
  const WorkingFolderScope inFixture(folder.path());
  for (const std::string spelling : {"home", "./home/", "home/../home"}) {
    SCOPED_TRACE(spelling);
    LinuxApplicationFolders folders = LinuxApplicationFolders::defaults(spelling);
    folders.systemDataFolders = {"usr/share"};
    folders.systemFlatpakInstallations = {"./var/lib/flatpak"};
    folders.flatpakInstallationsConfigFolder = "etc/flatpak/installations.d";
    folders.packageDatabaseRoot = ".";
    const InstalledAppCatalogScanner scanner(AppLocationProfile::linuxHome(spelling, folders), 4);
    EXPECT_EQ(scanner.profile.homeDirectory, home);
    const std::vector<InstalledAppInfo> apps = scanner.scanInstalledApps({});
    ASSERT_EQ(apps.size(), 2u);
    for (const InstalledAppInfo& app : apps) {
      EXPECT_TRUE(app.url.starts_with(folder.path().string() + "/")) << app.url;
    }
    const std::vector<OrphanedLeftoverItem> items = scanner.scanOrphanedLeftovers(apps).items;
    EXPECT_EQ(namesOf(items),
              (std::vector<std::string>{"com.example.gone", "md.obsidian.Obsidian", "org.example.Gone"}));
    for (const OrphanedLeftoverItem& item : items) {
      EXPECT_TRUE(item.url.starts_with(home + "/")) << item.url;
    }

    // A profile put together by hand is taken the same way.
    AppLocationProfile byHand = AppLocationProfile::linuxHome(home, fixtureSystemFolders(home, folder.path()));
    byHand.homeDirectory = spelling;
    for (OrphanLeftoverFolder& orphans : byHand.orphanFolders) {
      orphans.path = std::filesystem::path(orphans.path).lexically_relative(folder.path()).string();
    }
    byHand.systemDesktopEntryFolders = {"usr/share/applications"};
    byHand.packageDatabaseRoot = ".";
    byHand.flatpakApplicationFolders = {"var/lib/flatpak/app", "home/.local/share/flatpak/app"};
    EXPECT_EQ(namesOf(InstalledAppCatalogScanner(byHand, 2).scanOrphanedLeftovers(apps).items),
              (std::vector<std::string>{"com.example.gone", "md.obsidian.Obsidian", "org.example.Gone"}));
  }
}

// An item frees its files only with all their names: one whose megabyte
// keeps a name among the user's documents frees nothing and is not offered.
TEST(OrphanedLeftoverTest, AnItemWhoseFilesKeepANameElsewhereIsNotOffered) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  folder.writeFile("home/.var/app/org.example.Gone/data/db", std::string(200'000, 'x'));
  const std::filesystem::path kept = folder.writeFile("home/Documents/library.db", std::string(1 << 20, 'x'));
  std::filesystem::create_directories(folder / "home/.var/app/org.example.Linked/data");
  ASSERT_EQ(::link(kept.c_str(), (folder / "home/.var/app/org.example.Linked/data/library.db").c_str()), 0);

  const InstalledAppCatalogScanner scanner(
      AppLocationProfile::linuxHome(home, fixtureSystemFolders(home, folder / "system")), 2);
  EXPECT_EQ(namesOf(scanner.scanOrphanedLeftovers({}).items), std::vector<std::string>{"org.example.Gone"});
}

// One offered item: its name, category and path below the fixture folder.
struct Offered {
  std::string name;
  Category category;
  std::string relativePath;

  friend bool operator==(const Offered&, const Offered&) = default;
  friend std::ostream& operator<<(std::ostream& stream, const Offered& item) {
    return stream << item.name << " " << rawValue(item.category) << " " << item.relativePath;
  }
};

std::vector<Offered> offeredBelow(const std::vector<OrphanedLeftoverItem>& items, const std::filesystem::path& root) {
  std::vector<Offered> offered;
  for (const OrphanedLeftoverItem& item : items) {
    offered.push_back({item.name, item.category, std::filesystem::path(item.url).lexically_relative(root).string()});
  }
  std::sort(offered.begin(), offered.end(), [](const Offered& left, const Offered& right) {
    return left.relativePath < right.relativePath;
  });
  return offered;
}

// A program removed by hand leaves its desktop entry in the user's menu
// folder and its data in the four XDG folders: the entry, which starts
// nothing, owns nothing, and is offered with the data, all named after the
// application the entry names, whatever their size. Data another
// application or a package of the system uses stays; an entry of the
// system whose program is gone is never offered; an entry whose program is
// there stays an application.
TEST(OrphanedLeftoverTest, AnEntryWhoseProgramIsGoneIsOfferedWithWhatItsProgramLeft) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  const auto file = [&](const std::string& relative, size_t size) {
    folder.writeFile(relative, std::string(size, 'x'));
  };
  const auto entry = [&](const std::string& relative, const std::string& name, const std::string& exec) {
    folder.writeFile(relative, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n");
  };
  // Gone: named by its identifier in two folders, by its name in two.
  entry("home/.local/share/applications/org.example.Frobnicator.desktop", "Frobnicator",
        home + "/Apps/frobnicator/frobnicator %U");
  file("home/.config/frobnicator/settings.ini", 300);
  file("home/.local/share/org.example.Frobnicator/library.db", 200'000);
  file("home/.cache/org.example.Frobnicator/thumbs", 100'000);
  file("home/.local/state/frobnicator/history", 100);
  // Gone, but a package of the system uses the name of its settings.
  entry("home/.local/share/applications/tool.desktop", "Tool", home + "/Apps/tool/tool");
  file("home/.config/tool/tool.conf", 100'000);
  writeDebianPackage(folder, "", "tool", {"/usr/bin/tool"});
  // Installed: its entry and data stay.
  writeProgram(folder, "home/Apps/keeper/keeper");
  entry("home/.local/share/applications/keeper.desktop", "Keeper", home + "/Apps/keeper/keeper");
  file("home/.config/keeper/keeper.json", 100'000);
  // A launcher of Keeper's left from an older place: Keeper keeps its data.
  entry("home/.local/share/applications/keeper-old.desktop", "Keeper", home + "/Downloads/keeper-1.0/keeper");
  // The system's entry of a program that is gone is the system's business.
  entry("usr/share/applications/org.example.Legacy.desktop", "Legacy", "/opt/legacy/legacy");
  file("home/.config/legacy/state", 100'000);

  const InstalledAppCatalogScanner scanner(
      AppLocationProfile::linuxHome(home, fixtureSystemFolders(home, folder.path())), 2);
  const std::vector<InstalledAppInfo> apps = scanner.scanInstalledApps({});
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps.front().name, "Keeper");

  const std::vector<OrphanedLeftoverItem> items = scanner.scanOrphanedLeftovers(apps).items;
  EXPECT_EQ(offeredBelow(items, folder.path()),
            (std::vector<Offered>{
                {"Frobnicator", Category::caches, "home/.cache/org.example.Frobnicator"},
                {"Frobnicator", Category::preferences, "home/.config/frobnicator"},
                {"Keeper", Category::applicationSupport, "home/.local/share/applications/keeper-old.desktop"},
                {"Frobnicator", Category::applicationSupport,
                 "home/.local/share/applications/org.example.Frobnicator.desktop"},
                {"Tool", Category::applicationSupport, "home/.local/share/applications/tool.desktop"},
                {"Frobnicator", Category::applicationSupport, "home/.local/share/org.example.Frobnicator"},
                {"Frobnicator", Category::savedState, "home/.local/state/frobnicator"},
            }));
  for (const OrphanedLeftoverItem& item : items) {
    EXPECT_GT(item.sizeBytes, 0) << item.url;
  }

  // With the entry gone too, its data named after its identifier is still
  // found by the name alone.
  std::filesystem::remove(folder / "home/.local/share/applications/org.example.Frobnicator.desktop");
  EXPECT_EQ(namesOf(scanner.scanOrphanedLeftovers(apps).items),
            (std::vector<std::string>{"Keeper", "Tool", "org.example.Frobnicator", "org.example.Frobnicator"}));
}

// What makes an entry start nothing: each entry below is the user's own and
// has data of its own ("~/.config/<its file name>"); the entry and its data
// are offered exactly when what it starts cannot be run.
TEST(OrphanedLeftoverTest, AnEntryStartsNothingWhenItsProgramCannotBeRun) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  const std::string system = (folder / "system").string();
  writeProgram(folder, "home/Apps/present/present");
  writeProgram(folder, "home/Apps/tried/tried");
  writeProgram(folder, "home/.local/bin/onpath-tool");
  folder.writeFile("home/Apps/plain/plain", "#!/bin/sh\n");  // no one may run it
  folder.makeFolder("home/Apps/folder/folder");
  writeProgram(folder, "system/bin/flatpak");
  writeFlatpak(folder, "system/var/lib/flatpak", {"org.example.Installed", "Installed", "1"});
  struct Case {
    const char* name;
    std::string keys;  // the entry's keys after Type and Name
    bool startsNothing;
  };
  const std::vector<Case> cases{
      {"missing", "Exec=" + home + "/Apps/missing/missing %F", true},
      {"present", "Exec=" + home + "/Apps/present/present", false},
      {"afolder", "Exec=" + home + "/Apps/folder/folder", true},
      {"notrunnable", "Exec=" + home + "/Apps/plain/plain", true},
      {"behindenv", "Exec=env GDK_BACKEND=x11 " + home + "/Apps/missing/missing", true},
      {"linkedaway", "Exec=" + home + "/Apps/dangling", true},
      {"barepresent", "Exec=sh -c true", false},
      {"bareinhome", "Exec=onpath-tool", false},
      {"barenowhere", "Exec=sorvik-test-program-that-is-nowhere --run", true},
      {"tryexecgone", "TryExec=" + home + "/Apps/missing/missing\nExec=" + home + "/Apps/tried/tried", true},
      {"tryexecthere", "TryExec=sh\nExec=" + home + "/Apps/present/present", false},
      {"flatpakgone",
       "Exec=" + system + "/bin/flatpak run --branch=stable --command=tool org.example.Removed @@u %U @@", true},
      {"flatpakthere", "Exec=" + system + "/bin/flatpak run org.example.Installed", false},
      {"flatpakref", "Exec=" + system + "/bin/flatpak run app/org.example.Removed/x86_64/stable", true},
      {"flatpakother", "Exec=" + system + "/bin/flatpak update", false},
      {"removable", "Exec=/media/usb-stick/tools/run", false},
      {"relative", "Exec=./run.sh", false},
      {"noexec", "Comment=nothing to run", false},
      {"unbalanced", "Exec=\"" + home + "/Apps/missing/missing", false},
  };
  std::filesystem::create_symlink(home + "/Apps/missing/missing", folder / "home/Apps/dangling");
  std::vector<std::string> expected;
  for (const Case& test : cases) {
    folder.writeFile("home/.local/share/applications/" + std::string(test.name) + ".desktop",
                     "[Desktop Entry]\nType=Application\nName=" + std::string(test.name) + "\n" + test.keys + "\n");
    folder.writeFile("home/.config/" + std::string(test.name) + "/data", std::string(1000, 'x'));
    if (test.startsNothing) {
      expected.insert(expected.end(), 2, test.name);
    }
  }
  // Not an application at all: a link in the menu starts no program.
  folder.writeFile("home/.local/share/applications/weblink.desktop",
                   "[Desktop Entry]\nType=Link\nName=weblink\nURL=https://example.org\n");
  folder.writeFile("home/.config/weblink/data", std::string(1000, 'x'));

  const InstalledAppCatalogScanner scanner(AppLocationProfile::linuxHome(home, fixtureSystemFolders(home, system)), 2);
  const std::vector<InstalledAppInfo> apps = scanner.scanInstalledApps({});
  std::vector<std::string> catalogued;
  for (const InstalledAppInfo& app : apps) {
    catalogued.push_back(app.name);
  }
  std::sort(catalogued.begin(), catalogued.end());
  // An entry whose TryExec is gone makes no application of its program.
  EXPECT_EQ(catalogued, (std::vector<std::string>{"Installed", "present"}));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesOf(scanner.scanOrphanedLeftovers(apps).items), expected);
}

TEST(OrphanedLeftoverTest, NoFoldersAndCancellation) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  AppLocationProfile profile = AppLocationProfile::macOSHome(home);
  profile.systemApplicationFolders.clear();
  const InstalledAppCatalogScanner scanner(profile, 2);
  EXPECT_TRUE(scanner.scanOrphanedLeftovers({}).items.empty());

  folder.writeFile("home/Library/Caches/com.example.gone/data", std::string(100'000, 'x'));
  vorn::CancellationSource cancelled;
  cancelled.cancel();
  EXPECT_THROW(scanner.scanOrphanedLeftovers({}, cancelled.token()).items, vorn::CancellationError);
}

}  // namespace
}  // namespace sorvik
