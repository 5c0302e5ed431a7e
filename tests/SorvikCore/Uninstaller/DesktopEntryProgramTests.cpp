// Programs in the home folder started by the user's own desktop entries: the
// application each stands for (its own folder, never a toolchain's shared
// folder), and the reset and uninstall inspection of it by the leftover
// scanner.

#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"
#include "SorvikCore/Uninstaller/DesktopEntryPrograms.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "VornKit/Utilities/PathText.h"

#include "AppFixtures.h"
#include "support/FileFixtures.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace sorvik {
namespace {

using namespace sorvik::testing;
using Category = AppLeftoverCategory;

TEST(DesktopEntryProgramTest, AFolderIsNamedAfterAnApplicationOnlyByItsLeadingName) {
  struct Case {
    const char* folder;
    const char* application;
    bool named;
  } cases[] = {
      {"studio", "studio", true},
      {"Firefox", "firefox", true},
      {"blender-4.0-linux-x64", "Blender", true},
      {"idea-IC-233.11799", "idea", true},
      {"android-studio", "Android Studio", true},
      {"Zotero_linux-x86_64", "Zotero", true},
      {"python3", "python", true},  // a digit may follow
      {"go", "hugo", false},
      {".cargo", "alacritty", false},
      {"apps", "app", false},  // a letter may not
      {"Downloads", "down", false},
      {"android-studio", "studio", false},
      {"go", "go", false},  // under 3 characters: names nothing
      {"tools", "", false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(DesktopEntryPrograms::folderIsNamedAfter(test.folder, test.application), test.named)
        << test.folder << " / " << test.application;
  }
}

// A Linux home whose desktop entries start programs in toolchain folders
// and in folders of their own.
class ProgramHome {
 public:
  ProgramHome() {
    folders_ = fixtureSystemFolders(home_, folder_.path());
  }

  AppLocationProfile profile() const { return AppLocationProfile::linuxHome(home_, folders_); }
  const std::string& root() const { return home_; }
  std::string at(const std::string& relative) const { return home_ + "/" + relative; }

  // A program file below the home; `executable` sets its execute bits.
  void program(const std::string& relative, size_t size = 64, bool executable = true) const {
    const auto path = folder_.writeFile("home/" + relative, elfHeader(EM_X86_64) + std::string(size, 'p'));
    std::filesystem::permissions(path, executable ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
  }
  void file(const std::string& relative, size_t size) const {
    folder_.writeFile("home/" + relative, std::string(size, 'x'));
  }
  void text(const std::string& relative, const std::string& contents) const {
    folder_.writeFile("home/" + relative, contents);
  }
  // A shell script the user may run.
  void script(const std::string& relative) const {
    const auto path = folder_.writeFile("home/" + relative, "#!/usr/bin/env sh\nexec \"$0-real\" \"$@\"\n");
    std::filesystem::permissions(path, std::filesystem::perms(0755));
  }
  void folder(const std::string& relative) const { folder_.makeFolder("home/" + relative); }
  // A second name of the file `existing`.
  void hardLink(const std::string& existing, const std::string& alias) const {
    std::filesystem::create_hard_link(at(existing), at(alias));
  }
  // A file of `size` bytes that takes (almost) no blocks.
  void sparse(const std::string& relative, int64_t size) const {
    folder_.makeFolder("home/" + std::filesystem::path(relative).parent_path().string());
    makeSparseFile(at(relative), size);
  }
  void entry(const std::string& fileName, const std::string& name, const std::string& programRelative) const {
    folder_.writeFile("home/.local/share/applications/" + fileName,
                      "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + at(programRelative) + " %F\n");
  }

 private:
  TemporaryFolder folder_;
  std::string home_ = folder_.makeFolder("home").string();
  LinuxApplicationFolders folders_;
};

struct Layout {
  const char* entryFile;
  const char* name;
  const char* program;
  const char* application;  // what the catalogue lists and an uninstall moves
};

// Toolchains keep many programs and their data in one folder; programs
// unpacked into a folder of their own keep theirs there.
const Layout layouts[] = {
    {"hugo.desktop", "Hugo", "go/bin/hugo", "go/bin/hugo"},
    {"Alacritty.desktop", "Alacritty", ".cargo/bin/alacritty", ".cargo/bin/alacritty"},
    {"ncu.desktop", "Updates", ".npm-global/bin/ncu", ".npm-global/bin/ncu"},
    {"backup.desktop", "Backup", "bin/backup", "bin/backup"},
    {"sync.desktop", "Sync", ".local/bin/sync", ".local/bin/sync"},
    {"alpha.desktop", "Alpha", "tools/bin/alpha", "tools/bin/alpha"},  // "bin" holds beta too
    {"suite.desktop", "Suite", "opt/suite/bin/suite", "opt/suite"},  // its "bin" holds its helper too
    {"studio.desktop", "Studio", "opt/studio/bin/studio", "opt/studio"},
    {"firefox.desktop", "Firefox", "firefox/firefox", "firefox"},
    {"jetbrains-idea.desktop", "IntelliJ IDEA", "idea-IC-233.1/bin/idea.sh", "idea-IC-233.1"},
    {"android-studio.desktop", "Android Studio", "android-studio/bin/studio.sh", "android-studio"},
    // Named after nothing, but it says what product it is.
    {"jetbrains-idea-u.desktop", "IntelliJ IDEA Ultimate",
     ".local/share/JetBrains/Toolbox/apps/IDEA-U/ch-0/241.14494.240/bin/idea.sh",
     ".local/share/JetBrains/Toolbox/apps/IDEA-U/ch-0/241.14494.240"},
};

void writeLayouts(const ProgramHome& home) {
  for (const Layout& layout : layouts) {
    home.program(layout.program);
    home.entry(layout.entryFile, layout.name, layout.program);
  }
  home.file("go/pkg/mod/cache/download/module.zip", 1 << 20);
  home.program("go/bin/gopls");
  home.file(".cargo/registry/index/cache", 1 << 20);
  home.program("tools/bin/beta");
  home.program("opt/suite/bin/suite-helper");
  home.file("opt/studio/lib/core.so", 200'000);
  home.program("opt/studio/bin/studio.vmoptions", 10, false);  // not a program
  home.program("firefox/updater");
  home.file("firefox/libxul.so", 300'000);
  home.text(".local/share/JetBrains/Toolbox/apps/IDEA-U/ch-0/241.14494.240/product-info.json",
            R"({"name": "IntelliJ IDEA", "buildNumber": "241.14494.240"})");
  home.program(".local/share/JetBrains/Toolbox/apps/IDEA-U/ch-0/241.14494.240/bin/fsnotifier");
}

TEST(DesktopEntryProgramTest, TheCatalogueNeverTakesAToolchainFolderForAnApplication) {
  ProgramHome home;
  writeLayouts(home);
  const std::vector<InstalledAppInfo> apps = InstalledAppCatalogScanner(home.profile(), 3).scanInstalledApps({});
  ASSERT_EQ(apps.size(), std::size(layouts));
  for (const Layout& layout : layouts) {
    const std::string identifier = std::string(layout.entryFile).substr(0, std::strlen(layout.entryFile) - 8);
    const auto app = std::find_if(apps.begin(), apps.end(),
                                  [&](const InstalledAppInfo& found) { return found.bundleIdentifier == identifier; });
    ASSERT_NE(app, apps.end()) << identifier;
    EXPECT_EQ(app->url, home.at(layout.application)) << identifier;
    EXPECT_EQ(app->name, layout.name);
    EXPECT_EQ(app->kind, InstalledAppKind::desktopEntry);
    EXPECT_TRUE(app->isUserFolderApp);
  }
  // A program alone is measured alone: not with its toolchain's megabyte.
  const auto hugo = std::find_if(apps.begin(), apps.end(),
                                 [](const InstalledAppInfo& app) { return app.bundleIdentifier == "hugo"; });
  ASSERT_NE(hugo, apps.end());
  EXPECT_LT(hugo->appSizeBytes, 100'000);
}

// An entry that starts its program through env with options (a variable
// unset, a folder changed to, a split string) starts that program: it is
// the one checked for being a program, and the one the entry stands for.
TEST(DesktopEntryProgramTest, TheProgramBehindEnvsOptionsIsTheEntrysProgram) {
  ProgramHome home;
  home.program("opt/viewer/viewer");
  home.program("opt/editor/editor");
  home.text("Documents/notes.txt", "notes");
  const auto entry = [&](const std::string& fileName, const std::string& exec) {
    home.text(".local/share/applications/" + fileName, "[Desktop Entry]\nType=Application\nName=" +
                                                          fileName.substr(0, fileName.find('.')) + "\nExec=" + exec + "\n");
  };
  entry("viewer.desktop", "env -u LANG -C /tmp GDK_BACKEND=x11 \"" + home.at("opt/viewer/viewer") + "\" %F");
  entry("editor.desktop", "env -S \"NAME=value " + home.at("opt/editor/editor") + " --new\" %F");
  entry("notes.desktop", "env -u LANG \"" + home.at("Documents/notes.txt") + "\"");  // a document: no program

  std::map<std::string, std::string> found;
  for (const DesktopEntryProgram& program : DesktopEntryPrograms::find(home.profile())) {
    found[program.identity.bundleIdentifier] = program.program;
  }
  EXPECT_EQ(found, (std::map<std::string, std::string>{{"editor", home.at("opt/editor/editor")},
                                                       {"viewer", home.at("opt/viewer/viewer")}}));
}

TEST(DesktopEntryProgramTest, ResetAndUninstallFindTheProgramItsDataAndItsEntry) {
  ProgramHome home;
  writeLayouts(home);
  home.file(".config/hugo/config.toml", 100);
  home.file(".cache/hugo/modules", 5000);
  home.file(".config/alacritty/alacritty.toml", 100);
  home.file(".config/studio/settings", 100);
  home.file(".local/share/Studio/db", 100);
  const AppLocationProfile profile = home.profile();
  const AppLeftoverScanner scanner(profile);
  const std::vector<InstalledAppInfo> apps = InstalledAppCatalogScanner(profile, 3).scanInstalledApps({});
  ASSERT_EQ(apps.size(), std::size(layouts));

  struct Expected {
    const char* identifier;
    std::vector<std::pair<std::string, Category>> leftovers;
  } expected[] = {
      {"hugo",
       {{".cache/hugo", Category::caches},
        {".config/hugo", Category::preferences},
        {".local/share/applications/hugo.desktop", Category::applicationSupport}}},
      {"Alacritty",
       {{".config/alacritty", Category::preferences},
        {".local/share/applications/Alacritty.desktop", Category::applicationSupport}}},
      {"studio",
       {{".config/studio", Category::preferences},
        {".local/share/Studio", Category::applicationSupport},
        {".local/share/applications/studio.desktop", Category::applicationSupport}}},
  };
  for (const Expected& want : expected) {
    const auto app = std::find_if(apps.begin(), apps.end(), [&](const InstalledAppInfo& found) {
      return found.bundleIdentifier == want.identifier;
    });
    ASSERT_NE(app, apps.end()) << want.identifier;
    const AppBundleReport report = scanner.scanLeftovers(app->url);
    EXPECT_EQ(report.appURL, app->url);
    EXPECT_EQ(report.appName, app->name);
    EXPECT_EQ(report.bundleIdentifier, want.identifier);
    EXPECT_GT(report.appSizeBytes, 0);
    std::vector<std::pair<std::string, Category>> found;
    for (const AppLeftoverItem& item : report.leftovers) {
      found.emplace_back(std::filesystem::path(item.url).lexically_relative(home.root()).string(), item.category);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, want.leftovers) << want.identifier;
    // What a reset leaves and an uninstall takes along.
    const std::string entry = home.at(".local/share/applications/" + std::string(want.identifier) + ".desktop");
    EXPECT_EQ(report.desktopEntryIDs, std::vector<std::string>{entry});
  }

  // Every application path the catalogue lists can be inspected, and no
  // inspection offers a folder that holds another application's program.
  for (const InstalledAppInfo& app : apps) {
    const AppBundleReport report = scanner.scanLeftovers(app.url);
    std::vector<std::string> moved{report.appURL};
    for (const AppLeftoverItem& item : report.leftovers) {
      moved.push_back(item.url);
    }
    for (const InstalledAppInfo& other : apps) {
      if (&other == &app) {
        continue;
      }
      for (const std::string& path : moved) {
        EXPECT_FALSE(vorn::pathLiesUnder(other.url, path)) << app.bundleIdentifier << " takes " << other.url;
      }
    }
  }

  // The toolchain's folder is no application, and neither is a program no
  // entry starts.
  for (const std::string relative : {"go", ".cargo", "tools/bin/beta"}) {
    EXPECT_THROW(scanner.scanLeftovers(home.at(relative)), AppLeftoverScannerError) << relative;
  }
}

// An IDE unpacked under the home as its archive lays it out: launchers and
// helper programs in "bin", its libraries, plugins and runtime beside. The
// catalogue lists and measures the whole folder and an uninstall takes it,
// whatever "bin" holds; a second entry starting a program inside it is the
// same application, known by the entry the folder is named after.
TEST(DesktopEntryProgramTest, AProgramFolderOfItsOwnIsTakenWholeWhateverItsBinHolds) {
  ProgramHome home;
  const std::string ide = "apps/ide-2024.1";
  for (const char* program : {"bin/ide.sh", "bin/ide", "bin/fsnotifier", "bin/format.sh", "bin/inspect.sh",
                              "bin/ltedit.sh", "bin/remote-dev-server.sh", "bin/restarter", "bin/libdbm.so",
                              "jbr/bin/java", "jbr/bin/keytool"}) {
    home.program(ide + "/" + program);
  }
  for (const char* file : {"bin/ide64.vmoptions", "bin/idea.properties", "bin/ide.svg", "build.txt",
                           "Install-Linux-tar.txt", "license/third-party-libraries.json"}) {
    home.file(ide + "/" + file, 200);
  }
  home.text(ide + "/product-info.json", R"({"name": "Workbench IDE", "version": "2024.1"})");
  home.file(ide + "/lib/app.jar", 1 << 20);
  home.file(ide + "/plugins/java/lib/java-impl.jar", 600'000);
  home.file(ide + "/jbr/lib/server/libjvm.so", 400'000);
  home.entry("workbench-ide.desktop", "Workbench IDE", ide + "/bin/ide.sh");
  home.entry("workbench-ide-remote.desktop", "Workbench Remote", ide + "/bin/remote-dev-server.sh");
  // A folder with no description, named after one of its two programs.
  home.program("opt/suite/bin/suite");
  home.program("opt/suite/bin/suite-helper");
  home.file("opt/suite/lib/libsuite.so", 1 << 20);
  home.entry("a-suite-helper.desktop", "Helper", "opt/suite/bin/suite-helper");
  home.entry("suite.desktop", "Suite", "opt/suite/bin/suite");

  const AppLocationProfile profile = home.profile();
  const std::vector<InstalledAppInfo> apps = InstalledAppCatalogScanner(profile, 3).scanInstalledApps({});
  ASSERT_EQ(apps.size(), 2U);
  struct Expected {
    std::string folder;
    const char* name;
    int64_t atLeastBytes;
    std::vector<std::string> entries;
  } const expected[] = {
      {ide, "Workbench IDE", 2'000'000, {"workbench-ide-remote.desktop", "workbench-ide.desktop"}},
      {"opt/suite", "Suite", 1'000'000, {"a-suite-helper.desktop", "suite.desktop"}},
  };
  for (const Expected& want : expected) {
    const auto app = std::find_if(apps.begin(), apps.end(),
                                  [&](const InstalledAppInfo& found) { return found.url == home.at(want.folder); });
    ASSERT_NE(app, apps.end()) << want.folder;
    EXPECT_EQ(app->name, want.name);
    EXPECT_GT(app->appSizeBytes, want.atLeastBytes) << want.folder;

    const AppBundleReport report = AppLeftoverScanner(profile).scanLeftovers(app->url);
    EXPECT_EQ(report.appURL, home.at(want.folder));
    EXPECT_EQ(report.appName, want.name);
    EXPECT_GT(report.appSizeBytes, want.atLeastBytes) << want.folder;
    std::vector<std::string> entries = report.desktopEntryIDs;
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> wanted;
    for (const std::string& entry : want.entries) {
      wanted.push_back(home.at(".local/share/applications/" + entry));
    }
    EXPECT_EQ(entries, wanted) << want.folder;
  }
}

// Programs unpacked from their archives into folders named after nothing
// they start, as their archives lay them out: an Electron editor (its
// launcher at the top and again in "bin", its bundle's resources), a Java
// IDE (its product files, launchers in "bin", its runtime), a browser (its
// "application.ini" and its program at the top). The catalogue lists and
// measures the whole folder and an uninstall takes it. Folders of programs
// gathered by the user, or an archive unpacked loose into "~/opt", are
// never taken whole: there only the program started is the application.
TEST(DesktopEntryProgramTest, AnUnpackedApplicationIsKnownByItsFolderShapeWhateverTheFolderIsCalled) {
  struct Shape {
    const char* label;
    std::vector<std::string> programs;  // ELF images
    std::vector<std::string> scripts;
    std::vector<std::pair<std::string, size_t>> files;
    const char* launcher;     // what the entry's Exec names
    const char* application;  // what the catalogue lists and an uninstall moves
  };
  const std::vector<std::string> editorPrograms{"code", "bin/code-tunnel", "chrome-sandbox", "chrome_crashpad_handler"};
  const std::vector<std::pair<std::string, size_t>> editorFiles{
      {"resources/app/product.json", 3000},      {"resources/app/package.json", 2000},
      {"resources/app/out/main.js", 1'500'000},  {"resources/app/node_modules.asar", 800'000},
      {"chrome_100_percent.pak", 150'000},       {"chrome_200_percent.pak", 200'000},
      {"resources.pak", 600'000},                {"libffmpeg.so", 400'000},
      {"icudtl.dat", 300'000},                   {"v8_context_snapshot.bin", 500'000},
      {"locales/en-US.pak", 90'000},             {"LICENSES.chromium.html", 50'000}};
  const std::vector<Shape> shapes{
      {"editor started at the top", editorPrograms, {"bin/code"}, editorFiles, "opt/ed-linux-x64/code",
       "opt/ed-linux-x64"},
      {"editor started through bin", editorPrograms, {"bin/code"}, editorFiles, "Applications/x-1.2/bin/code",
       "Applications/x-1.2"},
      {"Java IDE",
       {"bin/fsnotifier", "bin/restarter", "jbr/bin/java", "jbr/bin/keytool"},
       {"bin/idea.sh", "bin/format.sh", "bin/inspect.sh"},
       {{"bin/idea64.vmoptions", 600},
        {"bin/idea.properties", 900},
        {"lib/app.jar", 1'200'000},
        {"lib/util.jar", 700'000},
        {"plugins/java/lib/java-impl.jar", 900'000},
        {"jbr/lib/server/libjvm.so", 1'000'000},
        {"product-info.json", 1500},
        {"build.txt", 20}},
       "opt/workshop-2024.1/bin/idea.sh",
       "opt/workshop-2024.1"},
      {"browser",
       {"firefox", "firefox-bin", "updater", "crashreporter", "pingsender"},
       {},
       {{"application.ini", 400},
        {"platform.ini", 200},
        {"omni.ja", 900'000},
        {"libxul.so", 2'000'000},
        {"browser/omni.ja", 700'000},
        {"browser/chrome/icons/default/default128.png", 9000},
        {"defaults/pref/channel-prefs.js", 100},
        {"dependentlibs.list", 100}},
       "Applications/web-1.2/firefox",
       "Applications/web-1.2"},
      // The user's own gathering of programs, with helpers in its "bin".
      {"tools folder", {"tools/run-app", "tools/bin/helper"}, {"tools/bin/deploy"}, {{"tools/notes.txt", 50'000}},
       "tools/run-app", "tools/run-app"},
      {"home bin", {"bin/backup", "bin/sync", "bin/render"}, {"bin/cleanup.sh"}, {}, "bin/backup", "bin/backup"},
      {"local bin", {".local/bin/notes", ".local/bin/fetch"}, {}, {{".local/share/notes/db", 50'000}},
       ".local/bin/notes", ".local/bin/notes"},
      // An editor's archive unpacked loose into "~/opt", beside others.
      {"loose in opt", {"opt/code", "opt/other-tool"}, {"opt/bin/code"},
       {{"opt/resources/app/product.json", 3000}, {"opt/libffmpeg.so", 400'000}}, "opt/code", "opt/code"},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.label);
    ProgramHome home;
    // Paths of the archive's shapes lie inside the application's folder;
    // the others are given from the home.
    const bool unpacked = std::string(shape.launcher) != shape.application;
    const auto place = [&](const std::string& relative) {
      return unpacked ? std::string(shape.application) + "/" + relative : relative;
    };
    int64_t written = 0;
    for (const std::string& program : shape.programs) {
      home.program(place(program), 200'000);
      written += 200'000;
    }
    for (const std::string& script : shape.scripts) {
      home.script(place(script));
    }
    for (const auto& [file, size] : shape.files) {
      home.file(place(file), size);
      written += static_cast<int64_t>(size);
    }
    home.entry("unpacked.desktop", "Unpacked", shape.launcher);

    const AppLocationProfile profile = home.profile();
    const std::vector<InstalledAppInfo> apps = InstalledAppCatalogScanner(profile, 2).scanInstalledApps({});
    ASSERT_EQ(apps.size(), 1U);
    EXPECT_EQ(apps.front().url, home.at(shape.application));
    const AppBundleReport report = AppLeftoverScanner(profile).scanLeftovers(apps.front().url);
    EXPECT_EQ(report.appURL, home.at(shape.application));
    EXPECT_EQ(report.desktopEntryIDs,
              std::vector<std::string>{home.at(".local/share/applications/unpacked.desktop")});
    if (unpacked) {
      // The whole folder, not its launcher alone.
      EXPECT_GE(apps.front().appSizeBytes, written);
      EXPECT_EQ(report.appSizeBytes, apps.front().appSizeBytes);
    } else {
      EXPECT_LT(apps.front().appSizeBytes, 250'000);
    }
  }
}

// More programs as their archives unpack, each into a folder named after
// nothing it starts: the folder is the application, listed and measured as
// disk-usage tools measure it (blocks, a file of several names once, a
// sparse file by the blocks it takes), and its leftovers' inspection and its
// uninstall take it whole. The same files loose in "~/opt" or in one of the
// home's base folders, or a prefix of the user's holding many programs in
// its "bin", are never one program's: there the program alone is measured.
TEST(DesktopEntryProgramTest, AnUnpackedProgramsFolderOfAnyShapeIsTheApplicationMeasuredWhole) {
  struct Shape {
    const char* label;
    const char* folder;  // where the archive was unpacked, from the home
    std::vector<std::pair<std::string, size_t>> programs;  // ELF images
    std::vector<std::string> scripts;
    std::vector<std::pair<std::string, size_t>> files;
    std::vector<std::string> folders;
    const char* launcher;  // what the entry starts, inside `folder`
    bool whole;            // the folder is the application, else the launcher alone
  };
  const std::vector<Shape> shapes{
      {"an IDE of plug-ins and features",
       "Apps/java-2024-06",
       {{"eclipse", 80'000}},
       {},
       {{".eclipseproduct", 120},
        {"eclipse.ini", 700},
        {"artifacts.xml", 90'000},
        {"plugins/org.core.runtime_3.31.0.jar", 900'000},
        {"plugins/org.ui.workbench_3.130.0.jar", 1'400'000},
        {"features/org.platform_4.32.0/feature.xml", 6000},
        {"configuration/config.ini", 900}},
       {"dropins", "p2"},
       "eclipse",
       true},
      {"a renderer's tarball with its version's data",
       "Apps/r-4.2.1-linux-x64",
       {{"blender", 300'000}, {"blender-launcher", 40'000}, {"lib/libcycles_kernel.so", 1'200'000}},
       {"blender-softwaregl"},
       {{"4.2/datafiles/colormanagement/config.ocio", 40'000},
        {"4.2/scripts/startup/bl_ui/space_view3d.py", 300'000},
        {"4.2/python/lib/python3.11/os.py", 40'000},
        {"lib/libOpenImageDenoise.so.2.3.0", 900'000},
        {"blender.desktop", 400}},
       {},
       "blender",
       true},
      {"the launcher at the top beside lib and share",
       "Apps/paint-studio",
       {{"painter", 200'000}, {"lib/libpaint-core.so.2", 700'000}},
       {},
       {{"share/painter/brushes/round.gbr", 30'000}, {"share/icons/painter.png", 9000}},
       {},
       "painter",
       true},
      {"the launcher at the top beside libexec and share",
       "Apps/imaging-3",
       {{"viewer", 150'000}, {"libexec/viewer-thumbnailer", 90'000}},
       {},
       {{"share/viewer/ui.xml", 20'000}},
       {},
       "viewer",
       true},
      {"an Electron application",
       "Apps/Messenger-linux-x64",
       {{"chat", 900'000}, {"chrome-sandbox", 20'000}, {"chrome_crashpad_handler", 90'000}},
       {},
       {{"resources/app.asar", 1'500'000}, {"libffmpeg.so", 300'000}, {"locales/en-US.pak", 60'000}},
       {},
       "chat",
       true},
      {"an IDE with its product file and its launchers in bin",
       "Apps/workshop-2024.1",
       {{"bin/fsnotifier", 40'000}, {"jbr/bin/java", 30'000}},
       {"bin/ws.sh"},
       {{"product-info.json", 1500}, {"bin/ws64.vmoptions", 600}, {"lib/app.jar", 1'000'000}},
       {},
       "bin/ws.sh",
       true},
      {"a browser's tarball",
       "Apps/web-115",
       {{"firefox", 700'000}, {"firefox-bin", 700'000}, {"updater", 90'000}},
       {},
       {{"application.ini", 400}, {"omni.ja", 900'000}, {"libxul.so", 1'500'000}},
       {},
       "firefox",
       true},
      {"a Java application bringing its own runtime",
       "Apps/uml-suite-7",
       {{"jre/bin/java", 30'000}},
       {"modeler"},
       {{"jre/lib/modules", 1'200'000}, {"app/modeler.cfg", 300}, {"app/modeler.jar", 600'000}},
       {},
       "modeler",
       true},
      {"a Java application's distribution with its archives in lib",
       "Apps/etl-1.4",
       {},
       {"bin/transform"},
       {{"bin/transform.bat", 3000}, {"lib/transform-1.4.jar", 400'000}, {"lib/guava-33.0.jar", 900'000}},
       {},
       "bin/transform",
       true},
      // Never one program's: a shared folder and the home's base folders.
      {"a renderer's files loose in ~/opt",
       "opt",
       {{"blender", 300'000}, {"lib/libcycles_kernel.so", 1'200'000}},
       {},
       {{"4.2/datafiles/colormanagement/config.ocio", 40'000}},
       {},
       "blender",
       false},
      {"an IDE's files loose in Downloads",
       "Downloads",
       {{"eclipse", 80'000}},
       {},
       {{".eclipseproduct", 120}, {"eclipse.ini", 700}, {"plugins/org.core.runtime_3.31.0.jar", 900'000}},
       {"features"},
       "eclipse",
       false},
      {"a launcher at the top of Desktop beside lib and share",
       "Desktop",
       {{"painter", 200'000}, {"lib/libpaint-core.so.2", 700'000}},
       {},
       {{"share/painter/brushes/round.gbr", 30'000}},
       {},
       "painter",
       false},
      {"a prefix of the user's with many programs in its bin",
       "prefix",
       {{"bin/painter", 200'000}, {"bin/viewer", 150'000}, {"lib/libpaint-core.so.2", 700'000}},
       {"bin/transform"},
       {{"share/painter/brushes/round.gbr", 30'000}, {"lib/transform-1.4.jar", 400'000}},
       {"libexec"},
       "bin/transform",
       false},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.label);
    ProgramHome home;
    const std::string folder = shape.folder;
    const auto place = [&](const std::string& relative) { return folder + "/" + relative; };
    for (const auto& [program, size] : shape.programs) {
      home.program(place(program), size);
    }
    for (const std::string& script : shape.scripts) {
      home.script(place(script));
    }
    for (const auto& [file, size] : shape.files) {
      home.file(place(file), size);
    }
    for (const std::string& made : shape.folders) {
      home.folder(place(made));
    }
    // A file of two names, counted once, and a sparse one, by its blocks.
    home.file(place("doc/LICENSE"), 50'000);
    home.hardLink(place("doc/LICENSE"), place("doc/LICENSE.txt"));
    home.sparse(place("cache/sparse.bin"), 8 << 20);
    home.entry("unpacked.desktop", "Unpacked", place(shape.launcher));

    const std::string application = home.at(shape.whole ? folder : place(shape.launcher));
    // What disk-usage tools count of the application: its files and folders.
    const int64_t measured =
        findRegularFileTotals(application).allocated + sorvik::testing::folderBlocksOf(application);
    ASSERT_GT(measured, 0);
    const AppLocationProfile profile = home.profile();
    const std::vector<InstalledAppInfo> apps = InstalledAppCatalogScanner(profile, 2).scanInstalledApps({});
    ASSERT_EQ(apps.size(), 1U);
    EXPECT_EQ(apps.front().url, application);
    EXPECT_EQ(apps.front().appSizeBytes, measured);
    const AppBundleReport report = AppLeftoverScanner(profile).scanLeftovers(apps.front().url);
    EXPECT_EQ(report.appURL, application);
    EXPECT_EQ(report.appSizeBytes, measured);
    EXPECT_EQ(report.desktopEntryIDs,
              std::vector<std::string>{home.at(".local/share/applications/unpacked.desktop")});
  }
}

// A program unpacked into the data folder is named as its data would be:
// it is never its own leftover, so a reset, which keeps the application,
// cannot take it; its data elsewhere still is.
TEST(DesktopEntryProgramTest, AProgramUnpackedInTheDataFolderIsNeverItsOwnLeftover) {
  ProgramHome home;
  home.program(".local/share/Studio/bin/studio", 100'000);
  home.file(".local/share/Studio/lib/core.so", 300'000);
  home.file(".config/Studio/settings.json", 100);
  home.entry("studio.desktop", "Studio", ".local/share/Studio/bin/studio");

  const AppBundleReport report =
      AppLeftoverScanner(home.profile()).scanLeftovers(home.at(".local/share/Studio"));
  EXPECT_EQ(report.appURL, home.at(".local/share/Studio"));
  EXPECT_GT(report.appSizeBytes, 400'000);
  std::vector<std::string> found;
  for (const AppLeftoverItem& item : report.leftovers) {
    found.push_back(item.url);
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{home.at(".config/Studio"),
                                             home.at(".local/share/applications/studio.desktop")}));
}

TEST(DesktopEntryProgramTest, AnAppImageStartedByAnEntryTakesTheEntryAlong) {
  ProgramHome home;
  home.program("Applications/Notes-2.0-x86_64.AppImage", 4000);
  home.entry("appimagekit-notes.desktop", "Notes", "Applications/Notes-2.0-x86_64.AppImage");
  home.file(".config/Notes/settings.json", 100);
  const AppBundleReport report =
      AppLeftoverScanner(home.profile()).scanLeftovers(home.at("Applications/Notes-2.0-x86_64.AppImage"));
  EXPECT_EQ(report.appName, "Notes");
  std::vector<std::string> found;
  for (const AppLeftoverItem& item : report.leftovers) {
    found.push_back(item.url);
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{home.at(".config/Notes"),
                                             home.at(".local/share/applications/appimagekit-notes.desktop")}));
  EXPECT_EQ(report.desktopEntryIDs,
            std::vector<std::string>{home.at(".local/share/applications/appimagekit-notes.desktop")});
}

}  // namespace
}  // namespace sorvik
