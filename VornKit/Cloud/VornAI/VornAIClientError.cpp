/*
 * Builds the text of an AI error from its kind and a few optional details, in English or Turkish.
 * One function, describe(), holds the wording: the constructor calls it once for the English text
 * that what() hands out, and localizedDescription() calls it again at each read, so one error can
 * be shown in either language long after it was thrown. The factories decide which details a kind
 * carries; describe() turns to the status and the untrimmed message for an HTTP error alone.
 */
#include "VornKit/Cloud/VornAI/VornAIClientError.h"

#include "VornKit/Cloud/VornAI/VornAIChatWire.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsEndpoints.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace vorn {
namespace {

// The trimmed text, or nothing when absent or blank.
std::optional<std::string> nonBlank(const std::optional<std::string>& text) {
  if (!text) {
    return std::nullopt;
  }
  const auto trimmed = unicode::trimmingWhitespace(*text);
  return trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
}

// Puts the server's words in parentheses after ours: "Top up." with " try later " gives "Top up.
// (try later)". An absent or blank message adds nothing, so no empty parentheses appear.
std::string withServerMessage(std::string text, const std::optional<std::string>& message) {
  if (const auto shown = nonBlank(message)) {
    text += " (" + *shown + ")";
  }
  return text;
}

// Takes the fields one by one rather than the error itself, because the constructor needs the text
// while the object is still being built.
std::string describe(VornAIClientError::Kind kind, const std::optional<std::string>& appName,
                     const std::optional<std::string>& message, int status, VornLanguage language) {
  using Kind = VornAIClientError::Kind;
  const std::string host(creditsEndpoints::portalHostName);
  switch (kind) {
    case Kind::invalidEndpoint:
      return vornText("Invalid AI endpoint URL.", "Geçersiz AI uç noktası adresi.", language);
    case Kind::missingAPIKey:
      return vornText("API key or Velmora credit token is required for this provider.",
                      "Bu sağlayıcı için API anahtarı veya Velmora kredi jetonu gereklidir.", language);
    case Kind::emptyResponse:
      return vornText("Provider returned an empty response.", "Sağlayıcı boş yanıt döndürdü.", language);
    case Kind::httpError:
      // Reads the same in both languages, and the message is not trimmed: status 503 with "busy"
      // gives "HTTP 503: busy", with an empty message "HTTP 503: ".
      return "HTTP " + std::to_string(status) + ": " + message.value_or("");
    case Kind::insufficientCredits:
      return withServerMessage(
          vornText("Insufficient Velmora Credits. Top up at " + host +
                       "/en/credits or switch to your own API key / local Ollama.",
                   "Velmora Krediniz yetersiz. " + host +
                       "/kredi üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya "
                       "geçebilirsiniz.",
                   language),
          message);
    case Kind::appBudgetExceeded: {
      // A blank application name counts as none, so that the sentence keeps a subject.
      const auto name = nonBlank(appName);
      const std::string english = (name ? *name : std::string("This app")) +
                                  " reached its Velmora credit spending limit. Increase or remove the limit from "
                                  "the Credits menu or " +
                                  host + "/en/usage, or switch to your own API key / local Ollama.";
      const std::string turkish = (name ? *name : std::string("Bu uygulama")) +
                                  " için belirlediğiniz Velmora kredi harcama limitine ulaşıldı. Üst çubuktaki "
                                  "Kredi menüsünden veya " +
                                  host +
                                  "/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel "
                                  "Ollama'ya geçebilirsiniz.";
      return withServerMessage(vornText(english, turkish, language), message);
    }
    case Kind::insecureEndpoint:
      return vornText("This AI endpoint must use https to receive a key or credit token.",
                      "Bu AI uç noktası anahtar veya kredi jetonu alabilmek için https kullanmalıdır.", language);
    case Kind::invalidAPIKey:
      return vornText("The API key or credit token contains characters that cannot be sent.",
                      "API anahtarı veya kredi jetonu gönderilemeyen karakterler içeriyor.", language);
    case Kind::streamLineTooLong: {
      // Shifting by 20 divides by 1,048,576 and drops the remainder: 8,388,608 bytes would read "8
      // MiB", and a bound under 1 MiB would read "0 MiB".
      const std::string limit = std::to_string(VornAIStreamDecoder::maximumLineBytes >> 20) + " MiB";
      return vornText("The provider sent a line of more than " + limit + " without a line break; the answer was "
                      "stopped.",
                      "Sağlayıcı satır sonu olmadan " + limit + "'tan uzun bir satır gönderdi; yanıt durduruldu.",
                      language);
    }
  }
  // Reached only with a value that is no enumerator. As the switch has no default label, compilers
  // can warn when a new kind lacks its case.
  return {};
}

}  // namespace

// Members are initialised in the order of their declaration, so english_ must stay declared after
// the others: describe() reads the members, the parameters having been moved from by then. With
// the text built here, what() can be noexcept and return a pointer into the error.
VornAIClientError::VornAIClientError(Kind kind, std::optional<std::string> appName, std::optional<std::string> message,
                                     int status)
    : kind_(kind),
      appName_(std::move(appName)),
      message_(std::move(message)),
      status_(status),
      english_(describe(kind_, appName_, message_, status_, VornLanguage::en)) {}

VornAIClientError VornAIClientError::appBudgetExceeded(std::optional<std::string> appName,
                                                       std::optional<std::string> message) {
  return VornAIClientError(Kind::appBudgetExceeded, std::move(appName), std::move(message));
}

VornAIClientError VornAIClientError::insufficientCredits(std::optional<std::string> message) {
  return VornAIClientError(Kind::insufficientCredits, std::nullopt, std::move(message));
}

VornAIClientError VornAIClientError::httpError(int status, std::string message) {
  return VornAIClientError(Kind::httpError, std::nullopt, std::move(message), status);
}

std::string VornAIClientError::localizedDescription(VornLanguage language) const {
  return describe(kind_, appName_, message_, status_, language);
}

std::string VornAIClientError::errorDescription() const { return localizedDescription(VornLanguage::current()); }

}  // namespace vorn
