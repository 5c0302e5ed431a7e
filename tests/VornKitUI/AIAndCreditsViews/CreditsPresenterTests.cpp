// The credits views' presenters, without a display: what the header pill,
// the wallet, the spend summary, the sign-in block and the cap editor show
// for an account state, in English and Turkish.

#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetEditorPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetSummaryPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsHeaderPillPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPresenter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <iterator>
#include <limits>
#include <string>

namespace vorn {
namespace {

using Health = VornCreditsHealthStatus;

// Balance and available credits start equal, and `unit` is how many micros make one credit: at the
// default 1000, 1'234'400 micros are 1,234.4 credits. Held micros and the low-balance flag keep
// their defaults, so a test that needs them sets them on the copy it gets back.
VornCreditAccountProfile profile(int64_t available, int64_t unit = 1000) {
  VornCreditAccountProfile result;
  result.availableMicros = available;
  result.balanceMicros = available;
  result.creditUnitMicros = unit;
  result.email = "ada@example.com";
  return result;
}

// Health is stored as given and not worked out from the profile or the warnings. A test can
// therefore pair a low balance or a warning with a healthy status and see which of them the
// presenter reacts to.
VornCreditsAccountSnapshot signedIn(VornCreditAccountProfile account, Health health = Health::healthy) {
  VornCreditsAccountSnapshot snapshot;
  snapshot.isSignedIn = true;
  snapshot.profile = std::move(account);
  snapshot.healthStatus = health;
  return snapshot;
}

// The period is fixed to daily and the optional third field stays empty; the tests vary only the
// severity, which picks symbol and tone, and the message.
VornBudgetWarning warning(std::string severity, std::string message) {
  return VornBudgetWarning{"daily", std::move(severity), std::nullopt, std::move(message)};
}

// Takes the colour by value, so the shared design token keeps its own alpha. The alpha is
// replaced, not multiplied.
VornColor faded(VornColor color, double alpha) {
  color.alpha = alpha;
  return color;
}

// The same presenters with the process in tr_TR.UTF-8: nothing that is
// specified with a point may pick up the locale's comma.
class TurkishProcessLocale {
 public:
  // A null locale only queries the current one. The name has to be copied into a string before the
  // next call, because a later setlocale may overwrite the buffer it returned.
  TurkishProcessLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
    // When the locale is not installed, setlocale returns null and changes nothing; the test then
    // goes on under the locale it started with instead of being skipped.
    active_ = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
  }
  // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
  // the comma locale does not reach the tests that run after it.
  ~TurkishProcessLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

TEST(CreditsHeaderPillPresenterTest, LabelAndTooltipPerAccountState) {
  // 1'234'400 micros at 1000 per credit are 1,234.4 credits, and amounts of this size are shown
  // whole, hence 1,234 in the table. Without an e-mail the tooltip falls back to the name of the
  // account site.
  VornCreditAccountProfile noEmail = profile(1'234'400);
  noEmail.email.reset();
  VornCreditsAccountSnapshot warned = signedIn(profile(1'234'400), Health::warning);
  // Two warnings, so that the table can show that the tooltip appends the message of the first one
  // only.
  warned.budgetWarnings = {warning("warning", "Daily cap almost used"), warning("critical", "Second")};
  // A signed-in account without a profile has no balance to show, so the pill must read exactly as
  // it does when signed out.
  VornCreditsAccountSnapshot loading;
  loading.isSignedIn = true;  // the profile is not loaded yet
  const VornCreditsAccountSnapshot signedOut;

  struct Case {
    const char* name;
    VornCreditsAccountSnapshot account;
    const char* englishLabel;
    const char* turkishLabel;
    // A std::string rather than a literal, because two rows expect the invitation that the
    // presenter returns at run time.
    std::string englishTooltip;
  };
  // Taken from the presenter itself, so the rows below prove only that the tooltip is this text,
  // not what the text says.
  const std::string invitation = creditsHeaderPill::connectInvitation(VornLanguage::en);
  const Case cases[] = {
      {"signed out", signedOut, "Credits", "Kredi", invitation},
      {"profile not loaded", loading, "Credits", "Kredi", invitation},
      {"signed in", signedIn(profile(1'234'400)), "1,234 cr", "1.234 kr", "1,234 cr · ada@example.com"},
      {"unit 0 counts micros", signedIn(profile(1'234'400, 0)), "1,234,400 cr", "1.234.400 kr",
       "1,234,400 cr · ada@example.com"},
      {"no e-mail", signedIn(noEmail), "1,234 cr", "1.234 kr", "1,234 cr · account.velmora.app"},
      {"two warnings", warned, "1,234 cr", "1.234 kr", "1,234 cr · ada@example.com — Daily cap almost used"},
  };
  // The guard needs a name to live to the end of the test; an unnamed temporary would restore the
  // old locale before the loop starts. Under it the English label must still group with a comma
  // and the Turkish one with a point.
  const TurkishProcessLocale turkish;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(creditsHeaderPill::label(c.account, VornLanguage::en), c.englishLabel);
    EXPECT_EQ(creditsHeaderPill::label(c.account, VornLanguage::tr), c.turkishLabel);
    EXPECT_EQ(creditsHeaderPill::tooltip(c.account, VornLanguage::en), c.englishTooltip);
  }
  // The Turkish invitation is not pinned word for word: it has to differ from the English one and
  // still name the account site.
  EXPECT_NE(creditsHeaderPill::connectInvitation(VornLanguage::tr), invitation);
  EXPECT_NE(creditsHeaderPill::connectInvitation(VornLanguage::tr).find("account.velmora.app"), std::string::npos);
}

// Only critical health turns the badge to danger; the other three states share the warning colour.
// The border stays subtle until there is a warning, then takes the colour of the dot at a lower
// alpha.
TEST(CreditsHeaderPillPresenterTest, ToneAndBadgePerHealth) {
  struct Case {
    Health health;
    VornColor dot;
    VornColor border;
    VornColor badge;
  };
  const Case cases[] = {
      {Health::disconnected, VornGlassTokens::textMuted, VornGlassTokens::borderSubtle, VornGlassTokens::warning},
      {Health::healthy, VornGlassTokens::success, VornGlassTokens::borderSubtle, VornGlassTokens::warning},
      {Health::warning, VornGlassTokens::warning, faded(VornGlassTokens::warning, 0.55), VornGlassTokens::warning},
      {Health::critical, VornGlassTokens::danger, faded(VornGlassTokens::danger, 0.65), VornGlassTokens::danger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.health));
    EXPECT_EQ(creditsHeaderPill::healthDotColor(c.health), c.dot);
    EXPECT_EQ(creditsHeaderPill::borderColor(c.health), c.border);
    EXPECT_EQ(creditsHeaderPill::badgeColor(c.health), c.badge);
  }

