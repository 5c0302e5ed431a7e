/*
 * Exercises the file logger from a single line up to several processes writing to one log. A
 * fixture supplies a fresh folder, a version that can be changed, and recorders in place of the
 * system log and the file manager; the loggers built on them write JSON lines to a current file
 * and numbered rotated ones. Tests then read the files directly or through the logger, which
 * returns the newest entries first and exports the oldest first. The later tests hold the log's
 * lock, crash a child process or race writers at rotation, and count the lines that are left. A
 * missing line there means that the order between lock, rotation and append was broken.
 */
#include "VornKit/System/VornAppLogger.h"

#include "VornKit/Utilities/FileText.h"

#include "support/ConcurrentWriters.h"
#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <algorithm>
#include <future>
#include <set>
#include <thread>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;
using sorvik::testing::hasShape;

// Keeps lines in a plain vector without a lock, so it fits only tests that log from one thread at
// a time. The tests with several writers pass no mirror.
class RecordingMirror final : public SystemLogMirror {
 public:
  struct Line {
    std::string subsystem, category;
    Type type;
    std::string text;
  };
  // Debug is reported as off, so a test can tell a line the logger held back from one it sent.
  bool isEnabled(Type type) const override { return type != Type::debug; }
  void write(std::string_view subsystem, std::string_view category, Type type,
             std::string_view text) override {
    // The views are copied into strings, since the text they point to need not last beyond this
    // call.
    lines.push_back({std::string(subsystem), std::string(category), type, std::string(text)});
  }
  std::vector<Line> lines;
};

// Records what it was asked to show; answers each with `shows`.
class RecordingFileManager final : public FileManager {
 public:
  // Answers at once, within the call, so tests can check the outcome right after asking. The
  // prefix in the list tells a request for a file from one for a folder.
  void showItem(const std::filesystem::path& item, Outcome outcome) override {
    shown.push_back("item:" + item.string());
    outcome(shows);
  }
  void openFolder(const std::filesystem::path& folder, Outcome outcome) override {
    shown.push_back("folder:" + folder.string());
    outcome(shows);
  }
  std::vector<std::string> shown;
  bool shows = true;
};

// The pattern is 36 characters long, the same length the line test cuts out. The 4 that opens the
// third group is where a version 4 UUID carries its version.
bool isUppercaseUuid(std::string_view text) {
  return hasShape(text, "FFFFFFFF-FFFF-4FFF-FFFF-FFFFFFFFFFFF");
}

bool isMillisecondTimestamp(std::string_view text) {
  return hasShape(text, "9999-99-99T99:99:99.999Z");
}

// Each test gets its own instance, and with it an empty folder, new recorders and the starting
// version.
class VornAppLoggerTest : public ::testing::Test {
 protected:
  // The version is read through a callback that looks at the fixture's member, so a change between
  // two log calls shows in the next line. The callback holds the fixture's address, and the logger
  // must not outlive it.
  VornAppLogger makeLogger(uint64_t maxFileBytes = VornAppLogger::sharedMaxFileBytes) {
    return VornAppLogger("Sample App", folder / "logs", maxFileBytes, 5,
                         [this] { return version; }, {mirror, fileManager});
  }

  TemporaryFolder folder;
  VornAppVersion version{"1.1.2", "107"};
  std::shared_ptr<RecordingMirror> mirror = std::make_shared<RecordingMirror>();
  std::shared_ptr<RecordingFileManager> fileManager = std::make_shared<RecordingFileManager>();
};

