/*
 * Supplies the settings card's wording and its small decisions without keeping any state. Most
 * texts pair an English and a Turkish form and let vornText choose by language, and the portal's
 * name comes from one constant wherever it appears. The card calls selectProvider when a tile is
 * pressed, then writes the returned configuration and filter to their owners itself. It also uses
 * keyToSave twice: to enable the Save button and to take the key.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornAISettingsPresenter.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsEndpoints.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace vorn::VornAISettingsPresenter {
namespace {

// An owned copy of the name, because the texts below join it with + and a string_view does not
// join to a string that way.
std::string host() { return std::string(creditsEndpoints::portalHostName); }

}  // namespace

std::string_view portalHost() { return creditsEndpoints::portalHostName; }

std::string creditsTitle(VornLanguage language) {
  return vornText(host() + " Shared Credits & App Budget", host() + " Ortak Kredi & Uygulama Bütçesi", language);
}

std::string invitationText(VornLanguage language) {
  return vornText("Connect once with " + host() +
                      " to use Velmora Auto & frontier cloud models across all Velmora apps with per-app "
                      "daily/monthly caps.",
                  host() +
                      " hesabınızı tek tıkla bağlayın; tüm Velmora uygulamalarında ortak kredi ve uygulama bazlı "
                      "günlük/aylık harcama limiti kullanın.",
                  language);
}

// Gives a tone rather than a colour; the card turns it into one together with its accent. A status
// outside the four cases is muted, like a disconnected account.
VornChipTone healthTone(VornCreditsHealthStatus status) {
  switch (status) {
    case VornCreditsHealthStatus::disconnected:
      return VornChipTone::textMuted;
    case VornCreditsHealthStatus::healthy:
      return VornChipTone::success;
    case VornCreditsHealthStatus::warning:
      return VornChipTone::warning;
    case VornCreditsHealthStatus::critical:
      return VornChipTone::danger;
  }
  return VornChipTone::textMuted;
}

std::string refreshText(VornLanguage language) { return vornText("Refresh", "Yenile", language); }
std::string topUpText(VornLanguage language) { return vornText("Top Up ↗", "Kredi Yükle ↗", language); }
std::string portalText(VornLanguage language) { return vornText("Portal ↗", "Portalda Yönet ↗", language); }
std::string signOutText(VornLanguage language) { return vornText("Sign Out", "Çıkış", language); }

std::string providerHeading(VornLanguage language) { return vornText("AI Provider", "AI Sağlayıcı", language); }

std::string connectXandrilText(VornLanguage language) {
  return vornText("Connect Xandril", "Xandril Bağla", language);
}

// The order here is the order of the tiles in the row. The card also names each tile's button
// after its provider's raw value, so the titles can change freely without changing that name.
std::vector<VornAIProviderTile> providerTiles(VornLanguage language) {
  return {
      {VornAIProvider::ollamaLocal, vornText("Local Ollama", "Yerel Ollama", language),
       vornText("100% Offline", "%100 Çevrimdışı", language), "desktopcomputer"},
      {VornAIProvider::openAI, "OpenAI / BYO Key", vornText("Your API key", "Kendi anahtarın", language), "key.fill"},
      {VornAIProvider::velmoraCredits, vornText("Velmora Credits", "Velmora Kredisi", language), host(), "sparkles"},
  };
}

// Only decides; nothing is stored here. For local Ollama the filter depends on what was found:
// with 3 discovered models it is "installed", with 0 it is "local", so the list does not open on a
// filter for installed models when none were reported. The initial "all" remains only for a
// provider outside the three cases.
VornAIProviderChoice selectProvider(VornAIProvider provider, size_t discoveredLocalModels) {
  VornAIProviderChoice choice{VornAIConfig::make(provider), VornAIModelFilterCategory::all};
  switch (provider) {
    case VornAIProvider::openAI:
      choice.category = VornAIModelFilterCategory::cloud;
      break;
    case VornAIProvider::velmoraCredits:
      choice.category = VornAIModelFilterCategory::velmora;
      break;
    case VornAIProvider::ollamaLocal:
      choice.category =
          discoveredLocalModels > 0 ? VornAIModelFilterCategory::installed : VornAIModelFilterCategory::local;
      break;
  }
  return choice;
}

// Signed in, the note confirms that the shared session is used; signed out, it points to the
// sign-in part, which the card places above the tiles.
VornCreditsProviderNote creditsProviderNote(bool isSignedIn, VornLanguage language) {
  if (isSignedIn) {
    return {"checkmark.seal.fill", VornChipTone::success,
            vornText("Automatically authenticated with your shared " + host() + " session token.",
                     "Ortak " + host() + " oturum jetonunuzla otomatik olarak yetkilendirilir.", language)};
  }
  return {"info.circle", VornChipTone::accent,
          vornText("Connect your " + host() + " account above — no separate API key needed.",
                   "Yukarıdan " + host() + " hesabınızı bağlayın — ayrıca API anahtarı gerekmez.", language)};
}

std::string apiKeyHeading(VornLanguage language) {
  // The key is kept by the desktop's Secret Service keychain here.
  return vornText("API Key (System Keychain)", "API Anahtarı (Sistem Anahtarlığı)", language);
}

std::string savedSecurelyText(VornLanguage language) {
  return vornText("Saved securely", "Güvenle kayıtlı", language);
}

// The saved key itself is never put in the placeholder, only the fact that there is one.
std::string apiKeyPlaceholder(bool hasSavedAPIKey, VornLanguage language) {
  if (hasSavedAPIKey) {
    return vornText("Saved in Keychain — enter a new key to replace…",
                    "Keychain'de kayıtlı — değiştirmek için yeni anahtar girin…", language);
  }
  return "sk-…";
}

std::string saveKeyText(VornLanguage language) { return vornText("Save Key", "Kaydet", language); }
std::string clearKeyText(VornLanguage language) { return vornText("Clear", "Temizle", language); }

// For example "  sk-1 " gives "sk-1", and three spaces give nothing.
std::optional<std::string> keyToSave(std::string_view typed) {
  const std::string_view trimmed = unicode::trimmingWhitespace(typed);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  // Copied because the trimmed view points into the caller's text, which in the card is a
  // temporary string.
  return std::string(trimmed);
}

std::string keySavedFeedback(VornLanguage language) {
  return vornText("API key saved.", "API anahtarı kaydedildi.", language);
}

std::string keyRemovedFeedback(VornLanguage language) {
  return vornText("API key removed.", "API anahtarı silindi.", language);
}

}  // namespace vorn::VornAISettingsPresenter
