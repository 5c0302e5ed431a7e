#pragma once
// The parts of the providers' answers the chat client reads: the text of a
// whole answer, the piece of one streamed line (Ollama's JSON lines and the
// OpenAI-compatible server-sent events), the live balance the credits gateway
// reports, and the incremental decoder that turns a streamed body into
// pieces. Pure functions and a single-threaded decoder.

#include "VornKit/Cloud/VornHttpSession.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The balance the credits gateway reports with an answer; a value is present
// only when it was found and is finite.
struct VornAIBillingBalance {
  std::optional<double> availableUSD;
  std::optional<double> creditsAvailable;

  bool hasValue() const { return availableUSD || creditsAvailable; }
  friend bool operator==(const VornAIBillingBalance&, const VornAIBillingBalance&) = default;
};

namespace aiChatWire {

// The answer text of a whole (not streamed) reply object, trimmed: the first
// choice's message content (a string, or the "text" of its parts joined by
// line feeds), else the top-level message content, else "response".
std::optional<std::string> nonStreamingContent(const nlohmann::json& object);

// The piece of one Ollama stream object, not trimmed.
std::optional<std::string> ollamaStreamDelta(const nlohmann::json& object);

// The piece of one server-sent-event object, not trimmed.
std::optional<std::string> openAIStreamDelta(const nlohmann::json& object);

// A JSON number as it is, or a decimal number written as text (trimmed);
// nothing for anything else or a value that is not finite.
std::optional<double> parseFiniteDouble(const nlohmann::json* value);
std::optional<double> parseFiniteDouble(std::string_view text);

// "velmora_billing" of the object first, then the response's headers
// "X-Velmora-Available-Usd" and "X-Velmora-Credits-Available", each value on
// its own. Either argument may be absent.
VornAIBillingBalance billingBalance(const VornHttpResponse* http, const nlohmann::json* object);

// Drops an incomplete UTF-8 sequence at the end of bytes that were cut.
std::string_view withoutCutSequence(std::string_view bytes);

}  // namespace aiChatWire

// Turns a streamed body into text pieces, line by line (a line ends with LF,
// CR LF or CR; the last one may end with the body). Ollama's dialect is one
// JSON object per line, finished by "done": true; the OpenAI-compatible
// dialect is server-sent events, finished by the payload "[DONE]". Lines that
// cannot be read are skipped. Nothing after the end marker is read. A line
// longer than maximumLineBytes ends the reading with
// VornAIClientError::streamLineTooLong, so a reply without line breaks never
// holds more than that in memory.
class VornAIStreamDecoder {
 public:
  enum class Dialect { jsonLines, serverSentEvents };

  // The longest line read, line break not counted.
  static constexpr size_t maximumLineBytes = size_t{4} << 20;

  class Sink {
   public:
    virtual ~Sink() = default;
    // Asked before each line; false stops reading.
    virtual bool shouldContinue() { return true; }
    // A non-empty piece.
    virtual void piece(std::string text) = 0;
  };

  // With `readsBilling`, every event object's "velmora_billing" values
  // replace the ones held (server-sent events only).
  VornAIStreamDecoder(Dialect dialect, bool readsBilling) : dialect_(dialect), readsBilling_(readsBilling) {}

  // Reads the complete lines of `bytes`; false once reading is over (end
  // marker, or the sink said stop). Throws VornAIClientError
  // (streamLineTooLong) once a line grows past maximumLineBytes.
  bool feed(std::string_view bytes, Sink& sink);
  // The body ended: reads a last line that had no line break.
  void finish(Sink& sink);

  bool sawEndMarker() const { return ended_; }
  size_t pieceCount() const { return pieces_; }
  const VornAIBillingBalance& billing() const { return billing_; }
  // The values taken from the response headers before the body.
  void setBilling(const VornAIBillingBalance& billing) { billing_ = billing; }

 private:
  // False when reading is over.
  bool line(std::string_view text, Sink& sink);
  void emit(std::optional<std::string> text, Sink& sink);

  Dialect dialect_;
  bool readsBilling_;
  std::string partial_;
  bool skipLineFeed_ = false;
  bool ended_ = false;
  bool stopped_ = false;
  size_t pieces_ = 0;
  VornAIBillingBalance billing_;
};

}  // namespace vorn
