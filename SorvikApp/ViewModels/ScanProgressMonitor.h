#pragma once
// The state of the running scan (a disk scan, a cluster scan, a duplicate or
// similar-photo pass) that the full-screen overlay and the toolbar's scan
// pill show. A run is split into numbered stages, each owning a band of the
// overall fraction; engine progress is reported into the current band. The
// overall fraction only rises during a run and stops at 0.99 until finish()
// sets 1.0. Elapsed time is recomputed from the start time at each progress
// or stage update only: the monitor holds no timer.
//
// Lives on the GUI thread; every operation runs there and assigns only the
// fields its comment names (each assignment signals, see Published).

#include "SorvikApp/ViewModels/Clock.h"
#include "SorvikApp/ViewModels/ObservableObject.h"
#include "SorvikApp/ViewModels/Published.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "VornKit/Utilities/Date.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace sorvik {

class ScanProgressMonitor : public ObservableObject {
  Q_OBJECT

 public:
  // `clock` outlives the monitor.
  explicit ScanProgressMonitor(const Clock& clock, QObject* parent = nullptr);

  Published<bool> isScanning{*this, std::in_place, false};
  Published<bool> showFullScreenOverlay{*this, std::in_place, false};  // false while minimised to the pill
  Published<bool> isBackgroundPhase{*this, std::in_place, false};      // never brought back to full screen
  Published<std::optional<ScanProgress>> scanProgress{*this, std::in_place, std::nullopt};
  Published<std::optional<std::string>> stageText{*this, std::in_place, std::nullopt};
  Published<std::optional<std::string>> clusterStatusText{*this, std::in_place, std::nullopt};
  Published<std::optional<std::string>> backgroundNoteText{*this, std::in_place, std::nullopt};
  Published<std::string> targetName{*this, std::in_place};
  Published<int64_t> activeStageIndex{*this, std::in_place, 1};  // counted from 1
  Published<int64_t> totalStages{*this, std::in_place, 2};
  Published<double> overallFraction{*this, std::in_place, 0.0};
  Published<std::map<int64_t, std::string>> stageSummaries{*this, std::in_place};
  Published<std::optional<vorn::Date>> startedAt{*this, std::in_place, std::nullopt};
  Published<double> elapsedSeconds{*this, std::in_place, 0.0};

  // Starts a run (also over an open one): every field is set afresh, the
  // snapshot last; the target name falls back to the last component of
  // `initialPath`; fewer than one stage counts as one.
  void begin(const std::optional<std::string>& stage, const std::string& initialPath,
             const std::optional<std::string>& targetName, int64_t totalStages, bool fullScreen,
             bool isBackgroundPhase, const std::optional<std::string>& clusterStatus,
             const std::optional<std::string>& backgroundNote);
  // Stores the snapshot and the elapsed time, and raises the overall
  // fraction to start + (end − start) × the stage fraction (0.35 when the
  // engine gives none; clamped to 0...1), at most 0.99. A candidate that is
  // not above the current fraction leaves it unassigned.
  void updateProgress(const ScanProgress& progress, double stageWeightStart, double stageWeightEnd);
  // Records the finished stage's summary, makes the next stage current and
  // raises the overall fraction to at least `minOverallFraction`.
  void advanceStage(int64_t completedStage, const std::string& summary, int64_t nextStage,
                    const std::string& nextStageText, double minOverallFraction);
  // The cluster text (nothing clears it) and, when given, the stage text.
  void setClusterStatus(const std::optional<std::string>& clusterStatus,
                        const std::optional<std::string>& stageText);
  // Ends the run (also a cancelled or failed one): the fraction becomes 1.0;
  // the target name, stages, summaries and elapsed time stay readable.
  void finish();
  void minimizeOverlay();
  // Back to full screen, only while a foreground run is open.
  void expandOverlay();

  // Items per second of the latest snapshot; 0 without one, below one item,
  // or within the first 0.05 seconds.
  int64_t itemsPerSecond() const;

 private:
  void recordElapsedTime();

  const Clock& clock_;
};

}  // namespace sorvik
