/*
 * Pins down the texts, chips, selection test and configuration that the presenter functions derive
 * from a catalogue row. Most tests build rows or inputs by hand, list them in a table beside the
 * expected result and loop over it, streaming the case name or input so that a failure tells which
 * entry broke. One test instead passes rows from VornUnifiedCatalogBuilder to the presenter, which
 * checks that the two work together. Where wording depends on the language, it is an argument of
 * the call, so one row can be checked in English and Turkish.
 */
#include "VornKit/Cloud/VornAI/VornAIEndpoints.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedCatalogBuilder.h"

#include "VornKitUI/UI/VornAIAndCreditsViews/ModelRowFixtures.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>
#include <vector>

namespace vorn {
namespace {

using namespace modelRowFixtures;
namespace presenter = VornModelCatalogPresenter;

TEST(VornModelCatalogPresenterTest, ContextWindowAndByteTexts) {
  struct ContextCase {
    int64_t tokens;
    const char* expected;
  };
  // Thousands are cut down, not rounded: 1999 stays 1K, and 999999 stays 999K instead of turning
  // into 1000K. From 1000000 up there is one decimal, dropped when it is zero, so 1048576 gives 1M
  // and 1500000 gives 1.5M. Zero and negative counts give an empty text.
  const ContextCase contexts[] = {{0, ""},           {-5, ""},           {512, "512 ctx"},   {999, "999 ctx"},
                                  {1000, "1K ctx"},  {1999, "1K ctx"},   {128000, "128K ctx"}, {999999, "999K ctx"},
                                  {1000000, "1M ctx"}, {1048576, "1M ctx"}, {1500000, "1.5M ctx"}, {2000000, "2M ctx"}};
  for (const ContextCase& each : contexts) {
    EXPECT_EQ(presenter::contextText(each.tokens), each.expected) << each.tokens;
  }
  struct BytesCase {
    int64_t bytes;
    const char* expected;
  };
  // The units are binary: 524288000 / 1048576 = 500 MB, and 2000000000 / 1073741824 = 1.86, shown
  // as 1.9 GB. Megabytes print whole, so a single byte reads 0 MB, while gigabytes keep their
  // decimal even at 1.0.
  const BytesCase sizes[] = {{0, ""},
                             {-1, ""},
                             {1, "0 MB"},
                             {524288000, "500 MB"},
                             {1073741824, "1.0 GB"},
                             {8589934592, "8.0 GB"},
                             {2'000'000'000, "1.9 GB"}};
  for (const BytesCase& each : sizes) {
    EXPECT_EQ(presenter::bytesText(each.bytes, VornLanguage::en), each.expected) << each.bytes;
  }
  // Turkish sizes use a decimal comma, unlike prices, which keep the point in both languages.
  EXPECT_EQ(presenter::bytesText(2'000'000'000, VornLanguage::tr), "1,9 GB");
}

// The rules form a chain: local, managed router, price, then the fallback for a row without
// pricing. An earlier rule hides the later ones, which is why the first two cases carry a 5/5
// price that must not show.
TEST(VornModelCatalogPresenterTest, PriceTextFirstRuleThatApplies) {
  const auto row = [](bool local, bool router, std::optional<VornAIModelPricing> price) {
    VornUnifiedModelRowItem item;
    item.isLocal = local;
    item.isManagedAutoRouter = router;
    item.pricing = std::move(price);
    return item;
  };
  struct Case {
    const char* name;
    VornUnifiedModelRowItem row;
    const char* english;
    const char* turkish;
  };
  // Pricing with both sides empty is not the same as no pricing: the first reads Free, the second
  // gives the credits text. A missing input beside an output of 15 prints as $0. Numbers keep two
  // significant digits, so 0.15 survives whole while 150 becomes 1.5e+02.
  const Case cases[] = {
      {"local wins over a price", row(true, true, pricing(5, 5)), "Free · Local", "Ücretsiz · Yerel"},
      {"the router", row(false, true, pricing(5, 5)), "Auto · Credits", "Otomatik · Kredi"},
      {"input 0, output none", row(false, false, pricing(0, std::nullopt)), "Free", "Ücretsiz"},
      {"both none", row(false, false, pricing(std::nullopt, std::nullopt)), "Free", "Ücretsiz"},
      {"two significant digits", row(false, false, pricing(2.5, 10)), "$2.5/$10 / 1M", "$2.5/$10 / 1M"},
      {"fractions", row(false, false, pricing(0.15, 0.6)), "$0.15/$0.6 / 1M", "$0.15/$0.6 / 1M"},
      {"input none", row(false, false, pricing(std::nullopt, 15)), "$0/$15 / 1M", "$0/$15 / 1M"},
      {"three digits print as an exponent", row(false, false, pricing(150, 600)), "$1.5e+02/$6e+02 / 1M",
       "$1.5e+02/$6e+02 / 1M"},
      {"no pricing", row(false, false, std::nullopt), "Credits / BYO", "Kredi / API"},
  };
  // Copied into a string because a later setlocale call may overwrite the buffer behind the
  // returned pointer.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // A comma locale must not turn 2.5 into 2,5.
  std::setlocale(LC_NUMERIC, "tr_TR.UTF-8");
  // EXPECT matters in this loop: a failing ASSERT would return from the test and skip restoring
  // the locale below.
  for (const Case& each : cases) {
    EXPECT_EQ(presenter::priceText(each.row, VornLanguage::en), each.english) << each.name;
    EXPECT_EQ(presenter::priceText(each.row, VornLanguage::tr), each.turkish) << each.name;
  }
  // The numeric locale belongs to the whole process, so leaving it changed would leak into tests
  // that run later.
  std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(VornModelCatalogPresenterTest, MemoryChipTintedByFit) {
  const auto row = [](std::optional<double> minRam, VornAIRamFit fit, std::optional<int64_t> size) {
    VornUnifiedModelRowItem item;
    item.minRamGb = minRam;
    item.ramFit = fit;
    item.localSizeBytes = size;
    return item;
  };
  struct Case {
    const char* name;
    VornUnifiedModelRowItem row;
    std::optional<VornModelChip> expected;
  };
  // The RAM requirement beats the size, and the fit picks the tone of the RAM chip. A requirement
  // of zero counts as absent and lets a positive size take over, in the success tone even though
  // the fit is tight. A requirement too large for an integer, or infinite, gives no chip at all;
  // the size of 5 in those cases proves that there is no fallback to it.
  const Case cases[] = {
      {"halves away from zero", row(7.5, VornAIRamFit::comfortable, std::nullopt),
       VornModelChip{"8+ GB RAM", VornChipTone::success}},
      {"tight", row(12, VornAIRamFit::tight, 5), VornModelChip{"12+ GB RAM", VornChipTone::warning}},
      {"exceeds", row(32.4, VornAIRamFit::exceeds, std::nullopt), VornModelChip{"32+ GB RAM", VornChipTone::danger}},
      {"cloud", row(4, VornAIRamFit::cloud, std::nullopt), VornModelChip{"4+ GB RAM", VornChipTone::textSecondary}},
      {"zero RAM falls to the size", row(0, VornAIRamFit::tight, 1073741824),
       VornModelChip{"1.0 GB", VornChipTone::success}},
      {"zero RAM and no size", row(0, VornAIRamFit::tight, std::nullopt), std::nullopt},
      {"a size of 0", row(std::nullopt, VornAIRamFit::cloud, 0), std::nullopt},
      {"beyond a whole number", row(1e300, VornAIRamFit::exceeds, 5), std::nullopt},
      {"infinite", row(std::numeric_limits<double>::infinity(), VornAIRamFit::exceeds, 5), std::nullopt},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(presenter::memoryChip(each.row, VornLanguage::en), each.expected) << each.name;
  }
}

TEST(VornModelCatalogPresenterTest, ChipsOfTheManagedAndDiscoveredRows) {
  // With an empty document the three managed models come first, so the discovered model lands at
  // index 3.
  const auto rows = VornUnifiedCatalogBuilder::buildRows({}, {discovered("ollama", "gemma2:2b", 1'600'000'000)},
                                                         VornLanguage::tr, sixteenGiB);
  // ASSERT ends the test here if rows are missing, before the indexing below could read past the
  // end.
  ASSERT_EQ(rows.size(), 4U);
  EXPECT_EQ(presenter::nameChips(rows[0], VornLanguage::tr),
            (std::vector<VornModelChip>{{"Önerilen", VornChipTone::accent}}));
  // Vectors compare element by element, so the order of the chips is part of the contract:
  // context, price, then capabilities. A managed row has neither a RAM requirement nor a size,
  // hence no memory chip.
  EXPECT_EQ(presenter::detailChips(rows[0], VornLanguage::tr),
            (std::vector<VornModelChip>{{"200K ctx", VornChipTone::textSecondary},
                                        {"Otomatik · Kredi", VornChipTone::textSecondary},
                                        {"Akıl Yürütme", VornChipTone::accent},
                                        {"Görsel", VornChipTone::textSecondary},
                                        {"Araç", VornChipTone::textSecondary}}));
  // The rows were built in Turkish but are presented here in English: chip wording follows the
  // language given to the presenter, not the one given to the builder.
  EXPECT_EQ(presenter::nameChips(rows[3], VornLanguage::en),
            (std::vector<VornModelChip>{{"Installed", VornChipTone::success}}));
  // No context for a discovered model; its size on disk in the success tint.
  EXPECT_EQ(presenter::detailChips(rows[3], VornLanguage::en),
            (std::vector<VornModelChip>{{"Free · Local", VornChipTone::success},
                                        {"1.5 GB", VornChipTone::success},
                                        {"Tools", VornChipTone::textSecondary}}));
}

// The configured model may name the row by its id, its API id or its Ollama tag. The whole string
// has to match after trimming, so neither the shorter gpt-4o nor the longer gpt-4o-mini-2 selects
// the row.
TEST(VornModelCatalogPresenterTest, SelectedRowMatchesTrimmedModelIgnoringCase) {
  VornUnifiedModelRowItem row;
  row.id = "catalog-gpt";
  row.apiModelId = "gpt-4o-mini";
  row.ollamaTag = "llama3.2:3b";
  struct Case {
    const char* model;
    bool selected;
  };
  const Case cases[] = {{" GPT-4o-Mini \n", true}, {"CATALOG-GPT", true}, {"llama3.2:3B", true},
                        {"gpt-4o", false},         {"", false},           {"gpt-4o-mini-2", false}};
  for (const Case& each : cases) {
    // The provider is not compared.
    EXPECT_EQ(presenter::isRowSelected(row, {VornAIProvider::ollamaLocal, "x", each.model}), each.selected)
        << each.model;
  }
  // With the tag gone, an empty model must still select nothing: a missing tag may not be treated
  // as an empty string that equals it.
  row.ollamaTag.reset();
  EXPECT_FALSE(presenter::isRowSelected(row, {VornAIProvider::openAI, "x", ""}));
}

// Managed and local rows decide the provider by themselves, whatever is configured now. The
// current provider counts for the remaining cloud rows: on credits they stay there, otherwise the
// provider entry and its format choose the endpoint.
TEST(VornModelCatalogPresenterTest, ModelSelectionSixRules) {
  VornAIModelCatalogDocument document;
  // The base URLs end in one, two and no slashes while each path starts with one, so plain
  // concatenation would leave doubled slashes in the first two.
  document.providers = {providerSpec("lmstudio", "openai-compatible", "http://127.0.0.1:1234/v1/", "/chat/completions"),
                        providerSpec("groq", "openai-compatible", "https://api.groq.test/openai/v1//", "/chat/completions"),
                        providerSpec("anthropic", "anthropic", "https://api.anthropic.test", "/v1/messages")};
  const auto row = [](std::string id, std::string provider, std::string api, bool local, bool managed,
                      std::optional<std::string> tag = std::nullopt) {
    VornUnifiedModelRowItem item;
    item.id = std::move(id);
    item.providerId = std::move(provider);
    item.apiModelId = std::move(api);
    item.isLocal = local;
    item.isVelmoraManaged = managed;
    item.ollamaTag = std::move(tag);
    return item;
  };
  const std::string gateway = "https://gateway.test";
  const std::string credits = gateway + "/v1/ai/chat/completions";
  const std::string openAI(aiEndpoints::openAIChatURL);
  const std::string ollama(aiEndpoints::ollamaChatURL);
  struct Case {
    const char* name;
    VornUnifiedModelRowItem row;
    VornAIProvider current;
    VornAIConfig expected;
  };
  // The model name depends on the rule: the tag for a local Ollama row that has one, the catalogue
  // id for a cloud row on credits, and the API id otherwise. Provider ids match regardless of
  // case, as OLLAMA and LMStudio show. A local row without an entry expects the same URL as the
  // lmstudio entry, and a cloud row of another format expects the stock OpenAI URL, not its own
  // base.
  const Case cases[] = {
      {"managed", row("velmora/velmora-auto", "velmora", "velmora-auto", false, true), VornAIProvider::openAI,
       {VornAIProvider::velmoraCredits, credits, "velmora-auto"}},
      {"local Ollama takes the tag", row("ollama/qwen", "OLLAMA", "qwen", true, false, "qwen2.5:7b"),
       VornAIProvider::velmoraCredits, {VornAIProvider::ollamaLocal, ollama, "qwen2.5:7b"}},
      {"local Ollama without a tag", row("ollama/phi", "ollama", "phi", true, false), VornAIProvider::openAI,
       {VornAIProvider::ollamaLocal, ollama, "phi"}},
      {"local with a provider entry: one slash between base and path", row("lmstudio/q", "LMStudio", "q", true, false),
       VornAIProvider::ollamaLocal, {VornAIProvider::openAI, "http://127.0.0.1:1234/v1/chat/completions", "q"}},
      {"local without a provider entry", row("jan/x", "jan", "x", true, false), VornAIProvider::ollamaLocal,
       {VornAIProvider::openAI, "http://127.0.0.1:1234/v1/chat/completions", "x"}},
      {"cloud while on credits keeps credits and takes the id", row("cat-gpt", "openai", "gpt-4o", false, false),
       VornAIProvider::velmoraCredits, {VornAIProvider::velmoraCredits, credits, "cat-gpt"}},
      {"openai-compatible provider entry", row("groq-llama", "groq", "llama-70b", false, false), VornAIProvider::openAI,
       {VornAIProvider::openAI, "https://api.groq.test/openai/v1/chat/completions", "llama-70b"}},
      {"another format", row("claude", "anthropic", "claude-x", false, false), VornAIProvider::ollamaLocal,
       {VornAIProvider::openAI, openAI, "claude-x"}},
      {"no provider entry", row("mystery", "nobody", "m-1", false, false), VornAIProvider::openAI,
       {VornAIProvider::openAI, openAI, "m-1"}},
  };
  for (const Case& each : cases) {
    // The old endpoint and model equal no expected value, so a field carried over by mistake would
    // fail the comparison.
    const VornAIConfig current{each.current, "old-endpoint", "old-model"};
    EXPECT_EQ(presenter::applyModelSelection(each.row, current, document, gateway), each.expected) << each.name;
  }
}

// The model count picks its own singular or plural, 1 model against 42 models, and the version is
// printed exactly as given. Placeholders take no language because they are model names.
TEST(VornModelCatalogPresenterTest, SectionTextsInBothLanguages) {
  EXPECT_EQ(presenter::headerSubtitle("2026.12.1", 42, 3, VornLanguage::en),
            "2026.12.1 · 42 models · 3 local installed");
  EXPECT_EQ(presenter::headerSubtitle("v9", 1, 0, VornLanguage::tr), "v9 · 1 model · 0 yerel yüklü");
  EXPECT_EQ(presenter::title(VornLanguage::tr), "Velmora AI Model Kataloğu");
  EXPECT_EQ(presenter::emptyListText(VornLanguage::tr), "Bu filtreyle eşleşen model bulunamadı.");
  EXPECT_EQ(presenter::modelPlaceholder(VornAIProvider::ollamaLocal), "llama3.2");
  EXPECT_EQ(presenter::modelPlaceholder(VornAIProvider::openAI), "gpt-4o-mini");
  EXPECT_EQ(presenter::modelPlaceholder(VornAIProvider::velmoraCredits), "velmora-auto");
}

}  // namespace
}  // namespace vorn