  VornCreditAccountProfile low = profile(5'000'000);
  // The balance is 5,000 credits, so the badge expected for this profile can come only from the
  // flag and not from the amount.
  low.lowBalance = true;
  VornCreditsAccountSnapshot warnedOnly = signedIn(profile(5'000'000));
  // Health stays healthy and the severity is merely info: the presence of a warning is enough for
  // the badge.
  warnedOnly.budgetWarnings = {warning("info", "Heads up")};
  // Carries the low-balance profile but leaves isSignedIn false. The badge must stay hidden, so
  // being signed in is checked ahead of the reasons to show it.
  VornCreditsAccountSnapshot signedOutButLow;
  signedOutButLow.profile = low;
  signedOutButLow.healthStatus = Health::disconnected;
  const std::pair<VornCreditsAccountSnapshot, bool> badges[] = {
      {signedIn(profile(5'000'000)), false},
      {signedIn(low), true},
      {warnedOnly, true},
      {signedIn(profile(0), Health::critical), true},
      {signedIn(profile(5'000'000), Health::warning), true},
      {signedOutButLow, false},
      {VornCreditsAccountSnapshot{}, false},
  };
  for (size_t index = 0; index < std::size(badges); ++index) {
    // The snapshots carry no name, so the index is what tells a failing row apart.
    SCOPED_TRACE(index);
    EXPECT_EQ(creditsHeaderPill::showsBadge(badges[index].first), badges[index].second);
  }
}

