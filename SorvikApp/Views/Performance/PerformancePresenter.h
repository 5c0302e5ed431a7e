#pragma once
// What the performance panel shows, worked out from plain values: the
// memory bar's three segments and the five figures, the pressure colour,
// each maintenance tile's state and result line, the snapshot and agent
// headers and an agent row's texts and colours. Pure functions, tested in
// tables without a display.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModelFields.h"
#include "SorvikCore/Performance/MaintenanceTaskKind.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/Performance/StartupAgentItem.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <string>

namespace sorvik::PerformancePresenter {

// The bar's segments in pixels for a bar `width` wide: used (never under
// 2), wired (never under 2) and compressed (may be 0), before the 1-pixel
// gaps between them.
struct MemoryBar {
  double used = 0;
  double wired = 0;
  double compressed = 0;
};
MemoryBar memoryBar(const MemoryTelemetrySnapshot& memory, double width);

struct MemoryPill {
  QString title;
  QString value;
  QColor dot;
};
std::array<MemoryPill, 5> memoryPills(const MemoryTelemetrySnapshot& memory, vorn::VornLanguage language);
QString totalMemory(const MemoryTelemetrySnapshot& memory, vorn::VornLanguage language);
QColor pressureColour(MemoryPressureLevel level);

// One maintenance tile.
struct Tile {
  bool running = false;     // this chore runs: a spinner in place of Run
  bool runEnabled = false;  // no chore runs at all
  std::optional<bool> succeeded;  // the last result, if any
  QString resultSummary;
};
// The result line in `language`, also for a result made before a change of
// language.
Tile tile(MaintenanceTaskKind kind, const std::optional<MaintenanceTaskKind>& running,
          const MaintenanceResults& results, vorn::VornLanguage language);
// Whether the chore has a card: not the two whose Run could only answer
// that they are not available here (thinning snapshots, pruning simulators).
bool hasChoreCard(MaintenanceTaskKind kind);

QString snapshotsTitle(size_t count, vorn::VornLanguage language);
QString agentsTitle(size_t count, vorn::VornLanguage language);
// At most this many snapshots are listed (the title counts them all).
constexpr size_t listedSnapshotLimit = 8;

struct AgentRow {
  QString label;
  QString scope;
  QString signature;
  QColor signatureColour;
  QString executable;            // empty when the item names no program
  std::optional<QString> toggle;  // "Enable" / "Disable", only for the user's own items
  bool dimmed = false;            // a disabled item: its dot is muted
  // A disabled item reads as disabled but stays legible: the label in the
  // secondary text colour (never the muted one) and a "Disabled" badge.
  QColor labelColour;
  std::optional<QString> disabledBadge;
  bool canTrash = false;
};
AgentRow agentRow(const StartupAgentItem& agent, vorn::VornLanguage language);

struct Texts {
  QString memoryTitle, refreshAll, maintenanceTitle, run, thinningNote, noSnapshots, systemItems, searchAgents, noAgents;
};
Texts texts(vorn::VornLanguage language);

}  // namespace sorvik::PerformancePresenter
