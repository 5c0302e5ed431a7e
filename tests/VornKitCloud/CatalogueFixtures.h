/*
 * Builds catalogue documents as JSON values for tests. The small builders supply the localized
 * texts and capability flags, the model and provider builders fill complete records around them,
 * and the last function joins such records into one document. Nothing is shared between calls: a
 * fresh value comes back each time, so a test can overwrite or erase a member without touching
 * another test's data.
 */
#pragma once
// Catalogue documents for the tests: well-formed records built in code, so a
// test changes the one value it is about.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vorn::catalogueFixtures {

using nlohmann::json;

// Pairs in nested braces become a JSON object here, because each inner list has two elements and
// starts with a string.
inline json localizedText(const char* tr, const char* en) { return {{"tr", tr}, {"en", en}}; }

inline json capabilities(bool toolCalling, bool vision) {
  json flags = json::object();
  for (const char* name : {"toolCalling", "parallelToolCalling", "vision", "reasoning", "structuredOutputs", "jsonMode",
                           "streaming", "systemPrompt", "promptCaching", "webSearch", "computerUse", "codeExecution",
                           "pdfInput", "audioInput", "audioOutput"}) {
    flags[name] = false;
  }
  // Set after the loop, which would otherwise put them back to false; the other thirteen flags
  // stay false.
  flags["toolCalling"] = toolCalling;
  flags["vision"] = vision;
  return flags;
}

inline json modelJson(std::string id, std::string provider, std::string deployment,
                      std::vector<std::string> aliases = {}, std::vector<std::string> recommendedFor = {},
                      bool toolCalling = false, bool vision = false) {
  // The API's model id differs from id, rich becoming rich-api, so a mix-up of the two shows in a
  // test. A list without entries is written json::array(), since empty braces would not make an
  // array. The vision argument changes its flag alone; the modalities stay text.
  return {{"id", id},
          {"providerId", provider},
          {"apiModelId", id + "-api"},
          {"aliases", aliases},
          {"displayName", "Model " + id},
          {"family", "family"},
          {"vendor", "vendor"},
          {"tier", "small"},
          {"deployment", deployment},
          {"status", "active"},
          {"contextWindow", 8192},
          {"maxOutputTokens", 2048},
          {"defaultMaxOutputTokens", 1024},
          {"defaultTemperature", 0.7},
          {"supportsTemperature", true},
          {"usesMaxCompletionTokens", false},
          {"modalities", {{"input", {"text"}}, {"output", {"text"}}}},
          {"capabilities", capabilities(toolCalling, vision)},
          {"reasoningEffortLevels", json::array()},
          {"recommendedFor", recommendedFor},
          {"tags", {"tag"}},
          {"sortOrder", 1},
          {"summary", localizedText("özet", "summary")},
          {"strengths", {{"tr", {"güçlü"}}, {"en", {"strong"}}}},
          {"limitations", {{"tr", json::array()}, {"en", {"slow"}}}}};
}

inline json providerJson(std::string id) {
  return {{"id", id},
          {"name", "Name"},
          {"shortName", "N"},
          {"deployment", "local"},
          {"apiFormat", "openai-compatible"},
          {"defaultBaseUrl", "http://127.0.0.1:1"},
          {"chatPath", "/chat"},
          {"modelsPath", "/models"},
          {"authType", "none"},
          {"authHeader", ""},
          {"requiresApiKey", false},
          {"apiKeyPrefix", ""},
          {"website", "https://w.example"},
          {"apiKeyUrl", ""},
          {"docsUrl", ""},
          {"status", "active"},
          {"accentColor", "#fff"},
          {"sortOrder", 2},
          {"description", localizedText("yerel", "local")}};
}

// A document with every kind of record: a provider, a model with all three
// optional records and one without any.
inline json fullDocument() {
  json rich = modelJson("rich", "ollama", "local", {"r"}, {"coding"}, true, true);
  // modelJson() leaves out the release date and the three records below, so they are added to this
  // model alone.
  rich["releaseDate"] = "2025-01-01";
  rich["pricing"] = {{"currency", "USD"}, {"inputPer1M", 0.5}, {"outputPer1M", 1.5}, {"freeTierAvailable", false}};
  rich["performance"] = {{"speedTier", "fast"}, {"tokensPerSecEstimate", 40}, {"qualityScore", 70}};
  rich["localSpecs"] = {{"parameterSizeB", 3.2}, {"quantizations", {"Q4"}},       {"minRamGb", 4},
                        {"kvCacheMbPer4k", 448}, {"appleSiliconOptimized", true}, {"ollamaTag", "rich"}};
  // The two models are objects, not pairs, so the braces around them make an array. The plain
  // model names the provider openai, which has no record in this document.
  return {{"schemaVersion", 1},
          {"catalogVersion", "2026.1"},
          {"updatedAt", "2026-01-01T00:00:00Z"},
          {"ttlSeconds", 3600},
          {"source", "https://catalog.example/models.json"},
          {"providers", {providerJson("ollama")}},
          {"models", {rich, modelJson("plain", "openai", "cloud")}}};
}

}  // namespace vorn::catalogueFixtures
