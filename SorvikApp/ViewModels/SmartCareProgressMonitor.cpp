/*
 * Publishes a run's progress as a count, a stage text and a fraction. finish() leaves the fraction
 * at 1 and cancel() at 0; both keep the last completed count.
 */
#include "SorvikApp/ViewModels/SmartCareProgressMonitor.h"

#include <algorithm>

namespace sorvik {
namespace {

constexpr double lowestRunningFraction = 0.08;
constexpr double highestRunningFraction = 0.96;

}  // namespace

void SmartCareProgressMonitor::begin(const std::string& stageText) {
  isRunning.set(true);
  this->stageText.set(stageText);
  progressFraction.set(lowestRunningFraction);
  completedCount.set(0);
}

void SmartCareProgressMonitor::update(int64_t completed, int64_t total, const std::string& stageText) {
  completedCount.set(completed);
  this->stageText.set(stageText);
  // A total of zero or less divides by 1, which avoids a division by zero.
  const double divisor = total > 1 ? static_cast<double>(total) : 1.0;
  // 3 of 12 give 0.25; 0 of 12 is raised to 0.08 and 12 of 12 lowered to 0.96, so only finish()
  // shows a full bar.
  progressFraction.set(std::clamp(static_cast<double>(completed) / divisor, lowestRunningFraction,
                                  highestRunningFraction));
}

void SmartCareProgressMonitor::finish() {
  progressFraction.set(1.0);
  isRunning.set(false);
  stageText.set(std::string());
}

void SmartCareProgressMonitor::cancel() {
  progressFraction.set(0.0);
  isRunning.set(false);
  stageText.set(std::string());
}

}  // namespace sorvik

#include "moc_SmartCareProgressMonitor.cpp"
