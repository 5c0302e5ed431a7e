/*
 * Checks the model behind the version-and-logs page without any widgets: which log entries and
 * releases it offers, in what order, and the texts and colours that go with them. Log files are
 * written straight to disk with chosen ids and times, or through the logger where its own
 * behaviour matters. The model keeps a snapshot: `reloadAll` or `refresh` has to run before it
 * sees what was written, while `copy` and `revealFolder` go to the logger. Clipboard and file
 * manager are replaced by recorders that the tests read afterwards.
 */
#include "VornKit/Design/VornVersionLogsModel.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

// Takes the place of the desktop's file manager and keeps the paths it is given. It reports
// success before returning, so a test can read the outcome right after the call.
class RecordingFileManager final : public FileManager {
 public:
  void showItem(const std::filesystem::path& item, Outcome outcome) override {
    shown.push_back(item);
    outcome(true);
  }
  void openFolder(const std::filesystem::path& folder, Outcome outcome) override {
    opened.push_back(folder);
    outcome(true);
  }
  std::vector<std::filesystem::path> shown;
  std::vector<std::filesystem::path> opened;
};

std::string splitLines(const std::string& text, std::vector<std::string>& lines) {
  lines.clear();
  size_t start = 0;
  // Empty text gives no lines. Allowing `start` to equal the size means a final newline gives one
  // more, empty line: "a\n" becomes "a" and "". A count of exactly 250 therefore also shows that
  // the export does not end in a newline.
  while (start <= text.size() && !text.empty()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return text;
}

class VornVersionLogsModelTest : public ::testing::Test {
 protected:
  // Writes log lines as the logger writes them, oldest first.
  void writeEntries(const std::vector<VornLogEntry>& entries) {
    // Nothing may have been logged yet, so the log folder may not exist, and opening the file
    // would then fail.
    std::filesystem::create_directories(logger.logDirectoryURL());
    std::ofstream file(logger.currentLogFileURL(), std::ios::app);
    for (const VornLogEntry& entry : entries) {
      file << entry.encodedLine() << '\n';
    }
  }

  static VornLogEntry entry(int index, VornLogLevel level, std::string timestamp = {}) {
    char stamp[32];
    // The index counts seconds after 09:00:00, so 599 becomes 09:09:59 and a higher index is a
    // later entry. The stamps repeat after 3600 entries. With its terminator the text takes 25 of
    // the 32 bytes.
    std::snprintf(stamp, sizeof stamp, "2026-03-01T09:%02d:%02d.000Z", index / 60 % 60, index % 60);
    return {"ID-" + std::to_string(index), timestamp.empty() ? stamp : timestamp, level, "scan",
            "line " + std::to_string(index), "1.4.0", "212"};
  }

  // `count` entries cycling through the four levels, oldest first.
  void writeMixed(int count) {
    std::vector<VornLogEntry> entries;
    for (int index = 0; index < count; ++index) {
      // The level follows from the index: 599 % 4 = 3 is an error, 598 a warning. The tests work
      // out their expected entries from this.
      entries.push_back(entry(index, allLogLevels[static_cast<size_t>(index % 4)]));
    }
    writeEntries(entries);
  }

  VornVersionLogsModel makeModel(std::vector<VornReleaseLogRecord> fallback = {}, VornBundle bundle = {}) {
    return VornVersionLogsModel("Sorvik", {"1.4.0", "212"}, logger, VornLanguage::en, std::move(fallback),
                                std::move(bundle));
  }

  static VornReleaseLogRecord record(std::string app, std::string version, std::string summary,
                                     std::vector<std::string> details) {
    VornReleaseLogRecord record;
    // The last character of the version becomes the day, so "1.1.3" is dated 2026-02-03. The
    // version must therefore end in a digit from 1 to 9, and it has to be read here, before it is
    // moved from below.
    record.timestamp = "2026-02-0" + version.substr(version.size() - 1) + "T10:00:00Z";
    record.app = std::move(app);
    record.toVersion = std::move(version);
    record.toBuild = 200;
    record.bumpKind = "minor";
    record.section = "Added";
    record.summary = std::move(summary);
    record.details = std::move(details);
    return record;
  }

  TemporaryFolder folder;
  // Declared before the logger that receives it. Ownership is shared, so the tests can go on
  // reading the recorded paths.
  std::shared_ptr<RecordingFileManager> files = std::make_shared<RecordingFileManager>();
  VornAppLogger logger{"Sorvik", folder / "logs", 2'097'152, 5, [] { return VornAppVersion{"1.4.0", "212"}; },
                       VornAppLogger::Services{nullptr, files}};
};

TEST_F(VornVersionLogsModelTest, TimeColumnTable) {
  struct Case {
    std::string_view timestamp;
    std::string_view time;
  };
  // The column is what follows the first T, cut to eight characters; without a T it is the first
  // eight of the whole text. A second T is ordinary text, and short input comes back short. The
  // Turkish row shows that characters are counted and not bytes: its eight characters take eleven
  // bytes in UTF-8.
  for (const Case& c : std::initializer_list<Case>{
           {"2026-03-01T09:15:27.418Z", "09:15:27"},
           {"2026-03-01 09:15:27", "2026-03-"},
           {"20260301", "20260301"},
           {"short", "short"},
           {"2026-03-01T9:5", "9:5"},
           {"2026-03-01T", ""},
           {"xxTyyTzzzzzz", "yyTzzzzz"},
           {"", ""},
           {"ÇalışmaZamanı", "ÇalışmaZ"},
       }) {
    EXPECT_EQ(VornVersionLogsModel::timeColumn(c.timestamp), c.time) << c.timestamp;
  }
}

TEST_F(VornVersionLogsModelTest, LevelFilterShowsNewest120AtOrAboveTheLevel) {
  writeMixed(600);
  VornVersionLogsModel model = makeModel();
  EXPECT_TRUE(model.entries().empty());
  model.reloadAll();
  ASSERT_EQ(model.entries().size(), 120U);
  EXPECT_EQ(model.entries().front().id, "ID-599");
  // Newest first: 120 entries counted down from 599 end at 480.
  EXPECT_EQ(model.entries().back().id, "ID-480");

  model.selectMinLevel(VornLogLevel::error);
  // The filter comes before the limit. Of 600 entries 150 are errors, enough to fill 120 rows;
  // cutting to the newest 120 first would leave only 30.
  ASSERT_EQ(model.entries().size(), 120U);
  EXPECT_TRUE(std::all_of(model.entries().begin(), model.entries().end(),
                          [](const VornLogEntry& entry) { return entry.level == VornLogLevel::error; }));
  EXPECT_EQ(model.entries().front().id, "ID-599");

  model.selectMinLevel(VornLogLevel::warn);
  EXPECT_TRUE(std::none_of(model.entries().begin(), model.entries().end(), [](const VornLogEntry& entry) {
    return entry.level < VornLogLevel::warn;
  }));
  model.selectMinLevel(VornLogLevel::debug);
  EXPECT_EQ(model.entries().size(), 120U);
  EXPECT_EQ(model.entries()[1].level, VornLogLevel::warn);

  const auto rows = model.entryRows();
  EXPECT_EQ(rows.front().time, "09:09:59");
  EXPECT_EQ(rows.front().level, "ERROR");
  EXPECT_EQ(rows.front().category, "[scan]");
  EXPECT_EQ(rows.front().message, "line 599");
}

TEST_F(VornVersionLogsModelTest, CopyTakes250LinesAndCopiedStays) {
  writeMixed(300);
  VornVersionLogsModel model = makeModel();
  model.reloadAll();
  EXPECT_EQ(model.copyButtonText(), "Copy");
  std::vector<std::string> pasted;
  const auto pasteboard = [&](const std::string& text) { pasted.push_back(text); };
  model.copy(pasteboard);
  ASSERT_EQ(pasted.size(), 1U);
  std::vector<std::string> lines;
  splitLines(pasted[0], lines);
  ASSERT_EQ(lines.size(), 250U);
  EXPECT_EQ(lines.front(), "[2026-03-01T09:00:50.000Z] [WARN] [v1.4.0#212] [scan] line 50");
  EXPECT_EQ(lines.back(), "[2026-03-01T09:04:59.000Z] [ERROR] [v1.4.0#212] [scan] line 299");
  EXPECT_TRUE(model.copiedToast());
  EXPECT_EQ(model.copyButtonText(), "Copied");

  // Filtering, refreshing and copying again keep "Copied"; the clipboard
  // gets the new text.
  model.selectMinLevel(VornLogLevel::error);
  model.refresh();
  model.copy(pasteboard);
  ASSERT_EQ(pasted.size(), 2U);
  splitLines(pasted[1], lines);
  // A quarter of the 300 lines are errors, below the copy limit, so all 75 are copied.
  EXPECT_EQ(lines.size(), 75U);
  EXPECT_EQ(model.copyButtonText(), "Copied");
  model.clear();
  EXPECT_TRUE(model.copiedToast());
}

TEST_F(VornVersionLogsModelTest, ClearEmptiesAtOnceAndLaterLinesAppear) {
  writeMixed(10);
  VornVersionLogsModel model = makeModel();
  model.reloadAll();
  ASSERT_EQ(model.entries().size(), 10U);
  model.clear();
  EXPECT_TRUE(model.entries().empty());
  // Clearing deletes the file as well as emptying the list, so the next logged line has to create
  // it again.
  EXPECT_FALSE(std::filesystem::exists(logger.currentLogFileURL()));
  logger.info("after clearing", "workspace");
  // The model does not follow the logger; the new line appears only after the refresh.
  EXPECT_TRUE(model.entries().empty());
  model.refresh();
  ASSERT_EQ(model.entries().size(), 1U);
  EXPECT_EQ(model.entries().front().message, "after clearing");
}

TEST_F(VornVersionLogsModelTest, RevealShowsTheLogFileOrItsFolder) {
  const VornVersionLogsModel model = makeModel();
  std::vector<bool> told;
  // Nothing has been logged, so there is no file to point at and the folder is opened instead.
  // Once a line is written, the second call shows the file.
  model.revealFolder([&told](bool shown) { told.push_back(shown); });
  ASSERT_EQ(files->opened.size(), 1U);
  EXPECT_EQ(files->opened.front(), logger.logDirectoryURL());
  logger.info("one line", "workspace");
  model.revealFolder([&told](bool shown) { told.push_back(shown); });
  EXPECT_EQ(told, (std::vector<bool>{true, true}));
  ASSERT_EQ(files->shown.size(), 1U);
  EXPECT_EQ(files->shown.front(), logger.currentLogFileURL());
  EXPECT_EQ(model.logFileName(), "sorvik.log");
}

TEST_F(VornVersionLogsModelTest, ReleasesFromTheBundleElseTheFallback) {
  const std::vector<VornReleaseLogRecord> fallback{record("Sorvik", "1.0.1", "Fallback", {})};
  {
    // No release log in the bundle.
    VornVersionLogsModel model = makeModel(fallback);
    model.reloadAll();
    ASSERT_EQ(model.releases().size(), 1U);
    EXPECT_EQ(model.releases().front().summary, "Fallback");
  }
  {
    VornVersionLogsModel model = makeModel();
    model.reloadAll();
    EXPECT_TRUE(model.releaseRows().empty());
    EXPECT_EQ(model.noReleasesText(), "No release log records found for this build.");
  }
  // A release log with records of this and of another application.
  const auto resources = folder.makeFolder("Resources");
  std::ofstream log(resources / "release-log.jsonl");
  // The record in lower case is kept, so the application name is matched without regard to case.
  // The one for "Other" would be dated 2026-02-09 and come first if it were not filtered out.
  for (const auto& item : {record("sorvik", "1.0.2", "", {}), record("Other", "9.9.9", "Other app", {}),
                           record("Sorvik", "1.1.3", "Faster scans", {"Parallel reader", "Less memory"})}) {
    log << item.encoded().dump() << '\n';
  }
  // Closing flushes the stream, which is still in scope; otherwise the model could read a file
  // without its last records.
  log.close();
  VornBundle bundle;
  bundle.resourcesDirectory = resources;
  VornVersionLogsModel model = makeModel(fallback, bundle);
  model.reloadAll();
  const auto rows = model.releaseRows();
  // Two rows and not three: records found in the bundle replace the fallback and are not added to
  // it. The later release comes first.
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].versionText, "v1.1.3");
  EXPECT_EQ(rows[0].buildText, "Build 200 · minor/Added");
  EXPECT_EQ(rows[0].date, "2026-02-03");
  EXPECT_EQ(rows[0].summary, "Faster scans");
  EXPECT_EQ(rows[0].details, (std::vector<std::string>{"Parallel reader", "Less memory"}));
  EXPECT_EQ(rows[1].versionText, "v1.0.2");
  // An empty summary stays empty; no other text is put in its place.
  EXPECT_TRUE(rows[1].summary.empty());
  EXPECT_TRUE(rows[1].details.empty());
}

