#pragma once
// The AI providers the credits gateway offers, and its reply that lists them.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

struct VornGatewayAIProvider {
  std::string id;
  std::string name;
  std::string description;
  std::string status;
  double priceMultiplier = 0;
  double holdUSD = 0;
  std::vector<std::string> models;

  // Every key is required. Throws VornCreditsDecodingError.
  static VornGatewayAIProvider decode(const nlohmann::json& value);
  nlohmann::ordered_json encoded() const;

  friend bool operator==(const VornGatewayAIProvider&, const VornGatewayAIProvider&) = default;
};

struct VornGatewayAIModelsResponse {
  int64_t creditUnitMicros = 0;
  std::vector<VornGatewayAIProvider> providers;
  std::vector<std::string> aliases;

  // Every key is required. Throws VornCreditsDecodingError.
  static VornGatewayAIModelsResponse decode(const nlohmann::json& value);
  nlohmann::ordered_json encoded() const;

  friend bool operator==(const VornGatewayAIModelsResponse&, const VornGatewayAIModelsResponse&) = default;
};

}  // namespace vorn
