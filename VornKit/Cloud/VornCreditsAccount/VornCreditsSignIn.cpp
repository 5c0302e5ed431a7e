// Browser sign-in (the portal's connect page, a loopback callback and PKCE)
// and device sign-in (a user code approved on any device while the caller
// polls). Both end with the account token saved in the shared account file.
// The token requests' reply bodies are never shown in errors: they may hold
// codes or tokens.

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKit/Cloud/VornCreditsAccount/VornLoopbackHTTP.h"
#include "VornKit/Cloud/VornCreditsAccount/VornPKCECrypto.h"
#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"
#include "VornKit/Utilities/JsonText.h"

#include <sys/socket.h>

namespace vorn {
namespace {

// Accents of the page left in the browser: the first for its two failure pages, the second for
// success.
constexpr std::string_view errorAccent = "#ff647c";
constexpr std::string_view successAccent = "#3ee6a8";

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// The reply as a JSON object; anything else counts as an empty object.
nlohmann::json replyObject(std::string_view body) {
  std::optional<nlohmann::json> value = vorn::json::decode(body);
  // An object in place of nothing lets callers use find on the result without checking its type
  // first.
  return value && value->is_object() ? std::move(*value) : nlohmann::json::object();
}

std::optional<std::string> accessToken(const nlohmann::json& reply) {
  const auto found = reply.find("access_token");
  // The type test has to come first, since get_ref throws when the value is not a string.
  if (found == reply.end() || !found->is_string()) {
    return std::nullopt;
  }
  const auto& token = found->get_ref<const std::string&>();
  if (token.empty() || !VornCreditsAccountManager::isUsableToken(token)) {
    return std::nullopt;
  }
  return token;
}

VornCreditsError savingFailed(const VornCreditsAccountFileError& failure) {
  // The description is taken now and becomes the message, so this error's text does not follow a
  // later change of language.
  return VornCreditsError::signInFailed(failure.localizedDescription());
}

}  // namespace

std::string VornCreditsAccountManager::connectAddress(std::string_view portalBase, uint16_t port,
                                                      std::string_view codeChallenge, std::string_view state,
                                                      std::string_view client) {
  std::string_view base = portalBase;
  while (!base.empty() && base.front() == '/') base.remove_prefix(1);
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  std::string address(base);
  address += "/baglan?redirect_uri=" + webAddress::encodeQueryValue("http://127.0.0.1:" + std::to_string(port));
  address += "&code_challenge=" + webAddress::encodeQueryValue(codeChallenge);
  // Must match how the challenge is made: startOneClickSignIn passes the SHA-256 of the verifier.
  address += "&code_challenge_method=S256";
  address += "&state=" + webAddress::encodeQueryValue(state);
  address += "&client=" + webAddress::encodeQueryValue(client);
  return address;
}

// Posts the body as JSON and hands back replies of any status but 0, so each caller judges failure
// statuses itself.
VornHttpResponse VornCreditsAccountManager::sendSignInRequest(std::string_view path, const nlohmann::json& body,
                                                              std::stop_token stop) {
  VornHttpRequest request;
  request.method = "POST";
  request.url = endpoint(path);
  request.headers = {{"Content-Type", "application/json"}};
  request.body = body.dump();
  request.timeout = std::chrono::seconds(15);
  auto response = services_.session->send(request, std::move(stop));
  if (response.status == 0) {
    throw VornCreditsError::serverError(0, "No HTTP response");
  }
  return response;
}

// Lets a failure to write the account file pass unchanged, because its two callers treat it
// differently: one just converts it, the other first shows it in the browser.
std::string VornCreditsAccountManager::redeemAndSave(std::string_view code, std::string_view codeVerifier,
                                                     std::stop_token stop) {
  const auto response = sendSignInRequest(
      "/v1/connect/token", {{"code", std::string(code)}, {"code_verifier", std::string(codeVerifier)}},
      std::move(stop));
  const auto token = isSuccess(response.status) ? accessToken(replyObject(response.body)) : std::nullopt;
  // A success status without a usable token fails here too, and then reads "HTTP 200".
  if (!token) {
    throw VornCreditsError::serverError(response.status, "");
  }
  saveToken(*token);
  return *token;
}

std::string VornCreditsAccountManager::redeemConnectCode(std::string_view code, std::string_view codeVerifier,
                                                         std::stop_token stop) {
  try {
    return redeemAndSave(code, codeVerifier, std::move(stop));
  } catch (const VornCreditsAccountFileError& failure) {
    throw savingFailed(failure);
  }
}

std::string VornCreditsAccountManager::startOneClickSignIn(const VornBrowserSignInOptions& options,
                                                           std::stop_token stop) {
  // The browser is given only the challenge. The verifier stays in this process until the token
  // request, which ties the code to whoever began the sign-in.
  const std::string verifier = VornPKCECrypto::randomBase64URL(32);
  const std::string challenge = VornPKCECrypto::sha256Base64URL(verifier);
  const std::string state = VornPKCECrypto::randomBase64URL(16);

  // Bound before the address is built, since the address carries the port, and before the browser
  // opens, so that the callback finds a listener.
  VornLoopbackListener listener = VornLoopbackHTTP::bindEphemeralLoopback();
  VornLoopbackCancelSignal cancelSignal;
  // Takes null while no browser connection has been accepted. Later calls pass the connection,
  // which must have had its result page written by then.
  auto cleanUp = [&](UniqueDescriptor* connection) {
    if (connection != nullptr) {
      connection->reset();
    }
    listener.fd.reset();
    cancelSignal.closePipe();
  };

  const std::string address = connectAddress(options.portalBase, listener.port, challenge, state, currentAppHeader());
  // The portal's address comes from the gateway: it is opened only over https
  // (or on this machine).
  if (!webAddress::isSecureOrLoopback(address)) {
    cleanUp(nullptr);
    throw VornCreditsError::invalidGatewayURL();
  }
  // Called even when openBrowser is off, so the caller can present the address itself.
  if (options.onConnectURLReady) {
    options.onConnectURLReady(address);
  }
  if (options.openBrowser && services_.urlOpener) {
    services_.urlOpener->open(address);
  }

  VornLoopbackCallbackHit hit;
  try {
    // The state sent in the address is passed along here to check the callback against. Whatever
    // ends the wait early is rethrown unchanged after the clean-up.
    hit = VornLoopbackHTTP::awaitCallback(listener.fd.get(), state, options.timeoutSeconds, cancelSignal, stop,
                                          services_.loopbackLimits);
  } catch (...) {
    cleanUp(nullptr);
    throw;
  }

  // Read once, so a page's title and text cannot end up in different languages.
  const VornLanguage language = VornLanguage::current();
  // Borrowed: hit still owns the descriptor until cleanUp resets it.
  const int client = hit.clientFD.get();
  std::string token;
  try {
    // The code is redeemed while the browser's connection is held open, so the page can report the
    // real outcome, saving included.
    token = redeemAndSave(hit.code, verifier, stop);
  } catch (const VornCreditsAccountFileError& failure) {
    const auto error = savingFailed(failure);
    VornLoopbackHTTP::writeResultPage(
        client, 500, "Internal Server Error",
        vornText("Velmora account could not be saved", "Velmora hesabı kaydedilemedi", language),
        failure.localizedDescription(language), errorAccent);
    cleanUp(&hit.clientFD);
    throw error;
  } catch (...) {
    // Covers the remaining failures, from a refused code to a failed transfer. The page has one
    // text for them all, while the caller gets the original exception.
    VornLoopbackHTTP::writeResultPage(
        client, 400, "Bad Request",
        vornText("Connection code expired or invalid", "Bağlantı kodu geçersiz veya süresi doldu", language),
        vornText("Please return to your Velmora app and click Connect again.",
                 "Lütfen Velmora uygulamanıza dönüp yeniden Bağlan düğmesine tıklayın.", language),
        errorAccent);
    cleanUp(&hit.clientFD);
    throw;
  }

  VornLoopbackHTTP::writeResultPage(
      client, 200, "OK", vornText("✓ Velmora Account Connected", "✓ Velmora Hesabı Bağlandı", language),
      vornText("Your shared credits are ready across all Velmora apps. You can close this browser tab.",
               "Ortak kredileriniz tüm Velmora uygulamalarında kullanıma hazır. Bu tarayıcı sekmesini "
               "kapatabilirsiniz.",
               language),
      successAccent);
  // Runs after the token is in the account file, and not at all on the failure paths.
  if (options.syncSharedStore) {
    options.syncSharedStore();
  }
  cleanUp(&hit.clientFD);
  return token;
}

VornDeviceSignInStart VornCreditsAccountManager::startDeviceSignIn(std::string_view clientName, std::stop_token stop) {
  const auto response =
      sendSignInRequest("/v1/device/code", {{"client", std::string(clientName) + " Linux"}}, std::move(stop));
  if (!isSuccess(response.status)) {
    // No token has been issued at this step, so an excerpt of the body may be shown, unlike in the
    // token requests.
    throw VornCreditsError::serverError(response.status, creditsReplyExcerpt(response.body));
  }
  return VornDeviceSignInStart::decode(creditsJson::parse(response.body));
}

// Makes one request and never waits, so pacing the polls is up to the caller. Approval is reported
// only once the token is saved.
VornDevicePollResult VornCreditsAccountManager::pollDeviceSignIn(std::string_view deviceCode, std::stop_token stop) {
  const auto response =
      sendSignInRequest("/v1/device/token", {{"device_code", std::string(deviceCode)}}, std::move(stop));
  const auto reply = replyObject(response.body);
  if (isSuccess(response.status)) {
    if (const auto token = accessToken(reply)) {
      try {
        saveToken(*token);
      } catch (const VornCreditsAccountFileError& failure) {
        throw savingFailed(failure);
      }
      return VornDevicePollResult::approved(*token);
    }
  }
  // Looked at whatever the status, because a sign-in still waiting for approval is normally
  // answered with an error status. These known codes become results; anything else is thrown.
  if (const auto error = reply.find("error"); error != reply.end() && error->is_string()) {
    const auto& text = error->get_ref<const std::string&>();
    if (text == "authorization_pending") return VornDevicePollResult::pending();
    if (text == "slow_down") return VornDevicePollResult::slowDown();
    if (text == "access_denied") return VornDevicePollResult::denied();
    // Both mean that this device code can no longer succeed, so the caller has to start again.
    if (text == "expired_token" || text == "invalid_grant") return VornDevicePollResult::expired();
  }
  throw VornCreditsError::serverError(response.status, "");
}

}  // namespace vorn
