// The credits views offscreen against a real store and a fake gateway on
// 127.0.0.1: what they show and enable per account state, the colours of the
// health dot, the popover's toggle, the sign-in flows, the cap editor, and
// the switch of the interface language.

#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetEditorBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetSummaryBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCompactProgressBar.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsHeaderPillPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsHeaderPill.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopover.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopup.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornLanguageAwareUIState.h"
#include "VornKitUI/AIAndCreditsViews/CreditsViewFixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QToolButton>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

namespace vorn {
namespace {

using sorvik::testing::HttpAnswer;
using sorvik::testing::HttpExchange;
using uitest::CreditsViewTest;

// One accent for the views under test, so a test can check that a view draws in the colour it was
// handed, as the device code's label does, rather than in a design token.
const QColor accent(0x3E, 0xE6, 0xA8);

// Amounts come in micros and one credit is 1000 of them: 1234400 reads as 1,234 cr, or $1.23 at a
// million micros to the dollar, and 2500 held reads as 2.5. The caps are already in credits, and
// 100 spent of 500 gives the 20% the wallet shows.
constexpr const char* healthyProfile =
    R"({"email":"ada@example.com","available_micros":1234400,"held_micros":2500,"credit_unit_micros":1000,
        "current_app_budget":{"app":"Sorvik","daily_limit_credits":500,"monthly_limit_credits":12.5,
                              "spent_today_credits":100,"spent_month_credits":5}})";

