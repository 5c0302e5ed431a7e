/*
 * Chooses the tray's text and symbol by early returns, so a pending alert hides the disk's state.
 */
#include "SorvikApp/App/TrayLabel.h"

#include "VornKit/Utilities/VornByteFormatter.h"

namespace sorvik {

TrayLabel TrayLabel::from(const TrayLabelInput& input) {
  if (input.trashedAppName) {
    return {*input.trashedAppName + "!", "exclamationmark.shield.fill"};
  }
  // Zero free bytes still count as known; only an absent value lands here.
  if (!input.primaryVolumeAvailableBytes) {
    return {"Sorvik", "chart.pie.fill"};
  }
  return {vorn::VornByteFormatter::format(*input.primaryVolumeAvailableBytes, input.language),
          input.isPrimaryDiskBelowThreshold ? "exclamationmark.triangle.fill" : "chart.pie.fill"};
}

}  // namespace sorvik