TEST(CreditsWalletPresenterTest, BalanceCardFigures) {
  const TurkishProcessLocale turkish;
  VornCreditAccountProfile account = profile(2'500'000);
  // One micro is 0.001 credits, which rounds to 0 at two decimals. The held text still appears,
  // because its presence depends on the micros and not on the rounded figure.
  account.heldMicros = 1;
  EXPECT_EQ(creditsWallet::balanceText(account, VornLanguage::en), "2,500 cr");
  // Dollars come straight from the micros, a million to the dollar, whatever the credit unit is:
  // 2'500'000 gives 2.50. The point must survive the Turkish process locale.
  EXPECT_EQ(creditsWallet::dollarText(account), "≈ $2.50");
  EXPECT_EQ(creditsWallet::heldText(account, VornLanguage::tr), "· Bloke: 0");
  account.heldMicros = 2'500;
  EXPECT_EQ(creditsWallet::heldText(account, VornLanguage::en), "· Held: 2.5");
  // With nothing held the text is absent altogether, not a zero.
  account.heldMicros = 0;
  EXPECT_EQ(creditsWallet::heldText(account, VornLanguage::en), std::nullopt);

  // A unit of 1 or less counts micros; a negative balance is $0.00.
  for (const int64_t unit : {int64_t{0}, int64_t{1}, int64_t{-5}}) {
    // With a unit of 0, 1 or -5 each micro counts as one credit, so 700 stays 700. Dividing by the
    // unit as given would fail on 0 and turn the sign on -5.
    VornCreditAccountProfile micros = profile(700, unit);
    micros.heldMicros = 300;
    EXPECT_EQ(creditsWallet::balanceText(micros, VornLanguage::en), "700 cr");
    EXPECT_EQ(creditsWallet::heldText(micros, VornLanguage::en), "· Held: 300");
  }
  EXPECT_EQ(creditsWallet::dollarText(profile(-4'000'000)), "≈ $0.00");

  // An empty e-mail is treated like a missing one, so the view gets no blank line to draw.
  account.email = "";
  EXPECT_EQ(creditsWallet::emailText(account), std::nullopt);
  VornCreditsAccountSnapshot state = signedIn(account);
  // The same holds for the error: an empty string means no error, and any other text is passed on
  // unchanged.
  state.lastError = "";
  EXPECT_EQ(creditsWallet::errorText(state), std::nullopt);
  state.lastError = "HTTP 500: down";
  EXPECT_EQ(creditsWallet::errorText(state), "HTTP 500: down");
}

TEST(CreditsWalletPresenterTest, BodyAndRefreshPerAccountState) {
  // Signed in but without a profile: the wallet has no figures yet, so the body stays on the
  // connect prompt.
  VornCreditsAccountSnapshot loading;
  loading.isSignedIn = true;
  VornCreditsAccountSnapshot refreshing = signedIn(profile(1));
  // A refresh that is already running disables the button, although the wallet itself could be
  // shown.
  refreshing.isRefreshing = true;
  EXPECT_EQ(creditsWallet::body(VornCreditsAccountSnapshot{}), creditsWallet::Body::connectPrompt);
  EXPECT_EQ(creditsWallet::body(loading), creditsWallet::Body::connectPrompt);
  EXPECT_EQ(creditsWallet::body(signedIn(profile(1))), creditsWallet::Body::wallet);
  EXPECT_TRUE(creditsWallet::refreshEnabled(signedIn(profile(1))));
  EXPECT_FALSE(creditsWallet::refreshEnabled(refreshing));
}

