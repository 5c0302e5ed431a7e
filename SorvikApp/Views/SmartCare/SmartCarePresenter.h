#pragma once
// What the Smart Care dashboard shows, worked out from plain values: the
// hero card's state, ring, centre, badge, body, pills and buttons; the six
// pillar cards' metrics, subtitles and tints; the grid's columns; the
// storage card's figures and bar; the history rows. Pure functions, tested
// in tables without a display. `dashboardInputs` is the one place that
// reads the view model for the pillar cards.

#include "SorvikApp/ViewModels/CleanModuleTab.h"
#include "SorvikCore/Models/CleanupHistoryEntry.h"
#include "SorvikCore/Models/VolumeTelemetry.h"
#include "SorvikCore/Performance/MemoryPressureLevel.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {
class CleanWorkspaceViewModel;
struct SmartCareHealthBreakdown;
}  // namespace sorvik

namespace sorvik::SmartCarePresenter {

// ---- The hero card ----

// What the hero card is given.
struct HeroInputs {
  bool isRunning = false;
  double progressFraction = 0;
  int64_t completedCount = 0;
  std::string stageText;
  // The last report's values, when there is one.
  struct Report {
    int overallScore = 0;
    int storageScore = 0;
    int securityScore = 0;
    int performanceScore = 0;
    int appHygieneScore = 0;
    std::string gradeLabel;
    uint32_t accentHex = 0;  // the band colour of the overall score, 0xRRGGBB
    double durationSeconds = 0;
    int64_t totalReclaimableBytes = 0;
    int64_t safeAutoCleanBytes = 0;
  };
  std::optional<Report> report;
  // The folder the developer figure is of, where it is not the home.
  std::optional<std::string> devFolder;
  std::optional<int> lastHealthScore;
  int64_t trashBinBytes = 0;
  // A Trash of the user's that could not be read (wholly): what it holds is
  // in neither figure nor the score.
  bool trashUnreadable = false;
  bool isTrashing = false;
  bool isReminderDue = false;
};
HeroInputs::Report heroReport(const SmartCareHealthBreakdown& health, double durationSeconds,
                              int64_t totalReclaimableBytes, int64_t safeAutoCleanBytes);
// The card's inputs as the view model holds them.
HeroInputs heroInputs(const CleanWorkspaceViewModel& viewModel);

enum class HeroState { running, report, rememberedScore, ready };
HeroState heroState(const HeroInputs& inputs);

// The report's score, else the remembered one (which may be absent).
std::optional<int> displayedScore(const HeroInputs& inputs);
// By band of the report's score (82 and above, 62 and above, the rest);
// without a report the palette's accent, whatever score is remembered.
QColor scoreColor(const HeroInputs& inputs);
// The run's fraction while it runs, else the displayed score / 100 (absent
// counts 0), never below 0.03.
double ringFraction(const HeroInputs& inputs);

// The gauge's centre: a big line and a small label below it.
struct GaugeCentre {
  QString value;  // "47%" while running, the score, or empty (the sparkles symbol)
  QString label;  // empty while running, the grade, "SCORE" or "READY"
  bool showsSpinner = false;
  bool showsSymbol = false;
};
GaugeCentre gaugeCentre(const HeroInputs& inputs, vorn::VornLanguage language);

enum class BadgeKind { none, duration, reminder };
struct Badge {
  BadgeKind kind = BadgeKind::none;
  QString text;
};
Badge badge(const HeroInputs& inputs, vorn::VornLanguage language);

// "<completed>/5 · <stage>"
QString progressLine(int64_t completedCount, const std::string& stageText);
// `devFolder`: the folder the developer caches counted lie in, where that is
// not the home (a scan of another folder found them); said as such. A Trash
// that could not be read (`trashUnreadable`) is said too: the figures and
// the score leave out what it holds.
QString summary(int64_t totalReclaimableBytes, int64_t safeAutoCleanBytes, vorn::VornLanguage language,
                const std::optional<std::string>& devFolder = std::nullopt, bool trashUnreadable = false);
QString description(vorn::VornLanguage language);

struct Pill {
  QString title;
  QString value;  // "<score>/<max>"
};
std::array<Pill, 4> pills(const HeroInputs::Report& report, vorn::VornLanguage language);

QString scanTitle(const HeroInputs& inputs, vorn::VornLanguage language);
// The safe clean button's label, or nothing when it is not shown.
std::optional<QString> safeCleanLabel(const HeroInputs& inputs, vorn::VornLanguage language);
// The empty-Trash button's label, or nothing when the Trash is empty.
std::optional<QString> emptyTrashLabel(int64_t trashBinBytes, vorn::VornLanguage language);

// ---- The dashboard ----

bool showsAccessNotice(bool hasFullDiskAccess, bool dismissed);
QString noticeTitle(vorn::VornLanguage language);
QString noticeDetail(vorn::VornLanguage language);

// What the pillar cards read, taken from the view model in one pass.
struct DashboardInputs {
  struct Junk {
    size_t itemCount = 0;
    int64_t totalBytes = 0;
    int64_t safeBytes = 0;
    int64_t trashBytes = 0;  // the home Trash's part, emptied rather than cleaned
    bool trashUnreadable = false;  // a Trash that could not be read (wholly)
  };
  std::optional<Junk> systemJunk;
  size_t devArtifactCount = 0;
  int64_t devReclaimableBytes = 0;
  std::optional<std::string> devFolder;  // where not the home
  struct Protection {
    int score = 0;
    size_t threatCount = 0;
    int64_t highRiskCount = 0;
    size_t extensionCount = 0;
  };
  std::optional<Protection> protection;
  double memoryUsageFraction = 0;
  MemoryPressureLevel memoryPressure = MemoryPressureLevel::nominal;
  struct Performance {
    int64_t agents = 0;
    size_t snapshots = 0;
  };
  std::optional<Performance> performance;
  size_t appCount = 0;
  size_t orphanCount = 0;
  int64_t orphanBytes = 0;
  size_t unusedAppCount = 0;
  std::optional<int64_t> diskRootBytes;
};
DashboardInputs dashboardInputs(const CleanWorkspaceViewModel& viewModel);

struct PillarCard {
  QString title;
  QString metric;
  QString subtitle;
  std::string symbol;
  QColor tint;
  CleanModuleTab target;
};
std::array<PillarCard, 6> pillarCards(const DashboardInputs& inputs, vorn::VornLanguage language);

// The adaptive grid: as many columns of at least 220 pixels, 12 apart, as
// fit the width; at least one.
constexpr int pillarMinimumWidth = 220;
constexpr int pillarSpacing = 12;
int gridColumns(int width);

// ---- The live row ----

QString storageTitle(vorn::VornLanguage language);
QString volumeFigures(int64_t availableBytes, int64_t totalBytes, vorn::VornLanguage language);
// max(usage, 0.02) of the track.
double usageBarFraction(const VolumeTelemetry& volume);
QColor usageBarColor(const VolumeTelemetry& volume);
// The purgeable line, only for 1 byte or more.
std::optional<QString> purgeableLine(int64_t purgeableBytes, vorn::VornLanguage language);

// The five newest entries (the store keeps them newest first).
constexpr size_t historyRowLimit = 5;
std::vector<CleanupHistoryEntry> historyRows(const std::vector<CleanupHistoryEntry>& entries);
QString historyEmptyText(vorn::VornLanguage language);
// The entry's summary in `language` where it is one of the history's forms
// (recorded before a switch of language, too); otherwise as recorded.
QString historySummary(const CleanupHistoryEntry& entry, vorn::VornLanguage language);
// The entry's time: the abbreviated date and the short time in the
// interface language ("16 Ara 2026 05:47"), not in the system locale's.
QString historyTimestamp(const CleanupHistoryEntry& entry, vorn::VornLanguage language);
// The bytes of an entry; an undo's, which it took back, with a minus sign.
QString historyBytes(const CleanupHistoryEntry& entry, vorn::VornLanguage language);
// Why a cleanup of items freed nothing, for its figure's tooltip and
// accessible text; empty where it freed something or took nothing.
QString historyBytesNote(const CleanupHistoryEntry& entry, vorn::VornLanguage language);

}  // namespace sorvik::SmartCarePresenter
