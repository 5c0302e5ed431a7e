#pragma once
// The chat providers: a local Ollama server, any OpenAI-compatible endpoint
// with the user's own key, and the credits gateway, which bills the user's
// shared credits account. Each has a raw value (its identity and its stored
// form), a bilingual display name and a default endpoint and model.
// Safe from any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

enum class VornAIProvider { ollamaLocal, openAI, velmoraCredits };

namespace aiProvider {

// Declaration order.
const std::array<VornAIProvider, 3>& allCases();

// "ollamaLocal", "openAI", "velmoraCredits"; also the provider's id.
std::string_view rawValue(VornAIProvider provider);
// Exact match of a raw value; nothing for any other text.
std::optional<VornAIProvider> fromRawValue(std::string_view raw);

std::string displayName(VornAIProvider provider, VornLanguage language);
// In the current interface language.
std::string displayName(VornAIProvider provider);

// The full chat endpoint. The credits gateway's address is resolved anew on
// every call, so a changed VELMORA_API_URL or preference counts at once.
std::string defaultEndpoint(VornAIProvider provider);
std::string_view defaultModel(VornAIProvider provider);

}  // namespace aiProvider
}  // namespace vorn