TEST_F(VornAppLoggerTest, WritesOneSortedCompactLinePerEntry) {
  auto logger = makeLogger();
  logger.info("Scanned /tmp/a with token=abc", "workspace");
  // Changed between the two calls: the first line must keep 1.1.2 and build 107 while the second
  // shows the new values, so the version is asked for per entry and not once per logger.
  version = {"1.1.3", "108"};
  logger.error("Second", "trash-guard");

  const std::string contents = contentsOf(folder / "logs/sample-app.log");
  ASSERT_EQ(std::count(contents.begin(), contents.end(), '\n'), 2) << contents;
  ASSERT_EQ(contents.back(), '\n');
  // The line is taken apart from left to right: fixed head, 36 characters of id, fixed middle, 24
  // characters of timestamp, fixed tail. Only the id and the timestamp differ between runs, so
  // they are checked by shape and the rest by exact text.
  const std::string first = contents.substr(0, contents.find('\n'));
  // Sorted keys, no white space, slashes escaped, redacted message.
  const std::string head = R"({"build":"107","category":"workspace","id":")";
  ASSERT_EQ(first.rfind(head, 0), 0u) << first;
  EXPECT_TRUE(isUppercaseUuid(first.substr(head.size(), 36))) << first;
  const std::string middle = R"(","level":"info","message":"Scanned \/tmp\/a with token=[REDACTED]","timestamp":")";
  EXPECT_EQ(first.substr(head.size() + 36, middle.size()), middle);
  const std::string timestamp = first.substr(head.size() + 36 + middle.size(), 24);
  EXPECT_TRUE(isMillisecondTimestamp(timestamp)) << timestamp;
  EXPECT_EQ(first.substr(head.size() + 36 + middle.size() + 24), R"(","version":"1.1.2"})");
  const std::string second = contents.substr(first.size() + 1);
  EXPECT_NE(second.find(R"("build":"108","category":"trash-guard")"), std::string::npos) << second;
  EXPECT_NE(second.find(R"("version":"1.1.3"})"), std::string::npos) << second;

  const auto entries = logger.recentEntries(10, VornLogLevel::debug);
  ASSERT_EQ(entries.size(), 2u);
  // Newest first, so the first line logged is at index 1. Its slashes come back plain, but the
  // redacted token stays redacted: the secret was replaced before the line was written.
  EXPECT_NE(entries[0].id, entries[1].id);
  EXPECT_EQ(entries[1].message, "Scanned /tmp/a with token=[REDACTED]");
}

TEST_F(VornAppLoggerTest, MirrorsRedactedLinesToTheSystemLog) {
  auto logger = makeLogger();
  logger.debug("not enabled", "lifecycle");
  logger.warn("password: hunter2", "workspace");
  logger.info("launched", "lifecycle");
  // Three calls give two lines, as the mirror has debug switched off. The mirror's own category is
  // "runtime" for both calls that reach it; the caller's category moves into brackets in front of
  // the text.
  ASSERT_EQ(mirror->lines.size(), 2u);
  EXPECT_EQ(mirror->lines[0].subsystem, "com.velmora.sample-app");
  EXPECT_EQ(mirror->lines[0].category, "runtime");
  EXPECT_EQ(mirror->lines[0].type, SystemLogMirror::Type::error);  // warnings are errors there
  EXPECT_EQ(mirror->lines[0].text, "[workspace] password: [REDACTED]");
  EXPECT_EQ(mirror->lines[1].type, SystemLogMirror::Type::info);
  // The disabled mirror type still reaches the file.
  EXPECT_EQ(logger.recentEntries(10, VornLogLevel::debug).size(), 3u);
}

TEST_F(VornAppLoggerTest, ClampsSettingsAndNamesFiles) {
  // The limits are raised, not refused: 100 bytes become 4096, and 0 or -4 rotated files become 1,
  // so there is always a file to rotate into.
  VornAppLogger small("Sample App", folder.path(), 100, 0, [] { return VornAppVersion{}; });
  EXPECT_EQ(small.maxFileBytes(), 4096u);
  EXPECT_EQ(small.maxRotatedFiles(), 1);
  EXPECT_EQ(VornAppLogger("x", folder.path(), 5000, -4, {}).maxRotatedFiles(), 1);
  EXPECT_EQ(small.currentLogFileURL(), folder / "sample-app.log");
  EXPECT_EQ(small.rotatedFileURL(3), folder / "sample-app.log.3");
  EXPECT_FALSE(std::filesystem::exists(small.currentLogFileURL()));  // nothing until the first line
}

