#pragma once
// The state of a smart-care run: how many of its engines (running side by
// side) have completed, a line about the latest, and the run's fraction,
// kept within 0.08...0.96 while it runs. Lives on the GUI thread; every
// operation runs there (each assignment signals, see Published).

#include "SorvikApp/ViewModels/ObservableObject.h"
#include "SorvikApp/ViewModels/Published.h"

#include <cstdint>
#include <string>

namespace sorvik {

class SmartCareProgressMonitor : public ObservableObject {
  Q_OBJECT

 public:
  explicit SmartCareProgressMonitor(QObject* parent = nullptr) : ObservableObject(parent) {}

  Published<bool> isRunning{*this, std::in_place, false};
  Published<std::string> stageText{*this, std::in_place};
  Published<double> progressFraction{*this, std::in_place, 0.0};
  Published<int64_t> completedCount{*this, std::in_place, 0};

  void begin(const std::string& stageText);
  // completed ÷ total (a total under 2 counts as 1), clamped to 0.08...0.96.
  void update(int64_t completed, int64_t total, const std::string& stageText);
  // Both leave the completed count as it is.
  void finish();
  void cancel();
};

}  // namespace sorvik
