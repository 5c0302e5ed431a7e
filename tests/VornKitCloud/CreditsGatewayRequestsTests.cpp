/*
 * Exercises the account manager's requests end to end, over a real curl session, against a fake
 * gateway run by the tests. A test scripts the reply for a method and path, calls the manager,
 * then checks both the returned value or thrown error and the request the gateway recorded. The
 * saved token is the shared state: most tests store one first, because account calls are refused
 * without it. Further managers are pointed at a refusing port or at unacceptable addresses to
 * cover failures that scripted replies cannot produce.
 */
#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKitCloud/CreditsTestDoubles.h"
#include "VornKitCloud/LoopbackTestServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn {
namespace {

using sorvik::testing::FakeGateway;
using sorvik::testing::HttpAnswer;
using sorvik::testing::HttpExchange;
using sorvik::testing::RecordingUrlOpener;
using sorvik::testing::RefusingPort;
using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// VORN_TEST_APP_VERSION must be defined as a string literal, since it is joined to its neighbours
// by literal concatenation. The fixed ending means these expectations hold on Linux builds.
const std::string appHeader = "SorvikTests/" VORN_TEST_APP_VERSION " Linux";

class CreditsGatewayRequestsTest : public ::testing::Test {
 protected:
  // Every manager built here uses the fixture's one temporary folder, so a second manager in a
  // test differs from the first in its gateway address, not in its storage location.
  VornCreditsAccountManager managerFor(const std::string& gateway) {
    return VornCreditsAccountManager(folder.path(), std::nullopt, gateway,
                                     {VornHttpSession::makeCurl(), std::make_shared<RecordingUrlOpener>(), {}});
  }

  // Declared first so that the environment override is in place before any manager is constructed.
  // The gateway address then comes from the argument given to managerFor.
  ScopedEnvironment gatewayVariable{"VELMORA_API_URL", std::nullopt};
  TemporaryFolder folder;
  FakeGateway gateway;
  // Must stay below folder and gateway: members are initialised in declaration order, and this
  // initialiser reads both.
  VornCreditsAccountManager manager = managerFor(gateway.baseURL());
};

// Runs `call` and returns the credits error it throws.
std::optional<VornCreditsError> creditsErrorOf(const std::function<void()>& call) {
  // Other exception types are not caught here. They leave the helper and fail the test, so an
  // empty result means that the call threw nothing at all.
  try {
    call();
  } catch (const VornCreditsError& error) {
    return error;
  }
  return std::nullopt;
}

// Runs the same request twice, first with the saved token and then with an explicit one, and tells
// them apart by their position in the recorded list.
TEST_F(CreditsGatewayRequestsTest, ProfileCarriesTheTokenAndTheApplicationHeader) {
  gateway.on("GET /v1/me", HttpAnswer{200, R"({"available_micros":5,"email":"a@b.c"})", {}});
  manager.saveToken("tok-p");
  const auto profile = manager.fetchProfile(std::nullopt);
  EXPECT_EQ(profile.availableMicros, 5);
  EXPECT_EQ(profile.email, "a@b.c");

  // A given token is used instead of the saved one.
  manager.fetchProfile(std::string("tok-given"));

  const auto requests = gateway.requests();
  // A fatal assertion, because the lines below index both entries and would read past the end if a
  // request were absent.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/v1/me");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer tok-p");
  EXPECT_EQ(requests[0].header("x-velmora-app"), appHeader);
  EXPECT_FALSE(requests[0].hasHeader("content-type"));
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[1].header("authorization"), "Bearer tok-given");
}

