// What every engine offers to remove is what removing it frees: the blocks
// it takes. A location that holds only a file of no blocks (sparse, never
// written), however long that file is, is offered at nothing, or not at all
// where an engine keeps a minimum size.

#include "SorvikCore/Duplicates/SimilarPhotoFinder.h"
#include "SorvikCore/Protection/PrivacyTraceScan.h"
#include "SorvikCore/Uninstaller/AppLeftoverScanner.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "SorvikCore/VadUdara/DevArtifactMeasurement.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;

constexpr int64_t gibibyte = int64_t{1} << 30;

// A file of no blocks frees nothing, however long: what holds only such a
// file offers what its folders take, and nothing where it is no folder.
TEST(OfferedSizeTest, ALocationHoldingOnlyAFileOfNoBlocksIsOfferedAtItsFoldersAlone) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  const auto sparse = [&](const std::string& relative) {
    return sorvik::testing::makeSparseFile(folder / "home" / relative, gibibyte);
  };
  if (sparse("probe.img") != 0) {
    GTEST_SKIP() << "this file system gives a file blocks it was never written";
  }
  const auto at = [&](const std::string& relative) { return home + "/" + relative; };

  struct Case {
    const char* place;
    std::function<std::optional<int64_t>()> offered;  // nothing: not offered at all
    // The place whose folders' blocks are offered; nothing: not offered.
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"a privacy trace",
       [&]() -> std::optional<int64_t> {
         sparse(".cache/browser/Default/Cache/data_1");
         const std::string trace = at(".cache/browser/Default/Cache");
         const auto traces = PrivacyTraceScan::scan(
             {{"Browser", "", PrivacyTraceCategory::browserCache, trace, "~/.cache/browser/Default/Cache"}}, home,
             {}, vorn::VornLanguage::en);
         if (traces.empty()) {
           return std::nullopt;
         }
         return traces.front().sizeBytes;
       },
       std::nullopt},
      {"a developer artefact",
       [&]() -> std::optional<int64_t> {
         sparse("src/app/node_modules/pkg/blob.bin");
         const auto items = devartifact_detail::measureArtifacts(
             {{DevArtifactKind::nodeModules, at("src/app/node_modules"), "app"}}, 1, {}, {});
         return items.empty() ? std::nullopt : std::optional(items.front().reclaimableBytes);
       },
       "src/app/node_modules"},
      {"an orphaned leftover",
       [&]() -> std::optional<int64_t> {
         sparse("Library/Caches/com.example.hollow/disk.img");
         const InstalledAppCatalogScanner scanner(AppLocationProfile::macOSHome(home), 2);
         for (const OrphanedLeftoverItem& item : scanner.scanOrphanedLeftovers({}).items) {
           if (item.name == "com.example.hollow") {
             return item.sizeBytes;
           }
         }
         return std::nullopt;
       },
       std::nullopt},
      {"an application",
       [&]() -> std::optional<int64_t> {
         sparse("Applications/Hollow-1.0-x86_64.AppImage");
         const AppLeftoverScanner scanner(
             AppLocationProfile::linuxHome(home, LinuxApplicationFolders::defaults(home)));
         return scanner.scanLeftovers(at("Applications/Hollow-1.0-x86_64.AppImage")).appSizeBytes;
       },
       "Applications/Hollow-1.0-x86_64.AppImage"},
      {"an application's leftover",
       [&]() -> std::optional<int64_t> {
         sparse("Applications/Hollow-1.0-x86_64.AppImage");
         sparse(".cache/Hollow/blob");
         const AppLeftoverScanner scanner(
             AppLocationProfile::linuxHome(home, LinuxApplicationFolders::defaults(home)));
         for (const AppLeftoverItem& item : scanner.scanLeftovers(at("Applications/Hollow-1.0-x86_64.AppImage")).leftovers) {
           if (item.url == at(".cache/Hollow")) {
             return item.sizeBytes;
           }
         }
         return std::nullopt;
       },
       ".cache/Hollow"},
      {"a photo of the similar-photo search",
       [&]() -> std::optional<int64_t> {
         sparse("Pictures/hollow.jpg");
         sparse("Pictures/hollow copy.jpg");
         // Two photos that look alike (one print for every photo).
         const SimilarPhotoFinder finder(0.5f, 10, 128, [](const std::string&, int64_t) {
           return std::optional(vorn::VornFeaturePrint::fromValues({1.0f, 0.0f}));
         });
         const auto groups = finder.findSimilarPhotos(at("Pictures")).groups;
         if (groups.empty()) {
           return std::nullopt;
         }
         const auto size = groups.front().fileSizes.find(at("Pictures/hollow.jpg"));
         return size == groups.front().fileSizes.end() ? std::nullopt : std::optional(size->second);
       },
       "Pictures/hollow.jpg"},
  };
  for (const Case& test : cases) {
    const std::optional<int64_t> offered = test.offered();
    EXPECT_EQ(offered, test.expected ? std::optional(sorvik::testing::folderBlocksOf(at(*test.expected))) : std::nullopt)
        << test.place;
  }
}

}  // namespace
}  // namespace sorvik