// Converts to one fixed pixel format, whatever the grab returns, so that the tests read colour and
// alpha the same way.
QImage grabbed(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The colour at the centre of a small opaque shape, compared in RGB.
void expectColourNear(QRgb pixel, const QColor& expected) {
  // Six steps of slack per channel absorb blending at the shape's edge and rounding. Alpha is not
  // compared, so a translucent pixel is judged by its colour alone.
  EXPECT_NEAR(qRed(pixel), expected.red(), 6);
  EXPECT_NEAR(qGreen(pixel), expected.green(), 6);
  EXPECT_NEAR(qBlue(pixel), expected.blue(), 6);
}

// Samples the middle of the dot: the left padding plus half the dot's diameter across, half the
// height down. Image pixels are taken as widget units, which holds at a device pixel ratio of 1.
QRgb pillDotPixel(VornCreditsHeaderPill& pill) {
  // Nothing lays out a pill that has no parent and was never shown, so it gets its preferred size
  // here. Its label and badge change that size, hence a resize at each sample.
  pill.resize(pill.sizeHint());
  const QImage image = grabbed(pill);
  return image.pixel(static_cast<int>(VornCreditsHeaderPill::horizontalPadding + VornCreditsHeaderPill::dotDiameter / 2),
                     image.height() / 2);
}

// An empty subclass gives the pill's tests a suite name of their own while they share the fixture.
// Googletest builds a new fixture for each test, so store, gateway and token start afresh.
class CreditsHeaderPillTest : public CreditsViewTest {};

// One pill lives through signed out, healthy, empty and low balance. It is made before the
// sign-in, so each new look has to reach it through the store's changes and not through its
// constructor.
TEST_F(CreditsHeaderPillTest, LabelDotBorderAndBadgeFollowTheStore) {
  VornCreditsHeaderPill pill(store, accent, std::nullopt, opener);
  // Signed out.
  EXPECT_EQ(pill.pillLabel(), "Credits");
  EXPECT_EQ(pill.toolTip().toStdString(), creditsHeaderPill::connectInvitation(VornLanguage::en));
  EXPECT_FALSE(pill.showsBadge());
  EXPECT_EQ(pill.borderColor(), qColor(VornGlassTokens::borderSubtle));
  expectColourNear(pillDotPixel(pill), qColor(VornGlassTokens::textMuted).toRgb());
  EXPECT_FALSE(pill.accessibleName().isEmpty());

  signIn(healthyProfile);
  EXPECT_EQ(pill.pillLabel(), "1,234 cr");
  EXPECT_EQ(pill.tooltipText(), "1,234 cr · ada@example.com");
  EXPECT_FALSE(pill.showsBadge());
  expectColourNear(pillDotPixel(pill), qColor(VornGlassTokens::success));

  // Nothing left to spend: critical, with the danger badge and border.
  gateway.on("GET /v1/me", HttpAnswer{200, R"({"email":"ada@example.com","available_micros":0})", {}});
  // The new gateway answer counts for nothing until the store asks again, and the refresh is
  // queued work: without settle() the pill would still show the previous account.
  store->refresh();
  settle();
  EXPECT_EQ(pill.pillLabel(), "0 cr");
  EXPECT_TRUE(pill.showsBadge());
  EXPECT_EQ(pill.badgeColor(), qColor(VornGlassTokens::danger));
  // QColor's comparison includes alpha, so an opaque danger border would fail here. The expected
  // colour needs the same 65% opacity.
  QColor border = qColor(VornGlassTokens::danger);
  border.setAlphaF(0.65F);
  EXPECT_EQ(pill.borderColor(), border);
  expectColourNear(pillDotPixel(pill), qColor(VornGlassTokens::danger));

  // Low balance: warning.
  gateway.on("GET /v1/me", HttpAnswer{200, R"({"available_micros":3000000,"low_balance":true})", {}});
  store->refresh();
  settle();
  EXPECT_TRUE(pill.showsBadge());
  EXPECT_EQ(pill.badgeColor(), qColor(VornGlassTokens::warning));
  // This profile carries no email, so the tooltip names the account site instead. It gives no
  // credit unit either, and 3000000 micros still read as 3,000 cr.
  EXPECT_EQ(pill.tooltipText(), "3,000 cr · account.velmora.app");
  expectColourNear(pillDotPixel(pill), qColor(VornGlassTokens::warning));
  // The badge widens the pill.
  const int withBadge = pill.sizeHint().width();
  // The balance stays at 3000000, so the label keeps its text and the badge alone can account for
  // the difference in width.
  gateway.on("GET /v1/me", HttpAnswer{200, R"({"available_micros":3000000})", {}});
  store->refresh();
  settle();
  EXPECT_LT(pill.sizeHint().width(), withBadge);
}

TEST_F(CreditsHeaderPillTest, FollowsTheInterfaceLanguageUnlessGivenOne) {
  signIn(healthyProfile);
  // Two pills on the same store: one is given no language and follows the interface, the other is
  // pinned to English and must not move when the interface switches.
  VornCreditsHeaderPill following(store, accent, std::nullopt, opener);
  VornCreditsHeaderPill english(store, accent, VornLanguage::en, opener);
  EXPECT_EQ(following.pillLabel(), "1,234 cr");

  VornLanguage::setCurrent(VornLanguage::tr);
  settle();
  // The revision counts from the pill's own creation, so the switch to English in SetUp is not in
  // it and the change to Turkish is the first.
  EXPECT_EQ(following.uiState().languageRevision(), 1);
  EXPECT_EQ(following.pillLabel(), "1.234 kr");
  EXPECT_EQ(english.pillLabel(), "1,234 cr");

  // An open wallet is redrawn in the new language as well.
  following.show();
  // The popup holds no wallet while it is closed, so the click has to come before the wallet is
  // read; the assertion after it stops the test from following a null pointer.
  following.click();
  settle();
  ASSERT_NE(following.popup()->wallet(), nullptr);
  EXPECT_EQ(following.popup()->wallet()->titleLabel()->text(), "Velmora Kredisi");
  VornLanguage::setCurrent(VornLanguage::en);
  settle();
  EXPECT_EQ(following.pillLabel(), "1,234 cr");
  EXPECT_EQ(following.popup()->wallet()->titleLabel()->text(), "Velmora Credits");
  EXPECT_EQ(following.popup()->wallet()->language(), VornLanguage::en);
}

// Three openings in one test: the first leaves the cap editor unfolded, the second must not
// remember that, and the third follows a dismissal that did not go through the pill.
TEST_F(CreditsHeaderPillTest, ClickTogglesTheWalletWhichStartsAfreshEachTime) {
  signIn(healthyProfile);
  VornCreditsHeaderPill pill(store, accent, VornLanguage::en, opener);
  pill.show();
  settle();
  EXPECT_FALSE(pill.uiState().isPopoverPresented());
  EXPECT_FALSE(pill.popup()->isVisible());

  pill.click();
  settle();
  EXPECT_TRUE(pill.uiState().isPopoverPresented());
  ASSERT_TRUE(pill.popup()->isVisible());
  // Valid for this opening only: once the popup closes, its wallet() is null, and the next opening
  // has to be asked for its wallet again.
  VornCreditsWalletPopover* first = pill.popup()->wallet();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->walletBody()->isVisible());
  // Opens below the pill.
  EXPECT_GE(pill.popup()->geometry().top(), pill.mapToGlobal(QPoint(0, pill.height())).y());
  // Leaves a trace in this wallet on purpose. A wallet reused at the next opening would still have
  // its editor expanded, which the check after the third click would catch.
  first->editorBlock()->toggle();
  EXPECT_TRUE(first->editorBlock()->uiState().values().isExpanded);

  pill.click();
  settle();
  EXPECT_FALSE(pill.uiState().isPopoverPresented());
  EXPECT_FALSE(pill.popup()->isVisible());
  EXPECT_EQ(pill.popup()->wallet(), nullptr);

  pill.click();
  settle();
  ASSERT_NE(pill.popup()->wallet(), nullptr);
  EXPECT_FALSE(pill.popup()->wallet()->editorBlock()->uiState().values().isExpanded);

  // Dismissed from outside (a click elsewhere, Escape): the pill knows.
  pill.popup()->hide();
  settle();
  EXPECT_FALSE(pill.uiState().isPopoverPresented());
  // Had the pill kept its presented flag after the outside dismissal, this click would count as a
  // close and the popup would stay hidden.
  pill.click();
  settle();
  EXPECT_TRUE(pill.popup()->isVisible());
}

TEST_F(CreditsHeaderPillTest, ComingOnScreenRefreshesOnlyStaleData) {
  gateway.on("GET /v1/me", HttpAnswer{200, healthyProfile, {}});
  // The token is saved without a refresh, unlike in signIn(), so the store has never synchronised
  // when the pill first comes on screen and the first request must come from showing it.
  manager->saveToken("tok-ui");
  VornCreditsHeaderPill pill(store, accent, VornLanguage::en, opener);
  pill.show();
  settle();
  EXPECT_EQ(pill.pillLabel(), "1,234 cr");  // never synchronised: refreshed
  const size_t requests = gateway.requestCount();
  // Showing a visible widget does nothing in Qt, so the pill is hidden first to come on screen
  // anew.
  pill.hide();
  pill.show();
  settle();
  EXPECT_EQ(gateway.requestCount(), requests);  // fresh: no request
  // Moves the clock of the test's runtime, so nothing really waits. After 301 seconds the data
  // counts as stale and the next show must reach the gateway.
  runtime->advance(std::chrono::seconds(301));
  pill.hide();
  pill.show();
  settle();
  EXPECT_GT(gateway.requestCount(), requests);
}

