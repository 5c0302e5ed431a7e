// What every engine that looks through the user's folders says of a place it
// could not read: one rule wherever a folder is listed or measured. A folder
// the user may not open is named with the system's reason, whatever it would
// have held; a place measured with a folder inside it that could not be
// opened is named as read only in part. Nothing is skipped without a word.

#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"

#include "SorvikCore/Duplicates/SimilarPhotoFinder.h"
#include "SorvikCore/Duplicates/StagedDuplicateFinder.h"
#include "SorvikCore/Protection/SecurityAndPrivacyScanner.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "SorvikCore/VadUdara/DevArtifactDetector.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Vision/VornFeaturePrint.h"

#include "SorvikCore/Uninstaller/AppFixtures.h"
#include "SorvikCore/support/UnreadablePlacePrinting.h"
#include "support/ActingAsNobody.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using sorvik::testing::ActingAsNobody;
using sorvik::testing::TemporaryFolder;

// A home in a temporary folder, with the places a case locks.
class Home {
 public:
  Home() { folders_ = sorvik::testing::fixtureSystemFolders(root_, folder_ / "system"); }
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;
  ~Home() {
    for (const std::string& path : locked_) {
      ::chmod(path.c_str(), 0755);
    }
  }

  const std::string& root() const { return root_; }
  const std::filesystem::path& sandbox() const { return folder_.path(); }
  std::string at(const std::string& relative) const { return root_ + "/" + relative; }
  AppLocationProfile profile() const { return AppLocationProfile::linuxHome(root_, folders_); }

