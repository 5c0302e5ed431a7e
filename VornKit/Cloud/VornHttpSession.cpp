/*
 * Carries out HTTP requests with libcurl. send and stream each build an Exchange for one request;
 * it validates the request, sets up the handles and drives the transfer, while libcurl's callbacks
 * pass the head and then the body to a receiver. For send that receiver gathers the reply up to a
 * cap, for stream it is the caller's own. A receiver ends the transfer by returning false, which
 * Exchange does not treat as an error. Transfer failures become VornHttpTransferError, and a
 * receiver's own exceptions come out unchanged. HTTP status codes are passed on without being
 * judged.
 */
#include "VornKit/Cloud/VornHttpSession.h"

#include "VornKit/Cloud/CurlLibrary.h"
#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/AsciiText.h"

#include <algorithm>

namespace vorn {
namespace {

std::string describe(VornHttpTransferError::Kind kind, const std::string& detail, VornLanguage language) {
  using Kind = VornHttpTransferError::Kind;
  // There is no default case, so compilers can warn when a new Kind lacks its text; the return at
  // the end serves only values outside the enum.
  switch (kind) {
    case Kind::timedOut:
      return vornText("The request timed out.", "İstek zaman aşımına uğradı.", language);
    case Kind::cancelled:
      return vornText("The request was cancelled.", "İstek iptal edildi.", language);
    case Kind::cannotConnect:
      return vornText("Could not connect to the server.", "Sunucuya bağlanılamadı.", language);
    case Kind::replyTooLarge:
      return vornText("The server's reply was too large.", "Sunucunun yanıtı çok büyük.", language);
    case Kind::badRequest:
      return vornText("The request could not be made (" + detail + ").",
                      "İstek oluşturulamadı (" + detail + ").", language);
    case Kind::other:
      return vornText("A network error occurred (" + detail + ").", "Bir ağ hatası oluştu (" + detail + ").",
                      language);
    case Kind::unavailable:
      // For this kind the detail is the library's file name, as set by loadedCurl.
      return libraryUnavailableDescription("HTTP", "HTTP", detail, language) + ".";
  }
  return detail;
}

// A line break inside a value would end the header and begin another. Tabs are refused too, while
// bytes from 0x80 up pass; the cast to unsigned char keeps those from looking negative and so
// below 0x20.
bool isHeaderSafe(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char character) {
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7F;
  });
}

// libcurl's functions; a request without them fails as unavailable, naming
// the library. Never throws once a handle exists.
const CurlFunctions& loadedCurl() {
  const auto& library = curlLibrary();
  if (const CurlFunctions* functions = library.functions()) {
    return *functions;
  }
  throw VornHttpTransferError(VornHttpTransferError::Kind::unavailable, library.library().fileName());
}

