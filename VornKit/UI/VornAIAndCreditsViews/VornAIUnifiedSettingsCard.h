#pragma once
// The kit's combined AI settings: the shared credits account with this
// application's spending, the choice of chat provider (local Ollama, an
// OpenAI-compatible service with the user's own key, or the credits
// gateway) with the key field, and the model catalogue. The host owns the
// chat configuration (through the binding) and the key: the card hands a
// new key to `onSaveAPIKey` and a removal to `onClearAPIKey` and never keeps
// or shows a saved key; the host tells it through setHasSavedAPIKey whether
// one is stored, and through each call's outcome whether the save or the
// removal happened (the notice under the key field says what the host
// reports, never more). Account state comes from the credits store, models
// from the catalogue store; the card observes both for its life.
//
// The credits section holds the credits views' own blocks, made by the card
// on its credits store: the sign-in block (full size) while no profile is
// loaded, the application's spend summary and its cap editor while one is.
// The balance is written as the credits wallet writes it. Everything is
// made again when the card follows a change of the interface language (only
// without a language of its own).
//
// A card made over events (Assembly::overEvents) makes its credits section
// in the constructor and each of the others in an event of the GUI thread
// of its own once it is on screen (the provider section, then the model
// catalogue), so that the window holding it shows before all of it is made
// and no single event makes the whole card. It ends as a card made at once:
// the same sections in the same order, the same focus order. What comes
// before a section is made waits for it: whether a key is saved, the
// catalogue's filter chosen with a provider. It says when the last section
// is made (completed); until then the parts of the sections not yet made
// are null.
//
// GUI thread only; nothing here waits: store work and key storage happen
// behind the stores and the host's callbacks.

#include "VornKit/Cloud/VornAI/VornAIModelCatalogStore.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIConfigBinding.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIModelFilterCategory.h"
#include "VornKit/Utilities/VornNotificationCenter.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace vorn {

class VornModelCatalogCard;
class VornActivitySpinner;
class VornAppBudgetEditorBlock;
class VornAppBudgetSummaryBlock;
class VornCreditsAuthBlock;

struct VornAIUnifiedSettingsCallbacks {
  // How a save or a removal of the key ended: nothing when it happened, else
  // what failed, in the card's language. Called once, on the GUI thread,
  // whenever the host has its answer (at once or later).
  using KeyOutcome = std::function<void(std::optional<std::string> failure)>;
  // A new key, trimmed and never empty.
  std::function<void(const std::string& key, KeyOutcome done)> onSaveAPIKey;
  // Absent: no Clear button.
  std::function<void(KeyOutcome done)> onClearAPIKey;
  // Absent: no connect button.
  std::function<void()> onConnectXandril;
};

class VornAIUnifiedSettingsCard : public QWidget {
  Q_OBJECT

 public:
  // Every section in the constructor, or the first there and the others
  // each in an event of its own once the card is shown.
  enum class Assembly { atOnce, overEvents };

  // `language`: the card's language; the interface language when absent.
  // `physicalMemoryBytes`: for tests; the machine's when absent.
  VornAIUnifiedSettingsCard(VornAIConfigBinding& config, bool hasSavedAPIKey, VornAIUnifiedSettingsCallbacks callbacks,
                            QColor accent, std::optional<VornLanguage> language,
                            std::shared_ptr<VornCreditsAccountStore> creditsStore,
                            std::shared_ptr<VornAIModelCatalogStore> catalogStore,
                            std::optional<uint64_t> physicalMemoryBytes = std::nullopt, QWidget* parent = nullptr,
                            Assembly assembly = Assembly::atOnce);
  ~VornAIUnifiedSettingsCard() override;

  // Whether every section is made: always for a card made at once; for one
  // made over events, from its completed() on (again after a change of
  // language, which makes the sections anew).
  bool isComplete() const { return sectionsMade_ == sectionCount; }

  VornLanguage language() const { return language_; }
  void setHasSavedAPIKey(bool saved);
  bool hasSavedAPIKey() const { return hasSavedAPIKey_; }

  // What a provider tile does, also for the tile already chosen.
  void selectProvider(VornAIProvider provider);
  // The save and Clear buttons' actions. The notice under the key field
  // shows when the host reports the outcome: "API key saved." or "API key
  // removed." in the success colour, or the host's failure in the danger
  // colour (a key that was not saved goes back into an empty field). A later
  // save, clear or provider choice makes an outcome not yet reported moot.
  void saveKey();
  void clearKey();
  const std::optional<std::string>& apiKeyFeedback() const { return apiKeyFeedback_; }
  bool apiKeyFeedbackIsFailure() const { return apiKeyFeedbackIsFailure_; }