TEST_F(VornVersionLogsModelTest, TextsAndColours) {
  const VornVersionLogsModel model = makeModel();
  EXPECT_EQ(model.headerTitle(), "Sorvik · Version & Logs");
  EXPECT_EQ(model.versionChipValue(), "v1.4.0");
  EXPECT_EQ(model.buildChipValue(), "#212");
  EXPECT_EQ(VornVersionLogsModel::badgeHelp({"1.4.0", "212"}, VornLanguage::en),
            "Version v1.4.0 (212) — Click to view Release History & Logs");
  EXPECT_EQ(VornVersionLogsModel::badgeHelp({"1.4.0", "212"}, VornLanguage::tr),
            "Sürüm v1.4.0 (212) — Sürüm Geçmişi ve Logları görmek için tıklayın");
  const auto options = VornVersionLogsModel::levelOptions(VornLanguage::tr);
  ASSERT_EQ(options.size(), 4U);
  // Only the first option is translated. ERROR has no plus sign because no level lies above it.
  EXPECT_EQ(options[0], std::make_pair(VornLogLevel::debug, std::string("Tümü")));
  EXPECT_EQ(options[1], std::make_pair(VornLogLevel::info, std::string("INFO+")));
  EXPECT_EQ(options[2], std::make_pair(VornLogLevel::warn, std::string("WARN+")));
  EXPECT_EQ(options[3], std::make_pair(VornLogLevel::error, std::string("ERROR")));
  EXPECT_EQ(VornVersionLogsModel::levelColor(VornLogLevel::debug), VornGlassTokens::textMuted);
  EXPECT_EQ(VornVersionLogsModel::levelColor(VornLogLevel::info), VornGlassTokens::success);
  EXPECT_EQ(VornVersionLogsModel::levelColor(VornLogLevel::warn), VornGlassTokens::warning);
  EXPECT_EQ(VornVersionLogsModel::levelColor(VornLogLevel::error), VornGlassTokens::danger);
}

}  // namespace
}  // namespace vorn
