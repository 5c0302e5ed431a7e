/*
 * Converts the gateway's provider records and its models reply between JSON and C++ values.
 * Decoding works from the outside in: the reply's decode checks its own object, then hands each
 * list element to the provider's decode, so one bad provider throws and fails the whole reply.
 * Encoding takes the same path back and keeps the keys in the order they are assigned, because
 * ordered_json preserves insertion order.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornGatewayAIProvider.h"

#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"

namespace vorn {

VornGatewayAIProvider VornGatewayAIProvider::decode(const nlohmann::json& value) {
  using namespace creditsJson;
  const auto& object = requireObject(value, "provider");
  VornGatewayAIProvider provider;
  provider.id = requiredText(object, "id");
  provider.name = requiredText(object, "name");
  provider.description = requiredText(object, "description");
  provider.status = requiredText(object, "status");
  provider.priceMultiplier = requiredDouble(object, "price_multiplier");
  provider.holdUSD = requiredDouble(object, "hold_usd");
  provider.models = requiredTextList(object, "models");
  return provider;
}

nlohmann::ordered_json VornGatewayAIProvider::encoded() const {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["id"] = id;
  object["name"] = name;
  object["description"] = description;
  object["status"] = status;
  object["price_multiplier"] = priceMultiplier;
  object["hold_usd"] = holdUSD;
  object["models"] = models;
  return object;
}

VornGatewayAIModelsResponse VornGatewayAIModelsResponse::decode(const nlohmann::json& value) {
  using namespace creditsJson;
  const auto& object = requireObject(value, "models reply");
  VornGatewayAIModelsResponse response;
  response.creditUnitMicros = requiredInteger(object, "credit_unit_micros");
  const auto* providers = member(object, "providers");
  if (providers == nullptr) {
    throw VornCreditsDecodingError("\"providers\" is missing");
  }
  // An empty array passes both checks and leaves the list of providers empty.
  if (!providers->is_array()) {
    throw VornCreditsDecodingError("\"providers\" is not a list");
  }
  for (const auto& element : *providers) {
    response.providers.push_back(VornGatewayAIProvider::decode(element));
  }
  response.aliases = requiredTextList(object, "aliases");
  return response;
}

nlohmann::ordered_json VornGatewayAIModelsResponse::encoded() const {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["credit_unit_micros"] = creditUnitMicros;
  // The reference points into the object, whose ordered_json storage is a vector: adding another
  // key can move the elements, so the list is filled before "aliases" is added.
  auto& list = object["providers"] = nlohmann::ordered_json::array();
  for (const auto& provider : providers) list.push_back(provider.encoded());
  object["aliases"] = aliases;
  return object;
}

}  // namespace vorn
