/*
 * Turns an account snapshot or its profile into the strings and flags the wallet displays. An
 * empty optional means there is nothing to show for that entry. Figures are cleaned up here before
 * formatting, and fixed texts are chosen by language through vornText, which takes the English
 * text first and the Turkish one second.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPresenter.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsHeaderPillPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsUIFormatter.h"
#include "VornKit/Utilities/NumberText.h"

#include <cmath>

namespace vorn::creditsWallet {

Body body(const VornCreditsAccountSnapshot& account) {
  // Body::wallet therefore implies a profile, which the balance, dollar, held and e-mail functions
  // need.
  return account.isSignedIn && account.profile ? Body::wallet : Body::connectPrompt;
}

std::string balanceText(const VornCreditAccountProfile& profile, VornLanguage language) {
  // Shares the header pill's function so that both places show the same figure.
  return creditsHeaderPill::balanceText(profile, language);
}

std::string dollarText(const VornCreditAccountProfile& profile) {
  double dollars = profile.availableUSD();
  // NaN needs the isfinite test because it compares false with 0. A balance of -0.35 or an
  // infinite one is shown as 0.00.
  if (!std::isfinite(dollars) || dollars < 0) {
    dollars = 0;
  }
  return "≈ $" + number::fixed(dollars, 2);
}

std::optional<std::string> heldText(const VornCreditAccountProfile& profile, VornLanguage language) {
  // Tests the raw micros, not the converted credits; zero and negative holds give no text.
  if (profile.heldMicros < 1) {
    return std::nullopt;
  }
  return "· " + vornText("Held", "Bloke", language) + ": " +
         VornCreditsUIFormatter::formatCredits(profile.creditsHeld(), language);
}

std::optional<std::string> emailText(const VornCreditAccountProfile& profile) {
  // An empty address counts as a missing one, so no blank entry is shown.
  if (!profile.email || profile.email->empty()) {
    return std::nullopt;
  }
  return profile.email;
}

std::optional<std::string> errorText(const VornCreditsAccountSnapshot& account) {
  // An empty message counts as no error.
  if (!account.lastError || account.lastError->empty()) {
    return std::nullopt;
  }
  return account.lastError;
}

bool refreshEnabled(const VornCreditsAccountSnapshot& account) { return !account.isRefreshing; }

std::string title(VornLanguage language) { return vornText("Velmora Credits", "Velmora Kredisi", language); }
std::string refreshText(VornLanguage language) { return vornText("Refresh", "Yenile", language); }
std::string topUpText(VornLanguage language) { return vornText("Top Up ↗", "Kredi Yükle ↗", language); }
std::string manageText(VornLanguage language) { return vornText("Manage in Portal ↗", "Portalda Yönet ↗", language); }
std::string signOutText(VornLanguage language) { return vornText("Sign Out", "Çıkış", language); }

std::string connectInvitation(VornLanguage language) {
  // Adjacent literals are joined as they stand, so every piece that another follows ends in a
  // space.
  return vornText("Connect your account once at account.velmora.app to share Velmora AI credits and per-app "
                  "spending limits across all Velmora apps.",
                  "Velmora AI kredilerini ve uygulama başına harcama limitlerini tüm Velmora uygulamalarında "
                  "paylaşmak için hesabınızı bir kez account.velmora.app üzerinden bağlayın.",
                  language);
}

}  // namespace vorn::creditsWallet
