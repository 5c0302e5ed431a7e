#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/SystemJunk/SystemJunkCollectors.h"
#include "VornKit/Utilities/PathText.h"

#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/SystemJunk/JunkLocationWalk.h"
#include "SorvikCore/support/FakeMountTable.h"
#include "SorvikCore/support/RefusingSystemCalls.h"
#include "SorvikCore/support/UnreadablePlacePrinting.h"
#include "SorvikCore/SystemJunk/JunkFixtures.h"
#include "support/FileFixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

namespace sorvik {
namespace {

using sorvik::testing::JunkHome;
using sorvik::testing::RefusingSystemCalls;
using namespace std::chrono_literals;

constexpr size_t MiB = 1'048'576;

const SystemJunkItem* find(const SystemJunkScanReport& report, const std::string& path) {
  const auto item = std::find_if(report.items.begin(), report.items.end(),
                                 [&](const SystemJunkItem& candidate) { return candidate.url == path; });
  return item == report.items.end() ? nullptr : &*item;
}

// A clock that moves on by `step` each time it is read.
SystemJunkScanner::Clock steppingClock(std::chrono::milliseconds step) {
  auto now = std::make_shared<std::chrono::steady_clock::time_point>();
  return [now, step] { return *now += step; };
}

SystemJunkScanner macOSScanner(const JunkHome& home, int64_t concurrency = 4) {
  return SystemJunkScanner(JunkLocationProfile::macOSHome(home.home()), concurrency);
}

// A Linux home that sees nothing outside itself (the system's crash
// reports folder is one inside it).
SystemJunkScanner linuxScanner(const JunkHome& home, int64_t concurrency = 4) {
  LinuxHomeFolders folders = LinuxHomeFolders::defaults(home.home());
  folders.crashReportFolder = home.path("crash");
  return SystemJunkScanner(JunkLocationProfile::linuxHome(home.home(), folders), concurrency);
}

TEST(SystemJunkScannerTest, AHomeWithoutJunkGivesAnEmptyReportAndNoProgress) {
  JunkHome home;
  home.file("Documents/thesis.tex", 50'000);
  int reports = 0;
  const SystemJunkScanReport report =
      macOSScanner(home).scan({}, [&](const ScanProgress&) { ++reports; });
  EXPECT_TRUE(report.items.empty());
  EXPECT_EQ(reports, 0);
  EXPECT_GE(report.durationSeconds, 0.001);
  EXPECT_EQ(report.purgeableAPFSBytes, 0);
}

// Sizes, and the minimums they are held to, are the blocks a location takes:
// a sparse file of no blocks frees nothing and is no junk, however long. A
// folder's own blocks are freed with it, but a minimum is reached by files.
TEST(SystemJunkScannerTest, MinimumSizesUseTheBlocksTaken) {
  JunkHome home;
  home.sparse("Library/Logs/sparse.log", 1'000'000);    // logs keep 1,024 B and up
  const std::string written = home.file("Library/Logs/written.log", 5'000);
  home.sparse("Library/Caches/sparse.cache", 1'000'000);  // caches keep 16,384 B and up
  home.file("Library/Caches/exactly-minimum/data", 16'384);
  home.file("Library/Caches/tiny/data", 10);
  const SystemJunkScanReport report = macOSScanner(home).scan({});
  EXPECT_EQ(find(report, home.path("Library/Logs/sparse.log")), nullptr);
  const SystemJunkItem* writtenLog = find(report, written);
  ASSERT_NE(writtenLog, nullptr);
  EXPECT_EQ(writtenLog->sizeBytes, sorvik::testing::allocatedBytesOf(written));
  EXPECT_EQ(find(report, home.path("Library/Caches/sparse.cache")), nullptr);
  const SystemJunkItem* exact = find(report, home.path("Library/Caches/exactly-minimum"));
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(exact->sizeBytes, 16'384 + sorvik::testing::folderBlocksOf(home.path("Library/Caches/exactly-minimum")));
  EXPECT_EQ(exact->fileCount, 1);
  EXPECT_EQ(exact->id, "userCaches:" + home.path("Library/Caches/exactly-minimum"));
  EXPECT_TRUE(exact->modificationDate.has_value());
  EXPECT_EQ(find(report, home.path("Library/Caches/tiny")), nullptr);
}

TEST(SystemJunkScannerTest, ItemsAreListedLargestFirstThenByName) {
  JunkHome home;
  home.file("Library/Caches/Cache 10/data", MiB);
  home.file("Library/Caches/Cache 9/data", MiB);
  home.file("Library/Caches/Big/data", 2 * MiB);
  home.text("Library/Preferences/broken.plist", "not a property list");
  const SystemJunkScanReport report = macOSScanner(home).scan({});
  std::vector<std::string> names;
  for (const SystemJunkItem& item : report.items) {
    names.push_back(item.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Big", "Cache 9", "Cache 10", "broken.plist"}));
  EXPECT_EQ(report.safeBytes(), report.totalBytes());
}

TEST(SystemJunkScannerTest, LocationsTheGuardRefusesGiveNoItemAndNoError) {
  JunkHome home;
  home.file("Library/Caches/volume/data", 50'000);
  home.file("Library/Caches/plain/data", 50'000);
  const testing::FakeMountTable mounts({"/", home.path("Library/Caches/volume")});
  const MountTable::Override installed(mounts);
  const SystemJunkScanReport report = macOSScanner(home).scan({});
  EXPECT_EQ(find(report, home.path("Library/Caches/volume")), nullptr);
  EXPECT_NE(find(report, home.path("Library/Caches/plain")), nullptr);
}

TEST(SystemJunkScannerTest, ProgressIsThrottledAndTheLastCandidateAlwaysReports) {
  JunkHome home;
  home.file("Library/Caches/a/data", 20'000);
  home.file("Library/Caches/b/data", 10);  // below the minimum: no item
  home.file("Library/Caches/c/data", 20'000);
  std::vector<std::string> order;
  for (const JunkCandidate& candidate :
       SystemJunkCollectors::collectAll(JunkLocationProfile::macOSHome(home.home()), {})) {
    order.push_back(candidate.name);
  }
  ASSERT_EQ(order.size(), 3u);

  struct Case {
    const char* label;
    std::chrono::milliseconds step;
    size_t expectedReports;
  };
  for (const Case& test : {Case{"clock standing still", 0ms, 1}, Case{"100 ms per reading", 100ms, 3}}) {
    // One at a time: candidates finish in list order.
    SystemJunkScanner scanner = macOSScanner(home, 0);
    EXPECT_EQ(scanner.maxConcurrency, 1);
    scanner.clock = steppingClock(test.step);
    std::vector<ScanProgress> reports;
    scanner.scan({}, [&](const ScanProgress& progress) { reports.push_back(progress); });
    ASSERT_EQ(reports.size(), test.expectedReports) << test.label;
    const ScanProgress& last = reports.back();
    EXPECT_EQ(last.scannedItems, 3) << test.label;
    EXPECT_EQ(last.fractionCompleted, 1.0) << test.label;
    EXPECT_EQ(last.phase, ScanPhase::completed) << test.label;
    EXPECT_GE(last.scannedBytes, 40'000) << test.label;
    if (test.expectedReports == 3) {
      for (size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(reports[index].scannedItems, static_cast<int64_t>(index + 1));
        EXPECT_EQ(reports[index].currentPath.empty(), order[index] == "b") << order[index];
      }
      EXPECT_EQ(reports[0].phase, ScanPhase::scanning);
      EXPECT_DOUBLE_EQ(*reports[1].fractionCompleted, 2.0 / 3.0);
    }
  }
}

TEST(SystemJunkScannerTest, CancellationEndsTheScanWithoutAReport) {
  JunkHome home;
  for (const char* name : {"a", "b", "c", "d"}) {
    home.file("Library/Caches/" + std::string(name) + "/data", 20'000);
  }
  vorn::CancellationSource before;
  before.cancel();
  EXPECT_THROW(macOSScanner(home).scan({}, {}, before.token()), vorn::CancellationError);

  // Cancelled while candidates still wait for the one measuring slot.
  vorn::CancellationSource during;
  SystemJunkScanner scanner = macOSScanner(home, 1);
  scanner.clock = steppingClock(100ms);
  int reports = 0;
  EXPECT_THROW(scanner.scan({}, [&](const ScanProgress&) {
                 ++reports;
                 during.cancel();
               }, during.token()),
               vorn::CancellationError);
  EXPECT_EQ(reports, 1);
}

// The safe pre-selection of a Linux home never holds a downloaded model.
TEST(SystemJunkScannerTest, ALinuxHomesModelHubIsNeverASafeCache) {
  JunkHome home;
  home.file(".cache/huggingface/hub/models--gpt2/blobs/weights", 2 * MiB);
  home.file(".cache/huggingface/datasets/wiki/part", MiB);
  home.file(".cache/torch/hub/checkpoints/resnet.pth", MiB);
  home.file(".cache/fontconfig/cache-9", 100'000);
  const SystemJunkScanner scanner(
      JunkLocationProfile::linuxHome(home.home(), LinuxHomeFolders::defaults(home.home())), 4);
  const SystemJunkScanReport report = scanner.scan({});
  for (const SystemJunkItem& item : report.items) {
    if (item.safetyLevel == JunkSafetyLevel::safe) {
      EXPECT_FALSE(vorn::pathLiesUnder(item.url, home.path(".cache/huggingface"))) << item.url;
      EXPECT_FALSE(vorn::pathLiesUnder(item.url, home.path(".cache/torch"))) << item.url;
    }
  }
  const SystemJunkItem* hub = find(report, home.path(".cache/huggingface/hub"));
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->safetyLevel, JunkSafetyLevel::review);
  EXPECT_EQ(hub->category, SystemJunkCategory::aiAndMLCaches);
  EXPECT_GE(hub->sizeBytes, static_cast<int64_t>(2 * MiB));
  EXPECT_EQ(find(report, home.path(".cache/huggingface/datasets")), nullptr);
  ASSERT_NE(find(report, home.path(".cache/fontconfig")), nullptr);
  EXPECT_EQ(find(report, home.path(".cache/fontconfig"))->safetyLevel, JunkSafetyLevel::safe);
}

// Downloads of model weights under any cache name: each location holding
// weights is a model store for review, never pre-selected; a cache holding
// one file of 100 MB or more of no known format is for review too, in its
// own category; the rest of the caches stay safe, and the walk that looked
// measured the same bytes as the reader's size walk. The formats lie in
// folders of no known model store, so the weights themselves are found.
TEST(SystemJunkScannerTest, CachesHoldingModelWeightsAreModelStoresForReview) {
  JunkHome home;
  enum class Verdict { safe, modelStore, review };
  struct Case {
    const char* location;  // below the home
    const char* file;      // below the location; empty: the location is the file
    off_t size;
    Verdict verdict;
    bool sparse = false;
  };
  constexpr off_t hundredMB = 100'000'000;
  const Case cases[] = {
      {".cache/llama.cpp", "qwen2-0_5b-instruct-q4_k_m.gguf", MiB, Verdict::modelStore},
      {".cache/gpt4all", "orca-mini-3b.gguf", MiB, Verdict::modelStore},
      {".cache/modelscope", "hub/models/qwen/Qwen2/model.safetensors", MiB, Verdict::modelStore},
      {".cache/sentence_transformers", "all-MiniLM/pytorch_model.bin", MiB, Verdict::modelStore},
      {".cache/voice-app", "deep/er/still/deeper/and/deeper/encoder.onnx", MiB, Verdict::modelStore},
      {".cache/vision-app", "Detector.TFLite", MiB, Verdict::modelStore},
      {".cache/Loose.CKPT", "", MiB, Verdict::modelStore},
      {".cache/bert-app", "snapshot/pytorch_model.bin", 2 * MiB, Verdict::modelStore},
      {".cache/imaging-lab", "models/resnet50.h5", MiB, Verdict::modelStore},
      {".cache/segmenter", "unet.Keras", MiB, Verdict::modelStore},
      {".cache/ocr-tool", "hapi/weights/resnet.pdparams", MiB, Verdict::modelStore},
      {".cache/ocr-infer", "det/inference.pdiparams", MiB, Verdict::modelStore},
      {".cache/tagger", "flax_model.msgpack", MiB, Verdict::modelStore},
      {".cache/np-lab", "run/weights.npz", MiB, Verdict::modelStore},
      {".cache/transcriber", "models/ggml-base.en.bin", MiB, Verdict::modelStore},
      {".cache/served-model", "export/1/variables/variables.data-00000-of-00001", MiB, Verdict::modelStore},
      {".cache/loose.h5", "", MiB, Verdict::modelStore},
      {".cache/mystery-app", "blobs/4c1d9e", hundredMB, Verdict::review, true},
      {".cache/huge-blob.dat", "", hundredMB, Verdict::review, true},
      {".cache/under-limit", "blob.dat", hundredMB - 1, Verdict::safe, true},
      {".cache/small-msgpack", "state.msgpack", 100'000, Verdict::safe},
      {".cache/small-npz", "thumbs.npz", 100'000, Verdict::safe},
      {".cache/lone-graph", "export/saved_model.pb", MiB, Verdict::safe},
      {".cache/plain-bin", "data.bin", 2 * MiB, Verdict::safe},
      {".cache/small-bin", "snapshot/vocab.bin", 100'000, Verdict::safe},
      {".cache/fontconfig", "cache-9", MiB, Verdict::safe},
  };
  for (const Case& test : cases) {
    const std::string relative =
        std::string(test.location) + (*test.file != '\0' ? "/" + std::string(test.file) : "");
    if (test.sparse) {
      home.sparse(relative, test.size);
    } else {
      home.file(relative, static_cast<size_t>(test.size));
    }
  }
  home.text(".cache/bert-app/snapshot/config.json", "{}");
  home.text(".cache/small-bin/snapshot/config.json", "{}");
  home.file(".cache/served-model/export/1/saved_model.pb", 200'000);
  // The sparse files occupy no blocks: enough data beside them to be listed,
  // or, for the one that is a location itself, at its start.
  for (const char* location : {".cache/mystery-app", ".cache/under-limit"}) {
    home.file(std::string(location) + "/index", 64'000);
  }
  {
    std::fstream start(home.path(".cache/huge-blob.dat"), std::ios::in | std::ios::out | std::ios::binary);
    start << std::string(64'000, 'h');
  }
  // A hub's snapshot: links named as weights into a store of blobs.
  home.file(".cache/hub-app/blobs/5f2a", MiB);
  home.link(".cache/hub-app/snapshots/main/model.safetensors", "../../blobs/5f2a");
  // Wide enough for the walk to split into subtrees walked side by side.
  for (int index = 0; index < 14; ++index) {
    home.file(".cache/wide-app/shard" + std::to_string(index) + "/part", 20'000);
  }
  home.file(".cache/wide-app/shard7/inner/deeper/lora.pt", MiB);
  // Tool caches among the model rows, safe until they hold weights.
  home.file(".cache/pre-commit/repo1/py_env/lib/site-packages/pkg/model.pt", MiB);
  home.file(".cache/matplotlib/fontlist-v330.json", 100'000);

  const SystemJunkScanReport report = linuxScanner(home).scan({});
  const auto expectVerdict = [&](const std::string& location, Verdict verdict) {
    const SystemJunkItem* item = find(report, home.path(location));
    ASSERT_NE(item, nullptr) << location;
    EXPECT_EQ(item->safetyLevel, verdict == Verdict::safe ? JunkSafetyLevel::safe : JunkSafetyLevel::review)
        << location;
    EXPECT_EQ(item->category == SystemJunkCategory::aiAndMLCaches, verdict == Verdict::modelStore) << location;
    const DirectorySizeSummary walked = BulkDirectoryReader::measureSizeParallel(item->url);
    EXPECT_EQ(item->sizeBytes, walked.allocatedSize + sorvik::testing::folderBlocksOf(item->url)) << location;
  };
  for (const Case& test : cases) {
    expectVerdict(test.location, test.verdict);
  }
  expectVerdict(".cache/hub-app", Verdict::modelStore);
  expectVerdict(".cache/wide-app", Verdict::modelStore);
  EXPECT_EQ(find(report, home.path(".cache/wide-app"))->fileCount, 15);
  for (const auto& [row, level] : {std::pair{".cache/pre-commit", JunkSafetyLevel::review},
                                   std::pair{".cache/matplotlib", JunkSafetyLevel::safe}}) {
    const SystemJunkItem* item = find(report, home.path(row));
    ASSERT_NE(item, nullptr) << row;
    EXPECT_EQ(item->safetyLevel, level) << row;
  }
}

// The walk that looks for weights adds up what the reader's size walk adds
// up, on the same rules: links are not followed, folders are entered at
// any depth, a wide folder is split into subtrees, and the location is
// dated by its newest entry (a link by its own date).
TEST(SystemJunkScannerTest, TheWeightLookingWalkMeasuresAsTheSizeWalkDoes) {
  JunkHome home;
  home.file("cache/a", 5'000);
  home.sparse("cache/sparse", 70'000);
  home.folder("cache/empty");
  for (int index = 0; index < 13; ++index) {
    home.file("cache/wide/" + std::to_string(index) + "/x/y/z/file", 3'000 + index);
  }
  home.link("cache/link-to-outside", home.path("elsewhere"));
  home.file("elsewhere/big", 2 * MiB);
  // The newest entry, whose date is the location's.
  const struct timespec later[2] = {{2'000'000'000, 123'456'789}, {2'000'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, home.path("cache/link-to-outside").c_str(), later, AT_SYMLINK_NOFOLLOW), 0);
  const std::string folder = home.path("cache");
  const DirectorySizeSummary expected = BulkDirectoryReader::measureSizeParallel(folder);
  const JunkLocationWalk::Measurement measured = JunkLocationWalk::measure(folder, true);
  EXPECT_EQ(measured.summary.allocatedSize, expected.allocatedSize);
  EXPECT_EQ(measured.summary.logicalSize, expected.logicalSize);
  EXPECT_EQ(measured.summary.fileCount, expected.fileCount);
  EXPECT_EQ(measured.summary.skippedEntries, expected.skippedEntries);
  EXPECT_EQ(measured.summary.latestModificationDate, expected.latestModificationDate);
  EXPECT_EQ(expected.latestModificationDate,
            vorn::Date(std::chrono::seconds(2'000'000'000) + std::chrono::nanoseconds(123'456'789)));
  EXPECT_FALSE(measured.holdsModelWeights);
}

// What a location frees of a file of several names (hard links) follows the
// rule of every figure: a row offers what removing it alone frees, so a
// file two rows share is offered by neither row's figure, yet both rows are
// listed and removing both frees it, once; a file whose other name lies
// outside the junk frees nothing. So the report never promises bytes twice,
// nor bytes a cleanup would not free: for the caches' walks and for the
// rows of the Trash alike.
TEST(SystemJunkScannerTest, AFileOfSeveralNamesCountsOnceAndOnlyWhereAllItsNamesGo) {
  JunkHome home;
  const auto blocks = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return static_cast<int64_t>(info.st_blocks) * 512;
  };
  const auto link = [&](const std::string& from, const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(home.path(name)).parent_path());
    ASSERT_EQ(::link(from.c_str(), home.path(name).c_str()), 0) << name;
  };
  // Two caches share one file; a third holds a file whose other name is the
  // user's own.
  const std::string blob = home.file(".cache/alpha/blob", 200'000);
  link(blob, ".cache/beta/blob");
  const std::string own = home.file(".cache/gamma/own", 100'000);
  const std::string shared = home.file(".cache/gamma/shared", 300'000);
  link(shared, "Projects/shared");
  // The same in the Trash: two entries of one file, one entry of a file kept
  // elsewhere too.
  const std::string trashed = home.file(".local/share/Trash/files/twin", 150'000);
  link(trashed, ".local/share/Trash/files/twin 2");
  const std::string kept = home.file(".local/share/Trash/files/kept", 80'000);
  link(kept, "Documents/kept");

  const SystemJunkScanReport report = linuxScanner(home).scan({});
  const auto listed = [&](std::initializer_list<std::string> paths) {
    std::vector<int64_t> sizes;
    for (const std::string& path : paths) {
      if (const SystemJunkItem* item = find(report, home.path(path))) {
        sizes.push_back(item->sizeBytes);
      }
    }
    return sizes;
  };
  // Each cache frees its own folder, and the shared file only with the other.
  const auto folder = [&](const std::string& path) { return sorvik::testing::folderBlocksOf(home.path(path)); };
  EXPECT_EQ(listed({".cache/alpha", ".cache/beta"}),
            (std::vector<int64_t>{folder(".cache/alpha"), folder(".cache/beta")}));
  EXPECT_EQ(listed({".cache/gamma"}), std::vector<int64_t>{blocks(own) + folder(".cache/gamma")});
  EXPECT_EQ(listed({".local/share/Trash/files/twin", ".local/share/Trash/files/twin 2"}),
            (std::vector<int64_t>{0, 0}));
  EXPECT_TRUE(listed({".local/share/Trash/files/kept"}).empty());  // frees nothing
  const auto together = [&](std::initializer_list<std::string> paths) {
    return freedByRemovingItems(report.items, [&](const SystemJunkItem& item) {
      return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) { return item.url == home.path(path); });
    });
  };
  EXPECT_EQ(together({".cache/alpha", ".cache/beta"}), blocks(blob) + folder(".cache/alpha") + folder(".cache/beta"));
  EXPECT_EQ(together({".cache/alpha", ".cache/gamma"}), blocks(own) + folder(".cache/alpha") + folder(".cache/gamma"));
  EXPECT_EQ(together({".local/share/Trash/files/twin", ".local/share/Trash/files/twin 2"}), blocks(trashed));
  EXPECT_EQ(report.totalBytes(), blocks(blob) + blocks(own) + blocks(trashed) + folder(".cache/alpha") +
                                     folder(".cache/beta") + folder(".cache/gamma"));
}

// What the scan could not read is listed with the reason: a location it
// could not open at all (its junk missing from the items), a folder it
// could not list, and a location it read only in part (its item counted
// short). Readable places are not listed.
TEST(SystemJunkScannerTest, UnreadablePlacesAreListedWithTheReason) {
  JunkHome home;
  home.file(".config/google-chrome/Default/GPUCache/data_1", 50'000);   // wholly unreadable
  home.file(".config/google-chrome/Default/Cache/readable", 50'000);
  home.file(".config/google-chrome/Default/Cache/locked-cache/x", 50'000);  // read in part
  home.file(".cache/partial/readable", 50'000);
  home.file(".cache/partial/locked-app/y", 50'000);                     // read in part (weight-looking walk)
  home.file(".cache/fine/z", 50'000);
  home.file(".local/share/Trash/files/old.txt", 5'000);                 // its folder cannot be listed

  const RefusingSystemCalls refusing({"GPUCache", "locked-cache", "locked-app", "files"});
  std::optional<SystemJunkScanReport> report;
  {
    const DirectorySystemCalls::Override installed(refusing);
    report = linuxScanner(home).scan({});
  }
  const std::string denied = std::generic_category().message(EACCES);
  const std::string inPart = "Part of what it holds could not be read (1 entry)";
  EXPECT_EQ(report->unreadablePlaces,
            (std::vector<UnreadablePlace>{{home.path(".cache/partial"), inPart},
                                          {home.path(".config/google-chrome/Default/Cache"), inPart},
                                          {home.path(".config/google-chrome/Default/GPUCache"), denied},
                                          {home.path(".local/share/Trash/files"), denied}}));
  EXPECT_EQ(find(*report, home.path(".config/google-chrome/Default/GPUCache")), nullptr);
  ASSERT_NE(find(*report, home.path(".cache/partial")), nullptr);
  EXPECT_EQ(find(*report, home.path(".cache/partial"))->fileCount, 1);
  ASSERT_NE(find(*report, home.path(".config/google-chrome/Default/Cache")), nullptr);
  EXPECT_NE(find(*report, home.path(".cache/fine")), nullptr);
}

// A Trash that could not be read is said as the Trash's, in the scan's
// report and in the Trash's own measuring (what the window asks after every
// change of the Trash): the home Trash and a volume's alike, and a trashed
// folder read only in part; places of other rows are not the Trash's.
TEST(SystemJunkScannerTest, TheTrashsUnreadablePlacesAreSaidAsTheTrashs) {
  JunkHome home;
  home.file(".local/share/Trash/files/old.txt", 5'000);
  home.file(".local/share/Trash/info/old.txt.trashinfo", 50);
  home.file("volume/.Trash-1000/files/project/notes.txt", 5'000);
  home.file("volume/.Trash-1000/files/project/locked/x", 5'000);
  home.file("volume/.Trash-1000/info/project.trashinfo", 50);
  home.file(".config/google-chrome/Default/GPUCache/data_1", 50'000);
  LinuxHomeFolders folders = LinuxHomeFolders::defaults(home.home());
  folders.crashReportFolder = home.path("crash");
  folders.volumeTrashRoots = {home.path("volume/.Trash-1000")};
  const SystemJunkScanner scanner(JunkLocationProfile::linuxHome(home.home(), folders), 2);

  const RefusingSystemCalls refusing({"info", "locked", "GPUCache"});
  std::optional<SystemJunkScanReport> report;
  TrashBinScan trash;
  {
    const DirectorySystemCalls::Override installed(refusing);
    report = scanner.scan({});
    trash = scanner.scanTrashBins();
  }
  const std::string denied = std::generic_category().message(EACCES);
  const std::vector<UnreadablePlace> trashPlaces{
      {home.path(".local/share/Trash/info"), denied},
      {home.path("volume/.Trash-1000/files/project"), "Part of what it holds could not be read (1 entry)"},
      {home.path("volume/.Trash-1000/info"), denied}};
  EXPECT_EQ(report->unreadableTrashPlaces, trashPlaces);
  EXPECT_EQ(report->unreadablePlaces.size(), trashPlaces.size() + 1);
  EXPECT_EQ(trash.unreadablePlaces, trashPlaces);
  std::set<std::string> rows;
  for (const SystemJunkItem& row : trash.rows) {
    rows.insert(row.url);
  }
  EXPECT_EQ(rows, (std::set<std::string>{home.path(".local/share/Trash/files/old.txt"),
                                         home.path("volume/.Trash-1000/files/project")}));
}

// A cache read only in part may hold anything in what could not be read:
// it is listed for review, and so never pre-selected or cleaned unasked,
// while a cache read whole stays safe.
TEST(SystemJunkScannerTest, ACacheNotReadWholeIsForReview) {
  JunkHome home;
  home.file(".config/google-chrome/Default/Cache/readable", 50'000);
  home.file(".config/google-chrome/Default/Cache/locked-cache/x", 50'000);
  home.file(".cache/partial/readable", 50'000);
  home.file(".cache/partial/locked-app/y", 50'000);
  home.file(".cache/fine/z", 50'000);

  const RefusingSystemCalls refusing({"locked-cache", "locked-app"});
  std::optional<SystemJunkScanReport> report;
  {
    const DirectorySystemCalls::Override installed(refusing);
    report = linuxScanner(home).scan({});
  }
  const struct {
    const char* place;
    JunkSafetyLevel level;
  } cases[] = {
      {".config/google-chrome/Default/Cache", JunkSafetyLevel::review},
      {".cache/partial", JunkSafetyLevel::review},
      {".cache/fine", JunkSafetyLevel::safe},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.place);
    const SystemJunkItem* item = find(*report, home.path(test.place));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->safetyLevel, test.level);
  }
}

// Restores the process's current folder when it ends.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  ~CurrentFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// The items found inside `home`: the profile of this system also looks at
// places outside it (crash reports, the Trash of every mounted volume),
// which other processes may fill at any moment.
std::vector<std::string> itemIDsInside(const SystemJunkScanReport& report, const std::string& home) {
  std::vector<std::string> ids;
  for (const SystemJunkItem& item : report.items) {
    if (vorn::pathLiesUnder(item.url, home)) {
      ids.push_back(item.id);
    }
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A home given relative to the current folder (as a command line gives it)
// finds what the same home given absolute finds, in the same absolute
// places.
TEST(SystemJunkScannerTest, ARelativeHomeIsTakenAgainstTheCurrentFolder) {
  JunkHome home;
  home.file(".cache/app/data", 20'000);
  home.file(".local/share/Trash/files/old.txt", 5'000);
  home.file(".xsession-errors", 5'000);
  const std::filesystem::path absolute = home.home();
  const std::vector<std::string> expected =
      itemIDsInside(SystemJunkScanner(absolute.string(), 2).scan({}), absolute.string());
  ASSERT_EQ(expected.size(), 3u);

  const CurrentFolder inside(absolute.parent_path());
  const std::string name = absolute.filename().string();
  for (const std::string& relative : {name, "./" + name + "/", name + "/.cache/.."}) {
    const SystemJunkScanner scanner(relative, 2);
    EXPECT_EQ(scanner.homeDirectory, absolute.string()) << relative;
    EXPECT_EQ(itemIDsInside(scanner.scan({}), absolute.string()), expected) << relative;
  }
}

}  // namespace
}  // namespace sorvik