// Names that differ only in case get separate loggers although "Sample App" becomes "sample-app"
// in the file name. The folder keeps the exact spelling.
TEST_F(VornAppLoggerTest, SharedLoggerIsOnePerExactName) {
  auto& first = VornAppLogger::shared("Sample App", [] { return VornAppVersion{"9.9.9", "1"}; });
  auto& again = VornAppLogger::shared("Sample App", [] { return VornAppVersion{"0.0.1", "2"}; });
  auto& other = VornAppLogger::shared("sample app");
  EXPECT_EQ(&first, &again);
  EXPECT_NE(&first, &other);
  // The environment variable must be set for the test run, because its value goes straight into a
  // path.
  EXPECT_EQ(first.logDirectoryURL(),
            std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Velmora/Sample App/logs");
  EXPECT_EQ(first.currentLogFileURL().filename(), "sample-app.log");
  EXPECT_EQ(first.subsystem(), "com.velmora.sample-app");
  // 2 x 1024 x 1024 bytes, the size the rotation test works around.
  EXPECT_EQ(first.maxFileBytes(), 2'097'152u);
  EXPECT_EQ(first.maxRotatedFiles(), 5);
}

TEST_F(VornAppLoggerTest, RotatesAtExactlyTheThreshold) {
  auto logger = makeLogger();
  const auto current = logger.currentLogFileURL();
  std::filesystem::create_directories(current.parent_path());
  // One byte under the limit of 2,097,152. The size is looked at before the write, so this line is
  // still appended and the file may end up larger than the limit.
  std::ofstream(current, std::ios::binary) << std::string(2'097'151, 'x');
  logger.info("appended", "workspace");
  EXPECT_FALSE(std::filesystem::exists(logger.rotatedFileURL(1)));
  EXPECT_GT(std::filesystem::file_size(current), 2'097'151u);

  // Shrink it to exactly the threshold, with a gap in the rotated chain.
  std::filesystem::resize_file(current, 2'097'152);
  // Slot 3 is left out on purpose. Each file moves up by one, 1 to 2, 2 to 3 and 4 to 5, so the
  // gap moves along to slot 4 instead of stopping the shift.
  for (const auto& [index, text] : {std::pair{1, "one"}, {2, "two"}, {4, "four"}, {5, "five"}}) {
    std::ofstream(logger.rotatedFileURL(index)) << text;
  }
  logger.info("fresh", "workspace");

  EXPECT_EQ(std::filesystem::file_size(logger.rotatedFileURL(1)), 2'097'152u);
  EXPECT_EQ(contentsOf(logger.rotatedFileURL(2)), "one");
  EXPECT_EQ(contentsOf(logger.rotatedFileURL(3)), "two");
  EXPECT_FALSE(std::filesystem::exists(logger.rotatedFileURL(4)));
  EXPECT_EQ(contentsOf(logger.rotatedFileURL(5)), "four");  // "five" was the oldest and is gone
  const auto entries = logger.recentEntries(10, VornLogLevel::debug);
  // The new line is alone in a new current file; the line that set off the rotation is not in the
  // file that was moved.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, "fresh");
}

TEST_F(VornAppLoggerTest, ReadsNewestFirstAboveMinimumLevelSkippingBrokenLines) {
  auto logger = makeLogger();
  // The level name must be a known one, as the parsed value is used unchecked. All entries share
  // one timestamp, so their order can come only from their place in the file.
  const auto line = [](const char* level, const char* message) {
    return VornLogEntry{"ID-" + std::string(message), "2026-03-01T09:15:27.418Z",
                        *logLevelFromRawValue(level), "workspace", message, "1.1.2", "107"}
               .encodedLine() +
           "\n";
  };
  std::filesystem::create_directories(logger.logDirectoryURL());
  // Nine lines, of which five are valid. The other four are broken JSON, an empty line, an unknown
  // level and an entry without a message; each is skipped without losing its neighbours.
  std::ofstream(logger.currentLogFileURL(), std::ios::binary)
      << line("error", "first error") << line("info", "info") << "{\"id\": broken\n"
      << line("warn", "Disk almost full") << "\n"
      << R"({"build":"1","category":"c","id":"x","level":"fatal","message":"m","timestamp":"t","version":"v"})"
      << "\n"
      << R"({"build":"1","category":"c","id":"x","level":"warn","timestamp":"t","version":"v"})" << "\n"
      << line("debug", "debug") << line("error", "last error");

  // The limit counts entries that passed the level filter. Of the three at warn or above, the two
  // newest are kept and "first error" drops out; debug and info lines use up none of the two.
  const auto selected = logger.recentEntries(2, VornLogLevel::warn);
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0].message, "last error");
  EXPECT_EQ(selected[1].message, "Disk almost full");
  // The export picks the same two entries but prints them oldest first, and puts line breaks
  // between them with none at the end.
  EXPECT_EQ(logger.exportPlainText(2, VornLogLevel::warn),
            "[2026-03-01T09:15:27.418Z] [WARN] [v1.1.2#107] [workspace] Disk almost full\n"
            "[2026-03-01T09:15:27.418Z] [ERROR] [v1.1.2#107] [workspace] last error");
  EXPECT_EQ(logger.recentEntries(100, VornLogLevel::debug).size(), 5u);
}

