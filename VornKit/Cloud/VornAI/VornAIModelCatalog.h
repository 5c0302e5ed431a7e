#pragma once
// The AI model catalogue document: the providers and models the kit knows
// about, read strictly from JSON (keys spelled as the fields; every required
// key present, not null and of its type; unknown keys ignored; any fault
// anywhere makes the whole document unreadable), written back with absent
// values left out, and the look-ups, filters and derived values the AI
// settings use. Immutable values and pure functions, safe from any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Why a catalogue could not be read: the path of the faulty value
// ("models[3].summary.en") and what was wrong with it.
class VornAICatalogDecodingError : public std::runtime_error {
 public:
  explicit VornAICatalogDecodingError(const std::string& message) : std::runtime_error(message) {}
};

struct VornAILocalizedText {
  std::string tr;
  std::string en;

  // Turkish for Turkish, English for every other language; the other one
  // when the chosen one is empty.
  const std::string& resolved(VornLanguage language) const;
  friend bool operator==(const VornAILocalizedText&, const VornAILocalizedText&) = default;
};

struct VornAILocalizedList {
  std::vector<std::string> tr;
  std::vector<std::string> en;

  const std::vector<std::string>& resolved(VornLanguage language) const;
  friend bool operator==(const VornAILocalizedList&, const VornAILocalizedList&) = default;
};

struct VornAIModelModalities {
  std::vector<std::string> input;
  std::vector<std::string> output;
  friend bool operator==(const VornAIModelModalities&, const VornAIModelModalities&) = default;
};

struct VornAIModelCapabilities {
  bool toolCalling = false;
  bool parallelToolCalling = false;
  bool vision = false;
  bool reasoning = false;
  bool structuredOutputs = false;
  bool jsonMode = false;
  bool streaming = false;
  bool systemPrompt = false;
  bool promptCaching = false;
  bool webSearch = false;
  bool computerUse = false;
  bool codeExecution = false;
  bool pdfInput = false;
  bool audioInput = false;
  bool audioOutput = false;
  friend bool operator==(const VornAIModelCapabilities&, const VornAIModelCapabilities&) = default;
};

struct VornAIModelPricing {
  std::string currency;
  std::optional<double> inputPer1M;
  std::optional<double> outputPer1M;
  std::optional<double> cachedInputPer1M;
  std::optional<double> cacheWritePer1M;
  std::optional<double> batchInputPer1M;
  std::optional<double> batchOutputPer1M;
  bool freeTierAvailable = false;

  // Both main prices absent or zero.
  bool isFree() const;
  friend bool operator==(const VornAIModelPricing&, const VornAIModelPricing&) = default;
};

struct VornAIModelPerformance {
  std::string speedTier;
  std::optional<int64_t> tokensPerSecEstimate;
  std::optional<int64_t> ttftMsEstimate;
  std::optional<int64_t> qualityScore;
  std::optional<int64_t> codingScore;
  std::optional<int64_t> agenticScore;
  std::optional<int64_t> visionScore;
  std::optional<int64_t> reasoningScore;
  friend bool operator==(const VornAIModelPerformance&, const VornAIModelPerformance&) = default;
};

struct VornAILocalModelSpecs {
  std::optional<double> parameterSizeB;
  std::optional<double> activeParametersB;
  std::optional<std::string> architecture;
  std::optional<std::string> quantizationDefault;
  std::optional<std::vector<std::string>> quantizations;
  std::optional<double> minRamGb;
  std::optional<double> recommendedRamGb;
  std::optional<double> diskSizeGb;
  std::optional<int64_t> kvCacheMbPer4k;
  std::optional<bool> appleSiliconOptimized;
  std::optional<std::string> ollamaTag;
  std::optional<std::string> lmStudioId;
  std::optional<std::string> mlxRepo;
  std::optional<std::string> huggingFaceRepo;
  friend bool operator==(const VornAILocalModelSpecs&, const VornAILocalModelSpecs&) = default;
};

struct VornAIProviderSpec {
  std::string id;
  std::string name;
  std::string shortName;
  std::string deployment;
  std::string apiFormat;
  std::string defaultBaseUrl;
  std::string chatPath;
  std::string modelsPath;
  std::string authType;
  std::string authHeader;
  bool requiresApiKey = false;
  std::string apiKeyPrefix;
  std::string website;
  std::string apiKeyUrl;
  std::string docsUrl;
  std::string status;
  std::string accentColor;
  int64_t sortOrder = 0;
  VornAILocalizedText description;

  // "deployment" lower-cased is "local" (nothing trimmed).
  bool isLocal() const;
  friend bool operator==(const VornAIProviderSpec&, const VornAIProviderSpec&) = default;
};

