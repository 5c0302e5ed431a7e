/*
 * Exercises the search for what an application leaves in a home folder, from the matching rule for
 * one entry name up to whole scans. The matching test calls the static rule directly with folders
 * of the macOS profile. The other tests build a home in a temporary folder, make a scanner from a
 * location profile and compare its report or its error. Reports pass through foundIn, which turns
 * absolute leftover paths into paths relative to that home and keeps their order, so the order of
 * results is tested too. Fixtures must be on disk before the scan, since the scanner reads the
 * real file system.
 */
#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"

#include "VornKit/Utilities/PathText.h"

#include "AppFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace sorvik {
namespace {

using namespace sorvik::testing;
using Category = AppLeftoverCategory;

// Returns the first folder of the macOS profile with this category. The profile is static because
// the result is a reference into it; a local profile would leave that reference dangling. The
// search result is dereferenced without a check, so the profile must hold a folder for whatever
// category is passed, and the matching test passes every value of allAppLeftoverCategories().
const AppLeftoverFolder& macOSFolder(Category category) {
  static const AppLocationProfile profile = AppLocationProfile::macOSHome("/Users/u");
  return *std::find_if(profile.leftoverFolders.begin(), profile.leftoverFolders.end(),
                       [&](const AppLeftoverFolder& folder) { return folder.category == category; });
}

// Works on the text of the paths alone, so `home` must be spelt as the scanner spells it, absolute
// and with the same prefix. A relative leftover path against an absolute home would give an empty
// string and fail the comparison.
std::vector<std::pair<std::string, Category>> foundIn(const AppBundleReport& report, const std::string& home) {
  std::vector<std::pair<std::string, Category>> found;
  for (const AppLeftoverItem& item : report.leftovers) {
    found.emplace_back(std::filesystem::path(item.url).lexically_relative(home).string(), item.category);
  }
  return found;
}

TEST(AppLeftoverScannerTest, MatchesByIdentifierEverywhereAndByNameWhereNamesAreUsed) {
  // Mixed case on purpose: the lower-case entries below must match it all the same. After the
  // identifier a dot may begin a further part, as in "com.example.tool.agent", but
  // "com.example.toolbox" merely begins with the same letters and must not match. A prefix such as
  // "ABCDE12345." counts in Group Containers and not in Containers.
  const std::string identifier = "com.Example.Tool";
  struct Case {
    const char* entry;
    Category category;
    bool matches;
  } byIdentifier[] = {
      {"com.example.tool.plist", Category::preferences, true},
      {"com.Example.Tool.savedState", Category::savedState, true},
      {"com.example.tool.binarycookies", Category::cookies, true},
      {"com.example.tool.agent", Category::applicationSupport, true},
      {"com.example.tool.helper.plist", Category::launchAgents, true},
      {"group.com.example.tool", Category::groupContainers, true},
      {"ABCDE12345.com.example.tool", Category::groupContainers, true},
      {"ABCDE12345.com.example.tool", Category::containers, false},
      {"com.example.toolbox", Category::applicationSupport, false},
  };
  // The application's name is "Unrelated", which is in none of the entries, so a match can come
  // from the identifier alone.
  for (const Case& test : byIdentifier) {
    EXPECT_EQ(AppLeftoverScanner::matchesApp(test.entry, macOSFolder(test.category), identifier, "Unrelated"),
              test.matches)
        << test.entry;
  }

  // The categories where the application's name counts as well as its identifier. A category added
  // to the profile is expected to refuse names until it is listed here.
  const std::vector<Category> namedFolders{Category::applicationSupport, Category::caches, Category::logs,
                                           Category::savedState, Category::webKit, Category::applicationScripts};
  for (const Category category : allAppLeftoverCategories()) {
    const bool named = std::find(namedFolders.begin(), namedFolders.end(), category) != namedFolders.end();
    // The name as it stands, without its blank, and in lower case with a suffix. None contains the
    // identifier, so the outcome depends on whether the category accepts names.
    for (const char* entry : {"Photo Studio", "PhotoStudio", "photostudio.savedState"}) {
      EXPECT_EQ(AppLeftoverScanner::matchesApp(entry, macOSFolder(category), identifier, "Photo Studio"), named)
          << entry << " in " << rawValue(category);
    }
  }

  struct NameCase {
    const char* entry;
    const char* appName;
    bool matches;
  } byName[] = {
      {"Go", "Go", false},          // two characters
      {"a b c", "A B C", true},     // three characters, exactly as spelt
      {"abc", "A B C", false},      // the condensed name is too short
      {"Kit", "Kit", true},
      {"TabBed", "Tab\tBed", false},  // only blanks are removed
      {"", "", false},
  };
  // The identifier fits none of these entries, so the name decides. Caches is used because it
  // accepts names. "Kit" shows that three characters are enough for a name as spelt, while "abc"
  // for "A B C" shows that a name with its blanks removed needs more than three.
  for (const NameCase& test : byName) {
    EXPECT_EQ(AppLeftoverScanner::matchesApp(test.entry, macOSFolder(Category::caches), "com.example.other",
                                             test.appName),
              test.matches)
        << test.entry;
  }
}

TEST(AppLeftoverScannerTest, RefusesWhatItCannotExamineWithTheReason) {
  TemporaryFolder folder;
  const AppLeftoverScanner scanner(AppLocationProfile::macOSHome(folder.path().string()));
  folder.writeFile("Plain.app", "not a folder");
  folder.makeFolder("Folder");
  // A well-formed property list whose root is an array: it parses, but has no keys to look up, and
  // so counts as an unreadable Info.plist rather than a missing identifier.
  folder.writeFile("Array.app/Contents/Info.plist",
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>");
  writeBundle(folder, "Blank.app", {{"CFBundleIdentifier", "   "}});
  // A "current" entry is enough for the folder to be taken for a Flatpak application, so the error
  // speaks of missing metadata and not of an invalid bundle.
  folder.makeFolder("flatpak/org.example.Broken/current");
  writeFlatpak(folder, "install", {"x", "", std::nullopt});
  // Replaces the metadata that writeFlatpak has just written, so it must come after it. The blank
  // name counts as missing, and the folder's own name "x" does not stand in for it.
  folder.writeFile("install/app/x/x86_64/stable/0123abcd/metadata", "[Application]\nname= \n");

  using Kind = AppLeftoverScannerError::Kind;
  struct Case {
    std::string path;
    Kind kind;
    const char* english;
    const char* turkish;
  } cases[] = {
      {"Plain.app", Kind::invalidAppBundle, "'Plain.app' is not an application bundle, AppImage or Flatpak application.",
       "'Plain.app' bir uygulama paketi, AppImage ya da Flatpak uygulaması değil."},
      {"Folder", Kind::invalidAppBundle, "'Folder' is not an application bundle, AppImage or Flatpak application.",
       "'Folder' bir uygulama paketi, AppImage ya da Flatpak uygulaması değil."},
      {"Missing.app", Kind::invalidAppBundle,
       "'Missing.app' is not an application bundle, AppImage or Flatpak application.",
       "'Missing.app' bir uygulama paketi, AppImage ya da Flatpak uygulaması değil."},
      {"Array.app", Kind::missingInfoPlist, "Could not read Contents/Info.plist inside 'Array.app'.",
       "'Array.app' içinde Contents/Info.plist okunamadı."},
      {"Blank.app/", Kind::missingBundleIdentifier, "Bundle identifier (CFBundleIdentifier) is missing in 'Blank.app'.",
       "'Blank.app' içinde paket kimliği (CFBundleIdentifier) bulunamadı."},
      {"flatpak/org.example.Broken", Kind::missingInfoPlist,
       "Could not read the Flatpak metadata inside 'org.example.Broken'.",
       "'org.example.Broken' içinde Flatpak meta verisi okunamadı."},
      {"install/app/x", Kind::missingBundleIdentifier, "Application ID is missing in 'x'.",
       "'x' içinde uygulama kimliği bulunamadı."},
  };
  // Cancelled before the first scan: the refusals below must still arrive, which shows that the
  // application is examined before cancellation is looked at. A CancellationError would not be
  // caught below and would fail the test.
  vorn::CancellationSource cancelled;
  cancelled.cancel();
  for (const Case& test : cases) {
    try {
      scanner.scanLeftovers((folder / test.path).string(), cancelled.token());
      ADD_FAILURE() << test.path << " was scanned";
    } catch (const AppLeftoverScannerError& error) {
      EXPECT_EQ(error.kind(), test.kind) << test.path;
      // The error carries the standardized path, not the argument as given; "Blank.app/" with its
      // trailing slash is the case where the two differ.
      EXPECT_EQ(error.url(), vorn::standardizedPath((folder / test.path).string())) << test.path;
      EXPECT_EQ(error.localizedDescription(vorn::VornLanguage::en), test.english);
      EXPECT_EQ(error.localizedDescription(vorn::VornLanguage::tr), test.turkish);
    }
  }
}

TEST(AppLeftoverScannerTest, ListsGuardedMeasuredLeftoversLargestFirst) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  const auto file = [&](const std::string& relative, size_t size) {
    folder.writeFile("home/" + relative, std::string(size, 'x'));
  };
  // The extension is in capitals and must still be recognised. No CFBundleExecutable is given, so
  // writeBundle stores the 50,000 bytes as "Contents/MacOS/main"; they are the lower bound for
  // appSizeBytes below.
  writeBundle(folder, "Photo Studio.APP",
              {{"CFBundleIdentifier", "com.Example.Studio"}, {"CFBundleDisplayName", "Photo Studio"}},
              std::string(50'000, 'b'));
  // The sizes fix the expected order: 300,000, then two of 20,000, two of 8,000 and two of 100.
  // The equal pairs test how ties are settled.
  file("Library/Application Support/Photo Studio/library.db", 300'000);
  file("Library/Caches/com.example.studio/cache.bin", 8000);
  file("Library/Caches/PhotoStudio/thumbs.bin", 8000);
  file("Library/Preferences/com.example.studio.plist", 100);
  file("Library/Preferences/Photo Studio.plist", 100);  // no names in Preferences
  file("Library/Containers/com.example.studio/Data/x", 20'000);
  file("Library/Group Containers/TEAM123456.com.example.studio/shared", 20'000);
  file("Library/Logs/com.example.studiobox/x.log", 100);
  file("Library/Cookies/com.example.studio.binarycookies", 100);

  AppLocationProfile profile = AppLocationProfile::macOSHome(home);
  // The same folder twice: its entries are listed once.
  profile.leftoverFolders.push_back({home + "/Library/Caches/", Category::webKit, true});
  const AppBundleReport report =
      AppLeftoverScanner(profile).scanLeftovers((folder / "Photo Studio.APP").string());

  EXPECT_EQ(report.appURL, (folder / "Photo Studio.APP").string());
  EXPECT_EQ(report.appName, "Photo Studio");
  EXPECT_EQ(report.bundleIdentifier, "com.Example.Studio");
  EXPECT_GE(report.appSizeBytes, 50'000);
  // Equal sizes follow the path in byte order: "PhotoStudio" comes before "com.example.studio"
  // because capitals sort before small letters. The entries of Caches keep the category of the
  // folder listed first, so webKit does not appear. The "studiobox" log and the preferences file
  // bearing the name are absent.
  const std::vector<std::pair<std::string, Category>> expected{
      {"Library/Application Support/Photo Studio", Category::applicationSupport},
      {"Library/Containers/com.example.studio", Category::containers},
      {"Library/Group Containers/TEAM123456.com.example.studio", Category::groupContainers},
      {"Library/Caches/PhotoStudio", Category::caches},
      {"Library/Caches/com.example.studio", Category::caches},
      {"Library/Cookies/com.example.studio.binarycookies", Category::cookies},
      {"Library/Preferences/com.example.studio.plist", Category::preferences},
  };
  EXPECT_EQ(foundIn(report, home), expected);
  for (const AppLeftoverItem& item : report.leftovers) {
    EXPECT_EQ(item.id, item.url);
    EXPECT_TRUE(item.modificationDate.has_value());
  }
  EXPECT_EQ(report.totalLeftoverBytes(),
            std::accumulate(report.leftovers.begin(), report.leftovers.end(), int64_t{0},
                            [](int64_t sum, const AppLeftoverItem& item) { return sum + item.sizeBytes; }));

  // The same bundle was scanned successfully above, so here cancellation is the sole reason to
  // stop, and it must throw rather than return a partial report.
  vorn::CancellationSource cancelled;
  cancelled.cancel();
  EXPECT_THROW(AppLeftoverScanner(profile).scanLeftovers((folder / "Photo Studio.APP").string(), cancelled.token()),
               vorn::CancellationError);
}

TEST(AppLeftoverScannerTest, LinuxProfileFindsFlatpakDataAndXdgFolders) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  const auto file = [&](const std::string& relative, size_t size) {
    folder.writeFile("home/" + relative, std::string(size, 'x'));
  };
  // The temporary folder serves as the system root, so the installation written to
  // "var/lib/flatpak" below is the profile's system installation.
  const AppLeftoverScanner scanner(AppLocationProfile::linuxHome(home, fixtureSystemFolders(home, folder.path())));

  const auto flatpak = writeFlatpak(folder, "var/lib/flatpak", {"org.example.Viewer", "Viewer", "1"});
  file(".var/app/org.example.Viewer/config/x", 30'000);
  file(".var/app/Viewer/x", 100);  // no names in ~/.var/app
  // Found through the name "Viewer" in the desktop entry, without regard to case; the identifier
  // does not occur in this path.
  file(".config/viewer/settings.ini", 100);
  const AppBundleReport viewer = scanner.scanLeftovers(flatpak.string());
  EXPECT_EQ(viewer.bundleIdentifier, "org.example.Viewer");
  EXPECT_EQ(foundIn(viewer, home), (std::vector<std::pair<std::string, Category>>{
                                       {".var/app/org.example.Viewer", Category::containers},
                                       {".config/viewer", Category::preferences}}));

  // The content is plain filler, so the name "Trash" can come from the file name alone, with
  // version, architecture and extension dropped.
  const auto appImage = folder.writeFile("home/Applications/Trash-2.1-x86_64.AppImage", std::string(4000, 'e'));
  file(".config/trash/config.json", 100);
  file(".cache/Trash/blob", 20'000);
  file(".local/share/Trash/files/something", 20'000);  // the Trash itself is guarded
  const AppBundleReport trash = scanner.scanLeftovers(appImage.string());
  EXPECT_EQ(trash.appName, "Trash");
  EXPECT_EQ(foundIn(trash, home), (std::vector<std::pair<std::string, Category>>{
                                      {".cache/Trash", Category::caches}, {".config/trash", Category::preferences}}));
}

// An application that bears the suite's name (an AppImage "Velmora") is
// not offered the suite's folders as its leftovers: the single-instance
// slots in the cache, the model catalogue, the settings are this
// application's own, while a folder of that name that is not (its
// configuration in another spelling) is still found.
TEST(AppLeftoverScannerTest, TheApplicationsOwnFoldersAreNoLeftoverOfAnApplicationOfTheSameName) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  // These variables are set before the scanner is made and point into the fixture's home, so that
  // the application's own folders lie among the files written below.
  const ScopedEnvironment homeVariable("HOME", home);
  const ScopedEnvironment dataHome("XDG_DATA_HOME", home + "/.local/share");
  const ScopedEnvironment configHome("XDG_CONFIG_HOME", home + "/.config");
  const ScopedEnvironment cacheHome("XDG_CACHE_HOME", home + "/.cache");
  const ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
  const auto file = [&](const std::string& relative) { folder.writeFile("home/" + relative, std::string(2000, 'x')); };
  file(".cache/Velmora/instances/sorvik.lock");
  file(".local/share/Velmora/AI/models.json");
  file(".config/Velmora/Sorvik/settings.json");
  // Differs from ".config/Velmora" in case alone, so the test needs a file system that tells the
  // two apart. Both fit the name "Velmora"; what separates them is that one is the application's
  // own folder.
  file(".config/velmora/player.conf");
  const auto appImage = folder.writeFile("home/Applications/Velmora-1.0-x86_64.AppImage", std::string(4000, 'e'));

  const AppLeftoverScanner scanner(AppLocationProfile::linuxHome(home, fixtureSystemFolders(home, folder.path())));
  const AppBundleReport report = scanner.scanLeftovers(appImage.string());
  EXPECT_EQ(report.appName, "Velmora");
  EXPECT_EQ(foundIn(report, home),
            (std::vector<std::pair<std::string, Category>>{{".config/velmora", Category::preferences}}));
}

TEST(AppLeftoverScannerTest, RelativePathsAreTakenFromTheCurrentFolder) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  writeFlatpak(folder, "var/lib/flatpak", {"org.example.Viewer", "Viewer", "1"});
  folder.writeFile("home/.var/app/org.example.Viewer/config/x", std::string(30'000, 'x'));
  folder.writeFile("home/.config/viewer/settings.ini", "x");
  writeBundle(folder, "Apps/Tool.app", {{"CFBundleIdentifier", "com.example.tool"}});
  folder.writeFile("home/Library/Caches/com.example.tool/blob", "x");
  // Entered after the fixtures are written and before the profile is made, so that "home",
  // "usr/share" and the scanned paths resolve against the temporary folder. Declared after
  // `folder`, it is destroyed before it.
  const WorkingFolderScope inFixture(folder.path());

  LinuxApplicationFolders folders = LinuxApplicationFolders::defaults("home");
  folders.systemDataFolders = {"usr/share"};
  folders.systemFlatpakInstallations = {"var/lib/flatpak"};
  folders.flatpakInstallationsConfigFolder = "etc/flatpak/installations.d";
  folders.packageDatabaseRoot = ".";
  const AppLeftoverScanner scanner(AppLocationProfile::linuxHome("home", folders));
  const AppBundleReport viewer = scanner.scanLeftovers("var/lib/flatpak/app/./org.example.Viewer");
  // The reported path is absolute and has lost the "./" of the argument.
  EXPECT_EQ(viewer.appURL, (folder / "var/lib/flatpak/app/org.example.Viewer").string());
  EXPECT_EQ(foundIn(viewer, home), (std::vector<std::pair<std::string, Category>>{
                                       {".var/app/org.example.Viewer", Category::containers},
                                       {".config/viewer", Category::preferences}}));

  // The Library folder alone, as the Trash watcher's scanner takes it.
  const AppBundleReport tool = AppLeftoverScanner(std::string("home/Library")).scanLeftovers("Apps/Tool.app");
  EXPECT_EQ(tool.appURL, (folder / "Apps/Tool.app").string());
  // The scanner was given "home/Library", yet the leftover is compared relative to the absolute
  // home, so its path too must have been made absolute.
  EXPECT_EQ(foundIn(tool, home),
            (std::vector<std::pair<std::string, Category>>{{"Library/Caches/com.example.tool", Category::caches}}));
}

}  // namespace
}  // namespace sorvik
