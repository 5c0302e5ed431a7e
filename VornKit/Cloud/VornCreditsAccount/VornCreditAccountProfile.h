#pragma once
// The credits account as the gateway's profile request returns it. Money is
// counted in micros (1 US dollar is 1,000,000 micros); a credit is
// `creditUnitMicros` micros. A plain value.

#include "VornKit/Cloud/VornCreditsAccount/VornAppBudgetStatus.h"
#include "VornKit/Cloud/VornCreditsAccount/VornBudgetWarning.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsEndpoints.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct VornCreditAccountProfile {
  std::optional<std::string> userId;
  std::optional<std::string> email;
  std::optional<std::string> name;
  int64_t balanceMicros = 0;
  int64_t heldMicros = 0;
  int64_t availableMicros = 0;
  int64_t creditUnitMicros = 1000;
  bool lowBalance = false;
  std::string portalUrl = std::string(creditsEndpoints::defaultPortalURL);
  std::optional<double> lowBalanceThresholdCredits;
  std::optional<std::vector<VornAppBudgetStatus>> appBudgets;
  std::optional<VornAppBudgetStatus> currentAppBudget;
  std::optional<std::vector<VornBudgetWarning>> budgetWarnings;

  // A unit below 1 divides as 1.
  double creditsAvailable() const;
  double creditsHeld() const;
  double availableUSD() const;

  // A copy with the live balance a chat reply reported: dollars win over
  // credits; a figure that is absent or not finite is ignored, and with
  // neither the copy is unchanged.
  VornCreditAccountProfile updatingBalance(std::optional<double> availableUSD,
                                           std::optional<double> creditsAvailable) const;

  // Throws VornCreditsDecodingError. The balance defaults to held +
  // available; a unit below 1 is read as 1 and an absent one as 1000.
  static VornCreditAccountProfile decode(const nlohmann::json& value);
  nlohmann::ordered_json encoded() const;

  friend bool operator==(const VornCreditAccountProfile&, const VornCreditAccountProfile&) = default;
};

}  // namespace vorn
