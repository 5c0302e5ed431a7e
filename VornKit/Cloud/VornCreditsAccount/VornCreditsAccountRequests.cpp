// The account requests of the credits gateway: the profile, the spending caps
// of one application, the AI providers, and sign-out.

#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <cmath>
#include <stdexcept>

namespace vorn {
namespace {

using std::chrono::seconds;

const std::string noHTTPResponse = "No HTTP response";

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// Statuses outside 200 to 299, alike for every account request.
void classify(const VornHttpResponse& response) {
  // Status 0 means that no reply came. It is tested first because it also lies outside 200 to 299
  // and would otherwise be reported with an excerpt of a body.
  if (response.status == 0) {
    throw VornCreditsError::serverError(0, noHTTPResponse);
  }
  // Kept apart from the other failures so that callers can tell a refused token from a gateway
  // error.
  if (response.status == 401) {
    throw VornCreditsError::unauthorized();
  }
  if (!isSuccess(response.status)) {
    throw VornCreditsError::serverError(response.status, creditsReplyExcerpt(response.body));
  }
}

// A blank name is refused here with a 400 of its own, before any request is sent. In
// deleteAppBudget it would otherwise leave the path without its last segment.
std::string trimmedAppName(std::string_view app) {
  const auto trimmed = unicode::trimmingWhitespace(app);
  if (trimmed.empty()) {
    throw VornCreditsError::serverError(400, "Missing app identifier.");
  }
  return std::string(trimmed);
}

// JSON null stands for "no limit": 25.5 stays 25.5, while an absent value, 0 and -3 become null.
// The test is written as !(x > 0) so that NaN, which fails every comparison, becomes null too.
// Positive infinity passes that test and throws below; the JSON library would write it as null and
// so turn it into no limit without notice.
nlohmann::json limitValue(std::optional<double> credits) {
  if (!credits || !(*credits > 0)) {
    return nullptr;
  }
  if (!std::isfinite(*credits)) {
    throw std::invalid_argument("A spending limit is not a finite number.");
  }
  return *credits;
}

// Runs only after the gateway has accepted the save, so a reply that cannot be understood gives
// nothing instead of an error. The budget may be the whole reply or sit under "budget" or
// "app_budget".
std::optional<VornAppBudgetStatus> budgetFromSaveReply(std::string_view body) {
  const std::optional<nlohmann::json> decoded = vorn::json::decode(body);
  if (!decoded) {
    return std::nullopt;
  }
  const nlohmann::json& value = *decoded;
  try {
    return VornAppBudgetStatus::decode(value);
  } catch (const VornCreditsDecodingError&) {
  }
  if (!value.is_object()) {
    return std::nullopt;
  }
  auto found = value.find("budget");
  // The presence of the key decides, not its value: with "budget" set to null, "app_budget" is not
  // consulted and the result is nothing.
  if (found == value.end()) {
    found = value.find("app_budget");
  }
  if (found == value.end() || !(found->is_object() || found->is_array())) {
    return std::nullopt;
  }
  try {
    return VornAppBudgetStatus::decode(*found);
  } catch (const VornCreditsDecodingError&) {
    return std::nullopt;
  }
}

}  // namespace

// `path` must begin with "/", since the base has none at its end. The check covers the joined
// address and throws before a request exists.
std::string VornCreditsAccountManager::endpoint(std::string_view path) const {
  std::string address = gatewayBase();
  address += path;
  // A token or a sign-in code goes only over https, or to this machine.
  if (!webAddress::isSecureOrLoopback(address)) {
    throw VornCreditsError::invalidGatewayURL();
  }
  return address;
}

// A given override replaces the saved token entirely: if it is unusable, the call fails and does
// not fall back to the account file. savedToken releases fileLock_ before returning, so a slow
// request never holds up file operations.
std::string VornCreditsAccountManager::authorisationToken(const std::optional<std::string>& tokenOverride) {
  if (tokenOverride) {
    if (!isUsableToken(*tokenOverride)) {
      throw VornCreditsError::notSignedIn();
    }
    return *tokenOverride;
  }
  auto token = savedToken();
  if (!token) {
    throw VornCreditsError::notSignedIn();
  }
  return std::move(*token);
}

// Returns the reply whatever its status; callers that care pass it to classify, which signOut does
// not.
VornHttpResponse VornCreditsAccountManager::sendAuthorised(std::string_view method, std::string_view path,
                                                           std::optional<std::string> body,
                                                           std::chrono::milliseconds timeout,
                                                           const std::string& token, std::stop_token stop) {
  VornHttpRequest request;
  request.method = std::string(method);
  request.url = endpoint(path);
  request.headers = {{"Authorization", "Bearer " + token}, {"X-Velmora-App", currentAppHeader()}};
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
  }
  request.body = std::move(body);
  request.timeout = timeout;
  return services_.session->send(request, std::move(stop));
}

