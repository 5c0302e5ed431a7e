// What every engine offers, and a cleanup frees, of a file of several names
// (hard links): one rule wherever a size is offered or freed. A place offers
// what removing it alone frees, a file of several names only when all its
// names lie inside it; the places removed together free such a file once,
// when all its names lie in them, and never while a name lies elsewhere.

#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"
#include "SorvikCore/Protection/PrivacyTraceScan.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "SorvikCore/VadUdara/DevArtifactDetector.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include "SorvikCore/Performance/PerformanceFixtures.h"
#include "SorvikCore/Uninstaller/AppFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;

// A home in a temporary folder; every file written says what it occupies.
class Home {
 public:
  Home() { folders_ = sorvik::testing::fixtureSystemFolders(root_, folder_ / "system"); }

  const std::string& root() const { return root_; }
  std::string at(const std::string& relative) const { return root_ + "/" + relative; }
  AppLocationProfile profile() const { return AppLocationProfile::linuxHome(root_, folders_); }

  // A file of `size` bytes; its allocated bytes.
  int64_t file(const std::string& relative, size_t size) const {
    return blocksOf(folder_.writeFile("home/" + relative, std::string(size, 'x')));
  }
  // Another name of the file `existing`.
  void link(const std::string& existing, const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(at(relative)).parent_path());
    ASSERT_EQ(::link(at(existing).c_str(), at(relative).c_str()), 0) << relative;
  }
  // An executable program started by the desktop entry `entryFile`; its
  // allocated bytes.
  int64_t program(const std::string& relative, const std::string& entryFile, const std::string& name) const {
    const int64_t blocks =
        blocksOf(sorvik::testing::writeProgram(folder_, "home/" + relative, std::string(5000, 'p')));
    folder_.writeFile("home/.local/share/applications/" + entryFile,
                      "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + at(relative) + "\n");
    return blocks;
  }

 private:
  static int64_t blocksOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return static_cast<int64_t>(info.st_blocks) * 512;
  }

  TemporaryFolder folder_;
  std::string root_ = folder_.makeFolder("home").string();
  LinuxApplicationFolders folders_;
};

const DevArtifactItem* findItem(const std::vector<DevArtifactItem>& items, const std::string& url) {
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const DevArtifactItem& item) { return item.url == url; });
  return found == items.end() ? nullptr : &*found;
}

template <typename Item>
int64_t sizeAt(const std::vector<Item>& items, const std::string& url) {
  const auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.url == url; });
  EXPECT_NE(found, items.end()) << url << " is not listed";
  return found == items.end() ? -1 : found->sizeBytes;
}

// How an engine offers its two places: each with what removing it alone
// frees (and, where the engine adds them up, what removing both together
// frees), or one figure for the run (a chore's "Deleted" text).
enum class Offered { eachAlone, runTotal };

struct Figures {
  std::vector<int64_t> places;      // one per place
  std::string runTotal;             // the run's figure as the engine writes it
  std::optional<int64_t> together;  // the engine's total of both places
};

struct EngineCase {
  const char* name;
  Offered offered;
  std::array<const char*, 2> places;
  // Lays out what the engine needs around the places; the bytes it put
  // inside each place besides the shared layout.
  std::function<std::array<int64_t, 2>(const Home&)> prepare;
  std::function<Figures(const Home&)> measure;
};

