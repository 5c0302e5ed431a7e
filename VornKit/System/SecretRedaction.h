#pragma once
// Removes credentials from a text before it is logged. In order:
//  1. "Bearer" (any case, anywhere) + white space (line breaks included) + 8
//     or more token characters ([A-Za-z0-9._~+/-], then any "=" padding)
//     keeps "Bearer" and the white space and shows "[REDACTED]" for the
//     credential, unless a secret assignment (4) or an Authorization or
//     Cookie header (5, 8) starts inside it ("Bearer access_token=…",
//     "Bearer" + line break + "Set-Cookie: …"): that rule then hides its value;
//  2. a secret API key as a whole word ("sk-" + 10 or more of [A-Za-z0-9_-])
//     becomes "[REDACTED_KEY]";
//  3. a Google API key as a whole word ("AIza" + 16 or more of [A-Za-z0-9_-])
//     becomes "[REDACTED_KEY]";
//  4. a secret assignment: api key (apikey, api_key, api-key), token, secret or
//     password (any case, also inside longer words such as access_token, and
//     with a name suffix such as SECRET_ACCESS_KEY), optionally closed by a
//     quote, then "=" or ":" and optional white space (line breaks included,
//     so a value on the next line is hidden too), keeps everything up to the
//     value and shows "[REDACTED]" for it. A next line that starts a secret
//     assignment of its own ("password:" + line break + "token: …") is not
//     the value: that assignment hides its own value. An unquoted
//     value runs to the next blank, ",", ";" or quote; a quoted value
//     ("token":"…", password: '…') runs to its closing quote, which stays.
//     An unquoted value that is a scheme word (Basic, Bearer, Digest, Token,
//     Negotiate) followed by a blank is hidden with the credential after it;
//  5. "Authorization" (also Proxy-Authorization) + ":" or "=" + any scheme +
//     white space + the credential keeps the scheme and shows "[REDACTED]"
//     for the credential; a parameter list (Digest) is hidden to the end of
//     the header;
//  6. the password of a URL ("https://user:password@host") is hidden, the
//     user stays; the password runs to the last "@" before a blank, quote,
//     "<" or ">", so unencoded "/?#@" in it are hidden too, while a ":" after
//     a "/" or before a port ("host:8080/…") starts no password;
//  7. the value of a command-line option named for a secret ("--password X",
//     "--with-token X") and the password of "-u"/"--user user:password";
//  8. the value of "Cookie:" and "Set-Cookie:" to the end of the header.
// Pure and safe from any thread; linear in the length of the text.

#include <string>
#include <string_view>

namespace vorn::secretRedaction {

std::string redact(std::string_view text);

}  // namespace vorn::secretRedaction
