#include "VornKit/System/SecretRedaction.h"

#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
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

// The token characters of a bearer credential ("b64token"); "=" may only pad
// its end.
bool isBearerCharacter(char character) {
  return isKeyCharacter(character) || character == '.' || character == '~' || character == '+' ||
         character == '/';
}

bool isEquals(char character) { return character == '='; }

bool isQuote(char character) { return character == '"' || character == '\''; }

bool isNameSeparator(char character) { return character == '_' || character == '-'; }

bool hasWordAt(std::string_view text, size_t at, std::string_view lowerWord) {
  if (text.size() - at < lowerWord.size()) {
    return false;
  }
  for (size_t index = 0; index < lowerWord.size(); ++index) {
    if (ascii::lowercased(text[at + index]) != lowerWord[index]) {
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

// White space that does not end a line: a scheme word at the end of its
// header takes no credential from the next header, and a credential that
// ends in "…Token=" at the end of a line is no assignment.
size_t skipBlanks(std::string_view text, size_t at) {
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    const size_t length = unicode::leadingWhitespaceLength(rest);
    const bool lineBreak = rest[0] == '\n' || rest[0] == '\r' || rest[0] == '\v' || rest[0] == '\f' ||
                           rest.starts_with("\xC2\x85") || rest.starts_with("\xE2\x80\xA8") ||
                           rest.starts_with("\xE2\x80\xA9");
    if (length == 0 || lineBreak) {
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

// The end of a header's value: the end of its line, or, when the value was
// opened by a quote (a header inside JSON), that quote's closing partner.
size_t endOfHeaderValue(std::string_view text, size_t at, std::string_view opening) {
  while (at < text.size()) {
    const bool ends = opening.empty() ? (text[at] == '\n' || text[at] == '\r')
                                      : text.substr(at, opening.size()) == opening;
    if (ends) {
      break;
    }
    at += (opening.size() == 1 && text[at] == '\\' && at + 1 < text.size()) ? 2 : 1;
  }
  return std::min(at, text.size());
}

// An opening quote at `at` ("…", '…', or the escaped \" inside JSON text);
// empty when there is none.
std::string_view openingQuoteAt(std::string_view text, size_t at) {
  if (at + 1 < text.size() && text[at] == '\\' && isQuote(text[at + 1])) {
    return text.substr(at, 2);
  }
  if (at < text.size() && isQuote(text[at])) {
    return text.substr(at, 1);
  }
  return {};
}

// Past the separator after a name that ends at `at`: the closing quote of a
// quoted name ("token": or \"token\":), white space, then one of
// `separators`. Nothing when no separator follows.
std::optional<size_t> pastSeparator(std::string_view text, size_t at, std::string_view separators) {
  at += openingQuoteAt(text, at).size();
  at = skipWhitespace(text, at);
  if (at >= text.size() || separators.find(text[at]) == std::string_view::npos) {
    return std::nullopt;
  }
  return at + 1;
}

// A value at `at`: a quoted one keeps its quotes (an escaped quote inside it
// does not end it, an unterminated one runs to the end); an unquoted one runs
// to the next blank, ",", ";" or quote. Nothing when the value is empty.
std::optional<Match> valueAt(std::string_view text, size_t at) {
  const std::string_view closing = openingQuoteAt(text, at);
  if (closing.empty()) {
    const size_t end = endOfPlainValue(text, at);
    if (end == at) {
      return std::nullopt;
    }
    return Match{at, end};
  }
  const size_t value = at + closing.size();
  const size_t end = endOfHeaderValue(text, value, closing);
  if (end == value) {
    return std::nullopt;
  }
  return Match{value, end};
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

// The end of a name suffix such as "_ACCESS_KEY" or "-hash" after a secret
// word: separator-led parts only, so "tokens" and "secretary" stay words of
// their own. At most 64 characters are looked at, which keeps a long run of
// names ("secret_secret_…") linear.
size_t skipNameSuffix(std::string_view text, size_t at) {
  const size_t limit = std::min(text.size(), at + 64);
  while (at + 1 < limit && isNameSeparator(text[at]) && isAsciiLetterOrDigit(text[at + 1])) {
    at += 1;
    while (at < limit && isAsciiLetterOrDigit(text[at])) {
      ++at;
    }
  }
  return at;
}

// The end of the secret word (with its name suffix) at `at`, if one starts there.
std::optional<size_t> secretNameAt(std::string_view text, size_t at) {
  static constexpr std::array<std::string_view, 6> names{"apikey", "api_key", "api-key",
                                                         "token",  "secret",  "password"};
  for (const auto name : names) {
    if (hasWordAt(text, at, name)) {
      return skipNameSuffix(text, at + name.size());
    }
  }
  return std::nullopt;
}

// Where the value of a secret assignment starting at `start` begins when it
// stands on the key's own line: the secret word, an optional closing quote
// of a quoted key ("token": or \"token\":), "=" or ":", then blanks.
std::optional<size_t> assignmentValueStart(std::string_view text, size_t start) {
  const auto name = secretNameAt(text, start);
  if (!name) {
    return std::nullopt;
  }
  const auto separated = pastSeparator(text, *name, "=:");
  if (!separated) {
    return std::nullopt;
  }
  return skipBlanks(text, *separated);
}

bool isLineSpace(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\v' ||
         character == '\f';
}

// Whether a secret assignment with a value of its own starts inside
// text[from, to). Such a run is not a credential of its own: taking it whole
// would hide the assignment's name and leave its value in the clear. A
// credential that merely ends in "...Token=" or "...Secret:" (base64 padding,
// a colon after it) is no assignment: only "=" padding or nothing follows.
bool holdsSecretAssignment(std::string_view text, size_t from, size_t to) {
  for (size_t at = from; at < to; ++at) {
    if (const auto value = assignmentValueStart(text, at)) {
      const size_t after = skipWhile(text, *value, isEquals);
      // A secret word glued to letters or digits ("…c2VjcmV0Token=", "…Token=,")
      // with no value continuing the run is the credential's own end.
      const bool glued = at > from && isAsciiLetterOrDigit(text[at - 1]);
      if (glued && (after >= text.size() || !isBearerCharacter(text[after]))) {
        continue;
      }
      if (after < text.size() && !isLineSpace(text[after])) {
        return true;
      }
    }
  }
  return false;
}

std::optional<Match> authorization(std::string_view text, size_t start);
std::optional<Match> cookie(std::string_view text, size_t start);

// Whether an Authorization or Cookie header whose value lies beyond `to`
// starts inside text[from, to). Taking such a run as a credential would hide
// the header's name and leave its value in the clear.
bool holdsHeaderName(std::string_view text, size_t from, size_t to) {
  for (size_t at = from; at < to; ++at) {
    for (const auto& header : {authorization, cookie}) {
      if (const auto match = header(text, at); match && match->keepEnd >= to) {
        return true;
      }
    }
  }
  return false;
}

// The white space between "Bearer" and its credential may hold line breaks:
// a credential wrapped onto the next line is hidden as well.
std::optional<Match> bearer(std::string_view text, size_t start) {
  if (!hasWordAt(text, start, "bearer")) {
    return std::nullopt;
  }
  const size_t credential = skipWhitespace(text, start + 6);
  if (credential == start + 6) {
    return std::nullopt;
  }
  const size_t end = skipWhile(text, credential, isBearerCharacter);
  if (end - credential < 8 || holdsSecretAssignment(text, credential, end) ||
      holdsHeaderName(text, credential, end)) {
    return std::nullopt;
  }
  return Match{credential, skipWhile(text, end, isEquals)};
}

bool isAuthenticationScheme(std::string_view word) {
  static constexpr std::array<std::string_view, 5> schemes{"basic", "bearer", "digest", "token",
                                                           "negotiate"};
  return std::any_of(schemes.begin(), schemes.end(), [&](std::string_view scheme) {
    return word.size() == scheme.size() && hasWordAt(word, 0, scheme);
  });
}

// Whether a secret assignment whose value lies beyond `to` starts inside
// text[from, to): the run is then that assignment's name, not a value.
bool holdsAssignmentName(std::string_view text, size_t from, size_t to) {
  for (size_t at = from; at < to; ++at) {
    const auto name = secretNameAt(text, at);
    const auto separated = name ? pastSeparator(text, *name, "=:") : std::nullopt;
    if (separated) {
      const size_t value = skipWhitespace(text, *separated);
      if (value >= to && valueAt(text, value)) {
        return true;
      }
    }
  }
  return false;
}

// The white space around the separator may hold line breaks, so a value on
// the next line ("password:" + line break + indented value) is hidden. When
// that line starts a secret assignment of its own ("password:" + line break +
// "token: …"), the key has no value here and the next line is left to that
// assignment, which hides its value instead of losing its name.
// A value that is a scheme word ("X-Auth-Token: Basic dXNl…") hides the
// credential after it too, as an Authorization header does.
std::optional<Match> secretAssignment(std::string_view text, size_t start) {
  const auto name = secretNameAt(text, start);
  const auto separated = name ? pastSeparator(text, *name, "=:") : std::nullopt;
  if (!separated) {
    return std::nullopt;
  }
  const size_t sameLine = skipBlanks(text, *separated);
  const auto valueStart = skipWhitespace(text, sameLine);
  auto match = valueAt(text, valueStart);
  if (match && valueStart != sameLine && openingQuoteAt(text, valueStart).empty() &&
      holdsAssignmentName(text, match->keepEnd, match->end)) {
    return std::nullopt;
  }
  if (!match || !openingQuoteAt(text, valueStart).empty() || match->end >= text.size() ||
      (text[match->end] != ' ' && text[match->end] != '\t') ||
      !isAuthenticationScheme(text.substr(match->keepEnd, match->end - match->keepEnd))) {
    return match;
  }
  const size_t credential = skipBlanks(text, match->end);
  const std::string_view quote = openingQuoteAt(text, credential);
  size_t end = quote.empty() ? endOfPlainValue(text, credential)
                             : endOfHeaderValue(text, credential + quote.size(), quote);
  if (!quote.empty() && end < text.size()) {
    end += quote.size();
  }
  if (end > credential && !holdsSecretAssignment(text, credential, end)) {
    match->end = end;
  }
  return match;
}

// "Authorization" (also "Proxy-Authorization") + ":" or "=" + a scheme + the
// credential. A single credential (Basic, token, Negotiate…) runs like a
// plain value; a list of parameters (Digest) runs to the end of the header.
std::optional<Match> authorization(std::string_view text, size_t start) {
  if (!hasWordAt(text, start, "authorization")) {
    return std::nullopt;
  }
  const auto separated = pastSeparator(text, start + 13, "=:");
  if (!separated) {
    return std::nullopt;
  }
  size_t at = skipWhitespace(text, *separated);
  const std::string_view opening = openingQuoteAt(text, at);
  at += opening.size();
  const size_t schemeEnd = skipWhile(text, at, isKeyCharacter);
  if (schemeEnd == at) {
    return std::nullopt;
  }
  const size_t credential = skipBlanks(text, schemeEnd);
  if (credential == schemeEnd || credential >= text.size()) {
    return std::nullopt;
  }
  if (!openingQuoteAt(text, credential).empty()) {
    return valueAt(text, credential);
  }
  // name=value (not the "=" padding of a single credential) starts a list.
  const size_t padding = skipWhile(text, skipWhile(text, credential, isBearerCharacter), isEquals);
  const bool parameters = padding > credential && padding < text.size() && text[padding - 1] == '=' &&
                          text[padding] != ',' && text[padding] != ';' &&
                          unicode::leadingWhitespaceLength(text.substr(padding)) == 0;
  const size_t end =
      parameters ? endOfHeaderValue(text, credential, opening) : endOfPlainValue(text, credential);
  if (end == credential) {
    return std::nullopt;
  }
  return Match{credential, end};
}

// Where the blank-free run scanned last ends and the last "@" in it, so that
// the URLs of one long run share a single scan.
struct UrlRun {
  size_t from = 0;
  size_t end = 0;
  size_t lastAt = std::string_view::npos;
};

// "scheme://user:password@host": the user stays, the password goes. A
// password may hold unencoded "/", "?", "#" and "@": it runs to the last "@"
// before a blank, quote, "<" or ">". The ":" must lie in the authority (no
// "/" before it), and "host:port/…" is a port, not a password.
std::optional<Match> urlPassword(std::string_view text, size_t start, UrlRun& run) {
  if (text.substr(start, 3) != "://") {
    return std::nullopt;
  }
  const auto endsRun = [](char character) {
    return isQuote(character) || character == '<' || character == '>' ||
           static_cast<unsigned char>(character) <= ' ';
  };
  const auto endsPart = [&](char character) {
    return character == '/' || character == '?' || character == '#' || character == '@' ||
           endsRun(character);
  };
  size_t at = start + 3;
  while (at < text.size() && text[at] != ':' && !endsPart(text[at])) {
    ++at;
  }
  if (at >= text.size() || text[at] != ':') {
    return std::nullopt;
  }
  const size_t password = at + 1;
  size_t part = password;
  while (part < text.size() && !endsPart(text[part])) {
    ++part;
  }
  const bool port = std::all_of(text.begin() + static_cast<std::ptrdiff_t>(password),
                                text.begin() + static_cast<std::ptrdiff_t>(part),
                                [](char character) { return character >= '0' && character <= '9'; });
  const bool atSign = part < text.size() && text[part] == '@';
  if ((part == password && atSign) || (port && !atSign)) {
    return std::nullopt;
  }
  if (password < run.from || password >= run.end) {
    run = UrlRun{password, password, std::string_view::npos};
    while (run.end < text.size() && !endsRun(text[run.end])) {
      if (text[run.end] == '@') {
        run.lastAt = run.end;
      }
      ++run.end;
    }
  }
  if (run.lastAt == std::string_view::npos || run.lastAt <= password) {
    return std::nullopt;
  }
  return Match{password, run.lastAt};
}

bool startsArgument(std::string_view text, size_t at) {
  return at == 0 || unicode::leadingWhitespaceLength(text.substr(at - 1, 1)) > 0;
}

// A command-line option named for a secret ("--password", "--with-token",
// "--client-secret") and its value as the next argument. A next argument
// that is an option is not a value.
std::optional<Match> secretOption(std::string_view text, size_t start) {
  if (text.substr(start, 2) != "--" || !startsArgument(text, start)) {
    return std::nullopt;
  }
  const size_t nameEnd = skipWhile(text, start + 2, isKeyCharacter);
  bool secret = false;
  for (size_t at = start + 2; at < nameEnd && !secret; ++at) {
    const auto end = secretNameAt(text.substr(0, nameEnd), at);
    secret = end && *end == nameEnd;
  }
  const size_t value = skipWhitespace(text, nameEnd);
  if (!secret || value == nameEnd || value >= text.size() || text[value] == '-') {
    return std::nullopt;
  }
  return valueAt(text, value);
}

// "-u user:password", "--user …", "--proxy-user …" (curl and its kin): the
// user stays, the password goes.
std::optional<Match> userOption(std::string_view text, size_t start) {
  if (!startsArgument(text, start)) {
    return std::nullopt;
  }
  size_t at = start;
  if (text.substr(at, 3) == "-u " || text.substr(at, 3) == "-u\t") {
    at += 2;
  } else if (text.substr(at, 6) == "--user") {
    at += 6;
  } else if (text.substr(at, 12) == "--proxy-user") {
    at += 12;
  } else {
    return std::nullopt;
  }
  const size_t argument = skipWhitespace(text, at);
  if (argument == at) {
    return std::nullopt;
  }
  at = argument + openingQuoteAt(text, argument).size();
  while (at < text.size() && text[at] != ':' && text[at] != '\\' && !isQuote(text[at]) &&
         unicode::leadingWhitespaceLength(text.substr(at)) == 0) {
    ++at;
  }
  if (at >= text.size() || text[at] != ':') {
    return std::nullopt;
  }
  const size_t end = endOfPlainValue(text, at + 1);
  if (end == at + 1) {
    return std::nullopt;
  }
  return Match{at + 1, end};
}

// "Cookie:" and "Set-Cookie:": the whole value, which is a session more
// often than not.
std::optional<Match> cookie(std::string_view text, size_t start) {
  if (!hasWordAt(text, start, "cookie")) {
    return std::nullopt;
  }
  const auto separated = pastSeparator(text, start + 6, ":");
  if (!separated) {
    return std::nullopt;
  }
  size_t at = skipWhitespace(text, *separated);
  const std::string_view opening = openingQuoteAt(text, at);
  at += opening.size();
  const size_t end = endOfHeaderValue(text, at, opening);
  if (end == at) {
    return std::nullopt;
  }
  return Match{at, end};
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
  text = apply(text, authorization, "[REDACTED]");
  UrlRun urlRun;
  text = apply(
      text, [&urlRun](std::string_view t, size_t at) { return urlPassword(t, at, urlRun); },
      "[REDACTED]");
  text = apply(text, secretOption, "[REDACTED]");
  text = apply(text, userOption, "[REDACTED]");
  return apply(text, cookie, "[REDACTED]");
}

}  // namespace vorn::secretRedaction
