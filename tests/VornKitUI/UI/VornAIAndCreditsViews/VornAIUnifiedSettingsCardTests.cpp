/*
 * Drives the whole AI settings card offscreen: sign-in state, balance, provider tiles, API key,
 * model catalogue, language changes, and assembly either at once or over events. The fixture's
 * make() builds a card on offline stores, a shared configuration binding and callbacks that record
 * what the card asks for. Store work is queued on a manual runtime, so a test has to drain it
 * before reading the result; widget work is posted to Qt and needs events processed. Helpers
 * flatten a card into texts, widget lines or a tab order that can be compared.
 */
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAISettingsPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIUnifiedSettingsCard.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetEditorBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetSummaryBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopover.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogCard.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedCatalogBuilder.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedModelListModel.h"

#include "VornKitUI/Design/VornFeedbackSheet/InterfaceLanguageScope.h"
#include "VornKitUI/UI/VornAIAndCreditsViews/AISettingsDoubles.h"
#include "VornKitUI/UI/VornAIAndCreditsViews/ModelRowFixtures.h"
#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace {

using aiSettingsTest::Stores;

// Blue (0xff) lies far above green (0x5c); the check of the selected tile's outline relies on that
// gap.
const QColor accent(0x7a, 0x5c, 0xff);

// Every text the card shows or speaks: labels, button labels, accessible
// names and placeholders of the visible widgets.
std::vector<QString> shownTexts(const QWidget& root) {
  std::vector<QString> texts;
  for (const QWidget* widget : root.findChildren<QWidget*>()) {
    // isVisibleTo answers whether the widget would show if root did, so this also works on a card
    // that was never shown. A widget inside a hidden part is skipped, so a test must bring the
    // card into the right state before it searches for a text.
    if (!widget->isVisibleTo(&root)) {
      continue;
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      texts.push_back(label->text());
    }
    // A field contributes its placeholder and not what was typed, so a search through these texts
    // does not prove a field empty; tests check the field's text separately. Nor is a button's own
    // text() read: its words arrive through its accessible name or through labels inside it.
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
      texts.push_back(field->placeholderText());
    }
    texts.push_back(widget->accessibleName());
  }
  return texts;
}

// Matches case-sensitive parts of a text, so a search for "Endpoint" also finds "Manual Endpoint".
// That makes the negative checks stricter than a comparison of whole texts.
bool showsText(const QWidget& root, const QString& text) {
  for (const QString& shown : shownTexts(root)) {
    if (shown.contains(text)) {
      return true;
    }
  }
  return false;
}

// Renders the widget into an image and reads the pixel at the given point. The point counts image
// pixels, which match widget coordinates when the device pixel ratio is 1.
QColor centerColor(QWidget& widget, QPoint at) { return widget.grab().toImage().pixelColor(at); }

// A widget as a line: its class, names, text, whether it shows and where it
// lies in `root`.
std::string described(const QWidget& widget, const QWidget& root) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    text = label->text();
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    text = button->text() + (button->isChecked() ? " [checked]" : "") + (button->isEnabled() ? "" : " [disabled]");
  } else if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) {
    text = field->placeholderText() + " | " + field->text();
  }
  // mapTo requires root to be an ancestor of the widget. Taking positions relative to root lets
  // two cards in different windows give equal lines.
  const QPoint at = widget.mapTo(&root, QPoint(0, 0));
  return std::string(widget.metaObject()->className()) + " '" + widget.objectName().toStdString() + "' '" +
         widget.accessibleName().toStdString() + "' '" + text.toStdString() + "' " +
         (widget.isVisibleTo(&root) ? "shown" : "hidden") + " at " + std::to_string(at.x()) + "," +
         std::to_string(at.y()) + " " + std::to_string(widget.width()) + "x" + std::to_string(widget.height());
}

// Every widget under `root`, depth first in the order of each parent's
// children.
std::vector<std::string> widgetTree(const QWidget& root) {
  std::vector<std::string> lines;
  // Held in a std::function because the lambda calls itself, which it could not do through its own
  // auto variable.
  const std::function<void(const QWidget&)> walk = [&](const QWidget& parent) {
    // Direct children only, since the recursion goes deeper by itself; the default recursive
    // search would list a grandchild once for each ancestor it has here.
    for (const QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      lines.push_back(described(*child, root));
      walk(*child);
    }
  };
  walk(root);
  return lines;
}

// The widgets of `root` that Tab reaches, in the order it reaches them.
std::vector<std::string> tabOrder(QWidget& root) {
  std::vector<std::string> order;
  // The focus chain is a ring through the whole window, so the walk ends on coming back to root
  // and has to leave out widgets that lie outside it. Hidden widgets stay in the chain and in the
  // result, with their line saying "hidden".
  for (QWidget* widget = root.nextInFocusChain(); widget != &root && widget != nullptr;
       widget = widget->nextInFocusChain()) {
    if (root.isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) != 0) {
      order.push_back(described(*widget, root));
    }
  }
  return order;
}

