#pragma once
// The chat configuration a suite application keeps: provider, full chat
// endpoint and model, stored as a JSON object with exactly the keys
// "provider", "endpointURL" and "model". Nothing is checked here; an endpoint
// that is no address fails when a request is built.

#include "VornKit/Cloud/VornAI/VornAIProvider.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vorn {

struct VornAIConfig {
  VornAIProvider provider = VornAIProvider::ollamaLocal;
  std::string endpointURL;
  std::string model;

  // An absent endpoint or model takes the provider's default now; a given
  // one (even empty) is kept as it stands.
  static VornAIConfig make(VornAIProvider provider, std::optional<std::string> endpointURL = std::nullopt,
                           std::optional<std::string> model = std::nullopt);

  // Nothing unless all three keys hold strings and the provider is one of
  // the three raw values.
  static std::optional<VornAIConfig> decode(const nlohmann::json& value);
  nlohmann::json encoded() const;

  friend bool operator==(const VornAIConfig&, const VornAIConfig&) = default;
};

}  // namespace vorn