// The deleters look the functions up again. unique_ptr calls them only for a non-null pointer, and
// such a pointer shows that the library was loaded.
struct EasyDeleter {
  void operator()(CURL* handle) const { loadedCurl().curl_easy_cleanup(handle); }
};
struct MultiDeleter {
  void operator()(CURLM* handle) const { loadedCurl().curl_multi_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { loadedCurl().curl_slist_free_all(list); }
};

// Line breaks are removed only at the end. A bare line break becomes empty, which headerLine reads
// as the end of the head.
std::string_view trimmedField(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// One request on its own easy handle, driven through a multi handle so that a
// stop request wakes the transfer at once and the idle limit is measured to
// the millisecond. Callbacks never let an exception through libcurl: the
// first one is kept and thrown when the transfer has ended.
class Exchange {
 public:
  Exchange(VornHttpStreamReceiver& receiver, std::stop_token stop)
      : curl_(loadedCurl()), receiver_(receiver), stop_(std::move(stop)) {}

  // Meant for one call per object: headDelivered_, declined_, failure_ and the byte count are not
  // reset. All checks of the address and the method come before a handle is created.
  void run(const VornHttpRequest& request) {
    using Kind = VornHttpTransferError::Kind;
    if (stop_.stop_requested()) {
      throw VornHttpTransferError(Kind::cancelled, "cancelled");
    }
    const auto address = webAddress::parse(request.url);
    if (!address || (address->scheme != "http" && address->scheme != "https")) {
      throw VornHttpTransferError(Kind::badRequest, "unsupported address");
    }
    if (!isHeaderSafe(request.method) || request.method.empty()) {
      throw VornHttpTransferError(Kind::badRequest, "invalid method");
    }

    // Kept as a member because drive and the callbacks query it. The multi handle is a local of
    // run and is therefore freed before it.
    easy_.reset(curl_.curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_.curl_multi_init());
    if (!easy_ || !multi) {
      throw VornHttpTransferError(Kind::other, "no transfer handle");
    }
    CURL* handle = easy_.get();

    // libcurl keeps only the pointer to this list, so it must live until the transfer has ended.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto appendHeader = [&](const std::string& line) {
      curl_slist* extended = curl_.curl_slist_append(headers.get(), line.c_str());
      // On failure the old list is left intact and still owned by `headers`, which frees it as the
      // exception leaves.
      if (extended == nullptr) {
        throw VornHttpTransferError(Kind::other, "out of memory");
      }
      (void)headers.release();
      // The extended list contains the old nodes, so the old pointer was released rather than
      // freed before this one is stored.
      headers.reset(extended);
    };
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
      // A colon in the name would shift the border between name and value, so it is refused along
      // with control characters.
      if (name.empty() || !isHeaderSafe(name) || !isHeaderSafe(value) || name.find(':') != std::string::npos) {
        throw VornHttpTransferError(Kind::badRequest, "invalid header");
      }
      hasContentType = hasContentType || ascii::lowercased(name) == "content-type";
      // "Name;" sends a header with an empty value ("Name:" would remove it).
      appendHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    if (!hasContentType) {
      appendHeader("Content-Type:");  // no form type on a bare POST
    }
    // Removes the "Expect: 100-continue" that libcurl may add for larger bodies and that would
    // make it wait for the server before sending them.
    appendHeader("Expect:");

    using std::chrono::milliseconds;
    // At least 1 ms, since libcurl takes a time-out of 0 as no limit.
    const milliseconds total = std::max(milliseconds(1), request.timeout);
    // Zero: no idle limit.
    const milliseconds idle = request.idleTimeout ? std::max(milliseconds(1), *request.idleTimeout) : milliseconds(0);
    // Stored because headerLine must know whether a redirect's head is the final one.
    followsRedirects_ = request.followsHttpsRedirects;
    curl_.curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_.curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    if (followsRedirects_) {
      curl_.curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
      curl_.curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
      // A redirect may lead only to https, even when the first address was http.
      curl_.curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    } else {
      // A redirect then reaches the receiver as an ordinary reply, with its 3xx status.
      curl_.curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    }
    // Keeps libcurl from resolving "/../" and "/./" in the path, so the server gets the path as
    // the caller wrote it.
    curl_.curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    // Stops libcurl from using signals for its time-outs, which would be unsuitable in a program
    // with several threads.
    curl_.curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_.curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate's name match the host.
    curl_.curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // "*" turns proxies off for every host. Without it, a proxy set in the environment could
    // receive requests meant for this machine.
    if (webAddress::isLoopbackHost(address->host)) {
      curl_.curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    }
    curl_.curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
    // Connecting may take no longer than the shorter limit: a total of 60 s with an idle limit of
    // 10 s gives 10 s; without an idle limit it is the total.
    curl_.curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                           static_cast<long>((idle.count() > 0 ? std::min(total, idle) : total).count()));
    curl_.curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_.curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, receiveHeaderLine);
    curl_.curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_.curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_.curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);

    const std::string& method = request.method;
    if (method == "GET" && !request.body) {
      curl_.curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else {
      // POSTFIELDS alone would turn the request into a POST, so any other method is named
      // explicitly; a GET with a body thus stays a GET. A POST without a body sends an empty one,
      // other methods then send none.
      if (method != "POST") {
        curl_.curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
      }
      if (request.body || method == "POST") {
        const std::string& body = request.body ? *request.body : emptyBody();
        // The size is given because a body may contain zero bytes, at which libcurl would
        // otherwise stop measuring. POSTFIELDS does not copy, so the body must outlive the
        // transfer: it belongs to the request or is the static empty string.
        curl_.curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_.curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
      }
    }

    if (curl_.curl_multi_add_handle(multi.get(), handle) != CURLM_OK) {
      throw VornHttpTransferError(Kind::other, "no transfer handle");
    }
    CURLcode result = CURLE_OK;
    try {
      result = drive(multi.get(), idle);
    } catch (...) {
      // The easy handle has to leave the multi handle before either is cleaned up, also when drive
      // throws.
      curl_.curl_multi_remove_handle(multi.get(), handle);
      throw;
    }
    curl_.curl_multi_remove_handle(multi.get(), handle);

    // Looked at before the result code, because a callback that stops the transfer makes libcurl
    // report a write error; that would hide the receiver's exception or turn its refusal into a
    // network failure.
    if (failure_) {
      std::rethrow_exception(failure_);
    }
    if (declined_) {
      return;  // the receiver has what it wanted
    }
    if (result == CURLE_OK) {
      (void)deliverHead();
      return;
    }
    // A stop requested while the transfer was failing is reported as a cancellation, not as a
    // network error.
    if (stop_.stop_requested() || result == CURLE_ABORTED_BY_CALLBACK) {
      throw VornHttpTransferError(Kind::cancelled, "cancelled");
    }
    switch (result) {
      case CURLE_OPERATION_TIMEDOUT:
        throw VornHttpTransferError(Kind::timedOut, curl_.curl_easy_strerror(result));
      case CURLE_COULDNT_CONNECT:
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
        throw VornHttpTransferError(Kind::cannotConnect, curl_.curl_easy_strerror(result));
      default:
        throw VornHttpTransferError(Kind::other, curl_.curl_easy_strerror(result));
    }
  }

 private:
  static const std::string& emptyBody() {
    static const std::string empty;
    return empty;
  }

  // Runs the transfer to its end; the result code of the easy handle.
  // An idle limit of zero is none.
  CURLcode drive(CURLM* multi, std::chrono::milliseconds idle) {
    using Kind = VornHttpTransferError::Kind;
    using Clock = std::chrono::steady_clock;
    // curl_multi_wakeup may be called from another thread. A wake-up sent between the stop check
    // and the poll is kept and ends that poll at once. The callback is gone when drive returns,
    // before the multi handle is freed.
    const std::stop_callback wake(stop_, [&curl = curl_, multi] { curl.curl_multi_wakeup(multi); });
    auto lastActivity = Clock::now();
    // No real count is negative, so the first round always registers as activity.
    curl_off_t lastBytes = -1;
    for (;;) {
      int running = 0;
      // The callbacks run inside this call, on this thread, so the flags they set need no lock and
      // can be read right after it.
      if (curl_.curl_multi_perform(multi, &running) != CURLM_OK) {
        throw VornHttpTransferError(Kind::other, "transfer failed");
      }
      if (running == 0 || declined_ || failure_) {
        break;
      }
      if (stop_.stop_requested()) {
        throw VornHttpTransferError(Kind::cancelled, "cancelled");
      }
      const auto now = Clock::now();
      curl_off_t sent = 0;
      curl_.curl_easy_getinfo(easy_.get(), CURLINFO_SIZE_UPLOAD_T, &sent);
      // Upload progress and received header bytes count as activity too, not just the body.
      const curl_off_t bytes = sent + receivedBytes_;
      if (bytes != lastBytes) {
        lastBytes = bytes;
        lastActivity = now;
      }
      auto wait = std::chrono::milliseconds(1000);
      if (idle.count() > 0) {
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastActivity);
        if (quiet >= idle) {
          throw VornHttpTransferError(Kind::timedOut, "no data within the idle limit");
        }
        // Wakes when the idle limit is due: at a limit of 1500 ms and 1200 ms of quiet it waits
        // 300 ms. The result is at least 1 ms, since quiet is below idle here.
        wait = std::min(wait, idle - quiet);
      }
      if (curl_.curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr) != CURLM_OK) {
        throw VornHttpTransferError(Kind::other, "transfer failed");
      }
    }
    int queued = 0;
    while (CURLMsg* message = curl_.curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy_.get()) {
        // The result is copied out now, because the message becomes invalid once the handle is
        // removed.
        return message->data.result;
      }
    }
    // Reached when the loop ended through declined_ or failure_ before libcurl finished; run looks
    // at those first.
    return CURLE_OK;
  }

  // False when the receiver declined.
  bool deliverHead() {
    // The end of the head, the first body bytes and the end of the transfer all lead here; only
    // the first call reaches the receiver.
    if (headDelivered_) {
      return true;
    }
    // Set before the receiver is called, so that a receiver that throws is not given the head
    // again.
    headDelivered_ = true;
    long status = 0;
    curl_.curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    head_.status = static_cast<int>(std::clamp<long>(status, 0, 999));
    if (!receiver_.receiveHead(head_)) {
      declined_ = true;
      return false;
    }
    return true;
  }

  static size_t receiveHeaderLine(char* data, size_t size, size_t count, void* context) {
    auto& exchange = *static_cast<Exchange*>(context);
    const size_t bytes = size * count;
    exchange.receivedBytes_ += static_cast<curl_off_t>(bytes);
    try {
      // Any count other than `bytes` tells libcurl to abort the transfer.
      return exchange.headerLine(std::string_view(data, bytes)) ? bytes : 0;
    } catch (...) {
      exchange.failure_ = std::current_exception();
      return 0;
    }
  }

  // libcurl passes one line per call. A status line starts a new head, field lines fill it, and
  // the empty line decides whether this head is the final one.
  bool headerLine(std::string_view raw) {
    if (headDelivered_) {
      return true;  // trailers
    }
    if (raw.substr(0, 5) == "HTTP/") {
      head_.headers.clear();  // an interim reply's fields are not the final one's
      return true;
    }
    const auto line = trimmedField(raw);
    if (line.empty()) {
      long status = 0;
      curl_.curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
      // An interim reply such as 103 also ends with an empty line; the final status line is still
      // to come.
      if (status >= 100 && status < 200) {
        return true;
      }
      // A redirect that libcurl follows is not the reply.
      if (followsRedirects_ && status >= 300 && status < 400 && head_.header("Location")) {
        return true;
      }
      return deliverHead();
    }
    // A folded line continues the field before it: "a" followed by " b" becomes "a b". The raw
    // line is tested, because trimming has removed the leading blank from `line`.
    if ((raw.front() == ' ' || raw.front() == '\t') && !head_.headers.empty()) {
      head_.headers.back().second += ' ';
      head_.headers.back().second += line;
      return true;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      return true;
    }
    // Only the first colon divides, so a value such as an address keeps its own colons.
    head_.headers.emplace_back(std::string(trimmedField(line.substr(0, colon))),
                               std::string(trimmedField(line.substr(colon + 1))));
    return true;
  }

  static size_t receiveBody(char* data, size_t size, size_t count, void* context) {
    auto& exchange = *static_cast<Exchange*>(context);
    const size_t bytes = size * count;
    exchange.receivedBytes_ += static_cast<curl_off_t>(bytes);
    try {
      // Body bytes mean that the head is complete, so it is delivered first if headerLine has not
      // done so.
      if (!exchange.deliverHead()) {
        return 0;
      }
      // The view points into libcurl's buffer and is valid only during the call; a receiver that
      // keeps the bytes must copy them.
      if (!exchange.receiver_.receiveBody(std::string_view(data, bytes))) {
        exchange.declined_ = true;
        return 0;
      }
      return bytes;
    } catch (...) {
      exchange.failure_ = std::current_exception();
      return 0;
    }
  }

  const CurlFunctions& curl_;
  VornHttpStreamReceiver& receiver_;
  std::stop_token stop_;
  std::unique_ptr<CURL, EasyDeleter> easy_;
  VornHttpResponse head_;
  bool headDelivered_ = false;
  bool followsRedirects_ = false;
  // Marks an end the receiver asked for, which libcurl's result code cannot tell from a write
  // failure.
  bool declined_ = false;
  // Kept by a callback, thrown again by run after the handle is removed.
  std::exception_ptr failure_;
  curl_off_t receivedBytes_ = 0;
};