TEST(AppBudgetSummaryPresenterTest, SpendRowsTextPercentageAndTint) {
  const TurkishProcessLocale turkish;
  struct Case {
    const char* name;
    double spent;
    std::optional<double> limit;
    // Passed in separately from spent and cap; the percentage follows this value and is not
    // recomputed here. That is why 5 of 1,500 without a ratio reads 0%.
    std::optional<double> ratio;
    // Forces the danger tint whatever the ratio: the row at 0.1 is red only because of this flag.
    bool exceeded;
    const char* english;
    const char* turkishText;
    bool bar;
    // The ratio times 100, rounded half away from zero and capped at 999: 0.125 gives 12.5 and so
    // 13, while 12.0 gives 1200 and so 999. The row with 1e300 shows that the cap also holds for a
    // value far beyond int64_t. Without a positive cap the result is 0, even when a ratio of 0.5
    // is given.
    int64_t percentage;
    // Success below 0.8, warning from exactly 0.8, danger from exactly 1; the rows sit on both
    // limits because each belongs to the higher step.
    VornColor tint;
  };
  const Case cases[] = {
      {"no cap", 12.5, std::nullopt, 0.5, false, "12.5 cr · No cap", "12,5 kr · Limitsiz", false, 0,
       VornGlassTokens::success},
      {"cap 0", 3, 0.0, std::nullopt, false, "3 cr · No cap", "3 kr · Limitsiz", false, 0, VornGlassTokens::success},
      {"negative cap", 3, -10.0, std::nullopt, false, "3 cr · No cap", "3 kr · Limitsiz", false, 0,
       VornGlassTokens::success},
      {"below 0.8", 79, 100.0, 0.79, false, "79 / 100 cr (79%)", "79 / 100 kr (79%)", true, 79,
       VornGlassTokens::success},
      {"exactly 0.8", 80, 100.0, 0.8, false, "80 / 100 cr (80%)", "80 / 100 kr (80%)", true, 80,
       VornGlassTokens::warning},
      {"exactly 1", 100, 100.0, 1.0, false, "100 / 100 cr (100%)", "100 / 100 kr (100%)", true, 100,
       VornGlassTokens::danger},
      {"exceeded below 1", 10, 100.0, 0.1, true, "10 / 100 cr (10%)", "10 / 100 kr (10%)", true, 10,
       VornGlassTokens::danger},
      {"ratio rounds half away", 1, 8.0, 0.125, false, "1 / 8 cr (13%)", "1 / 8 kr (13%)", true, 13,
       VornGlassTokens::success},
      {"ratio 12 caps at 999", 1200, 100.0, 12.0, false, "1,200 / 100 cr (999%)", "1.200 / 100 kr (999%)", true,
       999, VornGlassTokens::danger},
      {"no ratio reads 0", 5, 1500.0, std::nullopt, false, "5 / 1,500 cr (0%)", "5 / 1.500 kr (0%)", true, 0,
       VornGlassTokens::success},
      {"huge ratio", 1, 1.0, 1e300, false, "1 / 1 cr (999%)", "1 / 1 kr (999%)", true, 999,
       VornGlassTokens::danger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto english = appBudgetSummary::spendRow("Today", c.spent, c.limit, c.ratio, c.exceeded, VornLanguage::en);
    const auto turkishRow = appBudgetSummary::spendRow("Bugün", c.spent, c.limit, c.ratio, c.exceeded,
                                                       VornLanguage::tr);
    EXPECT_EQ(english.valueText, c.english);
    EXPECT_EQ(turkishRow.valueText, c.turkishText);
    // Bar, percentage and tint do not depend on the language, so they are checked on the English
    // row only.
    EXPECT_EQ(english.capCounts, c.bar);
    EXPECT_EQ(english.percentage, c.percentage);
    EXPECT_EQ(english.tint, c.tint);
  }
  // NaN passes through neither rounding nor a cap in a useful way, so it needs its own result of
  // 0.
  EXPECT_EQ(appBudgetSummary::percentage(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(AppBudgetSummaryPresenterTest, TitleBadgeRowsAndWarnings) {
  VornAppBudgetStatus budget;
  budget.app = "Sorvik";
  budget.dailyLimitCredits = 100;
  budget.spentTodayCredits = 50;
  // 50 spent of 100 would give 50%, so the 90 expected below can only come from this field.
  budget.dailyRatio = 0.9;  // the gateway's ratio wins over spent / cap
  budget.monthlyLimitCredits = 1000;
  budget.spentMonthCredits = 1000;
  budget.exceeded = true;
  budget.nearLimit = true;
  // The upper-case severity checks that letter case is ignored: it must get the same symbol and
  // tone as a lower-case critical.
  const std::vector<VornBudgetWarning> warnings = {warning("CRITICAL", "Stop"), warning("warning", "Careful")};

  const auto look = appBudgetSummary::present("Sorvik", budget, warnings, VornLanguage::tr);
  EXPECT_EQ(look.title, "Sorvik Harcaması");
  // An ASSERT, since the next lines dereference the badge and must not run without one.
  ASSERT_TRUE(look.badge);
  EXPECT_EQ(look.badge->text, "Limit Doldu");  // exceeded wins over near
  EXPECT_EQ(look.badge->tone, VornGlassTokens::danger);
  ASSERT_EQ(look.rows.size(), 2u);
  EXPECT_EQ(look.rows[0].label, "Bugün");
  EXPECT_EQ(look.rows[0].percentage, 90);
  EXPECT_EQ(look.rows[0].tint, VornGlassTokens::warning);  // exceeded only counts at ratio 1
  EXPECT_EQ(look.rows[1].label, "Bu Ay");
  // No monthly ratio was set above, yet 1000 spent of a 1000 cap has to come out as danger, unlike
  // today's row at 0.9.
  EXPECT_EQ(look.rows[1].tint, VornGlassTokens::danger);
  EXPECT_FALSE(look.noBudgetText);
  ASSERT_EQ(look.warnings.size(), 2u);
  EXPECT_EQ(look.warnings[0].symbol, "exclamationmark.octagon.fill");
  EXPECT_EQ(look.warnings[0].tone, VornGlassTokens::danger);
  EXPECT_EQ(look.warnings[1].symbol, "exclamationmark.triangle.fill");
  EXPECT_EQ(look.warnings[1].tone, VornGlassTokens::warning);

  // The flags are cleared one at a time: with exceeded gone the near-cap badge that it covered
  // appears, and with both gone there is no badge.
  budget.exceeded = false;
  EXPECT_EQ(appBudgetSummary::present("Sorvik", budget, {}, VornLanguage::en).badge->text, "Near Cap");
  budget.nearLimit = false;
  EXPECT_FALSE(appBudgetSummary::present("Sorvik", budget, {}, VornLanguage::en).badge);

  // Without a budget the rows and the badge disappear, but the warnings are still listed beside
  // the text that says no cap is set.
  const auto none = appBudgetSummary::present("Sorvik", std::nullopt, warnings, VornLanguage::en);
  EXPECT_EQ(none.title, "Sorvik Spending");
  EXPECT_FALSE(none.badge);
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.noBudgetText, "No spending cap configured for Sorvik yet.");
  EXPECT_EQ(none.warnings.size(), 2u);
  EXPECT_EQ(appBudgetSummary::present("Sorvik", std::nullopt, {}, VornLanguage::tr).noBudgetText,
            "Sorvik için henüz harcama limiti tanımlanmadı.");
}

TEST(CreditsAuthPresenterTest, VisibilityAndEnablementPerStoreState) {
  VornDeviceSignInStart start{"dev", "ABCD-EFGH", "https://v.example", "https://v.example?c=1", 900, 5};
  VornCreditsAccountSnapshot browser;
  browser.isSigningIn = true;
  // Copied from the browser flow, so isSigningIn stays true in both; the pending device sign-in
  // alone tells the two flows apart.
  VornCreditsAccountSnapshot device = browser;
  device.pendingDeviceSignIn = start;
  VornCreditsAccountSnapshot connected = signedIn(profile(1));

  struct Case {
    const char* name;
    VornCreditsAccountSnapshot account;
    VornCreditsAuthUIValues state;
    bool disclosure;
    bool controls;
    // The spinner belongs to the browser flow. During the device flow Connect is disabled without
    // spinning, and the code row shows instead.
    bool spinner;
    // Also the expectation for the device button: either flow in progress blocks the start of
    // both.
    bool connectEnabled;
    std::optional<std::string> progress;
    bool codeRow;
  };
  const Case cases[] = {
      {"signed out", {}, {}, false, true, false, true, std::nullopt, false},
      {"browser flow", browser, {}, false, true, true, false, "Complete sign-in in your browser…", false},
      {"device flow", device, {}, false, true, false, false, "Waiting for device approval in browser…", true},
      {"signed in, folded", connected, {}, true, false, false, true, std::nullopt, false},
      {"signed in, unfolded", connected, {false, "", true, false}, true, true, false, true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto look = creditsAuth::present(c.account, c.state, VornLanguage::en);
    EXPECT_EQ(look.showsDisclosureRow, c.disclosure);
    EXPECT_EQ(look.showsControls, c.controls);
    EXPECT_EQ(look.connectShowsSpinner, c.spinner);
    EXPECT_EQ(look.connectEnabled, c.connectEnabled);
    EXPECT_EQ(look.deviceEnabled, c.connectEnabled);
    EXPECT_EQ(look.progressText, c.progress);
    EXPECT_EQ(look.deviceCodeRow.has_value(), c.codeRow);
  }

  // The chevron follows the fold; Copy reads Copied once copied.
  VornCreditsAuthUIValues unfolded{true, " tok ", true, true};
  // Uses the device snapshot, which is not signed in: the chevron follows the fold even where the
  // disclosure row itself is not shown. The padded token still counts as one that can be saved.
  const auto look = creditsAuth::present(device, unfolded, VornLanguage::tr);
  EXPECT_EQ(look.disclosureSymbol, "chevron.down");
  EXPECT_TRUE(look.manualActive);
  EXPECT_TRUE(look.showsManualTokenRow);
  EXPECT_TRUE(look.saveEnabled);
  ASSERT_TRUE(look.deviceCodeRow);
  EXPECT_EQ(look.deviceCodeRow->copyText, "Kopyalandı");
  // The address that already includes the code is preferred over the plain one.
  EXPECT_EQ(look.deviceCodeRow->openAddress, "https://v.example?c=1");
  EXPECT_EQ(look.progressText, "Tarayıcıda cihaz onayı bekleniyor…");
  EXPECT_EQ(look.connectText, "Bağlan (account.velmora.app)");
  EXPECT_EQ(creditsAuth::present({}, {}, VornLanguage::en).disclosureSymbol, "chevron.right");
}

TEST(CreditsAuthPresenterTest, OpenAddressAndTokenSaveRules) {
  // The complete address is empty here, so the plain one is used. The steps below spoil first the
  // complete and then the plain address, until nothing is left to open.
  VornDeviceSignInStart start{"dev", "CODE", "https://plain.example", "", 900, 5};
  EXPECT_EQ(creditsAuth::deviceOpenAddress(start), "https://plain.example");
  start.verificationURIComplete = "not an address";
  EXPECT_EQ(creditsAuth::deviceOpenAddress(start), "https://plain.example");
  start.verificationURI = "also not one";
  EXPECT_EQ(creditsAuth::deviceOpenAddress(start), std::nullopt);

  const std::pair<const char*, bool> tokens[] = {
      {"", false}, {"   ", false}, {"\n\t ", false}, {" tok ", true}, {"tok", true}};
  for (const auto& [token, enabled] : tokens) {
    SCOPED_TRACE(token);
    // Surrounding white space does not count: a token of spaces, tabs or line breaks alone cannot
    // be saved, while a padded one can.
    EXPECT_EQ(creditsAuth::canSaveToken(token), enabled);
  }
}

TEST(AppBudgetEditorPresenterTest, ValidationOfBothFields) {
  const TurkishProcessLocale turkish;
  using Caps = appBudgetEditor::Caps;
  struct Case {
    const char* daily;
    const char* monthly;
    // Two levels of absence: no Caps at all means that a field was invalid and nothing may be
    // saved, whereas an empty cap inside Caps means no limit. Blank and 0 both give the latter.
    // One bad field rejects the pair, as 10 with abc shows.
    std::optional<Caps> caps;
  };
  const Case cases[] = {
      {"", "", Caps{std::nullopt, std::nullopt}},
      {"0", " ", Caps{std::nullopt, std::nullopt}},
      {"1 000", "2,5", Caps{1000.0, 2.5}},
      {"1,000", "", Caps{1.0, std::nullopt}},
      {"900", "100", Caps{900.0, 100.0}},  // a daily cap above the monthly one is sent as it is
      {"-5", "10", std::nullopt},
      {"10", "abc", std::nullopt},
      {"inf", "", std::nullopt},
  };
  for (const Case& c : cases) {
    // The first operand must become a std::string, because two character pointers cannot be added.
    SCOPED_TRACE(std::string(c.daily) + " / " + c.monthly);
    EXPECT_EQ(appBudgetEditor::capsToSave(c.daily, c.monthly), c.caps);
  }
  EXPECT_EQ(appBudgetEditor::validationErrorText(VornLanguage::tr),
            "Geçerli, negatif olmayan sayılar girin (limitsiz için boş bırakın).");
}

TEST(AppBudgetEditorPresenterTest, HeaderFeedbackAndButtons) {
  VornAppBudgetStatus budget;
  budget.app = "Sorvik";
  // One positive cap is enough to offer Clear, even while the panel is folded.
  budget.dailyLimitCredits = 500;
  VornBudgetEditorUIValues state;
  auto look = appBudgetEditor::present(state, false, budget, VornLanguage::en);
  EXPECT_EQ(look.chevron, "chevron.right");
  EXPECT_EQ(look.hint, "Edit");
  EXPECT_FALSE(look.showsPanel);
  EXPECT_TRUE(look.showsClear);

  state.isExpanded = true;
  // Error and notice are set together so that the order between them can be seen; they would not
  // normally tell which wins if only one were present.
  state.validationError = "bad";
  state.savedNotice = "ok";
  // With the second argument true, Save shows its spinner and both buttons are disabled.
  look = appBudgetEditor::present(state, true, budget, VornLanguage::tr);
  EXPECT_EQ(look.chevron, "chevron.down");
  EXPECT_EQ(look.hint, "Gizle");
  EXPECT_EQ(look.title, "Uygulama Harcama Limitleri");
  ASSERT_TRUE(look.feedback);
  EXPECT_EQ(look.feedback->text, "bad");  // the error wins over the notice
  EXPECT_EQ(look.feedback->color, VornGlassTokens::danger);
  EXPECT_TRUE(look.saveShowsSpinner);
  EXPECT_FALSE(look.saveEnabled);
  EXPECT_FALSE(look.clearEnabled);

  // Only the error is removed. The notice set earlier is still there and now shows through, in the
  // success colour.
  state.validationError.reset();
  look = appBudgetEditor::present(state, false, budget, VornLanguage::en);
  EXPECT_EQ(look.feedback->color, VornGlassTokens::success);

  // A cap of 0 or below counts as no cap, so there is nothing to clear; 12.5 in one field is
  // enough even with the other empty.
  const std::pair<std::optional<VornAppBudgetStatus>, bool> clears[] = {
      {std::nullopt, false},
      {VornAppBudgetStatus{"A", 0.0, 0.0, 0, 0, std::nullopt, std::nullopt, false, false, std::nullopt}, false},
      {VornAppBudgetStatus{"A", std::nullopt, 12.5, 0, 0, std::nullopt, std::nullopt, false, false, std::nullopt},
       true},
      {VornAppBudgetStatus{"A", -1.0, std::nullopt, 0, 0, std::nullopt, std::nullopt, false, false, std::nullopt},
       false},
  };
  for (size_t index = 0; index < std::size(clears); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(appBudgetEditor::showsClear(clears[index].first), clears[index].second);
  }
}

}  // namespace
}  // namespace vorn
