#pragma once
// The tray icon's label: one text and one symbol, from the App Trash Guard's
// alert, the primary volume's free space and the low-disk test, in that
// order of precedence. A plain function of its inputs; the tray shows the
// text as its tool tip and title and draws the symbol as its icon.

#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

struct TrayLabelInput {
  // The application name of a pending App Trash Guard alert.
  std::optional<std::string> trashedAppName;
  // The first volume's available bytes; nothing while no volume is known.
  std::optional<int64_t> primaryVolumeAvailableBytes;
  bool isPrimaryDiskBelowThreshold = false;
  // The interface language: the free space's decimal sign is its.
  vorn::VornLanguage language = vorn::VornLanguage::en;
};

struct TrayLabel {
  std::string text;
  // "chart.pie.fill", "exclamationmark.triangle.fill" or
  // "exclamationmark.shield.fill".
  std::string symbol;

  friend bool operator==(const TrayLabel&, const TrayLabel&) = default;

  static TrayLabel from(const TrayLabelInput& input);
};

}  // namespace sorvik
