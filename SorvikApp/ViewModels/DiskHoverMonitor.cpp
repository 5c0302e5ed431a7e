/*
 * Passes a hover change on to observers, dropping repeats of the current node.
 */
#include "SorvikApp/ViewModels/DiskHoverMonitor.h"

namespace sorvik {

void DiskHoverMonitor::setHovered(const std::optional<std::string>& nodeID) {
  if (nodeID != hoveredNodeID.get()) {
    hoveredNodeID.set(nodeID);
  }
}

}  // namespace sorvik

#include "moc_DiskHoverMonitor.cpp"
