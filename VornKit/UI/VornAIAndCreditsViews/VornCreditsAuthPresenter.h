#pragma once
// What the credits sign-in block shows for an account state and its own
// state: the disclosure row while signed in, the three sign-in buttons with
// their enablement and the Connect spinner, the progress line of a running
// flow, the device code row with its copy and open buttons, and the manual
// token row. The block never shows a token. Pure functions.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAccountSnapshot.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthUIState.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn::creditsAuth {

struct DeviceCodeRow {
  std::string userCode;
  std::string copyText;
  // The address the open button opens; no button without one.
  std::optional<std::string> openAddress;
  std::string openText;
};

// The connect page of a waiting browser sign-in, to copy and open elsewhere.
struct ConnectLinkRow {
  std::string hint;
  std::string address;
  std::string copyText;
  std::string fieldName;  // the address field's accessible name
};

struct Look {
  // Signed in: the "Switch Account / Token" row, folded or not.
  bool showsDisclosureRow = false;
  std::string_view disclosureSymbol;
  std::string disclosureText;

  // The sign-in controls: always when signed out, else while unfolded.
  bool showsControls = false;
  std::string connectText;
  bool connectShowsSpinner = false;
  bool connectEnabled = true;
  std::string deviceText;
  bool deviceEnabled = true;
  std::string manualText;
  bool manualActive = false;

  // While a flow runs.
  std::optional<std::string> progressText;
  std::string cancelText;

  std::optional<DeviceCodeRow> deviceCodeRow;
  std::optional<ConnectLinkRow> connectLinkRow;

  bool showsManualTokenRow = false;
  std::string tokenPlaceholder;
  std::string saveText;
  bool saveEnabled = false;
};

Look present(const VornCreditsAccountSnapshot& account, const VornCreditsAuthUIValues& state, VornLanguage language);

// The verification address of a device sign-in: the complete one when it is
// an address, else the plain one when that is, else none.
std::optional<std::string> deviceOpenAddress(const VornDeviceSignInStart& start);

// Save is possible once the field holds more than white space.
bool canSaveToken(std::string_view input);

inline constexpr std::string_view connectSymbol = "link.badge.plus";
inline constexpr std::string_view deviceSymbol = "qrcode";
inline constexpr std::string_view manualSymbol = "key.fill";

}  // namespace vorn::creditsAuth