// Delivers what was posted until nothing more is: shows, layouts, sections.
void settle() {
  // Handling one event may post another, for example a layout request after a show, so a single
  // pass is not enough. The fixed number of rounds keeps a widget that goes on posting from
  // hanging the test.
  for (int round = 0; round < 6; ++round) {
    QCoreApplication::sendPostedEvents();
    // Deferred deletes are asked for by type, because processEvents does not carry them out when
    // no event loop is running, as in these tests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// Holds the stores, the configuration and the record of callbacks for a card. Set hasSavedKey,
// withClear and assembly before make(), which reads them while building; answersAtOnce is read at
// each key request and can change later. The callbacks capture the fixture, so a card must not
// outlive it; cards that are locals of a test body meet this.
class VornAIUnifiedSettingsCardTest : public ::testing::Test {
 protected:
  // A QWidget may not be constructed before the QApplication exists, and gtest runs SetUp ahead of
  // the test body that makes the card.
  void SetUp() override { uitest::offscreenApplication(); }

  std::unique_ptr<VornAIUnifiedSettingsCard> make(VornLanguage language) {
    VornAIUnifiedSettingsCallbacks callbacks;
    callbacks.onSaveAPIKey = [this](const std::string& key, VornAIUnifiedSettingsCallbacks::KeyOutcome done) {
      savedKeys.push_back(key);
      // The outcome is stored before answer() runs, since answer() replies to whatever is in
      // heldOutcomes. With answersAtOnce the reply therefore arrives while the card's own request
      // call is still on the stack.
      heldOutcomes.push_back(std::move(done));
      if (answersAtOnce) {
        answer();
      }
    };
    // Without this block onClearAPIKey stays an empty function, the case in which the card offers
    // no clear button.
    if (withClear) {
      callbacks.onClearAPIKey = [this](VornAIUnifiedSettingsCallbacks::KeyOutcome done) {
        ++clears;
        heldOutcomes.push_back(std::move(done));
        if (answersAtOnce) {
          answer();
        }
      };
    }
    callbacks.onConnectXandril = [this] { ++connects; };
    // The card writes its choices into the fixture's config, which is how the tests read them
    // back. Two cards made by one test share that binding and the stores.
    auto card = std::make_unique<VornAIUnifiedSettingsCard>(config, hasSavedKey, callbacks, accent, language,
                                                            stores.credits, stores.catalog,
                                                            modelRowFixtures::sixteenGiB, nullptr, assembly);
    // The same size for each card, so that positions and widths can be compared between two of
    // them.
    card->resize(760, 1400);
    return card;
  }

  Stores stores;
  // Starting on the OpenAI provider makes the key part visible from the beginning, as the key
  // tests need.
  VornAIConfigBinding config{VornAIConfig::make(VornAIProvider::openAI)};
  // Answers the key requests held so far, as the keychain would.
  void answer(std::optional<std::string> failure = std::nullopt) {
    // The list is moved out first, because a callback may trigger a new request that appends to
    // heldOutcomes and would invalidate the iteration. Such a request then waits for the next
    // answer(). The clear() gives the moved-from vector a known state.
    auto held = std::move(heldOutcomes);
    heldOutcomes.clear();
    for (const auto& done : held) {
      done(failure);
    }
  }

  bool hasSavedKey = false;
  bool withClear = true;
  VornAIUnifiedSettingsCard::Assembly assembly = VornAIUnifiedSettingsCard::Assembly::atOnce;
  bool answersAtOnce = true;  // else the outcomes wait for answer()
  std::vector<std::string> savedKeys;
  std::vector<VornAIUnifiedSettingsCallbacks::KeyOutcome> heldOutcomes;
  int clears = 0;
  int connects = 0;
};

// The card as it is assembled: its own sign-in block of the credits views,
// full size, on the card's store and in its language.
TEST_F(VornAIUnifiedSettingsCardTest, SignedOutShowsTheInvitationAndTheSignInBlock) {
  auto card = make(VornLanguage::en);
  card->show();
  EXPECT_TRUE(card->signedOutPart()->isVisibleTo(card.get()));
  EXPECT_FALSE(card->signedInPart()->isVisibleTo(card.get()));
  VornCreditsAuthBlock* signIn = card->signInBlock();
  ASSERT_NE(signIn, nullptr);
  EXPECT_TRUE(signIn->isVisibleTo(card.get()));
  EXPECT_TRUE(card->signedOutPart()->isAncestorOf(signIn));
  EXPECT_FALSE(signIn->isCompact());
  EXPECT_EQ(signIn->language(), VornLanguage::en);
  ASSERT_NE(signIn->connectButton(), nullptr);
  EXPECT_TRUE(signIn->connectButton()->isVisibleTo(card.get()));
  EXPECT_FALSE(card->refreshButton()->isVisibleTo(card.get()));
  EXPECT_FALSE(card->errorBanner()->isVisibleTo(card.get()));
  EXPECT_EQ(card->invitationLabel()->text().toStdString(), VornAISettingsPresenter::invitationText(VornLanguage::en));
  // Signed out there is no balance to judge, so the dot has the muted colour that the presenter
  // gives for disconnected.
  EXPECT_EQ(card->healthDot()->property("dotColor").value<QColor>(), qColor(VornGlassTokens::textMuted));

  card->selectProvider(VornAIProvider::velmoraCredits);
  EXPECT_TRUE(card->creditsNote()->isVisibleTo(card.get()));
  EXPECT_EQ(card->creditsNoteSymbol()->property("symbolName").toString(), "info.circle");
  // The signed-out note has the accent tone, which resolves to the colour handed to the
  // constructor and not to a fixed design token.
  EXPECT_EQ(card->creditsNoteSymbol()->property("symbolTint").value<QColor>(), accent);
  // The chosen tile is drawn raised and outlined in the accent colour.
  QAbstractButton* tile = card->providerTiles()[2];
  EXPECT_TRUE(tile->isChecked());
  EXPECT_FALSE(card->providerTiles()[1]->isChecked());
  // Samples the middle of the tile's top row of pixels, where the outline runs. A neutral grey
  // outline would have blue equal to green and fail the check.
  const QColor edge = centerColor(*tile, QPoint(tile->width() / 2, 0));
  EXPECT_GT(edge.blue(), edge.green()) << "the accent outline";
}

TEST_F(VornAIUnifiedSettingsCardTest, SignedInShowsTheBalanceAndFollowsTheStore) {
  VornCreditAccountProfile profile;
  profile.availableMicros = 12'345'678;
  profile.creditUnitMicros = 0;
  profile.email = "ada@example.com";
  VornAppBudgetStatus budget;
  // The budget is filed under the name the store uses for this application, so that the store can
  // present it as the current one.
  budget.app = stores.credits->currentAppName();
  budget.dailyLimitCredits = 10;
  budget.spentTodayCredits = 2.5;
  profile.currentAppBudget = budget;
  // Signing in drains the runtime, so the card below is built on a store that already has the
  // profile; its first state is tested here, not an update.
  stores.signIn(profile);
  ASSERT_TRUE(stores.credits->isSignedIn());
  auto card = make(VornLanguage::tr);
  card->show();
  EXPECT_TRUE(card->signedInPart()->isVisibleTo(card.get()));
  // The credits views' spend summary and cap editor, in the card's language,
  // showing the store's budget of this application.
  VornAppBudgetSummaryBlock* summary = card->spendSummaryBlock();
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->isVisibleTo(card.get()));
  // The expected look comes from the same function, fed from the store. The test thus checks that
  // the card passes on the store's values and its language, and leaves the wording to other tests.
  const appBudgetSummary::Look expected = appBudgetSummary::present(
      stores.credits->currentAppName(), stores.credits->currentAppBudget(), stores.credits->budgetWarnings(),
      VornLanguage::tr);
  EXPECT_EQ(summary->look().title, expected.title);
  // Fatal when empty: otherwise two empty lists of equal size would pass the next line and prove
  // nothing.
  ASSERT_FALSE(summary->look().rows.empty());
  EXPECT_EQ(summary->look().rows.size(), expected.rows.size());
  ASSERT_NE(card->capEditorBlock(), nullptr);
  EXPECT_TRUE(card->capEditorBlock()->isVisibleTo(card.get()));
  EXPECT_EQ(card->capEditorBlock()->language(), VornLanguage::tr);
  EXPECT_FALSE(card->signedOutPart()->isVisibleTo(card.get()));
  EXPECT_TRUE(card->refreshButton()->isVisibleTo(card.get()));
  // The credits are 12,345,678 / 1 with Turkish grouping, while the dollar text below still
  // divides by 1,000,000 and gives 12.35.
  EXPECT_EQ(card->creditsLabel()->text(), "12.345.678 kr") << "a unit of 0 divides by 1";
  EXPECT_EQ(card->dollarLabel()->text(), "≈ $12.35");
  EXPECT_EQ(card->emailLabel()->text(), "ada@example.com");
  // Which colour the dot takes depends on the account's health, so this asks just that it is no
  // longer the signed-out one.
  EXPECT_NE(card->healthDot()->property("dotColor").value<QColor>(), qColor(VornGlassTokens::textMuted));

  card->selectProvider(VornAIProvider::velmoraCredits);
  EXPECT_EQ(card->creditsNoteSymbol()->property("symbolName").toString(), "checkmark.seal.fill");
  EXPECT_EQ(card->creditsNoteSymbol()->property("symbolTint").value<QColor>(), qColor(VornGlassTokens::success));

  card->topUpButton()->click();
  card->portalButton()->click();
  // The opener records addresses in place of a browser: one for the top-up button and one for the
  // portal button.
  EXPECT_EQ(stores.opener->opened().size(), 2U);

  // Signing out reaches the card through the store.
  card->signOutButton()->click();
  // Work that the sign-out put on the manual runtime runs here; without the drain the card could
  // still show the signed-in part.
  stores.runtime->drain();
  EXPECT_FALSE(stores.credits->isSignedIn());
  EXPECT_TRUE(card->signedOutPart()->isVisibleTo(card.get()));
  EXPECT_FALSE(card->refreshButton()->isVisibleTo(card.get()));
}

// One way of writing a balance: the card shows what the wallet shows, also
// where rounding decides (1.125 credits, halves to even).
TEST_F(VornAIUnifiedSettingsCardTest, TheBalanceReadsAsInTheWallet) {
  VornCreditAccountProfile profile;
  profile.availableMicros = 1'125'000;
  profile.creditUnitMicros = 1'000'000;
  stores.signIn(profile);
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    SCOPED_TRACE(std::string(language.rawValue()));
    auto card = make(language);
    VornCreditsWalletPopover wallet(stores.credits, accent, language);
    EXPECT_EQ(card->creditsLabel()->text(), wallet.balanceLabel()->text());
    EXPECT_EQ(card->dollarLabel()->text(), wallet.dollarLabel()->text());
  }
  // A literal in addition to the comparison above, which would also pass if card and wallet
  // rounded wrongly in the same way. 1,125,000 / 1,000,000 is 1.125, and the half goes to the even
  // digit: 1.12, not 1.13.
  EXPECT_EQ(make(VornLanguage::en)->creditsLabel()->text(), "1.12 cr");
}