VornCreditAccountProfile VornCreditsAccountManager::fetchProfile(const std::optional<std::string>& tokenOverride,
                                                                 std::stop_token stop) {
  const std::string token = authorisationToken(tokenOverride);
  const auto response = sendAuthorised("GET", "/v1/me", std::nullopt, seconds(12), token, std::move(stop));
  // Has to come before decoding, or an error reply would be parsed as a profile.
  classify(response);
  return VornCreditAccountProfile::decode(creditsJson::parse(response.body));
}

std::optional<VornAppBudgetStatus> VornCreditsAccountManager::saveAppBudget(
    std::string_view app, std::optional<double> dailyLimitCredits, std::optional<double> monthlyLimitCredits,
    std::optional<double> lowBalanceThresholdCredits, const std::optional<std::string>& tokenOverride,
    std::stop_token stop) {
  // Taken before the name is checked, so a user who is not signed in gets that error even when the
  // name is blank too.
  const std::string token = authorisationToken(tokenOverride);
  const std::string name = trimmedAppName(app);
  // Both limits are always in the body, as a number or as null, so leaving one out of the call
  // sends null for it.
  nlohmann::json body = {{"app", name},
                         {"daily_limit_credits", limitValue(dailyLimitCredits)},
                         {"monthly_limit_credits", limitValue(monthlyLimitCredits)}};
  // Unlike the limits, an absent threshold is left out of the body altogether, while a threshold
  // of 0 is sent as null.
  if (lowBalanceThresholdCredits) {
    body["low_balance_threshold_credits"] = limitValue(lowBalanceThresholdCredits);
  }
  const auto response =
      sendAuthorised("PUT", "/v1/app-budgets", body.dump(), seconds(15), token, std::move(stop));
  classify(response);
  return budgetFromSaveReply(response.body);
}

void VornCreditsAccountManager::deleteAppBudget(std::string_view app, const std::optional<std::string>& tokenOverride,
                                                std::stop_token stop) {
  const std::string token = authorisationToken(tokenOverride);
  const std::string name = trimmedAppName(app);
  // Encoded because a name such as "a/b" would otherwise add a segment and address something else.
  const std::string path = "/v1/app-budgets/" + webAddress::encodePathSegment(name);
  // Only the status counts; the body of a successful reply is not read.
  classify(sendAuthorised("DELETE", path, std::nullopt, seconds(15), token, std::move(stop)));
}

VornGatewayAIModelsResponse VornCreditsAccountManager::fetchAvailableAIProviders(
    const std::optional<std::string>& tokenOverride, std::stop_token stop) {
  const std::string token = authorisationToken(tokenOverride);
  const auto response = sendAuthorised("GET", "/v1/ai/models", std::nullopt, seconds(12), token, std::move(stop));
  classify(response);
  return VornGatewayAIModelsResponse::decode(creditsJson::parse(response.body));
}

// The token has to be read and sent before it is cleared, as the logout request needs it.
void VornCreditsAccountManager::signOut() {
  if (const auto token = savedToken()) {
    try {
      // The empty stop token can never be triggered, so the eight-second timeout is what bounds
      // the wait.
      sendAuthorised("POST", "/v1/logout", std::nullopt, seconds(8), *token, {});
    } catch (...) {
      // The gateway's answer, or its absence, changes nothing here.
    }
  }
  // Also runs when savedToken found nothing, which removes an unusable value left under the key.
  clearLocalToken();
}

}  // namespace vorn
