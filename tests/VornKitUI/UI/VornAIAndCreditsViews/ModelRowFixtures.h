/*
 * Inline builders turn a few arguments into complete catalogue, hardware-spec, pricing,
 * discovered-model and provider values, leaving the fields they do not set at their type's
 * defaults. A spec from catalogModel can be handed to discovered as its catalogue match. They
 * share no state, so the order of calls does not matter.
 */
#pragma once
// Catalogue values for the model list's tests, built in code so that each
// case states the one value it is about.

#include "VornKit/Cloud/VornAI/VornAIModelCatalog.h"
#include "VornKit/Cloud/VornAI/VornAIModelRegistry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn::modelRowFixtures {

// Texts are derived from the id, so two models never share them by accident: id "a" gives the name
// "Model a", the family "family-a", the tag "tag-a" and the summaries "özet a" and "summary a".
inline VornAIModelSpec catalogModel(std::string id, std::string provider, std::string apiModelId,
                            std::string deployment = "cloud", int64_t sortOrder = 0) {
  VornAIModelSpec model;
  model.id = std::move(id);
  model.providerId = std::move(provider);
  model.apiModelId = std::move(apiModelId);
  // Reads model.id, since the parameter id was moved from above and may be empty.
  model.displayName = "Model " + model.id;
  model.family = "family-" + model.id;
  model.vendor = "Vendor";
  model.deployment = std::move(deployment);
  model.status = "active";
  model.contextWindow = 32000;
  model.sortOrder = sortOrder;
  model.summary = {"özet " + model.id, "summary " + model.id};
  model.tags = {"tag-" + model.id};
  return model;
}

inline VornAILocalModelSpecs localSpecs(std::optional<double> minRam, std::optional<double> recommendedRam,
                                        std::optional<std::string> ollamaTag = std::nullopt) {
  VornAILocalModelSpecs specs;
  specs.minRamGb = minRam;
  specs.recommendedRamGb = recommendedRam;
  specs.ollamaTag = std::move(ollamaTag);
  return specs;
}

inline VornAIModelPricing pricing(std::optional<double> input, std::optional<double> output) {
  VornAIModelPricing price;
  price.currency = "USD";
  price.inputPer1M = input;
  price.outputPer1M = output;
  return price;
}

inline VornAIDiscoveredLocalModel discovered(std::string provider, std::string apiModelId,
                                             std::optional<int64_t> sizeBytes = std::nullopt,
                                             std::optional<VornAIModelSpec> match = std::nullopt) {
  VornAIDiscoveredLocalModel model;
  // Must come before the two moves below, which may leave provider and apiModelId empty: "ollama"
  // and "llama3.2" give "ollama/llama3.2".
  model.id = provider + "/" + apiModelId;
  model.providerId = std::move(provider);
  model.apiModelId = std::move(apiModelId);
  model.displayName = model.apiModelId;
  model.sizeBytes = sizeBytes;
  model.catalogMatch = std::move(match);
  return model;
}

inline VornAIProviderSpec providerSpec(std::string id, std::string apiFormat, std::string baseUrl,
                                       std::string chatPath) {
  VornAIProviderSpec provider;
  provider.id = std::move(id);
  provider.apiFormat = std::move(apiFormat);
  provider.defaultBaseUrl = std::move(baseUrl);
  provider.chatPath = std::move(chatPath);
  return provider;
}

// 16 × 1024³ bytes, a fixed amount, so that results do not depend on the machine running the
// tests.
inline constexpr uint64_t sixteenGiB = 17179869184ULL;

}  // namespace vorn::modelRowFixtures
