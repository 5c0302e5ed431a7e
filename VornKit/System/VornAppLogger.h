#pragma once
// The application's persistent runtime log: one compact JSON line per entry
// (see VornLogEntry) appended to "<data home>/Velmora/<application>/logs/
// <stem>.log", where the stem is the application name in lower case with
// spaces as "-". At 2 MiB the file is rotated into "<stem>.log.1" (newest) ...
// "<stem>.log.5" (oldest). Every line is mirrored to the system log (where
// lines are written off the calling thread, by the writer's thread), and
// credentials are removed from each message before it leaves the process.
//
// One logger per application name comes from the process-wide registry
// (`shared`); loggers live as long as the process. Every operation may be
// called from any thread: one mutex per logger serialises its file work, and
// the version provider and the mirror run outside it. Other processes that
// log to the same folder are kept in step by an exclusive lock on the log
// file itself, taken for each rotation and append.
// Writing never fails towards the caller: a line that cannot be written
// (also when the log path is not a regular file) is reported on standard
// error and lost. The plain-text export and the system log show control
// characters of a message as escapes ("\n", "\u001B"), so a message never
// spans lines there; the file keeps it as it is.

#include "VornKit/Platform/FileManager.h"
#include "VornKit/Platform/SystemLogMirror.h"
#include "VornKit/System/VornAppVersion.h"
#include "VornKit/System/VornLogCategory.h"
#include "VornKit/System/VornLogEntry.h"
#include "VornKit/System/VornLogLevel.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vorn {

class VornAppLogger {
 public:
  // Called on the logging thread for every line; must be safe from any thread.
  using VersionProvider = std::function<VornAppVersion()>;

  // Platform services of a logger; tests replace them. Either may be null.
  struct Services {
    std::shared_ptr<SystemLogMirror> systemLog;
    std::shared_ptr<FileManager> fileManager;
  };
  // syslog and the desktop's file manager.
  static Services platformServices();

  static constexpr uint64_t sharedMaxFileBytes = 2'097'152;
  static constexpr int sharedMaxRotatedFiles = 5;

  // The logger of the application name (case-sensitive), made on first use
  // with the default folder, 2 MiB and 5 rotated files. A later call's
  // provider is ignored. Without a provider, lines carry the running
  // program's version (fallbacks "1.0.0" and "100").
  static VornAppLogger& shared(std::string_view appName, VersionProvider versionProvider = {});

  // `directory` nothing: the default folder. maxFileBytes is raised to at
  // least 4096, maxRotatedFiles to at least 1. Touches nothing on disk.
  VornAppLogger(std::string appName, std::optional<std::filesystem::path> directory,
                uint64_t maxFileBytes, int maxRotatedFiles, VersionProvider versionProvider,
                Services services = platformServices());
  VornAppLogger(const VornAppLogger&) = delete;
  VornAppLogger& operator=(const VornAppLogger&) = delete;
  // Waits for the lines still to be written (see writeOffTheCallingThread).
  ~VornAppLogger();

  // From now on the file work of each line (the log's lock, the rotation,
  // the append) runs on a thread of the logger's own, started here and kept,
  // in the order the lines were logged: a caller that must never wait on the
  // disk or on a thread's start (the GUI thread) may log. The readers below
  // (and clear) first wait for the lines logged before them. A line not yet
  // written when the process crashes (a fatal signal: a fault, an abort) is
  // written before it ends: the lines a crash report needs are the last
  // ones. The application turns this on once, at start.
  void writeOffTheCallingThread();

  const std::string& appName() const { return appName_; }
  const std::filesystem::path& logDirectoryURL() const { return logDirectoryURL_; }
  const std::filesystem::path& currentLogFileURL() const { return currentLogFileURL_; }
  uint64_t maxFileBytes() const { return maxFileBytes_; }
  int maxRotatedFiles() const { return maxRotatedFiles_; }
  // "com.velmora.<stem>": the system log's subsystem of this logger.
  const std::string& subsystem() const { return subsystem_; }

  void log(VornLogLevel level, VornLogCategory category, std::string_view message);
  void debug(std::string_view message, VornLogCategory category) {
    log(VornLogLevel::debug, category, message);
  }
  void info(std::string_view message, VornLogCategory category) {
    log(VornLogLevel::info, category, message);
  }
  void warn(std::string_view message, VornLogCategory category) {
    log(VornLogLevel::warn, category, message);
  }
  void error(std::string_view message, VornLogCategory category) {
    log(VornLogLevel::error, category, message);
  }

  // Up to `limit` (at least 1) entries of the current file at or above the
  // level, newest first. Lines that are not entries are skipped.
  std::vector<VornLogEntry> recentEntries(size_t limit, VornLogLevel minimumLevel) const;
  // The same entries oldest first, one per line:
  // "[<timestamp>] [<LEVEL>] [v<version>#<build>] [<category>] <message>".
  std::string exportPlainText(size_t limit, VornLogLevel minimumLevel) const;
  // Shows the current file (or, before the first line, the log folder) in
  // the file manager; `outcome` is told whether anything showed it (see
  // FileManager), false at once without a file manager.
  void revealInFileManager(FileManager::Outcome outcome) const;
  // Deletes the current and every rotated file; the folder stays.
  void clear();

  static std::string redactSecrets(std::string_view text);

  // "<stem>.log.<index>" beside the current file.
  std::filesystem::path rotatedFileURL(int index) const;

 private:
  void rotateIfNeededLocked();
  void reportWriteFailure(std::string_view reason) const;
  // The file work of one line, on the calling thread.
  void writeLine(const std::string& line);
  // The writer thread's loop: until the logger goes.
  void writePendingLines();
  void waitForPendingLines() const;
  // From a fatal signal's handler: appends the lines not yet written with
  // plain system calls, taking no lock it could wait on.
  void writePendingLinesInCrash() noexcept;
  friend void writeLoggersPendingLinesInCrash() noexcept;

  std::string appName_;
  std::filesystem::path logDirectoryURL_;
  std::filesystem::path currentLogFileURL_;
  uint64_t maxFileBytes_;
  int maxRotatedFiles_;
  std::string subsystem_;
  mutable std::mutex lock_;
  Services services_;
  VersionProvider versionProvider_;
  // A line to write, and what goes to the system log with it.
  struct PendingLine {
    std::string line;
    std::optional<std::pair<SystemLogMirror::Type, std::string>> mirrored;
  };
  void mirrorLine(const PendingLine& line) const;

  // The lines the writer thread has still to write, oldest first: each
  // leaves the queue once it is in the file (the first may be on its way).
  mutable std::mutex pendingLock_;
  mutable std::condition_variable pendingWritten_;
  std::condition_variable linesQueued_;
  std::deque<PendingLine> pendingLines_;
  bool writesOffTheCallingThread_ = false;
  bool stopping_ = false;
  // The first pending line is in the file and about to leave the queue.
  std::atomic<bool> firstWritten_ = false;
  std::thread writer_;
};

}  // namespace vorn