TEST_F(VornAIUnifiedSettingsCardTest, TheStoresLastErrorShowsInTheBanner) {
  auto card = make(VornLanguage::en);
  card->show();
  EXPECT_FALSE(card->errorBanner()->isVisibleTo(card.get()));
  // failProfile also sets a token. Without one the account would throw notSignedIn before it looks
  // at the chosen error, and the banner would be tested with the wrong message.
  stores.account->failProfile(VornCreditsError::serverError(503, "Gateway is resting"));
  stores.credits->refresh();
  stores.runtime->drain();
  // Fatal, since lastError() is dereferenced two lines below.
  ASSERT_TRUE(stores.credits->lastError());
  ASSERT_TRUE(card->errorBanner()->isVisibleTo(card.get()));
  EXPECT_EQ(card->errorLabel()->text().toStdString(), *stores.credits->lastError());
  EXPECT_TRUE(card->signedOutPart()->isVisibleTo(card.get())) << "no profile: the invitation stays";

  // The next good refresh clears it.
  VornCreditAccountProfile profile;
  profile.availableMicros = 1'000'000;
  // The failure has to be lifted before signing in, because fetchProfile throws a set failure even
  // when a profile is there.
  stores.account->failProfile(std::nullopt);
  stores.signIn(profile);
  EXPECT_FALSE(card->errorBanner()->isVisibleTo(card.get()));
  EXPECT_TRUE(card->signedInPart()->isVisibleTo(card.get()));
}

TEST_F(VornAIUnifiedSettingsCardTest, ProviderTilesResetTheConfigurationAndSteerTheFilter) {
  auto card = make(VornLanguage::en);
  // A custom endpoint and model on the OpenAI provider. Clicking the tile that is already chosen
  // must still bring back the provider's defaults, so the tile cannot ignore a click for being
  // selected.
  config.setValue({VornAIProvider::openAI, "https://custom.test/v1/chat", "my-model"});
  card->providerTiles()[1]->click();  // the selected tile again
  EXPECT_EQ(config.value(), VornAIConfig::make(VornAIProvider::openAI));
  EXPECT_EQ(card->catalogCard().selectedCategory(), VornAIModelFilterCategory::cloud);
  card->providerTiles()[0]->click();
  EXPECT_EQ(config.value().model, "llama3.2");
  // The stores found no local models, so the filter goes to local; with one discovered it would go
  // to installed.
  EXPECT_EQ(card->catalogCard().selectedCategory(), VornAIModelFilterCategory::local) << "no local server answered";
  EXPECT_FALSE(card->keyPart()->isVisibleTo(card.get()));
  card->providerTiles()[2]->click();
  EXPECT_EQ(config.value().provider, VornAIProvider::velmoraCredits);
  EXPECT_EQ(card->catalogCard().selectedCategory(), VornAIModelFilterCategory::velmora);
  // Chips are addressed by position in these tests: 0 lists everything, 1 is the credits category
  // and 4 is installed. Reordering them in the card means updating these indices.
  EXPECT_TRUE(card->catalogCard().categoryChips()[1]->isChecked());
  card->connectXandrilButton()->click();
  EXPECT_EQ(connects, 1);
}