// No token is saved while the first table runs, so the blank-name row shows the order of checks:
// the missing token is reported before the missing name. The row with a line break shows that a
// malformed explicit token counts as no token, rather than being put in a header.
TEST_F(CreditsGatewayRequestsTest, NothingIsSentWithoutAUsableToken) {
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"profile", [&] { manager.fetchProfile(std::nullopt); }},
      {"providers", [&] { manager.fetchAvailableAIProviders(std::nullopt); }},
      {"cap save, blank name", [&] { manager.saveAppBudget("  ", 1, 1, std::nullopt, std::nullopt); }},
      {"cap delete", [&] { manager.deleteAppBudget("Sorvik", std::nullopt); }},
      {"a given token with a line break", [&] { manager.fetchProfile(std::string("tok\r\nX-Evil: 1")); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    const auto error = creditsErrorOf(call);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), VornCreditsError::Kind::notSignedIn);
  }
  // Checked once after the loop, so a request leaking from any row fails here.
  EXPECT_EQ(gateway.requestCount(), 0u);

  // With a token, an empty name is refused before anything is sent.
  manager.saveToken("tok");
  // A name of whitespace alone is trimmed to nothing and treated like an empty one. The 400 is
  // produced locally, as the request count below confirms.
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { manager.saveAppBudget(" \n", 1, 1, std::nullopt, std::nullopt); },
           [&] { manager.deleteAppBudget("", std::nullopt); }}) {
    EXPECT_EQ(creditsErrorOf(call), VornCreditsError::serverError(400, "Missing app identifier."));
  }
  EXPECT_EQ(gateway.requestCount(), 0u);
}

// Crosses four routes with four failing statuses, 16 exchanges in all, so that no account request
// can drift into its own error mapping.
TEST_F(CreditsGatewayRequestsTest, StatusesMapAlikeForEveryAccountRequest) {
  manager.saveToken("tok");
  const std::vector<std::pair<std::string, std::function<void()>>> requests = {
      {"GET /v1/me", [&] { manager.fetchProfile(std::nullopt); }},
      {"PUT /v1/app-budgets", [&] { manager.saveAppBudget("Sorvik", 5, std::nullopt, std::nullopt, std::nullopt); }},
      {"DELETE /v1/app-budgets/Sorvik", [&] { manager.deleteAppBudget("Sorvik", std::nullopt); }},
      {"GET /v1/ai/models", [&] { manager.fetchAvailableAIProviders(std::nullopt); }},
  };
  // The escape character is dropped but the three characters "[2J" after it are printable and
  // stay. They use up part of the limit: 3 + 509 = 512, and the ellipsis is added after that.
  const std::string longBody = "\x1b[2J" + std::string(600, 'x');
  struct Case {
    int status;
    std::string body;
    VornCreditsError expected;
  };
  // The 401 row loses its body because the unauthorized error carries no text, while the other
  // statuses keep both code and body.
  const Case cases[] = {
      {401, "expired", VornCreditsError::unauthorized()},
      {402, "pay first", VornCreditsError::serverError(402, "pay first")},
      {429, "", VornCreditsError::serverError(429, "")},
      // Shown bodies lose control characters and stop at 512 characters.
      {500, longBody, VornCreditsError::serverError(500, "[2J" + std::string(509, 'x') + "…")},
  };
  for (const auto& [route, call] : requests) {
    for (const auto& testCase : cases) {
      SCOPED_TRACE(route + " " + std::to_string(testCase.status));
      // Registering the same route again replaces its earlier reply, which lets one route step
      // through every status.
      gateway.on(route, HttpAnswer{testCase.status, testCase.body, {}});
      EXPECT_EQ(creditsErrorOf(call), testCase.expected);
    }
  }

  // A success the record cannot be read from is the decoder's error, except
  // for the cap save, whose reply is optional.
  gateway.on("GET /v1/me", HttpAnswer{200, R"({"held_micros":"lots"})", {}});
  EXPECT_THROW(manager.fetchProfile(std::nullopt), VornCreditsDecodingError);
  gateway.on("GET /v1/ai/models", HttpAnswer{200, "<html>", {}});
  EXPECT_THROW(manager.fetchAvailableAIProviders(std::nullopt), VornCreditsDecodingError);
  // A 204 has no body to decode. The save still counts as done and returns an empty optional
  // instead of throwing.
  gateway.on("PUT /v1/app-budgets", HttpAnswer{204, "", {}});
  EXPECT_FALSE(manager.saveAppBudget("Sorvik", 5, std::nullopt, std::nullopt, std::nullopt));
}

