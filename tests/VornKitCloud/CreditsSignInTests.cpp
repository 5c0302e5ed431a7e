/*
 * Exercises the account manager's two ways of signing in, through a browser that returns to a
 * loopback port and through a polled device code, against a fake gateway. In a browser test the
 * sign-in runs on its own thread while the test plays the browser: it waits for the address given
 * to the opener, takes the port and state from it, and calls back with a code. The manager then
 * redeems the code, saves the token in the temporary folder and answers the browser. Cases within
 * a test share gateway, opener and manager, so they run one after another.
 */
#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKit/Cloud/VornCreditsAccount/VornPKCECrypto.h"
#include "VornKit/Cloud/WebAddress.h"
#include "VornKitCloud/CreditsTestDoubles.h"
#include "VornKitCloud/LoopbackTestServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

namespace vorn {
namespace {

using namespace std::chrono_literals;
using sorvik::testing::browserGet;
using sorvik::testing::FakeGateway;
using sorvik::testing::HttpAnswer;
using sorvik::testing::openDescriptorCount;
using sorvik::testing::RecordingUrlOpener;
using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

const std::string appHeader = "SorvikTests/" VORN_TEST_APP_VERSION " Linux";

// The connect address split for checking. The items stay in a vector, not a map, so that a test
// can compare their order and would notice a duplicate.
struct ConnectAddress {
  std::string prefix;  // up to the query
  std::vector<std::pair<std::string, std::string>> items;
  // Returns the first item of that name, already decoded, or an empty string when there is none.
  std::string item(const std::string& name) const {
    for (const auto& [key, value] : items)
      if (key == name) return value;
    return {};
  }
  uint16_t port() const { return static_cast<uint16_t>(std::stoi(item("redirect_uri").substr(17))); }
};

ConnectAddress parseConnectAddress(const std::string& address) {
  ConnectAddress parsed;
  const size_t question = address.find('?');
  parsed.prefix = address.substr(0, question);
  const auto items = webAddress::queryItems(address.substr(question + 1));
  for (const auto& [name, value] : items.value()) {
    parsed.items.emplace_back(name, value.value_or("<none>"));
  }
  return parsed;
}

class CreditsSignInTest : public ::testing::Test {
 protected:
  // Runs a browser sign-in on its own thread, as the store does.
  std::future<std::string> startBrowserSignIn(VornBrowserSignInOptions options) {
    // The options are copied into the task, but `stop` is read through the fixture once the thread
    // runs. A test may therefore replace `stop` only while no sign-in is running.
    return std::async(std::launch::async, [this, options] { return manager.startOneClickSignIn(options, stop.get_token()); });
  }

  VornBrowserSignInOptions browserOptions() {
    VornBrowserSignInOptions options;
    // The trailing slash is deliberate: the address must still come out with a single slash before
    // "baglan".
    options.portalBase = "https://account.velmora.app/";
    options.timeoutSeconds = 600;
    return options;
  }

