/*
 * Checks how a chat service's answers are read: whole bodies, streamed lines, balances, error
 * replies and raw byte streams, mostly through tables whose row name is printed on failure. The
 * stream tests mostly go through `decode`, which cuts a body into reads, feeds them to a decoder
 * and gathers the text in a `Pieces` sink. Feeding goes on until `feed` returns false, and
 * `finish` follows only if it never did. Text arrives through the sink, while the end marker and
 * the balance are asked of the decoder afterwards. Tests about stopping, held balances and line
 * limits drive a decoder directly, because they look at it between or after feeds.
 */
#include "VornKit/Cloud/VornAI/VornAIChatWire.h"
#include "VornKit/Cloud/VornAI/VornAIClientError.h"
#include "VornKit/Cloud/VornAI/VornAIClient.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorn {
namespace {

using nlohmann::json;

TEST(AIChatWireTest, TextOfAWholeAnswer) {
  struct Row {
    const char* name;
    const char* body;
    // An empty string is an answer that was found but is blank; `std::nullopt` means no readable
    // text was found. The two must stay apart.
    std::optional<std::string> text;
  };
  // The search goes from the choices to the top-level message or response and moves on when a
  // place holds no text. A part without text adds neither text nor a line feed, so " a", a
  // textless part and "b " give "a\nb".
  const Row rows[] = {
      {"chat completion", R"({"choices":[{"message":{"content":"  Hello\n"}}]})", "Hello"},
      {"parts joined by line feeds",
       R"({"choices":[{"message":{"content":[{"text":" a"},{"type":"x"},{"text":"b "}]}}]})", "a\nb"},
      {"blank content is an empty answer", R"({"choices":[{"message":{"content":" \n "}}]})", ""},
      {"parts without text fall through", R"({"choices":[{"message":{"content":[{"type":"x"}]}}],"response":"r"})",
       "r"},
      {"Ollama chat", R"({"message":{"role":"assistant","content":" hi "},"done":true})", "hi"},
      {"generate response", R"({"response":" plain "})", "plain"},
      {"choices first", R"({"choices":[{"message":{"content":"c"}}],"message":{"content":"m"}})", "c"},
      {"choice not an object", R"({"choices":["x"],"response":"r"})", "r"},
      {"content not text", R"({"choices":[{"message":{"content":5}}]})", std::nullopt},
      {"nothing", R"({"id":"x"})", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(aiChatWire::nonStreamingContent(json::parse(row.body)), row.text) << row.name;
  }
}

// Streamed pieces keep their blanks, since trimming " a " would glue words together once the
// pieces are joined. Both readers get the same object, and each must find nothing in the other's
// format.
TEST(AIChatWireTest, PieceOfAStreamedLine) {
  struct Row {
    const char* name;
    const char* object;
    std::optional<std::string> openAI;
    std::optional<std::string> ollama;
  };
  // A delta without content lets the search go on to the choice's message or text, but a content
  // list that is present and empty ends it, so the "t" beside it is not taken.
  const Row rows[] = {
      {"delta content untrimmed", R"({"choices":[{"delta":{"content":" a "}}]})", " a ", std::nullopt},
      {"delta parts joined without separator", R"({"choices":[{"delta":{"content":[{"text":"a"},{"text":"b"}]}}]})",
       "ab", std::nullopt},
      {"empty parts stop the search", R"({"choices":[{"delta":{"content":[]},"text":"t"}]})", std::nullopt,
       std::nullopt},
      {"message content", R"({"choices":[{"delta":{},"message":{"content":"m"}}]})", "m", std::nullopt},
      {"choice text", R"({"choices":[{"text":"t"}]})", "t", std::nullopt},
      {"Ollama message", R"({"message":{"content":" o"},"done":false})", std::nullopt, " o"},
      {"Ollama response", R"({"response":"r"})", std::nullopt, "r"},
      {"nothing", R"({"usage":{}})", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    const auto object = json::parse(row.object);
    EXPECT_EQ(aiChatWire::openAIStreamDelta(object), row.openAI) << row.name;
    EXPECT_EQ(aiChatWire::ollamaStreamDelta(object), row.ollama) << row.name;
  }
}

// The whole text must be one number once outer white space is dropped: " 12.25\n" gives 12.25,
// while "12 USD" gives nothing. "1e999" is beyond the range of a double and is refused like a
// written "inf", so an infinite value never passes as an amount. The flag `true` is not read as 1.
TEST(AIChatWireTest, FiniteNumbersFromNumbersAndText) {
  const std::pair<json, std::optional<double>> rows[] = {
      {json(2.5), 2.5},
      {json(7), 7.0},
      {json(" 12.25\n"), 12.25},
      {json("+3"), 3.0},
      {json("-1e3"), -1000.0},
      {json("inf"), std::nullopt},
      {json("nan"), std::nullopt},
      {json("1e999"), std::nullopt},
      {json("12 USD"), std::nullopt},
      {json(""), std::nullopt},
      {json(true), std::nullopt},
      {json(nullptr), std::nullopt},
      {json::array({1}), std::nullopt},
  };
  for (const auto& [value, expected] : rows) {
    EXPECT_EQ(aiChatWire::parseFiniteDouble(&value), expected) << value.dump();
  }
  // A null pointer gives no number, just as a JSON null does.
  EXPECT_FALSE(aiChatWire::parseFiniteDouble(static_cast<const json*>(nullptr)));
}

TEST(AIChatWireTest, BillingBalanceTakesTheBodyBeforeTheHeadersValueByValue) {
  VornHttpResponse http;
  // The dollar header is in lower case here and in mixed case further down, yet both are found, so
  // header names must be matched without regard to case.
  http.headers = {{"x-velmora-available-usd", "4.5"}, {"X-Velmora-Credits-Available", "4500"}};
  struct Row {
    const char* name;
    const char* body;
    VornAIBillingBalance expected;
  };
  // Dollars and credits are chosen separately: a body with only dollars still takes its credits,
  // 4500, from the header. Micros are millionths, so 2500000 becomes 2.5, and they count only when
  // no dollar value was read. A body value that is not a number does not hide a good header.
  const Row rows[] = {
      {"headers alone", "{}", {4.5, 4500.0}},
      {"body dollars win", R"({"velmora_billing":{"available_usd":"1.25"}})", {1.25, 4500.0}},
      {"micros", R"({"velmora_billing":{"available_micros":2500000,"credits_available":10}})", {2.5, 10.0}},
      {"dollars before micros", R"({"velmora_billing":{"available_usd":1,"available_micros":9}})", {1.0, 4500.0}},
      {"unreadable body value falls back", R"({"velmora_billing":{"available_usd":"n/a"}})", {4.5, 4500.0}},
  };
  for (const Row& row : rows) {
    const auto object = json::parse(row.body);
    EXPECT_EQ(VornAIClient::extractBillingBalance(&http, &object), row.expected) << row.name;
  }
  const auto object = json::parse(R"({"velmora_billing":{"credits_available":3}})");
  EXPECT_EQ(VornAIClient::extractBillingBalance(nullptr, &object), (VornAIBillingBalance{std::nullopt, 3.0}));

  VornHttpResponse odd;
  odd.headers = {{"X-Velmora-Available-Usd", "inf"}, {"X-Velmora-Credits-Available", " 12 "}};
  EXPECT_EQ(VornAIClient::extractBillingBalance(&odd, nullptr), (VornAIBillingBalance{std::nullopt, 12.0}));
  // This assignment replaces the whole header list, so the credits of 12 are gone too and neither
  // value is left.
  odd.headers = {{"X-Velmora-Available-Usd", "lots"}};
  EXPECT_FALSE(VornAIClient::extractBillingBalance(&odd, nullptr).hasValue());
}

TEST(AIChatWireTest, ErrorAnswersMapToTheClientErrors) {
  const std::string page = "<html>" + std::string(2000, 'x') + "</html>";
  struct Row {
    const char* name;
    int status;
    std::string body;
    VornAIClientError expected;
  };
  // Status 402 gives a budget error when the code names one, in capitals or not, or when plain
  // text contains it; other 402 replies mean missing credits. The remaining statuses take the
  // message, then the code, then the type, then the body text, skipping empty or wrongly typed
  // values. The page is trimmed before it is cut, or its leading line feed would use up one of the
  // 300 characters. In the next row 299 letters and "ç" make 300 characters but 301 bytes, so a
  // cut by bytes would split the "ç".
  const Row rows[] = {
      {"budget code in capitals", 402, R"({"error":{"code":"APP_BUDGET_EXCEEDED","message":"cap hit","app":"Sorvik"}})",
       VornAIClientError::appBudgetExceeded("Sorvik", "cap hit")},
      {"budget named in plain text", 402, "blocked: app_budget_exceeded",
       VornAIClientError::appBudgetExceeded(std::nullopt, std::nullopt)},
      {"top-level values first", 402, R"({"error":"app_budget_exceeded","message":"top","app":"A"})",
       VornAIClientError::appBudgetExceeded("A", "top")},
      {"other payment refusal", 402, R"({"error":{"type":"billing","message":"no funds"}})",
       VornAIClientError::insufficientCredits("no funds")},
      {"payment refusal without body", 402, "", VornAIClientError::insufficientCredits(std::nullopt)},
      {"message first", 429, R"({"error":{"message":"slow down","code":"rate"}})",
       VornAIClientError::httpError(429, "slow down")},
      {"then the code", 400, R"({"error":{"code":"bad_model","message":""}})",
       VornAIClientError::httpError(400, "bad_model")},
      {"a value of another type counts as absent", 400, R"({"error":{"code":7,"type":"typed"},"message":false})",
       VornAIClientError::httpError(400, "typed")},
      {"then the body text, trimmed", 503, "  down for maintenance \n",
       VornAIClientError::httpError(503, "down for maintenance")},
      {"no body", 500, "", VornAIClientError::httpError(500, "")},
      {"long page cut to 300 characters", 500, "\n" + page, VornAIClientError::httpError(500, page.substr(0, 300))},
      {"cut by characters, not bytes", 500, std::string(299, 'a') + "çğ",
       VornAIClientError::httpError(500, std::string(299, 'a') + "ç")},
      {"body that is no UTF-8", 500, "bad \xFF byte", VornAIClientError::httpError(500, "")},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(VornAIClient::parseHTTPError(row.status, row.body), row.expected) << row.name;
  }
}

// The first byte of a UTF-8 sequence tells its length: F0 announces four bytes, so F0 9F 98 is one
// short and all three are dropped. A complete sequence at the end must stay.
TEST(AIChatWireTest, CutKeepsEverythingButASplitSequence) {
  const std::pair<std::string, std::string> rows[] = {
      {"abc", "abc"},
      {"ab\xC3", "ab"},              // first byte of ç
      {"ab\xC3\xA7", "ab\xC3\xA7"},  // whole ç
      {"a\xE2\x82", "a"},            // two of the three bytes of €
      {"a\xF0\x9F\x98", "a"},        // three of the four bytes of 😀
      {"a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
      {"", ""},
  };
  for (const auto& [bytes, kept] : rows) {
    EXPECT_EQ(aiChatWire::withoutCutSequence(bytes), kept);
  }
}

// Collects what a decoder yields.
struct Pieces final : VornAIStreamDecoder::Sink {
  void piece(std::string text) override { texts.push_back(std::move(text)); }
  // The count goes up on refused calls too. With `allowedLines` at 1 the first call compares 0 < 1
  // and allows a line, the second compares 1 < 1 and refuses.
  bool shouldContinue() override { return lines++ < allowedLines; }
  std::vector<std::string> texts;
  size_t lines = 0;
  size_t allowedLines = SIZE_MAX;
};

struct Decoded {
  std::vector<std::string> pieces;
  bool ended = false;
  VornAIBillingBalance billing;
};

// Feeds `body` in pieces of `step` bytes (0: all at once).
Decoded decode(VornAIStreamDecoder::Dialect dialect, std::string_view body, size_t step = 0, bool billing = false) {
  VornAIStreamDecoder decoder(dialect, billing);
  Pieces sink;
  // An empty body makes this 0, but the loop below is then not entered, so it cannot spin without
  // advancing.
  const size_t size = step == 0 ? body.size() : step;
  bool reading = true;
  for (size_t start = 0; start < body.size() && reading; start += size) {
    reading = decoder.feed(body.substr(start, size), sink);
  }
  // `finish` reads a last line that had no break. It is left out after a stop, when nothing more
  // may be read.
  if (reading) {
    decoder.finish(sink);
  }
  return {sink.texts, decoder.sawEndMarker(), decoder.billing()};
}

TEST(AIStreamDecoderTest, ServerSentEventsYieldOnlyContentAndStopAtDone) {
  // The first event has only a role and gives no piece. A missing space after "data:", a bare JSON
  // object and a lone carriage return as line end are accepted; lines that are not JSON are passed
  // over. The event after the end marker must not show up.
  const std::string body =
      ": keep-alive\r\n"
      "event: message\r\n"
      "id: 7\r\n"
      "retry: 100\r\n"
      "data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\r\n"
      "\r\n"
      "data:{\"choices\":[{\"delta\":{\"content\":\"Hel\"}}]}\n"
      "\n"
      "data: not json\n"
      "garbage line\n"
      "{\"choices\":[{\"delta\":{\"content\":\"lo \"}}]}\r"
      "data: {\"choices\":[{\"delta\":{\"content\":[{\"text\":\"wor\"},{\"text\":\"ld\"}]}}]}\n"
      "data: [DONE]\n"
      "data: {\"choices\":[{\"delta\":{\"content\":\"after\"}}]}\n";
  const std::vector<std::string> expected{"Hel", "lo ", "world"};
  // Every way of cutting the body into reads gives the same pieces.
  for (size_t step : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}}) {
    const auto decoded = decode(VornAIStreamDecoder::Dialect::serverSentEvents, body, step);
    EXPECT_EQ(decoded.pieces, expected) << "step " << step;
    EXPECT_TRUE(decoded.ended) << "step " << step;
  }
}

TEST(AIStreamDecoderTest, JsonLinesStopAtTheFirstDoneObject) {
  // The object that says done still delivers its "!" before reading stops, while the empty content
  // gives no piece at all.
  const std::string body =
      "{\"message\":{\"content\":\"Hi\"},\"done\":false}\n"
      "{\"message\":{\"content\":\"\"},\"done\":false}\n"
      "not json\n"
      "{\"response\":\" there\"}\r\n"
      "{\"message\":{\"content\":\"!\"},\"done\":true}\n"
      "{\"message\":{\"content\":\"late\"},\"done\":false}\n";
  for (size_t step : {size_t{0}, size_t{1}, size_t{5}}) {
    const auto decoded = decode(VornAIStreamDecoder::Dialect::jsonLines, body, step);
    EXPECT_EQ(decoded.pieces, (std::vector<std::string>{"Hi", " there", "!"})) << "step " << step;
    EXPECT_TRUE(decoded.ended);
  }
}

TEST(AIStreamDecoderTest, LastLineWithoutBreakIsReadAndNoMarkerMeansNotEnded) {
  auto decoded = decode(VornAIStreamDecoder::Dialect::jsonLines, "{\"response\":\"a\"}\n{\"response\":\"b\"}");
  EXPECT_EQ(decoded.pieces, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(decoded.ended);
  // The marker has no line break here, so it is recognised only once `finish` runs.
  decoded = decode(VornAIStreamDecoder::Dialect::serverSentEvents, "data: [DONE]");
  EXPECT_TRUE(decoded.pieces.empty());
  EXPECT_TRUE(decoded.ended);
  decoded = decode(VornAIStreamDecoder::Dialect::serverSentEvents, ": only a comment\n\n");
  EXPECT_TRUE(decoded.pieces.empty());
  EXPECT_FALSE(decoded.ended);
}

TEST(AIStreamDecoderTest, EventBalancesReplaceTheHeldValuesOneByOne) {
  VornAIStreamDecoder decoder(VornAIStreamDecoder::Dialect::serverSentEvents, true);
  // The starting balance holds 5 dollars and no credits. The first event sets the credits to 40,
  // the unreadable "inf" leaves the 5 dollars alone, and the last event changes 40 to 30.
  decoder.setBilling({5.0, std::nullopt});
  Pieces sink;
  decoder.feed(
      "data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}],\"velmora_billing\":{\"credits_available\":\"40\"}}\n"
      "data: {\"velmora_billing\":{\"available_usd\":\"inf\"}}\n"
      "data: {\"velmora_billing\":{\"credits_available\":30}}\n",
      sink);
  EXPECT_EQ(decoder.billing(), (VornAIBillingBalance{5.0, 30.0}));

  // With billing switched off in the constructor, the same kind of event leaves the balance empty.
  VornAIStreamDecoder plain(VornAIStreamDecoder::Dialect::serverSentEvents, false);
  plain.feed("data: {\"velmora_billing\":{\"credits_available\":30}}\n", sink);
  EXPECT_FALSE(plain.billing().hasValue());
}

TEST(AIStreamDecoderTest, SinkStopsReadingBeforeTheNextLine) {
  VornAIStreamDecoder decoder(VornAIStreamDecoder::Dialect::jsonLines, false);
  Pieces sink;
  sink.allowedLines = 1;
  // The sink is asked before a line is read, so "a" is delivered and "b" is refused. The stop
  // lasts: the next feed returns false as well and the piece count stays at 1.
  EXPECT_FALSE(decoder.feed("{\"response\":\"a\"}\n{\"response\":\"b\"}\n", sink));
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"a"}));
  EXPECT_FALSE(decoder.feed("{\"response\":\"c\"}\n", sink));
  EXPECT_EQ(decoder.pieceCount(), 1u);
}

