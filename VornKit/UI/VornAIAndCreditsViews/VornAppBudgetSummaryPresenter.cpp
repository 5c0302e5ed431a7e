/*
 * Turns one application's budget and warnings into the texts, percentages and colours of the
 * summary. present() picks the title and badge, then has spendRow() build one row per period,
 * which in turn uses percentage() and spendTint(). Without a budget a message takes the place of
 * the rows; warnings are added in either case.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetSummaryPresenter.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsUIFormatter.h"
#include "VornKit/Utilities/NumberText.h"

#include <cmath>
#include <limits>

namespace vorn::appBudgetSummary {
namespace {

constexpr double warningRatio = 0.8;

// The braces fill WarningRow in its declaration order, so a change to that order must be made here
// too.
WarningRow warningRow(const VornBudgetWarning& warning) {
  const bool critical = warning.isCritical();
  return WarningRow{warning.id(), warning.message, critical,
                    critical ? std::string_view("exclamationmark.octagon.fill")
                             : std::string_view("exclamationmark.triangle.fill"),
                    critical ? VornGlassTokens::danger : VornGlassTokens::warning};
}

}  // namespace

// A ratio of 0.125 gives 12.5 and reads 13; 12.34 gives 1234 and reads 999, as does infinity. NaN
// is sorted out first because it fails every comparison below and would reach the integer
// conversion, which is undefined for it.
int64_t percentage(double ratio) {
  if (std::isnan(ratio)) {
    return 0;
  }
  // Capped before it is turned into an integer, so no ratio overflows.
  const double percent = std::round(ratio * 100);
  if (percent >= 999) {
    return 999;
  }
  // Converting a double below the int64_t range is undefined, so such values, minus infinity
  // included, give the minimum. The upper end needs no such check, as percent is below 999 here.
  constexpr double lowest = -9'223'372'036'854'775'808.0;  // -2^63
  return percent <= lowest ? std::numeric_limits<int64_t>::min() : static_cast<int64_t>(percent);
}

// Tested from the most severe down: 0.79 is success, 0.8 warning, 1 danger, and exceeded gives
// danger whatever the ratio.
VornColor spendTint(double ratio, bool exceeded) {
  if (exceeded || ratio >= 1) {
    return VornGlassTokens::danger;
  }
  if (ratio >= warningRatio) {
    return VornGlassTokens::warning;
  }
  return VornGlassTokens::success;
}

SpendRow spendRow(std::string label, double spent, std::optional<double> limit, std::optional<double> ratio,
                  bool exceeded, VornLanguage language) {
  SpendRow row;
  row.label = std::move(label);
  const std::string unit = vornText("cr", "kr", language);
  const std::string spentText = VornCreditsUIFormatter::formatCredits(spent, language);
  // A cap of 0 or less reads as "No cap". The row then returns early with its default ratio,
  // percentage and tint, and the ratio and exceeded arguments are ignored.
  row.capCounts = limit && *limit > 0;
  if (!row.capCounts) {
    row.valueText = spentText + " " + unit + " · " + vornText("No cap", "Limitsiz", language);
    return row;
  }
  // A cap without a ratio is shown as 0%. With a ratio of 0.8 the text ends in (80%) and the tint
  // is warning.
  row.ratio = ratio.value_or(0);
  row.percentage = percentage(row.ratio);
  row.valueText = spentText + " / " + VornCreditsUIFormatter::formatCredits(*limit, language) + " " + unit + " (" +
                  number::integer(row.percentage) + "%)";
  row.tint = spendTint(row.ratio, exceeded);
  return row;
}

Look present(std::string_view appName, const std::optional<VornAppBudgetStatus>& budget,
             const std::vector<VornBudgetWarning>& warnings, VornLanguage language) {
  Look look;
  const std::string name(appName);
  look.title = vornText(name + " Spending", name + " Harcaması", language);
  if (budget) {
    // Exceeded is tested first, so a budget with both flags set shows "Cap Reached". With neither
    // flag there is no badge.
    if (budget->exceeded) {
      look.badge = Badge{vornText("Cap Reached", "Limit Doldu", language), VornGlassTokens::danger};
    } else if (budget->nearLimit) {
      look.badge = Badge{vornText("Near Cap", "Limite Yakın", language), VornGlassTokens::warning};
    }
    const std::optional<double> daily = budget->effectiveDailyRatio();
    const std::optional<double> monthly = budget->effectiveMonthlyRatio();
    // The exceeded flag belongs to the whole budget, so it is passed on only to a row whose own
    // ratio has reached 1. With 1.2 today and 0.4 this month, the first row is danger and the
    // second stays success. The block shows the rows in the order they are pushed here.
    look.rows.push_back(spendRow(vornText("Today", "Bugün", language), budget->spentTodayCredits,
                                 budget->dailyLimitCredits, daily,
                                 budget->exceeded && daily.value_or(0) >= 1, language));
    look.rows.push_back(spendRow(vornText("This Month", "Bu Ay", language), budget->spentMonthCredits,
                                 budget->monthlyLimitCredits, monthly,
                                 budget->exceeded && monthly.value_or(0) >= 1, language));
  } else {
    // Meant for a missing budget only: a budget without caps still gets both rows, each with "No
    // cap".
    look.noBudgetText = vornText("No spending cap configured for " + name + " yet.",
                                 name + " için henüz harcama limiti tanımlanmadı.", language);
  }
  for (const auto& warning : warnings) {
    look.warnings.push_back(warningRow(warning));
  }
  return look;
}

}  // namespace vorn::appBudgetSummary
