#include "VornKit/UI/VornAIAndCreditsViews/VornAISettingsPresenter.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsEndpoints.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>

namespace vorn::VornAISettingsPresenter {
namespace {

std::string host() { return std::string(creditsEndpoints::portalHostName); }

// Drops trailing zeros of the fraction, keeping at least `minimumDigits`.
QString trimFraction(QString text, QChar decimalPoint, int minimumDigits) {
  const qsizetype point = text.indexOf(decimalPoint);
  if (point < 0) {
    return text;
  }
  qsizetype end = text.size();
  while (end > point + 1 + minimumDigits && text.at(end - 1) == QLatin1Char('0')) {
    --end;
  }
  if (end == point + 1) {
    end = point;
  }
  return text.left(end);
}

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

std::string formatCredits(double credits, VornLanguage language) {
  const double value = std::isfinite(credits) && credits > 0 ? credits : 0;
  const QLocale locale(QString::fromUtf8(language.rawValue().data(), static_cast<qsizetype>(language.rawValue().size())));
  QString text;
  if (value >= 100) {
    text = locale.toString(value, 'f', 0);
  } else if (std::fabs(value - std::round(value)) < 0.005) {
    text = trimFraction(locale.toString(value, 'f', 1), locale.decimalPoint().at(0), 0);
  } else {
    text = trimFraction(locale.toString(value, 'f', 2), locale.decimalPoint().at(0), 1);
  }
  if (text.isEmpty()) {
    return number::fixed(value, 0);
  }
  return text.toStdString();
}

std::string creditsText(const VornCreditAccountProfile& profile, VornLanguage language) {
  const double unit = static_cast<double>(std::max<int64_t>(profile.creditUnitMicros, 1));
  return formatCredits(static_cast<double>(profile.availableMicros) / unit, language) + " " +
         vornText("cr", "kr", language);
}

std::string dollarText(const VornCreditAccountProfile& profile) {
  double dollars = static_cast<double>(profile.availableMicros) / 1'000'000.0;
  if (!std::isfinite(dollars) || dollars < 0) {
    dollars = 0;
  }
  return "≈ $" + number::fixed(dollars, 2);
}

std::string refreshText(VornLanguage language) { return vornText("Refresh", "Yenile", language); }
std::string topUpText(VornLanguage language) { return vornText("Top Up ↗", "Kredi Yükle ↗", language); }
std::string portalText(VornLanguage language) { return vornText("Portal ↗", "Portalda Yönet ↗", language); }
std::string signOutText(VornLanguage language) { return vornText("Sign Out", "Çıkış", language); }

std::string providerHeading(VornLanguage language) { return vornText("AI Provider", "AI Sağlayıcı", language); }

std::string connectXandrilText(VornLanguage language) {
  return vornText("Connect Xandril", "Xandril Bağla", language);
}

std::vector<VornAIProviderTile> providerTiles(VornLanguage language) {
  return {
      {VornAIProvider::ollamaLocal, vornText("Local Ollama", "Yerel Ollama", language),
       vornText("100% Offline", "%100 Çevrimdışı", language), "desktopcomputer"},
      {VornAIProvider::openAI, "OpenAI / BYO Key", vornText("Your API key", "Kendi anahtarın", language), "key.fill"},
      {VornAIProvider::velmoraCredits, vornText("Velmora Credits", "Velmora Kredisi", language), host(), "sparkles"},
  };
}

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

std::string apiKeyPlaceholder(bool hasSavedAPIKey, VornLanguage language) {
  if (hasSavedAPIKey) {
    return vornText("Saved in Keychain — enter a new key to replace…",
                    "Keychain'de kayıtlı — değiştirmek için yeni anahtar girin…", language);
  }
  return "sk-…";
}

std::string saveKeyText(VornLanguage language) { return vornText("Save Key", "Kaydet", language); }
std::string clearKeyText(VornLanguage language) { return vornText("Clear", "Temizle", language); }

std::optional<std::string> keyToSave(std::string_view typed) {
  const std::string_view trimmed = unicode::trimmingWhitespace(typed);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  return std::string(trimmed);
}

std::string keySavedFeedback(VornLanguage language) {
  return vornText("API key saved.", "API anahtarı kaydedildi.", language);
}

std::string keyRemovedFeedback(VornLanguage language) {
  return vornText("API key removed.", "API anahtarı silindi.", language);
}

}  // namespace vorn::VornAISettingsPresenter
