#pragma once
// What the spend summary block shows for one application's caps and spend:
// its title and status badge, today's and this month's rows (value text,
// percentage of the cap, bar tint) or the message that no cap is set, and
// one row per gateway warning. Pure functions of the block's inputs.

#include "VornKit/Cloud/VornCreditsAccount/VornAppBudgetStatus.h"
#include "VornKit/Cloud/VornCreditsAccount/VornBudgetWarning.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::appBudgetSummary {

struct Badge {
  std::string text;
  VornColor tone;
};

struct SpendRow {
  std::string label;
  std::string valueText;
  // A cap above 0 is set: the value shows spent / cap and a bar is drawn.
  bool capCounts = false;
  double ratio = 0;
  int64_t percentage = 0;
  VornColor tint = VornGlassTokens::success;
};

struct WarningRow {
  std::string id;
  std::string message;
  bool isCritical = false;
  std::string_view symbol;
  VornColor tone;
};

struct Look {
  std::string title;
  std::optional<Badge> badge;
  // Today and this month, or none without a budget.
  std::vector<SpendRow> rows;
  std::optional<std::string> noBudgetText;
  std::vector<WarningRow> warnings;
};

Look present(std::string_view appName, const std::optional<VornAppBudgetStatus>& budget,
             const std::vector<VornBudgetWarning>& warnings, VornLanguage language);

// One spend row; a cap counts only when present and above 0.
SpendRow spendRow(std::string label, double spent, std::optional<double> limit, std::optional<double> ratio,
                  bool exceeded, VornLanguage language);

// The ratio in whole per cent, halves away from zero, at most 999; a ratio
// that is not a number reads 0.
int64_t percentage(double ratio);

// Danger when exceeded or at the cap, warning from 0.8 of it, else success.
VornColor spendTint(double ratio, bool exceeded);

inline constexpr std::string_view titleSymbol = "gauge.with.dots.needle.33percent";

}  // namespace vorn::appBudgetSummary
