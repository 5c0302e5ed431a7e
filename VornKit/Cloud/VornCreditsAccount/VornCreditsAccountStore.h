#pragma once
// The credits account as the interface sees it: the sign-in state, the
// account profile, the gateway's AI providers and the progress of the store's
// own operations, published to observers, and every user action (refresh,
// browser or device sign-in, a pasted token, spending caps, portal pages,
// sign-out) turned into calls on the account service, whose results and
// failures are folded back into that state.
//
// The store lives on one thread, the host's main thread: every operation is
// called there, and every change and every completion happens there. The
// blocking account calls run in the background. A refresh asked for while
// one runs is coalesced: its caller is answered after a refresh that started
// after the call. A sign-in flow replaced by a newer one never touches the
// newer one's state, and results that arrive after a sign-out are dropped.

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountService.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsHealthStatus.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsStoreRuntime.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Platform/UrlOpener.h"

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vorn {

class VornCreditsAccountStore : public std::enable_shared_from_this<VornCreditsAccountStore> {
 public:
  struct Options {
    // The browser sign-in's wait for the portal's answer.
    double browserSignInTimeoutSeconds = 180;
  };

  static std::shared_ptr<VornCreditsAccountStore> make(std::shared_ptr<VornCreditsAccountService> manager,
                                                       std::shared_ptr<VornCreditsStoreRuntime> runtime,
                                                       std::shared_ptr<UrlOpener> urlOpener, Options options);
  static std::shared_ptr<VornCreditsAccountStore> make(std::shared_ptr<VornCreditsAccountService> manager,
                                                       std::shared_ptr<VornCreditsStoreRuntime> runtime,
                                                       std::shared_ptr<UrlOpener> urlOpener) {
    return make(std::move(manager), std::move(runtime), std::move(urlOpener), Options{});
  }

  // The process's store, once the host has installed it (it knows the main
  // thread); nothing before.
  static void installShared(std::shared_ptr<VornCreditsAccountStore> store);
  static std::shared_ptr<VornCreditsAccountStore> shared();

  VornCreditsAccountStore(const VornCreditsAccountStore&) = delete;
  VornCreditsAccountStore& operator=(const VornCreditsAccountStore&) = delete;
  // Cancels a running sign-in and every request still in flight.
  ~VornCreditsAccountStore();

  // Published state.
  bool isSignedIn() const { return isSignedIn_; }
  const std::optional<VornCreditAccountProfile>& profile() const { return profile_; }
  const std::vector<VornGatewayAIProvider>& activeAIProviders() const { return activeAIProviders_; }
  bool isRefreshing() const { return isRefreshing_; }
  bool isSigningIn() const { return isSigningIn_; }
  bool isSavingBudget() const { return isSavingBudget_; }
  const std::optional<VornDeviceSignInStart>& pendingDeviceSignIn() const { return pendingDeviceSignIn_; }
  // The connect page of a running browser sign-in, once it is known: shown
  // beside the wait, so it can be opened elsewhere when no browser opened.
  const std::optional<std::string>& pendingConnectURL() const { return pendingConnectURL_; }
  const std::optional<std::chrono::system_clock::time_point>& lastSyncedAt() const { return lastSyncedAt_; }
  const std::optional<std::string>& lastError() const { return lastError_; }

  // Called on the store's thread after every change of the published state.
  int addObserver(std::function<void()> observer);
  void removeObserver(int observer);

  // Derived values.
  std::string currentAppName() const;
  std::optional<VornAppBudgetStatus> currentAppBudget() const;
  std::vector<VornBudgetWarning> budgetWarnings() const;
  VornCreditsHealthStatus healthStatus() const;
  bool hasWarningOrAlert() const;

  // Operations; `done` runs on the store's thread when the operation is over.
  void refresh(std::function<void()> done = {});
  void refreshIfStale(double maxAgeSeconds, std::function<void()> done = {});
  void saveAppBudget(std::optional<std::string> app, std::optional<double> dailyLimitCredits,
                     std::optional<double> monthlyLimitCredits, std::optional<double> lowBalanceThresholdCredits,
                     std::function<void(bool saved)> done = {});
  void deleteAppBudget(std::optional<std::string> app, std::function<void(bool deleted)> done = {});
  void startOneClickSignIn();
  void startDeviceSignIn();
  void cancelPendingSignIn();
  void saveManualToken(std::string_view text, std::function<void(bool signedIn)> done = {});
  void openBudgetsPage(VornLanguage language);
  void openTopUpPage(VornLanguage language);
  void signOut(std::function<void()> done = {});
  void applyLiveBillingBalance(std::optional<double> availableUSD, std::optional<double> creditsAvailable);
  // Any thread: applyLiveBillingBalance on the store's thread, unless the
  // store is gone by then.
  void postLiveBillingBalance(std::optional<double> availableUSD, std::optional<double> creditsAvailable);

  // The device flow's interval after the gateway asked it to slow down:
  // 3 seconds longer up to 20 seconds, never shorter than before.
  static int64_t slowedDownInterval(int64_t seconds);

 private:
  VornCreditsAccountStore(std::shared_ptr<VornCreditsAccountService> manager,
                          std::shared_ptr<VornCreditsStoreRuntime> runtime, std::shared_ptr<UrlOpener> urlOpener,
                          Options options);

  struct SignInFlow {
    uint64_t id = 0;
    std::stop_source stop;
    std::optional<uint64_t> pollTimer;
    std::chrono::steady_clock::time_point deadline;
    int64_t intervalSeconds = 0;
    std::string deviceCode;
  };

  // Runs `work` in the background and `then` on the store's thread, unless
  // the store is gone by then.
  template <typename Result>
  void inBackground(std::function<Result()> work, std::function<void(VornCreditsAccountStore&, Result)> then);

  void publish();
  // Saves or removes the spending cap of `app` (this application when empty)
  // through `change` in the background, then reads the account back; one
  // change at a time.
  void changeAppBudget(std::optional<std::string> app,
                       std::function<void(VornCreditsAccountService&, const std::string&, std::stop_token)> change,
                       std::function<void(bool)> done);
  void beginRefresh(std::vector<std::function<void()>> waiters);
  void endRefresh();
  bool isCurrentFlow(uint64_t id) const { return activeFlow_ && activeFlow_->id == id; }
  SignInFlow& beginFlow();
  void endFlow(uint64_t id);
  void failFlow(uint64_t id, const std::exception_ptr& failure, bool reportCancellation);
  void scheduleDevicePoll(uint64_t id);
  void handleDevicePoll(uint64_t id, const VornDevicePollResult& result);
  void openPortalPage(const std::optional<std::string>& address);
  std::string portalBase() const;
  void setError(std::optional<std::string> text) { lastError_ = std::move(text); }

  std::shared_ptr<VornCreditsAccountService> manager_;
  std::shared_ptr<VornCreditsStoreRuntime> runtime_;
  std::shared_ptr<UrlOpener> urlOpener_;
  Options options_;
  std::stop_source lifetime_;

  bool isSignedIn_ = false;
  std::optional<VornCreditAccountProfile> profile_;
  std::vector<VornGatewayAIProvider> activeAIProviders_;
  bool isRefreshing_ = false;
  bool isSigningIn_ = false;
  bool isSavingBudget_ = false;
  std::optional<VornDeviceSignInStart> pendingDeviceSignIn_;
  std::optional<std::string> pendingConnectURL_;
  std::optional<std::chrono::system_clock::time_point> lastSyncedAt_;
  std::optional<std::string> lastError_;

  std::map<int, std::function<void()>> observers_;
  int nextObserver_ = 1;

  // Results begun under an older epoch (before a sign-out) are dropped.
  uint64_t accountEpoch_ = 0;
  std::vector<std::function<void()>> refreshWaiters_;
  bool followUpRefreshWanted_ = false;
  std::vector<std::function<void()>> followUpWaiters_;

  std::optional<SignInFlow> activeFlow_;
  uint64_t nextFlowId_ = 1;
};

}  // namespace vorn
