#pragma once
// Web addresses as the cloud services check and build them: the parts of an
// http(s) address, the rule for addresses that may carry a credential or be
// opened in the browser (https anywhere, plain http only to this machine),
// and query-text encoding. Pure and safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::webAddress {

struct Parts {
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 address keeps its brackets
  int port = 0;        // as written, else the scheme's own (0 when it has none)
  std::string path;
  std::string query;   // without "?"
};

// The parts of an absolute address, or nothing when it is not one (or holds
// white space or control characters). libcurl reads it, opened by the first
// call; without libcurl nothing is an address (and no request could be
// made to one either).
std::optional<Parts> parse(std::string_view address);

// Opens what parse() reads with (libcurl: 30–40 ms of loading the first
// time) and returns once it is open. For a worker, ahead of a view that
// will check addresses on the GUI thread.
void openReader();

// "scheme://host:port" with the scheme's port when none is written: two
// addresses of one origin give the same text. Nothing when not an address.
std::optional<std::string> origin(std::string_view address);

// "localhost", any 127.0.0.0/8 address and [::1].
bool isLoopbackHost(std::string_view host);

// An https address, or an http address to a loopback host.
bool isSecureOrLoopback(std::string_view address);

// Percent-encodes everything but RFC 3986's unreserved characters.
std::string encodeQueryValue(std::string_view text);

// Percent-encodes `text` for one path segment: RFC 3986's path characters
// stay, "/", "?", "#" and everything else are escaped.
std::string encodePathSegment(std::string_view text);

// The name-value pairs of a query text, decoded, in order; items without
// "=" have no value. Nothing when an escape is malformed.
std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> queryItems(std::string_view query);

}  // namespace vorn::webAddress
