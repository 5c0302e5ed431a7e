/*
 * Turns an account snapshot and the block's own state into the texts, visibility and enablement of
 * the sign-in block. present builds a fresh Look on each call and keeps nothing between calls;
 * deviceOpenAddress and canSaveToken hold the two rules that depend on checking a string.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthPresenter.h"

#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace vorn::creditsAuth {

std::optional<std::string> deviceOpenAddress(const VornDeviceSignInStart& start) {
  // The order is the preference: the plain address is tried only when the complete one does not
  // parse. Looping over pointers avoids copying the strings.
  for (const std::string* address : {&start.verificationURIComplete, &start.verificationURI}) {
    if (webAddress::parse(*address)) {
      return *address;
    }
  }
  return std::nullopt;
}

bool canSaveToken(std::string_view input) { return !unicode::trimmingWhitespace(input).empty(); }

Look present(const VornCreditsAccountSnapshot& account, const VornCreditsAuthUIValues& state, VornLanguage language) {
  Look look;
  look.showsDisclosureRow = account.isSignedIn;
  look.disclosureSymbol = state.showReconnectOptions ? "chevron.down" : "chevron.right";
  look.disclosureText = vornText("Switch Account / Token", "Hesap Değiştir / Jeton", language);
  // Signed out, the controls show whatever the flag says; signed in, the flag alone decides.
  look.showsControls = !account.isSignedIn || state.showReconnectOptions;

  // A running sign-in with no pending device sign-in is treated as the browser flow. This one
  // value drives both the Connect spinner and the link row.
  const bool browserFlow = account.isSigningIn && !account.pendingDeviceSignIn;
  look.connectText = vornText("Connect (account.velmora.app)", "Bağlan (account.velmora.app)", language);
  look.connectShowsSpinner = browserFlow;
  // Either flow disables both start buttons, so a second one cannot be started from the block
  // while the first runs.
  look.connectEnabled = !account.isSigningIn;
  look.deviceText = vornText("Device Code", "Cihaz Kodu", language);
  look.deviceEnabled = !account.isSigningIn;
  look.manualText = vornText("Manual Token", "Manuel Jeton", language);
  look.manualActive = state.showManualToken;

  if (account.isSigningIn) {
    look.progressText = account.pendingDeviceSignIn
                            ? vornText("Waiting for device approval in browser…", "Tarayıcıda cihaz onayı bekleniyor…",
                                       language)
                            : vornText("Complete sign-in in your browser…", "Tarayıcıda oturum açmayı tamamlayın…",
                                       language);
  }
  look.cancelText = vornText("Cancel", "İptal", language);

  if (account.pendingDeviceSignIn) {
    look.deviceCodeRow = DeviceCodeRow{
        account.pendingDeviceSignIn->userCode,
        state.copiedCode ? vornText("Copied", "Kopyalandı", language) : vornText("Copy", "Kopyala", language),
        deviceOpenAddress(*account.pendingDeviceSignIn), vornText("Open ↗", "Aç ↗", language)};
  }

  // Needs both conditions: an address present during a device sign-in shows no link row.
  if (browserFlow && account.pendingConnectURL) {
    look.connectLinkRow = ConnectLinkRow{
        vornText("No browser opened? Open this link in one:", "Tarayıcı açılmadı mı? Bu bağlantıyı birinde açın:",
                 language),
        *account.pendingConnectURL,
        state.copiedConnectLink ? vornText("Copied", "Kopyalandı", language) : vornText("Copy", "Kopyala", language),
        vornText("Sign-in link", "Oturum açma bağlantısı", language)};
  }

  look.showsManualTokenRow = state.showManualToken;
  look.tokenPlaceholder =
      vornText("Paste account.velmora.app token…", "account.velmora.app jetonunu yapıştırın…", language);
  look.saveText = vornText("Save", "Kaydet", language);
  // Three spaces leave Save disabled, while " abc " enables it; trimming is only for this test and
  // does not change the input.
  look.saveEnabled = canSaveToken(state.manualTokenInput);
  return look;
}

}  // namespace vorn::creditsAuth
