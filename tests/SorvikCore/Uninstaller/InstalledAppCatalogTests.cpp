/*
 * Checks what the installed-application scanner reports by building small fake applications in a
 * temporary folder, scanning them and comparing the results. Two fixtures supply the folders and a
 * location profile: BundleHome for macOS-style bundles, LinuxHome for Flatpaks, AppImages and
 * programs started by desktop entries. A test writes its files first, then makes a scanner from
 * the profile, passes in a list of running processes and looks the results up by identifier. File
 * ages, mount options and processes are made up as well, so last use and running state can be
 * checked against known values.
 */
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"

#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"
#include "VornKit/Utilities/PathText.h"

#include "AppFixtures.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>

namespace sorvik {
namespace {

using namespace sorvik::testing;
using Arch = AppBinaryArchitecture;

std::map<std::string, std::string> bundleKeys(const std::string& identifier, const std::string& name) {
  return {{"CFBundleIdentifier", identifier}, {"CFBundleName", name}, {"CFBundleExecutable", "main"}};
}

// Keeps the order of the scan, so the ordering test can compare the result directly; elsewhere it
// only makes a failed count readable.
std::vector<std::string> namesOf(const std::vector<InstalledAppInfo>& apps) {
  std::vector<std::string> names;
  for (const InstalledAppInfo& app : apps) {
    names.push_back(app.name);
  }
  return names;
}

// The comparison is exact, including letter case, and the first match wins. The pointer refers
// into the caller's vector, so it must not be used after that vector is gone, and callers check it
// for null before reading through it.
const InstalledAppInfo* findApp(const std::vector<InstalledAppInfo>& apps, std::string_view identifier) {
  const auto found = std::find_if(apps.begin(), apps.end(),
                                  [&](const InstalledAppInfo& app) { return app.bundleIdentifier == identifier; });
  return found == apps.end() ? nullptr : &*found;
}

// `days` calendar days before `now`, at the same local wall-clock time.
Date calendarDaysBefore(Date now, int days) {
  time_t seconds = std::chrono::system_clock::to_time_t(now);
  tm local{};
  ::localtime_r(&seconds, &local);
  // The day may fall to zero or below; mktime carries it into earlier months. In a common year, 5
  // March less 89 gives day -84 of March, which becomes 6 December.
  local.tm_mday -= days;
  // Lets mktime work out whether summer time applies on the target date. Keeping today's flag
  // would move the result by an hour when a clock change lies between the two dates.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(::mktime(&local));
}

// A home with a stand-in for "/Applications" beside it.
struct BundleHome {
  // Must stay the first member: the initialisers below create their folders inside it, and members
  // are initialised in the order of declaration.
  TemporaryFolder folder;
  // The short name matters: the first test adds a sibling home "ab", whose path begins with the
  // same characters.
  std::string home = folder.makeFolder("a").string();
  std::string systemApplications = folder.makeFolder("Applications").string();

