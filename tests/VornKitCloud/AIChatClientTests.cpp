// The chat client against real HTTP servers on 127.0.0.1 that speak each
// provider's wire format: whole answers, answers in pieces, stalled and
// endless answers, resets, and error statuses with and without bodies.

#include "VornKit/Cloud/VornAI/VornAIClient.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountFile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "support/ScriptedHttpServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <thread>

namespace vorn {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using sorvik::testing::HttpConnection;
using sorvik::testing::RecordedRequest;
using sorvik::testing::ScriptedHttpServer;
using sorvik::testing::TemporaryFolder;

const std::vector<std::pair<std::string, std::string>> eventStream{{"Content-Type", "text/event-stream"}};

// One server-sent event in the streaming shape, closed by a blank line: event("Hel") gives data:
// {"choices":[{"delta":{"content":"Hel"}}]} and two line feeds.
std::string event(std::string_view content) {
  return "data: " + json{{"choices", json::array({{{"delta", {{"content", content}}}}})}}.dump() + "\n\n";
}

// The whole-answer counterpart of event(): the text sits under "message" instead of "delta".
std::string chatAnswer(std::string_view content) {
  return json{{"choices", json::array({{{"message", {{"role", "assistant"}, {"content", content}}}}})}}.dump();
}

// What a stream handed over and how it ended. A null error means next() returned nothing, the
// normal end; pieces read before a failure are kept, so a test can check both.
struct Drained {
  std::vector<std::string> pieces;
  std::exception_ptr error;
};

// Reads until next() returns nothing or throws. The exception is stored rather than passed on, so
// the pieces that came before it are not lost.
Drained drain(VornAITextStream& stream) {
  Drained drained;
  try {
    while (auto piece = stream.next()) {
      drained.pieces.push_back(std::move(*piece));
    }
  } catch (...) {
    drained.error = std::current_exception();
  }
  return drained;
}

// Rethrowing is how the type behind an exception_ptr is found. No error and an error of another
// type both give nullopt, so a comparison with an expected error fails in either case.
std::optional<VornAIClientError> clientError(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const VornAIClientError& failure) {
    return failure;
  } catch (...) {
  }
  return std::nullopt;
}

// Works like clientError(), but for failures of the transfer itself, and keeps just the kind.
std::optional<VornHttpTransferError::Kind> transferKind(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const VornHttpTransferError& failure) {
    return failure.kind();
  } catch (...) {
  }
  return std::nullopt;
}

// Builds clients whose balance callback writes into the fixture. The callback holds a pointer to
// the fixture, so the wait in TearDown also keeps a late call from reaching members that are
// already destroyed.
class AIChatClientTest : public ::testing::Test {
 protected:
  // Every call's thread ends before the next test (and before the process's
  // static objects go), so no thread of one test runs into another.
  void TearDown() override { VornAIClient::waitForBackgroundWork(); }

  // Managers made in one test share the folder and differ by gateway. A token saved for one
  // gateway must not turn up for another, which the "no saved token" row further down relies on.
  std::shared_ptr<VornCreditsAccountManager> managerFor(std::string gateway) {
    return std::make_shared<VornCreditsAccountManager>(folder.path(), std::nullopt, std::move(gateway),
                                                       VornCreditsAccountManager::platformServices());
  }

  // Builds a new client on its own curl session. Without a manager there is no saved token to fall
  // back on, so a credits call then needs a key from the caller.
  VornAIClient client(std::shared_ptr<VornCreditsAccountManager> manager = nullptr, VornAIClientLimits limits = {}) {
    return VornAIClient(
        VornHttpSession::makeCurl(), std::move(manager),
        [this](std::optional<double> usd, std::optional<double> credits) {
          // The lock is taken because a call may report from a thread other than the one that
          // reads the list.
          const std::lock_guard lock(balanceLock);
          balances.push_back({usd, credits});
        },
        limits);
  }

  // Returns a copy made under the lock, so the caller can compare it without holding the lock.
  std::vector<VornAIBillingBalance> reportedBalances() {
    const std::lock_guard lock(balanceLock);
    return balances;
  }

  // The outcome of one call made whole and streamed: the text or the error.
  struct Outcomes {
    std::exception_ptr whole;
    Drained streamed;
  };
  // Runs the same request both ways so that a test can demand the same error from each. The text
  // of the whole call is dropped; a null "whole" means that it returned normally.
  Outcomes both(const VornAIClient& chat, const VornAIConfig& config, const std::optional<std::string>& key) {
    Outcomes outcomes;
    try {
      (void)chat.complete("system", "user", config, key);
    } catch (...) {
      outcomes.whole = std::current_exception();
    }
    // This stands outside the try, so a refusal such as a missing key has to come out of next(),
    // where drain() records it. An exception thrown right here would fail the test.
    auto stream = chat.completeStreaming("system", "user", config, key);
    outcomes.streamed = drain(stream);
    return outcomes;
  }

