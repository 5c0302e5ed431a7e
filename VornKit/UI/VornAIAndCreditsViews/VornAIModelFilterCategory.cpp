/*
 * Gives the filter chips their order, their identity texts and their translated titles.
 * fromRawValue keeps no table of its own but searches allCases through rawValue, so a new category
 * has to enter the array, its size and both switches before it can be found again.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornAIModelFilterCategory.h"

#include "VornKit/Localization/VornText.h"

namespace vorn::aiModelFilterCategory {

const std::array<VornAIModelFilterCategory, 7>& allCases() {
  static constexpr std::array<VornAIModelFilterCategory, 7> cases{
      VornAIModelFilterCategory::all,       VornAIModelFilterCategory::velmora,   VornAIModelFilterCategory::cloud,
      VornAIModelFilterCategory::local,     VornAIModelFilterCategory::installed, VornAIModelFilterCategory::reasoning,
      VornAIModelFilterCategory::vision};
  return cases;
}

std::string_view rawValue(VornAIModelFilterCategory category) {
  switch (category) {
    case VornAIModelFilterCategory::all:
      return "all";
    case VornAIModelFilterCategory::velmora:
      return "velmora";
    case VornAIModelFilterCategory::cloud:
      return "cloud";
    case VornAIModelFilterCategory::local:
      return "local";
    case VornAIModelFilterCategory::installed:
      return "installed";
    case VornAIModelFilterCategory::reasoning:
      return "reasoning";
    case VornAIModelFilterCategory::vision:
      return "vision";
  }
  // Reached only by a number cast to the enum that matches no enumerator; it then counts as "all".
  return "all";
}

// The comparison is exact, case included: "cloud" gives the cloud category, while "Cloud" gives
// nothing.
std::optional<VornAIModelFilterCategory> fromRawValue(std::string_view raw) {
  for (const VornAIModelFilterCategory category : allCases()) {
    if (rawValue(category) == raw) {
      return category;
    }
  }
  return std::nullopt;
}

// For display only, as the words change with the language; use rawValue to identify a chip. A
// value outside the enumerators gets an empty title.
std::string title(VornAIModelFilterCategory category, VornLanguage language) {
  switch (category) {
    case VornAIModelFilterCategory::all:
      return vornText("All", "Tümü", language);
    case VornAIModelFilterCategory::velmora:
      return "Velmora";
    case VornAIModelFilterCategory::cloud:
      return vornText("Cloud", "Bulut", language);
    case VornAIModelFilterCategory::local:
      return vornText("Local", "Yerel", language);
    case VornAIModelFilterCategory::installed:
      return vornText("Installed", "Yüklü", language);
    case VornAIModelFilterCategory::reasoning:
      return vornText("Reasoning", "Akıl Yürütme", language);
    case VornAIModelFilterCategory::vision:
      return vornText("Vision", "Görsel", language);
  }
  return {};
}

}  // namespace vorn::aiModelFilterCategory
