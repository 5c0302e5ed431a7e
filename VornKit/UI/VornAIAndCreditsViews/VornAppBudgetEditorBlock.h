#pragma once
// The editor of this application's daily and monthly spending caps on the
// shared credits account: a header that folds a panel open ("App Spending
// Caps", Edit/Hide), and in the panel the two caps in credits, a feedback
// line and the Save Caps and Clear buttons. Opening the panel seeds the
// fields from the account's caps; the input is checked here and saving or
// removing goes through the store, which refreshes the account afterwards.
// Gateway failures are the store's to show (its last error). The editor's
// own state lives in its VornBudgetEditorUIState and starts afresh, folded
// and empty, with the block. GUI thread only.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetEditorPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornBudgetEditorUIState.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;

namespace vorn {

class VornCreditsAccountStore;
class VornCreditsStoreSubscription;
class VornDisclosureHeader;
class VornGlassButton;
class VornPrimaryButton;

class VornAppBudgetEditorBlock : public QWidget {
  Q_OBJECT

 public:
  VornAppBudgetEditorBlock(std::shared_ptr<VornCreditsAccountStore> store, VornLanguage language,
                           QWidget* parent = nullptr);
  ~VornAppBudgetEditorBlock() override;

  void setLanguage(VornLanguage language);
  VornLanguage language() const { return language_; }

  VornBudgetEditorUIState& uiState() { return uiState_; }
  const appBudgetEditor::Look& look() const { return look_; }
  // Redraws from the store now (the store's changes arrive one turn later).
  void refresh();

  // The header's action: opening seeds the fields from the account's caps.
  void toggle();
  // Save Caps: checks both fields and, when they are valid, saves them.
  void saveCaps();
  // Clear: removes both caps of this application.
  void clearCaps();

  // The parts, for tests and hosts.
  VornDisclosureHeader* header() const { return header_; }
  QWidget* panel() const { return panel_; }
  QLabel* dailyLabel() const { return dailyLabel_; }
  QLineEdit* dailyField() const { return dailyField_; }
  QLabel* monthlyLabel() const { return monthlyLabel_; }
  QLineEdit* monthlyField() const { return monthlyField_; }
  QLabel* feedbackLabel() const { return feedback_; }
  VornPrimaryButton* saveButton() const { return save_; }
  VornGlassButton* clearButton() const { return clear_; }

 private:
  std::shared_ptr<VornCreditsAccountStore> store_;
  VornLanguage language_;
  VornBudgetEditorUIState uiState_;
  appBudgetEditor::Look look_;

  VornDisclosureHeader* header_;
  QWidget* panel_;
  QLabel* dailyLabel_;
  QLineEdit* dailyField_;
  QLabel* monthlyLabel_;
  QLineEdit* monthlyField_;
  QLabel* feedback_;
  VornPrimaryButton* save_;
  VornGlassButton* clear_;

  std::unique_ptr<VornCreditsStoreSubscription> subscription_;
};

}  // namespace vorn
