/*
 * Splits web addresses into their parts with libcurl's URL reader and checks or builds text from
 * them. parse() does the reading; origin() and isSecureOrLoopback() start from its result and turn
 * its failure into nothing or false. The encoders and queryItems() work on plain text without
 * libcurl.
 */
#include "VornKit/Cloud/WebAddress.h"

#include "VornKit/Cloud/CurlLibrary.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PercentEncoding.h"

#include <memory>

namespace vorn::webAddress {
namespace {

// Frees a handle through the function table it was made with, because libcurl is loaded at run
// time. The table must outlive the handle.
struct UrlHandleDeleter {
  const CurlFunctions* curl;
  void operator()(CURLU* handle) const { curl->curl_url_cleanup(handle); }
};

std::optional<std::string> urlPart(const CurlFunctions& curl, CURLU* handle, CURLUPart part, unsigned int flags = 0) {
  char* value = nullptr;
  if (curl.curl_url_get(handle, part, &value, flags) != CURLUE_OK || value == nullptr) {
    return std::nullopt;
  }
  // libcurl allocated this text, so it is copied first and then released with libcurl's own free.
  std::string text(value);
  curl.curl_free(value);
  return text;
}

bool isUnreserved(unsigned char character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
         (character >= '0' && character <= '9') || character == '-' || character == '.' || character == '_' ||
         character == '~';
}

bool isPathSegmentCharacter(unsigned char character) {
  static constexpr std::string_view others = "!$&'()*+,;=:@";
  return isUnreserved(character) || others.find(static_cast<char>(character)) != std::string_view::npos;
}

template <typename Keep>
std::string percentEncoded(std::string_view text, Keep keep) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char raw : text) {
    // Unsigned, so that bytes from 0x80 up cannot become negative table indexes. Bytes are escaped
    // one by one: "/" (0x2F) becomes %2F.
    const auto character = static_cast<unsigned char>(raw);
    if (keep(character)) {
      encoded.push_back(raw);
    } else {
      encoded.push_back('%');
      encoded.push_back(digits[character >> 4]);
      encoded.push_back(digits[character & 0x0F]);
    }
  }
  return encoded;
}

}  // namespace

std::optional<Parts> parse(std::string_view address) {
  // This also turns away a zero byte, at which c_str() below would cut the address short.
  for (const char character : address) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte <= 0x20 || byte == 0x7F) {
      return std::nullopt;
    }
  }
  const CurlFunctions* curl = curlLibrary().functions();
  if (curl == nullptr) {
    return std::nullopt;
  }
  std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl->curl_url(), UrlHandleDeleter{curl});
  if (!handle) {
    return std::nullopt;
  }
  const std::string text(address);
  // The flag admits schemes libcurl cannot transfer, so a result does not imply http or https;
  // callers must check the scheme.
  if (curl->curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  Parts parts;
  auto scheme = urlPart(*curl, handle.get(), CURLUPART_SCHEME);
  auto host = urlPart(*curl, handle.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) {
    return std::nullopt;
  }
  parts.scheme = ascii::lowercased(*scheme);
  parts.host = ascii::lowercased(*host);
  parts.path = urlPart(*curl, handle.get(), CURLUPART_PATH).value_or("/");
  parts.query = urlPart(*curl, handle.get(), CURLUPART_QUERY).value_or("");
  // The flag fills in the scheme's port when none is written, such as 443 for https. Without a
  // known default there is no text and the port stays 0.
  const auto port = urlPart(*curl, handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (port) {
    int value = 0;
    for (const char digit : *port) {
      // Testing before the next digit is added keeps the value at 655359 at most, so the int
      // cannot overflow.
      if (digit < '0' || digit > '9' || value > 65535) {
        value = -1;
        break;
      }
      value = value * 10 + (digit - '0');
    }
    parts.port = value > 0 && value <= 65535 ? value : 0;
  }
  return parts;
}

void openReader() { (void)curlLibrary(); }

std::optional<std::string> origin(std::string_view address) {
  const auto parts = parse(address);
  if (!parts) {
    return std::nullopt;
  }
  return parts->scheme + "://" + parts->host + ":" + std::to_string(parts->port);
}

bool isLoopbackHost(std::string_view host) {
  // The comparison is exact, so the host must be in lower case and keep its brackets, as parse()
  // gives it.
  if (host == "localhost" || host == "[::1]") {
    return true;
  }
  // Four decimal parts, the first 127.
  if (host.substr(0, 4) != "127.") {
    return false;
  }
  int parts = 0;
  size_t start = 0;
  // With <= an empty last piece is still seen: "127.0.0.1." fails on it, while "127.1" gets
  // through the loop but has only two parts.
  while (start <= host.size()) {
    const size_t end = std::min(host.find('.', start), host.size());
    const auto piece = host.substr(start, end - start);
    if (piece.empty() || piece.size() > 3) {
      return false;
    }
    int value = 0;
    for (const char digit : piece) {
      if (digit < '0' || digit > '9') {
        return false;
      }
      value = value * 10 + (digit - '0');
    }
    if (value > 255) {
      return false;
    }
    ++parts;
    start = end + 1;
  }
  return parts == 4;
}

bool isSecureOrLoopback(std::string_view address) {
  const auto parts = parse(address);
  if (!parts) {
    return false;
  }
  return parts->scheme == "https" || (parts->scheme == "http" && isLoopbackHost(parts->host));
}

std::string encodeQueryValue(std::string_view text) { return percentEncoded(text, isUnreserved); }

std::string encodePathSegment(std::string_view text) { return percentEncoded(text, isPathSegmentCharacter); }

std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> queryItems(std::string_view query) {
  std::vector<std::pair<std::string, std::optional<std::string>>> items;
  if (query.empty()) {
    return items;
  }
  size_t start = 0;
  while (start <= query.size()) {
    const size_t end = std::min(query.find('&', start), query.size());
    const auto item = query.substr(start, end - start);
    const size_t equals = item.find('=');
    // Only the first "=" splits, so "a=b=c" gives "a" and "b=c". Without one, substr takes the
    // whole item as the name.
    auto name = vorn::percentDecoded(item.substr(0, equals));
    if (!name) {
      return std::nullopt;
    }
    std::optional<std::string> value;
    if (equals != std::string_view::npos) {
      value = vorn::percentDecoded(item.substr(equals + 1));
      if (!value) {
        return std::nullopt;
      }
    }
    items.emplace_back(std::move(*name), std::move(value));
    start = end + 1;
  }
  return items;
}

}  // namespace vorn::webAddress