  TemporaryFolder folder;
  std::mutex balanceLock;
  std::vector<VornAIBillingBalance> balances;
};

// Answers whole or streamed, as the request asks, in the provider's dialect.
void answerInDialect(const RecordedRequest& request, HttpConnection& connection) {
  // A missing "stream" field counts as a whole answer. That covers both forms the client uses: an
  // explicit false for Ollama and no field at all for the other providers.
  const auto body = request.jsonBody();
  const bool streamed = body.value("stream", false);
  // The path alone picks the dialect, so a test has to call /api/chat to get Ollama's shape.
  const bool ollama = request.target == "/api/chat";
  if (!streamed) {
    connection.sendWhole(200, ollama ? R"({"message":{"content":"whole"},"done":true})" : chatAnswer("whole"));
  } else if (ollama) {
    connection.sendHead(200);
    // Ollama streams one JSON object per line and ends with "done":true, whereas the event stream
    // below ends with the [DONE] marker.
    connection.send("{\"message\":{\"content\":\"streamed\"},\"done\":true}\n");
  } else {
    connection.sendHead(200, eventStream);
    connection.send(event("streamed") + "data: [DONE]\n\n");
  }
}

TEST_F(AIChatClientTest, EachProviderSendsItsRequestShape) {
  ScriptedHttpServer server(answerInDialect);
  // The manager's gateway is the same server that receives the requests, which is the condition
  // for sending the saved token there.
  auto manager = managerFor(server.url());
  manager->saveToken("saved-token");
  const auto chat = client(manager);
  // "key" is what the caller passes and "authorization" the header that must arrive, with nullopt
  // meaning no such header. A null "streamKey" means that the body must not contain "stream" at
  // all, while false and true must be sent as they are.
  struct Row {
    const char* name;
    VornAIProvider provider;
    const char* path;
    std::optional<std::string> key;
    bool stream;
    std::optional<std::string> authorization;
    std::string accept;  // "*/*" is libcurl's own
    bool namesTheApp;
    json streamKey;
  };
  // Two rows turn on blanks around the key: " sk-1\n" is trimmed and arrives as "Bearer sk-1",
  // while " \t" trims to nothing, counts as no key and makes the credits provider use the saved
  // token.
  const Row rows[] = {
      {"Ollama ignores a key", VornAIProvider::ollamaLocal, "/api/chat", "sk-ignored", false, std::nullopt, "*/*",
       false, false},
      {"Ollama streamed", VornAIProvider::ollamaLocal, "/api/chat", std::nullopt, true, std::nullopt, "*/*", false,
       true},
      {"OpenAI key trimmed", VornAIProvider::openAI, "/v1/chat/completions", " sk-1\n", false, "Bearer sk-1", "*/*",
       false, nullptr},
      {"OpenAI streamed", VornAIProvider::openAI, "/v1/chat/completions", "sk-1", true, "Bearer sk-1",
       "text/event-stream", false, true},
      {"credits with the caller's key", VornAIProvider::velmoraCredits, "/v1/ai/chat/completions", "given", false,
       "Bearer given", "*/*", true, nullptr},
      {"credits with the saved token", VornAIProvider::velmoraCredits, "/v1/ai/chat/completions", " \t", true,
       "Bearer saved-token", "text/event-stream", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The server lives through all rows, so its count is compared with the one before the call.
    // Exactly one new request also makes the last recorded one belong to this row.
    const size_t before = server.requestCount();
    const auto config = VornAIConfig::make(row.provider, server.url(row.path), "model-x");
    if (row.stream) {
      auto stream = chat.completeStreaming("You are brief.", "Say hi", config, row.key);
      const auto drained = drain(stream);
      EXPECT_FALSE(drained.error);
      EXPECT_EQ(drained.pieces, std::vector<std::string>{"streamed"});
    } else {
      EXPECT_EQ(chat.complete("You are brief.", "Say hi", config, row.key), "whole");
    }
    ASSERT_EQ(server.requestCount(), before + 1);
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, row.path);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), row.authorization);
    EXPECT_EQ(request.header("Accept"), row.accept);
    EXPECT_EQ(request.header("X-Velmora-App").has_value(), row.namesTheApp);
    if (row.namesTheApp) {
      EXPECT_EQ(request.header("X-Velmora-App"), VornCreditsAccountManager::currentAppHeader());
    }
    json expected{{"model", "model-x"},
                  {"messages", json::array({{{"role", "system"}, {"content", "You are brief."}},
                                            {{"role", "user"}, {"content", "Say hi"}}})}};
    if (!row.streamKey.is_null()) {
      expected["stream"] = row.streamKey;
    }
    // The body is compared as a whole, so an additional field fails the test just as a missing one
    // does.
    EXPECT_EQ(request.jsonBody(), expected);
  }
}