class CreditsWalletPopoverTest : public CreditsViewTest {};

TEST_F(CreditsWalletPopoverTest, SignedOutShowsTheInvitationAndPortalButtonsOnly) {
  // Signed out, the wallet swaps its whole body: the connect body shows and the wallet body hides.
  // The sign-in controls are open at once, with no disclosure row to unfold them.
  VornCreditsWalletPopover wallet(store, accent, VornLanguage::en, opener);
  wallet.show();
  settle();
  EXPECT_EQ(wallet.width(), VornCreditsWalletPopover::fixedWidth);
  EXPECT_EQ(wallet.statusDot()->color(), qColor(VornGlassTokens::textMuted));
  EXPECT_TRUE(wallet.connectBody()->isVisible());
  EXPECT_FALSE(wallet.walletBody()->isVisible());
  EXPECT_TRUE(wallet.invitationLabel()->text().contains("account.velmora.app"));
  EXPECT_TRUE(wallet.connectAuthBlock()->connectButton()->isVisible());
  EXPECT_FALSE(wallet.connectAuthBlock()->disclosureRow()->isVisible());
  EXPECT_EQ(wallet.connectTopUpButton()->label(), "Top Up ↗");
  EXPECT_EQ(wallet.connectManageButton()->label(), "Manage in Portal ↗");
  EXPECT_FALSE(wallet.errorRow()->isVisible());
  // The background fills the popover.
  const QImage image = grabbed(wallet);
  // Sampled two pixels in from the corner, clear of the contents, so an unpainted background would
  // show up as a wrong colour.
  const QColor background = VornCreditsWalletPopover::background();
  EXPECT_NEAR(qRed(image.pixel(2, 2)), background.red(), 2);
  EXPECT_NEAR(qBlue(image.pixel(2, 2)), background.blue(), 2);

  wallet.connectTopUpButton()->click();
  wallet.connectManageButton()->click();
  // The opener records addresses instead of starting a browser, and keeps them in click order. The
  // "en" in both paths matches the language given to the wallet.
  EXPECT_EQ(opener->opened(),
            (std::vector<std::string>{"https://account.velmora.app/en/credits", "https://account.velmora.app/en/usage"}));
}

TEST_F(CreditsWalletPopoverTest, SignedInShowsTheBalanceCardSpendEditorAndButtons) {
  signIn(healthyProfile);
  VornCreditsWalletPopover wallet(store, accent, VornLanguage::en, opener);
  wallet.show();
  settle();
  EXPECT_EQ(wallet.statusDot()->color(), qColor(VornGlassTokens::success));
  EXPECT_TRUE(wallet.walletBody()->isVisible());
  EXPECT_FALSE(wallet.connectBody()->isVisible());
  EXPECT_EQ(wallet.balanceLabel()->text(), "1,234 cr");
  EXPECT_EQ(wallet.dollarLabel()->text(), "≈ $1.23");
  EXPECT_EQ(wallet.emailLabel()->text(), "ada@example.com");
  // Held credits keep their fraction, 2500 / 1000 = 2.5, while the balance above drops its own:
  // 1234.4 reads as 1,234.
  EXPECT_EQ(wallet.heldLabel()->text(), "· Held: 2.5");
  EXPECT_EQ(wallet.summaryBlock()->titleLabel()->text(), "Sorvik Spending");
  EXPECT_EQ(wallet.summaryBlock()->spendValue(0)->text(), "100 / 500 cr (20%)");
  EXPECT_TRUE(wallet.walletAuthBlock()->disclosureRow()->isVisible());
  // With an account signed in, the sign-in controls fold behind the disclosure row, the reverse of
  // the signed-out wallet.
  EXPECT_FALSE(wallet.walletAuthBlock()->controls()->isVisible());
  // The casts give the braced list a single element type. The buttons are of different classes,
  // and a range-for over mixed pointer types would not compile.
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(wallet.topUpButton()),
                                  static_cast<QAbstractButton*>(wallet.manageButton()),
                                  static_cast<QAbstractButton*>(wallet.refreshButton()),
                                  static_cast<QAbstractButton*>(wallet.signOutButton()),
                                  static_cast<QAbstractButton*>(wallet.refreshIcon())}) {
    EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
  }

  // Every control a user reaches has a name in the interface language.
  for (QWidget* control : wallet.findChildren<QWidget*>()) {
    // Limited to buttons and text fields, and to those not hidden below the wallet, so the folded
    // sign-in controls are not checked in this state.
    if ((qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control)) &&
        control->isVisibleTo(&wallet)) {
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
  }

  // Signing out goes through the store, and the fixture already answers the logout request. The
  // same wallet must then change its body without being built again.
  wallet.signOutButton()->click();
  settle();
  EXPECT_FALSE(store->isSignedIn());
  EXPECT_TRUE(wallet.connectBody()->isVisible());
  EXPECT_FALSE(wallet.walletBody()->isVisible());
}