TEST_F(VornAIUnifiedSettingsCardTest, KeyCallbacksGetTrimmedKeysAndTheKeyIsNeverShownBack) {
  hasSavedKey = true;
  auto card = make(VornLanguage::en);
  card->show();
  ASSERT_TRUE(card->keyPart()->isVisibleTo(card.get()));
  EXPECT_EQ(card->keyField()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(card->keyField()->text().isEmpty()) << "a saved key is never put back into the field";
  EXPECT_EQ(card->keyField()->placeholderText(), "Saved in Keychain — enter a new key to replace…");
  EXPECT_TRUE(card->clearKeyButton()->isVisibleTo(card.get()));
  EXPECT_FALSE(card->saveKeyButton()->isEnabled());

  card->keyField()->setText(" \t ");
  EXPECT_FALSE(card->saveKeyButton()->isEnabled()) << "blanks only";
  // Called directly, past the disabled button, to show that saveKey() itself refuses a blank key
  // and does not rely on the button's state.
  card->saveKey();
  EXPECT_TRUE(savedKeys.empty());

  card->keyField()->setText("  sk-secret-1 \n");
  ASSERT_TRUE(card->saveKeyButton()->isEnabled());
  card->saveKeyButton()->click();
  // The key reaches the host once and without its surrounding blanks. As the fixture answers at
  // once, field and notice are already final when click() returns.
  EXPECT_EQ(savedKeys, std::vector<std::string>{"sk-secret-1"});
  EXPECT_TRUE(card->keyField()->text().isEmpty());
  EXPECT_EQ(card->keyFeedbackLabel()->text(), "API key saved.");
  // Searches labels, placeholders and accessible names for the key; the field's own text was
  // checked two lines above.
  EXPECT_FALSE(showsText(*card, "sk-secret-1"));

  card->keyField()->setText("typing does not clear the notice");
  EXPECT_TRUE(card->keyFeedbackLabel()->isVisibleTo(card.get()));
  card->clearKeyButton()->click();
  EXPECT_EQ(clears, 1);
  EXPECT_TRUE(card->keyField()->text().isEmpty());
  EXPECT_EQ(card->keyFeedbackLabel()->text(), "API key removed.");
  // Removing the key did not lower the flag by itself. The card goes on treating a key as saved
  // until the host says otherwise, and this call plays the host.
  card->setHasSavedAPIKey(false);
  EXPECT_FALSE(card->clearKeyButton()->isVisibleTo(card.get())) << "the host's flag decides";
  // Looked up by object name, so renaming that widget in the card makes findChild return null
  // here.
  EXPECT_FALSE(card->findChild<QWidget*>("savedSecurely")->isVisibleTo(card.get()));
  EXPECT_EQ(card->keyField()->placeholderText(), "sk-…");

  card->selectProvider(VornAIProvider::openAI);
  EXPECT_FALSE(card->apiKeyFeedback()) << "a provider choice removes the notice";
}

// The notice says what the host reports, once it reports it: nothing while
// the keychain has not answered, its failure in the danger colour (a key
// that was not saved back in the field, not lost), and nothing from an
// answer that a later request overtook.
TEST_F(VornAIUnifiedSettingsCardTest, TheKeyNoticeSaysWhatTheHostReports) {
  hasSavedKey = true;
  answersAtOnce = false;
  auto card = make(VornLanguage::en);
  card->show();
  QLabel* notice = card->keyFeedbackLabel();
  const QColor danger = qColor(VornGlassTokens::danger);
  const QColor success = qColor(VornGlassTokens::success);
  const std::string locked = "The keyring is locked and was not unlocked. The secret was not saved.";

  card->keyField()->setText("sk-secret-1");
  // The field is emptied as soon as the request goes out. The card has to remember the key until
  // the outcome, since a failure puts it back.
  card->saveKey();
  EXPECT_TRUE(card->keyField()->text().isEmpty());
  EXPECT_FALSE(notice->isVisibleTo(card.get())) << "nothing is said before the keychain answers";
  answer(locked);
  EXPECT_EQ(notice->text().toStdString(), locked);
  EXPECT_TRUE(card->apiKeyFeedbackIsFailure());
  EXPECT_EQ(notice->palette().color(QPalette::WindowText), danger);
  EXPECT_EQ(card->keyField()->text().toStdString(), "sk-secret-1");

  // Nothing is typed again: the key restored after the failure is saved as it stands, and success
  // then leaves the field empty.
  card->saveKey();
  answer();
  EXPECT_EQ(notice->text().toStdString(), "API key saved.");
  EXPECT_EQ(notice->palette().color(QPalette::WindowText), success);
  EXPECT_TRUE(card->keyField()->text().isEmpty());

  card->clearKey();
  answer("The keychain did not remove the secret (denied).");
  EXPECT_EQ(notice->text().toStdString(), "The keychain did not remove the secret (denied).");
  EXPECT_EQ(notice->palette().color(QPalette::WindowText), danger);
  EXPECT_TRUE(card->keyField()->text().isEmpty()) << "a removal has no key to give back";

  // Overtaken: a provider choice, then a later save, each make the earlier outcome moot.
  card->keyField()->setText("sk-secret-2");
  card->saveKey();
  card->selectProvider(VornAIProvider::openAI);
  // The failure arrives after the provider choice. It must neither show a notice nor put
  // "sk-secret-2" back into the field.
  answer(locked);
  EXPECT_FALSE(card->apiKeyFeedback());
  EXPECT_TRUE(card->keyField()->text().isEmpty());
  card->keyField()->setText("sk-secret-3");
  card->saveKey();
  // The save's outcome is taken out and the list emptied, so that the removal's outcome is the one
  // left for answer(). This lets the test deliver the older reply while the newer request is still
  // open.
  auto overtaken = std::move(heldOutcomes.front());
  heldOutcomes.clear();
  card->clearKey();
  // The removal is still pending, so the late failure of the save must not stand as its result;
  // the notice stays empty until the removal's own answer.
  overtaken(locked);
  EXPECT_FALSE(card->apiKeyFeedback());
  answer();
  EXPECT_EQ(notice->text().toStdString(), "API key removed.");

  // The card gone, a late answer touches nothing.
  card->keyField()->setText("sk-secret-4");
  card->saveKey();
  // The fixture still holds the save's outcome when the card is destroyed. Invoking it next shows
  // that the callback checks whether its card still exists before using it.
  card.reset();
  answer(locked);
}

TEST_F(VornAIUnifiedSettingsCardTest, NoClearButtonWithoutItsCallback) {
  // A key counts as saved here, so the missing callback remains as the reason for the hidden
  // button.
  hasSavedKey = true;
  withClear = false;
  auto card = make(VornLanguage::en);
  EXPECT_FALSE(card->clearKeyButton()->isVisibleTo(card.get()));
}

TEST_F(VornAIUnifiedSettingsCardTest, CatalogueListFiltersAndChoosesRows) {
  auto card = make(VornLanguage::en);
  card->show();
  VornModelCatalogCard& catalog = card->catalogCard();
  // The reference list has no discovered local models and uses the card's language and memory
  // size; a difference in any of these inputs could change the rows.
  const auto all = VornUnifiedCatalogBuilder::buildRows(stores.catalog->document(), {}, VornLanguage::en,
                                                        modelRowFixtures::sixteenGiB);
  EXPECT_EQ(catalog.listModel().totalCount(), all.size());
  EXPECT_EQ(catalog.listModel().rowCount(), static_cast<int>(all.size()));
  EXPECT_TRUE(catalog.subtitleLabel()->text().contains(QString::number(all.size()) + " models · 0 local installed"));

  // Installed with no local server: the empty text, the count unchanged.
  catalog.categoryChips()[4]->click();
  EXPECT_EQ(catalog.listModel().rowCount(), 0);
  EXPECT_TRUE(catalog.emptyLabel()->isVisibleTo(card.get()));
  EXPECT_FALSE(catalog.listView()->isVisibleTo(card.get()));
  EXPECT_TRUE(catalog.subtitleLabel()->text().contains(QString::number(all.size()) + " models"));

  catalog.categoryChips()[0]->click();
  EXPECT_FALSE(catalog.clearSearchButton()->isVisibleTo(card.get()));
  // setText does not emit textEdited, which Qt sends for user input alone, so the tests emit it by
  // hand after setting the text.
  catalog.searchField()->setText("  ");
  Q_EMIT catalog.searchField()->textEdited("  ");
  EXPECT_TRUE(catalog.clearSearchButton()->isVisibleTo(card.get())) << "blanks count for the clear button";
  EXPECT_EQ(catalog.listModel().rowCount(), static_cast<int>(all.size()));
  Q_EMIT catalog.searchField()->textEdited("  velmora-auto");
  // Fatal, because row 0 is dereferenced next. The query began with two blanks, so a match also
  // shows that they are trimmed.
  ASSERT_GE(catalog.listModel().rowCount(), 1);
  // Copied, since clearing the search below rebuilds what is visible.
  const VornUnifiedModelRowItem router = *catalog.listModel().visibleRow(0);
  EXPECT_EQ(router.id, "velmora/velmora-auto");
  catalog.clearSearchButton()->click();
  EXPECT_TRUE(catalog.searchField()->text().isEmpty());
  EXPECT_EQ(catalog.listModel().rowCount(), static_cast<int>(all.size()));

  // Clicking the router's row: the credits gateway, and the row is marked.
  const QListView* list = catalog.listView();
  // With the search cleared, row 0 of the full list is the router again; the model check below
  // confirms it.
  Q_EMIT catalog.listView()->clicked(list->model()->index(0, 0));
  EXPECT_EQ(config.value().provider, VornAIProvider::velmoraCredits);
  EXPECT_EQ(config.value().model, "velmora-auto");
  EXPECT_TRUE(config.value().endpointURL.ends_with("/v1/ai/chat/completions"));
  EXPECT_TRUE(catalog.listModel().isSelected(0));
  EXPECT_EQ(catalog.modelField()->text(), "velmora-auto");
  EXPECT_EQ(catalog.endpointField()->text().toStdString(), config.value().endpointURL);

  // Typing a model by hand: every keystroke, and the row loses its mark.
  catalog.modelField()->setText("velmora-auto-x");
  Q_EMIT catalog.modelField()->textEdited("velmora-auto-x");
  EXPECT_EQ(config.value().model, "velmora-auto-x");
  EXPECT_FALSE(catalog.listModel().isSelected(0));
  EXPECT_EQ(catalog.modelField()->placeholderText(), "velmora-auto");
}

// A row's tooltip, its model's summary, goes when the rows are made anew
// with another model in its row.
TEST_F(VornAIUnifiedSettingsCardTest, ARowsTooltipGoesWhenAnotherModelTakesItsRow) {
  auto card = make(VornLanguage::en);
  card->show();
  VornModelCatalogCard& catalog = card->catalogCard();
  QListView& list = *catalog.listView();
  // Lets the shown list be laid out, since visualRect gives the row's real place only after that.
  QCoreApplication::processEvents();
  ASSERT_GE(catalog.listModel().rowCount(), 2);
  const QPoint at = list.visualRect(list.model()->index(0, 0)).center();
  // Item views take tooltip events on their viewport, so both the target and the point are the
  // viewport's and not the list's.
  QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(list.viewport(), &help);
  ASSERT_TRUE(QToolTip::isVisible());
  const std::string first = catalog.listModel().visibleRow(0)->id;
  // A copy of the last row, taken before the search replaces the rows. The check for at least two
  // rows makes it a different one from the first.
  const VornUnifiedModelRowItem last = *catalog.listModel().visibleRow(catalog.listModel().rowCount() - 1);
  catalog.setSearchQuery(last.displayName);
  // A precondition for the check that follows: if the same model still stood in row 0, its tooltip
  // could rightly stay.
  ASSERT_NE(catalog.listModel().visibleRow(0)->id, first);
  // QToolTip hides after a short delay, hence a wait of up to two seconds and not an immediate
  // check.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

// Offline, "Update Catalog" says that the catalogue could not be reached
// and that the one shown stays in use, in the card's language.
TEST_F(VornAIUnifiedSettingsCardTest, AnUpdateThatCannotReachTheCatalogueSaysSo) {
  const struct {
    VornLanguage language;
    const char* said;
  } cases[] = {
      {VornLanguage::en, "Could not reach the model catalog; the current catalog stays in use."},
      {VornLanguage::tr, "Model kataloğuna ulaşılamadı; mevcut katalog kullanılmaya devam ediyor."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    // New stores for each language, so that the message left by the first update cannot satisfy or
    // disturb the second case.
    Stores offline;  // its catalogue's address is a closed port
    VornModelCatalogCard catalog(offline.catalog, config, accent, c.language, modelRowFixtures::sixteenGiB);
    catalog.resize(760, 900);
    catalog.show();
    const size_t models = catalog.listModel().totalCount();
    EXPECT_FALSE(showsText(catalog, QString::fromUtf8(c.said))) << "nothing said before an update";
    catalog.updateButton()->click();
    // The click queues the update; the request fails and its result is published during this
    // drain.
    offline.runtime->drain();
    EXPECT_TRUE(showsText(catalog, QString::fromUtf8(c.said)));
    EXPECT_EQ(catalog.listModel().totalCount(), models) << "the catalogue shown stays";
    // The button must be usable again after a failure, so that the user can retry.
    EXPECT_TRUE(catalog.updateButton()->isEnabled());
  }
}

TEST_F(VornAIUnifiedSettingsCardTest, TurkishLeavesNoEnglishAndArabicMirrors) {
  // Signed in, because texts such as "Top Up" and "Sign Out" belong to the signed-in part, and
  // hidden widgets are not searched.
  VornCreditAccountProfile profile;
  profile.availableMicros = 5'000'000;
  stores.signIn(profile);
  auto card = make(VornLanguage::tr);
  card->show();
  for (const char* english : {"Shared Credits & App Budget", "Refresh", "Top Up", "Sign Out", "AI Provider",
                              "Local Ollama", "Your API key", "Velmora Credits", "Connect Xandril", "Update Catalog",
                              "Search models", "Manual Endpoint", "Endpoint", "Model ID", "API Key", "Save Key",
                              "models ·", "local installed", "Recommended", "Reasoning", "Cloud"}) {
    EXPECT_FALSE(showsText(*card, english)) << english;
  }
  // The rows are painted; their spoken text is the model's.
  const auto& list = card->catalogCard().listModel();
  for (int row = 0; row < list.rowCount(); ++row) {
    const QString spoken = list.data(list.index(row), Qt::AccessibleTextRole).toString();
    for (const char* english : {"Reasoning", "Vision", "Tools", "Free · Local", "Credits / BYO", "Auto · Credits"}) {
      EXPECT_FALSE(spoken.contains(english)) << spoken.toStdString();
    }
  }
  EXPECT_TRUE(showsText(*card, "Kataloğu Güncelle"));
  EXPECT_TRUE(showsText(*card, "Kendi anahtarın"));
  EXPECT_EQ(card->layoutDirection(), Qt::LeftToRight);

  auto arabic = make(VornLanguage::ar);
  arabic->show();
  EXPECT_EQ(arabic->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(arabic->catalogCard().listView()->layoutDirection(), Qt::RightToLeft);
  EXPECT_FALSE(arabic->grab().isNull());
  // The update button sits at the leading (right-hand) side's opposite end: left.
  const QPoint update = arabic->catalogCard().updateButton()->mapTo(arabic.get(), QPoint(0, 0));
  EXPECT_LT(update.x(), arabic->width() / 2);
}

TEST_F(VornAIUnifiedSettingsCardTest, WithoutALanguageOfItsOwnTheCardFollowsTheInterfaceLanguage) {
  const feedbackSheetTest::InterfaceLanguageScope english(VornLanguage::en);
  VornAIUnifiedSettingsCallbacks callbacks;
  // nullopt makes this card follow the interface language; the one below gets English explicitly
  // and serves as the control.
  VornAIUnifiedSettingsCard following(config, false, callbacks, accent, std::nullopt, stores.credits, stores.catalog,
                                      modelRowFixtures::sixteenGiB);
  VornAIUnifiedSettingsCard fixed(config, false, callbacks, accent, VornLanguage::en, stores.credits, stores.catalog,
                                  modelRowFixtures::sixteenGiB);
  // Filter and search are set before the change of language, so that the rebuilt card has to carry
  // them over.
  following.catalogCard().setSelectedCategory(VornAIModelFilterCategory::vision);
  following.catalogCard().setSearchQuery("velmora");
  EXPECT_TRUE(showsText(following, "AI Provider"));

  const feedbackSheetTest::InterfaceLanguageScope turkish(VornLanguage::tr);
  // The cards learn of the new language through posted events; without this line the checks below
  // would still read the English card.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(following.language(), VornLanguage::tr);
  EXPECT_TRUE(showsText(following, "AI Sağlayıcı"));
  EXPECT_FALSE(showsText(following, "AI Provider"));
  EXPECT_EQ(following.catalogCard().selectedCategory(), VornAIModelFilterCategory::vision) << "the filter stays";
  EXPECT_EQ(following.catalogCard().searchQuery(), "velmora");
  EXPECT_EQ(following.catalogCard().searchField()->text(), "velmora");
  EXPECT_EQ(fixed.language(), VornLanguage::en) << "a card with its own language keeps it";
  EXPECT_TRUE(showsText(fixed, "AI Provider"));
}

TEST_F(VornAIUnifiedSettingsCardTest, TheConfiguredRowIsDrawnRaised) {
  // The endpoint "x" matches no row, yet row 1 counts as selected: provider and model decide, the
  // endpoint does not. Row 1 holds this model by the shipped catalogue's order, so a reordering
  // there moves the index.
  config.setValue({VornAIProvider::velmoraCredits, "x", "velmora-trisk"});
  auto card = make(VornLanguage::en);
  card->show();
  QListView* list = card->catalogCard().listView();
  // visualRect answers in viewport coordinates, which is why the viewport and not the list is
  // grabbed for the picture.
  const QRect selected = list->visualRect(list->model()->index(1, 0));
  const QRect plain = list->visualRect(list->model()->index(2, 0));
  const QImage image = list->viewport()->grab().toImage();
  // Sample just inside the tiles' left edge, away from any text.
  const QColor raised = image.pixelColor(selected.left() + 4, selected.center().y());
  const QColor flat = image.pixelColor(plain.left() + 4, plain.center().y());
  EXPECT_GT(raised.lightness(), flat.lightness());
  EXPECT_TRUE(card->catalogCard().listModel().isSelected(1));
  EXPECT_FALSE(card->catalogCard().listModel().isSelected(2));
}

// A card made over events makes its credits section at once and the others
// once it is shown, one an event; it ends as the card made at once: the same
// widgets in the same order and places, saying the same, and Tab goes
// through them in the same order.
TEST_F(VornAIUnifiedSettingsCardTest, MadeOverEventsItEndsAsTheCardMadeAtOnce) {
  struct Case {
    const char* name;
    VornLanguage language;
    bool signedIn;
  };
  // The order matters: both cases use the fixture's stores and nothing signs out between them, so
  // the signed-out case has to come first.
  for (const Case& test : {Case{"signed out, English", VornLanguage::en, false},
                           Case{"signed in, Arabic", VornLanguage::ar, true}}) {
    SCOPED_TRACE(test.name);
    if (test.signedIn) {
      VornCreditAccountProfile profile;
      profile.availableMicros = 7'500'000;
      profile.email = "ada@example.com";
      stores.signIn(profile);
    }
    assembly = VornAIUnifiedSettingsCard::Assembly::atOnce;
    auto atOnce = make(test.language);
    // make() reads this member, so it is switched between the two calls to get one card of each
    // kind.
    assembly = VornAIUnifiedSettingsCard::Assembly::overEvents;
    auto overEvents = make(test.language);
    int completions = 0;
    QObject::connect(overEvents.get(), &VornAIUnifiedSettingsCard::completed, [&] { ++completions; });
    EXPECT_TRUE(atOnce->isComplete());
    EXPECT_FALSE(overEvents->isComplete());
    ASSERT_NE(overEvents->creditsTitleLabel(), nullptr) << "the credits section is made at once";
    // Accessors of a section not yet made return null or an empty list; code that runs before
    // completion has to allow for that.
    EXPECT_EQ(overEvents->keyField(), nullptr);
    EXPECT_TRUE(overEvents->providerTiles().empty());

    atOnce->show();
    overEvents->show();
    EXPECT_FALSE(overEvents->isComplete()) << "the other sections wait for events";
    ASSERT_TRUE(QTest::qWaitFor([&] { return overEvents->isComplete(); }, 10000));
    EXPECT_EQ(completions, 1);
    // Pending layouts and deletions would make positions and widget lists differ for a moment, so
    // both cards come to rest before they are compared.
    settle();
    EXPECT_EQ(widgetTree(*overEvents), widgetTree(*atOnce));
    EXPECT_EQ(tabOrder(*overEvents), tabOrder(*atOnce));
    // Without this, two empty tab orders would count as equal and the comparison above would prove
    // nothing.
    ASSERT_FALSE(tabOrder(*atOnce).empty());

    // Its fields take what is typed into them.
    overEvents->selectProvider(VornAIProvider::openAI);
    // keyClicks sends real key events and so passes through textEdited, unlike setText. The
    // provider choice above reset the model, so "gpt-4o-mini" becomes "gpt-4o-mini-typed".
    QTest::keyClicks(overEvents->catalogCard().modelField(), "-typed");
    EXPECT_TRUE(QString::fromStdString(config.value().model).endsWith("-typed"));
    QTest::keyClicks(overEvents->keyField(), "sk-typed");
    EXPECT_TRUE(overEvents->saveKeyButton()->isEnabled());
    overEvents->saveKeyButton()->click();
    EXPECT_EQ(savedKeys.back(), "sk-typed");
    EXPECT_EQ(overEvents->keyFeedbackLabel()->text(), "API key saved.");
    savedKeys.clear();
  }
}

// What the host tells the card before the section it concerns is made waits
// for it: whether a key is saved (told before the card shows, while it shows
// with only its credits section, or with the catalogue still to come) and
// the catalogue's filter chosen with a provider.
TEST_F(VornAIUnifiedSettingsCardTest, WhatComesBeforeASectionIsMadeReachesItWhenItIsMade) {
  // The four moments at which the host may speak: no section but credits and nothing shown, the
  // same but shown, provider section made and catalogue pending, and all made. The last is the
  // reference, as the end state must be equal in all four.
  enum class When { beforeShown, shownWithCreditsOnly, beforeTheCatalogue, whenComplete };
  for (const When when : {When::beforeShown, When::shownWithCreditsOnly, When::beforeTheCatalogue,
                          When::whenComplete}) {
    SCOPED_TRACE(static_cast<int>(when));
    assembly = VornAIUnifiedSettingsCard::Assembly::overEvents;
    auto card = make(VornLanguage::en);
    // Touches two sections at once: the saved flag concerns the key part, and the provider choice
    // concerns the tiles and the catalogue's filter.
    const auto tell = [&] {
      card->setHasSavedAPIKey(true);
      card->selectProvider(VornAIProvider::velmoraCredits);
    };
    if (when == When::beforeShown) {
      tell();
    }
    card->show();
    if (when == When::shownWithCreditsOnly) {
      // Confirms the moment being tested: show() has returned, but no event has yet made the
      // provider section.
      ASSERT_EQ(card->keyField(), nullptr);
      tell();
    }
    if (when == When::beforeTheCatalogue) {
      // Hidden, the card makes the section on its way and stops there.
      card->hide();
      ASSERT_TRUE(QTest::qWaitFor([&] { return card->keyField() != nullptr; }, 10000));
      // Gives anything still scheduled its chance to run, so the next check shows that the hidden
      // card has stopped and was not merely slow.
      settle();
      ASSERT_FALSE(card->isComplete()) << "a hidden card goes on only when it shows again";
      tell();
      card->show();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isComplete(); }, 10000));
    if (when == When::whenComplete) {
      tell();
    }
    EXPECT_TRUE(card->hasSavedAPIKey());
    // The key part itself shows only for the OpenAI-compatible provider.
    EXPECT_TRUE(card->clearKeyButton()->isVisibleTo(card->keyPart()));
    EXPECT_TRUE(card->findChild<QWidget*>("savedSecurely")->isVisibleTo(card->keyPart()));
    EXPECT_EQ(card->keyField()->placeholderText(), "Saved in Keychain — enter a new key to replace…");
    EXPECT_EQ(config.value().provider, VornAIProvider::velmoraCredits);
    EXPECT_TRUE(card->providerTiles()[2]->isChecked());
    EXPECT_TRUE(card->creditsNote()->isVisibleTo(card.get()));
    EXPECT_EQ(card->catalogCard().selectedCategory(), VornAIModelFilterCategory::velmora);
    // The configuration outlives the card. Without the reset, the next pass would start on the
    // credits provider and its provider check could pass even if tell() had no effect.
    config.setValue(VornAIConfig::make(VornAIProvider::openAI));
  }
}

// A card made over events goes away safely before its sections are all
// made: nothing scheduled for it runs on it after.
TEST_F(VornAIUnifiedSettingsCardTest, ACardGoneBeforeItIsCompleteLeavesNothingBehind) {
  assembly = VornAIUnifiedSettingsCard::Assembly::overEvents;
  for (const bool afterTheProviderSection : {false, true}) {
    SCOPED_TRACE(afterTheProviderSection ? "after the provider section" : "with its credits section only");
    QWidget window;
    // The window lives on the stack, so closing it must not delete it.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(&window);
    auto card = make(VornLanguage::en);
    QPointer<VornAIUnifiedSettingsCard> held(card.get());
    // The layout hands the card to the window as its parent, so the unique_ptr has to let go of
    // it; the QPointer goes on watching and turns null on deletion.
    layout->addWidget(card.release());
    window.show();
    if (afterTheProviderSection) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return held->keyField() != nullptr; }, 10000));
    }
    // The wait returns once the key field exists, with the catalogue still to come. Were the card
    // already complete, nothing would be left scheduled and the rest would test nothing.
    ASSERT_FALSE(held->isComplete());
    delete held.data();
    // Runs whatever was still posted when the card was deleted; a leftover step that used the card
    // would fail here.
    settle();
    EXPECT_TRUE(held.isNull());
    // The stores' observers went with it: what they publish reaches no card.
    stores.catalog->refresh(false, true);
    VornCreditAccountProfile profile;
    profile.availableMicros = 1'000'000;
    stores.signIn(profile);
    settle();
  }
}

