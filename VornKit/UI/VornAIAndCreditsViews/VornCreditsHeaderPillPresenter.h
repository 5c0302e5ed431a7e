#pragma once
// What the credits header pill shows for an account state: its label and
// tooltip, the colours of its health dot and capsule border, and whether
// and in which colour its warning badge shows. Also the balance text and
// health colour that the wallet popover shares with it. Pure functions.

#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAccountSnapshot.h"

#include <optional>
#include <string>

namespace vorn::creditsHeaderPill {

// "1,234 cr" / "1.234 kr": the available credits in the language's locale
// and the unit.
std::string balanceText(const VornCreditAccountProfile& profile, VornLanguage language);

// The balance when signed in with a loaded profile, else "Credits" / "Kredi".
std::string label(const VornCreditsAccountSnapshot& account, VornLanguage language);

// Signed in with a profile: the balance, " · " and the e-mail (the portal's
// host when there is none), then " — " and the first warning's message when
// there are warnings. Otherwise the invitation to connect.
std::string tooltip(const VornCreditsAccountSnapshot& account, VornLanguage language);

// The invitation the tooltip shows while no account is connected.
std::string connectInvitation(VornLanguage language);

// The health dot (also the wallet's status dot): muted, success, warning
// or danger.
VornColor healthDotColor(VornCreditsHealthStatus health);
// The capsule's border: subtle, or the warning or danger colour faded.
VornColor borderColor(VornCreditsHealthStatus health);

// Signed in and low on balance, warned, or in warning or critical health.
bool showsBadge(const VornCreditsAccountSnapshot& account);
// Danger when critical, warning otherwise.
VornColor badgeColor(VornCreditsHealthStatus health);

inline constexpr std::string_view badgeSymbol = "exclamationmark.triangle.fill";

}  // namespace vorn::creditsHeaderPill