std::vector<EngineCase> engineCases() {
  const auto nothingMore = [](const Home&) { return std::array<int64_t, 2>{0, 0}; };
  const auto twoProjects = [](const Home& home) {
    home.file("projects/web/package.json", 100);
    home.file("projects/api/package.json", 100);
    return std::array<int64_t, 2>{0, 0};
  };
  const auto sweepItems = [](const Home& home, const std::vector<DevArtifactItem>& items) {
    Figures figures;
    RemovalTally both;
    for (const char* place : {"projects/web/node_modules", "projects/api/node_modules"}) {
      const DevArtifactItem* item = findItem(items, home.at(place));
      EXPECT_NE(item, nullptr) << place;
      figures.places.push_back(item == nullptr ? -1 : item->reclaimableBytes);
      if (item != nullptr) {
        both.add(item->blocks);
      }
    }
    figures.together = both.bytes();
    return figures;
  };
  const DevToolFolders noCaches = DevToolFolders::inHome("/nonexistent-tool-home");
  return {
      {"developer sweep", Offered::eachAlone, {"projects/web/node_modules", "projects/api/node_modules"},
       twoProjects,
       [=](const Home& home) {
         return sweepItems(home, DevArtifactDetector(2, noCaches)
                                     .detect({home.at("projects")}, DevArtifactCacheSelection::none()).items);
       }},
      // The size tree counts a file with the first name the scan meets; the
      // sweep from the tree must not take that for what a folder frees.
      {"developer sweep from the size tree", Offered::eachAlone,
       {"projects/web/node_modules", "projects/api/node_modules"}, twoProjects,
       [=](const Home& home) {
         const DiskScanResult scan =
             FastBulkDiskScanner(52'428'800, 500, 4, true, 64, false, 4096).scan(home.at("projects"));
         return sweepItems(home, DevArtifactDetector(2, noCaches)
                                     .detectFromDiskTree(scan.root, DevArtifactCacheSelection::none()).items);
       }},
      // An uninstall takes the application and its leftovers together.
      {"application and leftovers", Offered::eachAlone, {"opt/suite", ".config/suite"},
       [](const Home& home) {
         return std::array<int64_t, 2>{home.program("opt/suite/bin/suite", "suite.desktop", "Suite"), 0};
       },
       [](const Home& home) {
         const AppBundleReport report = AppLeftoverScanner(home.profile()).scanLeftovers(home.at("opt/suite"));
         EXPECT_EQ(report.appURL, home.at("opt/suite"));
         return Figures{{report.appSizeBytes, sizeAt(report.leftovers, home.at(".config/suite"))},
                        {},
                        report.freedByRemoving(true, [&](const AppLeftoverItem& leftover) {
                          return leftover.url == home.at(".config/suite");
                        })};
       }},
      {"ghost leftovers", Offered::eachAlone, {".var/app/org.example.GoneOne", ".var/app/org.example.GoneTwo"},
       nothingMore,
       [](const Home& home) {
         const std::vector<OrphanedLeftoverItem> orphans =
             InstalledAppCatalogScanner(home.profile(), 2).scanOrphanedLeftovers({}).items;
         RemovalTally both;
         for (const OrphanedLeftoverItem& orphan : orphans) {
           both.add(orphan.blocks);
         }
         return Figures{{sizeAt(orphans, home.at(".var/app/org.example.GoneOne")),
                         sizeAt(orphans, home.at(".var/app/org.example.GoneTwo"))},
                        {},
                        both.bytes()};
       }},
      {"application catalogue", Offered::eachAlone, {"opt/alpha", "opt/beta"},
       [](const Home& home) {
         return std::array<int64_t, 2>{home.program("opt/alpha/bin/alpha", "alpha.desktop", "Alpha"),
                                       home.program("opt/beta/bin/beta", "beta.desktop", "Beta")};
       },
       [](const Home& home) {
         const std::vector<InstalledAppInfo> apps = InstalledAppCatalogScanner(home.profile(), 2).scanInstalledApps({});
         Figures figures;
         for (const char* place : {"opt/alpha", "opt/beta"}) {
           const auto app = std::find_if(apps.begin(), apps.end(),
                                         [&](const InstalledAppInfo& found) { return found.url == home.at(place); });
           EXPECT_NE(app, apps.end()) << place;
           figures.places.push_back(app == apps.end() ? -1 : app->appSizeBytes);
         }
         return figures;
       }},
      {"privacy traces", Offered::eachAlone, {".cache/browser/cache2", ".local/share/shell-history"}, nothingMore,
       [](const Home& home) {
         const std::vector<PrivacyTraceItem> traces = PrivacyTraceScan::scan(
             {{"Browser", "", PrivacyTraceCategory::browserCache, home.at(".cache/browser/cache2"), "~"},
              {"Shell", "", PrivacyTraceCategory::shellHistory, home.at(".local/share/shell-history"), "~"}},
             home.root(), {}, vorn::VornLanguage::en);
         RemovalTally both;
         for (const PrivacyTraceItem& trace : traces) {
           both.add(trace.blocks);
         }
         return Figures{{sizeAt(traces, home.at(".cache/browser/cache2")),
                         sizeAt(traces, home.at(".local/share/shell-history"))},
                        {},
                        both.bytes()};
       }},
      {"system junk", Offered::eachAlone, {".cache/alpha", ".cache/beta"}, nothingMore,
       [](const Home& home) {
         const SystemJunkScanReport report =
             SystemJunkScanner(JunkLocationProfile::linuxHome(home.root(), LinuxHomeFolders::defaults(home.root())), 2)
                 .scan({});
         return Figures{{sizeAt(report.items.items(), home.at(".cache/alpha")),
                         sizeAt(report.items.items(), home.at(".cache/beta"))},
                        {},
                        report.totalBytes()};
       }},
      // The chore deletes them for good and says what that freed.
      {"thumbnail chore", Offered::runTotal, {".cache/thumbnails/normal", ".cache/thumbnails/large"}, nothingMore,
       [](const Home& home) {
         const TemporaryFolder elsewhere;
         const sorvik::testing::FakeTools tools;
         PerformanceEnvironment environment = sorvik::testing::fakeEnvironment(elsewhere, tools);
         environment.cacheHome = home.at(".cache");
         environment.dataHome = home.at(".local/share");
         const MaintenanceTaskResult result = PerformanceAndMaintenanceService(home.root(), environment)
                                                  .runMaintenanceTask(MaintenanceTaskKind::resetQuickLookCache);
         EXPECT_TRUE(result.succeeded) << result.detailOutput;
         // "Deleted 9 thumbnail file(s) for good, 1.2 MB."
         const std::string record = result.detailOutput.substr(0, result.detailOutput.find('\n'));
         const size_t start = record.find(", ");
         if (start == std::string::npos || !record.ends_with('.')) {
           return Figures{{}, record, std::nullopt};
         }
         return Figures{{}, record.substr(start + 2, record.size() - start - 3), std::nullopt};
       }},
  };
}

