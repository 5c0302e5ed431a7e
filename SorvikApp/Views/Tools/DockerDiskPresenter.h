#pragma once
// What the Docker card shows, worked out from the view model's report and
// flags alone: the subtitle, which parts are shown, what is enabled, the
// reclaimable figure and one tile per category; and the confirmation asked
// before a prune. Pure functions, tested in tables without a display.

#include "SorvikCore/VadUdara/DockerDiskReport.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QString>

#include <optional>
#include <vector>

namespace sorvik::DockerDiskPresenter {

struct Tile {
  QString type;
  QString size;
  QString reclaim;  // "Reclaim: <text>"

  friend bool operator==(const Tile&, const Tile&) = default;
};

struct CardState {
  QString subtitle;
  // The reclaimable figure and both prune buttons: a report from a running
  // daemon only.
  bool showsPrune = false;
  QString reclaimable;  // "Reclaimable: <bytes>"
  std::vector<Tile> tiles;  // empty unless the daemon runs and reports categories
  bool inspectBusy = false;
  bool inspectEnabled = true;
  bool pruneEnabled = true;

  friend bool operator==(const CardState&, const CardState&) = default;
};

// The card for the view model's state: the invitation before any report;
// the engine's diagnostic (no tool, daemon down, the tool failed) for a
// report without a running daemon; else the footprint.
CardState cardState(const std::optional<DockerDiskReport>& report, bool isChecking, bool isPruning,
                    vorn::VornLanguage language);

// The confirmation of a prune: what it removes, that running containers
// and volumes are left alone, and what it frees as Docker's inspection
// reported it (the build cache's reclaimable size; the images' reclaimable
// size, of which the dangling images are a part), where `report` holds it.
struct PruneConfirmation {
  QString title;
  QString message;
  QString confirm;
  QString cancel;
};
PruneConfirmation pruneConfirmation(DockerPruneTarget target, const std::optional<DockerDiskReport>& report,
                                    vorn::VornLanguage language);

}  // namespace sorvik::DockerDiskPresenter
