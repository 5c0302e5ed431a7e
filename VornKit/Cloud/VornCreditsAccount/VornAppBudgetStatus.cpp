/*
 * Converts one application's budget record between JSON and a plain value, and derives its
 * spending ratios. decode() keeps the ratios and flags as they were sent; a missing ratio is
 * worked out only when an effective ratio is asked for. encoded() therefore writes back what was
 * received and never a derived ratio.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornAppBudgetStatus.h"

#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"

namespace vorn {
namespace {

// A given ratio wins, even when it is 0. Otherwise 50 spent of a limit of 200 gives 0.25, and 300
// of 200 gives 1.5, as the result is not capped at 1.
std::optional<double> effectiveRatio(std::optional<double> ratio, std::optional<double> limit, double spent) {
  if (ratio) {
    return ratio;
  }
  // Without this test a limit of 0 would divide by zero; such a limit gives no ratio.
  if (limit && *limit > 0) {
    return spent / *limit;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> VornAppBudgetStatus::effectiveDailyRatio() const {
  return effectiveRatio(dailyRatio, dailyLimitCredits, spentTodayCredits);
}

std::optional<double> VornAppBudgetStatus::effectiveMonthlyRatio() const {
  return effectiveRatio(monthlyRatio, monthlyLimitCredits, spentMonthCredits);
}

bool VornAppBudgetStatus::hasAnyLimit() const {
  return (dailyLimitCredits && *dailyLimitCredits > 0) || (monthlyLimitCredits && *monthlyLimitCredits > 0);
}

VornAppBudgetStatus VornAppBudgetStatus::decode(const nlohmann::json& value) {
  using namespace creditsJson;
  const auto& object = requireObject(value, "budget");
  VornAppBudgetStatus status;
  status.app = requiredText(object, "app");
  status.dailyLimitCredits = optionalDouble(object, "daily_limit_credits");
  status.monthlyLimitCredits = optionalDouble(object, "monthly_limit_credits");
  // An absent or null spend reads as 0, but one of the wrong type still throws.
  status.spentTodayCredits = optionalDouble(object, "spent_today_credits").value_or(0);
  status.spentMonthCredits = optionalDouble(object, "spent_month_credits").value_or(0);
  status.dailyRatio = optionalDouble(object, "daily_ratio");
  status.monthlyRatio = optionalDouble(object, "monthly_ratio");
  // Both flags are taken from the reply and not compared with the ratios or limits.
  status.nearLimit = optionalBool(object, "near_limit").value_or(false);
  status.exceeded = optionalBool(object, "exceeded").value_or(false);
  status.lowBalanceThresholdCredits = optionalDouble(object, "low_balance_threshold_credits");
  return status;
}

nlohmann::ordered_json VornAppBudgetStatus::encoded() const {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["app"] = app;
  // An empty optional is left out rather than written as null; decode() reads both as empty.
  if (dailyLimitCredits) object["daily_limit_credits"] = *dailyLimitCredits;
  if (monthlyLimitCredits) object["monthly_limit_credits"] = *monthlyLimitCredits;
  object["spent_today_credits"] = spentTodayCredits;
  object["spent_month_credits"] = spentMonthCredits;
  if (dailyRatio) object["daily_ratio"] = *dailyRatio;
  if (monthlyRatio) object["monthly_ratio"] = *monthlyRatio;
  object["near_limit"] = nearLimit;
  object["exceeded"] = exceeded;
  if (lowBalanceThresholdCredits) object["low_balance_threshold_credits"] = *lowBalanceThresholdCredits;
  return object;
}

}  // namespace vorn
