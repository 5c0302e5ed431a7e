#pragma once
// The sign-in block of the shared credits account: Connect (browser sign-in),
// Device Code and Manual Token; while a flow runs, a progress line with
// Cancel; during device sign-in the user code with Copy and Open. While an
// account is connected the controls fold away under "Switch Account /
// Token". Every action is one call on the store, whose state alone decides
// what the flows show; the block's own state (open panels, the token as
// typed, whether the code was copied) lives in its VornCreditsAuthUIState
// and starts afresh with the block. The token field is masked and the block
// never shows a token or an error of its own. GUI thread only.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Platform/UrlOpener.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthUIState.h"

#include <QColor>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;

namespace vorn {

class VornActivitySpinner;
class VornCreditsAccountStore;
class VornCreditsStoreSubscription;
class VornDisclosureHeader;
class VornGlassButton;
class VornPrimaryButton;

class VornCreditsAuthBlock : public QWidget {
  Q_OBJECT

 public:
  // `urlOpener` opens the device verification page (the desktop's browser
  // when none is given).
  VornCreditsAuthBlock(std::shared_ptr<VornCreditsAccountStore> store, const QColor& accentColor,
                       VornLanguage language, bool compact, std::shared_ptr<UrlOpener> urlOpener = nullptr,
                       QWidget* parent = nullptr);
  ~VornCreditsAuthBlock() override;

  void setLanguage(VornLanguage language);
  VornLanguage language() const { return language_; }
  bool isCompact() const { return compact_; }

  VornCreditsAuthUIState& uiState() { return uiState_; }
  const creditsAuth::Look& look() const { return look_; }
  // Redraws from the store now (the store's changes arrive one turn later).
  void refresh();

  // The parts, for tests and hosts.
  VornDisclosureHeader* disclosureRow() const { return disclosure_; }
  QWidget* controls() const { return controls_; }
  VornPrimaryButton* connectButton() const { return connect_; }
  VornGlassButton* deviceCodeButton() const { return device_; }
  VornGlassButton* manualTokenButton() const { return manual_; }
  QWidget* progressRow() const { return progressRow_; }
  QLabel* progressLabel() const { return progressText_; }
  VornGlassButton* cancelButton() const { return cancel_; }
  QWidget* deviceCodeRow() const { return codeRow_; }
  QLabel* userCodeLabel() const { return userCode_; }
  VornGlassButton* copyButton() const { return copy_; }
  QWidget* connectLinkRow() const { return linkRow_; }
  QLineEdit* connectLinkField() const { return linkField_; }
  VornGlassButton* copyLinkButton() const { return copyLink_; }
  VornGlassButton* openButton() const { return open_; }
  // Names the verification page when nothing could open it.
  QLabel* openNote() const { return openNote_; }
  QWidget* manualTokenRow() const { return tokenRow_; }
  QLineEdit* tokenField() const { return tokenField_; }
  VornPrimaryButton* saveButton() const { return save_; }

 private:
  void saveToken();
  void copyCode();
  void copyConnectLink();
  void openVerificationPage();

  std::shared_ptr<VornCreditsAccountStore> store_;
  std::shared_ptr<UrlOpener> urlOpener_;
  QColor accentColor_;
  VornLanguage language_;
  bool compact_;
  VornCreditsAuthUIState uiState_;
  creditsAuth::Look look_;

  VornDisclosureHeader* disclosure_;
  QWidget* controls_;
  VornPrimaryButton* connect_;
  VornGlassButton* device_;
  VornGlassButton* manual_;
  QWidget* progressRow_;
  VornActivitySpinner* progressSpinner_;
  QLabel* progressText_;
  VornGlassButton* cancel_;
  QWidget* codeRow_;
  QWidget* linkRow_;
  QLabel* linkHint_;
  QLineEdit* linkField_;
  VornGlassButton* copyLink_;
  QLabel* userCode_;
  QLabel* openNote_;
  VornGlassButton* copy_;
  VornGlassButton* open_;
  QWidget* tokenRow_;
  QLineEdit* tokenField_;
  VornPrimaryButton* save_;

  std::unique_ptr<VornCreditsStoreSubscription> subscription_;
};

}  // namespace vorn