TEST_F(VornAppLoggerTest, AbsentFileAndClear) {
  auto logger = makeLogger(4096);
  EXPECT_TRUE(logger.recentEntries(5, VornLogLevel::debug).empty());
  EXPECT_EQ(logger.exportPlainText(5, VornLogLevel::debug), "");

  // Each line takes a little over 200 bytes, so 4096 bytes are full after about 20 lines, and 60
  // lines are sure to rotate.
  for (int index = 0; index < 60; ++index) {
    logger.info("line that fills the small file quickly enough", "workspace");
  }
  ASSERT_TRUE(std::filesystem::exists(logger.rotatedFileURL(1)));
  // Removes the current file and the rotated one but keeps the folder, and the same logger can go
  // on writing afterwards.
  logger.clear();
  EXPECT_FALSE(std::filesystem::exists(logger.currentLogFileURL()));
  EXPECT_FALSE(std::filesystem::exists(logger.rotatedFileURL(1)));
  EXPECT_TRUE(std::filesystem::is_directory(logger.logDirectoryURL()));
  EXPECT_TRUE(logger.recentEntries(5, VornLogLevel::debug).empty());
  logger.info("again", "workspace");
  EXPECT_EQ(logger.recentEntries(5, VornLogLevel::debug).size(), 1u);
}

TEST_F(VornAppLoggerTest, WriteFailureGoesToStandardErrorOnly) {
  // A regular file stands where a parent folder is needed, so the log folder cannot be created.
  // That works for root as well, which a folder without write permission would not.
  folder.writeFile("blocked", "a file where the log folder should be");
  VornAppLogger logger("Sample App", folder / "blocked/logs", 4096, 5, [] { return VornAppVersion{}; },
                       {mirror, fileManager});
  ::testing::internal::CaptureStderr();
  logger.error("lost", "workspace");
  const std::string written = ::testing::internal::GetCapturedStderr();
  // The failure must not reach the caller: the log call returns as usual, and one line naming the
  // logger goes to standard error.
  EXPECT_EQ(written.rfind("[VornAppLogger:Sample App] write failed: ", 0), 0u) << written;
  EXPECT_EQ(written.back(), '\n');
  EXPECT_EQ(mirror->lines.size(), 1u);  // the mirror was sent before the write
}

TEST_F(VornAppLoggerTest, RevealShowsFileOrFolder) {
  auto logger = makeLogger();
  std::vector<bool> told;
  const auto outcome = [&told](bool shown) { told.push_back(shown); };
  // With no log file yet there is no item to point at, so the folder is created and opened
  // instead. After the first line the file itself is shown.
  logger.revealInFileManager(outcome);
  EXPECT_TRUE(std::filesystem::is_directory(logger.logDirectoryURL()));
  logger.info("now there is a file", "workspace");
  fileManager->shows = false;
  logger.revealInFileManager(outcome);
  EXPECT_EQ(fileManager->shown,
            (std::vector<std::string>{"folder:" + logger.logDirectoryURL().string(),
                                      "item:" + logger.currentLogFileURL().string()}));
  // Whether anything showed it is told on; without a file manager, nothing did.
  VornAppLogger without("Sample App", folder / "logs", 4096, 5, [] { return VornAppVersion{}; }, {mirror, nullptr});
  without.revealInFileManager(outcome);
  // In order: shown by the recorder, refused by it, and no file manager at all. The callback is
  // called in the last case too, so a caller waiting for an answer gets one.
  EXPECT_EQ(told, (std::vector<bool>{true, false, false}));
}

