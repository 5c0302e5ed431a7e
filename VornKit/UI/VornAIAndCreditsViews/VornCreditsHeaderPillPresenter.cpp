/*
 * Turns an account snapshot and a language into the texts and colours of the credits pill. Texts
 * and badge are gated on the snapshot's sign-in flag and optional profile, while dot, border and
 * badge colour depend on the health status alone. balanceText is the shared core: label shows it
 * bare, and tooltip adds the account and the first budget warning. Nothing is stored, so the
 * caller must ask again after each change of account or language.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsHeaderPillPresenter.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsEndpoints.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsUIFormatter.h"

namespace vorn::creditsHeaderPill {

std::string balanceText(const VornCreditAccountProfile& profile, VornLanguage language) {
  return VornCreditsUIFormatter::formatCredits(profile.creditsAvailable(), language) + " " +
         vornText("cr", "kr", language);
}

std::string label(const VornCreditsAccountSnapshot& account, VornLanguage language) {
  // Both tests are needed: the profile is optional even while signed in, and it is dereferenced on
  // the next line.
  if (account.isSignedIn && account.profile) {
    return balanceText(*account.profile, language);
  }
  return vornText("Credits", "Kredi", language);
}

std::string tooltip(const VornCreditsAccountSnapshot& account, VornLanguage language) {
  if (!account.isSignedIn || !account.profile) {
    return connectInvitation(language);
  }
  const auto& email = account.profile->email;
  std::string text = balanceText(*account.profile, language) + " · " +
                     (email && !email->empty() ? *email : std::string(creditsEndpoints::portalHostName));
  // front() needs a non-empty list. With two warnings only the first is shown, as in "1,234 cr ·
  // name@host — first message".
  if (!account.budgetWarnings.empty()) {
    text += " — " + account.budgetWarnings.front().message;
  }
  return text;
}

std::string connectInvitation(VornLanguage language) {
  return vornText("Connect your account at account.velmora.app to use the shared Velmora credits wallet.",
                  "Ortak Velmora kredi cüzdanını kullanmak için hesabınızı account.velmora.app üzerinden bağlayın.",
                  language);
}

VornColor healthDotColor(VornCreditsHealthStatus health) {
  switch (health) {
    case VornCreditsHealthStatus::disconnected:
      return VornGlassTokens::textMuted;
    case VornCreditsHealthStatus::healthy:
      return VornGlassTokens::success;
    case VornCreditsHealthStatus::warning:
      return VornGlassTokens::warning;
    case VornCreditsHealthStatus::critical:
      return VornGlassTokens::danger;
  }
  // Reached only by a value outside the enumerators. Without a default case, compilers can point
  // out a new status that has no colour yet.
  return VornGlassTokens::textMuted;
}

VornColor borderColor(VornCreditsHealthStatus health) {
  switch (health) {
    case VornCreditsHealthStatus::warning: {
      // A copy of the shared token, so that fading it here leaves the token itself opaque for the
      // dot and badge.
      VornColor faded = VornGlassTokens::warning;
      faded.alpha = 0.55;
      return faded;
    }
    case VornCreditsHealthStatus::critical: {
      VornColor faded = VornGlassTokens::danger;
      faded.alpha = 0.65;
      return faded;
    }
    case VornCreditsHealthStatus::disconnected:
    case VornCreditsHealthStatus::healthy:
      break;
  }
  return VornGlassTokens::borderSubtle;
}

bool showsBadge(const VornCreditsAccountSnapshot& account) {
  if (!account.isSignedIn) {
    return false;
  }
  // A missing profile counts as no low balance, yet warnings or health can still raise the badge
  // before the profile is loaded.
  const bool lowBalance = account.profile && account.profile->lowBalance;
  return lowBalance || !account.budgetWarnings.empty() || account.healthStatus == VornCreditsHealthStatus::warning ||
         account.healthStatus == VornCreditsHealthStatus::critical;
}

VornColor badgeColor(VornCreditsHealthStatus health) {
  // The badge can also show in healthy state, for a low balance or a budget warning; it then takes
  // the warning colour.
  return health == VornCreditsHealthStatus::critical ? VornGlassTokens::danger : VornGlassTokens::warning;
}

}  // namespace vorn::creditsHeaderPill
