/*
 * Holds the state behind the version and logs page and turns it into display strings without
 * touching a widget. Releases come from the bundle or a fallback list, log entries from the
 * logger; both are cached here, and the row methods only format what is cached. A change of level
 * or a clear therefore fetches the entries again, and the caller reads the rows afterwards. Texts
 * are chosen by the language given at construction, except in the static helpers, which take it as
 * an argument when they need it.
 */
#include "VornKit/Design/VornVersionLogsModel.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/System/VornReleaseLogReader.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace vorn {

VornVersionLogsModel::VornVersionLogsModel(std::string appName, VornAppVersion version, VornAppLogger& logger,
                                           VornLanguage language, std::vector<VornReleaseLogRecord> fallbackReleases,
                                           VornBundle bundle)
    : appName_(std::move(appName)),
      version_(std::move(version)),
      logger_(logger),
      language_(language),
      fallbackReleases_(std::move(fallbackReleases)),
      bundle_(std::move(bundle)) {}

void VornVersionLogsModel::reloadAll() {
  std::vector<VornReleaseLogRecord> bundled = VornReleaseLogReader::loadBundled(appName_, bundle_);
  // Bundled records win as a whole; the two lists are not merged. The fallback is copied, not
  // moved, so it is still there for the next reload.
  releases_ = bundled.empty() ? fallbackReleases_ : std::move(bundled);
  refresh();
}

// Fetches again at once, because entries_ was filtered by the old level when it was read.
void VornVersionLogsModel::selectMinLevel(VornLogLevel level) {
  selectedMinLevel_ = level;
  refresh();
}

void VornVersionLogsModel::refresh() { entries_ = logger_.recentEntries(shownEntryLimit, selectedMinLevel_); }

// Exports from the logger with its own limit instead of joining the cached entries, so the copied
// text can differ from the rows on screen. An empty writer is skipped, as calling it would throw.
// The flag set at the end makes copyButtonText answer "Copied".
void VornVersionLogsModel::copy(const PasteboardWriter& pasteboard) {
  const std::string text = logger_.exportPlainText(copiedEntryLimit, selectedMinLevel_);
  if (pasteboard) {
    pasteboard(text);
  }
  copiedToast_ = true;
}

void VornVersionLogsModel::revealFolder(FileManager::Outcome outcome) const {
  logger_.revealInFileManager(std::move(outcome));
}

// Refreshing afterwards takes the cleared lines out of the cache as well; otherwise entryRows
// would still return them.
void VornVersionLogsModel::clear() {
  logger_.clear();
  refresh();
}

std::vector<VornVersionLogsModel::ReleaseRow> VornVersionLogsModel::releaseRows() const {
  std::vector<ReleaseRow> rows;
  rows.reserve(releases_.size());
  for (const VornReleaseLogRecord& record : releases_) {
    // For version 1.2.0, build 107, bump kind "minor" and section "ui" the row reads "v1.2.0" and
    // "Build 107 · minor/ui".
    rows.push_back({record.id(), "v" + record.toVersion,
                    "Build " + std::to_string(record.toBuild) + " · " + record.bumpKind + "/" + record.section,
                    record.shortDate(), record.localizedSummary(language_), record.localizedDetails(language_)});
  }
  return rows;
}

std::vector<VornVersionLogsModel::EntryRow> VornVersionLogsModel::entryRows() const {
  std::vector<EntryRow> rows;
  rows.reserve(entries_.size());
  for (const VornLogEntry& entry : entries_) {
    // The level is passed on twice: as a label to show and as a value from which the view picks
    // the colour.
    rows.push_back({entry.id, timeColumn(entry.timestamp), std::string(label(entry.level)), entry.level,
                    "[" + entry.category + "]", entry.message});
  }
  return rows;
}

// Takes what follows the first "T" and keeps at most 8 characters: "T14:03:22.123Z" at the end of
// a stamp becomes "14:03:22". A stamp without a "T" is cut from its own start.
std::string VornVersionLogsModel::timeColumn(std::string_view timestamp) {
  const size_t t = timestamp.find('T');
  const std::string_view from = t == std::string_view::npos ? timestamp : timestamp.substr(t + 1);
  return std::string(unicode::graphemePrefix(from, 8));
}