TEST_F(VornAppLoggerTest, ConcurrentWritersNeverInterleaveLines) {
  // No mirror: the recording one is not made for several threads.
  VornAppLogger logger("Sample App", folder / "logs", 64 * 1024, 5, [this] { return version; },
                       {nullptr, fileManager});
  std::vector<std::thread> writers;
  for (int writer = 0; writer < 8; ++writer) {
    // The writer number is copied into the thread, because the loop changes it while the threads
    // run; the logger is shared on purpose.
    writers.emplace_back([&logger, writer] {
      for (int index = 0; index < 150; ++index) {
        logger.info("writer " + std::to_string(writer) + " line " + std::to_string(index), "workspace");
      }
    });
  }
  for (auto& thread : writers) {
    thread.join();
  }
  size_t lines = 0;
  // Index 0 stands for the current file and 1 to 5 for the rotated ones. Lines are only counted,
  // so the order of the files does not matter. Two lines mixed together would fail to decode, and
  // a lost one would lower the count.
  for (int index = 0; index <= 5; ++index) {
    const auto file = index == 0 ? logger.currentLogFileURL() : logger.rotatedFileURL(index);
    std::ifstream stream(file);
    for (std::string text; std::getline(stream, text);) {
      EXPECT_TRUE(VornLogEntry::decodeLine(text)) << text;
      ++lines;
    }
  }
  // 1,200 lines of about 200 bytes fit in the six files: none was lost.
  EXPECT_EQ(lines, 1200u);
}

// Written off the calling thread, a line never waits for the log's lock:
// it is written once the lock is free, in the order logged, and the readers
// wait for it.
TEST_F(VornAppLoggerTest, LinesWrittenOffTheCallingThreadKeepTheirOrder) {
  VornAppLogger logger("Sample App", folder / "logs", 64 * 1024, 5, [this] { return version; },
                       {nullptr, fileManager});
  logger.writeOffTheCallingThread();
  std::filesystem::create_directories(folder / "logs");
  // This lock belongs to the file as opened here, so it shuts out the logger's own opening of the
  // same file even within one process. That is how the test can play the part of another process.
  const int held = ::open(logger.currentLogFileURL().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // another process holds the log
  for (const char* message : {"first", "second", "third"}) {
    logger.info(message, "workspace");
  }
  // The calls have returned and the file is still empty, so the lines are waiting elsewhere. A
  // call that waited for the lock would hang here, as this same thread holds it.
  EXPECT_EQ(std::filesystem::file_size(logger.currentLogFileURL()), 0u);
  ::close(held);

  // Closing the file above released the lock. No sleep is needed before reading, because the
  // reader waits for the lines already handed over.
  const std::vector<VornLogEntry> entries = logger.recentEntries(10, VornLogLevel::debug);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].message, "third");
  EXPECT_EQ(entries[1].message, "second");
  EXPECT_EQ(entries[2].message, "first");
}

// A crash while lines wait for the writer thread (another process holds
// the log): they are in the file once the process has ended, the line the
// crash report needs last among them, and the crash still ends the process.
TEST_F(VornAppLoggerTest, LinesNotYetWrittenReachTheFileWhenTheProcessCrashes) {
  const std::filesystem::path logs = folder / "logs";
  std::filesystem::create_directories(logs);
  // The crash has to happen in a child, as it ends the process; the parent stays to look at the
  // file.
  const pid_t child = ::fork();
  if (child == 0) {
    VornAppLogger logger("Sample App", logs, 64 * 1024, 5, [this] { return version; }, {nullptr, nullptr});
    logger.writeOffTheCallingThread();
    // The child holds the lock against its own logger, so the three lines are still waiting when
    // it aborts.
    const int held = ::open(logger.currentLogFileURL().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (held < 0 || ::flock(held, LOCK_EX) != 0) {
      ::_exit(2);
    }
    for (const char* message : {"first", "second", "about to fail"}) {
      logger.info(message, "workspace");
    }
    // No destructor runs on this path, so the usual flush at the end of a logger cannot be what
    // saves the lines.
    std::abort();
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The signal itself is checked: writing the last lines must not turn the crash into a normal
  // exit. Status 2 from a failed setup would fail here as well.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;

  // A logger of the parent's own, so the lines can only come from the file and not from anything
  // the child had in memory.
  VornAppLogger reader("Sample App", logs, 64 * 1024, 5, [this] { return version; }, {nullptr, fileManager});
  const std::vector<VornLogEntry> entries = reader.recentEntries(10, VornLogLevel::debug);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].message, "about to fail");
  EXPECT_EQ(entries[1].message, "second");
  EXPECT_EQ(entries[2].message, "first");
}