TEST_F(CreditsWalletPopoverTest, RefreshControlsWaitForARunningRefresh) {
  signIn(healthyProfile);
  VornCreditsWalletPopover wallet(store, accent, VornLanguage::en, opener);
  wallet.show();
  settle();

  // The promise holds the gateway's answer back, so the refresh stays in flight while the controls
  // are checked. The handler takes a copy of the shared future, which it can wait on each time it
  // is called.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  gateway.on("GET /v1/me", [released](const HttpExchange&) {
    released.wait();
    return HttpAnswer{200, healthyProfile, {}};
  });
  wallet.refreshIcon()->click();
  // The refresh cannot end before the answer is released, so the drain leaves that one job out,
  // where settle() would try to finish it. The event loop then runs by hand to redraw the wallet.
  runtime->drainExcept(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(store->isRefreshing());
  EXPECT_FALSE(wallet.refreshIcon()->isVisible());
  EXPECT_TRUE(wallet.refreshSpinner()->isVisible());
  EXPECT_TRUE(wallet.refreshSpinner()->isSpinning());
  EXPECT_FALSE(wallet.refreshButton()->isEnabled());
  // A running refresh blocks another refresh and nothing else: the portal buttons and signing out
  // stay usable.
  EXPECT_TRUE(wallet.topUpButton()->isEnabled());
  EXPECT_TRUE(wallet.manageButton()->isEnabled());
  EXPECT_TRUE(wallet.signOutButton()->isEnabled());
  // The answer has to be released before settle(), which runs the refresh to its end and brings
  // the icon back in place of the spinner.
  release.set_value();
  settle();
  EXPECT_TRUE(wallet.refreshIcon()->isVisible());
  EXPECT_FALSE(wallet.refreshSpinner()->isVisible());
  EXPECT_TRUE(wallet.refreshButton()->isEnabled());
}

TEST_F(CreditsWalletPopoverTest, ShowsTheStoresLastError) {
  signIn(healthyProfile);
  VornCreditsWalletPopover wallet(store, accent, VornLanguage::en, opener);
  wallet.show();
  // The failure comes after a good sign-in, so the wallet has an account to keep: the error row
  // appears beside the balance and does not replace it.
  gateway.on("GET /v1/me", HttpAnswer{503, "maintenance", {}});
  wallet.refreshButton()->click();
  settle();
  ASSERT_TRUE(wallet.errorRow()->isVisible());
  EXPECT_TRUE(wallet.errorLabel()->text().startsWith("HTTP 503"));
  EXPECT_TRUE(wallet.walletBody()->isVisible());  // the account stays as it was
}

TEST_F(CreditsWalletPopoverTest, TurkishLeavesNoEnglishText) {
  // Matched as case-sensitive parts of a text. The space in " cr" picks out the unit after a
  // number and spares Turkish words that merely contain those letters.
  const std::vector<QString> english = {
      "Velmora Credits", "Refresh", "Top Up", "Manage in Portal", "Sign Out", "Spending", "Today", "This Month",
      "No cap", "App Spending Caps", "Edit", "Hide", "Switch Account", "Connect", "Device Code", "Manual Token",
      "Held", " cr", "Cap Reached", "Near Cap", "Unlimited", "Daily Cap", "Monthly Cap", "Save Caps", "Clear",
      "Paste", "Save", "Cancel", "Copy", "Open", "Complete sign-in", "Waiting for device"};
  // Takes the texts of whatever is open at the moment, since shownTexts() skips hidden widgets.
  // Each state therefore unfolds its rows before the call, and the trace names the state in a
  // failure.
  const auto expectTurkish = [&](QWidget& root, const char* state) {
    SCOPED_TRACE(state);
    for (const QString& text : uitest::shownTexts(root)) {
      for (const QString& word : english) {
        EXPECT_FALSE(text.contains(word)) << text.toStdString() << " holds " << word.toStdString();
      }
    }
  };
  VornCreditsWalletPopover wallet(store, accent, VornLanguage::tr, opener);
  wallet.show();
  wallet.connectAuthBlock()->manualTokenButton()->click();
  settle();
  expectTurkish(wallet, "signed out, token field open");

  gateway.on("POST /v1/device/code",
             HttpAnswer{200,
                        R"({"device_code":"d","user_code":"WXYZ-1234","verification_uri":"https://v.example",
                            "verification_uri_complete":"https://v.example?c=1","expires_in":900,"interval":5})",
                        {}});
  wallet.connectAuthBlock()->deviceCodeButton()->click();
  settle();
  ASSERT_TRUE(wallet.connectAuthBlock()->deviceCodeRow()->isVisible());
  expectTurkish(wallet, "device sign-in");
  // Ends the device sign-in before the token sign-in below, so that the two do not overlap.
  store->cancelPendingSignIn();

  // The warning's message comes from the gateway and is shown as sent, so it has to be Turkish
  // here already. Spending 9 of 10 with near_limit set brings up the near-cap wording as well.
  signIn(R"({"available_micros":5000000,"budget_warnings":[{"kind":"k","severity":"warning","message":"Uyarı"}],
             "current_app_budget":{"app":"Sorvik","daily_limit_credits":10,"spent_today_credits":9,
                                   "near_limit":true}})");
  wallet.editorBlock()->toggle();
  wallet.walletAuthBlock()->disclosureRow()->click();
  settle();
  EXPECT_EQ(wallet.balanceLabel()->text(), "5.000 kr");
  expectTurkish(wallet, "signed in, everything open");
}

class CreditsAuthBlockTest : public CreditsViewTest {};

