/*
 * Checks the credits records and error texts by themselves, with no gateway or network. JSON text
 * is parsed and handed to a record's decode, and the tests compare its fields, its derived figures
 * and its encoded form. Absent optional members take defaults, while a value of the wrong type
 * fails the whole record. The later tests cover how errors become English or Turkish text and how
 * a reply body is shortened for display.
 */
#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditAccountProfile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountFile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKit/Cloud/VornCreditsAccount/VornDeviceSignIn.h"
#include "VornKit/Cloud/VornCreditsAccount/VornGatewayAIProvider.h"
#include "VornKit/Cloud/VornHttpSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vorn {
namespace {

// Lets a table row build a status inline by naming just the fields that matter to it. The app name
// is filled in beforehand and has no bearing on the ratios.
VornAppBudgetStatus budget(const std::function<void(VornAppBudgetStatus&)>& edit) {
  VornAppBudgetStatus status;
  status.app = "a";
  edit(status);
  return status;
}

// Needed for multi-byte characters: the std::string fill constructor repeats a single char, which
// cannot hold a letter such as "ş". A count of zero or less gives an empty string.
std::string repeated(std::string_view text, int count) {
  std::string result;
  for (int index = 0; index < count; ++index) result += text;
  return result;
}

// Text that is not JSON would throw nlohmann's own parse error before decode runs, so callers
// expecting a decoding error must pass well-formed JSON.
VornCreditAccountProfile profileFrom(std::string_view json) {
  return VornCreditAccountProfile::decode(nlohmann::json::parse(json));
}

// Pins each default separately so that a failure names the field.
TEST(CreditsRecordsTest, EmptyProfileTakesEveryDefault) {
  const auto profile = profileFrom("{}");
  EXPECT_FALSE(profile.userId);
  EXPECT_FALSE(profile.email);
  EXPECT_FALSE(profile.name);
  EXPECT_EQ(profile.heldMicros, 0);
  EXPECT_EQ(profile.availableMicros, 0);
  EXPECT_EQ(profile.balanceMicros, 0);
  EXPECT_EQ(profile.creditUnitMicros, 1000);
  EXPECT_FALSE(profile.lowBalance);
  EXPECT_EQ(profile.portalUrl, creditsEndpoints::defaultPortalURL);
  EXPECT_FALSE(profile.lowBalanceThresholdCredits);
  EXPECT_FALSE(profile.appBudgets);
  EXPECT_FALSE(profile.currentAppBudget);
  EXPECT_FALSE(profile.budgetWarnings);
  // The whole-record comparison ties the decoder's defaults to those of a default-constructed
  // profile, so the two cannot drift apart.
  EXPECT_EQ(profile, VornCreditAccountProfile{});
}

// Covers the figures that decoding adjusts instead of copying. A missing balance is worked out as
// 500 + 200 = 700, and a unit below 1 is raised to 1 so that later divisions are defined.
TEST(CreditsRecordsTest, ProfileDecodingTable) {
  struct Case {
    const char* name;
    const char* json;
    int64_t balance;
    int64_t unit;
  };
  // Null behaves exactly like an absent member here. 250.0 is accepted because its value is whole,
  // and the overflowing sum is held at the 64-bit maximum instead of wrapping to a negative
  // balance.
  const Case cases[] = {
      {"balance defaults to held plus available", R"({"available_micros":500,"held_micros":200})", 700, 1000},
      {"a given balance is kept", R"({"available_micros":500,"held_micros":200,"balance_micros":900})", 900, 1000},
      {"null members take their defaults", R"({"available_micros":null,"balance_micros":null,"credit_unit_micros":null})", 0, 1000},
      {"unit 0 reads as 1", R"({"credit_unit_micros":0})", 0, 1},
      {"a negative unit reads as 1", R"({"credit_unit_micros":-5})", 0, 1},
      {"a whole number written with a fraction", R"({"credit_unit_micros":250.0})", 0, 250},
      {"an overflowing sum stops at the limit", R"({"available_micros":9223372036854775807,"held_micros":10})",
       std::numeric_limits<int64_t>::max(), 1000},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const auto profile = profileFrom(testCase.json);
    EXPECT_EQ(profile.balanceMicros, testCase.balance);
    EXPECT_EQ(profile.creditUnitMicros, testCase.unit);
  }
}

// Decoding is all or nothing: a bad value deep inside a list or nested record rejects the entire
// profile, so a caller does not receive a half-filled one.
TEST(CreditsRecordsTest, WrongTypesFailTheWholeRecord) {
  // Numbers in quotes, fractions in whole-number fields and 1 for a boolean are not converted. The
  // nested rows lack a required "app" or "message" or hold a wrong type, and 18446744073709551615
  // is above the signed 64-bit range.
  const char* cases[] = {
      R"({"available_micros":"500"})",
      R"({"available_micros":1.5})",
      R"({"low_balance":1})",
      R"({"email":42})",
      R"({"app_budgets":{}})",
      R"({"app_budgets":[{"daily_limit_credits":5}]})",
      R"({"current_app_budget":{"app":"Sorvik","near_limit":"yes"}})",
      R"({"budget_warnings":[{"kind":"k","severity":"s"}]})",
      R"({"held_micros":18446744073709551615})",
      R"([])",
  };
  for (const char* json : cases) {
    SCOPED_TRACE(json);
    EXPECT_THROW(profileFrom(json), VornCreditsDecodingError);
  }
}

// Also shows that unknown members are skipped: "unknown" holds a list and causes no error.
TEST(CreditsRecordsTest, FullProfileDecodesEveryMemberAndEncodesBack) {
  const auto profile = profileFrom(R"({
    "user_id":"u1","email":"a@b.c","name":"Ada","available_micros":2500000,"held_micros":100,
    "credit_unit_micros":1000,"low_balance":true,"portal_url":"https://portal.example",
    "low_balance_threshold_credits":50.5,"unknown":[1,2],
    "app_budgets":[{"app":"Sorvik","daily_limit_credits":10,"spent_today_credits":2.5}],
    "current_app_budget":{"app":"Sorvik","monthly_ratio":0.9,"exceeded":true},
    "budget_warnings":[{"kind":"cap","severity":"critical","message":"Over"}]})");
  EXPECT_EQ(profile.userId, "u1");
  EXPECT_EQ(profile.name, "Ada");
  // The input gives no balance, so this is the derived sum 2500000 + 100.
  EXPECT_EQ(profile.balanceMicros, 2500100);
  EXPECT_TRUE(profile.lowBalance);
  EXPECT_EQ(profile.portalUrl, "https://portal.example");
  EXPECT_EQ(profile.lowBalanceThresholdCredits, 50.5);
  // Fatal, because the next line reads through the optional; the two further assertions below
  // guard their reads in the same way.
  ASSERT_TRUE(profile.appBudgets);
  EXPECT_EQ(profile.appBudgets->at(0).dailyLimitCredits, 10);
  ASSERT_TRUE(profile.currentAppBudget);
  EXPECT_TRUE(profile.currentAppBudget->exceeded);
  ASSERT_TRUE(profile.budgetWarnings);
  EXPECT_EQ(profile.budgetWarnings->at(0).message, "Over");
  // Encoding writes the fields in their order and decodes to an equal record.
  const auto encoded = profile.encoded();
  // Alphabetical order would put "app_budgets" first, so this key shows that the encoder's own
  // order is kept.
  EXPECT_EQ(encoded.begin().key(), "user_id");
  EXPECT_EQ(VornCreditAccountProfile::decode(nlohmann::json::parse(encoded.dump())), profile);
  // Comparing the dumped text makes key order count. Optional fields without a value are left out
  // altogether, not written as null, while the balance, unit, flag and portal address always
  // appear.
  EXPECT_EQ(nlohmann::ordered_json(VornCreditAccountProfile{}.encoded()).dump(),
            R"({"balance_micros":0,"held_micros":0,"available_micros":0,"credit_unit_micros":1000,)"
            R"("low_balance":false,"portal_url":"https://account.velmora.app"})");
}

// Setting the field directly bypasses the decoder's correction, so the derived getters need their
// own guard. With a unit of 0 they divide by 1 and 5000 micros reads as 5000 credits; with 1000 it
// reads as 5.
TEST(CreditsRecordsTest, DerivedFiguresDivideByAtLeastOne) {
  VornCreditAccountProfile profile;
  profile.availableMicros = 5000;
  profile.heldMicros = 2000;
  profile.creditUnitMicros = 0;
  EXPECT_EQ(profile.creditsAvailable(), 5000);
  EXPECT_EQ(profile.creditsHeld(), 2000);
  profile.creditUnitMicros = 1000;
  EXPECT_EQ(profile.creditsAvailable(), 5);
  // Dollars do not depend on the credit unit: 5000 micros / 1000000 = 0.005.
  EXPECT_DOUBLE_EQ(profile.availableUSD(), 0.005);
}

// "app" is the one member a status cannot do without, and null counts as missing for it. The table
// then checks how a ratio is chosen and when a limit counts as set.
TEST(CreditsRecordsTest, BudgetStatusDecodingAndDerivedRatios) {
  const auto onlyApp = VornAppBudgetStatus::decode(nlohmann::json::parse(R"({"app":"Sorvik"})"));
  VornAppBudgetStatus expected;
  expected.app = "Sorvik";
  EXPECT_EQ(onlyApp, expected);
  EXPECT_EQ(onlyApp.id(), "Sorvik");
  EXPECT_THROW(VornAppBudgetStatus::decode(nlohmann::json::parse(R"({"daily_limit_credits":1})")),
               VornCreditsDecodingError);
  EXPECT_THROW(VornAppBudgetStatus::decode(nlohmann::json::parse(R"({"app":null})")), VornCreditsDecodingError);

  struct Case {
    const char* name;
    VornAppBudgetStatus status;
    std::optional<double> daily;
    bool hasAnyLimit;
  };
  // A ratio sent by the gateway is used first; otherwise it is spent divided by limit, 25 / 100 =
  // 0.25. Limits of zero or below count as no limit, which also avoids dividing by zero. A ratio
  // alone does not make hasAnyLimit true.
  const Case cases[] = {
      {"the gateway's ratio wins without a limit", budget([](auto& b) { b.dailyRatio = 0.5; }), 0.5, false},
      {"spent over the limit", budget([](auto& b) { b.dailyLimitCredits = 100; b.spentTodayCredits = 25; }), 0.25,
       true},
      {"a limit of 0 gives no ratio", budget([](auto& b) { b.dailyLimitCredits = 0; b.spentTodayCredits = 25; }),
       std::nullopt, false},
      {"a negative limit is none", budget([](auto& b) { b.dailyLimitCredits = -3; b.monthlyLimitCredits = -1; }),
       std::nullopt, false},
      {"a monthly limit alone counts", budget([](auto& b) { b.monthlyLimitCredits = 7; }), std::nullopt, true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(testCase.status.effectiveDailyRatio(), testCase.daily);
    EXPECT_EQ(testCase.status.hasAnyLimit(), testCase.hasAnyLimit);
  }
  // The monthly ratio follows the same division: 50 / 200 = 0.25.
  const auto monthly = budget([](auto& b) { b.monthlyLimitCredits = 200; b.spentMonthCredits = 50; });
  EXPECT_EQ(monthly.effectiveMonthlyRatio(), 0.25);
}

// The identity joins kind, severity, app and message with bars. A missing app leaves its place
// empty, hence the two bars in a row, and the severity keeps its original capitals there.
TEST(CreditsRecordsTest, WarningIdentityAndCriticality) {
  const auto withoutApp = VornBudgetWarning::decode(
      nlohmann::json::parse(R"({"kind":"low","severity":"Critical","message":"m"})"));
  EXPECT_EQ(withoutApp.id(), "low|Critical||m");
  EXPECT_TRUE(withoutApp.isCritical());
  const VornBudgetWarning capitals{"k", "CRITICAL", "Sorvik", "m"};
  EXPECT_EQ(capitals.id(), "k|CRITICAL|Sorvik|m");
  EXPECT_TRUE(capitals.isCritical());
  // Criticality ignores letter case but does not trim, so the trailing space makes this a
  // different severity.
  EXPECT_FALSE((VornBudgetWarning{"k", "critical ", std::nullopt, "m"}.isCritical()));
  EXPECT_FALSE((VornBudgetWarning{"k", "warning", std::nullopt, "m"}.isCritical()));
}

// Follows a new balance, in dollars or credits, through to the available, total and low-balance
// fields. The base has 100 micros held and a unit of 1000, and those held micros must survive each
// update.
TEST(CreditsRecordsTest, BalanceUpdateTable) {
  VornCreditAccountProfile base;
  base.heldMicros = 100;
  base.creditUnitMicros = 1000;
  struct Case {
    const char* name;
    std::optional<double> usd;
    std::optional<double> credits;
    int64_t available;
    bool low;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // Dollars become micros times 1000000, so 2.5 gives 2500000 micros, or 2500 credits. Credits are
  // multiplied by the unit: 42 * 1000 = 42000. The base sets no threshold, and the first two rows
  // sit either side of the fallback of 2000 credits. A dollar figure that is not finite is passed
  // over in favour of credits.
  const Case cases[] = {
      {"2.5 dollars is 2500 credits, not low", 2.5, std::nullopt, 2'500'000, false},
      {"1.5 dollars is below 2000 credits", 1.5, std::nullopt, 1'500'000, true},
      {"half a micro rounds away from zero", 0.0000005, std::nullopt, 1, true},
      {"a negative amount is raised to 0", -3, std::nullopt, 0, true},
      {"NaN dollars fall back to credits", nan, 42, 42'000, true},
      {"infinite dollars fall back to credits", infinity, 2500, 2'500'000, false},
      {"dollars win over credits", 3, 1, 3'000'000, false},
      {"beyond 64 bits stops at the limit", 1e300, std::nullopt, std::numeric_limits<int64_t>::max(), false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const auto updated = base.updatingBalance(testCase.usd, testCase.credits);
    EXPECT_EQ(updated.availableMicros, testCase.available);
    EXPECT_EQ(updated.heldMicros, 100);
    // The capped row is handled apart because adding 100 to the maximum would overflow a signed
    // integer, which is undefined behaviour in C++. The total is expected to stop at the same
    // limit.
    EXPECT_EQ(updated.balanceMicros,
              testCase.available == std::numeric_limits<int64_t>::max() ? testCase.available : testCase.available + 100);
    EXPECT_EQ(updated.lowBalance, testCase.low);
  }
  // A threshold of its own replaces the fallback. 0.05 dollars is 50000 micros, or 50 credits: low
  // under the fallback of 2000, but not under 10.
  VornCreditAccountProfile threshold = base;
  threshold.lowBalanceThresholdCredits = 10;
  EXPECT_FALSE(threshold.updatingBalance(0.05, std::nullopt).lowBalance) << "50 credits is not below 10";
  EXPECT_TRUE(threshold.updatingBalance(0, std::nullopt).lowBalance) << "nothing left is always low";
}

// With no usable figure the update returns an equal profile, keeping even the zero unit and the
// low flag that a real update would recompute. NaN with no credits beside it counts as no figure.
TEST(CreditsRecordsTest, BalanceUpdateWithoutFiguresLeavesTheProfileAsItIs) {
  VornCreditAccountProfile profile;
  profile.creditUnitMicros = 0;
  profile.lowBalance = true;
  EXPECT_EQ(profile.updatingBalance(std::nullopt, std::nullopt), profile);
  EXPECT_EQ(profile.updatingBalance(std::numeric_limits<double>::quiet_NaN(), std::nullopt), profile);
  // With a figure, a unit below 1 becomes 1.
  EXPECT_EQ(profile.updatingBalance(std::nullopt, 5).creditUnitMicros, 1);
  // The corrected unit is used in the conversion as well: 5 credits * 1 = 5 micros. Multiplying by
  // the stored 0 would have lost the amount.
  EXPECT_EQ(profile.updatingBalance(std::nullopt, 5).availableMicros, 5);
}

// Unlike the profile, this record has no defaults: a missing "interval" fails, and so does
// "expires_in" given as text.
TEST(CreditsRecordsTest, DeviceStartNeedsEveryKey) {
  const auto start = VornDeviceSignInStart::decode(nlohmann::json::parse(
      R"({"device_code":"d","user_code":"ABCD-EFGH","verification_uri":"https://v","verification_uri_complete":"https://v?c","expires_in":600,"interval":5})"));
  EXPECT_EQ(start.userCode, "ABCD-EFGH");
  EXPECT_EQ(start.interval, 5);
  EXPECT_EQ(VornDeviceSignInStart::decode(nlohmann::json::parse(start.encoded().dump())), start);
  EXPECT_THROW(VornDeviceSignInStart::decode(nlohmann::json::parse(
                   R"({"device_code":"d","user_code":"u","verification_uri":"v","verification_uri_complete":"w","expires_in":600})")),
               VornCreditsDecodingError);
  EXPECT_THROW(VornDeviceSignInStart::decode(nlohmann::json::parse(
                   R"({"device_code":"d","user_code":"u","verification_uri":"v","verification_uri_complete":"w","expires_in":"600","interval":5})")),
               VornCreditsDecodingError);
  // Equality of poll results covers the approved value as well as the state, so two approvals with
  // different values are not equal.
  EXPECT_EQ(VornDevicePollResult::approved("a"), VornDevicePollResult::approved("a"));
  EXPECT_NE(VornDevicePollResult::approved("a"), VornDevicePollResult::approved("b"));
  EXPECT_NE(VornDevicePollResult::pending(), VornDevicePollResult::slowDown());
}

// Order is kept for providers and for the models within each. An empty model list is valid, but
// leaving out "aliases" is an error even when there are no providers, and one model that is not
// text fails its provider.
TEST(CreditsRecordsTest, ModelsResponseDecodesProvidersInOrder) {
  const auto response = VornGatewayAIModelsResponse::decode(nlohmann::json::parse(R"({
    "credit_unit_micros":1000,"aliases":["auto"],
    "providers":[
      {"id":"b","name":"B","description":"d","status":"ok","price_multiplier":1.2,"hold_usd":0.5,"models":["m1","m2"]},
      {"id":"a","name":"A","description":"d","status":"ok","price_multiplier":1,"hold_usd":0,"models":[]}]})"));
  ASSERT_EQ(response.providers.size(), 2u);
  EXPECT_EQ(response.providers[0].id, "b");
  EXPECT_EQ(response.providers[0].models, (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(response.aliases, std::vector<std::string>{"auto"});
  EXPECT_THROW(VornGatewayAIModelsResponse::decode(nlohmann::json::parse(R"({"credit_unit_micros":1,"providers":[]})")),
               VornCreditsDecodingError);
  EXPECT_THROW(VornGatewayAIProvider::decode(nlohmann::json::parse(
                   R"({"id":"a","name":"A","description":"d","status":"ok","price_multiplier":1,"hold_usd":0,"models":[1]})")),
               VornCreditsDecodingError);
}

// Every error is checked in both languages, through its own description and through
// creditsFailureDescription, which must agree. A language without translations, German here, falls
// back to English, and what() is in English.
TEST(CreditsRecordsTest, ErrorTextsInEnglishAndTurkish) {
  struct Case {
    VornCreditsError error;
    const char* en;
    const char* tr;
  };
  // An HTTP error reads the same in both languages and drops the colon when there is no body. A
  // sign-in failure shows its given text untranslated, and the number passed to
  // insufficientCredits does not appear in the message.
  const Case cases[] = {
      {VornCreditsError::insufficientCredits(5),
       "Insufficient Velmora Credits. Top up at account.velmora.app or switch to your own API key / local Ollama.",
       "Velmora Krediniz yetersiz. account.velmora.app üzerinden kredi yükleyebilir veya kendi API anahtarınıza / "
       "yerel Ollama'ya geçebilirsiniz."},
      {VornCreditsError::serverError(503, "busy"), "HTTP 503: busy", "HTTP 503: busy"},
      {VornCreditsError::serverError(400, ""), "HTTP 400", "HTTP 400"},
      {VornCreditsError::signInFailed("Bağlantı reddedildi"), "Bağlantı reddedildi", "Bağlantı reddedildi"},
      {VornCreditsError::invalidGatewayURL(), "Invalid Velmora API gateway URL.", "Geçersiz Velmora API geçit adresi."},
      {VornCreditsError::notSignedIn(), "Connect your account.velmora.app account first to use Velmora Credits.",
       "Velmora Kredisi kullanmak için önce account.velmora.app hesabınızı bağlayın."},
      {VornCreditsError::unauthorized(),
       "Your Velmora session expired. Please reconnect your account.velmora.app account.",
       "Velmora oturumunuzun süresi doldu. Lütfen account.velmora.app hesabınızı yeniden bağlayın."},
      {VornCreditsError::signInTimedOut(), "Browser sign-in timed out. Please try connecting again.",
       "Tarayıcı bağlantısı zaman aşımına uğradı. Lütfen yeniden bağlanmayı deneyin."},
      {VornCreditsError::signInCancelled(), "Sign-in was cancelled.", "Hesap bağlantısı iptal edildi."},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.en);
    EXPECT_EQ(testCase.error.errorDescription(VornLanguage::en), testCase.en);
    EXPECT_EQ(testCase.error.errorDescription(VornLanguage::tr), testCase.tr);
    EXPECT_EQ(testCase.error.errorDescription(VornLanguage::de), testCase.en) << "no pack: English";
    EXPECT_STREQ(testCase.error.what(), testCase.en);
    EXPECT_EQ(creditsFailureDescription(std::make_exception_ptr(testCase.error), VornLanguage::tr), testCase.tr);
  }
  // This text is identical in English and Turkish, so the check of the call without a language
  // does not depend on which one it picks.
  EXPECT_EQ(VornCreditsError::serverError(503, "busy").errorDescription(), "HTTP 503: busy");
}

// Covers errors other than the credits error itself. Each known type has its own sentence, and an
// unknown one gets a general sentence that leaves out its what() text.
TEST(CreditsRecordsTest, FailureDescriptionsOfOtherErrorsAreBilingual) {
  // The wording follows the kind of failure; the message given here, "Timeout was reached", is not
  // shown.
  const auto transfer =
      std::make_exception_ptr(VornHttpTransferError(VornHttpTransferError::Kind::timedOut, "Timeout was reached"));
  EXPECT_EQ(creditsFailureDescription(transfer, VornLanguage::en), "The request timed out.");
  EXPECT_EQ(creditsFailureDescription(transfer, VornLanguage::tr), "İstek zaman aşımına uğradı.");
  // Here the detail is shown, in brackets, since it names the member that could not be read.
  const auto decoding = std::make_exception_ptr(VornCreditsDecodingError("\"app\" is missing"));
  EXPECT_EQ(creditsFailureDescription(decoding, VornLanguage::en),
            "The gateway's reply could not be read (\"app\" is missing).");
  // The message names the parent folder, /shared, and not the file, because it is the folder's
  // ownership and permissions that have to change. The detail text is left out.
  const auto file = std::make_exception_ptr(VornCreditsAccountFileError(
      VornCreditsAccountFileError::Kind::unsafeFolder, "/shared/account.json", "folder not private"));
  EXPECT_EQ(creditsFailureDescription(file, VornLanguage::en),
            "The Velmora account was not saved: the folder /shared must belong to you and be writable by nobody "
            "else.");
  EXPECT_EQ(creditsFailureDescription(file, VornLanguage::tr),
            "Velmora hesabı kaydedilmedi: /shared klasörü size ait olmalı ve başka kimse tarafından yazılabilir "
            "olmamalı.");
  EXPECT_EQ(creditsFailureDescription(std::make_exception_ptr(std::logic_error("x")), VornLanguage::tr),
            "Velmora hesabında bir sorun oluştu.");
}

// An excerpt is cleaned first and then limited to 512 characters. Removing control characters
// stops a reply from driving the terminal or breaking a message over several lines.
TEST(CreditsRecordsTest, ReplyExcerptsAreCleanAndCapped) {
  struct Case {
    const char* name;
    std::string body;
    std::string excerpt;
  };
  // The escape byte goes but the printable "[31m" after it stays. U+0085 is removed, while U+00A0,
  // just past the C1 range, is kept. Literals are split after such bytes because a following "b"
  // or "c" would be read as another hex digit. One invalid byte empties the whole excerpt. In the
  // last row 300 + 212 = 512 characters remain, though "ş" takes two bytes, so the cut does not
  // split a letter.
  const Case cases[] = {
      {"plain text stays", "busy", "busy"},
      {"control characters go", "line\r\nnext\tcell\x1b[31m\x7f", "linenextcell[31m"},
      {"C1 controls go", "a\xc2\x85" "b\xc2\xa0" "c", "ab\xc2\xa0" "c"},
      {"invalid UTF-8 shows nothing", "caf\xe9", ""},
      {"at the cap nothing is added", std::string(512, 'x'), std::string(512, 'x')},
      {"past the cap it is cut", std::string(600, 'x'), std::string(512, 'x') + "…"},
      {"characters, not bytes", std::string(300, 'x') + repeated("ş", 300),
       std::string(300, 'x') + repeated("ş", 212) + "…"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(creditsReplyExcerpt(testCase.body), testCase.excerpt);
  }
}

}  // namespace
}  // namespace vorn
