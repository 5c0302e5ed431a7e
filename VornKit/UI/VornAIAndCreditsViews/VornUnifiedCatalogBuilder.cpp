/*
 * Builds the rows of the model list out of a fixed set of managed entries, the reports of local
 * servers and the catalogue. buildRows makes the managed rows first, then rows for reports without
 * a catalogue match, then catalogue rows; a shared set of lower-cased keys lets the earlier row
 * win when two have the same key. The reports are also indexed by key, so that a catalogue row can
 * be marked installed and given the reported size. The last step sorts by priority, then by name.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedCatalogBuilder.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/System/VornPhysicalMemory.h"
#include "VornKit/Utilities/SaturatingArithmetic.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <string_view>

namespace vorn::VornUnifiedCatalogBuilder {
namespace {

// An entry of the fixed managed list. The views point at string literals, so an entry owns no
// memory; context window, vision and reasoning are used only when the catalogue does not hold the
// id.
struct ManagedModel {
  std::string_view id;
  std::string_view englishName;
  std::string_view turkishName;
  bool isAutoRouter;
  int64_t contextWindow;
  bool vision;
  bool reasoning;
  std::string_view englishSummary;
  std::string_view turkishSummary;
  std::array<std::string_view, 6> tags;
  // How many leading elements of tags are filled. The rest are empty views that must not become
  // tags of a row: the second entry fills 5 of 6.
  size_t tagCount;
  int64_t priority;
};

// Priorities 0 to 2 lie below the bases 10, 20, 100 and 200 that the other rows start from. The
// ids are what managedRow looks up in the catalogue.
constexpr std::array<ManagedModel, 3> managedModels{{
    {"velmora-auto", "Velmora Auto (Smart Cost Router)", "Velmora Auto (Akıllı Maliyet Yönlendirici)", true, 200000,
     true, true,
     "Automatically routes each prompt to the best price/quality model on your shared Velmora Credits.",
     "Her istemi görev zorluğuna göre en verimli fiyat/kalite modeline otomatik yönlendirir.",
     {"velmora", "auto", "router", "smart", "credits", "recommended"}, 6, 0},
    {"velmora-trisk", "Velmora Trisk", "Velmora Trisk", false, 200000, true, true,
     "High-capability managed model for complex reasoning, coding, and multi-step agent tasks.",
     "Karmaşık akıl yürütme, kodlama ve çok adımlı ajan görevleri için üst seviye yönetilen model.",
     {"velmora", "trisk", "coding", "vision", "tools"}, 5, 1},
    {"velmora-dovrel", "Velmora Dovrel", "Velmora Dovrel", false, 128000, true, false,
     "Ultra-fast, low-cost managed model tuned for summaries, translations, email drafts, and documents.",
     "Özetleme, çeviri, e-posta taslakları ve belge iş akışları için çok hızlı ve ekonomik yönetilen model.",
     {"velmora", "dovrel", "summary", "cheap"}, 4, 2},
}};

std::string lower(std::string_view text) { return unicode::lowercased(text); }

bool equalsIgnoringCase(std::string_view left, std::string_view right) { return lower(left) == lower(right); }

VornUnifiedModelRowItem managedRow(const ManagedModel& entry, const VornAIModelCatalogDocument& document,
                                   VornLanguage language) {
  VornUnifiedModelRowItem row;
  row.id = "velmora/" + std::string(entry.id);
  row.apiModelId = std::string(entry.id);
  // Only the router's name differs between the languages; for the other entries the English name
  // serves both.
  row.displayName = entry.isAutoRouter ? vornText(entry.englishName, entry.turkishName, language)
                                       : std::string(entry.englishName);
  row.providerId = "velmora";
  row.vendor = "Velmora";
  row.isVelmoraManaged = true;
  row.isManagedAutoRouter = entry.isAutoRouter;
  row.ramFit = VornAIRamFit::cloud;
  row.summaryText = vornText(entry.englishSummary, entry.turkishSummary, language);
  for (size_t index = 0; index < entry.tagCount; ++index) {
    row.tags.emplace_back(entry.tags[index]);
  }
  row.sortPriority = entry.priority;
  // The catalogue's figures replace the built-in ones as a block, so one row never mixes flags
  // from both sources.
  if (const VornAIModelSpec* match = document.model(entry.id)) {
    row.contextWindow = match->contextWindow;
    row.supportsVision = match->capabilities.vision;
    row.supportsReasoning = match->capabilities.reasoning;
    row.supportsTools = match->capabilities.toolCalling;
    // The router sends prompts to varying models, so no single price describes it; its pricing
    // stays empty even when the catalogue has one.
    if (!entry.isAutoRouter) {
      row.pricing = match->pricing;
    }
  } else {
    row.contextWindow = entry.contextWindow;
    row.supportsVision = entry.vision;
    row.supportsReasoning = entry.reasoning;
    row.supportsTools = true;
  }
  return row;
}

// Makes the row for a report the catalogue does not know. Context window, price and RAM needs keep
// their empty defaults, and tool support and a comfortable fit are assumed rather than worked out.
VornUnifiedModelRowItem discoveredRow(const VornAIDiscoveredLocalModel& model, size_t position,
                                      VornLanguage language) {
  VornUnifiedModelRowItem row;
  row.id = model.id;
  row.apiModelId = model.apiModelId;
  row.displayName = model.displayName;
  row.providerId = model.providerId;
  const bool isOllama = model.providerId == "ollama";
  // Any provider id other than exactly "ollama" is labelled LM Studio.
  row.vendor = isOllama ? "Ollama" : "LM Studio";
  row.isLocal = true;
  row.isInstalledLocally = true;
  row.localSizeBytes = model.sizeBytes;
  row.ramFit = VornAIRamFit::comfortable;
  row.supportsTools = true;
  // The machine is no Mac here: the text names "this computer".
  row.summaryText = vornText("Installed locally on this computer (" + model.providerId + "). 100% offline.",
                             "Bu bilgisayarda yerel olarak kurulu (" + model.providerId + "). %100 çevrimdışı.",
                             language);
  row.tags = {"local", "installed", model.providerId};
  // The position is the index in the full list of reports, matched ones included, so the rows keep
  // the report order but may leave gaps: indexes 0 and 3 give 10 and 13.
  row.sortPriority = 10 + static_cast<int64_t>(position);
  if (isOllama) {
    row.ollamaTag = model.apiModelId;
  }
  return row;
}

}  // namespace

// The division is done in floating point to keep fractions: 1610612736 bytes give 1.5.
double hostRamGB(uint64_t physicalMemoryBytes) { return static_cast<double>(physicalMemoryBytes) / 1073741824.0; }

std::vector<VornUnifiedModelRowItem> buildRows(const VornAIModelCatalogDocument& document,
                                               const std::vector<VornAIDiscoveredLocalModel>& discoveredLocal,
                                               VornLanguage language) {
  return buildRows(document, discoveredLocal, language, VornPhysicalMemory::bytes());
}

std::vector<VornUnifiedModelRowItem> buildRows(const VornAIModelCatalogDocument& document,
                                               const std::vector<VornAIDiscoveredLocalModel>& discoveredLocal,
                                               VornLanguage language, uint64_t physicalMemoryBytes) {
  std::vector<VornUnifiedModelRowItem> rows;
  rows.reserve(managedModels.size() + discoveredLocal.size() + document.models.size());
  std::set<std::string, std::less<>> seen;

  for (const ManagedModel& entry : managedModels) {
    rows.push_back(managedRow(entry, document, language));
    // Both spellings are taken because a catalogue entry may carry the API id with or without the
    // prefix. Neither holds a colon, so they cannot collide with the "<provider>:<api id>" keys
    // added later.
    seen.insert(lower(entry.id));
    seen.insert("velmora/" + lower(entry.id));
  }

  // Installed copies by catalogue id and by "<provider>:<api id>" or "<api id>";
  // a later report of the same key wins.
  std::map<std::string, const VornAIDiscoveredLocalModel*, std::less<>> byCatalogId;
  std::map<std::string, const VornAIDiscoveredLocalModel*, std::less<>> byKey;
  // The maps keep pointers into discoveredLocal, so they are valid only while that vector stays
  // unchanged, as it does during this call.
  for (const VornAIDiscoveredLocalModel& model : discoveredLocal) {
    if (model.catalogMatch) {
      byCatalogId[lower(model.catalogMatch->id)] = &model;
    }
    const std::string apiKey = lower(model.apiModelId);
    byKey[lower(model.providerId) + ":" + apiKey] = &model;
    byKey[apiKey] = &model;
  }

  for (size_t position = 0; position < discoveredLocal.size(); ++position) {
    const VornAIDiscoveredLocalModel& model = discoveredLocal[position];
    // A matched report gets no row here. The catalogue loop below finds it through the maps and
    // marks the entry's own row as installed.
    if (model.catalogMatch) {
      continue;
    }
    // A failed insert means the key is taken, so one call both drops a repeat and records a new
    // key. Here the first report keeps the row, while in the maps above the last one wins.
    if (!seen.insert(lower(model.providerId) + ":" + lower(model.apiModelId)).second) {
      continue;
    }
    rows.push_back(discoveredRow(model, position, language));
  }

  const double ramGB = hostRamGB(physicalMemoryBytes);
  const auto lookUp = [](const auto& map, const std::string& key) -> const VornAIDiscoveredLocalModel* {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
  };
  for (const VornAIModelSpec& entry : document.models) {
    const bool isVelmora = equalsIgnoringCase(entry.providerId, "velmora");
    const std::string apiKey = lower(entry.apiModelId);
    // The managed rows already stand for these ids. The bare API id is compared for this provider
    // alone, so another provider's model of the same name still gets its row.
    if (isVelmora && seen.contains(apiKey)) {
      continue;
    }
    const std::string key = lower(entry.providerId) + ":" + apiKey;
    // Drops a repeated catalogue entry, and also one whose key an unmatched report took above; the
    // report's row then stays.
    if (!seen.insert(key).second) {
      continue;
    }
    // The links are tried in order: catalogue id, then provider with API id, then the Ollama tag
    // against the bare API ids. A tag "Qwen:7B" meets a reported "qwen:7b" because both sides are
    // lower-cased.
    const VornAIDiscoveredLocalModel* installed = lookUp(byCatalogId, lower(entry.id));
    if (installed == nullptr) {
      installed = lookUp(byKey, key);
    }
    if (installed == nullptr && entry.localSpecs && entry.localSpecs->ollamaTag) {
      installed = lookUp(byKey, lower(*entry.localSpecs->ollamaTag));
    }
    const bool isLocal = lower(entry.deployment) == "local";
    // A lower base sorts earlier: installed models, then hosted ones, then local ones not yet
    // installed. Sort order 5 gives 25, 105 and 205. The bands are not strict: an installed entry
    // of order 80 reaches 100, where the hosted ones begin.
    const int64_t base = installed != nullptr ? 20 : (isLocal ? 200 : 100);

    VornUnifiedModelRowItem row;
    row.id = entry.id;
    row.apiModelId = entry.apiModelId;
    row.displayName = entry.displayName;
    row.providerId = entry.providerId;
    row.vendor = entry.vendor;
    row.isVelmoraManaged = isVelmora;
    row.isLocal = isLocal;
    row.isInstalledLocally = installed != nullptr;
    row.contextWindow = entry.contextWindow;
    row.pricing = entry.pricing;
    if (entry.localSpecs) {
      row.minRamGb = entry.localSpecs->minRamGb;
      row.recommendedRamGb = entry.localSpecs->recommendedRamGb;
      row.ollamaTag = entry.localSpecs->ollamaTag;
    }
    if (installed != nullptr) {
      row.localSizeBytes = installed->sizeBytes;
    }
    row.ramFit = entry.ramFit(ramGB);
    row.supportsVision = entry.capabilities.vision;
    row.supportsReasoning = entry.capabilities.reasoning;
    row.supportsTools = entry.capabilities.toolCalling;
    row.summaryText = entry.summary.resolved(language);
    row.tags = entry.tags;
    // The search looks through the tags, so this lets a query find the model by its family.
    row.tags.push_back(entry.family);
    // A catalogue's sort order is outside data: the sum saturates instead of
    // overflowing.
    row.sortPriority = saturatingAdd(base, entry.sortOrder);
    rows.push_back(std::move(row));
  }

  // One collation key per row instead of one per comparison; names equal but
  // for case get equal keys and so keep their order.
  std::vector<std::string> keys;
  keys.reserve(rows.size());
  for (const VornUnifiedModelRowItem& row : rows) {
    keys.push_back(unicode::localizedStandardSortKey(row.displayName));
  }
  // Sorting indexes leaves the rows in place, so rows[i] and keys[i] belong together in every
  // comparison.
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t left, size_t right) {
    if (rows[left].sortPriority != rows[right].sortPriority) {
      return rows[left].sortPriority < rows[right].sortPriority;
    }
    return keys[left] < keys[right];
  });
  std::vector<VornUnifiedModelRowItem> sorted;
  sorted.reserve(rows.size());
  // The order holds each index once, so no row is moved from twice, and the moves start only after
  // the last comparison has read the rows.
  for (const size_t index : order) {
    sorted.push_back(std::move(rows[index]));
  }
  return sorted;
}

}  // namespace vorn::VornUnifiedCatalogBuilder
