/*
 * Turns engine snapshots and stage changes into the published state of one scan. begin() resets
 * that state, updateProgress() and advanceStage() then raise the overall fraction and refresh the
 * elapsed time, and finish() closes the run. The published fraction serves as its own floor: a
 * report that works out lower leaves it alone.
 */
#include "SorvikApp/ViewModels/ScanProgressMonitor.h"

#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace sorvik {
namespace {

constexpr double initialOverallFraction = 0.02;
constexpr double fractionWithoutEstimate = 0.35;
constexpr double highestRunningFraction = 0.99;
constexpr double shortestElapsedSeconds = 0.01;
constexpr double itemsPerSecondWarmUp = 0.05;

// An engine's estimate as a share of its stage: 0...1, NaN as 0.
double stageFraction(const std::optional<double>& fraction) {
  // Without an estimate the stage counts as 35% done: a band from 0.2 to 0.6 gives 0.2 + 0.4 ×
  // 0.35 = 0.34.
  if (!fraction) {
    return fractionWithoutEstimate;
  }
  // NaN needs its own test: it does not compare below 0, and std::min(NaN, 1.0) would hand it
  // back.
  if (std::isnan(*fraction) || *fraction < 0) {
    return 0;
  }
  return std::min(*fraction, 1.0);
}

}  // namespace

ScanProgressMonitor::ScanProgressMonitor(const Clock& clock, QObject* parent)
    : ObservableObject(parent), clock_(clock) {}

void ScanProgressMonitor::begin(const std::optional<std::string>& stage, const std::string& initialPath,
                                const std::optional<std::string>& targetName, int64_t totalStages,
                                bool fullScreen, bool isBackgroundPhase,
                                const std::optional<std::string>& clusterStatus,
                                const std::optional<std::string>& backgroundNote) {
  this->isScanning.set(true);
  this->showFullScreenOverlay.set(fullScreen);
  this->isBackgroundPhase.set(isBackgroundPhase);
  this->stageText.set(stage);
  this->clusterStatusText.set(clusterStatus);
  this->backgroundNoteText.set(backgroundNote);
  this->targetName.set(targetName ? *targetName
                                  : std::string(vorn::lastPathComponent(vorn::standardizedPath(initialPath))));
  this->activeStageIndex.set(1);
  this->totalStages.set(totalStages > 1 ? totalStages : 1);
  this->overallFraction.set(initialOverallFraction);
  this->stageSummaries.set({});
  this->startedAt.set(clock_.now());
  this->elapsedSeconds.set(0);
  // Each assignment signals, so with the snapshot last its listeners find the other fields already
  // set for the new run.
  this->scanProgress.set(ScanProgress{0, 0, initialPath, ScanPhase::scanning, initialOverallFraction});
}

void ScanProgressMonitor::updateProgress(const ScanProgress& progress, double stageWeightStart,
                                         double stageWeightEnd) {
  scanProgress.set(progress);
  recordElapsedTime();
  const double candidate =
      stageWeightStart + (stageWeightEnd - stageWeightStart) * stageFraction(progress.fractionCompleted);
  // With 0.5 published, a candidate of 0.45 changes nothing, while one of 1.0 is stored as 0.99.
  if (candidate > overallFraction.get()) {
    overallFraction.set(std::min(candidate, highestRunningFraction));
  }
}

void ScanProgressMonitor::advanceStage(int64_t completedStage, const std::string& summary, int64_t nextStage,
                                       const std::string& nextStageText, double minOverallFraction) {
  stageSummaries.mutate([&](std::map<int64_t, std::string>& summaries) { summaries[completedStage] = summary; });
  activeStageIndex.set(nextStage);
  stageText.set(nextStageText);
  // A stage can end well short of its band, for instance at 0.34 when its engine gave no estimate;
  // a minimum of 0.6 closes that gap.
  overallFraction.set(std::max(overallFraction.get(), minOverallFraction));
  recordElapsedTime();
}

void ScanProgressMonitor::setClusterStatus(const std::optional<std::string>& clusterStatus,
                                           const std::optional<std::string>& stageText) {
  clusterStatusText.set(clusterStatus);
  // An absent stage text keeps the current one, whereas an absent cluster status clears the
  // published one.
  if (stageText) {
    this->stageText.set(*stageText);
  }
}

void ScanProgressMonitor::finish() {
  overallFraction.set(1.0);
  isScanning.set(false);
  showFullScreenOverlay.set(false);
  isBackgroundPhase.set(false);
  scanProgress.set(std::nullopt);
  stageText.set(std::nullopt);
  clusterStatusText.set(std::nullopt);
  backgroundNoteText.set(std::nullopt);
  // Without a start time recordElapsedTime() does nothing, so the elapsed time stays at the value
  // of the last progress or stage update.
  startedAt.set(std::nullopt);
}

void ScanProgressMonitor::minimizeOverlay() { showFullScreenOverlay.set(false); }

void ScanProgressMonitor::expandOverlay() {
  if (isScanning.get() && !isBackgroundPhase.get()) {
    showFullScreenOverlay.set(true);
  }
}

int64_t ScanProgressMonitor::itemsPerSecond() const {
  const std::optional<ScanProgress>& progress = scanProgress.get();
  const double elapsed = elapsedSeconds.get();
  // Rates from the first moments mislead: 10 items in 0.01 seconds would read as 1000 per second.
  // The negated comparison also turns a NaN into 0.
  if (!progress || progress->scannedItems < 1 || !(elapsed > itemsPerSecondWarmUp)) {
    return 0;
  }
  const double rate = static_cast<double>(progress->scannedItems) / elapsed;
  // 2^63 as a double: beyond it the count would not fit.
  constexpr double limit = 9223372036854775808.0;
  // Converting a double beyond the range of int64_t is undefined, so such rates saturate. Others
  // lose their fraction: 250 items in 0.8 seconds give 312.
  return rate >= limit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(rate);
}

void ScanProgressMonitor::recordElapsedTime() {
  if (const std::optional<vorn::Date>& start = startedAt.get()) {
    const double seconds = std::chrono::duration<double>(clock_.now() - *start).count();
    // Keeps the elapsed time above zero even when the clock reads the start time or an earlier
    // one; 0.01 still lies within the warm-up of itemsPerSecond().
    elapsedSeconds.set(std::max(seconds, shortestElapsedSeconds));
  }
}

}  // namespace sorvik

#include "moc_ScanProgressMonitor.cpp"
