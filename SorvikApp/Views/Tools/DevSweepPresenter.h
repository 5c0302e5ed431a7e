#pragma once
// What the developer-sweep panel shows and asks for, worked out from the view
// model's values alone: the age buttons, the kind chips, the select-visible
// button and what it does, the age badge, the Trash button and requests, the
// group headers and the empty card. Pure functions, tested in tables without
// a display.

#include "SorvikCore/Models/DevArtifact.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik::DevSweepPresenter {

// The minimum-age choices, in the order shown.
struct AgeOption {
  int64_t days;
  const char* en;
  const char* tr;
};
inline constexpr std::array<AgeOption, 4> ageOptions{{
    {0, "All ages", "Tüm yaşlar"},
    {14, "> 14 days", "> 14 gün"},
    {30, "> 30 days", "> 30 gün"},
    {90, "> 90 days", "> 90 gün"},
}};
QString ageOptionLabel(const AgeOption& option, vorn::VornLanguage language);

// ---- Kind chips ----
struct KindChip {
  std::optional<DevArtifactKind> kind;  // none: the "All" chip
  QString label;
  bool active = false;

  friend bool operator==(const KindChip&, const KindChip&) = default;
};
// "All (<every artefact>)" first, then one chip per kind with a count above
// 0, in kind order: "<ecosystem> (<count>)".
std::vector<KindChip> kindChips(size_t allCount, const std::map<DevArtifactKind, int64_t>& counts,
                                const std::optional<DevArtifactKind>& filter, vorn::VornLanguage language);
// The filter after a tap on a kind chip: the active kind clears it.
std::optional<DevArtifactKind> tappedKind(const std::optional<DevArtifactKind>& filter, DevArtifactKind kind);

// ---- Select and deselect visible ----
bool allVisibleSelected(const std::vector<DevArtifactItem>& visible, const std::set<std::string>& selected);
QString selectVisibleLabel(bool allSelected, vorn::VornLanguage language);
// Removes the visible ids when all of them are selected, else adds them;
// hidden selected artefacts stay selected either way.
std::set<std::string> toggledVisibleSelection(const std::vector<DevArtifactItem>& visible,
                                              std::set<std::string> selected);

// ---- Rows ----
struct AgeBadge {
  QString text;
  bool warning = false;

  friend bool operator==(const AgeBadge&, const AgeBadge&) = default;
};
// "Today" at 0 days, else "<n>d ago"; the warning colour from 30 days on.
AgeBadge ageBadge(int64_t daysSinceModified, vorn::VornLanguage language);
inline constexpr int64_t ageWarningDays = 30;
// "<project>/<folder name>": the row's Trash title and ignore label.
std::string rowLabel(const DevArtifactItem& item);
QColor kindColour(DevArtifactKind kind, double opacity = 1);
// "<ecosystem> — <kind name>" over "<count> folder(s) • <pattern>".
QString groupTitle(DevArtifactKind kind, vorn::VornLanguage language);
QString groupSubtitle(DevArtifactKind kind, size_t count, vorn::VornLanguage language);

// ---- Trash ----
QString trashButtonLabel(bool hasSelection, int64_t selectedBytes, vorn::VornLanguage language);
struct TrashRequest {
  std::vector<std::string> urls;
  int64_t estimatedBytes = 0;
  std::string title;

  friend bool operator==(const TrashRequest&, const TrashRequest&) = default;
};
// Every selected artefact in devArtifacts order, hidden ones included; titled
// "<n> developer cache folders".
TrashRequest selectionTrashRequest(const std::vector<DevArtifactItem>& artifacts, const std::set<std::string>& selected,
                                   int64_t selectedBytes, vorn::VornLanguage language);
TrashRequest rowTrashRequest(const DevArtifactItem& item);

// ---- Empty card ----
struct EmptyCard {
  QString title;
  QString description;
  QString button;
  bool scans = false;  // "Scan Developer Caches"; else "Reset Filters"

  friend bool operator==(const EmptyCard&, const EmptyCard&) = default;
};
EmptyCard emptyCard(bool hasArtifacts, vorn::VornLanguage language);

// The one include switch shown here, which takes in every package
// manager's and test tool's cache of the home (pip's and Cargo's as much as
// npm's) and Homebrew's download cache: its label says what ticking it
// does, its tooltip names every cache it adds.
QString packageCachesSwitch(vorn::VornLanguage language);
QString packageCachesTip(vorn::VornLanguage language);

}  // namespace sorvik::DevSweepPresenter