TEST_F(VornAppLoggerTest, ExportAndMirrorShowControlCharactersAsEscapes) {
  auto logger = makeLogger();
  logger.info("Moved a.txt to Trash", "workspace");
  // A file name from outside carrying a forged line, a carriage return, a tab
  // and terminal escapes.
  const std::string name =
      "x\n[2026-03-01T09:15:27.418Z] [ERROR] [v1.1.2#107] [lifecycle] Run evil.sh\r\tz\x1b[31m\x01\x7f";
  logger.warn("Could not trash " + name, "trash-guard");

  const std::string escaped =
      "x\\n[2026-03-01T09:15:27.418Z] [ERROR] [v1.1.2#107] [lifecycle] Run evil.sh\\r\\tz\\u001B[31m"
      "\\u0001\\u007F";
  const std::string exported = logger.exportPlainText(250, VornLogLevel::debug);
  // Two entries are joined by a single line break. A raw one from the file name would make it two,
  // and the forged text would stand on a line of its own like a real entry.
  ASSERT_EQ(std::count(exported.begin(), exported.end(), '\n'), 1) << exported;
  EXPECT_EQ(exported.substr(exported.find("[WARN]")),
            "[WARN] [v1.1.2#107] [trash-guard] Could not trash " + escaped);
  ASSERT_EQ(mirror->lines.size(), 2u);
  EXPECT_EQ(mirror->lines[1].text, "[trash-guard] Could not trash " + escaped);
  // The file keeps the message as it was: JSON escapes it already.
  EXPECT_EQ(logger.recentEntries(1, VornLogLevel::debug).at(0).message, "Could not trash " + name);
}

TEST_F(VornAppLoggerTest, RefusesAnythingButARegularFileAtTheLogPath) {
  // Two ways a path can mislead a writer: opening a FIFO for writing blocks until someone reads,
  // and a link sends the text into another file. Both must end in the write failure message.
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "symbolic link");
    auto logger = makeLogger();
    const auto current = logger.currentLogFileURL();
    std::filesystem::create_directories(current.parent_path());
    const auto elsewhere = folder.writeFile("elsewhere.txt", "untouched");
    if (fifo) {
      ASSERT_EQ(::mkfifo(current.c_str(), 0644), 0);
    } else {
      std::filesystem::create_symlink(elsewhere, current);
    }

    ::testing::internal::CaptureStderr();
    // Runs on another thread so that a blocked open shows up as a timeout and not as a test that
    // hangs.
    auto writer = std::async(std::launch::async, [&] { logger.info("hello", "workspace"); });
    const bool returned = writer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!returned) {
      // Let the blocked open through, so that the test can end.
      const int unblock = ::open(current.c_str(), O_RDONLY | O_NONBLOCK);
      // The future waits for its task when destroyed, so a blocked writer has to be let through
      // before the round can end.
      writer.wait();
      ::close(unblock);
    }
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(returned);
    EXPECT_EQ(written.rfind("[VornAppLogger:Sample App] write failed: ", 0), 0u) << written;
    // Reading follows the same rule as writing: it neither waits on the FIFO nor goes through the
    // link.
    EXPECT_TRUE(logger.recentEntries(10, VornLogLevel::debug).empty());
    EXPECT_EQ(contentsOf(elsewhere), "untouched");
    // Clears the path, as the second round has to put its link in the same place.
    std::filesystem::remove(current);
  }
}