// A line longer than the limit ends the reading with its own error, however
// the body is cut into reads, with a line break after it or none at all; a
// line of exactly the limit is read.
TEST(AIStreamDecoderTest, ALineLongerThanTheLimitEndsTheReading) {
  const size_t limit = VornAIStreamDecoder::maximumLineBytes;
  const std::string prefix = R"(data: {"choices":[{"delta":{"content":")";
  const std::string suffix = R"("}}]})";
  // The filler makes prefix, content and suffix add up to exactly the limit; the line break added
  // later does not count towards it.
  const std::string content(limit - prefix.size() - suffix.size(), 'x');
  const std::string eventAtLimit = prefix + content + suffix;
  ASSERT_EQ(eventAtLimit.size(), limit);
  // An event at the limit, gathered from a thousand reads, reaches the
  // parser whole (parsed once: four megabytes of JSON take seconds under
  // the thread checker).
  const auto whole = decode(VornAIStreamDecoder::Dialect::serverSentEvents, eventAtLimit + "\n", 4096);
  ASSERT_EQ(whole.pieces.size(), 1u);
  EXPECT_EQ(whole.pieces[0].size(), content.size());

  // A line at the limit, read in one piece or gathered across reads, is
  // taken and the reading goes on (a comment line, which is not parsed).
  const std::string atLimit = ":" + std::string(limit - 1, 'x');
  const size_t steps[] = {0, 4096, size_t{1} << 20};
  for (const size_t step : steps) {
    SCOPED_TRACE(step);
    const auto decoded = decode(VornAIStreamDecoder::Dialect::serverSentEvents,
                                atLimit + "\n" + "data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n", step);
    EXPECT_EQ(decoded.pieces, (std::vector<std::string>{"a"}));
  }

  struct Row {
    const char* name;
    std::string body;
  };
  const Row rows[] = {
      {"one byte more, then a break", atLimit + "x\n"},
      {"no break at all", std::string(limit + 1, 'x')},
      {"after a line that was read", "data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\r\n" + atLimit + "x"},
  };
  for (const Row& row : rows) {
    for (const size_t step : steps) {
      SCOPED_TRACE(std::string(row.name) + ", step " + std::to_string(step));
      VornAIStreamDecoder decoder(VornAIStreamDecoder::Dialect::serverSentEvents, false);
      Pieces sink;
      const size_t size = step == 0 ? row.body.size() : step;
      try {
        // Reads before the excess byte must return true. The error has to come out of `feed`
        // itself, since a line without a break would otherwise grow until the body ended.
        for (size_t start = 0; start < row.body.size(); start += size) {
          ASSERT_TRUE(decoder.feed(std::string_view(row.body).substr(start, size), sink));
        }
        ADD_FAILURE() << "the long line was read";
      } catch (const VornAIClientError& error) {
        EXPECT_EQ(error, VornAIClientError::streamLineTooLong());
      }
      // The decoder stays stopped after it has thrown: a further feed returns false instead of
      // throwing again, and "b" is not delivered. Only the row with a good first line may have
      // left one piece.
      EXPECT_FALSE(decoder.feed("data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}]}\n", sink))
          << "reading goes on after the error";
      EXPECT_LE(sink.texts.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace vorn
