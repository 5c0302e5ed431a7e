#pragma once
// The credits account of this user, shared by every application of the
// suite: the account token kept in the shared account file (and its legacy
// mirror), the gateway's base address, and every request to the credits
// gateway: the account profile, the spending caps, the AI providers, sign-out,
// and browser (loopback with PKCE) and device sign-in.
//
// No token is held in memory: each operation reads the account file afresh,
// so a sign-in or sign-out by another application is seen at the next call.
// File operations are serialised by the manager; requests run on the calling
// thread and may overlap. Tokens are accepted, saved and sent only as visible
// ASCII; requests go only to an https gateway (plain http only to this
// machine), and reply bodies are shown in errors only as capped excerpts,
// never those of the token requests. Nothing here logs a token, code or
// verifier.

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountFile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountService.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsEndpoints.h"
#include "VornKit/Cloud/VornCreditsAccount/VornLoopbackHTTP.h"
#include "VornKit/Cloud/VornHttpSession.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Platform/UrlOpener.h"
#include "VornKit/Platform/VornUserDefaults.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class VornCreditsAccountManager final : public VornCreditsAccountService {
 public:
  static constexpr std::string_view defaultGatewayURL = creditsEndpoints::defaultGatewayURL;
  static constexpr std::string_view defaultPortalURL = creditsEndpoints::defaultPortalURL;
  static constexpr std::string_view gatewayURLDefaultsKey = "com.velmora.creditsGatewayURL";
  static constexpr std::string_view tokenKeyPrefix = "account-token ";

  struct Services {
    std::shared_ptr<VornHttpSession> session;
    std::shared_ptr<UrlOpener> urlOpener;
    VornLoopbackLimits loopbackLimits;
  };
  static Services platformServices();

  // Decides the file locations (see the account file's rules); touches no file.
  VornCreditsAccountManager(std::optional<std::filesystem::path> accountDirectory,
                            std::optional<std::filesystem::path> legacyBrannickDirectory,
                            std::optional<std::string> gatewayURLOverride, Services services = platformServices());

  // The process's manager: default locations, no override, the platform's services.
  static const std::shared_ptr<VornCreditsAccountManager>& shared();

  const std::filesystem::path& primaryAccountFile() const { return primaryAccountFile_; }
  const std::optional<std::filesystem::path>& legacyBrannickAccountFile() const { return legacyAccountFile_; }
  // With the default locations: where an earlier version of this
  // application kept its account file. The primary file is the one every
  // application of the suite shares; only while it is missing does the
  // first token operation read the earlier file and write what it holds to
  // the primary place, once, so an update signs nobody out. The earlier
  // file is left where it is. Until that write succeeds, the earlier file is
  // read and cleared like the primary one.
  const std::optional<std::filesystem::path>& earlierAccountFile() const { return earlierAccountFile_; }
  const std::optional<std::string>& gatewayURLOverride() const { return gatewayURLOverride_; }

  // The gateway base: the first of the override, VELMORA_API_URL and the
  // stored "com.velmora.creditsGatewayURL" that is not blank, trimmed and
  // without "/" at either end; else defaultGatewayURL.
  static std::string resolvedGatewayURL(std::optional<std::string_view> override,
                                        const VornUserDefaults& defaults = VornUserDefaults::standard());
  // "<application name>/<version> Linux", sent as X-Velmora-App.
  static std::string currentAppHeader();
  // The portal's top-up and usage pages ("/kredi" and "/kullanim" in Turkish,
  // "/en/credits" and "/en/usage" otherwise); nothing when no address forms.
  static std::optional<std::string> topUpURL(std::string_view portalBase, VornLanguage language);
  static std::optional<std::string> budgetsURL(std::string_view portalBase, VornLanguage language);
  // Printable ASCII without spaces (0x21 to 0x7E), the only tokens used.
  static bool isUsableToken(std::string_view token);

  // Token store. saveToken throws VornCreditsAccountFileError when the
  // primary file cannot be written; clearLocalToken never fails (a file it
  // cannot rewrite keeps the token, which savedToken() then still finds).
  std::optional<std::string> savedToken() override;
  void saveToken(std::string_view token) override;
  void clearLocalToken() override;

  // Account requests.
  VornCreditAccountProfile fetchProfile(const std::optional<std::string>& tokenOverride,
                                        std::stop_token stop = {}) override;
  std::optional<VornAppBudgetStatus> saveAppBudget(std::string_view app, std::optional<double> dailyLimitCredits,
                                                   std::optional<double> monthlyLimitCredits,
                                                   std::optional<double> lowBalanceThresholdCredits,
                                                   const std::optional<std::string>& tokenOverride,
                                                   std::stop_token stop = {}) override;
  void deleteAppBudget(std::string_view app, const std::optional<std::string>& tokenOverride,
                       std::stop_token stop = {}) override;
  VornGatewayAIModelsResponse fetchAvailableAIProviders(const std::optional<std::string>& tokenOverride,
                                                        std::stop_token stop = {}) override;
  void signOut() override;

  // Sign-in.
  std::string startOneClickSignIn(const VornBrowserSignInOptions& options, std::stop_token stop = {}) override;
  // The account token, already saved. A file that cannot be written ends in
  // VornCreditsError::signInFailed with the reason.
  std::string redeemConnectCode(std::string_view code, std::string_view codeVerifier, std::stop_token stop = {});
  VornDeviceSignInStart startDeviceSignIn(std::string_view clientName, std::stop_token stop = {}) override;
  VornDevicePollResult pollDeviceSignIn(std::string_view deviceCode, std::stop_token stop = {}) override;

  // The connect page's address for a portal base and the sign-in's values.
  static std::string connectAddress(std::string_view portalBase, uint16_t port, std::string_view codeChallenge,
                                    std::string_view state, std::string_view client);

 private:
  std::string gatewayBase() const;
  std::string tokenKey() const;
  // The gateway address of `path`; throws invalidGatewayURL.
  std::string endpoint(std::string_view path) const;
  std::string authorisationToken(const std::optional<std::string>& tokenOverride);
  VornHttpResponse sendAuthorised(std::string_view method, std::string_view path, std::optional<std::string> body,
                                  std::chrono::milliseconds timeout, const std::string& token, std::stop_token stop);
  VornHttpResponse sendSignInRequest(std::string_view path, const nlohmann::json& body, std::stop_token stop);
  std::string redeemAndSave(std::string_view code, std::string_view codeVerifier, std::stop_token stop);
  // With fileLock_ held: carries the earlier account file over to a
  // missing primary file, once.
  void settleEarlierFile();
  // The files the token operations read, in order.
  std::vector<std::filesystem::path> filesToRead() const;

  std::filesystem::path primaryAccountFile_;
  std::optional<std::filesystem::path> legacyAccountFile_;
  std::optional<std::filesystem::path> earlierAccountFile_;
  bool earlierFileSettled_ = false;  // under fileLock_
  std::optional<std::string> gatewayURLOverride_;
  Services services_;
  std::mutex fileLock_;
};

}  // namespace vorn