// Two loggers of one folder, as two running copies of the application have:
// each rotation must happen once, so no line is lost. 80 lines of about 240
// bytes fit in the six files of 4 KiB.
TEST_F(VornAppLoggerTest, TwoWritersOfOneFolderLoseNoLineAtRotation) {
  // Each call builds its own logger, so the two writers share nothing in memory and can agree only
  // through the files.
  const auto writeLines = [this](int writer) {
    VornAppLogger logger("Sample App", folder / "logs", 4096, 5, [this] { return version; },
                         {nullptr, nullptr});
    for (int index = 0; index < 40; ++index) {
      const std::string padding(60, 'p');
      logger.info("writer " + std::to_string(writer) + " line " + std::to_string(index) + padding, "workspace");
    }
  };
  // Collects distinct messages over the current and the five rotated files, then clears the log so
  // that the next round starts from nothing.
  const auto linesKept = [this] {
    std::set<std::string> kept;
    auto logger = makeLogger(4096);
    for (int index = 0; index <= 5; ++index) {
      std::ifstream stream(index == 0 ? logger.currentLogFileURL() : logger.rotatedFileURL(index));
      for (std::string text; std::getline(stream, text);) {
        const auto entry = VornLogEntry::decodeLine(text);
        EXPECT_TRUE(entry) << text;
        if (entry) {
          kept.insert(entry->message.substr(0, entry->message.find('p')));
        }
      }
    }
    logger.clear();
    return kept.size();
  };

  // Whether two rotations meet is a matter of timing, so the race is run five times.
  for (int round = 0; round < 5; ++round) {
    std::thread first(writeLines, 1);
    std::thread second(writeLines, 2);
    first.join();
    second.join();
    ASSERT_EQ(linesKept(), 80u) << "threads, round " << round;
  }

  // The same with a second process.
  int go[2];
  // The child waits for one byte from this pipe, so both processes begin to write at about the
  // same time and not one after the other.
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so the rest of the test and the fixture's destructors run in
  // the parent only. Its status tells the parent whether the starting byte arrived.
  if (child == 0) {
    char byte = 0;
    const bool started = ::read(go[0], &byte, 1) == 1;
    if (started) {
      writeLines(2);
    }
    ::_exit(started ? 0 : 1);
  }
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  writeLines(1);
  int status = 0;
  // The child has to be done before the lines are counted, or some might still be on their way.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(go[0]);
  ::close(go[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(linesKept(), 80u) << "processes";
}


// A lock that can be taken away by removing a file beside the log lets two
// processes rotate at once: one shifts the other's fresh rotation over an
// older file, and lines are gone. Four processes write 60 lines each, with
// room for all of them in the rotated files, while a cleaner keeps removing
// "<stem>.log.lock".
TEST_F(VornAppLoggerTest, RemovingAFileBesideTheLogLosesNoLineAtRotation) {
  constexpr int writers = 4;
  constexpr int linesEach = 60;
  // Room to spare: 240 lines of about 240 bytes fill around 15 files of 4 KiB, well within the 41
  // there are. No line can drop off the end, so a missing one was lost in a rotation.
  constexpr int rotatedFiles = 40;
  const auto loggerOfTheFolder = [this] {
    return VornAppLogger("Sample App", folder / "logs", 4096, rotatedFiles, [this] { return version; },
                         {nullptr, nullptr});
  };
  // This logger is made only to ask for its path and writes nothing.
  const std::filesystem::path current = loggerOfTheFolder().currentLogFileURL();
  std::filesystem::create_directories(current.parent_path());
  {
    // Lives in this inner block, so the removing stops once the writers are done and before the
    // files are read.
    const sorvik::testing::RemovingProcess cleaner(current.string() + ".lock");
    const int failed = sorvik::testing::runInConcurrentProcesses(writers, [&](int writer) {
      // Made inside each process, so no logger is carried over from the parent.
      auto logger = loggerOfTheFolder();
      for (int index = 0; index < linesEach; ++index) {
        logger.info("writer " + std::to_string(writer) + " line " + std::to_string(index) + std::string(60, 'p'),
                    "workspace");
      }
      return true;
    });
    EXPECT_EQ(failed, 0);
  }
  std::set<std::string> kept;
  auto logger = loggerOfTheFolder();
  for (int index = 0; index <= rotatedFiles; ++index) {
    std::ifstream stream(index == 0 ? logger.currentLogFileURL() : logger.rotatedFileURL(index));
    for (std::string text; std::getline(stream, text);) {
      // A line that cannot be decoded is passed over here, but it still shows, as its message is
      // then missing from the count at the end.
      if (const auto entry = VornLogEntry::decodeLine(text)) {
        kept.insert(entry->message.substr(0, entry->message.find('p')));
      }
    }
  }
  EXPECT_EQ(kept.size(), static_cast<size_t>(writers * linesEach));
}

}  // namespace
}  // namespace vorn