// Checks how optional figures become JSON. Absent, zero and negative limits are all sent as null,
// whereas an absent threshold leaves its key out and a negative one is sent as null. The app name
// is trimmed before it is sent.
TEST_F(CreditsGatewayRequestsTest, CapSaveBodies) {
  manager.saveToken("tok");
  gateway.on("PUT /v1/app-budgets", HttpAnswer{200, "{}", {}});
  struct Case {
    const char* name;
    std::string app;
    std::optional<double> daily;
    std::optional<double> monthly;
    std::optional<double> threshold;
    nlohmann::json body;
  };
  // The nested braces become JSON objects because every element is a pair starting with a string,
  // which is how nlohmann::json tells an object from an array.
  const Case cases[] = {
      {"zero and absent caps are null, no threshold key", "  Sorvik \n", 0, 50, std::nullopt,
       {{"app", "Sorvik"}, {"daily_limit_credits", nullptr}, {"monthly_limit_credits", 50}}},
      {"a negative threshold is sent as null", "Sorvik", 2.5, -4, -1,
       {{"app", "Sorvik"},
        {"daily_limit_credits", 2.5},
        {"monthly_limit_credits", nullptr},
        {"low_balance_threshold_credits", nullptr}}},
      {"a positive threshold is sent", "Sorvik", std::nullopt, std::nullopt, 300,
       {{"app", "Sorvik"},
        {"daily_limit_credits", nullptr},
        {"monthly_limit_credits", nullptr},
        {"low_balance_threshold_credits", 300}}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    manager.saveAppBudget(testCase.app, testCase.daily, testCase.monthly, testCase.threshold, std::nullopt);
    const auto sent = gateway.requests().back();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(sent.header("authorization"), "Bearer tok");
    EXPECT_EQ(sent.header("x-velmora-app"), appHeader);
    // Comparing parsed values ignores key order and spacing, and 50 equals 50.0, but an extra or
    // missing key still fails. That is what proves the threshold key is absent in the first row.
    EXPECT_EQ(nlohmann::json::parse(sent.body), testCase.body);
  }
}

// The status may be the whole reply or sit under one of two wrapper keys. Anything unreadable
// gives an empty result, not an error, because the save itself has already succeeded.
TEST_F(CreditsGatewayRequestsTest, CapSaveReplies) {
  manager.saveToken("tok");
  const std::string status = R"({"app":"Sorvik","daily_limit_credits":5})";
  VornAppBudgetStatus expected;
  expected.app = "Sorvik";
  expected.dailyLimitCredits = 5;
  struct Case {
    const char* name;
    std::string body;
    std::optional<VornAppBudgetStatus> result;
  };
  // A "budget" key decides the lookup by being present, even when it is null, so "app_budget" is
  // not consulted after it. The undecodable member fails for want of "app", which a status
  // requires.
  const Case cases[] = {
      {"the status itself", status, expected},
      {"under \"budget\"", R"({"budget":)" + status + "}", expected},
      {"under \"app_budget\"", R"({"app_budget":)" + status + "}", expected},
      {"a null \"budget\" hides \"app_budget\"", R"({"budget":null,"app_budget":)" + status + "}", std::nullopt},
      {"a member that is text", R"({"budget":"Sorvik"})", std::nullopt},
      {"a member that does not decode", R"({"budget":{"daily_limit_credits":5}})", std::nullopt},
      {"an empty body", "", std::nullopt},
      {"not JSON", "saved", std::nullopt},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    gateway.on("PUT /v1/app-budgets", HttpAnswer{201, testCase.body, {}});
    EXPECT_EQ(manager.saveAppBudget("Sorvik", 5, std::nullopt, std::nullopt, std::nullopt), testCase.result);
  }
}

// The name is trimmed and then percent-encoded byte by byte in UTF-8: the inner space becomes %20,
// the slash %2F, and "Ç" its two bytes %C3%87. Without the encoding, a slash or question mark
// would change which resource is addressed.
TEST_F(CreditsGatewayRequestsTest, DeleteSendsTheNameAsOneSegment) {
  manager.saveToken("tok");
  struct Case {
    std::string app;
    std::string target;
  };
  // "." and ".." travel as they are: they never move the request elsewhere.
  const Case cases[] = {
      {" My App/x ", "/v1/app-budgets/My%20App%2Fx"},
      {"a?b#c%", "/v1/app-budgets/a%3Fb%23c%25"},
      {"..", "/v1/app-budgets/.."},
      {".", "/v1/app-budgets/."},
      {"Çizim", "/v1/app-budgets/%C3%87izim"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.app);
    // The body is not JSON on purpose: a successful delete must not try to decode it.
    gateway.on("DELETE " + testCase.target, HttpAnswer{200, "ignored", {}});
    manager.deleteAppBudget(testCase.app, std::nullopt);
    const auto sent = gateway.requests().back();
    EXPECT_EQ(sent.method, "DELETE");
    EXPECT_EQ(sent.target, testCase.target);
  }
}

// The ids arrive as "z" then "a", so sorting anywhere on the way would turn the order round and
// fail.
TEST_F(CreditsGatewayRequestsTest, ProvidersAreListedInTheGatewaysOrder) {
  manager.saveToken("tok");
  gateway.on("GET /v1/ai/models",
             HttpAnswer{200,
                        R"({"credit_unit_micros":1000,"aliases":["auto"],"providers":[
                          {"id":"z","name":"Z","description":"","status":"up","price_multiplier":1.5,"hold_usd":0.1,"models":["m"]},
                          {"id":"a","name":"A","description":"","status":"up","price_multiplier":1,"hold_usd":0,"models":[]}]})",
                        {}});
  const auto response = manager.fetchAvailableAIProviders(std::nullopt);
  ASSERT_EQ(response.providers.size(), 2u);
  EXPECT_EQ(response.providers[0].id, "z");
  EXPECT_EQ(response.providers[1].id, "a");
  EXPECT_EQ(gateway.requests().back().target, "/v1/ai/models");
}