TEST_F(AIChatClientTest, KeysAndTokensGoOnlyWhereTheyBelong) {
  // Both servers would answer normally. Any request that slips through therefore shows up in the
  // counts checked after the rows.
  ScriptedHttpServer gateway(answerInDialect);
  ScriptedHttpServer elsewhere(answerInDialect);
  auto manager = managerFor(gateway.url());
  manager->saveToken("saved-token");
  // This gateway is on plain http and is not a loopback address, so even an endpoint that matches
  // it exactly must be refused the token.
  auto insecureManager = managerFor("http://gateway.example");
  insecureManager->saveToken("other-token");
  // Reusing the gateway's port lets the next rows differ from it in the host spelling or the
  // scheme alone.
  const auto port = std::to_string(gateway.port());
  struct Row {
    const char* name;
    std::shared_ptr<VornCreditsAccountManager> manager;
    VornAIConfig config;
    std::optional<std::string> key;
    VornAIClientError expected;
  };
  const Row rows[] = {
      {"saved token to another port", manager,
       VornAIConfig::make(VornAIProvider::velmoraCredits, elsewhere.url("/v1/ai/chat/completions")), std::nullopt,
       VornAIClientError::missingAPIKey()},
      {"saved token to another spelling of the host", manager,
       VornAIConfig::make(VornAIProvider::velmoraCredits, "http://localhost:" + port + "/v1/ai/chat/completions"),
       std::nullopt, VornAIClientError::missingAPIKey()},
      {"saved token to another scheme", manager,
       VornAIConfig::make(VornAIProvider::velmoraCredits, "https://127.0.0.1:" + port + "/v1/ai/chat/completions"),
       std::nullopt, VornAIClientError::missingAPIKey()},
      {"no saved token", managerFor(elsewhere.url()),
       VornAIConfig::make(VornAIProvider::velmoraCredits, elsewhere.url("/v1/ai/chat/completions")), "   ",
       VornAIClientError::missingAPIKey()},
      {"blank key", nullptr, VornAIConfig::make(VornAIProvider::openAI, elsewhere.url("/v1/chat/completions")), " \n ",
       VornAIClientError::missingAPIKey()},
      {"CR LF in a key", nullptr, VornAIConfig::make(VornAIProvider::openAI, elsewhere.url("/v1/chat/completions")),
       "sk-1\r\nX-Injected: yes", VornAIClientError::invalidAPIKey()},
      {"tab in a credits key", manager,
       VornAIConfig::make(VornAIProvider::velmoraCredits, gateway.url("/v1/ai/chat/completions")), "a\tb",
       VornAIClientError::invalidAPIKey()},
      {"key over plain http to another machine", nullptr,
       VornAIConfig::make(VornAIProvider::openAI, "http://api.example/v1/chat/completions"), "sk-1",
       VornAIClientError::insecureEndpoint()},
      {"saved token of a plain-http gateway", insecureManager,
       VornAIConfig::make(VornAIProvider::velmoraCredits, "http://gateway.example/v1/ai/chat/completions"),
       std::nullopt, VornAIClientError::insecureEndpoint()},
      {"file address", nullptr, VornAIConfig::make(VornAIProvider::ollamaLocal, "file:///etc/passwd"), std::nullopt,
       VornAIClientError::invalidEndpoint()},
      {"other scheme", nullptr, VornAIConfig::make(VornAIProvider::openAI, "ftp://127.0.0.1:" + port + "/x"), "k",
       VornAIClientError::invalidEndpoint()},
      {"empty address", nullptr, VornAIConfig::make(VornAIProvider::ollamaLocal, ""), std::nullopt,
       VornAIClientError::invalidEndpoint()},
      {"no address", nullptr, VornAIConfig::make(VornAIProvider::ollamaLocal, "chat completions"), std::nullopt,
       VornAIClientError::invalidEndpoint()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto outcomes = both(client(row.manager), row.config, row.key);
    EXPECT_EQ(clientError(outcomes.whole), row.expected);
    EXPECT_EQ(clientError(outcomes.streamed.error), row.expected);
  }
  // The refusals have to come before anything is sent, so after all rows neither server has seen a
  // request.
  EXPECT_EQ(gateway.requestCount(), 0u);
  EXPECT_EQ(elsewhere.requestCount(), 0u);

  // A caller's own key goes to the endpoint the caller chose.
  const auto chat = client(manager);
  // The manager belongs to the other gateway, so its saved token would be held back here. The
  // origin rule does not apply to a key that the caller passes in.
  EXPECT_EQ(chat.complete("s", "u",
                          VornAIConfig::make(VornAIProvider::velmoraCredits, elsewhere.url("/v1/ai/chat/completions")),
                          "caller-key"),
            "whole");
  EXPECT_EQ(elsewhere.requests().back().header("Authorization"), "Bearer caller-key");
}

TEST_F(AIChatClientTest, ErrorStatusesBecomeTheSameErrorWholeAndStreamed) {
  struct Row {
    const char* name;
    int status;
    std::string body;
    VornAIClientError expected;
  };
  // A 402 has two meanings: the code APP_BUDGET_EXCEEDED gives the app's own spending cap with app
  // name and message, and without it the credits have run out. The message is found under "error"
  // or at the top level. Other statuses keep their number, and an empty body gives an empty
  // message.
  const Row rows[] = {
      {"spending cap", 402, R"({"error":{"code":"APP_BUDGET_EXCEEDED","message":"cap","app":"Sorvik"}})",
       VornAIClientError::appBudgetExceeded("Sorvik", "cap")},
      {"no credits", 402, R"({"message":"empty wallet"})", VornAIClientError::insufficientCredits("empty wallet")},
      {"unavailable without body", 503, "", VornAIClientError::httpError(503, "")},
      {"server error with message", 500, R"({"error":{"message":"model crashed"}})",
       VornAIClientError::httpError(500, "model crashed")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedHttpServer server([&](const RecordedRequest&, HttpConnection& connection) {
      // The error goes out as a plain body even when a stream was asked for, so the client has to
      // look at the status before it decodes events. The balance header is sent as well, which
      // gives the check for no reported balances its meaning.
      connection.sendWhole(row.status, row.body,
                           {{"X-Velmora-Available-Usd", "1.0"}, {"Content-Type", "application/json"}});
    });
    const auto outcomes = both(
        client(), VornAIConfig::make(VornAIProvider::velmoraCredits, server.url("/v1/ai/chat/completions")), "token");
    EXPECT_EQ(clientError(outcomes.whole), row.expected);
    EXPECT_EQ(clientError(outcomes.streamed.error), row.expected);
    // Nothing of the error body may be handed over as answer text.
    EXPECT_TRUE(outcomes.streamed.pieces.empty());
  }
  // A failed call never reports a balance.
  EXPECT_TRUE(reportedBalances().empty());
}

TEST_F(AIChatClientTest, StreamedErrorBodyCutInsideACharacterKeepsItsText) {
  // The single "x" shifts the two-byte "é" characters to odd offsets, so a cut after an even
  // number of bytes falls inside one. The loop stops at 20001 bytes: 1 + 2 * 10000.
  std::string body = "x";
  while (body.size() < 20000) body += "é";
  ScriptedHttpServer server([&](const RecordedRequest&, HttpConnection& connection) {
    connection.sendHead(500);
    connection.send(body);
    connection.waitForClientToLeave();  // the client stops reading at its cap
  });
  // The client is a temporary that is gone after this statement, so the stream has to carry on
  // without it.
  auto stream = client().completeStreaming("s", "u", VornAIConfig::make(VornAIProvider::openAI, server.url()), "k");
  const auto drained = drain(stream);
  std::string expected = "x";
  // The message kept is 300 characters long, one "x" and 299 "é". That is 599 bytes, so its limit
  // counts characters and not bytes.
  for (int index = 0; index < 299; ++index) expected += "é";
  EXPECT_EQ(clientError(drained.error), VornAIClientError::httpError(500, expected));
}

TEST_F(AIChatClientTest, WholeAnswerTextsAndBalances) {
  struct Row {
    const char* name;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> text;  // nothing: emptyResponse
    std::vector<VornAIBillingBalance> balances;
  };
  // Dollars and credits from header and body merge into one balance, such as {1.5, 900}. A balance
  // is reported even when the answer has no usable text and the call throws. A value that is not
  // finite is dropped on its own: "inf" dollars with 7 credits gives {nothing, 7}.
  const Row rows[] = {
      {"blank content is an empty text", chatAnswer(" \n "), {}, "", {}},
      {"parts joined by line feeds",
       R"({"choices":[{"message":{"content":[{"type":"text","text":"one"},{"type":"text","text":"two"}]}}]})",
       {},
       "one\ntwo",
       {}},
      {"not JSON", "<html>ok</html>", {}, std::nullopt, {}},
      {"no text", R"({"choices":[]})", {}, std::nullopt, {}},
      {"body credits and header dollars",
       R"({"choices":[{"message":{"content":"hi"}}],
         "velmora_billing":{"credits_available":900}})",
       {{"X-Velmora-Available-Usd", "1.5"}},
       "hi",
       {{1.5, 900.0}}},
      {"balance from headers of an answer without text",
       "not json",
       {{"X-Velmora-Credits-Available", "12"}},
       std::nullopt,
       {{std::nullopt, 12.0}}},
      {"infinite header ignored",
       chatAnswer("ok"),
       {{"X-Velmora-Available-Usd", "inf"}, {"X-Velmora-Credits-Available", "7"}},
       "ok",
       {{std::nullopt, 7.0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      // The fixture's list grows over the whole test, so each row starts from an empty one.
      const std::lock_guard lock(balanceLock);
      balances.clear();
    }
    ScriptedHttpServer server(
        [&](const RecordedRequest&, HttpConnection& connection) { connection.sendWhole(200, row.body, row.headers); });
    const auto config = VornAIConfig::make(VornAIProvider::velmoraCredits, server.url("/v1/ai/chat/completions"));
    if (row.text) {
      EXPECT_EQ(client().complete("s", "u", config, "token"), *row.text);
    } else {
      // The inner try checks which client error it is and throws it again, because EXPECT_THROW
      // can check the type but not the value.
      EXPECT_THROW(
          try { (void)client().complete("s", "u", config, "token"); } catch (const VornAIClientError& error) {
            EXPECT_EQ(error, VornAIClientError::emptyResponse());
            throw;
          },
          VornAIClientError);
    }
    // The list is read as soon as the call is over, so a balance has to be reported before
    // complete() returns or throws.
    EXPECT_EQ(reportedBalances(), row.balances);
  }
}

TEST_F(AIChatClientTest, BackgroundCompletionAnswersOnItsOwnThreadAndStops) {
  ScriptedHttpServer answering(answerInDialect);
  // This server sends nothing back, so the stop token is what has to end the second call.
  ScriptedHttpServer silent([](const RecordedRequest&, HttpConnection& connection) {
    connection.waitForClientToLeave();
  });
  struct Outcome {
    std::string answer;
    std::exception_ptr error;
    std::thread::id thread;
  };
  const auto chat = client();
  const auto run = [&](const std::string& address, std::stop_token stop) {
    // The callback refers to this local promise. That works because run() waits for the result
    // before it returns.
    std::promise<Outcome> finished;
    chat.completeInBackground(
        "s", "u", VornAIConfig::make(VornAIProvider::ollamaLocal, address), std::nullopt,
        [&](std::string answer, std::exception_ptr error) {
          finished.set_value({std::move(answer), std::move(error), std::this_thread::get_id()});
        },
        std::move(stop));
    return finished.get_future().get();
  };
  // An empty stop token has no stop source behind it, so this call cannot be cancelled.
  const auto answered = run(answering.url("/api/chat"), {});
  EXPECT_EQ(answered.answer, "whole");
  EXPECT_FALSE(answered.error);
  EXPECT_NE(answered.thread, std::this_thread::get_id());

  std::stop_source stop;
  // The stop comes from a second thread because run() blocks this one. Waiting for the request
  // first makes sure that a call in progress is cancelled, not one that has yet to start.
  std::thread stopper([&] {
    silent.awaitRequests(1);
    stop.request_stop();
  });
  const auto stopped = run(silent.url("/api/chat"), stop.get_token());
  stopper.join();
  EXPECT_EQ(transferKind(stopped.error), VornHttpTransferError::Kind::cancelled);
  // The error alone would not show that the connection was given up; this waits until the server
  // has seen the client go.
  silent.awaitClientsLeft(1);
}

TEST_F(AIChatClientTest, OpenAIAnswersNeverReportBalances) {
  ScriptedHttpServer server([](const RecordedRequest&, HttpConnection& connection) {
    // With the credits provider this header would be reported as a balance of 3 dollars. For
    // openAI it has to be ignored.
    connection.sendWhole(200, chatAnswer("hi"), {{"X-Velmora-Available-Usd", "3"}});
  });
  EXPECT_EQ(client().complete("s", "u", VornAIConfig::make(VornAIProvider::openAI, server.url()), "k"), "hi");
  EXPECT_TRUE(reportedBalances().empty());
}

TEST_F(AIChatClientTest, PiecesArriveAsTheyAreSentAndReadingStopsAtDone) {
  ScriptedHttpServer server([](const RecordedRequest&, HttpConnection& connection) {
    connection.sendHead(200, eventStream);
    // The comment and the event that has a name but no data yield no piece, so "Hel" is the first
    // thing next() returns.
    connection.send(": opening comment\n\nevent: delta\n" + event("Hel"));
    // The rest is held back until the test has "Hel" in hand. A client that gathered the whole
    // answer first would be stuck in next() and could not reach release().
    if (!connection.waitForRelease()) return;  // the test has read the first piece
    // The last event goes out together with [DONE], so the client may already hold its bytes and
    // still must not turn them into a piece.
    connection.send(event("lo") + "data: [DONE]\n\n" + event("never read"));
    connection.waitForClientToLeave();
  });
  auto stream = client().completeStreaming("s", "u", VornAIConfig::make(VornAIProvider::openAI, server.url()), "k");
  EXPECT_EQ(stream.next(), "Hel");
  server.release();
  const auto rest = drain(stream);
  EXPECT_FALSE(rest.error);
  EXPECT_EQ(rest.pieces, std::vector<std::string>{"lo"});
  // The server keeps the connection open after [DONE], so it is the client that has to close it.
  server.awaitClientsLeft(1);
}

TEST_F(AIChatClientTest, OllamaStreamFinishesAtDoneWhileTheServerStaysOpen) {
  ScriptedHttpServer server([](const RecordedRequest&, HttpConnection& connection) {
    connection.sendHead(200, {{"Content-Type", "application/x-ndjson"}});
    // The second line ends in CR LF and must parse like the others. The third has empty text,
    // which gives no piece, and ends the answer, so "late" is dropped and "Mer" and "haba" remain.
    connection.send(
        "{\"message\":{\"content\":\"Mer\"},\"done\":false}\n"
        "{\"message\":{\"content\":\"haba\"},\"done\":false}\r\n"
        "{\"message\":{\"content\":\"\"},\"done\":true}\n"
        "{\"message\":{\"content\":\"late\"},\"done\":false}\n");
    connection.waitForClientToLeave();
  });
  auto stream =
      client().completeStreaming("s", "u", VornAIConfig::make(VornAIProvider::ollamaLocal, server.url()), std::nullopt);
  const auto drained = drain(stream);
  EXPECT_FALSE(drained.error);
  EXPECT_EQ(drained.pieces, (std::vector<std::string>{"Mer", "haba"}));
}

TEST_F(AIChatClientTest, StreamWithoutPiecesIsEmptyUnlessItEndedProperly) {
  struct Row {
    const char* name;
    VornAIProvider provider;
    std::string body;
    bool empty;
  };
  // The end marker makes the difference: with it a stream without text is a valid empty answer,
  // without it the call fails with emptyResponse. The last row has no line feed after its object,
  // so a final unfinished line must still be decoded when the body ends.
  const Row rows[] = {
      {"events without content or end", VornAIProvider::openAI, ": comment\n\ndata: {}\n\n", true},
      {"nothing at all", VornAIProvider::openAI, "", true},
      {"lines without done", VornAIProvider::ollamaLocal, "{\"message\":{\"content\":\"\"}}\n", true},
      {"end marker alone", VornAIProvider::openAI, "data: [DONE]\n", false},
      {"done alone", VornAIProvider::ollamaLocal, "{\"done\":true}", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The handler returns right after the body instead of holding the connection, so the client
    // gets to see the answer end.
    ScriptedHttpServer server([&](const RecordedRequest&, HttpConnection& connection) {
      connection.sendHead(200);
      connection.send(row.body);
    });
    auto stream = client().completeStreaming("s", "u", VornAIConfig::make(row.provider, server.url()), "k");
    const auto drained = drain(stream);
    EXPECT_TRUE(drained.pieces.empty());
    if (row.empty) {
      EXPECT_EQ(clientError(drained.error), VornAIClientError::emptyResponse());
    } else {
      EXPECT_FALSE(drained.error);
    }
  }
}

// A server that sends one piece and then holds the connection open.
void onePieceThenHold(const RecordedRequest&, HttpConnection& connection) {
  connection.sendHead(200, eventStream);
  connection.send(event("first"));
  // The server does not end the answer while the client is there, so the end has to come from the
  // client's side: a cancel, a dropped stream or a time limit.
  connection.waitForClientToLeave();
}

TEST_F(AIChatClientTest, CancellingMidStreamEndsItNormallyAndAbandonsTheRequest) {
  ScriptedHttpServer server(onePieceThenHold);
  const auto config = VornAIConfig::make(VornAIProvider::openAI, server.url());
  auto stream = client().completeStreaming("s", "u", config, "k");
  EXPECT_EQ(stream.next(), "first");
  stream.cancel();
  // Cancelling a stream counts as a normal end, so next() returns nothing and does not throw. A
  // background call that is stopped reports a cancelled transfer instead.
  EXPECT_EQ(stream.next(), std::nullopt);
  server.awaitClientsLeft(1);

  {
    // Here nobody calls cancel(); leaving the scope destroys the stream, and that alone has to
    // give up the request.
    auto dropped = client().completeStreaming("s", "u", config, "k");
    EXPECT_EQ(dropped.next(), "first");
  }
  // The count runs over the server's whole life, so 2 stands for the cancelled stream and this
  // dropped one.
  server.awaitClientsLeft(2);
}

TEST_F(AIChatClientTest, ResetsEndTheCallWithTheTransferError) {
  ScriptedHttpServer streamed([](const RecordedRequest&, HttpConnection& connection) {
    connection.sendHead(200, eventStream);
    connection.send(event("first"));
    // A reset throws away what the server has not yet sent: reset only once
    // the first piece has arrived.
    if (connection.waitForRelease()) connection.reset();
  });
  auto stream = client().completeStreaming("s", "u", VornAIConfig::make(VornAIProvider::openAI, streamed.url()), "k");
  EXPECT_EQ(stream.next(), "first");
  streamed.release();
  const auto drained = drain(stream);
  EXPECT_TRUE(drained.pieces.empty());
  // A broken connection stays a transfer error of kind "other" and is not turned into an empty
  // answer, even though a piece had already arrived.
  EXPECT_EQ(transferKind(drained.error), VornHttpTransferError::Kind::other);

  // This reset comes before any byte of a response, and the whole call has to pass the transfer
  // error on as it is.
  ScriptedHttpServer whole([](const RecordedRequest&, HttpConnection& connection) { connection.reset(); });
  EXPECT_THROW((void)client().complete("s", "u", VornAIConfig::make(VornAIProvider::openAI, whole.url()), "k"),
               VornHttpTransferError);
}

TEST_F(AIChatClientTest, IdleAndTotalLimits) {
  VornAIClientLimits limits;
  // The idle limits are separate: wholeIdle applies to complete() and streamIdle to
  // completeStreaming(), and one call of each kind runs into its own limit below.
  limits.wholeIdle = 150ms;
  limits.streamIdle = 150ms;
  ScriptedHttpServer silent(
      [](const RecordedRequest&, HttpConnection& connection) { connection.waitForClientToLeave(); });
  ScriptedHttpServer stalled(onePieceThenHold);
  const auto chat = client(nullptr, limits);
  try {
    (void)chat.complete("s", "u", VornAIConfig::make(VornAIProvider::openAI, silent.url()), "k");
    ADD_FAILURE() << "a silent server must time out";
  } catch (const VornHttpTransferError& error) {
    EXPECT_EQ(error.kind(), VornHttpTransferError::Kind::timedOut);
  }
  auto stream = chat.completeStreaming("s", "u", VornAIConfig::make(VornAIProvider::openAI, stalled.url()), "k");
  auto drained = drain(stream);
  // The piece sent before the silence is still handed over; the timeout comes after it.
  EXPECT_EQ(drained.pieces, std::vector<std::string>{"first"});
  EXPECT_EQ(transferKind(drained.error), VornHttpTransferError::Kind::timedOut);

  // A server that never falls silent is cut off by the total limit.
  limits.streamIdle = 60s;
  // With the idle limit raised to 60 seconds, the 300 ms total is what ends the call. The new
  // limits reach only the client made from them below, not the earlier "chat".
  limits.streamTotal = 300ms;
  ScriptedHttpServer endless([](const RecordedRequest&, HttpConnection& connection) {
    if (!connection.sendHead(200, eventStream)) return;
    // Comment lines keep bytes flowing without giving a piece. The loop ends when send() fails
    // because the client has gone.
    while (connection.send(": still thinking\n")) {
    }
  });
  auto endlessStream = client(nullptr, limits)
                           .completeStreaming("s", "u", VornAIConfig::make(VornAIProvider::openAI, endless.url()), "k");
  drained = drain(endlessStream);
  EXPECT_TRUE(drained.pieces.empty());
  EXPECT_EQ(transferKind(drained.error), VornHttpTransferError::Kind::timedOut);
}

// An answer line without a break is cut off once it passes the decoder's
// limit (here twice the limit, then the end), with an error that says so, in
// both dialects; what came before it was handed over.
TEST_F(AIChatClientTest, AnAnswerLineWithoutEndIsCutOffWithAClearError) {
  ScriptedHttpServer server([](const RecordedRequest& request, HttpConnection& connection) {
    const bool ollama = request.target == "/api/chat";
    if (!connection.sendHead(200, eventStream)) return;
    connection.send(ollama ? "{\"message\":{\"content\":\"before\"},\"done\":false}\n" : event("before"));
    // Opens a line in the dialect at hand that is never closed: an unfinished JSON string for
    // Ollama, an unfinished data field for the event stream.
    connection.send(ollama ? "{\"response\":\"" : "data: ");
    const std::string block(64 * 1024, 'x');
    // Taking the limit as the 4 MiB named in the message below, this sends up to 8 MiB, or 128
    // blocks of 64 KiB. It stops early when the client hangs up.
    for (size_t sent = 0; sent < 2 * VornAIStreamDecoder::maximumLineBytes; sent += block.size()) {
      if (!connection.send(block)) return;
    }
  });
  for (const auto provider : {VornAIProvider::openAI, VornAIProvider::ollamaLocal}) {
    SCOPED_TRACE(static_cast<int>(provider));
    const bool ollama = provider == VornAIProvider::ollamaLocal;
    const auto config = VornAIConfig::make(provider, server.url(ollama ? "/api/chat" : "/v1/chat/completions"));
    auto stream = client().completeStreaming("s", "u", config, "k");
    const auto drained = drain(stream);
    EXPECT_EQ(drained.pieces, std::vector<std::string>{"before"});
    const auto error = clientError(drained.error);
    // Ends the test if the error is missing or of another type, since the lines below dereference
    // it.
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, VornAIClientError::streamLineTooLong());
    // Both texts spell out the limit, so a change to it has to be followed here as well.
    EXPECT_EQ(error->localizedDescription(VornLanguage::en),
              "The provider sent a line of more than 4 MiB without a line break; the answer was stopped.");
    EXPECT_EQ(error->localizedDescription(VornLanguage::tr),
              "Sağlayıcı satır sonu olmadan 4 MiB'tan uzun bir satır gönderdi; yanıt durduruldu.");
  }
}

TEST_F(AIChatClientTest, CreditsStreamReportsHeaderAndEventBalancesOnceAtTheEnd) {
  ScriptedHttpServer server([](const RecordedRequest&, HttpConnection& connection) {
    // The dollars come with the head of the answer and the credits in a later event, so the client
    // has to hold on to the first until it has the second.
    connection.sendHead(200, {{"Content-Type", "text/event-stream"}, {"X-Velmora-Available-Usd", "2.5"}});
    connection.send(event("a"));
    // An event with billing but no choices gives no piece. Its credits arrive as a string, and
    // "77" has to be read as the number 77.
    connection.send("data: {\"velmora_billing\":{\"credits_available\":\"77\"}}\n\ndata: [DONE]\n\n");
  });
  auto stream = client().completeStreaming(
      "s", "u", VornAIConfig::make(VornAIProvider::velmoraCredits, server.url("/v1/ai/chat/completions")), "token");
  const auto drained = drain(stream);
  EXPECT_FALSE(drained.error);
  EXPECT_EQ(drained.pieces, std::vector<std::string>{"a"});
  // A single entry shows that the two values were merged and not reported one by one. The list is
  // read right after the stream's end, so the report has to come before that end is handed out.
  EXPECT_EQ(reportedBalances(), (std::vector<VornAIBillingBalance>{{2.5, 77.0}}));
}

// Runs the store's work when the test says so.
class QueuedRuntime final : public VornCreditsStoreRuntime {
 public:
  // May be called from any thread; the job is stored and not run here.
  void postToMain(Job job) override {
    const std::lock_guard lock(lock_);
    jobs_.push_back(std::move(job));
  }
  // Background work joins the same queue, so it too runs on the thread that calls runPosted().
  void runInBackground(Job job) override { postToMain(std::move(job)); }
  // Timed jobs are dropped, so nothing in the store that waits for a timer happens in this test.
  uint64_t schedule(std::chrono::milliseconds, Job) override { return 0; }
  void cancelScheduled(uint64_t) override {}
  // Both clocks stand still at their epoch, which keeps the store's work independent of real time.
  std::chrono::system_clock::time_point now() const override { return {}; }
  std::chrono::steady_clock::time_point steadyNow() const override { return {}; }
  void runPosted() {
    // The jobs are moved out under the lock and run without it, because a job may post another one
    // and the mutex cannot be locked twice by the same thread. Jobs posted meanwhile wait for the
    // next call.
    std::deque<Job> jobs;
    {
      const std::lock_guard lock(lock_);
      jobs.swap(jobs_);
    }
    for (auto& job : jobs) job();
  }

 private:
  std::mutex lock_;
  std::deque<Job> jobs_;
};

TEST_F(AIChatClientTest, WithoutACallbackBalancesReachTheSharedStoreOnItsThread) {
  ScriptedHttpServer server([](const RecordedRequest&, HttpConnection& connection) {
    connection.sendWhole(200, chatAnswer("hi"), {{"X-Velmora-Available-Usd", "1.5"}});
  });
  auto runtime = std::make_shared<QueuedRuntime>();
  // No token is saved for this manager, so whatever the store knows at the end came from the
  // reported balance.
  const auto store = VornCreditsAccountStore::make(managerFor(server.url()), runtime, nullptr);
  VornCreditsAccountStore::installShared(store);
  // Built without a balance callback, so what the call reports goes to the shared store installed
  // just above.
  const VornAIClient chat(VornHttpSession::makeCurl(), nullptr);
  EXPECT_EQ(
      chat.complete("s", "u", VornAIConfig::make(VornAIProvider::velmoraCredits, server.url("/v1/ai/chat/completions")),
                    "token"),
      "hi");
  EXPECT_FALSE(store->profile());  // not before the store's thread runs
  runtime->runPosted();
  ASSERT_TRUE(store->profile());
  // The store counts in millionths of a dollar: 1.5 becomes 1,500,000.
  EXPECT_EQ(store->profile()->availableMicros, 1'500'000);
  // The balance alone is enough for the store to hold a profile and count as signed in.
  EXPECT_TRUE(store->isSignedIn());
  // The shared store is global to the process, so it is taken out again before later tests make
  // clients of their own.
  VornCreditsAccountStore::installShared(nullptr);
}

}  // namespace
}  // namespace vorn
