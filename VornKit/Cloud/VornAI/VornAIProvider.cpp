/*
 * Maps each chat provider to its stored text, its display name in two languages, and the endpoint
 * and model it starts with. The lookup from text runs the enum-to-text switch over the list of
 * cases, so the stored spellings live in that switch alone. Nothing here keeps mutable state: the
 * credits endpoint is put together on each call from the account manager's gateway address and a
 * fixed path.
 */
#include "VornKit/Cloud/VornAI/VornAIProvider.h"

#include "VornKit/Cloud/VornAI/VornAIEndpoints.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsEndpoints.h"
#include "VornKit/Localization/VornText.h"

namespace vorn::aiProvider {

// The list is written out by hand and does not follow the enum: a provider missing here cannot be
// found by fromRawValue(), even if rawValue() knows it.
const std::array<VornAIProvider, 3>& allCases() {
  static constexpr std::array<VornAIProvider, 3> cases{VornAIProvider::ollamaLocal, VornAIProvider::openAI,
                                                       VornAIProvider::velmoraCredits};
  return cases;
}

std::string_view rawValue(VornAIProvider provider) {
  switch (provider) {
    case VornAIProvider::ollamaLocal:
      return "ollamaLocal";
    case VornAIProvider::openAI:
      return "openAI";
    case VornAIProvider::velmoraCredits:
      return "velmoraCredits";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; it reads as the local
  // provider.
  return "ollamaLocal";
}

std::optional<VornAIProvider> fromRawValue(std::string_view raw) {
  for (const VornAIProvider provider : allCases()) {
    if (rawValue(provider) == raw) {
      return provider;
    }
  }
  return std::nullopt;
}

std::string displayName(VornAIProvider provider, VornLanguage language) {
  switch (provider) {
    case VornAIProvider::ollamaLocal:
      return vornText("Local Ollama (100% Offline)", "Yerel Ollama (%100 Çevrimdışı)", language);
    case VornAIProvider::openAI:
      return vornText("OpenAI-Compatible (BYO Key)", "OpenAI Uyumlu (Kendi Anahtarın)", language);
    case VornAIProvider::velmoraCredits: {
      const std::string host(creditsEndpoints::portalHostName);
      return vornText("Velmora Credits (" + host + ")", "Velmora Kredisi (" + host + ")", language);
    }
  }
  return {};
}

std::string displayName(VornAIProvider provider) { return displayName(provider, VornLanguage::current()); }

std::string defaultEndpoint(VornAIProvider provider) {
  switch (provider) {
    case VornAIProvider::ollamaLocal:
      return std::string(aiEndpoints::ollamaChatURL);
    case VornAIProvider::openAI:
      return std::string(aiEndpoints::openAIChatURL);
    case VornAIProvider::velmoraCredits:
      // Address and path are joined as they are, so the slash between them has to come from one of
      // the two.
      return VornCreditsAccountManager::resolvedGatewayURL(std::nullopt) + std::string(aiEndpoints::creditsChatPath);
  }
  return {};
}

std::string_view defaultModel(VornAIProvider provider) {
  switch (provider) {
    case VornAIProvider::ollamaLocal:
      return "llama3.2";
    case VornAIProvider::openAI:
      return "gpt-4o-mini";
    case VornAIProvider::velmoraCredits:
      return "velmora-auto";
  }
  return {};
}

}  // namespace vorn::aiProvider