// Collects a whole reply up to a cap.
class WholeReply final : public VornHttpStreamReceiver {
 public:
  explicit WholeReply(size_t maximumBytes) : maximumBytes_(maximumBytes) {}

  bool receiveHead(const VornHttpResponse& head) override {
    response.status = head.status;
    response.headers = head.headers;
    return true;
  }
  bool receiveBody(std::string_view bytes) override {
    // The body never exceeds the cap, so the subtraction cannot wrap, as a sum of sizes might.
    // With a cap of 10 and 8 bytes held, 2 more fit and 3 are refused as a whole.
    if (bytes.size() > maximumBytes_ - response.body.size()) {
      tooLarge = true;
      return false;
    }
    response.body.append(bytes);
    return true;
  }

  VornHttpResponse response;
  bool tooLarge = false;

 private:
  size_t maximumBytes_;
};

// Holds nothing but the cap. Each request creates its own handles, so simultaneous calls share no
// transfer state, and connections are not reused between requests.
class CurlHttpSession final : public VornHttpSession {
 public:
  explicit CurlHttpSession(size_t maximumReplyBytes) : maximumReplyBytes_(maximumReplyBytes) {}

  VornHttpResponse send(const VornHttpRequest& request, std::stop_token stop) override {
    WholeReply reply(maximumReplyBytes_);
    Exchange(reply, std::move(stop)).run(request);
    // run returns normally when a receiver declines, so this flag is the only sign that the reply
    // was cut off.
    if (reply.tooLarge) {
      throw VornHttpTransferError(VornHttpTransferError::Kind::replyTooLarge, "reply too large");
    }
    return std::move(reply.response);
  }