TEST_F(CreditsAuthBlockTest, DeviceSignInShowsTheCodeWithCopyAndOpen) {
  gateway.on("POST /v1/device/code",
             HttpAnswer{200,
                        R"({"device_code":"dev-1","user_code":"ABCD-EFGH","verification_uri":"https://v.example",
                            "verification_uri_complete":"https://v.example?c=ABCD-EFGH","expires_in":900,
                            "interval":5})",
                        {}});
  // The device flow's standard answer for a code not yet approved. It keeps the sign-in waiting
  // until the test cancels it, so the code row stays up to be checked.
  gateway.on("POST /v1/device/token", HttpAnswer{400, R"({"error":"authorization_pending"})", {}});
  VornCreditsAuthBlock block(store, accent, VornLanguage::en, true, opener);
  block.show();
  EXPECT_TRUE(block.controls()->isVisible());
  EXPECT_FALSE(block.progressRow()->isVisible());
  EXPECT_FALSE(block.deviceCodeRow()->isVisible());

  block.deviceCodeButton()->click();
  settle();
  ASSERT_TRUE(store->pendingDeviceSignIn());
  EXPECT_TRUE(block.progressRow()->isVisible());
  EXPECT_EQ(block.progressLabel()->text(), "Waiting for device approval in browser…");
  EXPECT_FALSE(block.connectButton()->isEnabled());
  EXPECT_FALSE(block.connectButton()->isBusy());  // the browser flow's spinner only
  EXPECT_FALSE(block.deviceCodeButton()->isEnabled());
  // A waiting device sign-in locks the two buttons that start a flow, while pasting a token stays
  // possible as a way out.
  EXPECT_TRUE(block.manualTokenButton()->isEnabled());
  ASSERT_TRUE(block.deviceCodeRow()->isVisible());
  EXPECT_EQ(block.userCodeLabel()->text(), "ABCD-EFGH");
  EXPECT_EQ(labelColor(*block.userCodeLabel()), accent);
  EXPECT_TRUE(block.openButton()->isVisible());

  block.copyButton()->click();
  settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "ABCD-EFGH");
  EXPECT_EQ(block.copyButton()->label(), "Copied");
  // Compares against the count so far, as starting the device flow may itself have opened a page.
  // The button must add exactly one, the address that already carries the code.
  const size_t openedBefore = opener->opened().size();
  block.openButton()->click();
  ASSERT_EQ(opener->opened().size(), openedBefore + 1);
  EXPECT_EQ(opener->opened().back(), "https://v.example?c=ABCD-EFGH");
  EXPECT_FALSE(block.openNote()->isVisible());
  // No web browser: the block names the page, for the user to open it.
  opener->opens = false;
  // The opener now reports that it could not open the page. The note gives the full address, code
  // included, so the user need not type the code on the other device.
  block.openButton()->click();
  EXPECT_TRUE(block.openNote()->isVisible());
  EXPECT_EQ(block.openNote()->text(), "No web browser was found to open https://v.example?c=ABCD-EFGH.");
  opener->opens = true;

  // Cancels from the block's own button, which must end the sign-in in the store too; both rows go
  // and Connect is usable again.
  block.cancelButton()->click();
  settle();
  EXPECT_FALSE(store->isSigningIn());
  EXPECT_FALSE(block.progressRow()->isVisible());
  EXPECT_FALSE(block.deviceCodeRow()->isVisible());
  EXPECT_TRUE(block.connectButton()->isEnabled());
}

