/*
 * Builds a chat configuration from given parts or defaults and converts it to and from its stored
 * JSON object; decode() looks for the same keys that encoded() writes.
 */
#include "VornKit/Cloud/VornAI/VornAIConfig.h"

namespace vorn {

VornAIConfig VornAIConfig::make(VornAIProvider provider, std::optional<std::string> endpointURL,
                                std::optional<std::string> model) {
  VornAIConfig config;
  config.provider = provider;
  config.endpointURL = endpointURL ? std::move(*endpointURL) : aiProvider::defaultEndpoint(provider);
  config.model = model ? std::move(*model) : std::string(aiProvider::defaultModel(provider));
  return config;
}

std::optional<VornAIConfig> VornAIConfig::decode(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  // Yields a pointer into `value`, without a copy, or null when the key is missing or holds no
  // string; an empty string passes.
  const auto text = [&](const char* key) -> const std::string* {
    const auto found = value.find(key);
    return found != value.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* provider = text("provider");
  const std::string* endpoint = text("endpointURL");
  const std::string* model = text("model");
  if (provider == nullptr || endpoint == nullptr || model == nullptr) {
    return std::nullopt;
  }
  const auto chosen = aiProvider::fromRawValue(*provider);
  if (!chosen) {
    return std::nullopt;
  }
  return VornAIConfig{*chosen, *endpoint, *model};
}

// The provider goes out as its raw value, which decode() looks up again, so changing a raw value
// makes stored configurations unreadable.
nlohmann::json VornAIConfig::encoded() const {
  return nlohmann::json{
      {"provider", std::string(aiProvider::rawValue(provider))}, {"endpointURL", endpointURL}, {"model", model}};
}

}  // namespace vorn