// Each place holds a file of its own and a file named twice inside it, with
// its folders; the
// first also a file whose other name lies in a package store outside every
// place (as a "node_modules" installed by links into a store), and a file
// whose other name lies in the second place.
TEST(FilesOfSeveralNamesTest, EveryEngineOffersAFileOnceAndOnlyWhereAllItsNamesGo) {
  for (const EngineCase& engine : engineCases()) {
    SCOPED_TRACE(engine.name);
    Home home;
    const std::string first = engine.places[0];
    const std::string second = engine.places[1];
    std::array<int64_t, 2> own = engine.prepare(home);
    own[0] += home.file(first + "/own.bin", 100'000);
    own[1] += home.file(second + "/own.bin", 200'000);
    own[0] += home.file(first + "/twin-a.bin", 300'000);
    home.link(first + "/twin-a.bin", first + "/deep/twin-b.bin");
    own[1] += home.file(second + "/twin-a.bin", 150'000);
    home.link(second + "/twin-a.bin", second + "/twin-b.bin");
    home.file("packages/store/ab/pkg.bin", 1'000'000);
    home.link("packages/store/ab/pkg.bin", first + "/pkg/pkg.bin");
    const int64_t shared = home.file(first + "/shared.bin", 500'000);
    home.link(first + "/shared.bin", second + "/shared.bin");

    // A place's folders go with it; a chore that empties a folder keeps
    // the folder itself.
    for (size_t index = 0; index < own.size(); ++index) {
      const std::string place = home.at(engine.places[index]);
      own[index] += sorvik::testing::folderBlocksOf(place);
      if (engine.offered == Offered::runTotal) {
        own[index] -= sorvik::testing::allocatedBytesOf(place);
      }
    }
    const Figures figures = engine.measure(home);
    switch (engine.offered) {
      case Offered::eachAlone:
        // Neither place alone frees the file they share; both together
        // free it once.
        EXPECT_EQ(figures.places, (std::vector<int64_t>{own[0], own[1]}));
        if (figures.together) {
          EXPECT_EQ(*figures.together, own[0] + own[1] + shared);
        }
        break;
      case Offered::runTotal:
        EXPECT_EQ(figures.runTotal, vorn::VornByteFormatter::format(own[0] + own[1] + shared));
        break;
    }
  }
}

}  // namespace
}  // namespace sorvik
