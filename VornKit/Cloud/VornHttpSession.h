#pragma once
// One-shot HTTP requests for the kit's cloud services: a request goes out,
// the whole reply comes back, or a VornHttpTransferError says why not.
// The libcurl session speaks only http and https, follows no redirect, sends
// paths exactly as given (so "." or ".." in a path stays where it is), keeps
// TLS verification on, never sends a request to a loopback address through a
// proxy, and refuses a reply body larger than its cap. A stop request ends a
// transfer within about a second. Safe to use from many threads at once;
// each request runs on the calling thread.

#include "VornKit/Localization/VornLanguage.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

struct VornHttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  std::chrono::milliseconds timeout{15000};
};

struct VornHttpResponse {
  // 0 when the peer answered with something that is not an HTTP reply.
  int status = 0;
  std::string body;
};

class VornHttpTransferError : public std::exception {
 public:
  enum class Kind { timedOut, cancelled, cannotConnect, replyTooLarge, badRequest, other };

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

  static constexpr size_t defaultMaximumReplyBytes = 1 << 20;
  // A libcurl session with its own reply cap.
  static std::shared_ptr<VornHttpSession> makeCurl(size_t maximumReplyBytes = defaultMaximumReplyBytes);
  // The process's libcurl session with the default cap.
  static std::shared_ptr<VornHttpSession> shared();
};

}  // namespace vorn
