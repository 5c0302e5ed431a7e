#pragma once
// HTTP requests for the kit's cloud services: a request goes out and either
// the whole reply comes back (send) or the reply is handed over piece by
// piece as it arrives (stream); otherwise a VornHttpTransferError says why not.
// The libcurl session speaks only http and https, follows no redirect unless
// asked to (and then only to https), sends paths exactly as given (so "." or
// ".." in a path stays where it is), keeps TLS verification on, never sends
// a request to a loopback address through a proxy, and refuses a whole reply
// body larger than its cap. A request has a
// total time limit and, optionally, an idle limit (the longest wait for the
// next byte in either direction). A stop request ends a transfer at once.
// Safe to use from many threads at once; each request runs on the calling
// thread. Nothing here logs a header or a body. libcurl is opened by the
// first request, not at start (VornKit/Platform/SharedLibrary.h).

#include "VornKit/Localization/VornLanguage.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

struct VornHttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  // The whole exchange, connecting included.
  std::chrono::milliseconds timeout{15000};
  // The longest time without a byte sent or received; none: only `timeout`.
  std::optional<std::chrono::milliseconds> idleTimeout;
  // Follows up to five redirects, each only to an https address; otherwise
  // no redirect is followed and a 3xx reply is the answer.
  bool followsHttpsRedirects = false;
};

struct VornHttpResponse {
  // 0 when the peer answered with something that is not an HTTP reply.
  int status = 0;
  std::string body;
  // The final reply's header fields in the order received, names as sent.
  std::vector<std::pair<std::string, std::string>> headers;

  // The first field of that name, compared without regard to ASCII case.
  std::optional<std::string> header(std::string_view name) const;
};

// Takes a streamed reply. Both calls run on the thread of stream(); either
// may return false to end the transfer early, which is no error.
class VornHttpStreamReceiver {
 public:
  virtual ~VornHttpStreamReceiver() = default;
  // Status and headers (an empty body), once, before any body bytes.
  virtual bool receiveHead(const VornHttpResponse& head) = 0;
  virtual bool receiveBody(std::string_view bytes) = 0;
};

class VornHttpTransferError : public std::exception {
 public:
  // `unavailable`: libcurl could not be loaded (the detail is its file
  // name), so no request can be made.
  enum class Kind { timedOut, cancelled, cannotConnect, replyTooLarge, badRequest, other, unavailable };

  VornHttpTransferError(Kind kind, std::string detail);

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string localizedDescription(VornLanguage language) const;
  std::string localizedDescription() const;
  const char* what() const noexcept override { return english_.c_str(); }

 private:
  Kind kind_;
  std::string detail_;
  std::string english_;
};

class VornHttpSession {
 public:
  virtual ~VornHttpSession() = default;
  // Blocks until the reply is complete. Throws VornHttpTransferError.
  virtual VornHttpResponse send(const VornHttpRequest& request, std::stop_token stop = {}) = 0;
  // Hands the reply to `receiver` as it arrives, with no cap on the body.
  // Returns when the reply ended or the receiver declined more; a stop
  // request or a failure throws VornHttpTransferError. Unless a session
  // streams for real, the whole reply of send() is handed over in one piece.
  virtual void stream(const VornHttpRequest& request, VornHttpStreamReceiver& receiver, std::stop_token stop = {});

  static constexpr size_t defaultMaximumReplyBytes = 1 << 20;
  // A libcurl session with its own reply cap.
  static std::shared_ptr<VornHttpSession> makeCurl(size_t maximumReplyBytes = defaultMaximumReplyBytes);
  // The process's libcurl session with the default cap.
  static std::shared_ptr<VornHttpSession> shared();
};

}  // namespace vorn
