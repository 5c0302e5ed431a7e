#pragma once
// The spending caps and the spend of one application of the credits account,
// as the gateway reports them. Amounts are credits. A plain value.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vorn {

struct VornAppBudgetStatus {
  std::string app;
  std::optional<double> dailyLimitCredits;
  std::optional<double> monthlyLimitCredits;
  double spentTodayCredits = 0;
  double spentMonthCredits = 0;
  std::optional<double> dailyRatio;
  std::optional<double> monthlyRatio;
  bool nearLimit = false;
  bool exceeded = false;
  std::optional<double> lowBalanceThresholdCredits;

  const std::string& id() const { return app; }

  // The gateway's ratio when given, else spent / limit for a limit above 0.
  std::optional<double> effectiveDailyRatio() const;
  std::optional<double> effectiveMonthlyRatio() const;
  // A limit of 0 or below counts as none.
  bool hasAnyLimit() const;

  // Throws VornCreditsDecodingError.
  static VornAppBudgetStatus decode(const nlohmann::json& value);
  nlohmann::ordered_json encoded() const;

  friend bool operator==(const VornAppBudgetStatus&, const VornAppBudgetStatus&) = default;
};

}  // namespace vorn