// Local sign-out must not depend on the gateway's answer. The token is gone after a 500, yet the
// request still carried it, so it has to be read before it is cleared.
TEST_F(CreditsGatewayRequestsTest, SignOutAlwaysClearsTheLocalToken) {
  gateway.on("POST /v1/logout", HttpAnswer{500, "down", {}});
  manager.saveToken("tok-out");
  manager.signOut();
  EXPECT_FALSE(manager.savedToken());
  ASSERT_EQ(gateway.requestCount(), 1u);
  const auto sent = gateway.requests()[0];
  EXPECT_EQ(sent.target, "/v1/logout");
  EXPECT_EQ(sent.header("authorization"), "Bearer tok-out");
  EXPECT_EQ(sent.header("x-velmora-app"), appHeader);
  EXPECT_EQ(sent.body, "");

  // Without a token nothing is sent.
  manager.signOut();
  EXPECT_EQ(gateway.requestCount(), 1u);

  // An unreachable gateway does not keep the token.
  RefusingPort refusing;
  // Signing out here must also swallow the connection failure, since an exception would leave the
  // test before the last check.
  auto unreachable = managerFor(refusing.baseURL());
  unreachable.saveToken("tok-unreachable");
  unreachable.signOut();
  EXPECT_FALSE(unreachable.savedToken());
}

// Covers plain HTTP to another host, another scheme, no scheme, and a host name that merely begins
// with the loopback address, which a prefix comparison would let through.
TEST_F(CreditsGatewayRequestsTest, TokensGoOnlyToHttpsOrThisMachine) {
  for (const std::string address : {"http://gateway.example", "ftp://gateway.example", "gateway.example/v1",
                                    "http://127.0.0.1.example.com"}) {
    SCOPED_TRACE(address);
    // Construction accepts such an address without complaint; the refusal comes with each call.
    auto insecure = managerFor(address);
    insecure.saveToken("tok");
    EXPECT_EQ(creditsErrorOf([&] { insecure.fetchProfile(std::nullopt); }), VornCreditsError::invalidGatewayURL());
    // Redeeming a code and starting a device sign-in are given no token, but the address rule
    // applies to them as well.
    EXPECT_EQ(creditsErrorOf([&] { insecure.redeemConnectCode("code", "verifier"); }),
              VornCreditsError::invalidGatewayURL());
    EXPECT_EQ(creditsErrorOf([&] { insecure.startDeviceSignIn("Sorvik"); }), VornCreditsError::invalidGatewayURL());
  }
}

// A connection failure reaches the caller as the session's own error type, not wrapped in a
// credits error. The explicit try block is there because the error's kind has to be inspected too.
TEST_F(CreditsGatewayRequestsTest, TransferFailuresPassThrough) {
  RefusingPort refusing;
  auto unreachable = managerFor(refusing.baseURL());
  unreachable.saveToken("tok");
  try {
    unreachable.fetchProfile(std::nullopt);
    ADD_FAILURE() << "no transfer error";
  } catch (const VornHttpTransferError& error) {
    EXPECT_EQ(error.kind(), VornHttpTransferError::Kind::cannotConnect);
  }
}

}  // namespace
}  // namespace vorn
