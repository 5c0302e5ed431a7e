#pragma once
// What the credits views read of the account store at one moment, as a
// plain value: the presenters take it, so their texts, states and colours
// are tested in tables without a store or a display. The views take a new
// snapshot each time the store publishes; the store stays the only owner of
// the account state.

#include "VornKit/Cloud/VornCreditsAccount/VornAppBudgetStatus.h"
#include "VornKit/Cloud/VornCreditsAccount/VornBudgetWarning.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditAccountProfile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsHealthStatus.h"
#include "VornKit/Cloud/VornCreditsAccount/VornDeviceSignIn.h"

#include <optional>
#include <string>
#include <vector>

namespace vorn {

class VornCreditsAccountStore;

struct VornCreditsAccountSnapshot {
  bool isSignedIn = false;
  std::optional<VornCreditAccountProfile> profile;
  VornCreditsHealthStatus healthStatus = VornCreditsHealthStatus::disconnected;
  std::vector<VornBudgetWarning> budgetWarnings;
  bool isRefreshing = false;
  bool isSigningIn = false;
  bool isSavingBudget = false;
  std::optional<VornDeviceSignInStart> pendingDeviceSignIn;
  std::optional<std::string> pendingConnectURL;
  std::optional<std::string> lastError;
  std::string currentAppName;
  std::optional<VornAppBudgetStatus> currentAppBudget;

  static VornCreditsAccountSnapshot of(const VornCreditsAccountStore& store);
};

}  // namespace vorn
