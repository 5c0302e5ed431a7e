/*
 * Checks how VornUnifiedCatalogBuilder merges three sources into one sorted list: the built-in
 * managed models, the catalogue document and the models discovered on the machine. Rows come
 * mainly from build and are then examined by position, through ids or through find. Sort
 * priorities fall into bands: managed rows take 0 to 2, discovered ones 10 plus their position,
 * and catalogue rows add their own order to 20 when installed, 100 when cloud and 200 when local
 * but not installed. A changed band breaks both the numbers and the expected orders here.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedCatalogBuilder.h"

#include "VornKitUI/UI/VornAIAndCreditsViews/ModelRowFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace vorn {
namespace {

using namespace modelRowFixtures;

// Fixing the memory at 16 GiB keeps the fit results independent of the computer running the tests.
// A test that needs another size calls buildRows directly.
std::vector<VornUnifiedModelRowItem> build(const VornAIModelCatalogDocument& document,
                                           const std::vector<VornAIDiscoveredLocalModel>& discoveredLocal = {},
                                           VornLanguage language = VornLanguage::en) {
  return VornUnifiedCatalogBuilder::buildRows(document, discoveredLocal, language, sixteenGiB);
}

// Reducing rows to their ids lets one comparison cover count, order and identity.
std::vector<std::string> ids(const std::vector<VornUnifiedModelRowItem>& rows) {
  std::vector<std::string> result;
  for (const auto& row : rows) {
    result.push_back(row.id);
  }
  return result;
}

// Returns a pointer into the caller's vector, or null when no row has the id, so the result is
// usable only while that vector lives unchanged. Ids are compared exactly, case included, which
// lets a test tell lmstudio/QWEN-7B from lmstudio/qwen-7b.
const VornUnifiedModelRowItem* find(const std::vector<VornUnifiedModelRowItem>& rows, const std::string& id) {
  const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.id == id; });
  return found == rows.end() ? nullptr : &*found;
}

TEST(VornUnifiedCatalogBuilderTest, EmptyCatalogueGivesTheThreeManagedModels) {
  const auto rows = build({});
  ASSERT_EQ(ids(rows), (std::vector<std::string>{"velmora/velmora-auto", "velmora/velmora-trisk",
                                                 "velmora/velmora-dovrel"}));
  struct Expected {
    const char* apiModelId;
    const char* displayName;
    bool autoRouter;
    int64_t contextWindow;
    bool vision;
    bool reasoning;
    int64_t priority;
    std::vector<std::string> tags;
  };
  // Entries line up with the rows by index, and the priority equals that index, which keeps the
  // managed models in this order at the top.
  const Expected expected[] = {
      {"velmora-auto", "Velmora Auto (Smart Cost Router)", true, 200000, true, true, 0,
       {"velmora", "auto", "router", "smart", "credits", "recommended"}},
      {"velmora-trisk", "Velmora Trisk", false, 200000, true, true, 1, {"velmora", "trisk", "coding", "vision", "tools"}},
      {"velmora-dovrel", "Velmora Dovrel", false, 128000, true, false, 2, {"velmora", "dovrel", "summary", "cheap"}},
  };
  for (size_t index = 0; index < 3; ++index) {
    const auto& row = rows[index];
    const auto& want = expected[index];
    SCOPED_TRACE(want.apiModelId);
    EXPECT_EQ(row.apiModelId, want.apiModelId);
    EXPECT_EQ(row.displayName, want.displayName);
    EXPECT_EQ(row.providerId, "velmora");
    EXPECT_EQ(row.vendor, "Velmora");
    EXPECT_TRUE(row.isVelmoraManaged);
    EXPECT_EQ(row.isManagedAutoRouter, want.autoRouter);
    EXPECT_FALSE(row.isLocal);
    EXPECT_FALSE(row.isInstalledLocally);
    EXPECT_EQ(row.contextWindow, want.contextWindow);
    EXPECT_EQ(row.supportsVision, want.vision);
    EXPECT_EQ(row.supportsReasoning, want.reasoning);
    EXPECT_TRUE(row.supportsTools);
    // These fields are optionals, so the checks ask for no value at all; a stored zero would fail
    // them.
    EXPECT_FALSE(row.pricing);
    EXPECT_FALSE(row.minRamGb);
    EXPECT_FALSE(row.localSizeBytes);
    EXPECT_FALSE(row.ollamaTag);
    EXPECT_EQ(row.ramFit, VornAIRamFit::cloud);
    EXPECT_EQ(row.sortPriority, want.priority);
    EXPECT_EQ(row.tags, want.tags);
  }
  EXPECT_EQ(rows[0].summaryText,
            "Automatically routes each prompt to the best price/quality model on your shared Velmora Credits.");

  // Texts are chosen while the rows are built, so another language needs another build. The
  // router's name is translated, while the plain product name stays the same.
  const auto turkish = build({}, {}, VornLanguage::tr);
  EXPECT_EQ(turkish[0].displayName, "Velmora Auto (Akıllı Maliyet Yönlendirici)");
  EXPECT_EQ(turkish[1].displayName, "Velmora Trisk");
  EXPECT_EQ(turkish[2].summaryText,
            "Özetleme, çeviri, e-posta taslakları ve belge iş akışları için çok hızlı ve ekonomik yönetilen model.");
}

TEST(VornUnifiedCatalogBuilderTest, CatalogueEntriesOfManagedModelsAreAbsorbed) {
  VornAIModelCatalogDocument document;
  // Provider and API id are spelled in another case than the built-in model, and the entry still
  // has to be recognised as its counterpart.
  VornAIModelSpec trisk = catalogModel("vm-trisk", "VELMORA", "Velmora-Trisk");
  // These values are picked to differ from the built-in ones where it counts: 400000 against
  // 200000, and vision and tools off against on.
  trisk.contextWindow = 400000;
  trisk.capabilities.vision = false;
  trisk.capabilities.reasoning = true;
  trisk.capabilities.toolCalling = false;
  trisk.pricing = pricing(3, 15);
  VornAIModelSpec router = catalogModel("vm-auto", "velmora", "velmora-auto");
  router.contextWindow = 1000000;
  router.capabilities.vision = false;
  router.capabilities.toolCalling = true;
  router.pricing = pricing(1, 2);
  VornAIModelSpec other = catalogModel("vm-other", "velmora", "velmora-nine", "cloud", 7);
  document.models = {trisk, router, other};

  const auto rows = build(document);
  // Three managed models and three entries give four rows, not six: two entries fold into managed
  // rows, which keep their own ids, so vm-trisk and vm-auto do not appear. The third managed model
  // has no entry and is still listed.
  ASSERT_EQ(ids(rows), (std::vector<std::string>{"velmora/velmora-auto", "velmora/velmora-trisk",
                                                 "velmora/velmora-dovrel", "vm-other"}));
  const auto& managedTrisk = rows[1];
  EXPECT_EQ(managedTrisk.contextWindow, 400000);
  EXPECT_FALSE(managedTrisk.supportsVision);
  EXPECT_TRUE(managedTrisk.supportsReasoning);
  EXPECT_FALSE(managedTrisk.supportsTools);
  EXPECT_EQ(managedTrisk.pricing, pricing(3, 15));

  // The router takes the figures but never a price.
  EXPECT_EQ(rows[0].contextWindow, 1000000);
  // Reasoning is not set on the router entry and is expected to be false here, although the
  // built-in value is true. The flags of the entry thus replace the built-in ones instead of being
  // combined with them.
  EXPECT_FALSE(rows[0].supportsVision);
  EXPECT_FALSE(rows[0].supportsReasoning);
  EXPECT_FALSE(rows[0].pricing);

  // A model of the maker's provider that is none of the three is an ordinary row.
  EXPECT_TRUE(rows[3].isVelmoraManaged);
  // Being managed follows from the provider, being the router from the model itself. The priority
  // is the cloud base of 100 plus the entry's order of 7, well after the three fixed rows.
  EXPECT_FALSE(rows[3].isManagedAutoRouter);
  EXPECT_EQ(rows[3].sortPriority, 107);
}

// Two models are the same when provider and API id agree regardless of case. Among catalogue
// entries the first one keeps the row, and an unmatched discovered model displaces a catalogue
// entry of the same key.
TEST(VornUnifiedCatalogBuilderTest, DuplicatesAndInstalledCopies) {
  VornAIModelCatalogDocument document;
  VornAIModelSpec first = catalogModel("gpt-a", "openai", "gpt-4o-mini", "cloud", 1);
  // The twin has the lower order, 0 against 1, and still loses: the place in the document decides,
  // not the order value.
  VornAIModelSpec twin = catalogModel("gpt-b", "OpenAI", "GPT-4o-Mini", "cloud", 0);
  VornAIModelSpec shadowed = catalogModel("qwen-cat", "lmstudio", "qwen-7b", "local", 3);
  VornAIModelSpec matched = catalogModel("llama-cat", "ollama", "llama3.2:3b", "local", 4);
  VornAIModelSpec tagged = catalogModel("mistral-cat", "mistralhub", "mistral-7b-instruct", "local", 5);
  // Neither the provider nor the API id agrees with what Ollama reports, so the tag is the one
  // link to the installed copy.
  tagged.localSpecs = localSpecs(6, std::nullopt, "mistral:7b");
  document.models = {first, twin, shadowed, matched, tagged};

  // The sequence matters, because the position in this list feeds the priority and the first
  // spelling of a repeated key is the one kept.
  const std::vector<VornAIDiscoveredLocalModel> found = {
      discovered("lmstudio", "QWEN-7B"),                      // no match: stands for the catalogue row
      discovered("ollama", "llama3.2:3b", 2'000'000'000, matched),  // match: marks the catalogue row
      discovered("Ollama", "phi3"),                           // capital O: not Ollama's own spelling
      discovered("lmstudio", "qwen-7b"),                      // the same key again: skipped
      discovered("ollama", "MISTRAL:7B", 4'100'000'000),      // an Ollama tag of a catalogue model
  };
  const auto rows = build(document, found);

  EXPECT_NE(find(rows, "gpt-a"), nullptr);
  EXPECT_EQ(find(rows, "gpt-b"), nullptr) << "a second catalogue entry of the same provider and model";
  EXPECT_EQ(find(rows, "qwen-cat"), nullptr) << "the discovered model of the same key wins";
  EXPECT_EQ(find(rows, "ollama/llama3.2:3b"), nullptr) << "a matched model has no row of its own";
  EXPECT_EQ(find(rows, "lmstudio/qwen-7b"), nullptr);

  // The id is built from the provider and model exactly as discovered, so the capitals survive
  // although matching ignores them.
  const auto* qwen = find(rows, "lmstudio/QWEN-7B");
  ASSERT_NE(qwen, nullptr);
  EXPECT_EQ(qwen->vendor, "LM Studio");
  EXPECT_EQ(qwen->sortPriority, 10);
  EXPECT_TRUE(qwen->isLocal);
  EXPECT_TRUE(qwen->isInstalledLocally);
  EXPECT_EQ(qwen->ramFit, VornAIRamFit::comfortable);
  EXPECT_TRUE(qwen->supportsTools);
  // The discovered model brings no context window, and 0 marks it as unknown; the presenter turns
  // that into an empty text.
  EXPECT_EQ(qwen->contextWindow, 0);
  EXPECT_FALSE(qwen->ollamaTag);
  EXPECT_EQ(qwen->tags, (std::vector<std::string>{"local", "installed", "lmstudio"}));
  EXPECT_EQ(qwen->summaryText, "Installed locally on this computer (lmstudio). 100% offline.");

  // Vendor and tag depend on the exact lower-case spelling ollama. With a capital O the model gets
  // the LM Studio label and no tag, while its id keeps the provider as reported.
  const auto* phi = find(rows, "Ollama/phi3");
  ASSERT_NE(phi, nullptr);
  EXPECT_EQ(phi->vendor, "LM Studio");
  EXPECT_FALSE(phi->ollamaTag);
  // 10 plus index 2. The matched llama model at index 1 uses up 11 even though it gets no row of
  // its own.
  EXPECT_EQ(phi->sortPriority, 12) << "positions count every discovered model";

  // The match puts the installed mark and the reported size on the catalogue row, which keeps its
  // id and moves from 200 + 4 to 20 + 4.
  const auto* llama = find(rows, "llama-cat");
  ASSERT_NE(llama, nullptr);
  EXPECT_TRUE(llama->isInstalledLocally);
  EXPECT_EQ(llama->localSizeBytes, 2'000'000'000);
  EXPECT_EQ(llama->sortPriority, 24);

  const auto* mistral = find(rows, "mistral-cat");
  ASSERT_NE(mistral, nullptr);
  EXPECT_TRUE(mistral->isInstalledLocally) << "found through its Ollama tag despite another provider";
  EXPECT_EQ(mistral->localSizeBytes, 4'100'000'000);
  EXPECT_EQ(mistral->sortPriority, 25);
  // The tag stays as the specification spells it, not as the MISTRAL:7B that was reported.
  EXPECT_EQ(mistral->ollamaTag, "mistral:7b");
  EXPECT_EQ(mistral->minRamGb, 6);
  EXPECT_FALSE(mistral->recommendedRamGb) << "no default is filled in";

  // The counterpart of the phi3 case: the lower-case provider brings the Ollama label and a tag
  // equal to the model name.
  const auto ollamaOwn = build({}, {discovered("ollama", "gemma2:2b", 1'600'000'000)});
  ASSERT_EQ(ollamaOwn.size(), 4U);
  EXPECT_EQ(ollamaOwn[3].vendor, "Ollama");
  EXPECT_EQ(ollamaOwn[3].ollamaTag, "gemma2:2b");
  EXPECT_EQ(ollamaOwn[3].localSizeBytes, 1'600'000'000);
}

TEST(VornUnifiedCatalogBuilderTest, CatalogueRowsCarryTheirSpecAndFitThisMachine) {
  VornAIModelCatalogDocument document;
  // The three local models bracket the 16 GB machine. Needing 8 with 16 recommended is
  // comfortable, needing 12 with 24 recommended is tight because 16 lies between them, and needing
  // 32 exceeds it.
  VornAIModelSpec roomy = catalogModel("roomy", "ollama", "roomy", "LOCAL", 1);
  roomy.localSpecs = localSpecs(8, 16);
  VornAIModelSpec tight = catalogModel("tight", "ollama", "tight", "local", 2);
  tight.localSpecs = localSpecs(12, 24);
  VornAIModelSpec tooBig = catalogModel("too-big", "ollama", "too-big", "local", 3);
  tooBig.localSpecs = localSpecs(32, std::nullopt);
  VornAIModelSpec hosted = catalogModel("hosted", "openai", "hosted", "cloud", 4);
  hosted.capabilities.vision = true;
  hosted.capabilities.toolCalling = true;
  hosted.pricing = pricing(0.15, 0.6);
  document.models = {roomy, tight, tooBig, hosted};

  // Bytes are divided by 1073741824, so 16 GiB comes out as exactly 16.0 and the case that equals
  // the recommendation does not hang on rounding.
  EXPECT_EQ(VornUnifiedCatalogBuilder::hostRamGB(sixteenGiB), 16.0);
  const auto rows = build(document);
  EXPECT_EQ(find(rows, "roomy")->ramFit, VornAIRamFit::comfortable) << "16 GB meets the recommended 16";
  EXPECT_EQ(find(rows, "tight")->ramFit, VornAIRamFit::tight);
  EXPECT_EQ(find(rows, "too-big")->ramFit, VornAIRamFit::exceeds);
  EXPECT_EQ(find(rows, "roomy")->isLocal, true) << "deployment compared regardless of case";
  // 200 for a local model that is not installed, plus its order of 1. The hosted model below gets
  // 100 + 4 in the same way.
  EXPECT_EQ(find(rows, "roomy")->sortPriority, 201);

  const auto& row = *find(rows, "hosted");
  EXPECT_EQ(row.ramFit, VornAIRamFit::cloud);
  EXPECT_EQ(row.sortPriority, 104);
  EXPECT_FALSE(row.isLocal);
  EXPECT_TRUE(row.supportsVision);
  EXPECT_TRUE(row.supportsTools);
  EXPECT_FALSE(row.supportsReasoning);
  EXPECT_EQ(row.pricing, pricing(0.15, 0.6));
  EXPECT_EQ(row.tags, (std::vector<std::string>{"tag-hosted", "family-hosted"}));
  EXPECT_EQ(row.summaryText, "summary hosted");
  // The rows here are a temporary that lives until the comparison is done, so the pointer from
  // find must be used within this expression and not be stored.
  EXPECT_EQ(find(build(document, {}, VornLanguage::tr), "hosted")->summaryText, "özet hosted");

  // On a small machine the same model no longer fits.
  const auto small = VornUnifiedCatalogBuilder::buildRows(document, {}, VornLanguage::en, 4ULL << 30);
  // 4 GB is below the minimum of 8. The row is still in the list: the fit labels a model and does
  // not filter it out.
  EXPECT_EQ(find(small, "roomy")->ramFit, VornAIRamFit::exceeds);
}

// Priority is compared first and the name only among equals, which is why Alpha at 200 comes after
// Zeta at 100.
TEST(VornUnifiedCatalogBuilderTest, SortsByPriorityThenNameKeepingTies) {
  VornAIModelCatalogDocument document;
  const auto named = [](std::string id, std::string name, std::string deployment, int64_t order) {
    // API ids differ by more than case: each model keeps its row.
    const std::string api = "api-" + id;
    // The API id is composed before this call because id is moved from here. All models share the
    // provider p, so the API id alone keeps them from counting as duplicates.
    VornAIModelSpec model = catalogModel(std::move(id), "p", api, std::move(deployment), order);
    model.displayName = std::move(name);
    return model;
  };
  document.models = {
      named("local-late", "Alpha", "local", 0),      // 200
      named("cloud-10", "Model 10", "cloud", 0),     // 100
      named("cloud-9", "model 9", "cloud", 0),       // 100: numbers compare by value
      named("cloud-upper", "Zeta", "cloud", 0),      // 100
      named("cloud-lower", "zeta", "cloud", 0),      // 100: equal but for case, stays after
      named("cloud-accent", "Émile", "cloud", 0),    // 100
      named("negative", "Yankee", "cloud", -95),     // 5: before the discovered rows
      named("saturated", "Huge", "cloud", std::numeric_limits<int64_t>::max()),
  };
  const auto rows = build(document, {discovered("ollama", "b-model"), discovered("ollama", "a-model")});
  // Discovered models keep the order they were found in, 10 and 11, so b-model precedes a-model.
  // Among the rows at 100 the accented É sorts as an E, ahead of M, and 9 precedes 10 although its
  // digit is larger. Zeta and zeta compare equal, so a sort that is not stable could swap them.
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"velmora/velmora-auto", "velmora/velmora-trisk",
                                                 "velmora/velmora-dovrel", "negative", "ollama/b-model",
                                                 "ollama/a-model", "cloud-accent", "cloud-9", "cloud-10",
                                                 "cloud-upper", "cloud-lower", "local-late", "saturated"}));
  // Adding 100 to the largest 64-bit value would overflow. The sum is held at the maximum instead,
  // which keeps the row last; a wrapped negative value would put it ahead of the managed models.
  EXPECT_EQ(rows.back().sortPriority, std::numeric_limits<int64_t>::max());
}

}  // namespace
}  // namespace vorn
