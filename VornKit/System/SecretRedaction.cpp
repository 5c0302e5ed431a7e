#include "VornKit/System/SecretRedaction.h"

#include "VornKit/Utilities/UnicodeText.h"

#include <array>
#include <functional>
#include <optional>

namespace vorn::secretRedaction {
namespace {

// One match of a rule: text[keepEnd, end) is replaced, text[start, keepEnd)
// survives (the "$1" of the rule).
struct Match {
  size_t keepEnd;
  size_t end;
};

using Rule = std::function<std::optional<Match>(std::string_view text, size_t start)>;

bool isAsciiLetterOrDigit(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
         (character >= '0' && character <= '9');
}

// Word characters for the whole-word rules. Bytes of other scripts count as
// boundaries, so a key after a non-ASCII letter is redacted too: the rules err
// towards hiding.
bool isWordCharacter(char character) { return isAsciiLetterOrDigit(character) || character == '_'; }

bool isKeyCharacter(char character) {
  return isAsciiLetterOrDigit(character) || character == '_' || character == '-';
}

bool isBearerCharacter(char character) { return isKeyCharacter(character) || character == '.'; }

char lowered(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

bool hasWordAt(std::string_view text, size_t at, std::string_view lowerWord) {
  if (text.size() - at < lowerWord.size()) {
    return false;
  }
  for (size_t index = 0; index < lowerWord.size(); ++index) {
    if (lowered(text[at + index]) != lowerWord[index]) {
      return false;
    }
  }
  return true;
}

size_t skipWhitespace(std::string_view text, size_t at) {
  while (at < text.size()) {
    const size_t length = unicode::leadingWhitespaceLength(text.substr(at));
    if (length == 0) {
      break;
    }
    at += length;
  }
  return at;
}

size_t skipWhile(std::string_view text, size_t at, bool (*accept)(char)) {
  while (at < text.size() && accept(text[at])) {
    ++at;
  }
  return at;
}

// The end of an unquoted value: up to white space, ",", ";" or a quote.
size_t endOfPlainValue(std::string_view text, size_t at) {
  while (at < text.size()) {
    const char character = text[at];
    if (character == ',' || character == ';' || character == '"' || character == '\'' ||
        unicode::leadingWhitespaceLength(text.substr(at)) > 0) {
      break;
    }
    ++at;
  }
  return at;
}

std::optional<Match> bearer(std::string_view text, size_t start) {
  if (!hasWordAt(text, start, "bearer")) {
    return std::nullopt;
  }
  const size_t credential = skipWhitespace(text, start + 6);
  if (credential == start + 6) {
    return std::nullopt;
  }
  const size_t end = skipWhile(text, credential, isBearerCharacter);
  if (end - credential < 8) {
    return std::nullopt;
  }
  return Match{credential, end};
}

// A whole word of `prefix` followed by at least `minimum` key characters.
std::optional<Match> wholeWordKey(std::string_view text, size_t start, std::string_view prefix,
                                  size_t minimum) {
  if (text.substr(start, prefix.size()) != prefix ||
      (start > 0 && isWordCharacter(text[start - 1]))) {
    return std::nullopt;
  }
  const size_t body = start + prefix.size();
  size_t end = skipWhile(text, body, isKeyCharacter);
  // The word must end on a boundary: the character after the run is never a
  // word character, so only trailing hyphens are given back.
  while (end > body && !isWordCharacter(text[end - 1])) {
    --end;
  }
  if (end - body < minimum) {
    return std::nullopt;
  }
  return Match{start, end};
}

std::optional<Match> secretAssignment(std::string_view text, size_t start) {
  static constexpr std::array<std::string_view, 6> names{"apikey", "api_key", "api-key",
                                                         "token",  "secret",  "password"};
  size_t at = std::string_view::npos;
  for (const auto name : names) {
    if (hasWordAt(text, start, name)) {
      at = start + name.size();
      break;
    }
  }
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  // A quoted key: "token": or \"token\":
  if (at < text.size() && text[at] == '\\' && at + 1 < text.size() &&
      (text[at + 1] == '"' || text[at + 1] == '\'')) {
    at += 2;
  } else if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
    ++at;
  }
  at = skipWhitespace(text, at);
  if (at >= text.size() || (text[at] != '=' && text[at] != ':')) {
    return std::nullopt;
  }
  at = skipWhitespace(text, at + 1);
  if (at >= text.size()) {
    return std::nullopt;
  }

  // A quoted value keeps its quotes; an escaped quote inside it does not end it.
  std::string_view closing;
  if (text[at] == '\\' && at + 1 < text.size() && (text[at + 1] == '"' || text[at + 1] == '\'')) {
    closing = text.substr(at, 2);
  } else if (text[at] == '"' || text[at] == '\'') {
    closing = text.substr(at, 1);
  }
  if (closing.empty()) {
    const size_t end = endOfPlainValue(text, at);
    if (end == at) {
      return std::nullopt;
    }
    return Match{at, end};
  }
  const size_t value = at + closing.size();
  size_t end = value;
  while (end < text.size() && text.substr(end, closing.size()) != closing) {
    end += (closing.size() == 1 && text[end] == '\\' && end + 1 < text.size()) ? 2 : 1;
  }
  // An unterminated quote hides everything after it.
  end = std::min(end, text.size());
  if (end == value) {
    return std::nullopt;
  }
  return Match{value, end};
}

std::optional<Match> basicAuthorization(std::string_view text, size_t start) {
  if (!hasWordAt(text, start, "authorization")) {
    return std::nullopt;
  }
  size_t at = start + 13;
  if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
    ++at;
  }
  at = skipWhitespace(text, at);
  if (at >= text.size() || (text[at] != '=' && text[at] != ':')) {
    return std::nullopt;
  }
  at = skipWhitespace(text, at + 1);
  if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
    ++at;
  }
  if (!hasWordAt(text, at, "basic")) {
    return std::nullopt;
  }
  const size_t credential = skipWhitespace(text, at + 5);
  if (credential == at + 5) {
    return std::nullopt;
  }
  const size_t end = endOfPlainValue(text, credential);
  if (end == credential) {
    return std::nullopt;
  }
  return Match{credential, end};
}

// Replaces every leftmost, non-overlapping match of the rule.
std::string apply(std::string_view text, const Rule& rule, std::string_view replacement) {
  std::string result;
  result.reserve(text.size());
  size_t copied = 0;
  size_t position = 0;
  while (position < text.size()) {
    const auto match = rule(text, position);
    if (!match) {
      ++position;
      continue;
    }
    result.append(text.substr(copied, match->keepEnd - copied));
    result.append(replacement);
    copied = match->end;
    position = std::max(match->end, position + 1);
  }
  result.append(text.substr(std::min(copied, text.size())));
  return result;
}

}  // namespace

std::string redact(std::string_view input) {
  std::string text = apply(input, bearer, "[REDACTED]");
  text = apply(text, [](std::string_view t, size_t at) { return wholeWordKey(t, at, "sk-", 10); },
               "[REDACTED_KEY]");
  text = apply(text, [](std::string_view t, size_t at) { return wholeWordKey(t, at, "AIza", 16); },
               "[REDACTED_KEY]");
  text = apply(text, secretAssignment, "[REDACTED]");
  return apply(text, basicAuthorization, "[REDACTED]");
}

}  // namespace vorn::secretRedaction
