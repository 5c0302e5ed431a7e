#include "VornKit/Cloud/VornHttpSession.h"

#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/AsciiText.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace vorn {
namespace {

std::string describe(VornHttpTransferError::Kind kind, const std::string& detail, VornLanguage language) {
  using Kind = VornHttpTransferError::Kind;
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
  }
  return detail;
}

bool isHeaderSafe(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char character) {
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7F;
  });
}

void initializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  std::string body;
  size_t maximumBytes = 0;
  bool tooLarge = false;
  std::stop_token stop;
};

size_t receive(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const size_t bytes = size * count;
  if (bytes > transfer.maximumBytes - transfer.body.size()) {
    transfer.tooLarge = true;
    return 0;
  }
  transfer.body.append(data, bytes);
  return bytes;
}

int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& transfer = *static_cast<Transfer*>(context);
  return transfer.stop.stop_requested() ? 1 : 0;
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

class CurlHttpSession final : public VornHttpSession {
 public:
  explicit CurlHttpSession(size_t maximumReplyBytes) : maximumReplyBytes_(maximumReplyBytes) {}

  VornHttpResponse send(const VornHttpRequest& request, std::stop_token stop) override {
    using Kind = VornHttpTransferError::Kind;
    initializeCurlOnce();
    if (stop.stop_requested()) {
      throw VornHttpTransferError(Kind::cancelled, "cancelled");
    }
    const auto address = webAddress::parse(request.url);
    if (!address || (address->scheme != "http" && address->scheme != "https")) {
      throw VornHttpTransferError(Kind::badRequest, "unsupported address");
    }
    if (!isHeaderSafe(request.method) || request.method.empty()) {
      throw VornHttpTransferError(Kind::badRequest, "invalid method");
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
      throw VornHttpTransferError(Kind::other, "no transfer handle");
    }
    CURL* handle = easy.get();
    Transfer transfer;
    transfer.maximumBytes = maximumReplyBytes_;
    transfer.stop = stop;

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto appendHeader = [&](const std::string& line) {
      curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
      if (extended == nullptr) {
        throw VornHttpTransferError(Kind::other, "out of memory");
      }
      (void)headers.release();
      headers.reset(extended);
    };
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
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
    appendHeader("Expect:");

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (webAddress::isLoopbackHost(address->host)) {
      curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    }
    const long timeout = static_cast<long>(std::max<int64_t>(1, request.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);

    const std::string& method = request.method;
    if (method == "GET" && !request.body) {
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else {
      if (method != "POST") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
      }
      if (request.body || method == "POST") {
        const std::string& body = request.body ? *request.body : emptyBody_;
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
      }
    }

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
      if (stop.stop_requested() || result == CURLE_ABORTED_BY_CALLBACK) {
        throw VornHttpTransferError(Kind::cancelled, "cancelled");
      }
      if (transfer.tooLarge) {
        throw VornHttpTransferError(Kind::replyTooLarge, "reply too large");
      }
      switch (result) {
        case CURLE_OPERATION_TIMEDOUT:
          throw VornHttpTransferError(Kind::timedOut, curl_easy_strerror(result));
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
          throw VornHttpTransferError(Kind::cannotConnect, curl_easy_strerror(result));
        default:
          throw VornHttpTransferError(Kind::other, curl_easy_strerror(result));
      }
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    VornHttpResponse response;
    response.status = static_cast<int>(std::clamp<long>(status, 0, 999));
    response.body = std::move(transfer.body);
    return response;
  }

 private:
  size_t maximumReplyBytes_;
  const std::string emptyBody_;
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

std::shared_ptr<VornHttpSession> VornHttpSession::makeCurl(size_t maximumReplyBytes) {
  return std::make_shared<CurlHttpSession>(maximumReplyBytes);
}

std::shared_ptr<VornHttpSession> VornHttpSession::shared() {
  static const auto session = makeCurl(defaultMaximumReplyBytes);
  return session;
}

}  // namespace vorn