enum class VornAIRamFit { comfortable, tight, exceeds, cloud };

namespace aiRamFit {
std::string_view rawValue(VornAIRamFit fit);
std::optional<VornAIRamFit> fromRawValue(std::string_view raw);
}  // namespace aiRamFit

struct VornAIModelSpec {
  std::string id;
  std::string providerId;
  std::string apiModelId;
  std::vector<std::string> aliases;
  std::string displayName;
  std::string family;
  std::string vendor;
  std::string tier;
  std::string deployment;
  std::string status;
  std::optional<std::string> releaseDate;
  std::optional<std::string> knowledgeCutoff;
  std::optional<std::string> license;
  int64_t contextWindow = 0;
  int64_t maxOutputTokens = 0;
  int64_t defaultMaxOutputTokens = 0;
  double defaultTemperature = 0;
  bool supportsTemperature = false;
  bool usesMaxCompletionTokens = false;
  VornAIModelModalities modalities;
  VornAIModelCapabilities capabilities;
  std::vector<std::string> reasoningEffortLevels;
  std::optional<VornAIModelPricing> pricing;
  std::optional<VornAIModelPerformance> performance;
  std::optional<VornAILocalModelSpecs> localSpecs;
  std::vector<std::string> recommendedFor;
  std::vector<std::string> tags;
  int64_t sortOrder = 0;
  VornAILocalizedText summary;
  VornAILocalizedList strengths;
  VornAILocalizedList limitations;

  bool isLocal() const;
  // Whether the model fits a machine with `hostRamGB` of memory: hosted
  // models and local ones without local specs are `cloud`; otherwise the
  // recommended figure (else 1.5 × the minimum) is tested first, then the
  // minimum (else 8 GB).
  VornAIRamFit ramFit(double hostRamGB) const;
  friend bool operator==(const VornAIModelSpec&, const VornAIModelSpec&) = default;
};

struct VornAIModelCatalogDocument {
  int64_t schemaVersion = 0;
  std::string catalogVersion;
  std::string updatedAt;
  int64_t ttlSeconds = 0;
  std::string source;
  std::vector<VornAIProviderSpec> providers;
  std::vector<VornAIModelSpec> models;

  // Throws VornAICatalogDecodingError.
  static VornAIModelCatalogDocument decode(const nlohmann::json& value);
  // Also throws when the text is no JSON.
  static VornAIModelCatalogDocument decode(std::string_view text);
  nlohmann::json encoded() const;

  // The first provider whose id equals `id` regardless of letter case.
  const VornAIProviderSpec* provider(std::string_view id) const;
  // The first model whose id, API model id or an alias equals the trimmed
  // key regardless of letter case; nothing for a blank key.
  const VornAIModelSpec* model(std::string_view idOrAlias) const;
  // The models passing every given test, in document order. Provider and
  // deployment compare regardless of letter case, the use-case label
  // exactly; an absent or empty text tests nothing.
  std::vector<VornAIModelSpec> filteredModels(const std::optional<std::string>& providerId,
                                              const std::optional<std::string>& deployment,
                                              const std::optional<std::string>& recommendedFor,
                                              bool requiringToolCalling, bool requiringVision) const;

  friend bool operator==(const VornAIModelCatalogDocument&, const VornAIModelCatalogDocument&) = default;
};

// Each record read from and written to its JSON form; decoding throws
// VornAICatalogDecodingError naming the faulty path.
namespace aiCatalogJson {
VornAILocalizedText decodeLocalizedText(const nlohmann::json& value, const std::string& path = "");
VornAILocalizedList decodeLocalizedList(const nlohmann::json& value, const std::string& path = "");
VornAIModelPricing decodePricing(const nlohmann::json& value, const std::string& path = "");
VornAILocalModelSpecs decodeLocalSpecs(const nlohmann::json& value, const std::string& path = "");
VornAIProviderSpec decodeProvider(const nlohmann::json& value, const std::string& path = "");
VornAIModelSpec decodeModel(const nlohmann::json& value, const std::string& path = "");

nlohmann::json encode(const VornAILocalizedText& text);
nlohmann::json encode(const VornAILocalizedList& list);
nlohmann::json encode(const VornAIModelPricing& pricing);
nlohmann::json encode(const VornAIModelPerformance& performance);
nlohmann::json encode(const VornAILocalModelSpecs& specs);
nlohmann::json encode(const VornAIProviderSpec& provider);
nlohmann::json encode(const VornAIModelSpec& model);
}  // namespace aiCatalogJson

}  // namespace vorn