VornColor VornVersionLogsModel::levelColor(VornLogLevel level) {
  switch (level) {
    case VornLogLevel::debug: return VornGlassTokens::textMuted;
    case VornLogLevel::info: return VornGlassTokens::success;
    case VornLogLevel::warn: return VornGlassTokens::warning;
    case VornLogLevel::error: return VornGlassTokens::danger;
  }
  // Reached only by a value outside the four enumerators, which would otherwise leave the function
  // without a return value.
  return VornGlassTokens::textMuted;
}

// The order matters: the view makes its buttons from this list and later matches them by index.
// The lowest level stands for "All", since each option is a minimum.
std::vector<std::pair<VornLogLevel, std::string>> VornVersionLogsModel::levelOptions(VornLanguage language) {
  return {{VornLogLevel::debug, vornText("All", "Tümü", language)},
          {VornLogLevel::info, "INFO+"},
          {VornLogLevel::warn, "WARN+"},
          {VornLogLevel::error, "ERROR"}};
}

std::string VornVersionLogsModel::headerTitle() const {
  return appName_ + " · " + vornText("Version & Logs", "Sürüm & Loglar", language_);
}

std::string VornVersionLogsModel::summaryTitle() const {
  return vornText("Version & Release Info", "Sürüm Bilgileri", language_);
}

std::string VornVersionLogsModel::summaryText() const {
  return vornText(
      "Application version details, full release changelog from initial release to latest, and runtime logs.",
      "Uygulama sürüm bilgileri, ilk sürümden son sürüme kadar tüm değişiklik geçmişi ve çalışma logları.",
      language_);
}

std::string VornVersionLogsModel::versionChipTitle() const { return vornText("Version", "Sürüm", language_); }

// Only the last part of the path, in a form fit for display; folderNotShownText gives the folder.
std::string VornVersionLogsModel::logFileName() const {
  return unicode::displayText(logger_.currentLogFileURL().filename().native());
}

std::string VornVersionLogsModel::releaseHistoryTitle() const {
  return vornText("Release History (CHANGELOG)", "Sürüm Geçmişi (Değişiklik Logu)", language_);
}

std::string VornVersionLogsModel::noReleasesText() const {
  return vornText("No release log records found for this build.", "Bu derleme için sürüm geçmişi kaydı bulunamadı.",
                  language_);
}

std::string VornVersionLogsModel::logsTitle() const {
  return vornText("Rotating Runtime Logs", "Uygulama Çalışma Logları", language_);
}

std::string VornVersionLogsModel::noEntriesText() const {
  return vornText("No runtime log entries match the filter yet.", "Filtreye uyan çalışma logu henüz yok.", language_);
}

std::string VornVersionLogsModel::refreshHelp() const { return vornText("Refresh logs", "Logları yenile", language_); }

std::string VornVersionLogsModel::copyButtonText() const {
  return copiedToast_ ? vornText("Copied", "Kopyalandı", language_) : vornText("Copy", "Kopyala", language_);
}

std::string VornVersionLogsModel::folderButtonText() const { return vornText("Folder", "Klasör", language_); }

std::string VornVersionLogsModel::folderNotShownText() const {
  const std::string folder = unicode::displayText(logger_.logDirectoryURL().string());
  return vornText("No file manager was found to show the log; it lies in " + folder +
                      ". Install a file manager, or xdg-open (package xdg-utils).",
                  "Günlüğü gösterecek bir dosya yöneticisi bulunamadı; günlük " + folder +
                      " klasöründe. Bir dosya yöneticisi ya da xdg-open (xdg-utils paketi) kurun.",
                  language_);
}

std::string VornVersionLogsModel::clearButtonText() const { return vornText("Clear", "Temizle", language_); }

// Static, so the pill can show this help before a page or a model exists. Version 1.1.2 with build
// 107 gives "v1.1.2 (107)" inside the sentence.
std::string VornVersionLogsModel::badgeHelp(const VornAppVersion& version, VornLanguage language) {
  const std::string detail = "v" + version.shortVersion + " (" + version.buildNumber + ")";
  return vornText("Version " + detail + " — Click to view Release History & Logs",
                  "Sürüm " + detail + " — Sürüm Geçmişi ve Logları görmek için tıklayın", language);
}

}  // namespace vorn
