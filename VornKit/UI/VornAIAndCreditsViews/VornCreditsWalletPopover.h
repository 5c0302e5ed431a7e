#pragma once
// The credits wallet that the header pill opens: the health dot, the title
// and a refresh icon; when an account is connected, the balance card (credits,
// dollars, e-mail, held amount), this application's spend, the cap editor,
// the portal, refresh and sign-out buttons and the folded sign-in block;
// otherwise the invitation to connect with the sign-in block and the portal
// buttons; and the store's last error. It holds no account data: every
// figure is read from the store, and each of its own buttons calls one store
// operation. Texts follow the language given, else the interface language
// (and its changes). Each time it is shown it asks the store to refresh
// data older than five minutes. GUI thread only.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Platform/UrlOpener.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornLanguageAwareUIState.h"

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace vorn {

class VornActivitySpinner;
class VornAppBudgetEditorBlock;
class VornAppBudgetSummaryBlock;
class VornColorDot;
class VornCreditsAccountStore;
class VornCreditsAuthBlock;
class VornCreditsStoreSubscription;
class VornGlassButton;
class VornGlassCard;
class VornPrimaryButton;
class VornTintedBox;

class VornCreditsWalletPopover : public QWidget {
  Q_OBJECT

 public:
  VornCreditsWalletPopover(std::shared_ptr<VornCreditsAccountStore> store, const QColor& accentColor,
                           std::optional<VornLanguage> language, std::shared_ptr<UrlOpener> urlOpener = nullptr,
                           QWidget* parent = nullptr);
  ~VornCreditsWalletPopover() override;

  // The language override; none follows the interface language.
  void setLanguageOverride(std::optional<VornLanguage> language);
  VornLanguage language() const;
  VornCreditsWalletPopoverUIState& uiState() { return uiState_; }
  // Redraws from the store now (the store's changes arrive one turn later).
  void refresh();

  static constexpr int fixedWidth = 352;
  static QColor background();

  // The parts, for tests and hosts.
  VornColorDot* statusDot() const { return dot_; }
  QLabel* titleLabel() const { return title_; }
  QToolButton* refreshIcon() const { return refreshIcon_; }
  VornActivitySpinner* refreshSpinner() const { return refreshSpinner_; }
  QWidget* walletBody() const { return wallet_; }
  QWidget* connectBody() const { return connectPrompt_; }
  VornGlassCard* balanceCard() const { return balanceCard_; }
  QLabel* balanceLabel() const { return balance_; }
  QLabel* dollarLabel() const { return dollars_; }
  QLabel* emailLabel() const { return email_; }
  QLabel* heldLabel() const { return held_; }
  VornAppBudgetSummaryBlock* summaryBlock() const { return summary_; }
  VornAppBudgetEditorBlock* editorBlock() const { return editor_; }
  VornPrimaryButton* topUpButton() const { return topUp_; }
  VornGlassButton* manageButton() const { return manage_; }
  VornGlassButton* refreshButton() const { return refreshButton_; }
  VornGlassButton* signOutButton() const { return signOut_; }
  VornCreditsAuthBlock* walletAuthBlock() const { return walletAuth_; }
  QLabel* invitationLabel() const { return invitation_; }
  VornCreditsAuthBlock* connectAuthBlock() const { return connectAuth_; }
  VornGlassButton* connectTopUpButton() const { return connectTopUp_; }
  VornGlassButton* connectManageButton() const { return connectManage_; }
  VornTintedBox* errorRow() const { return errorRow_; }
  QLabel* errorLabel() const { return error_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refreshStore();

  std::shared_ptr<VornCreditsAccountStore> store_;
  QColor accentColor_;
  std::optional<VornLanguage> languageOverride_;
  VornCreditsWalletPopoverUIState uiState_;

  VornColorDot* dot_;
  QLabel* title_;
  QToolButton* refreshIcon_;
  VornActivitySpinner* refreshSpinner_;
  QWidget* wallet_;
  VornGlassCard* balanceCard_;
  QLabel* balance_;
  QLabel* dollars_;
  QLabel* email_;
  QLabel* held_;
  VornAppBudgetSummaryBlock* summary_;
  VornAppBudgetEditorBlock* editor_;
  VornPrimaryButton* topUp_;
  VornGlassButton* manage_;
  VornGlassButton* refreshButton_;
  VornGlassButton* signOut_;
  VornCreditsAuthBlock* walletAuth_;
  QWidget* connectPrompt_;
  QLabel* invitation_;
  VornCreditsAuthBlock* connectAuth_;
  VornGlassButton* connectTopUp_;
  VornGlassButton* connectManage_;
  VornTintedBox* errorRow_;
  QLabel* error_;

  std::unique_ptr<VornCreditsStoreSubscription> subscription_;
};

}  // namespace vorn