  AppLocationProfile profile() const {
    return AppLocationProfile::macOSHome(home, std::vector<std::string>{systemApplications, home + "/Applications"});
  }
};

TEST(InstalledAppCatalogTest, SearchesTwoLevelsWithoutLinksOrBundleInsides) {
  BundleHome fixture;
  const TemporaryFolder& folder = fixture.folder;
  // The upper-case extension shows that ".app" is matched without regard to case.
  writeBundle(folder, "Applications/Foo.APP", bundleKeys("com.example.foo", "Foo"));
  writeBundle(folder, "Applications/Utilities/Tool.app", bundleKeys("com.example.tool", "Tool"));
  // One folder too deep: Tool.app sits in a subfolder of Applications and is found, while this one
  // sits in a subfolder of a subfolder and is not.
  writeBundle(folder, "Applications/Group/Sub/Deep.app", bundleKeys("com.example.deep", "Deep"));
  writeBundle(folder, "Applications/Outer.app/Contents/Inner.app", bundleKeys("com.example.inner", "Inner"));
  writeBundle(folder, "elsewhere/Linked.app", bundleKeys("com.example.linked", "Linked"));
  writeBundle(folder, "elsewhere/folder/Behind.app", bundleKeys("com.example.behind", "Behind"));
  // One link leads straight to a bundle and the next to a folder holding one. Neither target may
  // appear, under the link's name or its own.
  std::filesystem::create_directory_symlink(folder / "elsewhere/Linked.app", folder / "Applications/Bar.app");
  std::filesystem::create_directory_symlink(folder / "elsewhere/folder", folder / "Applications/LinkedFolder");
  writeBundle(folder, "a/Applications/Mine.app", bundleKeys("com.example.mine", "Mine"));
  // A plain text comparison would take "ab/Applications" as lying inside the home "a". The bundle
  // must be found, but with isUserFolderApp false.
  writeBundle(folder, "ab/Applications/Sibling.app", bundleKeys("com.example.sibling", "Sibling"));

  AppLocationProfile profile = fixture.profile();
  // The same folder twice, once spelt differently, and the sibling home.
  profile.applicationDirectories.push_back(fixture.systemApplications + "/../Applications/");
  profile.applicationDirectories.push_back((folder / "ab/Applications").string());
  // A folder that does not exist adds no candidates and must not stop the search of the others.
  profile.applicationDirectories.push_back((folder / "missing").string());
  const InstalledAppCatalogScanner scanner(profile, 4);

  // A vector rather than a set, so a bundle reported twice because its folder is listed twice
  // would show up as an extra element.
  std::vector<std::pair<std::string, bool>> found;
  for (const auto& candidate : scanner.findCandidates()) {
    found.emplace_back(std::filesystem::path(candidate.url).lexically_relative(folder.path()).string(),
                       candidate.isUserFolderApp);
  }
  // Only the contents matter here, not the order of discovery. The expected list follows byte
  // order: "Applications" comes before "a" because capitals sort first, and "a/" before "ab"
  // because the slash sorts before letters.
  std::sort(found.begin(), found.end());
  const std::vector<std::pair<std::string, bool>> expected{{"Applications/Foo.APP", false},
                                                           {"Applications/Outer.app", false},
                                                           {"Applications/Utilities/Tool.app", false},
                                                           {"a/Applications/Mine.app", true},
                                                           {"ab/Applications/Sibling.app", false}};
  EXPECT_EQ(found, expected);
}

TEST(InstalledAppCatalogTest, ReadsIdentityVersionArchitectureAndRunningState) {
  BundleHome fixture;
  const TemporaryFolder& folder = fixture.folder;
  // The two slices differ in size so that the result shows which one was counted: 7000 is the
  // x86_64 slice alone, where 5000 would be the arm64 one and 12000 both.
  const std::string fat = universalHeader({{cpuArm64, 5000}, {cpuX86_64, 7000}});
  // Several rules at once: surrounding white space is trimmed from the identifier and the name,
  // the display name wins over CFBundleName, and the short version "2.1" wins over the build
  // number "210".
  writeBundle(folder, "Applications/Display.app",
              {{"CFBundleIdentifier", "  com.Example.App\n"},
               {"CFBundleDisplayName", " Shown Name "},
               {"CFBundleName", "Hidden"},
               {"CFBundleShortVersionString", "2.1"},
               {"CFBundleVersion", "210"},
               {"CFBundleExecutable", "main"}},
              fat);
  // Without a short version the build number "77" is shown instead, and without CFBundleExecutable
  // the architecture stays unknown.
  writeBundle(folder, "Applications/Editor.app",
              {{"CFBundleIdentifier", "com.example.editor"}, {"CFBundleName", "Editor"}, {"CFBundleVersion", "77"}});
  // With no name key the name comes from the bundle's folder less its extension, and with no
  // version key a dash is shown.
  writeBundle(folder, "Applications/Plain Tool.app", {{"CFBundleIdentifier", "com.example.plain"}});
  // An identifier of nothing but spaces counts as missing, so this bundle is left out although it
  // has a name.
  writeBundle(folder, "Applications/Blank.app", {{"CFBundleIdentifier", "   "}, {"CFBundleName", "Blank"}});
  folder.writeFile("Applications/Broken.app/Contents/Info.plist", "not a property list");

  // Running: a process of Display's own program; one that only goes by
  // Editor's names runs a program elsewhere.
  RunningPrograms::UserProcess displayProcess;
  displayProcess.pid = 4242;
  displayProcess.executable = (folder / "Applications/Display.app/Contents/MacOS/main").string();
  RunningPrograms::UserProcess namedLikeEditor;
  namedLikeEditor.pid = 4243;
  namedLikeEditor.identifiers = {"editor", "com.example.editor"};
  namedLikeEditor.executable = "/usr/bin/editor";
  const InstalledAppCatalogScanner scanner(fixture.profile(), 3);
  const std::vector<InstalledAppInfo> apps = scanner.scanInstalledApps({displayProcess, namedLikeEditor});
  // Five bundles were written; Blank has no usable identifier and Broken no readable property
  // list, which leaves three.
  ASSERT_EQ(apps.size(), 3u) << ::testing::PrintToString(namesOf(apps));

  // Finding it by this spelling also proves that the identifier was trimmed but kept its capitals,
  // since findApp compares exactly.
  const InstalledAppInfo* display = findApp(apps, "com.Example.App");
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->name, "Shown Name");
  EXPECT_EQ(display->version, "2.1");
  EXPECT_EQ(display->architecture, Arch::universal);
  EXPECT_EQ(display->nonNativeSliceBytes, 7000);
  EXPECT_TRUE(display->isRunning);
  EXPECT_FALSE(display->isUserFolderApp);
  EXPECT_EQ(display->id, display->url);
  EXPECT_EQ(display->kind, InstalledAppKind::appBundle);
  EXPECT_GT(display->appSizeBytes, 0);
  EXPECT_TRUE(display->lastUsedDate.has_value());

