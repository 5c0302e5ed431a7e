/*
 * Turns a model row, the chat configuration and the catalogue document into display texts, toned
 * chips and a new configuration, keeping no state between calls. detailChips draws on contextText,
 * priceText and memoryChip, while nameChips makes the marks beside the name. applyModelSelection
 * and isRowSelected belong together: the first writes an API model id, a row id or an Ollama tag,
 * and the second accepts those same three, so that a chosen row is found again. A new form of id
 * written by the one has to be known to the other.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogPresenter.h"

#include "VornKit/Cloud/VornAI/VornAIEndpoints.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsUIFormatter.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <cmath>
#include <limits>

namespace vorn::VornModelCatalogPresenter {
namespace {

std::string lower(std::string_view text) { return unicode::lowercased(text); }

bool equalsIgnoringCase(std::string_view left, std::string_view right) { return lower(left) == lower(right); }

// Returns a part of the caller's text without copying it, so that text has to outlive the result.
// Slashes go from both ends: "/v1/" becomes "v1", and "///" becomes empty.
std::string_view trimmedSlashes(std::string_view text) {
  while (!text.empty() && text.front() == '/') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == '/') {
    text.remove_suffix(1);
  }
  return text;
}

// Within 0.05 of a whole number (halves away from zero for the test).
bool nearlyWhole(double value, double tolerance) { return std::fabs(value - std::round(value)) < tolerance; }

// The switch has no default, so a compiler can warn when a fit is added without a tone; the return
// after it serves values outside the enumerators.
VornChipTone fitTone(VornAIRamFit fit) {
  switch (fit) {
    case VornAIRamFit::comfortable:
      return VornChipTone::success;
    case VornAIRamFit::tight:
      return VornChipTone::warning;
    case VornAIRamFit::exceeds:
      return VornChipTone::danger;
    case VornAIRamFit::cloud:
      return VornChipTone::textSecondary;
  }
  return VornChipTone::textSecondary;
}

}  // namespace

std::string contextText(int64_t tokens) {
  if (tokens < 1) {
    return {};
  }
  if (tokens < 1000) {
    return number::integer(tokens) + " ctx";
  }
  if (tokens < 1'000'000) {
    // The division cuts instead of rounding: 131,072 tokens give "131K ctx" and 999,999 give "999K
    // ctx", so this branch cannot reach "1000K ctx".
    return number::integer(tokens / 1000) + "K ctx";
  }
  const double millions = static_cast<double>(tokens) / 1'000'000.0;
  // Lets a power of two read as a whole million: 1,048,576 tokens are 1.048576 million, less than
  // 0.05 from 1, and give "1M ctx". 2,097,152 tokens are about 0.097 from 2 and go on to one
  // decimal, "2.1M ctx".
  if (nearlyWhole(millions, 0.05)) {
    return number::integer(static_cast<int64_t>(std::round(millions))) + "M ctx";
  }
  return number::fixed(millions, 1) + "M ctx";
}

std::string bytesText(int64_t bytes, VornLanguage language) { return VornCreditsUIFormatter::formatBytes(bytes, language); }

std::string priceText(const VornUnifiedModelRowItem& row, VornLanguage language) {
  // The order of the tests decides: a local row is free whatever pricing it carries, and the auto
  // router is named before its pricing is looked at.
  if (row.isLocal) {
    return vornText("Free · Local", "Ücretsiz · Yerel", language);
  }
  if (row.isManagedAutoRouter) {
    return vornText("Auto · Credits", "Otomatik · Kredi", language);
  }
  if (row.pricing) {
    // A missing side counts as zero, so pricing with neither side filled in reads as "Free". A row
    // with no pricing at all gets the last text instead.
    const double input = row.pricing->inputPer1M.value_or(0);
    const double output = row.pricing->outputPer1M.value_or(0);
    if (input == 0 && output == 0) {
      return vornText("Free", "Ücretsiz", language);
    }
    return "$" + number::significant(input, 2) + "/$" + number::significant(output, 2) + " / 1M";
  }
  return vornText("Credits / BYO", "Kredi / API", language);
}

std::optional<VornModelChip> memoryChip(const VornUnifiedModelRowItem& row, VornLanguage language) {
  // A stated memory need wins over the size on disk. NaN fails this comparison and falls through
  // to the size, while an infinite need passes it and ends without a chip, the size not being
  // tried.
  if (row.minRamGb && *row.minRamGb > 0) {
    // The limit tested next lies just under the int64_t maximum of about 9.223e18, because
    // converting a double outside that range is undefined.
    const double rounded = std::round(*row.minRamGb);
    // Beyond what a whole number holds (or infinite): no chip.
    if (!(rounded < 9.2e18)) {
      return std::nullopt;
    }
    return VornModelChip{number::integer(static_cast<int64_t>(rounded)) + "+ GB RAM", fitTone(row.ramFit)};
  }
  if (row.localSizeBytes && *row.localSizeBytes >= 1) {
    return VornModelChip{bytesText(*row.localSizeBytes, language), VornChipTone::success};
  }
  return std::nullopt;
}

std::vector<VornModelChip> nameChips(const VornUnifiedModelRowItem& row, VornLanguage language) {
  std::vector<VornModelChip> chips;
  if (row.isManagedAutoRouter) {
    chips.push_back({vornText("Recommended", "Önerilen", language), VornChipTone::accent});
  }
  if (row.isInstalledLocally) {
    chips.push_back({vornText("Installed", "Yüklü", language), VornChipTone::success});
  }
  return chips;
}

std::vector<VornModelChip> detailChips(const VornUnifiedModelRowItem& row, VornLanguage language) {
  std::vector<VornModelChip> chips;
  if (std::string context = contextText(row.contextWindow); !context.empty()) {
    chips.push_back({std::move(context), VornChipTone::textSecondary});
  }
  // Added without a condition, so the result is never empty. The success tone follows isLocal and
  // not the text: a hosted row priced at zero says "Free" in the secondary tone.
  chips.push_back({priceText(row, language), row.isLocal ? VornChipTone::success : VornChipTone::textSecondary});
  if (auto memory = memoryChip(row, language)) {
    chips.push_back(std::move(*memory));
  }
  if (row.supportsReasoning) {
    chips.push_back({vornText("Reasoning", "Akıl Yürütme", language), VornChipTone::accent});
  }
  if (row.supportsVision) {
    chips.push_back({vornText("Vision", "Görsel", language), VornChipTone::textSecondary});
  }
  if (row.supportsTools) {
    chips.push_back({vornText("Tools", "Araç", language), VornChipTone::textSecondary});
  }
  return chips;
}

bool isRowSelected(const VornUnifiedModelRowItem& row, const VornAIConfig& config) {
  // Only the configured model is trimmed; the row's ids are taken as they are apart from case.
  // More than one row can match, for instance two that share an API model id.
  const std::string current = lower(unicode::trimmingWhitespace(config.model));
  return current == lower(row.apiModelId) || current == lower(row.id) ||
         (row.ollamaTag && current == lower(*row.ollamaTag));
}

VornAIConfig applyModelSelection(const VornUnifiedModelRowItem& row, const VornAIConfig& current,
                                 const VornAIModelCatalogDocument& document, std::string_view gatewayBase) {
  const std::string creditsEndpoint = std::string(gatewayBase) + std::string(aiEndpoints::creditsChatPath);
  // Settled before the other cases, so a managed row goes to credits whatever provider is
  // configured, even if the row is also marked local.
  if (row.isVelmoraManaged) {
    return {VornAIProvider::velmoraCredits, creditsEndpoint, row.apiModelId};
  }
  // Null when the document has no entry for this provider, so each use below tests it first.
  const VornAIProviderSpec* providerEntry = document.provider(row.providerId);
  if (row.isLocal) {
    if (equalsIgnoringCase(row.providerId, "ollama")) {
      return {VornAIProvider::ollamaLocal, std::string(aiEndpoints::ollamaChatURL),
              row.ollamaTag.value_or(row.apiModelId)};
    }
    // Both arms are views, so no temporary string is made that would die at the end of this
    // statement. With the slashes trimmed, a base ending in "/v1/" and the path
    // "/chat/completions" join as "/v1/chat/completions"; a chatPath therefore has to bring its
    // own leading slash.
    const std::string_view base = trimmedSlashes(providerEntry != nullptr ? std::string_view(providerEntry->defaultBaseUrl)
                                                                 : aiEndpoints::lmStudioBaseURL);
    const std::string path = providerEntry != nullptr ? providerEntry->chatPath : std::string("/chat/completions");
    return {VornAIProvider::openAI, std::string(base) + path, row.apiModelId};
  }
  // While credits are the configured provider, a hosted row stays on credits, and its own id is
  // written instead of the API model id that the direct providers get.
  if (current.provider == VornAIProvider::velmoraCredits) {
    return {VornAIProvider::velmoraCredits, creditsEndpoint, row.id};
  }
  if (providerEntry != nullptr && providerEntry->apiFormat == "openai-compatible") {
    return {VornAIProvider::openAI, std::string(trimmedSlashes(providerEntry->defaultBaseUrl)) + providerEntry->chatPath,
            row.apiModelId};
  }
  return {VornAIProvider::openAI, std::string(aiEndpoints::openAIChatURL), row.apiModelId};
}

VornAIConfig applyModelSelection(const VornUnifiedModelRowItem& row, const VornAIConfig& current,
                                 const VornAIModelCatalogDocument& document) {
  // A temporary address would live until this call ends, and the other form copies it into a
  // string of its own, so the returned configuration does not refer to it.
  return applyModelSelection(row, current, document, VornCreditsAccountManager::resolvedGatewayURL(std::nullopt));
}

std::string title(VornLanguage language) {
  return vornText("Velmora AI Model Catalog", "Velmora AI Model Kataloğu", language);
}

std::string headerSubtitle(std::string_view catalogVersion, size_t rowCount, size_t discoveredCount,
                           VornLanguage language) {
  // The noun depends on the count and has one Turkish form, since Turkish keeps the singular after
  // a number. The closing words stay the same for any count.
  return std::string(catalogVersion) + " · " + vornGroupedCount(static_cast<int64_t>(rowCount), language) + " " +
         vornCountNoun(static_cast<int64_t>(rowCount), "model", "models", "model", language) + " · " +
         vornGroupedCount(static_cast<int64_t>(discoveredCount), language) + " " +
         vornText("local installed", "yerel yüklü", language);
}

std::string updateButtonText(VornLanguage language) {
  return vornText("Update Catalog", "Kataloğu Güncelle", language);
}

std::string unreachableText(VornLanguage language) {
  return vornText("Could not reach the model catalog; the current catalog stays in use.",
                  "Model kataloğuna ulaşılamadı; mevcut katalog kullanılmaya devam ediyor.", language);
}

std::string searchPlaceholder(VornLanguage language) {
  return vornText("Search models (velmora-auto, Claude, GPT, Gemini, Qwen, Llama…)",
                  "Model ara (velmora-auto, Claude, GPT, Gemini, Qwen, Llama…)", language);
}

std::string clearSearchText(VornLanguage language) { return vornText("Clear search", "Aramayı temizle", language); }

std::string emptyListText(VornLanguage language) {
  return vornText("No models match this filter.", "Bu filtreyle eşleşen model bulunamadı.", language);
}

std::string overrideHeading(VornLanguage language) {
  return vornText("Manual Endpoint & Model Override", "Manuel Uç Nokta & Model Ayarı", language);
}

std::string endpointCaption(VornLanguage language) { return vornText("Endpoint", "Uç Nokta", language); }

std::string modelCaption(VornLanguage language) { return vornText("Model ID", "Model Kimliği", language); }

std::string modelPlaceholder(VornAIProvider provider) { return std::string(aiProvider::defaultModel(provider)); }

}  // namespace vorn::VornModelCatalogPresenter