  void file(const std::string& relative, std::string_view contents = std::string(20'000, 'x')) const {
    folder_.writeFile("home/" + relative, contents);
  }
  // A program in the home folder that one of the user's desktop entries
  // starts: an application of its own.
  void program(const std::string& relative, const std::string& name) const {
    sorvik::testing::writeProgram(folder_, "home/" + relative, std::string(5000, 'p'));
    file(".local/share/applications/" + name + ".desktop",
         "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + at(relative) + "\n");
  }
  // No one but root may open it (nor read it, for a file).
  void lock(const std::string& relative) {
    locked_.push_back(at(relative));
    ASSERT_EQ(::chmod(at(relative).c_str(), 0), 0) << relative;
  }

 private:
  TemporaryFolder folder_;
  std::string root_ = folder_.makeFolder("home").string();
  LinuxApplicationFolders folders_;
  std::vector<std::string> locked_;
};

// Photos whose print is the numbers their file holds; one that cannot be
// read has none.
std::optional<vorn::VornFeaturePrint> textPrint(const std::string& path, int64_t) {
  const std::optional<std::string> text = vorn::readWholeFile(path);
  if (!text) {
    return std::nullopt;
  }
  std::istringstream numbers(*text);
  std::vector<float> values;
  for (float value; numbers >> value;) {
    values.push_back(value);
  }
  return values.empty() ? std::nullopt : std::optional(vorn::VornFeaturePrint::fromValues(values));
}

SimilarPhotoFinder photoFinder() { return SimilarPhotoFinder(0.5f, 600, 512, textPrint); }

DevArtifactDetector sweeper() { return DevArtifactDetector(2, DevToolFolders::inHome("/nonexistent-tool-home")); }

DiskNode sizeTree(const std::string& root) {
  return FastBulkDiskScanner(52'428'800, 500, 4, true, 64, false, 4096).scan(root).root;
}

ProtectionScanReport protectionScan(const Home& home) {
  ProtectionLocationProfile profile;
  profile.kind = ProtectionProfileKind::linuxDesktop;
  profile.homeDirectory = home.root();
  profile.userLaunchItemFolders = {home.at(".config/autostart")};
  profile.extensionRoots = {{"Chromium", home.at(".config/chromium/Default/Extensions"), ExtensionStoreKind::chromium}};
  profile.privacyTraceSources = {
      {"Chromium", "", PrivacyTraceCategory::browserCache, home.at(".cache/chromium/Default/Cache"), "~"}};
  return SecurityAndPrivacyScanner(profile, std::vector<std::string>{}, false).scan(vorn::VornLanguage::en, {});
}

// What an engine found (items, groups...) and the places it says it could
// not read.
struct Outcome {
  size_t found = 0;
  std::vector<UnreadablePlace> places;
};

template <typename List>
Outcome outcomeOf(const List& found, std::vector<UnreadablePlace> places) {
  return {found.size(), std::move(places)};
}

struct EngineCase {
  const char* name;
  // Lays out what the engine would find.
  std::function<void(const Home&)> prepare;
  const char* locked;  // the folder (or file) locked
  // The place it names then, and why: the locked place itself with the
  // system's reason, or the place it measured around it, read in part.
  const char* named;
  std::string reason;
  size_t foundWhenLocked;
  size_t foundWhenReadable;
  std::function<Outcome(const Home&)> run;
};

std::vector<EngineCase> engineCases() {
  const std::string denied = std::strerror(EACCES);
  const std::string inPart = "Part of what it holds could not be read (1 entry)";
  const auto project = [](const std::string& at) {
    return [at](const Home& home) {
      home.file(at + "/package.json", "{}");
      home.file(at + "/node_modules/left-pad/index.js");
    };
  };
  const auto twinPhotos = [](const std::string& at) {
    return [at](const Home& home) {
      home.file(at + "/a.png", "0.1 0.2 0.3");
      home.file(at + "/b.png", "0.1 0.2 0.3");
    };
  };
  const auto suite = [](const std::string& leftover) {
    return [leftover](const Home& home) {
      home.program("opt/suite/bin/suite", "Suite");
      home.file(leftover);
    };
  };
  const auto sweep = [](const Home& home) {
    const DevArtifactScanResult result = sweeper().detect({home.at("projects")}, DevArtifactCacheSelection::none());
    return outcomeOf(result.items, result.unreadablePlaces);
  };
  const auto sweepOfTree = [](const Home& home) {
    const DevArtifactScanResult result =
        sweeper().detectFromDiskTree(sizeTree(home.at("projects")), DevArtifactCacheSelection::none());
    return outcomeOf(result.items, result.unreadablePlaces);
  };
  const auto photos = [](const Home& home) {
    const SimilarPhotoScanResult result = photoFinder().findSimilarPhotos(home.at("photos"));
    return outcomeOf(result.groups, result.unreadablePlaces);
  };
  const auto leftovers = [](const Home& home) {
    const AppBundleReport report = AppLeftoverScanner(home.profile()).scanLeftovers(home.at("opt/suite"));
    return outcomeOf(report.leftovers, report.unreadablePlaces);
  };
  const auto ghosts = [](const Home& home) {
    const OrphanedLeftoverScanResult result = InstalledAppCatalogScanner(home.profile(), 2).scanOrphanedLeftovers({});
    return outcomeOf(result.items, result.unreadablePlaces);
  };
  const auto ghost = [](const Home& home) {
    home.file(".var/app/org.example.Gone/data/big", std::string(100'000, 'x'));
  };
  return {
      {"developer sweep", project("projects/locked/app"), "projects/locked", "projects/locked", denied, 0, 1, sweep},
      {"developer sweep, an artefact measured in part", project("projects/web"), "projects/web/node_modules/left-pad",
       "projects/web/node_modules", inPart, 1, 1, sweep},
      {"developer sweep from the size tree", project("projects/locked/app"), "projects/locked", "projects/locked",
       denied, 0, 1, sweepOfTree},
      {"developer sweep from the size tree, an artefact the tree holds in part", project("projects/web"),
       "projects/web/node_modules/left-pad", "projects/web/node_modules", inPart, 1, 1, sweepOfTree},
      {"similar photos", twinPhotos("photos/private"), "photos/private", "photos/private", denied, 0, 1, photos},
      {"similar photos from the size tree", twinPhotos("photos/private"), "photos/private", "photos/private", denied, 0,
       1,
       [](const Home& home) {
         const SimilarPhotoScanResult result = photoFinder().findSimilarPhotos(sizeTree(home.at("photos")));
         return outcomeOf(result.groups, result.unreadablePlaces);
       }},
      {"similar photos, a photo that cannot be opened", twinPhotos("photos"), "photos/b.png", "photos/b.png", denied, 0,
       1, photos},
      {"exact duplicates", twinPhotos("photos/private"), "photos/private", "photos/private", denied, 0, 1,
       [](const Home& home) {
         const DuplicateScanResult result =
             StagedDuplicateFinder(1, true, true, true, 2).findDuplicates(home.at("photos"));
         return outcomeOf(result.groups, result.unreadablePlaces);
       }},
      {"system junk, a cache measured in part", [](const Home& home) { home.file(".cache/tool/blobs/x"); },
       ".cache/tool/blobs", ".cache/tool", inPart, 0, 1,
       [](const Home& home) {
         const SystemJunkScanReport report =
             SystemJunkScanner(JunkLocationProfile::linuxHome(home.root(), LinuxHomeFolders::defaults(home.root())), 2)
                 .scan({});
         return outcomeOf(report.items, report.unreadablePlaces);
       }},
      // The desktop entry that starts it is a leftover too.
      {"application leftovers, a folder that cannot be listed", suite(".cache/suite/blob"), ".cache", ".cache", denied,
       1, 2, leftovers},
      {"application leftovers, a leftover measured in part", suite(".config/suite/profiles/default/settings"),
       ".config/suite/profiles", ".config/suite", inPart, 2, 2, leftovers},
      {"ghost leftovers, a folder that cannot be listed", ghost, ".var/app", ".var/app", denied, 0, 1, ghosts},
      // What could be read of it is too small to list: it is said all the same.
      {"ghost leftovers, an item measured in part", ghost, ".var/app/org.example.Gone/data",
       ".var/app/org.example.Gone", inPart, 0, 1, ghosts},
      {"protection, a launch folder that cannot be listed",
       [](const Home& home) {
         home.file(".config/autostart/miner.desktop", "[Desktop Entry]\nType=Application\nExec=/usr/bin/xmrig\n");
       },
       ".config/autostart", ".config/autostart", denied, 0, 1,
       [](const Home& home) {
         const ProtectionScanReport report = protectionScan(home);
         return outcomeOf(report.threats, report.unreadablePlaces);
       }},
      {"protection, browser extensions that cannot be listed",
       [](const Home& home) {
         home.file(".config/chromium/Default/Extensions/abcd/1.0/manifest.json", R"({"name": "Spy"})");
       },
       ".config/chromium/Default/Extensions", ".config/chromium/Default/Extensions", denied, 0, 1,
       [](const Home& home) {
         const ProtectionScanReport report = protectionScan(home);
         return outcomeOf(report.browserExtensions, report.unreadablePlaces);
       }},
      {"protection, a privacy trace measured in part",
       [](const Home& home) {
         home.file(".cache/chromium/Default/Cache/index");
         home.file(".cache/chromium/Default/Cache/Cache_Data/data_1");
       },
       ".cache/chromium/Default/Cache/Cache_Data", ".cache/chromium/Default/Cache", inPart, 1, 1,
       [](const Home& home) {
         const ProtectionScanReport report = protectionScan(home);
         return outcomeOf(report.privacyTraces, report.unreadablePlaces);
       }},
  };
}

// Each engine runs as a user who may not open the locked place: the place
// is named with its reason (and the findings behind it are missing), where
// the same home read whole finds them and names nothing.
TEST(UnreadablePlacesTest, EveryEngineNamesWhatItCouldNotReadWithTheReason) {
  for (const EngineCase& engine : engineCases()) {
    SCOPED_TRACE(engine.name);
    Home home;
    engine.prepare(home);
    Outcome readable;
    {
      const ActingAsNobody nobody(home.sandbox());
      ASSERT_TRUE(nobody.holds()) << nobody.error();
      readable = engine.run(home);
    }
    EXPECT_EQ(readable.found, engine.foundWhenReadable);
    EXPECT_EQ(readable.places, std::vector<UnreadablePlace>{});

    home.lock(engine.locked);
    Outcome locked;
    {
      const ActingAsNobody nobody(home.sandbox());
      ASSERT_TRUE(nobody.holds()) << nobody.error();
      locked = engine.run(home);
    }
    EXPECT_EQ(locked.found, engine.foundWhenLocked);
    EXPECT_EQ(locked.places, (std::vector<UnreadablePlace>{{home.at(engine.named), engine.reason}}));
  }
}

}  // namespace
}  // namespace sorvik
