// The model catalogue at the size of a large published one: decoding a
// document of 5,000 models (every model with prices, figures and local specs)
// from its text, and looking a model up by an alias written in other letter
// case with blanks around it (a miss walks the whole list).

#include "VornKit/Cloud/VornAI/VornAIModelCatalog.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

// Measures decoding and alias lookup on one synthetic JSON catalogue. The model builder derives
// each entry from its index, and the text builder assembles the entries into a document once and
// keeps the string for the whole process. The decode benchmark parses that text anew in each
// iteration, while the lookup benchmark decodes it once and then queries the same document.
// Building the text happens before the timed loops, so neither figure includes it.
constexpr int modelCount = 5000;

// The suffix keeps the two languages apart: "Fast" becomes "Fast (tr)" under tr and stays "Fast"
// under en.
nlohmann::json bilingual(const std::string& text) { return {{"tr", text + " (tr)"}, {"en", text}}; }

// The modulos spread models over 40 vendors, 12 providers and 25 families, while the full index
// keeps ids and aliases unique: index 4999 gives "vendor39/model-4999" from "provider7". In
// nlohmann::json a brace list becomes an object only if every element is a two-item list starting
// with a string, so the aliases stay an array while pricing becomes an object.
nlohmann::json modelJson(int index) {
  const std::string id = "vendor" + std::to_string(index % 40) + "/model-" + std::to_string(index);
  nlohmann::json capabilities = nlohmann::json::object();
  for (const char* name : {"toolCalling", "parallelToolCalling", "vision", "reasoning", "structuredOutputs", "jsonMode",
                           "streaming", "systemPrompt", "promptCaching", "webSearch", "computerUse", "codeExecution",
                           "pdfInput", "audioInput", "audioOutput"}) {
    // Adding the name's length varies the flags within a model as well as between models: at index
    // 0 "vision" (6 letters) is true and "toolCalling" (11) is false, and at index 1 "toolCalling"
    // turns true.
    capabilities[name] = (index + static_cast<int>(std::string(name).size())) % 3 == 0;
  }
  return {{"id", id},
          {"providerId", "provider" + std::to_string(index % 12)},
          {"apiModelId", "model-" + std::to_string(index) + "-api"},
          {"aliases", {"alias-" + std::to_string(index), "Model " + std::to_string(index)}},
          {"displayName", "Model " + std::to_string(index)},
          {"family", "family" + std::to_string(index % 25)},
          {"vendor", "Vendor " + std::to_string(index % 40)},
          {"tier", index % 2 == 0 ? "small" : "large"},
          {"deployment", index % 3 == 0 ? "local" : "cloud"},
          {"status", "active"},
          {"releaseDate", "2025-06-01"},
          {"license", "Apache-2.0"},
          {"contextWindow", 131072},
          {"maxOutputTokens", 16384},
          {"defaultMaxOutputTokens", 2048},
          {"defaultTemperature", 0.7},
          {"supportsTemperature", true},
          {"usesMaxCompletionTokens", index % 5 == 0},
          {"modalities", {{"input", {"text", "image"}}, {"output", {"text"}}}},
          {"capabilities", capabilities},
          {"reasoningEffortLevels", {"low", "medium", "high"}},
          {"pricing", {{"currency", "USD"}, {"inputPer1M", 0.15}, {"outputPer1M", 0.6}, {"freeTierAvailable", false}}},
          {"performance", {{"speedTier", "fast"}, {"tokensPerSecEstimate", 80}, {"qualityScore", 70}}},
          {"localSpecs", {{"parameterSizeB", 7.6}, {"quantizations", {"Q4_K_M", "Q8_0"}}, {"minRamGb", 8}}},
          {"recommendedFor", {"coding", "chat"}},
          {"tags", {"tag-a", "tag-b"}},
          {"sortOrder", index},
          {"summary", bilingual("A model for many everyday tasks.")},
          {"strengths", {{"tr", {"Hızlı"}}, {"en", {"Fast", "Cheap"}}}},
          {"limitations", {{"tr", {"Kısa bağlam"}}, {"en", {"Short context"}}}}};
}

const std::string& catalogueText() {
  // The static initialiser runs on the first call only, and later callers get a reference to the
  // same string, which stays valid until the process exits.
  static const std::string text = [] {
    nlohmann::json models = nlohmann::json::array();
    for (int index = 0; index < modelCount; ++index) models.push_back(modelJson(index));
    const nlohmann::json document{{"schemaVersion", 1},
                                  {"catalogVersion", "bench"},
                                  {"updatedAt", "2026-12-01T00:00:00Z"},
                                  {"ttlSeconds", 21600},
                                  {"source", "https://catalogue.example/models.json"},
                                  {"providers", nlohmann::json::array()},
                                  {"models", models}};
    return document.dump();
  }();
  return text;
}

void BM_AICatalogDecode5000Models(benchmark::State& state) {
  const std::string& text = catalogueText();
  for (auto _ : state) {
    // The document is local to the loop body, so its destruction is timed along with the decoding.
    auto document = vorn::VornAIModelCatalogDocument::decode(std::string_view(text));
    benchmark::DoNotOptimize(document.models.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  // A rate counter is divided by the elapsed time: 100 iterations in 2 seconds report 250,000
  // models/s.
  state.counters["models/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * modelCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AICatalogDecode5000Models)->Unit(benchmark::kMillisecond);

void BM_AICatalogLookUp(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count, and the decode should not be repeated.
  static const auto document = vorn::VornAIModelCatalogDocument::decode(std::string_view(catalogueText()));
  // The hit names the last model, index modelCount - 1. Change this number together with
  // modelCount, or the hit case may become a second miss.
  const std::string key = state.range(0) == 0 ? "  ALIAS-4999 \n" : " no-such-model ";
  for (auto _ : state) {
    benchmark::DoNotOptimize(document.model(key));
  }
}
BENCHMARK(BM_AICatalogLookUp)->Arg(0)->Arg(1)->ArgNames({"miss"});

}  // namespace
