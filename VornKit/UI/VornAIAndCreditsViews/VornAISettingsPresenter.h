#pragma once
// What the AI settings card shows and decides, as pure functions: the
// credits section's texts (title, invitation, the health dot), the three provider tiles, what choosing a
// provider writes into the chat configuration and which model filter it
// selects, the key field's texts and the check a key passes before it is
// handed to the host. Safe from any thread.

#include "VornKit/Cloud/VornAI/VornAIConfig.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditAccountProfile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsHealthStatus.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIModelFilterCategory.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogPresenter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct VornAIProviderTile {
  VornAIProvider provider = VornAIProvider::ollamaLocal;
  std::string title;
  std::string subtitle;
  std::string_view symbolName;
};

// What pressing a provider tile does: the whole configuration is replaced by
// the provider's defaults and the model list shows the matching filter.
struct VornAIProviderChoice {
  VornAIConfig config;
  VornAIModelFilterCategory category = VornAIModelFilterCategory::all;
};

// The row under the tiles while the credits provider is chosen.
struct VornCreditsProviderNote {
  std::string_view symbolName;
  VornChipTone tone = VornChipTone::accent;
  std::string text;
};

namespace VornAISettingsPresenter {

// The account portal's host name the card names.
std::string_view portalHost();

// Credits section.
std::string creditsTitle(VornLanguage language);
std::string invitationText(VornLanguage language);
VornChipTone healthTone(VornCreditsHealthStatus status);
// The balance and its dollars are written as the credits wallet writes
// them (creditsWallet::balanceText and dollarText).
std::string refreshText(VornLanguage language);
std::string topUpText(VornLanguage language);
std::string portalText(VornLanguage language);
std::string signOutText(VornLanguage language);

// Provider section.
std::string providerHeading(VornLanguage language);
std::string connectXandrilText(VornLanguage language);
std::vector<VornAIProviderTile> providerTiles(VornLanguage language);
// `discoveredLocalModels`: how many models the local servers reported.
VornAIProviderChoice selectProvider(VornAIProvider provider, size_t discoveredLocalModels);
VornCreditsProviderNote creditsProviderNote(bool isSignedIn, VornLanguage language);

// The key field of the OpenAI provider.
std::string apiKeyHeading(VornLanguage language);
std::string savedSecurelyText(VornLanguage language);
std::string apiKeyPlaceholder(bool hasSavedAPIKey, VornLanguage language);
std::string saveKeyText(VornLanguage language);
std::string clearKeyText(VornLanguage language);
// The key as handed to the host: trimmed of white space and line breaks;
// nothing when that leaves it empty.
std::optional<std::string> keyToSave(std::string_view typed);
std::string keySavedFeedback(VornLanguage language);
std::string keyRemovedFeedback(VornLanguage language);

}  // namespace VornAISettingsPresenter
}  // namespace vorn