  const InstalledAppInfo* editor = findApp(apps, "com.example.editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->name, "Editor");
  EXPECT_EQ(editor->version, "77");
  EXPECT_EQ(editor->architecture, Arch::unknown);
  EXPECT_FALSE(editor->isRunning);

  const InstalledAppInfo* plain = findApp(apps, "com.example.plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->name, "Plain Tool");
  EXPECT_EQ(plain->version, "—");
}

TEST(InstalledAppCatalogTest, OrdersBySizeThenByNameAsFileBrowsersDo) {
  BundleHome fixture;
  const TemporaryFolder& folder = fixture.folder;
  writeBundle(folder, "Applications/Ten.app", bundleKeys("com.example.ten", "App 10"));
  writeBundle(folder, "Applications/Two.app", bundleKeys("com.example.two", "App 2"));
  // The padding makes this bundle clearly the largest, so it comes first although "Zed" would be
  // last by name.
  writeBundle(folder, "Applications/Big.app", bundleKeys("com.example.big", "Zed"), std::string(200'000, 'x'));
  const std::vector<InstalledAppInfo> apps = InstalledAppCatalogScanner(fixture.profile(), 2).scanInstalledApps({});
  // "App 2" comes before "App 10" because the digits are compared as numbers; character by
  // character, "1" would sort before "2". Names decide only when sizes are equal, so the two small
  // bundles should stay alike in content.
  EXPECT_EQ(namesOf(apps), (std::vector<std::string>{"Zed", "App 2", "App 10"}));
}

TEST(InstalledAppCatalogTest, NothingToFindAndCancellation) {
  BundleHome fixture;
  AppLocationProfile empty = fixture.profile();
  empty.applicationDirectories = {(fixture.folder / "none").string()};
  vorn::CancellationSource cancelled;
  // Cancelled before either scan starts, and the same token serves both, so the different outcomes
  // below come from what there is to scan.
  cancelled.cancel();
  // With no application to read, the scan returns an empty list even though its token is
  // cancelled. One bundle is enough to make the next scan throw.
  EXPECT_TRUE(InstalledAppCatalogScanner(empty, 4).scanInstalledApps({}, cancelled.token()).empty());

  writeBundle(fixture.folder, "Applications/Foo.app", bundleKeys("com.example.foo", "Foo"));
  EXPECT_THROW(InstalledAppCatalogScanner(fixture.profile(), 4).scanInstalledApps({}, cancelled.token()),
               vorn::CancellationError);
}

TEST(InstalledAppCatalogTest, UnusedFrom90CalendarDays) {
  // calendarDaysBefore goes through whole seconds, so the fraction is dropped here to keep both
  // ends of the comparison at the same wall-clock second.
  const Date now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const auto appUsed = [](std::optional<Date> date) {
    // The negative sizes are deliberate: the constructor must raise them to zero, which the last
    // two checks confirm.
    return InstalledAppInfo("/Applications/X.app", "X", "com.example.x", "1", Arch::intel, -4, -9, date, false,
                            false);
  };
  // The limit is inclusive: 89 days is still in use, 90 is unused. Without a date there is no day
  // count and the application is not called unused. A date 30 hours ahead, which always falls on a
  // later calendar day, gives 0 rather than a negative count.
  struct Case {
    const char* label;
    std::optional<Date> lastUsed;
    std::optional<int64_t> days;
    bool unused;
  } cases[] = {
      {"89 days ago", calendarDaysBefore(now, 89), 89, false},
      {"90 days ago", calendarDaysBefore(now, 90), 90, true},
      {"a year ago", calendarDaysBefore(now, 365), 365, true},
      {"never", std::nullopt, std::nullopt, false},
      {"tomorrow", now + std::chrono::hours(30), 0, false},
  };
  for (const Case& test : cases) {
    const InstalledAppInfo app = appUsed(test.lastUsed);
    EXPECT_EQ(app.daysSinceLastUsed(now), test.days) << test.label;
    EXPECT_EQ(app.isUnusedOver90Days(now), test.unused) << test.label;
  }
  EXPECT_EQ(appUsed(std::nullopt).appSizeBytes, 0);
  EXPECT_EQ(appUsed(std::nullopt).nonNativeSliceBytes, 0);
}

// A Linux home: two Flatpak installations, AppImages, a program of the
// user's own started by a desktop entry, and the system's entries.
struct LinuxHome {
  TemporaryFolder folder;
  std::string home = folder.makeFolder("home").string();
  // Built from the two members above, so it has to be declared after them.
  LinuxApplicationFolders folders = fixtureSystemFolders(home, folder.path());

  AppLocationProfile profile() const { return AppLocationProfile::linuxHome(home, folders); }
  std::filesystem::path at(const std::string& relative) const { return folder / relative; }
};

TEST(InstalledAppCatalogTest, LinuxProfileCataloguesFlatpaksAppImagesAndUserPrograms) {
  LinuxHome fixture;
  const TemporaryFolder& folder = fixture.folder;
  writeFlatpak(folder, "var/lib/flatpak", {"org.example.Viewer", "Viewer", "3.2.1", "x86_64"});
  // The empty name makes the scanner fall back on the last part of the identifier, "Notes", and
  // the absent version is shown as a dash.
  writeFlatpak(folder, "home/.local/share/flatpak", {"com.example.Notes", "", std::nullopt, "aarch64"});
  writeProgram(folder, "home/Applications/Obsidian-1.4.16-x86_64.AppImage", std::string(5000, 'a'));
  // No desktop entry mentions this image, so its identifier and name both come from the file name,
  // "nvim", and its architecture from the ELF header.
  folder.writeFile("home/.local/bin/nvim.appimage", elfHeader(EM_AARCH64));
  // An executable script is no AppImage, and no desktop entry starts it, so it must not be listed.
  folder.writeFile("home/.local/bin/helper.sh", "#!/bin/sh\n");
  writeProgram(folder, "home/opt/studio/bin/studio");
  folder.writeFile("home/opt/studio/lib/core.so", std::string(9000, 'c'));
  // To find the program, the scanner has to pass over "env" and the assignment, take off the
  // quotes and ignore "%F". The application is then the whole folder home/opt/studio rather than
  // its bin folder, which is why the 9000 bytes in lib count towards its size.
  folder.writeFile("home/.local/share/applications/studio.desktop",
                   "[Desktop Entry]\nType=Application\nName=Studio\nExec=env GDK_BACKEND=x11 \"" + fixture.home +
                       "/opt/studio/bin/studio\" %F\n");
  // The entry starts the AppImage written above, so the two become one application: the entry's
  // file name supplies the identifier and its Name key the name.
  folder.writeFile("home/.local/share/applications/appimagekit-obsidian.desktop",
                   "[Desktop Entry]\nType=Application\nName=Obsidian Notes\nX-AppImage-Version=1.4.16\nExec=" +
                       fixture.home + "/Applications/Obsidian-1.4.16-x86_64.AppImage\n");
  // The program lies outside the home, so overriding a system entry does not make it the user's
  // own application. The next entry is dropped because its program does not exist.
  folder.writeFile("home/.local/share/applications/system-override.desktop",
                   "[Desktop Entry]\nType=Application\nName=Editor\nExec=/usr/bin/editor\n");
  folder.writeFile("home/.local/share/applications/gone.desktop",
                   "[Desktop Entry]\nType=Application\nName=Gone\nExec=" + fixture.home + "/opt/gone/run\n");
  // Identifiers may end in ".app"; launchers inside an installation and
  // programs in the Trash are no applications of their own.
  writeFlatpak(folder, "var/lib/flatpak", {"io.example.app", "Example", "1.0", "x86_64"});
  writeProgram(folder, "home/.local/share/flatpak/exports/bin/com.example.Notes");
  writeProgram(folder, "home/.local/share/Trash/files/old/bin/old");
  for (const std::string program : {"/.local/share/flatpak/exports/bin/com.example.Notes",
                                    "/.local/share/Trash/files/old/bin/old"}) {
    folder.writeFile("home/.local/share/applications/" + std::string(vorn::lastPathComponent(program)) + ".desktop",
                     "[Desktop Entry]\nType=Application\nName=Launcher\nExec=" + fixture.home + program + "\n");
  }
  // Starts the same program as studio.desktop but is marked hidden, so it must neither add an
  // application nor replace the name "Studio".
  folder.writeFile("home/.local/share/applications/hidden.desktop",
                   "[Desktop Entry]\nType=Application\nHidden=true\nName=Hidden\nExec=" + fixture.home +
                       "/opt/studio/bin/studio\n");

  // Running: the system's Viewer in its sandbox; a program that only goes
  // by the other applications' names.
  RunningPrograms::UserProcess viewer;
  viewer.pid = 4242;
  viewer.flatpakApplication = "org.example.Viewer";
  // The path lies in the system installation, in the deployment folder that writeFlatpak made, and
  // so ties the process to that copy of the application.
  viewer.flatpakFiles = fixture.at("var/lib/flatpak/app/org.example.Viewer/x86_64/stable/0123abcd/files").string();
  RunningPrograms::UserProcess namedLikeOthers;
  namedLikeOthers.pid = 4243;
  namedLikeOthers.identifiers = {"obsidian", "nvim", "studio", "com.example.notes"};
  namedLikeOthers.executable = "/usr/bin/nvim";
  const std::vector<InstalledAppInfo> apps =
      InstalledAppCatalogScanner(fixture.profile(), 4).scanInstalledApps({viewer, namedLikeOthers});
  // Three Flatpaks, two AppImages and Studio; everything else written above must have been left
  // out.
  ASSERT_EQ(apps.size(), 6u) << ::testing::PrintToString(namesOf(apps));

  struct Expected {
    std::string identifier;
    std::string name;
    std::string version;
    Arch architecture;
    InstalledAppKind kind;
    std::string relativeURL;
    bool inUserFolder;
    bool running;
  } expected[] = {
      {"org.example.Viewer", "Viewer", "3.2.1", Arch::intel, InstalledAppKind::flatpak,
       "var/lib/flatpak/app/org.example.Viewer", false, true},
      {"com.example.Notes", "Notes", "—", Arch::arm64, InstalledAppKind::flatpak,
       "home/.local/share/flatpak/app/com.example.Notes", true, false},
      {"appimagekit-obsidian", "Obsidian Notes", "1.4.16", Arch::intel, InstalledAppKind::appImage,
       "home/Applications/Obsidian-1.4.16-x86_64.AppImage", true, false},
      {"nvim", "nvim", "—", Arch::arm64, InstalledAppKind::appImage, "home/.local/bin/nvim.appimage", true, false},
      {"studio", "Studio", "—", Arch::intel, InstalledAppKind::desktopEntry, "home/opt/studio", true, false},
      {"io.example.app", "Example", "1.0", Arch::intel, InstalledAppKind::flatpak, "var/lib/flatpak/app/io.example.app",
       false, false},
  };
  for (const Expected& want : expected) {
    const InstalledAppInfo* app = findApp(apps, want.identifier);
    ASSERT_NE(app, nullptr) << want.identifier;
    EXPECT_EQ(app->name, want.name) << want.identifier;
    EXPECT_EQ(app->version, want.version) << want.identifier;
    EXPECT_EQ(app->architecture, want.architecture) << want.identifier;
    EXPECT_EQ(app->kind, want.kind) << want.identifier;
    EXPECT_EQ(app->url, fixture.at(want.relativeURL).string()) << want.identifier;
    EXPECT_EQ(app->isUserFolderApp, want.inUserFolder) << want.identifier;
    EXPECT_EQ(app->isRunning, want.running) << want.identifier;
    EXPECT_EQ(app->nonNativeSliceBytes, 0) << want.identifier;
    EXPECT_GT(app->appSizeBytes, 0) << want.identifier;
  }
  // The Flatpak's size is its whole folder, every deployment included.
  EXPECT_GE(findApp(apps, "org.example.Viewer")->appSizeBytes, 10000);
  // Only reachable if lib/core.so is counted, so this confirms that the size covers the folder and
  // not just the started program.
  EXPECT_GE(findApp(apps, "studio")->appSizeBytes, 9000);
}

// Each application's icon as its desktop entry names it: a Flatpak's among
// the icons it exports (scalable first, then the largest), else by name; the
// entry that starts a program or an AppImage names a theme's icon or a file;
// an AppImage that no entry gives one names itself (its image holds it).
TEST(InstalledAppCatalogTest, EachApplicationHasTheIconItsEntryNames) {
  LinuxHome fixture;
  const TemporaryFolder& folder = fixture.folder;
  // Returns the application's own folder inside the installation, above its architecture and
  // branch, so the expected icon paths can be built on it.
  const auto viewer = writeFlatpak(
      folder, "var/lib/flatpak", {"org.example.Viewer", "Viewer", "3.2.1", "x86_64", std::string(100, 'x'), "org.example.Viewer"});
  for (const char* size : {"64x64", "256x256"}) {
    folder.writeFile("var/lib/flatpak/app/org.example.Viewer/x86_64/stable/0123abcd/export/share/icons/hicolor/" +
                         std::string(size) + "/apps/org.example.Viewer.png",
                     "png");
  }
  writeFlatpak(folder, "var/lib/flatpak",
               {"org.example.Draw", "Draw", "1.0", "x86_64", std::string(100, 'x'), "org.example.Draw"});
  // The scalable icon must win even over the 512x512 one written next; for Viewer, which has no
  // scalable icon, 256x256 wins over 64x64.
  folder.writeFile("var/lib/flatpak/app/org.example.Draw/x86_64/stable/0123abcd/export/share/icons/hicolor/"
                   "scalable/apps/org.example.Draw.svg",
                   "<svg/>");
  folder.writeFile("var/lib/flatpak/app/org.example.Draw/x86_64/stable/0123abcd/export/share/icons/hicolor/"
                   "512x512/apps/org.example.Draw.png",
                   "png");
  // Names an icon but exports no file for it, so the bare name is reported. Plain, next, names
  // none and gets an empty icon.
  writeFlatpak(folder, "home/.local/share/flatpak",
               {"com.example.Notes", "Notes", std::nullopt, "x86_64", std::string(100, 'x'), "com.example.Notes"});
  writeFlatpak(folder, "home/.local/share/flatpak", {"com.example.Plain", "Plain", std::nullopt});
  writeProgram(folder, "home/Applications/Obsidian-1.4.16-x86_64.AppImage");
  folder.writeFile("home/.local/share/applications/appimagekit-obsidian.desktop",
                   "[Desktop Entry]\nType=Application\nName=Obsidian\nIcon=appimagekit_0f1e_obsidian\nExec=" +
                       fixture.home + "/Applications/Obsidian-1.4.16-x86_64.AppImage\n");
  folder.writeFile("home/.local/bin/nvim.appimage", elfHeader(EM_X86_64));
  writeProgram(folder, "home/opt/studio/bin/studio");
  // An absolute path in Icon is passed on as it stands; the test writes no studio.png, so the file
  // need not exist.
  folder.writeFile("home/.local/share/applications/studio.desktop",
                   "[Desktop Entry]\nType=Application\nName=Studio\nIcon=" + fixture.home +
                       "/opt/studio/studio.png\nExec=" + fixture.home + "/opt/studio/bin/studio\n");

  const std::vector<InstalledAppInfo> apps = InstalledAppCatalogScanner(fixture.profile(), 2).scanInstalledApps({});
  // The files were written under the deployment's own folder, yet the reported path must go
  // through "current/active", which Flatpak points at the deployment in use.
  const std::string exported = "/current/active/export/share/icons/hicolor/";
  const std::pair<std::string, std::string> expected[] = {
      {"org.example.Viewer", viewer.string() + exported + "256x256/apps/org.example.Viewer.png"},
      {"org.example.Draw", fixture.at("var/lib/flatpak/app/org.example.Draw").string() + exported +
                               "scalable/apps/org.example.Draw.svg"},
      {"com.example.Notes", "com.example.Notes"},
      {"com.example.Plain", ""},
      {"appimagekit-obsidian", "appimagekit_0f1e_obsidian"},
      {"nvim", fixture.home + "/.local/bin/nvim.appimage"},
      {"studio", fixture.home + "/opt/studio/studio.png"},
  };
  for (const auto& [identifier, icon] : expected) {
    const InstalledAppInfo* app = findApp(apps, identifier);
    ASSERT_NE(app, nullptr) << identifier;
    EXPECT_EQ(app->icon, icon) << identifier;
  }

  // The inspector's report names the same icon.
  const AppBundleReport report = AppLeftoverScanner(fixture.profile()).scanLeftovers(fixture.home + "/opt/studio");
  EXPECT_EQ(report.icon, fixture.home + "/opt/studio/studio.png");
  // The first expected pair is Viewer's, so the report must choose the same exported file as the
  // catalog did.
  EXPECT_EQ(AppLeftoverScanner(fixture.profile()).scanLeftovers(viewer.string()).icon, expected[0].second);
}

TEST(InstalledAppCatalogTest, LastUseIsTheNewestAccessOfWhatRunningReads) {
  LinuxHome fixture;
  const TemporaryFolder& folder = fixture.folder;
  constexpr int64_t day = 86'400;
  const auto flatpak = writeFlatpak(folder, "var/lib/flatpak", {"org.example.Viewer", "Viewer", "1.0", "x86_64"});
  const auto appImage = folder.writeFile("home/Applications/Tool.AppImage", elfHeader(EM_X86_64));
  // Has to come after the files are written and before single access times are set: it ages the
  // whole tree so that only the files touched below look recent. Without it, the freshly written
  // files would count as used today.
  ageTree(folder.path(), 400 * day);
  // Running the Flatpak read its program 100 days ago; a software centre
  // read its desktop entry yesterday, which is no use of it.
  setAccessedSecondsAgo(flatpak / "x86_64/stable/0123abcd/files/bin/tool", 100 * day);
  setAccessedSecondsAgo(flatpak / "x86_64/stable/0123abcd/files/share/applications/org.example.Viewer.desktop", day);
  // Like the desktop entry, the metadata is read by other software. If either counted as use, the
  // result would be 1 day instead of 100.
  setAccessedSecondsAgo(flatpak / "x86_64/stable/0123abcd/metadata", day);
  setAccessedSecondsAgo(appImage, 10 * day);
  // Taken after the access time is set and before the first scan, so a difference afterwards can
  // only come from reading the file in between.
  struct stat before {};
  ASSERT_EQ(::stat(appImage.c_str(), &before), 0);

  const Date now = std::chrono::system_clock::now();
  const std::vector<InstalledAppInfo> apps = InstalledAppCatalogScanner(fixture.profile(), 2).scanInstalledApps({});
  const InstalledAppInfo* viewer = findApp(apps, "org.example.Viewer");
  const InstalledAppInfo* tool = findApp(apps, "Tool");
  ASSERT_NE(viewer, nullptr);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(viewer->daysSinceLastUsed(now), 100);
  EXPECT_TRUE(viewer->isUnusedOver90Days(now));
  EXPECT_FALSE(viewer->lastUseHiddenByNoatime);
  EXPECT_EQ(tool->daysSinceLastUsed(now), 10);

  // Reading the AppImage's header was no use of it.
  struct stat after {};
  ASSERT_EQ(::stat(appImage.c_str(), &after), 0);
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
  // The second scan would report 0 days if the first had left its own access time on the image.
  const auto again = InstalledAppCatalogScanner(fixture.profile(), 2).scanInstalledApps({});
  EXPECT_EQ(findApp(again, "Tool")->daysSinceLastUsed(now), 10);
}

TEST(InstalledAppCatalogTest, NoatimeLeavesTheNewestChangeAndSaysSo) {
  LinuxHome fixture;
  const TemporaryFolder& folder = fixture.folder;
  constexpr int64_t day = 86'400;
  const auto appImage = folder.writeFile("home/Applications/Tool.AppImage", elfHeader(EM_X86_64));
  ageTree(appImage, 200 * day);
  // A recent access that must be ignored: if it counted, the answer would be 1 day and not 200.
  setAccessedSecondsAgo(appImage, day);
  // The home gets a mount of its own with noatime, while the root has relatime, so the scanner
  // must go by the mount nearest to the file. The unnamed stream closes at the end of the
  // statement, which puts the text on disk before it is read back.
  std::ofstream(folder / "mountinfo") << "1 0 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                                      << "2 1 8:2 / " << fixture.home << " rw,nosuid,noatime - ext4 /dev/sda2 rw\n";
  const auto table = MountTable::readingFile((folder / "mountinfo").string());
  // Needs a name so that it lasts through the scan; an unnamed object would be destroyed at the
  // semicolon.
  const MountTable::Override mounted(*table);

  const Date now = std::chrono::system_clock::now();
  const std::vector<InstalledAppInfo> apps = InstalledAppCatalogScanner(fixture.profile(), 1).scanInstalledApps({});
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_TRUE(apps[0].lastUseHiddenByNoatime);
  // The count comes from the 200-day age given to the file, since its access time cannot be relied
  // on under noatime.
  EXPECT_EQ(apps[0].daysSinceLastUsed(now), 200);
}

}  // namespace
}  // namespace sorvik
