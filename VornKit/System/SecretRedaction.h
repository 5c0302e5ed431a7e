#pragma once
// Removes credentials from a text before it is logged. In order:
//  1. "Bearer" (any case, anywhere) + white space + 8 or more of [A-Za-z0-9._-]
//     keeps "Bearer " and shows "[REDACTED]" for the credential;
//  2. a secret API key as a whole word ("sk-" + 10 or more of [A-Za-z0-9_-])
//     becomes "[REDACTED_KEY]";
//  3. a Google API key as a whole word ("AIza" + 16 or more of [A-Za-z0-9_-])
//     becomes "[REDACTED_KEY]";
//  4. a secret assignment: api key (apikey, api_key, api-key), token, secret or
//     password (any case, also inside longer words such as access_token),
//     optionally closed by a quote, then "=" or ":" between optional blanks,
//     keeps everything up to the value and shows "[REDACTED]" for it. An
//     unquoted value runs to the next blank, ",", ";" or quote; a quoted value
//     ("token":"…", password: '…') runs to its closing quote, which stays;
//  5. "Authorization" + ":" or "=" + "Basic" + white space + the credential
//     keeps the scheme and shows "[REDACTED]" for the credential.
// Pure and safe from any thread; linear in the length of the text.

#include <string>
#include <string_view>

namespace vorn::secretRedaction {

std::string redact(std::string_view text);

}  // namespace vorn::secretRedaction
