#pragma once
// The disk node under the pointer (its id, which is its path), shared by the
// sunburst, the treemap and the largest-items list so that hovering in one
// highlights the same node in the others. Lives on the GUI thread.

#include "SorvikApp/ViewModels/ObservableObject.h"
#include "SorvikApp/ViewModels/Published.h"

#include <optional>
#include <string>

namespace sorvik {

class DiskHoverMonitor : public ObservableObject {
  Q_OBJECT

 public:
  explicit DiskHoverMonitor(QObject* parent = nullptr) : ObservableObject(parent) {}

  Published<std::optional<std::string>> hoveredNodeID{*this, std::in_place, std::nullopt};

  // Assigns (and so signals) only when the id differs from the current one.
  void setHovered(const std::optional<std::string>& nodeID);
};

}  // namespace sorvik