  ScopedEnvironment gatewayVariable{"VELMORA_API_URL", std::nullopt};
  TemporaryFolder folder;
  FakeGateway gateway;
  std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
  // Members are built in the order declared, so the folder, gateway and opener exist before the
  // manager takes them. They are destroyed in reverse, so the manager goes while they are still
  // there. The opener is shared, which lets the tests read what the manager asked it to open.
  VornCreditsAccountManager manager{folder.path(), std::nullopt, gateway.baseURL(),
                                    VornCreditsAccountManager::Services{VornHttpSession::makeCurl(), opener, {}}};
  std::stop_source stop;
};

// Waits for the future and returns the credits error it ended with, or nothing when it ended with
// a value. Other exceptions pass through and fail the test. The future is used up by get, so this
// can be called once for each sign-in.
template <typename Value>
std::optional<VornCreditsError> creditsErrorOf(std::future<Value>& future) {
  try {
    future.get();
  } catch (const VornCreditsError& error) {
    return error;
  }
  return std::nullopt;
}

TEST_F(CreditsSignInTest, BrowserSignInFromConnectPageToSavedToken) {
  gateway.on("POST /v1/connect/token", HttpAnswer{200, R"({"access_token":"tok-browser"})", {}});
  // The shared state is refreshed while the browser still waits for the end of its page.
  std::mutex browserLock;
  // Declared before the sign-in because the callback below uses it from the sign-in's thread.
  // Leaving the test early destroys `signIn` first, and that waits for the thread, so the callback
  // cannot outlive these variables.
  std::future<std::string> browser;
  std::vector<bool> browserWaitingAtSync;
  auto options = browserOptions();
  // Notes whether the browser is still without its full answer at the moment of the refresh. A
  // wait of zero seconds only asks for the state: timeout means that the browser's request has not
  // finished.
  options.syncSharedStore = [&] {
    const std::lock_guard guard(browserLock);
    browserWaitingAtSync.push_back(browser.wait_for(0s) == std::future_status::timeout);
  };
  auto signIn = startBrowserSignIn(options);

  // The browser is sent to the portal's connect page with the PKCE values.
  const auto connect = parseConnectAddress(opener->waitForOpened());
  EXPECT_EQ(connect.prefix, "https://account.velmora.app/baglan");
  std::vector<std::string> names;
  for (const auto& item : connect.items) names.push_back(item.first);
  // The whole list is compared, so a missing, extra or reordered item fails here.
  EXPECT_EQ(names, (std::vector<std::string>{"redirect_uri", "code_challenge", "code_challenge_method", "state",
                                             "client"}));
  EXPECT_EQ(connect.item("redirect_uri"), "http://127.0.0.1:" + std::to_string(connect.port()));
  // A SHA-256 digest is 32 bytes, or 256 bits; at 6 bits a character and without padding that
  // makes 43 characters.
  EXPECT_EQ(connect.item("code_challenge").size(), 43u);
  EXPECT_EQ(connect.item("code_challenge_method"), "S256");
  // 22 characters are what 16 random bytes take in unpadded base64url: 128 bits at 6 bits each,
  // rounded up.
  EXPECT_EQ(connect.item("state").size(), 22u);
  EXPECT_EQ(connect.item("client"), appHeader);

  // The portal sends the browser back with the code.
  {
    // Held until the future is assigned. The request may reach the sign-in before the assignment
    // is done, and the callback must not ask an empty future for its state.
    const std::lock_guard guard(browserLock);
    browser = std::async(std::launch::async, [&] {
      return browserGet(connect.port(), "/?code=the-code&state=" + connect.item("state"));
    });
  }
  EXPECT_EQ(signIn.get(), "tok-browser");
  EXPECT_EQ(browser.get(), VornLoopbackHTTP::resultPage(
                        200, "OK", "✓ Velmora Account Connected",
                        "Your shared credits are ready across all Velmora apps. You can close this browser tab.",
                        "#3ee6a8"));
  EXPECT_EQ(manager.savedToken(), "tok-browser");
  // One entry means that the shared state was refreshed exactly once, and true that this came
  // before the browser had its page.
  EXPECT_EQ(browserWaitingAtSync, std::vector<bool>{true});

  // The code was redeemed with the verifier behind the challenge, and no credential of the account.
  const auto redeem = gateway.requests().back();
  EXPECT_EQ(redeem.method, "POST");
  EXPECT_EQ(redeem.target, "/v1/connect/token");
  EXPECT_EQ(redeem.header("content-type"), "application/json");
  EXPECT_FALSE(redeem.hasHeader("authorization"));
  EXPECT_FALSE(redeem.hasHeader("x-velmora-app"));
  const auto body = nlohmann::json::parse(redeem.body);
  EXPECT_EQ(body["code"], "the-code");
  // Hashing the verifier must give the challenge sent earlier through the browser. This ties the
  // two halves of the exchange together without the test knowing the random verifier.
  EXPECT_EQ(VornPKCECrypto::sha256Base64URL(body["code_verifier"].get<std::string>()), connect.item("code_challenge"));
  // Just the code and the verifier are sent; a further field would fail here.
  EXPECT_EQ(body.size(), 2u);
}

TEST_F(CreditsSignInTest, EverySignInHasItsOwnValuesAndTheSameAddressForEitherPortalSpelling) {
  EXPECT_EQ(VornCreditsAccountManager::connectAddress("https://p.example/", 5000, "c", "s", "A/1 Linux"),
            VornCreditsAccountManager::connectAddress("https://p.example", 5000, "c", "s", "A/1 Linux"));
  // Reserved characters are escaped byte by byte: "+" becomes %2B, "/" becomes %2F, a space
  // becomes %20 and not "+", and "Ç", two bytes in UTF-8, becomes %C3%87.
  EXPECT_EQ(VornCreditsAccountManager::connectAddress("https://p.example", 5000, "c+/", "s=", "Ç A/1 Linux"),
            "https://p.example/baglan?redirect_uri=http%3A%2F%2F127.0.0.1%3A5000&code_challenge=c%2B%2F"
            "&code_challenge_method=S256&state=s%3D&client=%C3%87%20A%2F1%20Linux");

  std::vector<std::string> seen;
  auto options = browserOptions();
  // With the opener switched off, the callback is the test's one way to learn the address.
  options.openBrowser = false;
  options.onConnectURLReady = [&](const std::string& address) { seen.push_back(address); };
  for (int round = 0; round < 2; ++round) {
    std::promise<void> ready;
    auto readyOptions = options;
    // Wraps the recording callback with a promise made anew for each round, since a promise can be
    // fulfilled once. The address is stored before the promise is set, so the test's thread sees
    // it after waiting.
    readyOptions.onConnectURLReady = [&](const std::string& address) {
      options.onConnectURLReady(address);
      ready.set_value();
    };
    // A stop request cannot be withdrawn, so the second round needs a new source. The first
    // sign-in has ended by then, because its future was read.
    stop = std::stop_source();
    auto signIn = startBrowserSignIn(readyOptions);
    // Cancelling before the address is reported could end the sign-in early and leave `seen` one
    // entry short.
    ready.get_future().wait();
    stop.request_stop();
    EXPECT_EQ(creditsErrorOf(signIn), VornCreditsError::signInCancelled());
  }
  EXPECT_TRUE(opener->opened().empty()) << "no browser without openBrowser";
  ASSERT_EQ(seen.size(), 2u);
  const auto first = parseConnectAddress(seen[0]);
  const auto second = parseConnectAddress(seen[1]);
  EXPECT_NE(first.item("state"), second.item("state"));
  EXPECT_NE(first.item("code_challenge"), second.item("code_challenge"));
}

TEST_F(CreditsSignInTest, FailedRedeemOrSaveNeverShowsConnected) {
  // Taken once the fixture's own sockets are open, so the comparison at the end covers what the
  // sign-ins opened.
  const size_t descriptorsBefore = openDescriptorCount();
  const std::string expiredPage = VornLoopbackHTTP::resultPage(
      400, "Bad Request", "Connection code expired or invalid",
      "Please return to your Velmora app and click Connect again.", "#ff647c");
  struct Case {
    const char* name;
    HttpAnswer redeem;
    std::string page;
    VornCreditsError error;
  };
  const Case cases[] = {
      {"no token in the reply", {200, R"({"token_type":"bearer"})", {}}, expiredPage,
       VornCreditsError::serverError(200, "")},
      {"an empty token", {200, R"({"access_token":""})", {}}, expiredPage, VornCreditsError::serverError(200, "")},
      {"a token that is not visible ASCII", {200, R"({"access_token":"a b"})", {}}, expiredPage,
       VornCreditsError::serverError(200, "")},
      // The reply of the token request is never shown: it may hold secrets.
      {"refused", {401, R"({"error":"invalid_grant","code":"the-code"})", {}}, expiredPage,
       VornCreditsError::serverError(401, "")},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    gateway.on("POST /v1/connect/token", testCase.redeem);
    // The opener keeps the addresses of earlier cases. Waiting for one more than were there, such
    // as the third when two are recorded, keeps a case from calling the port of a sign-in that has
    // ended.
    const size_t opened = opener->opened().size();
    auto signIn = startBrowserSignIn(browserOptions());
    const auto connect = parseConnectAddress(opener->waitForOpened(opened + 1));
    EXPECT_EQ(browserGet(connect.port(), "/?code=the-code&state=" + connect.item("state")), testCase.page);
    // The page comes first and the error after it: the sign-in fails towards the browser as well
    // as towards its caller.
    EXPECT_EQ(creditsErrorOf(signIn), testCase.error);
    EXPECT_FALSE(manager.savedToken());
  }

  // A token that cannot be saved is no connection: the browser is told so.
  gateway.on("POST /v1/connect/token", HttpAnswer{200, R"({"access_token":"tok-lost"})", {}});
  // A folder of another user's is refused (one of ours would be made private).
  ASSERT_EQ(::chown(folder.path().c_str(), 4242, 4242), 0);
  const size_t opened = opener->opened().size();
  auto signIn = startBrowserSignIn(browserOptions());
  const auto connect = parseConnectAddress(opener->waitForOpened(opened + 1));
  const std::string answer = browserGet(connect.port(), "/?code=the-code&state=" + connect.item("state"));
  // The same sentence is expected on the page and in the thrown error, so the user can read the
  // cause in either place.
  const std::string reason = "The Velmora account was not saved: the folder " + folder.path().string() +
                             " must belong to you and be writable by nobody else.";
  EXPECT_EQ(answer, VornLoopbackHTTP::resultPage(500, "Internal Server Error", "Velmora account could not be saved",
                                                 reason, "#ff647c"));
  EXPECT_EQ(creditsErrorOf(signIn), VornCreditsError::signInFailed(reason));
  // The folder is given back before the saved token is read, so the check finds no token because
  // none was written and not because the folder is refused. Changing the owner needs privileges;
  // without them the first chown ends the test.
  ASSERT_EQ(::chown(folder.path().c_str(), ::geteuid(), ::getegid()), 0);
  EXPECT_FALSE(manager.savedToken());

  // The gateway runs in this process, so its side of a connection counts as an open descriptor
  // too. Counting before those are closed would make the result depend on timing.
  gateway.waitUntilEveryConnectionIsClosed();
  EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST_F(CreditsSignInTest, AnInsecurePortalIsNeverOpened) {
  const size_t descriptorsBefore = openDescriptorCount();
  // Covers plain http, two schemes that are not web addresses, and an empty address.
  for (const std::string portal : {"http://portal.example", "javascript:alert(1)", "file:///etc/passwd", ""}) {
    SCOPED_TRACE(portal);
    auto options = browserOptions();
    options.portalBase = portal;
    auto signIn = startBrowserSignIn(options);
    EXPECT_EQ(creditsErrorOf(signIn), VornCreditsError::invalidGatewayURL());
  }
  // Checked after the loop, so it holds for all four portals together.
  EXPECT_TRUE(opener->opened().empty());
  gateway.waitUntilEveryConnectionIsClosed();
  EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST_F(CreditsSignInTest, DeviceSignInStart) {
  gateway.on("POST /v1/device/code",
             HttpAnswer{200,
                        R"({"device_code":"dev-1","user_code":"WXYZ-1234","verification_uri":"https://v.example",
                            "verification_uri_complete":"https://v.example?c=WXYZ-1234","expires_in":600,"interval":5})",
                        {}});
  const auto start = manager.startDeviceSignIn("Sorvik");
  EXPECT_EQ(start.deviceCode, "dev-1");
  EXPECT_EQ(start.userCode, "WXYZ-1234");
  EXPECT_EQ(start.interval, 5);
  const auto sent = gateway.requests().back();
  EXPECT_EQ(sent.method, "POST");
  // The name passed in is sent with " Linux" added, and the object has no other member.
  EXPECT_EQ(nlohmann::json::parse(sent.body), (nlohmann::json{{"client", "Sorvik Linux"}}));
  EXPECT_EQ(sent.header("content-type"), "application/json");
  EXPECT_FALSE(sent.hasHeader("authorization"));
  EXPECT_FALSE(sent.hasHeader("x-velmora-app"));

  // 401 is the gateway's refusal like any other, not an expired session.
  gateway.on("POST /v1/device/code", HttpAnswer{401, "no devices", {}});
  // EXPECT_THROW checks the type alone, so the inner catch compares the value and throws again for
  // the outer check.
  EXPECT_THROW(
      {
        try {
          manager.startDeviceSignIn("Sorvik");
        } catch (const VornCreditsError& error) {
          EXPECT_EQ(error, VornCreditsError::serverError(401, "no devices"));
          throw;
        }
      },
      VornCreditsError);
  // A success status is not enough: a reply with just the two codes is a decoding error and not a
  // start with gaps.
  gateway.on("POST /v1/device/code", HttpAnswer{200, R"({"device_code":"d","user_code":"u"})", {}});
  EXPECT_THROW(manager.startDeviceSignIn("Sorvik"), VornCreditsDecodingError);
}

TEST_F(CreditsSignInTest, DevicePollAnswers) {
  // A case sets either `result` or `error`. The other one stays empty and is what makes the wrong
  // kind of outcome fail.
  struct Case {
    const char* name;
    HttpAnswer answer;
    std::optional<VornDevicePollResult> result;
    std::optional<VornCreditsError> error;
  };
  const auto poll = [](VornDevicePollResult result) { return std::optional<VornDevicePollResult>(result); };
  const Case cases[] = {
      {"pending, whatever the status", {400, R"({"error":"authorization_pending"})", {}}, poll(VornDevicePollResult::pending()), {}},
      {"slow down", {429, R"({"error":"slow_down"})", {}}, poll(VornDevicePollResult::slowDown()), {}},
      {"denied", {403, R"({"error":"access_denied"})", {}}, poll(VornDevicePollResult::denied()), {}},
      {"expired", {400, R"({"error":"expired_token"})", {}}, poll(VornDevicePollResult::expired()), {}},
      {"an invalid grant is expired", {400, R"({"error":"invalid_grant"})", {}}, poll(VornDevicePollResult::expired()), {}},
      {"an empty object", {200, "{}", {}}, {}, VornCreditsError::serverError(200, "")},
      {"another error", {400, R"({"error":"unsupported"})", {}}, {}, VornCreditsError::serverError(400, "")},
      {"not JSON", {500, "<html>down</html>", {}}, {}, VornCreditsError::serverError(500, "")},
      {"a token outside a success", {400, R"({"access_token":"tok"})", {}}, {}, VornCreditsError::serverError(400, "")},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    gateway.on("POST /v1/device/token", testCase.answer);
    try {
      // If the call returns where an error was expected, this compares a result with nothing and
      // fails. If it throws where a result was expected, the catch compares the error with nothing
      // and fails as well.
      EXPECT_EQ(manager.pollDeviceSignIn("dev-1"), testCase.result);
      EXPECT_FALSE(testCase.error);
    } catch (const VornCreditsError& error) {
      EXPECT_EQ(error, testCase.error);
    }
    EXPECT_FALSE(manager.savedToken());
  }
  EXPECT_EQ(nlohmann::json::parse(gateway.requests().back().body), (nlohmann::json{{"device_code", "dev-1"}}));

  // Approval saves the token before the result is returned, or fails when it cannot.
  gateway.on("POST /v1/device/token", HttpAnswer{200, R"({"access_token":"tok-device"})", {}});
  // A folder of another user's is refused (one of ours would be made private).
  ASSERT_EQ(::chown(folder.path().c_str(), 4242, 4242), 0);
  // The gateway did approve here, so the exception comes from saving. Returning the approval
  // anyway would leave the caller signed in with nothing on disk.
  EXPECT_THROW(manager.pollDeviceSignIn("dev-1"), VornCreditsError);
  ASSERT_EQ(::chown(folder.path().c_str(), ::geteuid(), ::getegid()), 0);
  EXPECT_FALSE(manager.savedToken());
  // The gateway still gives the same answer, so with the folder restored the same poll now
  // succeeds.
  EXPECT_EQ(manager.pollDeviceSignIn("dev-1"), VornDevicePollResult::approved("tok-device"));
  EXPECT_EQ(manager.savedToken(), "tok-device");
}

}  // namespace
}  // namespace vorn
