#pragma once
// The AI settings card's stores for tests: a credits account that answers
// from fixed values (signed out, or signed in with a profile), and a model
// catalogue store that starts from the shipped catalogue and whose servers
// are a closed loopback port. The test's thread is the stores' thread; the
// runtime's queue runs when the test drains it.

#include "VornKit/Cloud/VornAI/VornAIModelCatalogStore.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKit/Cloud/VornHttpSession.h"
#include "VornKitCloud/CreditsTestDoubles.h"
#include "support/TemporaryFolder.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vorn::aiSettingsTest {

class FixedAccount final : public VornCreditsAccountService {
 public:
  void signIn(VornCreditAccountProfile profile) {
    const std::lock_guard guard(lock_);
    token_ = "token";
    profile_ = std::move(profile);
  }

  // The next profile requests fail with `error` (nothing: they answer again).
  void failProfile(std::optional<VornCreditsError> error) {
    const std::lock_guard guard(lock_);
    token_ = "token";
    failure_ = std::move(error);
  }

  std::optional<std::string> savedToken() override {
    const std::lock_guard guard(lock_);
    return token_;
  }
  void saveToken(std::string_view token) override {
    const std::lock_guard guard(lock_);
    token_ = std::string(token);
  }
  void clearLocalToken() override {
    const std::lock_guard guard(lock_);
    token_.reset();
  }
  VornCreditAccountProfile fetchProfile(const std::optional<std::string>&, std::stop_token) override {
    const std::lock_guard guard(lock_);
    if (!token_) {
      throw VornCreditsError::notSignedIn();
    }
    if (failure_) {
      throw *failure_;
    }
    return profile_;
  }
  std::optional<VornAppBudgetStatus> saveAppBudget(std::string_view, std::optional<double>, std::optional<double>,
                                                   std::optional<double>, const std::optional<std::string>&,
                                                   std::stop_token) override {
    return std::nullopt;
  }
  void deleteAppBudget(std::string_view, const std::optional<std::string>&, std::stop_token) override {}
  VornGatewayAIModelsResponse fetchAvailableAIProviders(const std::optional<std::string>&, std::stop_token) override {
    return {};
  }
  void signOut() override { clearLocalToken(); }
  std::string startOneClickSignIn(const VornBrowserSignInOptions&, std::stop_token) override {
    throw VornCreditsError::notSignedIn();
  }
  VornDeviceSignInStart startDeviceSignIn(std::string_view, std::stop_token) override {
    throw VornCreditsError::notSignedIn();
  }
  VornDevicePollResult pollDeviceSignIn(std::string_view, std::stop_token) override {
    throw VornCreditsError::notSignedIn();
  }

 private:
  std::mutex lock_;
  std::optional<std::string> token_;
  VornCreditAccountProfile profile_;
  std::optional<VornCreditsError> failure_;
};

struct Stores {
  Stores() {
    account = std::make_shared<FixedAccount>();
    runtime = std::make_shared<sorvik::testing::ManualCreditsRuntime>();
    opener = std::make_shared<sorvik::testing::RecordingUrlOpener>();
    credits = VornCreditsAccountStore::make(account, runtime, opener);
    auto registry = std::make_shared<VornAIModelRegistry>(folder.path() / "AI", "http://127.0.0.1:9/models.json",
                                                          VornHttpSession::makeCurl());
    catalog = VornAIModelCatalogStore::make(std::move(registry), runtime,
                                            {"http://127.0.0.1:9", "http://127.0.0.1:9/v1"});
  }
  ~Stores() {
    credits.reset();
    catalog.reset();
    runtime->drain();
  }

  // Signed in with `profile`, as the store knows it after a refresh.
  void signIn(VornCreditAccountProfile profile) {
    account->signIn(std::move(profile));
    credits->refresh();
    runtime->drain();
  }

  sorvik::testing::TemporaryFolder folder;
  std::shared_ptr<FixedAccount> account;
  std::shared_ptr<sorvik::testing::ManualCreditsRuntime> runtime;
  std::shared_ptr<sorvik::testing::RecordingUrlOpener> opener;
  std::shared_ptr<VornCreditsAccountStore> credits;
  std::shared_ptr<VornAIModelCatalogStore> catalog;
};

// The process's account and catalogue stores as the application's windows
// find them: these offline doubles, put back when the scope ends.
class InstalledStores {
 public:
  InstalledStores() {
    VornCreditsAccountStore::installShared(stores.credits);
    VornAIModelCatalogStore::installShared(stores.catalog);
  }
  ~InstalledStores() {
    VornCreditsAccountStore::installShared(nullptr);
    VornAIModelCatalogStore::installShared(nullptr);
  }
  InstalledStores(const InstalledStores&) = delete;
  InstalledStores& operator=(const InstalledStores&) = delete;

  Stores stores;
};

}  // namespace vorn::aiSettingsTest
