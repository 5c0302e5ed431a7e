/*
 * Checks text lookup from a single pattern up to the complete store. A compiled template captures
 * the variable parts of an English text and puts them into a translation; a catalogue combines
 * exact entries with such templates; the store builds catalogues from pack files in an ordered
 * list of folders. Custom overrides come before everything else, and English is the last resort.
 * The store keeps what it has read, so tests that change a pack after a lookup must reload or
 * register a folder before the change shows.
 */
#include "VornKit/Localization/CompiledTemplate.h"
#include "VornKit/Localization/LoadedLanguageCatalog.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include "VornKit/Utilities/LzfseDecoder.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

// The result is nullopt both when the pattern is refused and when the text does not fit it, so
// cases that need to tell these apart call compile directly.
std::optional<std::string> applyPattern(std::string_view source, std::string_view target,
                                        std::string_view text) {
  const auto compiled = CompiledTemplate::compile(source, target);
  return compiled ? compiled->apply(text) : std::nullopt;
}

TEST(CompiledTemplateTest, CompilesLiteralsInPlaceholderOrder) {
  const auto compiled = CompiledTemplate::compile("Deleted {0} of {1} files", "x");
  ASSERT_TRUE(compiled);
  EXPECT_EQ(compiled->sourceLiterals(), (std::vector<std::string>{"Deleted ", " of ", " files"}));
  EXPECT_EQ(compiled->placeholderCount(), 2);
  // The weight adds up the characters of the literals: 8 for "Deleted ", 4 for " of " and 6 for "
  // files" make 18.
  EXPECT_EQ(compiled->literalWeight(), 18u);

  // "{2}" without "{1}" is literal text.
  const auto gap = CompiledTemplate::compile("a {0} b {2}", "x");
  ASSERT_TRUE(gap);
  EXPECT_EQ(gap->placeholderCount(), 1);
  EXPECT_EQ(gap->trailingLiteral(), " b {2}");

  // "{1} of {0}": "{1} of " is the leading literal.
  const auto reversed = CompiledTemplate::compile("{1} of {0}", "x");
  // Placeholders count in rising order from left to right. A "{1}" standing before "{0}" therefore
  // stays literal, and one placeholder is left.
  ASSERT_TRUE(reversed);
  EXPECT_EQ(reversed->placeholderCount(), 1);
  EXPECT_EQ(reversed->leadingLiteral(), "{1} of ");
}

// The literals must weigh at least two characters together. "a{0}" has one and is refused, while
// "ab{0}" has two and compiles; without this floor a pattern would match almost any text.
TEST(CompiledTemplateTest, RefusesPatternsWithoutPlaceholderOrLiterals) {
  EXPECT_FALSE(CompiledTemplate::compile("No placeholder", "x"));
  EXPECT_FALSE(CompiledTemplate::compile("{0}", "x"));
  EXPECT_FALSE(CompiledTemplate::compile("a{0}", "x"));
  // Weight counts user-perceived characters: "é" written with a combining
  // accent is one character.
  EXPECT_FALSE(CompiledTemplate::compile("e\xCC\x81{0}", "x"));
  EXPECT_TRUE(CompiledTemplate::compile("ab{0}", "x"));
}

// The name becomes part of the GoogleTest name, so it must be unique and free of blanks and
// punctuation. An expected nullopt means that no translation results.
struct ApplyCase {
  const char* name;
  const char* source;
  const char* target;
  const char* text;
  std::optional<std::string> expected;
};

class CompiledTemplateApplyTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(CompiledTemplateApplyTest, Applies) {
  const ApplyCase& c = GetParam();
  EXPECT_EQ(applyPattern(c.source, c.target, c.text), c.expected);
}

