/*
 * Reads text and balances out of JSON replies, and cuts a streamed body into lines whose text goes
 * to a sink. In the decoder, feed splits the bytes and keeps an unfinished tail in partial_, line
 * decodes one line by its dialect, and emit passes on what is not empty. Once the body has ended,
 * finish must be called to read the tail that is left. ended_ and stopped_ are not reset here, so
 * a decoder serves one body. The lookup helpers answer a missing or mistyped value with null,
 * which lets the readers try one place after another.
 */
#include "VornKit/Cloud/VornAI/VornAIChatWire.h"

#include "VornKit/Cloud/VornAI/VornAIClientError.h"

#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <charconv>
#include <cmath>

namespace vorn {
namespace aiChatWire {
namespace {

// The pointer leads into `object` and is good only while that value lives unchanged. Null stands
// for both a missing key and a value that is not an object.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

const std::string* stringMember(const nlohmann::json& object, const char* key) {
  const auto* value = member(object, key);
  return value != nullptr && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

const nlohmann::json* objectMember(const nlohmann::json& object, const char* key) {
  const auto* value = member(object, key);
  return value != nullptr && value->is_object() ? value : nullptr;
}

// The first element of "choices" when that is a list of objects.
const nlohmann::json* firstChoice(const nlohmann::json& object) {
  const auto* choices = member(object, "choices");
  if (choices == nullptr || !choices->is_array() || choices->empty()) {
    return nullptr;
  }
  // The whole list is checked, not just the element returned: a single entry that is not an object
  // makes the list count as unreadable.
  for (const auto& choice : *choices) {
    if (!choice.is_object()) {
      return nullptr;
    }
  }
  return &choices->front();
}

// The "text" strings of a list of objects, joined; nothing when the value is
// not such a list.
std::optional<std::string> joinedTextParts(const nlohmann::json& parts, std::string_view separator) {
  if (!parts.is_array()) {
    return std::nullopt;
  }
  for (const auto& part : parts) {
    if (!part.is_object()) {
      return std::nullopt;
    }
  }
  std::string joined;
  bool first = true;
  for (const auto& part : parts) {
    // A part without a "text" string adds no separator either: "a", an image part and "b" joined
    // by a line feed give two lines. `first` is a flag of its own because an empty first text must
    // still be followed by a separator.
    if (const auto* text = stringMember(part, "text")) {
      if (!first) {
        joined += separator;
      }
      joined += *text;
      first = false;
    }
  }
  return joined;
}

std::string trimmed(std::string_view text) { return std::string(unicode::trimmingWhitespace(text)); }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::optional<std::string> nonStreamingContent(const nlohmann::json& object) {
  if (const auto* choice = firstChoice(object)) {
    if (const auto* message = objectMember(*choice, "message")) {
      if (const auto* content = member(*message, "content")) {
        // String content ends the search even when it is empty. A list of parts that joins to
        // nothing falls through to the top-level places below.
        if (content->is_string()) {
          return trimmed(content->get_ref<const std::string&>());
        }
        const auto joined = joinedTextParts(*content, "\n");
        if (joined && !joined->empty()) {
          return trimmed(*joined);
        }
      }
    }
  }
  if (const auto* message = objectMember(object, "message")) {
    if (const auto* content = stringMember(*message, "content")) {
      return trimmed(*content);
    }
  }
  if (const auto* response = stringMember(object, "response")) {
    return trimmed(*response);
  }
  return std::nullopt;
}

std::optional<std::string> ollamaStreamDelta(const nlohmann::json& object) {
  if (const auto* message = objectMember(object, "message")) {
    if (const auto* content = stringMember(*message, "content")) {
      // White space is kept because it may be the gap between words: "Hello" and " world" arrive
      // as two pieces.
      return *content;
    }
  }
  if (const auto* response = stringMember(object, "response")) {
    return *response;
  }
  return std::nullopt;
}

std::optional<std::string> openAIStreamDelta(const nlohmann::json& object) {
  const auto* choice = firstChoice(object);
  if (choice == nullptr) {
    return std::nullopt;
  }
  if (const auto* delta = objectMember(*choice, "delta")) {
    if (const auto* content = member(*delta, "content")) {
      if (content->is_string()) {
        return content->get<std::string>();
      }
      if (auto joined = joinedTextParts(*content, "")) {
        // An empty join ends the search with nothing; "message" and "text" are tried only when the
        // delta has no readable content.
        return joined->empty() ? std::nullopt : std::move(joined);
      }
    }
  }
  if (const auto* message = objectMember(*choice, "message")) {
    if (const auto* content = stringMember(*message, "content")) {
      return *content;
    }
  }
  if (const auto* text = stringMember(*choice, "text")) {
    return *text;
  }
  return std::nullopt;
}

std::optional<double> parseFiniteDouble(std::string_view text) {
  text = unicode::trimmingWhitespace(text);
  // from_chars takes no plus sign, so one is removed: "+1.5" gives 1.5. The second test keeps
  // "+-1.5" from passing as a negative number.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') {
      return std::nullopt;
    }
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads words such as "inf" and "nan", so a successful parse still needs the
  // finite test.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> parseFiniteDouble(const nlohmann::json* value) {
  if (value == nullptr) {
    return std::nullopt;
  }
  if (value->is_number()) {
    const double number = value->get<double>();
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
  }
  if (value->is_string()) {
    return parseFiniteDouble(std::string_view(value->get_ref<const std::string&>()));
  }
  return std::nullopt;
}

VornAIBillingBalance billingBalance(const VornHttpResponse* http, const nlohmann::json* object) {
  VornAIBillingBalance balance;
  if (object != nullptr) {
    if (const auto* billing = objectMember(*object, "velmora_billing")) {
      balance.availableUSD = parseFiniteDouble(member(*billing, "available_usd"));
      // The micros are used only when "available_usd" gave no finite number: 2500000 micros become
      // 2.5.
      if (!balance.availableUSD) {
        if (const auto micros = parseFiniteDouble(member(*billing, "available_micros"))) {
          balance.availableUSD = *micros / 1'000'000.0;
        }
      }
      balance.creditsAvailable = parseFiniteDouble(member(*billing, "credits_available"));
    }
  }
  if (http != nullptr) {
    if (!balance.availableUSD) {
      if (const auto header = http->header("X-Velmora-Available-Usd")) {
        balance.availableUSD = parseFiniteDouble(std::string_view(*header));
      }
    }
    if (!balance.creditsAvailable) {
      if (const auto header = http->header("X-Velmora-Credits-Available")) {
        balance.creditsAvailable = parseFiniteDouble(std::string_view(*header));
      }
    }
  }
  return balance;
}

std::string_view withoutCutSequence(std::string_view bytes) {
  if (bytes.empty()) {
    return bytes;
  }
  size_t lead = bytes.size() - 1;
  // Steps back over continuation bytes to the byte that starts the last sequence, looking at no
  // more than the last four bytes. With E2 82 at the end, `lead` stops at E2, three bytes are
  // expected, two are there, and both are dropped.
  while (lead > 0 && bytes.size() - lead < 4 && (static_cast<unsigned char>(bytes[lead]) & 0xC0) == 0x80) {
    --lead;
  }
  const auto byte = static_cast<unsigned char>(bytes[lead]);
  // An ASCII byte or a stray continuation byte keeps the expected length at 1, so nothing is cut.
  size_t expected = 1;
  if ((byte & 0xE0) == 0xC0) {
    expected = 2;
  } else if ((byte & 0xF0) == 0xE0) {
    expected = 3;
  } else if ((byte & 0xF8) == 0xF0) {
    expected = 4;
  }
  return bytes.size() - lead < expected ? bytes.substr(0, lead) : bytes;
}

}  // namespace aiChatWire

bool VornAIStreamDecoder::feed(std::string_view bytes, Sink& sink) {
  if (ended_ || stopped_) {
    return false;
  }
  size_t start = 0;
  // The CR that ended the last read has already closed its line, so a line feed opening this read
  // belongs to it and is passed over. An empty read leaves the flag set for the next one.
  if (skipLineFeed_ && !bytes.empty()) {
    skipLineFeed_ = false;
    if (bytes.front() == '\n') {
      start = 1;
    }
  }
  while (start < bytes.size()) {
    const size_t end = bytes.find_first_of("\r\n", start);
    // Measured before anything is kept: a line past the limit is never held.
    const size_t lineBytes = partial_.size() + (end == std::string_view::npos ? bytes.size() : end) - start;
    // The length counts what earlier reads left: 10 bytes held and a break 5 bytes on make 15. The
    // buffer is released and stopped_ set before the throw, so a later feed or finish does
    // nothing.
    if (lineBytes > maximumLineBytes) {
      partial_.clear();
      partial_.shrink_to_fit();
      stopped_ = true;
      throw VornAIClientError::streamLineTooLong();
    }
    if (end == std::string_view::npos) {
      partial_.append(bytes.substr(start));
      return true;
    }
    size_t next = end + 1;
    if (bytes[end] == '\r') {
      if (next < bytes.size()) {
        next += bytes[next] == '\n' ? 1 : 0;
      } else {
        skipLineFeed_ = true;  // a CR LF split between two reads
      }
    }
    bool reading = true;
    // A line lying whole in this read is decoded in place without a copy. A line split between
    // reads is put together in partial_, which may be cleared only after line returns, as line
    // works on a view of it.
    if (partial_.empty()) {
      reading = line(bytes.substr(start, end - start), sink);
    } else {
      partial_.append(bytes.substr(start, end - start));
      reading = line(partial_, sink);
      partial_.clear();
    }
    // The rest of the read is dropped; line has already set ended_ or stopped_.
    if (!reading) {
      return false;
    }
    start = next;
  }
  return true;
}

void VornAIStreamDecoder::finish(Sink& sink) {
  if (!ended_ && !stopped_ && !partial_.empty()) {
    const std::string last = std::move(partial_);
    (void)line(last, sink);
  }
  partial_.clear();
}

void VornAIStreamDecoder::emit(std::optional<std::string> text, Sink& sink) {
  // Empty pieces are not counted, so pieceCount tells whether any text reached the sink.
  if (text && !text->empty()) {
    ++pieces_;
    sink.piece(std::move(*text));
  }
}

bool VornAIStreamDecoder::line(std::string_view text, Sink& sink) {
  using aiChatWire::startsWith;
  if (!sink.shouldContinue()) {
    stopped_ = true;
    return false;
  }
  text = unicode::trimmingWhitespace(text);
  if (text.empty()) {
    return true;
  }
  if (dialect_ == Dialect::jsonLines) {
    const nlohmann::json object = vorn::json::decode(text).value_or(nullptr);
    if (!object.is_object()) {
      return true;
    }
    // The text goes out before "done" is looked at, since one object may carry both.
    emit(aiChatWire::ollamaStreamDelta(object), sink);
    const auto done = object.find("done");
    if (done != object.end() && done->is_boolean() && done->get<bool>()) {
      ended_ = true;
      return false;
    }
    return true;
  }
  // These lines hold no payload. The event name is not used, and each "data:" line is decoded by
  // itself.
  for (const std::string_view ignored : {":", "event:", "id:", "retry:"}) {
    if (startsWith(text, ignored)) {
      return true;
    }
  }
  std::string_view payload;
  if (startsWith(text, "data:")) {
    payload = unicode::trimmingWhitespace(text.substr(5));
  } else if (startsWith(text, "{")) {
    // A bare JSON object is also accepted without the "data:" prefix.
    payload = text;
  } else {
    return true;
  }
  if (payload == "[DONE]") {
    ended_ = true;
    return false;
  }
  const nlohmann::json object = vorn::json::decode(payload).value_or(nullptr);
  if (!object.is_object()) {
    return true;
  }
  if (readsBilling_) {
    const auto reported = aiChatWire::billingBalance(nullptr, &object);
    // Only values that are present replace the held ones: an event with credits alone leaves the
    // dollar amount from the headers in place.
    if (reported.availableUSD) billing_.availableUSD = reported.availableUSD;
    if (reported.creditsAvailable) billing_.creditsAvailable = reported.creditsAvailable;
  }
  emit(aiChatWire::openAIStreamDelta(object), sink);
  return true;
}

}  // namespace vorn
