#pragma once
// What the account store asks of the credits account: the saved token and
// every gateway request. VornCreditsAccountManager is the real one; tests of
// the store give their own. Every operation blocks its calling thread and may
// be called from several threads at once; a stop request ends a running
// request or sign-in early with its cancellation error.

#include "VornKit/Cloud/VornCreditsAccount/VornAppBudgetStatus.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditAccountProfile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornDeviceSignIn.h"
#include "VornKit/Cloud/VornCreditsAccount/VornGatewayAIProvider.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace vorn {

struct VornBrowserSignInOptions {
  std::string portalBase;
  double timeoutSeconds = 180;
  bool openBrowser = true;
  // Runs after the success page is written and before the browser's
  // connection closes (a host refreshes its shared account state here).
  std::function<void()> syncSharedStore;
  // Given the connect address before the browser opens; any thread.
  std::function<void(const std::string&)> onConnectURLReady;
};

class VornCreditsAccountService {
 public:
  virtual ~VornCreditsAccountService() = default;

  virtual std::optional<std::string> savedToken() = 0;
  // Throws VornCreditsAccountFileError when the account file cannot be written.
  virtual void saveToken(std::string_view token) = 0;
  // Never fails (see signOut).
  virtual void clearLocalToken() = 0;

  virtual VornCreditAccountProfile fetchProfile(const std::optional<std::string>& tokenOverride,
                                                std::stop_token stop) = 0;
  virtual std::optional<VornAppBudgetStatus> saveAppBudget(std::string_view app,
                                                           std::optional<double> dailyLimitCredits,
                                                           std::optional<double> monthlyLimitCredits,
                                                           std::optional<double> lowBalanceThresholdCredits,
                                                           const std::optional<std::string>& tokenOverride,
                                                           std::stop_token stop) = 0;
  virtual void deleteAppBudget(std::string_view app, const std::optional<std::string>& tokenOverride,
                               std::stop_token stop) = 0;
  virtual VornGatewayAIModelsResponse fetchAvailableAIProviders(const std::optional<std::string>& tokenOverride,
                                                                std::stop_token stop) = 0;
  // Tells the gateway, whatever it answers, then removes the local token.
  // Never fails: a token that could not be removed is still found by
  // savedToken().
  virtual void signOut() = 0;

  // The account token, already saved.
  virtual std::string startOneClickSignIn(const VornBrowserSignInOptions& options, std::stop_token stop) = 0;
  virtual VornDeviceSignInStart startDeviceSignIn(std::string_view clientName, std::stop_token stop) = 0;
  virtual VornDevicePollResult pollDeviceSignIn(std::string_view deviceCode, std::stop_token stop) = 0;
};

}  // namespace vorn
