#pragma once
// What the version-and-logs screen shows and does, free of any widget: the
// version summary, the release history (from the application's bundled
// release log, else the host's fallback records, in the order received), and
// the newest 120 runtime log lines at or above a chosen level, which can be
// refreshed, copied (up to 250 lines, oldest first), revealed in the file
// manager and cleared. "Copied" stays once the log was copied, for the life
// of the model. An unreadable release log or log file shows as empty; a log
// that nothing could show in a file manager is named with the folder it
// lies in. GUI thread only; the logger serialises its own file access.

#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/System/VornAppLogger.h"
#include "VornKit/System/VornAppVersion.h"
#include "VornKit/System/VornBundle.h"
#include "VornKit/System/VornLogEntry.h"
#include "VornKit/System/VornReleaseLogRecord.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

class VornVersionLogsModel {
 public:
  // Puts plain text on the clipboard, replacing what was there.
  using PasteboardWriter = std::function<void(const std::string&)>;

  static constexpr size_t shownEntryLimit = 120;
  static constexpr size_t copiedEntryLimit = 250;

  struct ReleaseRow {
    std::string id;
    std::string versionText;  // "v1.4.0"
    std::string buildText;    // "Build 212 · minor/Added"
    std::string date;         // "2026-03-01"
    std::string summary;      // empty: no summary line
    std::vector<std::string> details;
  };

  struct EntryRow {
    std::string id;
    std::string time;      // "09:15:27"
    std::string level;     // "INFO"
    VornLogLevel levelValue = VornLogLevel::info;
    std::string category;  // "[scan]"
    std::string message;
  };

  VornVersionLogsModel(std::string appName, VornAppVersion version, VornAppLogger& logger, VornLanguage language,
                       std::vector<VornReleaseLogRecord> fallbackReleases, VornBundle bundle = VornBundle::main());

  const std::string& appName() const { return appName_; }
  const VornAppVersion& version() const { return version_; }
  VornLanguage language() const { return language_; }
  VornAppLogger& logger() const { return logger_; }

  VornLogLevel selectedMinLevel() const { return selectedMinLevel_; }
  const std::vector<VornLogEntry>& entries() const { return entries_; }
  const std::vector<VornReleaseLogRecord>& releases() const { return releases_; }
  bool copiedToast() const { return copiedToast_; }

  // Reloads the release history and the log lines (each time the page shows).
  void reloadAll();
  // Shows the lines at or above the level.
  void selectMinLevel(VornLogLevel level);
  // Reads the log lines again (not the release history).
  void refresh();
  // Writes up to 250 lines at or above the level to the clipboard.
  void copy(const PasteboardWriter& pasteboard);
  // Shows the log in the file manager; `outcome` is told whether anything
  // showed it, on any thread (see FileManager).
  void revealFolder(FileManager::Outcome outcome) const;
  // Deletes the log files, without asking, and shows what is left.
  void clear();

  std::vector<ReleaseRow> releaseRows() const;
  std::vector<EntryRow> entryRows() const;

  // The time column: up to 8 characters after the first "T" of the stamp,
  // else its first 8 characters.
  static std::string timeColumn(std::string_view timestamp);
  static VornColor levelColor(VornLogLevel level);
  // The level picker's options, in order: All, INFO+, WARN+, ERROR.
  static std::vector<std::pair<VornLogLevel, std::string>> levelOptions(VornLanguage language);

  // Texts of the page in the model's language.
  std::string headerTitle() const;  // "<app> · Version & Logs"
  std::string summaryTitle() const;
  std::string summaryText() const;
  std::string versionChipTitle() const;
  std::string versionChipValue() const { return "v" + version_.shortVersion; }
  static std::string buildChipTitle() { return "Build"; }
  std::string buildChipValue() const { return "#" + version_.buildNumber; }
  std::string logFileName() const;
  std::string releaseHistoryTitle() const;
  std::string noReleasesText() const;
  std::string logsTitle() const;
  std::string noEntriesText() const;
  std::string refreshHelp() const;
  std::string copyButtonText() const;
  std::string folderButtonText() const;
  // Where the log lies, for the user to open it: nothing could show it.
  std::string folderNotShownText() const;
  std::string clearButtonText() const;
  // The version pill's hover text: "Version v1.4.0 (212) — Click to view ...".
  static std::string badgeHelp(const VornAppVersion& version, VornLanguage language);

 private:
  std::string appName_;
  VornAppVersion version_;
  VornAppLogger& logger_;
  VornLanguage language_;
  std::vector<VornReleaseLogRecord> fallbackReleases_;
  VornBundle bundle_;

  VornLogLevel selectedMinLevel_ = VornLogLevel::debug;
  std::vector<VornLogEntry> entries_;
  std::vector<VornReleaseLogRecord> releases_;
  bool copiedToast_ = false;
};

}  // namespace vorn
