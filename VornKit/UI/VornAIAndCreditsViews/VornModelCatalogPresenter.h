#pragma once
// What the model catalogue section shows and does, as pure functions: the
// texts of its header, search, list and override fields, the chips of a
// row (context window, price, memory, capabilities) with their tones, which
// rows count as the configured model, and the chat configuration that
// choosing a row writes. Numbers are written the same in every process
// locale. Safe from any thread.

#include "VornKit/Cloud/VornAI/VornAIConfig.h"
#include "VornKit/Cloud/VornAI/VornAIModelCatalog.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedModelRowItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The colour a chip or symbol is drawn in, named by the theme's role; the
// view maps it to the accent colour or a glass token.
enum class VornChipTone { accent, success, warning, danger, textSecondary, textMuted };

struct VornModelChip {
  std::string text;
  VornChipTone tone = VornChipTone::textSecondary;
  friend bool operator==(const VornModelChip&, const VornModelChip&) = default;
};

namespace VornModelCatalogPresenter {

// "512 ctx", "128K ctx", "1M ctx", "1.5M ctx"; empty below 1 token.
std::string contextText(int64_t tokens);
// "8.0 GB" from 1 GiB up, else "500 MB", with the decimal sign of
// `language` ("8,0 GB" in Turkish); empty below 1 byte.
std::string bytesText(int64_t bytes, VornLanguage language);
// "Free · Local", "Auto · Credits", "Free", "$2.5/$10 / 1M" or "Credits / BYO".
std::string priceText(const VornUnifiedModelRowItem& row, VornLanguage language);
// "8+ GB RAM" tinted by how the model fits this machine, else the size on
// disk of an installed copy; nothing when the row has neither.
std::optional<VornModelChip> memoryChip(const VornUnifiedModelRowItem& row, VornLanguage language);
// The chips after the name: "Recommended" for the auto router, "Installed"
// for a model a local server holds.
std::vector<VornModelChip> nameChips(const VornUnifiedModelRowItem& row, VornLanguage language);
// The chips under the summary, in order: context, price, memory, reasoning,
// vision, tools.
std::vector<VornModelChip> detailChips(const VornUnifiedModelRowItem& row, VornLanguage language);

// The configured model (trimmed, case ignored) is the row's API model id,
// its id or its Ollama tag. The provider is not compared.
bool isRowSelected(const VornUnifiedModelRowItem& row, const VornAIConfig& config);

// The configuration choosing `row` writes, replacing the whole of `current`
// (of which only the provider counts). `gatewayBase` is the credits
// gateway's base address without a trailing "/".
VornAIConfig applyModelSelection(const VornUnifiedModelRowItem& row, const VornAIConfig& current,
                                 const VornAIModelCatalogDocument& document, std::string_view gatewayBase);
// The same with the gateway address resolved now.
VornAIConfig applyModelSelection(const VornUnifiedModelRowItem& row, const VornAIConfig& current,
                                 const VornAIModelCatalogDocument& document);

// Texts of the section.
std::string title(VornLanguage language);
// "<catalogue version> · <rows> models · <discovered> local installed".
std::string headerSubtitle(std::string_view catalogVersion, size_t rowCount, size_t discoveredCount,
                           VornLanguage language);
std::string updateButtonText(VornLanguage language);
// Under the header after a refresh that could not have the catalogue.
std::string unreachableText(VornLanguage language);
std::string searchPlaceholder(VornLanguage language);
std::string clearSearchText(VornLanguage language);
std::string emptyListText(VornLanguage language);
std::string overrideHeading(VornLanguage language);
std::string endpointCaption(VornLanguage language);
std::string modelCaption(VornLanguage language);
// The model field's placeholder: the provider's default model.
std::string modelPlaceholder(VornAIProvider provider);

}  // namespace VornModelCatalogPresenter
}  // namespace vorn