// The block checks a sign-in's addresses on the GUI thread (the device
// page's Open); it opens their reader, libcurl, on a worker as it is made,
// so that the first check does not load it on the GUI thread. Seen in a
// process started afresh for it (an earlier test may have opened libcurl in
// this one).
TEST_F(CreditsAuthBlockTest, MadeItOpensTheAddressReaderOnAWorker) {
  // RTLD_NOLOAD yields a handle only when the library is already in the process, so asking does
  // not load it. A handle found this way still raises the reference count, which dlclose gives
  // back.
  const auto curlIsOpen = [] {
    void* handle = dlopen(VORN_LIBCURL_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
      dlclose(handle);
    }
    return handle != nullptr;
  };
  // The threadsafe style starts the test binary again for the child and does not merely fork, so
  // the child does not inherit a libcurl that an earlier test has opened.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code carries both halves of the claim: libcurl was not open before the block was
  // made, and was open within 20 seconds after. _Exit ends the child without running destructors.
  EXPECT_EXIT(
      {
        const bool openBefore = curlIsOpen();
        VornCreditsAuthBlock block(store, accent, VornLanguage::en, true, opener);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!curlIsOpen() && std::chrono::steady_clock::now() < deadline) {
          settle();
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::_Exit(!openBefore && curlIsOpen() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The browser sign-in's wait shows its link with a Copy button: a desktop
// without a browser (or one that failed to start) can open it elsewhere.
TEST_F(CreditsAuthBlockTest, BrowserSignInShowsItsLinkToCopyWhileItWaits) {
  VornCreditsAuthBlock block(store, accent, VornLanguage::en, true, opener);
  block.show();
  block.connectButton()->click();
  // Whatever fails below, the sign-in's wait ends with the test.
  struct EndsTheWait {
    // Declared after the block and so destroyed before it: the cancel runs while the block still
    // exists, also when an assertion returns early.
    VornCreditsAccountStore& store;
    ~EndsTheWait() { store.cancelPendingSignIn(); }
  } endsTheWait{*store};
  // Blocks until the sign-in has handed its address to the opener. That address is what the link
  // field and the clipboard are compared with.
  const std::string address = opener->waitForOpened(1);
  // The sign-in's job is still waiting for the browser, so it is the one left out of the drain.
  // For the same reason the test uses processEvents() and not settle() until it has cancelled.
  runtime->drainExcept(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(block.connectButton()->isBusy());
  // Found by the text it shows: the field must be visible and hold exactly the address the opener
  // got. The Copy button below is found by its label in the same way.
  QLineEdit* field = nullptr;
  for (QLineEdit* candidate : block.findChildren<QLineEdit*>()) {
    if (candidate->isVisible() && candidate->text().toStdString() == address) {
      field = candidate;
    }
  }
  ASSERT_NE(field, nullptr) << "the link is shown";
  EXPECT_TRUE(field->isReadOnly());
  EXPECT_FALSE(field->accessibleName().isEmpty());
  const std::vector<QString> texts = uitest::shownTexts(block);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "No browser opened? Open this link in one:"), texts.end());
  VornGlassButton* copy = nullptr;
  for (VornGlassButton* button : block.findChildren<VornGlassButton*>()) {
    if (button->isVisible() && button->label() == "Copy") {
      copy = button;
    }
  }
  ASSERT_NE(copy, nullptr);
  copy->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), address);
  EXPECT_EQ(copy->label(), "Copied");

  // The texts are read straight after the call with no turn of the event loop between, so
  // setLanguage() has to redraw at once. The button's copied state must survive the switch.
  block.setLanguage(VornLanguage::tr);
  const std::vector<QString> turkish = uitest::shownTexts(block);
  EXPECT_NE(std::find(turkish.begin(), turkish.end(), QString::fromUtf8("Tarayıcı açılmadı mı? Bu bağlantıyı birinde açın:")),
            turkish.end());
  EXPECT_EQ(copy->label(), QString::fromUtf8("Kopyalandı"));

  // Cancelled: the wait and its link go.
  block.cancelButton()->click();
  // The cancelled wait can now finish, so settle() is usable again.
  settle();
  EXPECT_FALSE(field->isVisibleTo(&block));
  EXPECT_FALSE(copy->isVisibleTo(&block));
}

TEST_F(CreditsAuthBlockTest, PastedTokenSignsInMaskedAndFoldsTheBlock) {
  gateway.on("GET /v1/me", HttpAnswer{200, R"({"email":"ada@example.com","available_micros":2000000})", {}});
  VornCreditsAuthBlock block(store, accent, VornLanguage::en, false, opener);
  block.show();
  EXPECT_FALSE(block.manualTokenRow()->isVisible());
  block.manualTokenButton()->click();
  settle();
  ASSERT_TRUE(block.manualTokenRow()->isVisible());
  EXPECT_TRUE(block.manualTokenButton()->isActive());
  EXPECT_EQ(block.tokenField()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(block.tokenField()->placeholderText(), "Paste account.velmora.app token…");

  // Spaces alone do not count as a token, so Save stays disabled.
  uitest::typeInto(*block.tokenField(), "   ");
  settle();
  EXPECT_FALSE(block.saveButton()->isEnabled());
  uitest::clearField(*block.tokenField());
  // The spaces around the token stay in the field and in the block's state, and are dropped on the
  // way to the account: " tok-pasted " is saved as "tok-pasted".
  uitest::typeInto(*block.tokenField(), " tok-pasted ");
  settle();
  EXPECT_EQ(block.uiState().manualTokenInput(), " tok-pasted ");
  EXPECT_TRUE(block.saveButton()->isEnabled());
  // displayText() returns the mask characters a password field draws, whereas text() would return
  // the token itself.
  EXPECT_FALSE(block.tokenField()->displayText().contains("tok"));

  block.saveButton()->click();
  settle();
  EXPECT_TRUE(store->isSignedIn());
  EXPECT_EQ(manager->savedToken(), "tok-pasted");
  EXPECT_TRUE(block.disclosureRow()->isVisible());
  EXPECT_EQ(block.disclosureRow()->chevronSymbol(), "chevron.right");
  EXPECT_FALSE(block.controls()->isVisible());
  // After a successful sign-in the token is wiped from the block's state and from the field, so
  // unfolding the block later does not bring it back.
  EXPECT_TRUE(block.uiState().manualTokenInput().empty());
  EXPECT_TRUE(block.tokenField()->text().isEmpty());

  block.disclosureRow()->click();
  settle();
  EXPECT_EQ(block.disclosureRow()->chevronSymbol(), "chevron.down");
  EXPECT_TRUE(block.controls()->isVisible());
  EXPECT_FALSE(block.manualTokenRow()->isVisible());
}

TEST_F(CreditsAuthBlockTest, RefusedTokenKeepsTheFieldOpen) {
  gateway.on("GET /v1/me", HttpAnswer{401, "", {}});
  VornCreditsAuthBlock block(store, accent, VornLanguage::en, true, opener);
  // This block is never shown, so isVisible() would be false for all its parts; the row is checked
  // with isVisibleTo() instead. The typed keys are sent straight to the field and need no window.
  block.manualTokenButton()->click();
  uitest::typeInto(*block.tokenField(), "tok-bad");
  block.saveButton()->click();
  settle();
  EXPECT_FALSE(store->isSignedIn());
  EXPECT_TRUE(block.manualTokenRow()->isVisibleTo(&block));
  // A refused token stays in the field, so the user can correct it rather than paste it again.
  EXPECT_EQ(block.uiState().manualTokenInput(), "tok-bad");
  EXPECT_TRUE(store->lastError().has_value());
}

class CreditsBudgetEditorTest : public CreditsViewTest {};

TEST_F(CreditsBudgetEditorTest, OpeningSeedsTheFieldsAndSaveChecksThem) {
  signIn(healthyProfile);
  // The handler that writes the count and the body runs on the gateway's side while the test goes
  // on, so the count is atomic and the body sits behind a lock.
  std::atomic<int> saves = 0;
  std::string savedBody;
  std::mutex bodyLock;
  gateway.on("PUT /v1/app-budgets", [&](const HttpExchange& exchange) {
    ++saves;
    const std::lock_guard guard(bodyLock);
    savedBody = exchange.body;
    return HttpAnswer{200, R"({"app":"Sorvik"})", {}};
  });
  VornAppBudgetEditorBlock editor(store, VornLanguage::en);
  editor.show();
  EXPECT_FALSE(editor.panel()->isVisible());
  EXPECT_EQ(editor.header()->hint(), "Edit");

  editor.header()->click();
  settle();
  ASSERT_TRUE(editor.panel()->isVisible());
  EXPECT_EQ(editor.header()->hint(), "Hide");
  EXPECT_EQ(editor.dailyField()->text(), "500");
  // A whole cap is seeded without decimals and a fractional one with two: 500 gives "500" and 12.5
  // gives "12.50".
  EXPECT_EQ(editor.monthlyField()->text(), "12.50");
  EXPECT_EQ(editor.dailyField()->placeholderText(), "Unlimited");
  EXPECT_TRUE(editor.clearButton()->isVisible());

  uitest::clearField(*editor.dailyField());
  // A negative number is refused in the editor itself: the feedback turns to the danger colour and
  // the count of saves stays at 0, as no request went out.
  uitest::typeInto(*editor.dailyField(), "-5");
  editor.saveButton()->click();
  settle();
  ASSERT_TRUE(editor.feedbackLabel()->isVisible());
  EXPECT_EQ(editor.feedbackLabel()->text(), "Enter valid non-negative numbers (or leave blank for unlimited).");
  EXPECT_EQ(labelColor(*editor.feedbackLabel()), qColor(VornGlassTokens::danger));
  EXPECT_EQ(saves.load(), 0);

  uitest::clearField(*editor.dailyField());
  // A space between digits is accepted as grouping, so "1 000" is sent as 1000. The monthly cap
  // was not touched but travels in the same request, read back from "12.50" as 12.5.
  uitest::typeInto(*editor.dailyField(), "1 000");
  editor.saveButton()->click();
  settle();
  EXPECT_EQ(saves.load(), 1);
  {
    const std::lock_guard guard(bodyLock);
    const auto body = nlohmann::json::parse(savedBody);
    EXPECT_EQ(body.at("daily_limit_credits"), 1000.0);
    EXPECT_EQ(body.at("monthly_limit_credits"), 12.5);
  }
  EXPECT_EQ(editor.feedbackLabel()->text(), "App limits updated.");
  EXPECT_EQ(labelColor(*editor.feedbackLabel()), qColor(VornGlassTokens::success));
  EXPECT_EQ(editor.dailyField()->text(), "1 000");  // as typed, not re-seeded

  // Closing after an error and opening again shows the account's values.
  uitest::typeInto(*editor.monthlyField(), "x");
  editor.saveButton()->click();
  // Two clicks with no settle() between: the first folds the editor and the second opens it.
  // Opening seeds the fields from the account, which drops both the bad text and its message.
  editor.header()->click();
  editor.header()->click();
  settle();
  EXPECT_EQ(editor.monthlyField()->text(), "12.50");
  EXPECT_FALSE(editor.feedbackLabel()->isVisible());
}

TEST_F(CreditsBudgetEditorTest, WhileSavingBothButtonsWaitAndClearRemovesTheCaps) {
  signIn(healthyProfile);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The delete is held open like the refresh in the wallet's test, so the editor can be looked at
  // in the middle of saving.
  gateway.on("DELETE /v1/app-budgets/Sorvik", [released](const HttpExchange&) {
    released.wait();
    return HttpAnswer{200, "{}", {}};
  });
  VornAppBudgetEditorBlock editor(store, VornLanguage::en);
  editor.show();
  editor.toggle();
  settle();
  ASSERT_TRUE(editor.clearButton()->isVisible());
  editor.clearButton()->click();
  runtime->drainExcept(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(store->isSavingBudget());
  // Clear was clicked, yet the spinner appears on Save: it stands for any running budget change,
  // and both buttons stay locked until that ends.
  EXPECT_TRUE(editor.saveButton()->isBusy());
  EXPECT_FALSE(editor.saveButton()->isEnabled());
  EXPECT_FALSE(editor.clearButton()->isEnabled());

  // The profile without caps is put in place before the release, so that the account read after
  // the delete already lacks them. With the old profile the caps would come back and Clear would
  // stay visible.
  gateway.on("GET /v1/me", HttpAnswer{200, R"({"available_micros":1234400,
      "current_app_budget":{"app":"Sorvik"}})", {}});
  release.set_value();
  settle();
  EXPECT_FALSE(editor.saveButton()->isBusy());
  EXPECT_TRUE(editor.saveButton()->isEnabled());
  EXPECT_EQ(editor.dailyField()->text(), "");
  EXPECT_EQ(editor.monthlyField()->text(), "");
  EXPECT_EQ(editor.feedbackLabel()->text(), "Caps removed.");
  EXPECT_FALSE(editor.clearButton()->isVisible());  // the account holds no cap now
}

// This block takes plain values and no store, so the test needs the offscreen application but not
// the account fixture.
TEST(CreditsSummaryBlockTest, RowsBarsAndWarningsFollowTheInputs) {
  uitest::offscreenApplication();
  VornAppBudgetStatus budget;
  budget.app = "Sorvik";
  budget.dailyLimitCredits = 100;
  budget.spentTodayCredits = 85;
  // The capital in "Critical" is deliberate input: the warning must still get the danger fill.
  const std::vector<VornBudgetWarning> warnings = {{"k", "Critical", std::nullopt, "Stop now"}};
  VornAppBudgetSummaryBlock block("Sorvik", budget, warnings, VornLanguage::en);
  block.resize(320, 200);
  block.show();
  EXPECT_TRUE(block.spendBar(0)->isVisible());
  // 85 of 100 is below the cap but high enough to tint the bar as a warning. The badge checked
  // further down stays hidden all the same.
  EXPECT_EQ(block.spendBar(0)->tint(), qColor(VornGlassTokens::warning));
  EXPECT_FALSE(block.spendBar(1)->isVisible());  // no monthly cap
  EXPECT_EQ(block.spendValue(1)->text(), "0 cr · No cap");
  EXPECT_FALSE(block.noBudgetLabel()->isVisible());
  EXPECT_FALSE(block.badge()->isVisible());
  // An assertion, because front() in the next check is undefined on an empty list.
  ASSERT_EQ(block.warningsBox()->findChildren<VornTintedBox*>().size(), 1u);
  QColor fill = qColor(VornGlassTokens::danger);
  fill.setAlphaF(0.14F);
  EXPECT_EQ(block.warningsBox()->findChildren<VornTintedBox*>().front()->fill(), fill);

  // Without a budget both spend rows give way to the sentence that no cap is set, and the empty
  // list of warnings hides its box.
  block.setInputs("Sorvik", std::nullopt, {}, VornLanguage::tr);
  EXPECT_FALSE(block.spendRow(0)->isVisible());
  EXPECT_FALSE(block.spendRow(1)->isVisible());
  EXPECT_TRUE(block.noBudgetLabel()->isVisible());
  EXPECT_EQ(block.noBudgetLabel()->text(), "Sorvik için henüz harcama limiti tanımlanmadı.");
  EXPECT_FALSE(block.warningsBox()->isVisible());
}

TEST(CreditsCompactProgressBarTest, FillIsClampedWithAVisibleMinimum) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // For a track of 200: negative and not-a-number ratios give 0, as does 0 itself; 0.001 would be
  // 0.2 and is raised to 4 so that it can be seen; 0.5 gives 100; 1.7 is cut to the full 200.
  const std::pair<double, double> cases[] = {{-0.5, 0}, {nan, 0}, {0, 0}, {0.001, 4}, {0.5, 100}, {1.7, 200}};
  for (const auto& [ratio, fill] : cases) {
    SCOPED_TRACE(ratio);
    EXPECT_DOUBLE_EQ(VornCompactProgressBar::fillWidth(ratio, 200), fill);
  }
  uitest::offscreenApplication();
  VornCompactProgressBar bar(0.25, qColor(VornGlassTokens::danger));
  bar.resize(200, VornCompactProgressBar::barHeight);
  const QImage image = grabbed(bar);
  // A ratio of 0.25 fills 50 of the 200 pixels, so x = 20 lies in the fill and x = 150 on the bare
  // track.
  expectColourNear(image.pixel(20, 2), qColor(VornGlassTokens::danger));
  EXPECT_LT(qAlpha(image.pixel(150, 2)), 64);  // the track only
}

TEST(CreditsLanguageAwareStateTest, CountsChangesAndIgnoresThemOnceGone) {
  uitest::offscreenApplication();
  // There is no fixture here to put the language back, so the test holds its own scope; otherwise
  // the last switch to Turkish would leak into later tests.
  const uitest::InterfaceLanguageScope languageScope;
  auto state = std::make_unique<VornCreditsWalletPopoverUIState>();
  EXPECT_EQ(state->languageRevision(), 0);
  VornLanguage::setCurrent(VornLanguage::tr);
  VornLanguage::setCurrent(VornLanguage::en);
  EXPECT_EQ(state->languageRevision(), 0);  // raised on a later turn of the loop
  QCoreApplication::processEvents();
  // Both switches count although they end on the language they began with: changes are queued one
  // by one and not merged.
  EXPECT_EQ(state->languageRevision(), 2);
  VornLanguage::setCurrent(VornLanguage::tr);
  // The state goes while a raise is still queued for it. The loop turn that follows must drop that
  // raise and not touch the freed object.
  state.reset();  // the queued raise finds nothing
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The sign-in and cap buttons are disabled while a flow or a save runs; a
// disabled glass or primary button must look it.
TEST(CreditsButtonLookTest, DisabledButtonsAreDimmedAndBusyShowsTheSpinner) {
  uitest::offscreenApplication();
  VornGlassButton glass(QStringLiteral("Device Code"));
  glass.resize(glass.sizeHint());
  // Three pixels from the left at mid-height lies in the button's fill, before the text, so the
  // alpha read is that of the fill.
  const int enabledAlpha = qAlpha(grabbed(glass).pixel(3, glass.height() / 2));
  glass.setEnabled(false);
  EXPECT_DOUBLE_EQ(glass.currentOpacity(), VornGlassButton::disabledOpacity);
  EXPECT_LT(qAlpha(grabbed(glass).pixel(3, glass.height() / 2)), enabledAlpha);

  VornPrimaryButton primary(QStringLiteral("Save Caps"));
  const QSize plain = primary.sizeHint();
  primary.resize(plain);
  const QRgb enabledFill = grabbed(primary).pixel(4, plain.height() / 2);
  primary.setEnabled(false);
  EXPECT_LT(qAlpha(grabbed(primary).pixel(4, plain.height() / 2)), qAlpha(enabledFill));

  // A spinner takes room before the text, and goes with the busy state.
  primary.setBusy(true);
  // The wider size hint lets a layout make room for the spinner. Leaving the busy state must
  // restore the plain size exactly, or buttons would grow with each save.
  EXPECT_GT(primary.sizeHint().width(), plain.width());
  primary.setBusy(false);
  EXPECT_EQ(primary.sizeHint(), plain);
  // A symbol takes room before the text as the spinner does, so it widens the idle button too.
  primary.setSymbolName("link.badge.plus");
  EXPECT_GT(primary.sizeHint().width(), plain.width());
}

}  // namespace
}  // namespace vorn
