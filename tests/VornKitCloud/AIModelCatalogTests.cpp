/*
 * Checks that a model catalogue is read strictly, that its text and its parsed tree lead to the
 * same records or the same fault, and that the records answer look-ups, filters and questions
 * about memory and price. Most tests take a fixture document, change some members as JSON and
 * decode the result. `outcomeOf` turns success or a decoding fault into one comparable value, and
 * `outcomeOfTree` parses first to give the outcome the direct text reader must match. Fault
 * messages are therefore compared word for word, not just the fact of a failure. The last test
 * reads the catalogue supplied by the registry instead of a fixture.
 */
#include "VornKit/Cloud/VornAI/VornAIModelCatalog.h"
#include "VornKit/Cloud/VornAI/VornAIModelRegistry.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKitCloud/CatalogueFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace vorn {
namespace {

using nlohmann::json;
using namespace catalogueFixtures;

// What decoding gives: the document, or the fault's message.
using Outcome = std::variant<VornAIModelCatalogDocument, std::string>;

// The type of the source picks the `decode` overload: a JSON tree or a string view of the text.
// Only the decoding error is turned into a message; another exception escapes and fails the test,
// so a parser's own error cannot pass for a reported fault.
template <typename Source>
Outcome outcomeOf(const Source& source) {
  try {
    return VornAIModelCatalogDocument::decode(source);
  } catch (const VornAICatalogDecodingError& error) {
    return std::string(error.what());
  }
}

// The text is read straight into the records; whatever it holds, the
// outcome is the one its tree gives.
Outcome outcomeOfTree(const std::string& text) {
  // Text that is not JSON is caught before parsing, because `json::parse` would throw the
  // library's exception, which `outcomeOf` does not catch. The message has to equal the one the
  // text reader gives.
  if (!json::accept(text)) return std::string("document is not JSON");
  return outcomeOf(json::parse(text));
}

TEST(AIModelCatalogTest, ReadsEveryRecordAndWritesItBack) {
  const auto document = VornAIModelCatalogDocument::decode(fullDocument());
  ASSERT_EQ(document.models.size(), 2u);
  const auto& rich = document.models[0];
  EXPECT_EQ(rich.releaseDate, "2025-01-01");
  // These three are optional and are dereferenced below, so the test must stop here if one is
  // absent.
  ASSERT_TRUE(rich.pricing && rich.performance && rich.localSpecs);
  EXPECT_EQ(rich.pricing->outputPer1M, 1.5);
  EXPECT_FALSE(rich.pricing->cachedInputPer1M);
  EXPECT_EQ(rich.performance->tokensPerSecEstimate, 40);
  EXPECT_EQ(rich.localSpecs->kvCacheMbPer4k, 448);
  EXPECT_EQ(rich.localSpecs->appleSiliconOptimized, true);
  EXPECT_TRUE(rich.capabilities.toolCalling && rich.capabilities.vision && !rich.capabilities.reasoning);
  EXPECT_EQ(document.providers.at(0).description.en, "local");

  const json written = document.encoded();
  EXPECT_EQ(VornAIModelCatalogDocument::decode(written), document);
  // Values without a value are left out, never written as null.
  EXPECT_FALSE(written["models"][1].contains("pricing"));
  EXPECT_FALSE(written["models"][1].contains("license"));
  EXPECT_FALSE(written["models"][0]["localSpecs"].contains("architecture"));
  // This searches the whole text, names and values alike, so a fixture text containing the letters
  // "null" would fail it too.
  EXPECT_EQ(written.dump().find("null"), std::string::npos);
}

TEST(AIModelCatalogTest, StrictReadingRefusesTheWholeDocumentForOneFault) {
  struct Row {
    const char* name;
    const char* pointer;
    // A removed key and a key set to null are different cases: an optional holding a JSON null
    // still has a value, so null is written into the document.
    std::optional<json> value;  // nothing: the key is removed
    bool readable;
  };
  // One fault in one record refuses the whole document, while unknown keys are passed over at any
  // level tried here. Null counts as absent, which is fine for optional members and a fault for
  // required ones. A whole number may be written as 8192.0 but not as 8192.5, and
  // 18446744073709551615 is 2^64 - 1, more than a signed 64-bit integer holds.
  const Row rows[] = {
      {"one summary without English", "/models/1/summary/en", std::nullopt, false},
      {"missing top-level key", "/ttlSeconds", std::nullopt, false},
      {"null required key", "/catalogVersion", json(nullptr), false},
      {"text where a number belongs", "/schemaVersion", json("1"), false},
      {"fractional integer", "/models/0/contextWindow", json(8192.5), false},
      {"whole number written with a fraction", "/models/0/contextWindow", json(8192.0), true},
      {"integer too large", "/models/0/sortOrder", json(18446744073709551615ull), false},
      {"number where a flag belongs", "/models/0/capabilities/vision", json(1), false},
      {"missing capability flag", "/models/0/capabilities/audioOutput", std::nullopt, false},
      {"list holding a number", "/models/0/tags", json::array({"a", 1}), false},
      {"provider missing its sort order", "/providers/0/sortOrder", std::nullopt, false},
      {"pricing without currency", "/models/0/pricing/currency", std::nullopt, false},
      {"performance without speed tier", "/models/0/performance/speedTier", std::nullopt, false},
      {"local specs of the wrong type", "/models/0/localSpecs/minRamGb", json("4"), false},
      {"models not a list", "/models", json::object(), false},
      {"strengths list missing Turkish", "/models/0/strengths/tr", std::nullopt, false},
      {"null pricing reads as absent", "/models/0/pricing", json(nullptr), true},
      {"null performance reads as absent", "/models/0/performance", json(nullptr), true},
      {"null local specs read as absent", "/models/0/localSpecs", json(nullptr), true},
      {"null optional text", "/models/0/releaseDate", json(nullptr), true},
      {"unknown key at the top", "/extra", json({{"x", 1}}), true},
      {"unknown key in a model", "/models/0/futureField", json("x"), true},
      {"unknown key in capabilities", "/models/0/capabilities/telepathy", json(true), true},
      {"empty aliases and use cases", "/models/1/aliases", json::array(), true},
      {"no models at all", "/models", json::array(), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    json document = fullDocument();
    const json::json_pointer pointer(row.pointer);
    if (row.value) {
      // Writing through a pointer creates a key that is not there yet, which is how the rows with
      // unknown keys add theirs.
      document[pointer] = *row.value;
    } else {
      // Removal needs the enclosing object and the last key: "/models/0/pricing/currency" erases
      // "currency" from the object at "/models/0/pricing".
      document[pointer.parent_pointer()].erase(pointer.back());
    }
    if (row.readable) {
      EXPECT_NO_THROW((void)VornAIModelCatalogDocument::decode(document));
    } else {
      EXPECT_THROW((void)VornAIModelCatalogDocument::decode(document), VornAICatalogDecodingError);
    }
    // Read from its text, the document gives the same records or the same fault.
    EXPECT_EQ(outcomeOf(std::string_view(document.dump())), outcomeOf(document));
  }
  json nulled = fullDocument();
  nulled["models"][0]["pricing"] = nullptr;
  json removed = fullDocument();
  removed["models"][0].erase("pricing");
  // Null and a missing key must give equal records, not merely both be readable.
  EXPECT_EQ(VornAIModelCatalogDocument::decode(nulled), VornAIModelCatalogDocument::decode(removed));
  // The string view selects the text reader; the array on the next line is a valid tree whose top
  // is not an object.
  EXPECT_THROW((void)VornAIModelCatalogDocument::decode(std::string_view("{not json")), VornAICatalogDecodingError);
  EXPECT_THROW((void)VornAIModelCatalogDocument::decode(json::array()), VornAICatalogDecodingError);
}

// Texts whose tree would tell another story if the text were read carelessly:
// members of one name twice, unknown members, values of another kind at the
// top, faults in several places, and text that is no JSON after a fault.
TEST(AIModelCatalogTest, TextIsReadAsItsTreeWouldBe) {
  const std::string full = fullDocument().dump();
  // Without its braces the member list can be put before or after other members, which makes it
  // possible to write one name twice; a JSON tree cannot hold such a duplicate.
  const std::string body = full.substr(1, full.size() - 2);  // the members without the braces
  json faultyModel = fullDocument();
  faultyModel["models"][1].erase("summary");
  json faultsEverywhere = faultyModel;
  faultsEverywhere["schemaVersion"] = "1";
  faultsEverywhere["providers"][0].erase("sortOrder");
  json providerAndModel = faultyModel;
  providerAndModel["providers"][0].erase("sortOrder");
  struct Row {
    const char* name;
    std::string text;
    bool readable;
  };
  // In a parsed tree the later of two members with one name wins. A reader working straight from
  // the text must therefore forget the fault of an earlier list when a good one follows, and drop
  // good records when a faulty one follows. It must also hold a fault back until the text ends: in
  // the row where a fault is followed by broken text, the outcome is that the document is not
  // JSON.
  const Row rows[] = {
      {"as written", full, true},
      {"a faulty list replaced by a later good one", R"({"models":[1],)" + body + "}", true},
      {"a good list replaced by a later faulty one", "{" + body + R"(,"models":[{"id":"x"}]})", false},
      {"a list replaced by a later null", "{" + body + R"(,"models":null})", false},
      {"a list replaced by a later object", "{" + body + R"(,"providers":{}})", false},
      {"unknown members, nested deep", R"({"extra":{"deep":[[[{"models":[1]}]]]},)" + body + R"(,"tail":[1,{}]})",
       true},
      {"a top-level value twice", "{" + body + R"(,"ttlSeconds":"soon"})", false},
      {"lists of other values", "{" + body + R"(,"models":[1,"two",null]})", false},
      {"the top-level values' fault first", faultsEverywhere.dump(), false},
      {"the providers' fault before the models'", providerAndModel.dump(), false},
      {"a model's fault", faultyModel.dump(), false},
      {"a fault, then no JSON", R"({"models":[{"id":1}],"schemaVersion":)", false},
      {"a list at the top", "[" + full + "]", false},
      {"text at the top", R"("catalogue")", false},
      {"more after the document", full + " {}", false},
      {"nothing", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome read = outcomeOf(std::string_view(row.text));
    EXPECT_EQ(read, outcomeOfTree(row.text));
    // The text after `<<` is evaluated only when the check fails. For a readable row that means
    // the outcome holds a message, so `std::get` finds the string it asks for.
    EXPECT_EQ(std::holds_alternative<VornAIModelCatalogDocument>(read), row.readable)
        << (row.readable ? std::get<std::string>(read) : "read");
  }
  // The first fault in text order within a list, as in the tree.
  EXPECT_EQ(outcomeOf(std::string_view(faultsEverywhere.dump())), Outcome(std::string("schemaVersion is not a number")));
  // `dump` writes members in alphabetical order, so the faulty model stands before the provider in
  // the text. The provider's fault is reported all the same: top-level values come first, then
  // providers, then models, wherever they stand.
  EXPECT_EQ(outcomeOf(std::string_view(providerAndModel.dump())), Outcome(std::string("providers[0].sortOrder is missing")));
  EXPECT_EQ(outcomeOf(std::string_view(faultyModel.dump())), Outcome(std::string("models[1].summary is missing")));
}

// A catalogue, from the cache or the network, nested past the bound is
// damage like text that is not JSON, wherever the deep value stands: in a
// record that would be built, or in a member nobody reads.
TEST(AIModelCatalogTest, ADocumentNestedPastTheBoundIsNotJson) {
  // Depth 2 gives "[[]]": the number of lists inside one another, with an empty one at the centre.
  const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const std::string full = fullDocument().dump();
  const std::string body = full.substr(1, full.size() - 2);
  json marked = fullDocument();
  marked["models"][0]["extra"] = "@deep@";
  const std::string inAModel = marked.dump();
  const size_t mark = inAModel.find("\"@deep@\"");
  const auto modelWith = [&](size_t depth) {
    // The marker is eight characters long with its two quotes, so skipping 8 puts the bare lists
    // where the quoted text stood.
    return inAModel.substr(0, mark) + nested(depth) + inAModel.substr(mark + 8);
  };
  // Plain `json` is the library's type here, so the bound is reached through the `vorn` namespace.
  constexpr size_t bound = vorn::json::maximumDepth;
  struct Row {
    const char* name;
    std::string text;
    bool readable;
  };
  // The surrounding levels count towards the bound. Inside a model there are three, so bound - 3
  // more lists reach it exactly and bound - 2 go one past; a top-level member has only the
  // document around it, so bound - 1 still fits. At 150000 levels a reader that called itself for
  // each level without a limit could exhaust the stack.
  const Row rows[] = {
      {"in a model, far past", modelWith(150'000), false},
      // The document, the list and the model hold the member.
      {"in a model, to the bound", modelWith(bound - 3), true},
      {"in a model, one past", modelWith(bound - 2), false},
      {"in a member nobody reads, far past", R"({"extra":)" + nested(150'000) + "," + body + "}", false},
      {"in a member nobody reads, to the bound", R"({"extra":)" + nested(bound - 1) + "," + body + "}", true},
      {"in a member nobody reads, one past", R"({"extra":)" + nested(bound) + "," + body + "}", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the text reader is asked. The library's parser sets no depth limit of its own, so
    // `outcomeOfTree` could not serve as the reference.
    const Outcome read = outcomeOf(std::string_view(row.text));
    if (row.readable) {
      EXPECT_TRUE(std::holds_alternative<VornAIModelCatalogDocument>(read));
    } else {
      EXPECT_EQ(read, Outcome(std::string("document is not JSON")));
    }
  }
}

// Turkish takes the Turkish value and the other languages tried take the English one. Only an
// empty value makes it fall back: a single blank counts as a value and is returned as it is. Lists
// follow the same rule, and two empty values give an empty result.
TEST(AIModelCatalogTest, BilingualValuesFallBackToTheOtherLanguage) {
  const VornAILocalizedText both{"tr", "en"};
  const VornAILocalizedText noTurkish{"", "en"};
  const VornAILocalizedText noEnglish{"tr", ""};
  const VornAILocalizedText blankEnglish{"tr", " "};
  EXPECT_EQ(both.resolved(VornLanguage::tr), "tr");
  EXPECT_EQ(both.resolved(VornLanguage::de), "en");
  EXPECT_EQ(noTurkish.resolved(VornLanguage::tr), "en");
  EXPECT_EQ(noEnglish.resolved(VornLanguage::de), "tr");
  EXPECT_EQ(blankEnglish.resolved(VornLanguage::en), " ");
  EXPECT_EQ((VornAILocalizedText{"", ""}).resolved(VornLanguage::tr), "");
  const VornAILocalizedList list{{}, {"a"}};
  EXPECT_EQ(list.resolved(VornLanguage::tr), std::vector<std::string>{"a"});
  EXPECT_EQ((VornAILocalizedList{{"b"}, {}}).resolved(VornLanguage::ja), std::vector<std::string>{"b"});
}

VornAIModelSpec modelWith(std::string deployment, std::optional<VornAILocalModelSpecs> specs) {
  auto model = aiCatalogJson::decodeModel(modelJson("m", "p", std::move(deployment)));
  // This replaces whatever specs the fixture gave, so `std::nullopt` really means a model without
  // any.
  model.localSpecs = std::move(specs);
  return model;
}

TEST(AIModelCatalogTest, MemoryFit) {
  // Specs that exist but hold no figures are not the same as no specs: they are judged by default
  // figures, while a local model without specs is reported as `cloud`.
  VornAILocalModelSpecs none;
  VornAILocalModelSpecs minimum16;
  minimum16.minRamGb = 16;
  VornAILocalModelSpecs inverted;
  inverted.minRamGb = 16;
  inverted.recommendedRamGb = 12;
  struct Row {
    const char* name;
    VornAIModelSpec model;
    double host;
    VornAIRamFit fit;
  };
  // The recommended figure is checked before the minimum: with 12 recommended and 16 as minimum, a
  // host of 14 GB is comfortable although it is below the minimum. Limits are inclusive, so 16 GB
  // against a minimum of 16 is tight and 15.9 exceeds. The deployment is compared without regard
  // to case but is not trimmed, so " local" counts as hosted.
  const Row rows[] = {
      {"hosted", modelWith("cloud", minimum16), 1024, VornAIRamFit::cloud},
      {"local without specs", modelWith("local", std::nullopt), 64, VornAIRamFit::cloud},
      {"no figures, 12 GB", modelWith("local", none), 12, VornAIRamFit::comfortable},
      {"no figures, 8 GB", modelWith("local", none), 8, VornAIRamFit::tight},
      {"no figures, under 8 GB", modelWith("local", none), 7.99, VornAIRamFit::exceeds},
      {"minimum 16, 24 GB", modelWith("LOCAL", minimum16), 24, VornAIRamFit::comfortable},
      {"minimum 16, 16 GB", modelWith("local", minimum16), 16, VornAIRamFit::tight},
      {"minimum 16, 15.9 GB", modelWith("local", minimum16), 15.9, VornAIRamFit::exceeds},
      {"recommended below minimum", modelWith("local", inverted), 14, VornAIRamFit::comfortable},
      {"deployment with a leading blank is hosted", modelWith(" local", none), 64, VornAIRamFit::cloud},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.model.ramFit(row.host), row.fit) << row.name;
  }
  // Each fit must survive the trip to its raw text and back; the check after the loop shows that
  // the text is matched with its exact case.
  for (const auto fit : {VornAIRamFit::comfortable, VornAIRamFit::tight, VornAIRamFit::exceeds, VornAIRamFit::cloud}) {
    EXPECT_EQ(aiRamFit::fromRawValue(aiRamFit::rawValue(fit)), fit);
  }
  EXPECT_FALSE(aiRamFit::fromRawValue("Comfortable"));
}

TEST(AIModelCatalogTest, FreeMeansNoMainPrice) {
  const auto pricing = [](std::optional<double> input, std::optional<double> output, bool freeTier) {
    VornAIModelPricing value;
    value.currency = "USD";
    value.inputPer1M = input;
    value.outputPer1M = output;
    // The cached price is set in every case and must not count. Neither does the free tier: an
    // input price of 0.1 makes a model not free even with that flag set, while a price of 0 is the
    // same as none.
    value.cachedInputPer1M = 3;
    value.freeTierAvailable = freeTier;
    return value;
  };
  EXPECT_TRUE(pricing(std::nullopt, std::nullopt, false).isFree());
  EXPECT_TRUE(pricing(0, std::nullopt, false).isFree());
  EXPECT_FALSE(pricing(0.1, std::nullopt, true).isFree());
  EXPECT_FALSE(pricing(std::nullopt, 2, true).isFree());
}

TEST(AIModelCatalogTest, LookUpsByIdAndAlias) {
  json document = fullDocument();
  document["providers"].push_back(providerJson("OpenAI"));
  // "shared-name" is the alias of the first model and the id of the second. The first in document
  // order wins, so a later id does not outrank an earlier alias.
  document["models"] = {modelJson("early", "ollama", "local", {"shared-name"}),
                        modelJson("shared-name", "openai", "cloud", {"Ümlaut-Alias"}),
                        modelJson("Llama3.2", "ollama", "local")};
  const auto catalogue = VornAIModelCatalogDocument::decode(document);
  struct Row {
    const char* key;
    const char* found;  // nothing found: empty
  };
  // Keys are trimmed and compared without regard to case, also beyond ASCII, as "ümlaut-alias"
  // shows. A key that is empty or blank finds nothing.
  const Row rows[] = {
      {" LLAMA3.2 \n", "Llama3.2"},
      {"llama3.2-api", "Llama3.2"},
      {"SHARED-NAME", "early"},
      {"ümlaut-alias", "shared-name"},
      {"", ""},
      {" \t ", ""},
      {"unknown", ""},
  };
  for (const Row& row : rows) {
    const auto* model = catalogue.model(row.key);
    EXPECT_EQ(model ? model->id : std::string(), row.found) << "key '" << row.key << "'";
  }
  // The next line dereferences this pointer, so a missing provider has to end the test here.
  // Provider ids also ignore case but, unlike model keys, are not trimmed: " ollama" finds
  // nothing.
  ASSERT_TRUE(catalogue.provider("openai"));
  EXPECT_EQ(catalogue.provider("openai")->id, "OpenAI");
  EXPECT_TRUE(catalogue.provider("OLLAMA"));
  EXPECT_FALSE(catalogue.provider(" ollama"));
}

TEST(AIModelCatalogTest, FiltersKeepDocumentOrder) {
  json document = fullDocument();
  document["models"] = {modelJson("a", "ollama", "local", {}, {"coding"}, true, false),
                        modelJson("b", "OpenAI", "Cloud", {}, {"Coding"}, true, true),
                        modelJson("c", "ollama", "LOCAL", {}, {"chat", "coding"}, false, true)};
  const auto catalogue = VornAIModelCatalogDocument::decode(document);
  // The ids are single letters joined in the order returned, so one comparison checks both which
  // models remain and their order.
  const auto ids = [&](std::optional<std::string> provider, std::optional<std::string> deployment,
                       std::optional<std::string> use, bool tools, bool vision) {
    std::string joined;
    for (const auto& model : catalogue.filteredModels(provider, deployment, use, tools, vision)) joined += model.id;
    return joined;
  };
  EXPECT_EQ(ids(std::nullopt, std::nullopt, std::nullopt, false, false), "abc");
  // An empty filter text means no filter, just like an absent one.
  EXPECT_EQ(ids("", "", "", false, false), "abc");
  EXPECT_EQ(ids("OLLAMA", std::nullopt, std::nullopt, false, false), "ac");
  EXPECT_EQ(ids(std::nullopt, "local", std::nullopt, false, false), "ac");
  // Provider and deployment ignore case, but the use case must match exactly: "coding" leaves out
  // b, which is listed under "Coding".
  EXPECT_EQ(ids(std::nullopt, std::nullopt, "coding", false, false), "ac");
  EXPECT_EQ(ids(std::nullopt, std::nullopt, "Coding", false, false), "b");
  // A flag set to false asks for nothing; it does not demand that the ability be missing. With
  // tools alone a and b remain, and asking for vision as well leaves b.
  EXPECT_EQ(ids(std::nullopt, std::nullopt, std::nullopt, true, false), "ab");
  EXPECT_EQ(ids(std::nullopt, std::nullopt, std::nullopt, true, true), "b");
  EXPECT_EQ(ids("ollama", "local", "coding", false, true), "c");
}

TEST(AIModelCatalogTest, ShippedDocumentReadsAndHoldsModels) {
  const auto shipped = VornAIModelRegistry::loadBundledFallback();
  EXPECT_NE(shipped.catalogVersion, "fallback");
  EXPECT_FALSE(shipped.models.empty());
  for (const auto& model : shipped.models) {
    // A model's provider id must lead to a provider in the same document; the model's id is
    // printed so that a broken reference can be found.
    EXPECT_TRUE(shipped.provider(model.providerId)) << model.id;
  }
  // The look-up accepts ids and aliases, so this holds as long as the shipped document knows the
  // name as either.
  EXPECT_TRUE(shipped.model("llama3.2"));
}

}  // namespace
}  // namespace vorn