// In "leftmostInner" the first " of " ends {0} at "3", and the suffix " files" leaves "5 of 7" for
// {1}. An empty capture is no match. Nor are touching placeholders, since nothing says where "XY"
// should be split. In the last case the three captures are themselves placeholder texts, and each
// appears once in the result, in the order {2}, {1}, {0}.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompiledTemplateApplyTest,
    ::testing::Values(
        ApplyCase{"one", "Deleted {0} files", "{0} Dateien gelöscht", "Deleted 12 files",
                  "12 Dateien gelöscht"},
        ApplyCase{"emptyCapture", "Deleted {0} files", "{0} Dateien gelöscht", "Deleted  files",
                  std::nullopt},
        ApplyCase{"leftmostInner", "{0} of {1} files", "{1}/{0}", "3 of 5 of 7 files", "5 of 7/3"},
        ApplyCase{"touchingPlaceholders", "ab{0}{1}cd", "x", "abXYcd", std::nullopt},
        ApplyCase{"prefixMismatch", "Deleted {0} files", "x", "Removed 3 files", std::nullopt},
        ApplyCase{"suffixMismatch", "Deleted {0} files", "x", "Deleted 3 folders", std::nullopt},
        ApplyCase{"extraTargetPlaceholderStays", "Deleted {0} files", "{0} {1}", "Deleted 3 files",
                  "3 {1}"},
        ApplyCase{"repeatedPlaceholder", "Hello {0}!", "{0}, {0}!", "Hello Ada!", "Ada, Ada!"},
        ApplyCase{"literalBraces", "{1} of {0}", "[{0}]", "{1} of 9", "[9]"},
        ApplyCase{"tooShort", "ab{0}", "x", "ab", std::nullopt},
        // Captured text is inserted as it is, never searched for placeholders again.
        ApplyCase{"capturedPlaceholderStays", "Move {0} to {1}", "{0} nach {1} verschoben",
                  "Move report{1}.txt to Archive", "report{1}.txt nach Archive verschoben"},
        ApplyCase{"capturedPlaceholdersDoNotMultiply", "a {0} b {1} c {2}", "{2}{1}{0}",
                  "a {1}{2} b {2}{2} c {0}{1}", "{0}{1}{2}{2}{1}{2}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lookup tries the key, then the English text, then the templates. "Help" has no exact entry, so
// "Hel{0}" captures "p" and yields "H-p".
TEST(LoadedLanguageCatalogTest, ExactEntriesBeforeTemplatesAndKeyBeforeText) {
  const LoadedLanguageCatalog catalog({{"greeting.key", "Hallo (key)"}, {"Hello", "Hallo"}},
                                      {{"Hel{0}", "H-{0}"}});
  EXPECT_EQ(catalog.lookup("greeting.key", "Hello"), "Hallo (key)");
  EXPECT_EQ(catalog.lookup("missing.key", "Hello"), "Hallo");
  EXPECT_EQ(catalog.lookup(std::nullopt, "Help"), "H-p");
  EXPECT_EQ(catalog.lookup(std::nullopt, "Nothing"), std::nullopt);
}

// A template is filed under up to three characters of its leading literal, "Del" or "ab" here.
// Without a leading literal, the end of the trailing one is used, "les" for " files". "{0}: {1}"
// has neither and "x{0}y" has a single character on each side, so both are left out.
TEST(LoadedLanguageCatalogTest, FilesTemplatesByPrefixElseSuffix) {
  const LoadedLanguageCatalog catalog({}, {{"{0} of {1} files", "t1"},
                                           {"Deleted {0} files", "t2"},
                                           {"ab{0}", "t3"},
                                           {"{0}: {1}", "never"},
                                           {"x{0}y", "never"}});
  EXPECT_TRUE(catalog.byPrefix().contains("Del"));
  EXPECT_TRUE(catalog.byPrefix().contains("ab"));
  EXPECT_TRUE(catalog.bySuffix().contains("les"));
  size_t total = 0;
  for (const auto* index : {&catalog.byPrefix(), &catalog.bySuffix()}) {
    for (const auto& [bucket, list] : *index) {
      total += list.size();
    }
  }
  // Five templates went in and three are filed. Summing over both indexes also shows that none of
  // them is filed twice.
  EXPECT_EQ(total, 3u);
  // The text would fit "{0}: {1}", but a template outside the buckets is never tried.
  EXPECT_EQ(catalog.lookup(std::nullopt, "a: b"), std::nullopt);
}

// Both templates share the bucket "Del", with weights of 4 and 10. Trying the heavier first
// matters: the light one would also accept "Del 3 files" and capture "3 files". "Del 3" lacks the
// suffix and falls through to the light one.
TEST(LoadedLanguageCatalogTest, HeavierTemplateWinsWithinBucket) {
  const LoadedLanguageCatalog catalog({}, {{"Del {0}", "light {0}"}, {"Del {0} files", "heavy {0}"}});
  EXPECT_EQ(catalog.lookup(std::nullopt, "Del 3 files"), "heavy 3");
  EXPECT_EQ(catalog.lookup(std::nullopt, "Del 3"), "light 3");
}

TEST(LoadedLanguageCatalogTest, BucketOrderBeatsWeight) {
  // Three-character prefix bucket "Abc" before two-character bucket "Ab",
  // and any prefix before any suffix, whatever the weights.
  const LoadedLanguageCatalog catalog({}, {{"Ab{0} with a long suffix", "two"},
                                           {"Abc{0}", "three"},
                                           {"{0} suffix", "suffix"}});
  // All three templates fit this text. "Abc{0}" wins with a weight of 3 against 21 for the "Ab"
  // template, because its bucket has the longer prefix.
  EXPECT_EQ(catalog.lookup(std::nullopt, "Abcd with a long suffix"), "three");
  EXPECT_EQ(catalog.lookup(std::nullopt, "AbX with a long suffix"), "two");
  EXPECT_EQ(catalog.lookup(std::nullopt, "Zz suffix"), "suffix");
  // Texts of one or two characters are never matched by a template.
  const LoadedLanguageCatalog shortOnes({}, {{"a{0}b", "x"}, {"ab{0}", "y"}});
  EXPECT_EQ(shortOnes.lookup(std::nullopt, "ab"), std::nullopt);
}

// Sets up a store with two folders, the first taking precedence. The folders are declared before
// the store because their paths go into its constructor.
class LocalizationStoreTest : public ::testing::Test {
 protected:
  TemporaryFolder better_;
  TemporaryFolder worse_;
  VornLocalizationStore store_{{better_.path(), worse_.path()}};

  // The Turkish literal is a fixed "TR", so a German lookup that wrongly fell back to Turkish
  // would show up in the result.
  std::string de(std::string_view en) { return store_.resolve(std::nullopt, en, "TR", VornLanguage::de); }
};

// Packs for these two languages are planted to show that they are ignored: the caller's own
// literals decide, and an empty Turkish literal gives the English one.
TEST_F(LocalizationStoreTest, EnglishAndTurkishComeFromLiterals) {
  better_.writeFile("tr.json", R"j({"Hello": "from a pack"})j");
  better_.writeFile("en.json", R"j({"Hello": "from a pack"})j");
  EXPECT_EQ(store_.resolve(std::nullopt, "Hello", "Merhaba", VornLanguage::tr), "Merhaba");
  EXPECT_EQ(store_.resolve(std::nullopt, "Hello", "", VornLanguage::tr), "Hello");
  EXPECT_EQ(store_.resolve(std::nullopt, "Hello", "Merhaba", VornLanguage::en), "Hello");
}

TEST_F(LocalizationStoreTest, MissingPackOrEntryShowsEnglish) {
  EXPECT_EQ(de("Hello"), "Hello");
  better_.writeFile("de.json", R"j({"Other": "Andere"})j");
  // The first lookup has already remembered that there is no German pack, so the new file needs a
  // reload to be seen.
  store_.reloadCatalogs();
  EXPECT_EQ(de("Hello"), "Hello");
  EXPECT_EQ(de("Other"), "Andere");
}

// Folders are merged entry by entry, so a pack in the first folder does not hide the rest of the
// one behind it. The two packs also use different forms, one with "strings" and "templates" and
// one as a flat map.
TEST_F(LocalizationStoreTest, BetterFolderWinsEntryByEntry) {
  better_.writeFile("de.json", R"j({"strings": {"Shared": "better"}, "templates": {}})j");
  worse_.writeFile("de.json", R"j({"Shared": "worse", "OnlyWorse": "from worse"})j");
  EXPECT_EQ(de("Shared"), "better");
  EXPECT_EQ(de("OnlyWorse"), "from worse");
}

// European Portuguese takes its own entry first, then the Brazilian one, then English. French gets
// nothing from the Brazilian pack, so "Close" stays English there.
TEST_F(LocalizationStoreTest, ParentLanguageFillsGaps) {
  better_.writeFile("pt-BR.json", R"j({"Open": "Abrir (BR)", "Close": "Fechar (BR)"})j");
  better_.writeFile("pt-PT.json", R"j({"Open": "Abrir (PT)"})j");
  EXPECT_EQ(store_.resolve(std::nullopt, "Open", "", VornLanguage::ptPT), "Abrir (PT)");
  EXPECT_EQ(store_.resolve(std::nullopt, "Close", "", VornLanguage::ptPT), "Fechar (BR)");
  better_.writeFile("fr.json", R"j({"Open": "Ouvrir"})j");
  EXPECT_EQ(store_.resolve(std::nullopt, "Close", "", VornLanguage::fr), "Close");
}

// Which languages the interface can offer: those with texts. A pack with
// only empty values or none at all gives none; a child language has texts
// through its parent's pack.
TEST_F(LocalizationStoreTest, OnlyLanguagesWithAPackOfTextsHaveTexts) {
  better_.writeFile("de.json", R"j({"Hello": "Hallo"})j");
  better_.writeFile("fr.json", R"j({"Hello": ""})j");
  better_.writeFile("it.json", R"j({"strings": {}, "isRTL": false})j");
  worse_.writeFile("pt-BR.json", R"j({"Open": "Abrir"})j");
  std::vector<VornLanguage> withTexts;
  for (const VornLanguage language : VornLanguage::allCases()) {
    if (store_.hasTexts(language)) {
      withTexts.push_back(language);
    }
  }
  // English and Turkish appear without any pack because their texts are literals in the code. ptPT
  // appears through the pack for pt-BR, and the list keeps the order of allCases.
  EXPECT_EQ(withTexts, (std::vector<VornLanguage>{VornLanguage::de, VornLanguage::en, VornLanguage::ptBR,
                                                  VornLanguage::ptPT, VornLanguage::tr}));
  // A pack added later counts once the catalogues are read again.
  better_.writeFile("uk.json", R"j({"Hello": "Привіт"})j");
  EXPECT_FALSE(store_.hasTexts(VornLanguage::uk));
  store_.reloadCatalogs();
  EXPECT_TRUE(store_.hasTexts(VornLanguage::uk));
}

// A compressed pack that cannot be decoded must not hide the plain pack beside it in the same
// folder.
TEST_F(LocalizationStoreTest, DamagedCompressedPackFallsBackToPlainOne) {
  better_.writeFile("de.json.lzfse", "bvx2 not a real stream");
  better_.writeFile("de.json", R"j({"Hello": "Hallo"})j");
  EXPECT_EQ(de("Hello"), "Hallo");
}

// Pack folders are writable by the user: a pack that is a FIFO (which would
// block the first lookup for ever) or is far larger than any real pack counts
// as damaged, and the next folder's pack is used.
TEST_F(LocalizationStoreTest, PackThatIsNoRegularFileOrTooLargeIsSkipped) {
  // This is an ASSERT because without the FIFO the lookup would find no pack in the first folder
  // and the test would pass without testing anything.
  ASSERT_EQ(::mkfifo((better_ / "de.json").c_str(), 0600), 0);
  worse_.writeFile("de.json", R"j({"Hello": "Hallo"})j");
  EXPECT_EQ(de("Hello"), "Hallo");

  // The FIFO has to go before the next write, as opening it for writing would block while nobody
  // reads from it.
  std::filesystem::remove(better_ / "de.json");
  better_.writeFile("de.json", R"j({"Hello": "from a huge pack"})j");
  // The file is grown to one byte over the limit, the smallest size that must be refused.
  std::filesystem::resize_file(better_ / "de.json", lzfse::maximumDecodedSize + 1);
  store_.reloadCatalogs();
  EXPECT_EQ(de("Hello"), "Hallo");
}

TEST_F(LocalizationStoreTest, EmptyPackObjectIsReadAsFlatMap) {
  // Neither strings nor templates: read as Form 2, where "code" is just a key.
  better_.writeFile("de.json", R"j({"code": "de", "nativeName": "Deutsch"})j");
  EXPECT_EQ(de("code"), "de");
  // An object with a non-string value is neither form and contributes nothing.
  better_.writeFile("fr.json", R"j({"strings": {}, "isRTL": false})j");
  EXPECT_EQ(store_.resolve(std::nullopt, "isRTL", "", VornLanguage::fr), "isRTL");
}

// An empty value counts as a missing entry, so the search goes on to the next folder instead of
// showing a blank text.
TEST_F(LocalizationStoreTest, EmptyValuesAreIgnored) {
  better_.writeFile("de.json", R"j({"Hello": ""})j");
  worse_.writeFile("de.json", R"j({"Hello": "Hallo"})j");
  EXPECT_EQ(de("Hello"), "Hallo");
}

TEST_F(LocalizationStoreTest, TemplatesTranslatePatterns) {
  better_.writeFile("de.json",
                    R"j({"templates": {"Deleted {0} files": "{0} Dateien gelöscht"}})j");
  EXPECT_EQ(de("Deleted 12 files"), "12 Dateien gelöscht");
  // With nothing between the two blanks the capture would be empty, so the template does not apply
  // and the English text comes back unchanged.
  EXPECT_EQ(de("Deleted  files"), "Deleted  files");
}

// Overrides are consulted before the literals, so they reach even English and Turkish, which
// ignore ordinary packs. An empty override is skipped, and clearing the custom pack brings the
// literals back.
TEST_F(LocalizationStoreTest, OverridesWinInEveryLanguage) {
  const auto pack = better_.writeFile("custom.json", R"j({"Hello": "Howdy", "Empty": ""})j");
  store_.loadJSONPack(pack);
  for (const VornLanguage language : {VornLanguage(VornLanguage::en), VornLanguage(VornLanguage::tr),
                                      VornLanguage(VornLanguage::de)}) {
    EXPECT_EQ(store_.resolve(std::nullopt, "Hello", "Merhaba", language), "Howdy");
  }
  EXPECT_EQ(store_.resolve(std::nullopt, "Empty", "Boş", VornLanguage::tr), "Boş");
  store_.clearCustomPack();
  EXPECT_EQ(store_.resolve(std::nullopt, "Hello", "Merhaba", VornLanguage::tr), "Merhaba");
}

// An override for the key beats one for the English text; the text is used when the key has no
// entry, as with "other.key".
TEST_F(LocalizationStoreTest, OverrideByKeyBeforeText) {
  const auto pack = better_.writeFile(
      "custom.json", R"j({"strings": {"hello.key": "By key", "Hello": "By text"}})j");
  store_.loadJSONPack(pack);
  EXPECT_EQ(store_.resolve("hello.key", "Hello", "", VornLanguage::en), "By key");
  EXPECT_EQ(store_.resolve("other.key", "Hello", "", VornLanguage::en), "By text");
}

// Content that cannot be read as a pack throws VornLocalizationPackError, while a missing file
// throws std::system_error. A failed load leaves the earlier overrides in place, so "Howdy"
// survives all three.
TEST_F(LocalizationStoreTest, BadCustomPackThrowsAndKeepsOverrides) {
  store_.loadJSONPack(better_.writeFile("good.json", R"j({"Hello": "Howdy"})j"));
  EXPECT_THROW(store_.loadJSONPack(better_.writeFile("bad.json", "[1, 2")), VornLocalizationPackError);
  EXPECT_THROW(store_.loadJSONPack(better_.path() / "missing.json"), std::system_error);
  EXPECT_THROW(store_.loadJSONPack(better_.writeFile("bad.json.LZFSE", "junk")),
               VornLocalizationPackError);
  EXPECT_EQ(store_.resolve(std::nullopt, "Hello", "", VornLanguage::en), "Howdy");
}

// A lookup does not notice that a pack has changed on disk; "Hallo" stays until reloadCatalogs
// empties the cache.
TEST_F(LocalizationStoreTest, CacheIsKeptUntilEmptied) {
  better_.writeFile("de.json", R"j({"Hello": "Hallo"})j");
  EXPECT_EQ(de("Hello"), "Hallo");
  better_.writeFile("de.json", R"j({"Hello": "Servus"})j");
  EXPECT_EQ(de("Hello"), "Hallo");
  store_.reloadCatalogs();
  EXPECT_EQ(de("Hello"), "Servus");
}

TEST_F(LocalizationStoreTest, RegisteringFoldersPutsNewestFirstAndEmptiesCache) {
  TemporaryFolder newest;
  newest.writeFile("de.json", R"j({"Hello": "Moin"})j");
  better_.writeFile("de.json", R"j({"Hello": "Hallo"})j");
  EXPECT_EQ(de("Hello"), "Hallo");
  // The new folder goes ahead of those given to the constructor, and no separate reload is needed
  // for its texts to show.
  store_.registerSearchDirectory(newest.path());
  EXPECT_EQ(de("Hello"), "Moin");

  const auto before = store_.candidateDirectories();
  better_.writeFile("de.json", R"j({"Hello": "Hallo", "Bye": "Tschüss"})j");
  // Registering a known folder again leaves its place in the list alone but still empties the
  // cache, which is how "Bye" becomes visible.
  store_.registerSearchDirectory(better_.path());
  EXPECT_EQ(store_.candidateDirectories(), before);
  EXPECT_EQ(de("Bye"), "Tschüss");
}

TEST_F(LocalizationStoreTest, CandidateFoldersInPrecedenceOrder) {
  const auto folders = store_.candidateDirectories();
  // Five is the least that the checks below need: two folders from the constructor, the custom
  // packs folder and the last two. Those two are addressed from the end, so further folders may
  // stand in between.
  ASSERT_GE(folders.size(), 5u);
  EXPECT_EQ(folders[0], better_.path());
  EXPECT_EQ(folders[1], worse_.path());
  EXPECT_EQ(folders[2], VornLocalizationStore::customLanguagePacksDirectory());
  EXPECT_EQ(folders[folders.size() - 2], VornLocalizationStore::sharedSuiteLocalizationsDirectory());
  EXPECT_EQ(folders.back().filename(), "Localizations");
  // The custom packs folder lies directly inside the shared one but is searched earlier, so a
  // user's pack takes precedence over a shared one.
  EXPECT_EQ(VornLocalizationStore::customLanguagePacksDirectory().parent_path(),
            VornLocalizationStore::sharedSuiteLocalizationsDirectory());
}

// The pack is written to a scratch folder that the store does not search and then copied, so the
// text can only have come from the shared folder.
TEST_F(LocalizationStoreTest, SharedSuiteFolderIsSearched) {
  TemporaryFolder scratch;
  const auto shared = VornLocalizationStore::sharedSuiteLocalizationsDirectory();
  std::filesystem::create_directories(shared);
  std::filesystem::copy_file(scratch.writeFile("it.json", R"j({"Hello": "Ciao"})j"), shared / "it.json");
  EXPECT_EQ(store_.resolve(std::nullopt, "Hello", "", VornLanguage::it), "Ciao");
  // The shared folder is not a temporary one of this test, so the pack is removed by hand. If it
  // stayed, other tests could find it, and copy_file would throw on the next run because the
  // target exists.
  std::filesystem::remove(shared / "it.json");
}

}  // namespace
}  // namespace vorn