  void stream(const VornHttpRequest& request, VornHttpStreamReceiver& receiver, std::stop_token stop) override {
    // The cap does not apply here; a receiver that wants a limit returns false when it is reached.
    Exchange(receiver, std::move(stop)).run(request);
  }

 private:
  size_t maximumReplyBytes_;
};

}  // namespace

VornHttpTransferError::VornHttpTransferError(Kind kind, std::string detail)
    : kind_(kind), detail_(std::move(detail)), english_(describe(kind_, detail_, VornLanguage::en)) {}

std::string VornHttpTransferError::localizedDescription(VornLanguage language) const {
  return describe(kind_, detail_, language);
}

std::string VornHttpTransferError::localizedDescription() const {
  return localizedDescription(VornLanguage::current());
}

std::optional<std::string> VornHttpResponse::header(std::string_view name) const {
  // Names are compared without regard to ASCII case, and the first match wins when a field occurs
  // more than once.
  const std::string wanted = ascii::lowercased(name);
  for (const auto& [field, value] : headers) {
    if (ascii::lowercased(field) == wanted) {
      return value;
    }
  }
  return std::nullopt;
}

void VornHttpSession::stream(const VornHttpRequest& request, VornHttpStreamReceiver& receiver, std::stop_token stop) {
  // The fallback for sessions that implement only send: the whole reply is awaited first, so the
  // receiver gets the body in one piece. It sees the head with an empty body, and receiveBody is
  // not called when there is no body.
  VornHttpResponse response = send(request, std::move(stop));
  std::string body = std::move(response.body);
  response.body.clear();
  if (receiver.receiveHead(response) && !body.empty()) {
    (void)receiver.receiveBody(body);
  }
}

std::shared_ptr<VornHttpSession> VornHttpSession::makeCurl(size_t maximumReplyBytes) {
  return std::make_shared<CurlHttpSession>(maximumReplyBytes);
}

std::shared_ptr<VornHttpSession> VornHttpSession::shared() {
  // Created on the first call, which is safe from several threads at once, and then shared by all
  // callers.
  static const auto session = makeCurl(defaultMaximumReplyBytes);
  return session;
}

}  // namespace vorn
