// Text resolution on the path of every view refresh: English and Turkish
// literals, and a pack language whose catalogue holds 2,000 templates and
// 2,000 exact strings (exact hit, template hit, and a miss that falls back to
// English).

#include "VornKit/Localization/LoadedLanguageCatalog.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace {

// Times how a localization store resolves texts and loads a pack. A generated German pack is
// written to a temporary folder, and one store over that folder is shared by the lookup
// benchmarks, which differ in the language and text they pass. The load benchmark instead builds
// its own folder and a new store in each iteration.
constexpr int templateCount = 2000;

// The length is 3 plus a remainder from 0 to 5, so words have 3 to 8 lowercase letters.
std::string word(std::mt19937& generator) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz";
  std::string text;
  const int length = 3 + static_cast<int>(generator() % 6);
  for (int index = 0; index < length; ++index) {
    text.push_back(letters[generator() % 26]);
  }
  return text;
}

// A pack with patterns like "Scanned {0} items in {1}" spread over many
// prefix and suffix buckets.
nlohmann::json makePack() {
  // The fixed seed gives the same pack in every run, which keeps timings comparable.
  std::mt19937 generator(7);
  nlohmann::json templates = nlohmann::json::object();
  nlohmann::json strings = nlohmann::json::object();
  for (int index = 0; index < templateCount; ++index) {
    const std::string a = word(generator), b = word(generator), c = word(generator);
    // Every third template starts with a placeholder and has only a literal ending, made unique by
    // the index. The others have literal text at both ends, and their translation swaps the
    // placeholders, so the values must be reordered.
    if (index % 3 == 0) {
      templates["{0} " + a + " " + b + " " + std::to_string(index)] = "{0} translated " + std::to_string(index);
    } else {
      templates[a + " {0} " + b + " {1} " + c] = "{1} / {0} translated " + std::to_string(index);
    }
    // The exact-hit benchmark asks for number 1234, so templateCount must stay above that.
    strings["Exact text number " + std::to_string(index)] = "Genauer Text " + std::to_string(index);
  }
  // The template benchmark's text fits this pattern with {0} as "1,204" and {1} as "Downloads".
  // The generated patterns cannot match it, since they begin with a lowercase word or end in a
  // number.
  templates["Deleted {0} files from {1}"] = "{0} Dateien aus {1} gelöscht";
  return {{"strings", strings}, {"templates", templates}};
}

// Owns a temporary folder with one pack file and deletes the folder with its contents on
// destruction, so a store reading from it should not outlive it.
class PackFolder {
 public:
  PackFolder() {
    std::string pattern = "/tmp/sorvik-bench-packs-XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the pattern is a mutable string.
    path_ = ::mkdtemp(pattern.data());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a store can read it.
    std::ofstream(path_ / "de.json") << makePack().dump();
  }
  ~PackFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

vorn::VornLocalizationStore& benchmarkStore() {
  // Declared before the store so that it is destroyed after it; statics are torn down in reverse
  // order.
  static PackFolder folder;
  static vorn::VornLocalizationStore store({folder.path()});
  store.preloadIfNeeded(vorn::VornLanguage::de);
  return store;
}

void BM_TextEnglish(benchmark::State& state) {
  auto& store = benchmarkStore();
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.resolve(std::nullopt, "Move to Trash", "Çöp Kutusuna Taşı",
                                           vorn::VornLanguage::en));
  }
}
BENCHMARK(BM_TextEnglish);

void BM_TextTurkish(benchmark::State& state) {
  auto& store = benchmarkStore();
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.resolve(std::nullopt, "Move to Trash", "Çöp Kutusuna Taşı",
                                           vorn::VornLanguage::tr));
  }
}
BENCHMARK(BM_TextTurkish);

void BM_TextPackExact(benchmark::State& state) {
  auto& store = benchmarkStore();
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.resolve(std::nullopt, "Exact text number 1234", "", vorn::VornLanguage::de));
  }
}
BENCHMARK(BM_TextPackExact);

void BM_TextPackTemplate(benchmark::State& state) {
  auto& store = benchmarkStore();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        store.resolve(std::nullopt, "Deleted 1,204 files from Downloads", "", vorn::VornLanguage::de));
  }
}
BENCHMARK(BM_TextPackTemplate);

void BM_TextPackMiss(benchmark::State& state) {
  auto& store = benchmarkStore();
  for (auto _ : state) {
    // The capital "A" rules out the templates that open with a lowercase word, and the missing
    // number at the end rules out those that open with a placeholder.
    benchmark::DoNotOptimize(
        store.resolve(std::nullopt, "A text that no pack translates", "", vorn::VornLanguage::de));
  }
}
BENCHMARK(BM_TextPackMiss);

void BM_CatalogLoad(benchmark::State& state) {
  PackFolder folder;
  for (auto _ : state) {
    // A store that already held the language could skip the load, so each iteration starts with a
    // new one; writing the pack stays outside the timing.
    vorn::VornLocalizationStore store({folder.path()});
    store.preloadIfNeeded(vorn::VornLanguage::de);
  }
}
BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond);

}  // namespace
