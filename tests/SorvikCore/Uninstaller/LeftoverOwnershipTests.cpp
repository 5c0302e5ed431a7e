// What is offered for removal when names come from untrusted places: an
// identifier names a place only whole, a place another installed
// application or a package of the system uses is never offered as one
// application's own, only an executable program makes an application, and
// a Flatpak of an installation the system's configuration names is
// installed.

#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"
#include "SorvikCore/Uninstaller/AppTrashWatcher.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"

#include "AppFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace sorvik {
namespace {

using namespace sorvik::testing;
using Owner = LeftoverSharing::Owner;

// A Linux home beside its system, all in a temporary folder: the system's
// desktop entries, Flatpak installations (one named only in the system's
// configuration of installations), a Debian package database, and the
// user's AppImages, programs and data.
class OwnedPlacesHome {
 public:
  OwnedPlacesHome() {
    folders_ = LinuxApplicationFolders::defaults(home_);
    folders_.systemDataFolders = {at("usr/share")};
    folders_.systemFlatpakInstallations = {at("var/lib/flatpak")};
    folders_.flatpakInstallationsConfigFolder = at("etc/flatpak/installations.d");
    folders_.packageDatabaseRoot = folder_.path().string();

    // The system.
    folder_.writeFile("usr/share/applications/org.gnome.Notes.desktop",
                      "[Desktop Entry]\nType=Application\nName=Notes\nExec=gnome-notes\n");
    writeFlatpak(folder_, "var/lib/flatpak", {"org.example.Tool", "Tool", "1"});
    writeFlatpak(folder_, "home/.local/share/flatpak", {"org.example.Tool.Beta", "Tool Beta", "2"});
    writeFlatpak(folder_, "media/card/flatpak", {"org.example.Player", "Player", "3"});
    folder_.writeFile("etc/flatpak/installations.d/card.conf",
                      "# a card\n[Installation \"card\"]\nPath=" + at("media/card/flatpak") +
                          "\nDisplayName=Card\nStorageType=sdcard\n");
    folder_.writeFile("etc/flatpak/installations.d/unused.conf.orig",
                      "[Installation \"old\"]\nPath=" + at("media/old/flatpak") + "\n");
    writeFlatpak(folder_, "media/old/flatpak", {"org.example.Old", "Old", "1"});
    writeDebianPackage(folder_, "", "neovim", {"/usr", "/usr/bin", "/usr/bin/nvim", "/usr/share/nvim"});
    writeDebianPackage(folder_, "", "libdconf1:amd64", {"/etc", "/etc/dconf"});
    writeDebianPackage(folder_, "", "packaged", {"/usr/share/metainfo/org.example.Packaged.metainfo.xml"});

    // The user's applications: an entry "org.desktop" starting a program
    // and called "dconf", two AppImages, and two entries whose Exec names
    // documents, one of them marked executable.
    writeProgram(folder_, "home/bin/org-launcher");
    entry("org.desktop", "dconf", at("home/bin/org-launcher"));
    writeProgram(folder_, "home/Applications/nvim.appimage");
    writeProgram(folder_, "home/Applications/Notes-1.0-x86_64.AppImage");
    folder_.writeFile("home/Documents/work/report.odt", std::string("PK\3\4") + std::string(5000, 'd'));
    entry("work.desktop", "Work", at("home/Documents/work/report.odt") + " %f");
    const auto notes = folder_.writeFile("home/Documents/work/notes.txt", "plain notes\n");
    std::filesystem::permissions(notes, std::filesystem::perms(0755));
    entry("work-notes.desktop", "Work Notes", notes.string());

    // Data.
    for (const char* place :
         {".var/app/org.example.Tool", ".var/app/org.example.Tool.Beta", ".var/app/org.example.Player",
          ".var/app/org.example.Old", ".var/app/org.gone.Radio", ".local/share/org.gnome.Notes", ".config/dconf",
          ".config/nvim", ".local/share/nvim", ".cache/nvim", ".config/Notes", ".config/tool",
          ".config/org.example.Packaged"}) {
      folder_.writeFile("home/" + std::string(place) + "/data", std::string(100'000, 'x'));
    }
  }

  AppLocationProfile profile() const { return AppLocationProfile::linuxHome(home_, folders_); }
  std::string at(const std::string& relative) const { return (folder_ / relative).string(); }
  const std::string& home() const { return home_; }
  const TemporaryFolder& folder() const { return folder_; }

 private:
  void entry(const std::string& file, const std::string& name, const std::string& exec) const {
    folder_.writeFile("home/.local/share/applications/" + file,
                      "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n");
  }

  TemporaryFolder folder_;
  std::string home_ = folder_.makeFolder("home").string();
  LinuxApplicationFolders folders_;
};

struct Offered {
  std::string place;  // below the home
  std::optional<LeftoverSharing> sharedWith;

  friend bool operator==(const Offered&, const Offered&) = default;
  friend void PrintTo(const Offered& offered, std::ostream* out) {
    *out << offered.place;
    if (offered.sharedWith) {
      *out << " (also " << (offered.sharedWith->owner == Owner::package ? "package " : "application ")
           << offered.sharedWith->name << ")";
    }
  }
};

std::vector<Offered> offeredIn(const AppBundleReport& report, const std::string& home) {
  std::vector<Offered> offered;
  for (const AppLeftoverItem& item : report.leftovers) {
    offered.push_back({std::filesystem::path(item.url).lexically_relative(home).string(), item.sharedWith});
  }
  std::sort(offered.begin(), offered.end(),
            [](const Offered& left, const Offered& right) { return left.place < right.place; });
  return offered;
}

TEST(LeftoverOwnershipTest, OnlyWhatIsTheApplicationsOwnIsOfferedAndWhatOthersUseOnlyForReview) {
  const OwnedPlacesHome fixture;
  const AppLeftoverScanner scanner(fixture.profile());
  const LeftoverSharing notesApp{Owner::application, "Notes"};
  const LeftoverSharing neovim{Owner::package, "neovim"};
  struct Case {
    const char* application;  // in the fixture
    std::vector<Offered> offered;
  } const cases[] = {
      // Named "org" by its entry's file: no other application's data, and
      // its name's folder is a package's.
      {"home/bin/org-launcher",
       {{".config/dconf", LeftoverSharing{Owner::package, "libdconf1"}},
        {".local/share/applications/org.desktop", {}}}},
      // The distribution's program of the same name uses these.
      {"home/Applications/nvim.appimage",
       {{".cache/nvim", neovim}, {".config/nvim", neovim}, {".local/share/nvim", neovim}}},
      // Another installed application has the same name.
      {"home/Applications/Notes-1.0-x86_64.AppImage", {{".config/Notes", notesApp}}},
      // The data of "org.example.Tool.Beta" is that application's.
      {"var/lib/flatpak/app/org.example.Tool", {{".config/tool", {}}, {".var/app/org.example.Tool", {}}}},
      {"media/card/flatpak/app/org.example.Player", {{".var/app/org.example.Player", {}}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.application);
    EXPECT_EQ(offeredIn(scanner.scanLeftovers(fixture.at(test.application)), fixture.home()), test.offered);
  }

  // A document an entry names is no application, nor is its folder.
  for (const char* document :
       {"home/Documents/work", "home/Documents/work/report.odt", "home/Documents/work/notes.txt"}) {
    EXPECT_THROW(scanner.scanLeftovers(fixture.at(document)), AppLeftoverScannerError) << document;
  }
}

// An application that calls itself by the suite's name (a Flatpak, a
// desktop entry) is offered its own places only: the folders that hold
// this application's settings, ignore list, history and the suite's
// account are never anyone's leftovers, nor ghosts.
TEST(LeftoverOwnershipTest, TheApplicationsOwnFoldersAreNeverAnotherApplicationsLeftovers) {
  const OwnedPlacesHome fixture;
  const TemporaryFolder& folder = fixture.folder();
  const ScopedEnvironment dataHome("XDG_DATA_HOME", fixture.at("home/.local/share"));
  const ScopedEnvironment configHome("XDG_CONFIG_HOME", fixture.at("home/.config"));
  for (const char* own : {".local/share/Velmora/Sorvik/ignore-list.json", ".local/share/Velmora/Sorvik/cleanup-history.json",
                          ".local/share/Velmora/account.json", ".config/Velmora/Sorvik/settings.json"}) {
    folder.writeFile("home/" + std::string(own), "{}");
  }
  folder.writeFile("home/.var/app/org.example.Velmora/data", std::string(10'000, 'v'));
  writeFlatpak(folder, "var/lib/flatpak", {"org.example.Velmora", "Velmora", "1"});
  writeProgram(folder, "home/bin/velmora");
  folder.writeFile("home/.local/share/applications/velmora.desktop",
                   "[Desktop Entry]\nType=Application\nName=Velmora\nExec=" + fixture.at("home/bin/velmora") + "\n");
  const AppLeftoverScanner scanner(fixture.profile());

  EXPECT_EQ(offeredIn(scanner.scanLeftovers(fixture.at("var/lib/flatpak/app/org.example.Velmora")), fixture.home()),
            (std::vector<Offered>{{".var/app/org.example.Velmora", {}}}));
  EXPECT_EQ(offeredIn(scanner.scanLeftovers(fixture.at("home/bin/velmora")), fixture.home()),
            (std::vector<Offered>{{".local/share/applications/velmora.desktop", {}}}));
  const InstalledAppCatalogScanner catalogue(fixture.profile(), 2);
  for (const OrphanedLeftoverItem& item : catalogue.scanOrphanedLeftovers(catalogue.scanInstalledApps({})).items) {
    EXPECT_FALSE(item.url.find("/Velmora") != std::string::npos) << item.url;
  }
}

TEST(LeftoverOwnershipTest, TheCatalogueAndTheGhostsKnowEveryInstallationAndPackage) {
  const OwnedPlacesHome fixture;
  const InstalledAppCatalogScanner scanner(fixture.profile(), 2);
  const std::vector<InstalledAppInfo> apps = scanner.scanInstalledApps({});
  std::vector<std::pair<std::string, std::string>> listed;
  for (const InstalledAppInfo& app : apps) {
    listed.emplace_back(app.bundleIdentifier,
                        std::filesystem::path(app.url).lexically_relative(fixture.at("")).string());
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                        {"Notes", "home/Applications/Notes-1.0-x86_64.AppImage"},
                        {"nvim", "home/Applications/nvim.appimage"},
                        {"org", "home/bin/org-launcher"},
                        {"org.example.Player", "media/card/flatpak/app/org.example.Player"},
                        {"org.example.Tool", "var/lib/flatpak/app/org.example.Tool"},
                        {"org.example.Tool.Beta", "home/.local/share/flatpak/app/org.example.Tool.Beta"},
                    }));

  // The card's Flatpak is installed; the data of one that is gone is a
  // ghost even beside an entry called "org"; a package's is none. An entry
  // whose Exec names a document no one may run starts nothing: a ghost
  // itself.
  std::vector<std::string> ghosts;
  for (const OrphanedLeftoverItem& item : scanner.scanOrphanedLeftovers(apps).items) {
    ghosts.push_back(std::filesystem::path(item.url).lexically_relative(fixture.home()).string());
  }
  std::sort(ghosts.begin(), ghosts.end());
  EXPECT_EQ(ghosts, (std::vector<std::string>{".local/share/applications/work.desktop", ".var/app/org.example.Old",
                                              ".var/app/org.gone.Radio"}));
}

// The Trash guard cleans what its alert names at one click: only the
// application's own places.
TEST(LeftoverOwnershipTest, TheTrashGuardNamesOnlyTheApplicationsOwnPlaces) {
  const OwnedPlacesHome fixture;
  const TemporaryFolder& folder = fixture.folder();
  writeDebianPackage(folder, "", "studio", {"/usr/bin/studio"});
  writeBundle(folder, "home/.local/share/Trash/files/Studio.app",
              {{"CFBundleIdentifier", "org.example.Studio"}, {"CFBundleName", "Studio"}});
  folder.writeFile("home/.config/org.example.Studio/state", "own");
  folder.writeFile("home/.config/studio/state", "the package's program uses it too");
  folder.writeFile("home/.local/share/Trash/files/nvim.appimage", elfHeader(EM_X86_64));

  AppTrashWatcher watcher(fixture.at("home/.local/share/Trash/files"), AppLeftoverScanner(fixture.profile()),
                          [](std::chrono::milliseconds) {});
  const std::vector<TrashedAppLeftoverAlert> alerts = watcher.scanNewTrashedAppsNow();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].appName, "Studio");
  ASSERT_EQ(alerts[0].leftovers.size(), 1u);
  EXPECT_EQ(alerts[0].leftovers[0].url, fixture.at("home/.config/org.example.Studio"));
}

}  // namespace
}  // namespace sorvik