// A change of the interface language while the card is still being made
// makes it anew in the new language, over events again, keeping what the
// user set: the key being typed, the provider's filter, the search.
TEST_F(VornAIUnifiedSettingsCardTest, AChangeOfLanguageWhileTheCardIsMadeMakesItAnew) {
  const feedbackSheetTest::InterfaceLanguageScope english(VornLanguage::en);
  VornAIUnifiedSettingsCallbacks callbacks;
  // Built directly, because the fixture's make() passes a definite language and this card has to
  // follow the interface.
  VornAIUnifiedSettingsCard card(config, false, callbacks, accent, std::nullopt, stores.credits, stores.catalog,
                                 modelRowFixtures::sixteenGiB, nullptr,
                                 VornAIUnifiedSettingsCard::Assembly::overEvents);
  int completions = 0;
  QObject::connect(&card, &VornAIUnifiedSettingsCard::completed, [&] { ++completions; });
  card.show();
  // Hiding stops the assembly after the section under way, which gives a steady halfway point: the
  // key field is there, the catalogue is not.
  card.hide();
  ASSERT_TRUE(QTest::qWaitFor([&] { return card.keyField() != nullptr; }, 10000));
  ASSERT_FALSE(card.isComplete());
  // State that lives in the old widgets alone. The rebuild has to take the key over, and the
  // chosen provider's filter has to wait for a catalogue that was not yet made.
  card.keyField()->setText("sk-half-typed");
  card.selectProvider(VornAIProvider::ollamaLocal);

  const feedbackSheetTest::InterfaceLanguageScope turkish(VornLanguage::tr);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(card.language(), VornLanguage::tr);
  EXPECT_FALSE(card.isComplete());
  EXPECT_EQ(card.keyField(), nullptr) << "made anew: the credits section first";
  // The card is still hidden from before, and a hidden card does not go on to its remaining
  // sections.
  card.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return card.isComplete(); }, 10000));
  settle();
  // One signal, not two: the assembly broken off by the change of language never reported
  // completion.
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(showsText(card, "AI Sağlayıcı"));
  EXPECT_FALSE(showsText(card, "AI Provider"));
  EXPECT_EQ(card.keyField()->text(), "sk-half-typed");
  EXPECT_EQ(card.catalogCard().selectedCategory(), VornAIModelFilterCategory::local);
  // Each section once: the old body's went with it.
  EXPECT_EQ(card.findChildren<VornModelCatalogCard*>().size(), 1);
  EXPECT_EQ(card.providerTiles().size(), 3U);

  // Once complete, a change makes it anew and keeps the search too.
  card.catalogCard().setSearchQuery("velmora");
  const feedbackSheetTest::InterfaceLanguageScope englishAgain(VornLanguage::en);
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return card.isComplete(); }, 10000));
  settle();
  // The second signal belongs to the rebuild after the change back to English, so completed can be
  // emitted more than once in a card's life.
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(showsText(card, "AI Provider"));
  EXPECT_EQ(card.catalogCard().searchQuery(), "velmora");
  EXPECT_EQ(card.catalogCard().selectedCategory(), VornAIModelFilterCategory::local);
  EXPECT_EQ(card.findChildren<VornModelCatalogCard*>().size(), 1);
}

}  // namespace
}  // namespace vorn
