#pragma once
// One place where a browser, the desktop or a shell keeps a record of what
// the user did, measured as a whole, with the kind of record it holds. Its
// `id` is the category's raw value, ":" and the standardised path. A plain
// value.

#include "SorvikCore/Scanner/RemovalFigure.h"
#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvik {

enum class PrivacyTraceCategory { browserHistory, browserCookies, browserCache, recentItems, shellHistory };

// In declaration order.
const std::array<PrivacyTraceCategory, 5>& allPrivacyTraceCategories();
std::string_view rawValue(PrivacyTraceCategory category);  // also its id
std::string displayName(PrivacyTraceCategory category, vorn::VornLanguage language);
std::string_view symbolName(PrivacyTraceCategory category);

struct PrivacyTraceItem {
  // Standardises `url`, derives `id` and stores a negative size as 0.
  PrivacyTraceItem(std::string appName, PrivacyTraceCategory category, std::string_view url, int64_t sizeBytes,
                   std::string detail, bool isAppRunning);

  std::string id;
  std::string appName;
  PrivacyTraceCategory category;
  std::string url;  // standardised
  // What clearing the place alone frees (RemovalFigure::freedAlone of
  // `blocks`).
  int64_t sizeBytes = 0;
  std::string detail;
  bool isAppRunning = false;  // its application is open now
  // What the place holds as its removal counts it, so that clearing
  // several is figured as one removal; `sizeBytes` of its own when made
  // without a measurement.
  PlaceBlocks blocks = PlaceBlocks::ofOwnBytes(sizeBytes);

  // Takes the place's measurement: `blocks`, and `sizeBytes` from it.
  void setBlocks(PlaceBlocks measured);

  friend bool operator==(const PrivacyTraceItem&, const PrivacyTraceItem&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::PrivacyTraceItem> {
  size_t operator()(const sorvik::PrivacyTraceItem& item) const noexcept;
};