  // The parts, for tests: those of a section not yet made are null (the
  // catalogue card only once the card is complete).
  VornModelCatalogCard& catalogCard() const { return *catalog_; }
  QWidget* healthDot() const { return healthDot_; }
  QLabel* creditsTitleLabel() const { return creditsTitle_; }
  QAbstractButton* refreshButton() const { return refresh_; }
  QWidget* balanceRow() const { return balanceRow_; }
  QLabel* creditsLabel() const { return credits_; }
  QLabel* dollarLabel() const { return dollars_; }
  QLabel* emailLabel() const { return email_; }
  QAbstractButton* topUpButton() const { return topUp_; }
  QAbstractButton* portalButton() const { return portal_; }
  QAbstractButton* signOutButton() const { return signOut_; }
  QWidget* signedInPart() const { return signedIn_; }
  VornAppBudgetSummaryBlock* spendSummaryBlock() const { return spendSummary_; }
  VornAppBudgetEditorBlock* capEditorBlock() const { return capEditor_; }
  VornCreditsAuthBlock* signInBlock() const { return signIn_; }
  QWidget* signedOutPart() const { return signedOut_; }
  QLabel* invitationLabel() const { return invitation_; }
  QWidget* errorBanner() const { return errorBanner_; }
  QLabel* errorLabel() const { return errorText_; }
  QAbstractButton* connectXandrilButton() const { return connectXandril_; }
  const std::vector<QAbstractButton*>& providerTiles() const { return tiles_; }
  QWidget* keyPart() const { return keyPart_; }
  QLineEdit* keyField() const { return keyField_; }
  QAbstractButton* saveKeyButton() const { return saveKey_; }
  QAbstractButton* clearKeyButton() const { return clearKey_; }
  QLabel* savedSecurelyLabel() const { return savedSecurely_; }
  QLabel* keyFeedbackLabel() const { return keyFeedback_; }
  QWidget* creditsNote() const { return creditsNote_; }
  QLabel* creditsNoteSymbol() const { return creditsNoteSymbol_; }
  QLabel* creditsNoteText() const { return creditsNoteText_; }

 signals:
  // The last section is made: every part is there.
  void completed();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static constexpr int sectionCount = 3;  // credits, provider, catalogue

  // Makes the sections in the card's language: all of them, or for a card
  // made over events the first, the others following while it is shown.
  void build();
  // Makes the next section and puts it in its place.
  void makeNextSection();
  // The next section in an event of its own, when one is still to make and
  // none is on its way.
  void scheduleNextSection();
  void followInterfaceLanguage();
  QWidget* makeCreditsSection();
  QWidget* makeProviderSection();
  void showCredits();
  void showProvider();
  // Starts a key request (the notice waits for it) and gives the handler of
  // its outcome: `succeeded` is the notice when it happened; `key` goes back
  // into an empty field when it did not.
  VornAIUnifiedSettingsCallbacks::KeyOutcome startKeyRequest(std::string succeeded,
                                                              std::optional<std::string> key = std::nullopt);

  VornAIConfigBinding& config_;
  bool hasSavedAPIKey_;
  VornAIUnifiedSettingsCallbacks callbacks_;
  QColor accent_;
  std::optional<VornLanguage> languageOverride_;
  VornLanguage language_;
  std::shared_ptr<VornCreditsAccountStore> creditsStore_;
  std::shared_ptr<VornAIModelCatalogStore> catalogStore_;
  std::optional<uint64_t> physicalMemoryBytes_;
  VornNotificationCenter::Registration languageObserver_;
  Assembly assembly_;
  QWidget* body_ = nullptr;
  int sectionsMade_ = 0;
  // Counts the builds: a section scheduled for one made over since (a
  // change of language) is not made.
  uint64_t build_ = 0;
  bool sectionScheduled_ = false;
  // What waits for the section it belongs to: the catalogue's filter and
  // search (a provider's choice, what a change of language keeps) and the
  // key being typed (kept over a change of language).
  std::optional<VornAIModelFilterCategory> pendingCategory_;
  std::optional<std::string> pendingQuery_;
  QString pendingTypedKey_;
  int creditsObserver_ = 0;
  std::optional<std::string> apiKeyFeedback_;
  bool apiKeyFeedbackIsFailure_ = false;
  uint64_t keyRequest_ = 0;  // the save or clear whose outcome the notice waits for

  VornModelCatalogCard* catalog_ = nullptr;
  QWidget* healthDot_ = nullptr;
  QLabel* creditsTitle_ = nullptr;
  QAbstractButton* refresh_ = nullptr;
  VornActivitySpinner* refreshSpinner_ = nullptr;
  QWidget* balanceRow_ = nullptr;
  QLabel* credits_ = nullptr;
  QLabel* dollars_ = nullptr;
  QLabel* email_ = nullptr;
  QAbstractButton* topUp_ = nullptr;
  QAbstractButton* portal_ = nullptr;
  QAbstractButton* signOut_ = nullptr;
  QWidget* signedIn_ = nullptr;
  VornAppBudgetSummaryBlock* spendSummary_ = nullptr;
  VornAppBudgetEditorBlock* capEditor_ = nullptr;
  VornCreditsAuthBlock* signIn_ = nullptr;
  QWidget* signedOut_ = nullptr;
  QLabel* invitation_ = nullptr;
  QWidget* errorBanner_ = nullptr;
  QLabel* errorText_ = nullptr;
  QAbstractButton* connectXandril_ = nullptr;
  std::vector<QAbstractButton*> tiles_;
  QWidget* keyPart_ = nullptr;
  QLineEdit* keyField_ = nullptr;
  QAbstractButton* saveKey_ = nullptr;
  QAbstractButton* clearKey_ = nullptr;
  QLabel* savedSecurely_ = nullptr;
  QLabel* keyFeedback_ = nullptr;
  QWidget* creditsNote_ = nullptr;
  QLabel* creditsNoteSymbol_ = nullptr;
  QLabel* creditsNoteText_ = nullptr;
};

}  // namespace vorn
