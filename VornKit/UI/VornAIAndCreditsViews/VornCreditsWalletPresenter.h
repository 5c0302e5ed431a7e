#pragma once
// What the credits wallet popover shows for an account state: which of its
// two bodies (the wallet, or the invitation to connect), the figures of the
// balance card, the error row and the enablement of the refresh controls,
// and every fixed text in both languages. Pure functions.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAccountSnapshot.h"

#include <optional>
#include <string>

namespace vorn::creditsWallet {

enum class Body { wallet, connectPrompt };

// The wallet when signed in with a loaded profile; the connect prompt
// otherwise (never an empty wallet).
Body body(const VornCreditsAccountSnapshot& account);

// "1,234 cr": the available credits with the unit.
std::string balanceText(const VornCreditAccountProfile& profile, VornLanguage language);
// "≈ $1.23": the available micros as dollars, never below $0.00, always with
// a point and two decimals.
std::string dollarText(const VornCreditAccountProfile& profile);
// "· Held: 2.5" once at least one micro is held, else nothing.
std::optional<std::string> heldText(const VornCreditAccountProfile& profile, VornLanguage language);
// The e-mail when present and not empty.
std::optional<std::string> emailText(const VornCreditAccountProfile& profile);
// The store's last error when present and not empty.
std::optional<std::string> errorText(const VornCreditsAccountSnapshot& account);

// The header's refresh icon and the Refresh button: off while refreshing.
bool refreshEnabled(const VornCreditsAccountSnapshot& account);

std::string title(VornLanguage language);
std::string refreshText(VornLanguage language);
std::string topUpText(VornLanguage language);
std::string manageText(VornLanguage language);
std::string signOutText(VornLanguage language);
std::string connectInvitation(VornLanguage language);

}  // namespace vorn::creditsWallet
