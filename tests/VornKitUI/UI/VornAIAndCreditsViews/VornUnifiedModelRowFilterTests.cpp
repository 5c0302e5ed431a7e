/*
 * Checks how the model list is narrowed by a filter chip and a search text. The chip tests pin
 * order, raw values and titles. The fixture builds one mixed list through the catalogue builder,
 * and its tests compare the ids that pass, in list order, with the expected ones. Each lookup
 * there runs both the row's own match and the cached search text, so the two paths cannot drift
 * apart unnoticed. A last test works on a bare row without the builder.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornAIModelFilterCategory.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedCatalogBuilder.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedModelRowItem.h"

#include "VornKitUI/UI/VornAIAndCreditsViews/ModelRowFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

using namespace modelRowFixtures;
using Category = VornAIModelFilterCategory;

TEST(VornAIModelFilterCategoryTest, RawValuesAndTitles) {
  struct Case {
    Category category;
    const char* raw;
    const char* english;
    const char* turkish;
  };
  const Case cases[] = {
      {Category::all, "all", "All", "Tümü"},
      {Category::velmora, "velmora", "Velmora", "Velmora"},
      {Category::cloud, "cloud", "Cloud", "Bulut"},
      {Category::local, "local", "Local", "Yerel"},
      {Category::installed, "installed", "Installed", "Yüklü"},
      {Category::reasoning, "reasoning", "Reasoning", "Akıl Yürütme"},
      {Category::vision, "vision", "Vision", "Görsel"},
  };
  // An assertion that ends the test: the loop indexes allCases() by the table's positions, so a
  // shorter list would be read past its end.
  ASSERT_EQ(aiModelFilterCategory::allCases().size(), std::size(cases));
  for (size_t index = 0; index < std::size(cases); ++index) {
    const Case& each = cases[index];
    EXPECT_EQ(aiModelFilterCategory::allCases()[index], each.category) << "chip order";
    EXPECT_EQ(aiModelFilterCategory::rawValue(each.category), each.raw);
    EXPECT_EQ(aiModelFilterCategory::fromRawValue(each.raw), each.category);
    EXPECT_EQ(aiModelFilterCategory::title(each.category, VornLanguage::en), each.english);
    EXPECT_EQ(aiModelFilterCategory::title(each.category, VornLanguage::tr), each.turkish);
  }
  // The maker's name stays itself in a language without a pack entry too.
  EXPECT_EQ(aiModelFilterCategory::title(Category::velmora, VornLanguage::ja), "Velmora");
  // A title with no entry for the language falls back to English, here "Cloud" for Japanese.
  EXPECT_EQ(aiModelFilterCategory::title(Category::cloud, VornLanguage::ja), "Cloud");
  // Raw values must match exactly: unlike search queries they are neither trimmed nor lower-cased,
  // and the empty string does not fall back to the "all" chip.
  for (const char* unknown : {"All", " all", "", "velmora ", "managed"}) {
    EXPECT_FALSE(aiModelFilterCategory::fromRawValue(unknown)) << "'" << unknown << "'";
  }
}

// A list with one row of each kind: the three managed rows, a discovered
// model, an installed and a plain local catalogue model, a hosted one.
class VornUnifiedModelRowFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VornAIModelCatalogDocument document;
    VornAIModelSpec installed = catalogModel("llama-cat", "ollama", "llama3.2", "local", 1);
    installed.displayName = "Llama 3.2";
    VornAIModelSpec local = catalogModel("qwen-cat", "ollama", "qwen2.5", "local", 2);
    local.displayName = "Qwen 2.5";
    // This flag puts qwen-cat under the reasoning chip, as the vision flag below puts gpt-cat
    // under the vision chip. Changing either alters the expected lists of CategoryGates.
    local.capabilities.reasoning = true;
    VornAIModelSpec hosted = catalogModel("gpt-cat", "openai", "gpt-4o-mini", "cloud", 3);
    hosted.displayName = "GPT-4o mini";
    hosted.vendor = "OpenAI";
    hosted.capabilities.vision = true;
    hosted.tags = {"cheap", "speedy"};
    hosted.summary = {"Hızlı", "Fast and light"};
    document.models = {installed, local, hosted};
    // The discovered llama3.2 is passed with its catalogue entry, so it yields the single row
    // llama-cat, counted as installed. phi-3 has no entry and gets a row of its own,
    // lmstudio/phi-3. The result is seven rows.
    rows = VornUnifiedCatalogBuilder::buildRows(
        document, {discovered("ollama", "llama3.2", 2'000'000'000, installed), discovered("lmstudio", "phi-3")},
        VornLanguage::en, sixteenGiB);
  }

  std::vector<std::string> matching(Category category, const std::string& query) const {
    std::vector<std::string> result;
    // Prepared once for all rows, since contains() takes the prepared text, while matches() below
    // is given the raw query.
    const std::string prepared = VornUnifiedModelRowSearchText::preparedQuery(query);
    for (const auto& row : rows) {
      const bool matches = row.matches(category, query);
      // The list's cached search text answers alike.
      EXPECT_EQ(row.passes(category) && VornUnifiedModelRowSearchText(row).contains(prepared), matches)
          << row.id << " for '" << query << "'";
      if (matches) {
        result.push_back(row.id);
      }
    }
    return result;
  }

  std::vector<VornUnifiedModelRowItem> rows;
};

TEST_F(VornUnifiedModelRowFilterTest, CategoryGates) {
  using Ids = std::vector<std::string>;
  // All three count as cloud rows too, but velmora-dovrel is absent from the reasoning list.
  const Ids managed = {"velmora/velmora-auto", "velmora/velmora-trisk", "velmora/velmora-dovrel"};
  struct Case {
    Category category;
    Ids expected;
  };
  // The order of the ids counts as well: gpt-cat comes before qwen-cat although the document lists
  // it after. Cloud and local split the seven rows into four and three, and installed is the local
  // list without qwen-cat.
  const Case cases[] = {
      {Category::all, {managed[0], managed[1], managed[2], "lmstudio/phi-3", "llama-cat", "gpt-cat", "qwen-cat"}},
      {Category::velmora, managed},
      {Category::cloud, {managed[0], managed[1], managed[2], "gpt-cat"}},
      {Category::local, {"lmstudio/phi-3", "llama-cat", "qwen-cat"}},
      {Category::installed, {"lmstudio/phi-3", "llama-cat"}},
      {Category::reasoning, {managed[0], managed[1], "qwen-cat"}},
      {Category::vision, {managed[0], managed[1], managed[2], "gpt-cat"}},
  };
  for (const Case& each : cases) {
    // The empty query matches every row, so the category alone decides.
    EXPECT_EQ(matching(each.category, ""), each.expected) << aiModelFilterCategory::rawValue(each.category);
  }
}

TEST_F(VornUnifiedModelRowFilterTest, QueriesAreTrimmedLowerCasedAndFieldBound) {
  using Ids = std::vector<std::string>;
  struct Case {
    const char* name;
    Category category;
    const char* query;
    Ids expected;
  };
  // The empty results mark the limits. "openaigpt" would match only if vendor and name were joined
  // without a break, "gpt 4o" fails on the hyphen in "GPT-4o mini", and "gpt" under local finds
  // nothing because gpt-cat is a cloud row.
  const Case cases[] = {
      {"blanks and a line break around it", Category::all, " GPT \n", {"gpt-cat"}},
      {"blanks only", Category::velmora, " \t\n", {"velmora/velmora-auto", "velmora/velmora-trisk",
                                                   "velmora/velmora-dovrel"}},
      {"only in a tag", Category::all, "SPEEDY", {"gpt-cat"}},
      {"a managed tag", Category::all, "router", {"velmora/velmora-auto"}},
      {"in the summary", Category::all, "and light", {"gpt-cat"}},
      {"the vendor", Category::all, "openai", {"gpt-cat"}},
      {"the provider id", Category::all, "lmstudio", {"lmstudio/phi-3"}},
      {"the catalogue family, last tag", Category::all, "family-qwen", {"qwen-cat"}},
      {"never across two fields", Category::all, "openaigpt", {}},
      {"inner blanks stay", Category::all, "gpt 4o", {}},
      {"the gate first", Category::local, "gpt", {}},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(matching(each.category, each.query), each.expected) << each.name;
  }
}

TEST(VornUnifiedModelRowItemTest, FieldsCompareLowerCasedAsTheyStand) {
  VornUnifiedModelRowItem row;
  row.displayName = "  ÇAĞ Model";
  row.apiModelId = "x";
  EXPECT_TRUE(row.matches(Category::all, "çağ")) << "full lower case, not ASCII only";
  EXPECT_TRUE(row.matches(Category::all, "ÇAĞ"));
  // Blanks trim down to an empty query, which matches any text.
  EXPECT_TRUE(row.matches(Category::all, "  "));
  EXPECT_TRUE(row.matches(Category::all, "  çağ model\n")) << "the query is trimmed, the field is not";
  EXPECT_FALSE(row.matches(Category::all, "y"));
}

}  // namespace
}  // namespace vorn
