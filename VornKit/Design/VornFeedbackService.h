#pragma once
// The channel for user feedback to the maker: the address of the feedback
// page (opened in the user's browser), and a direct submission as one
// multipart form post with up to five screenshots. Nothing keeps state
// between calls.
//
// The service's base address comes from an override, the environment
// variable VELMORA_FEEDBACK_BASE_URL or the setting
// "com.velmora.feedbackBaseURL", else the maker's site. Whatever its source,
// an address is used only when it is https, or plain http to a loopback IP
// address (a local test server): feedback carries the user's e-mail address
// and must not travel in clear or to a "file:" or other scheme. A refused
// address opens nothing and fails a submission with `invalidEndpoint`.
// Submissions go through the kit's HTTP session (libcurl, opened on first
// use) on a worker, keep TLS verification on and follow a redirect only to
// an address that passes the same rule and never from https to http.

#include "VornKit/Cloud/VornHttpSession.h"
#include "VornKit/Design/VornFeedbackError.h"
#include "VornKit/Design/VornFeedbackKind.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Platform/VornUserDefaults.h"
#include "VornKit/System/CurrentAppName.h"
#include "VornKit/System/VornAppVersion.h"

#include <QByteArray>
#include <QImage>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <stop_token>
#include <utility>
#include <variant>
#include <vector>

class QMimeData;
class QObject;

namespace vorn {

struct VornFeedbackScreenshot {
  std::string id;  // random UUID
  std::string filename;
  std::string mimeType;
  QByteArray data;

  // The byte count in decimal units, with the decimal sign of `language`
  // ("1.2 MB", "1,2 MB").
  std::string formattedSize(VornLanguage language) const;
};

struct VornFeedbackReceipt {
  std::string referenceCode;
  int64_t attachmentsCount = 0;
  std::string message;

  friend bool operator==(const VornFeedbackReceipt&, const VornFeedbackReceipt&) = default;
};

// One feedback message as the user wrote it.
struct VornFeedbackSubmission {
  std::string appName;
  VornAppVersion version;
  VornFeedbackKind kind = VornFeedbackKind::general;
  std::string email;
  std::string senderName;
  std::string subject;
  std::string message;
  std::vector<VornFeedbackScreenshot> screenshots;
  VornLanguage language = VornLanguage::en;
  std::optional<std::string> baseURL;
};

using VornFeedbackResult = std::variant<VornFeedbackReceipt, VornFeedbackError>;
using VornFeedbackField = std::pair<std::string, std::string>;

namespace VornFeedbackService {

inline constexpr std::string_view defaultBaseURL = "https://velmora.app";
// The maker's web domain, as the network failure names it.
inline constexpr std::string_view webDomain = "velmora.app";
inline constexpr std::string_view baseURLDefaultsKey = "com.velmora.feedbackBaseURL";
inline constexpr const char* baseURLEnvironmentVariable = "VELMORA_FEEDBACK_BASE_URL";
inline constexpr int maxScreenshots = 5;
inline constexpr int64_t maxScreenshotBytes = 5'242'880;
inline constexpr int requestTimeoutMilliseconds = 25'000;

// The first of override, environment variable and setting that is not blank,
// trimmed of white space and of leading and trailing "/"; else the default.
// No check of scheme or host here (see isAllowedEndpoint).
std::string resolvedBaseURL(std::optional<std::string_view> override,
                            const VornUserDefaults& defaults = VornUserDefaults::standard());
// The rule every address must pass before it is opened or posted to.
bool isAllowedEndpoint(const QUrl& url);
// Whether a submission to `from` may follow a redirect to `to`: the target
// passes the endpoint rule and is https whenever `from` was.
bool isAllowedRedirect(const QUrl& from, const QUrl& to);

// The running application's name (the kit's one rule, CurrentAppName.h).
using vorn::resolvedCurrentAppName;
// Lower case, letters, marks and digits of any script only.
std::string normalizedAppSlug(std::string_view name);
// "Linux 6.1.0 (x86_64)" from uname: system, release as major.minor.patch
// (missing parts 0), machine.
std::string currentOSDescription();
std::string osDescription(std::string_view systemName, std::string_view release, std::string_view machine);

// The feedback page for the application: "<base>/tr/geri-bildirim" in
// Turkish, else "<base>/<code>/feedback", with type, source, os and, when
// not empty, app (the slug) and version. Nothing when the address is refused.
std::optional<QUrl> webFeedbackURL(std::string_view appName, const VornAppVersion& version, VornFeedbackKind kind,
                                   VornLanguage language, std::optional<std::string_view> baseURL);

// Opens an address; false when nothing could (no web browser found).
using UrlOpener = std::function<bool(const QUrl&)>;
// The desktop's default browser (QDesktopServices).
UrlOpener desktopOpener();
// Opens the page of webFeedbackURL; does nothing when there is none.
// Returns the page when nothing could open it, for the caller to name.
std::optional<QUrl> openInBrowser(std::string_view appName, const VornAppVersion& version, VornFeedbackKind kind,
                                  VornLanguage language, std::optional<std::string_view> baseURL,
                                  const UrlOpener& opener = desktopOpener());
// What the user is told when nothing could open `page`.
std::string browserNotFoundText(const QUrl& page, VornLanguage language);

// A picture whose pixels would take more memory than the image decoder is
// allowed (QImageReader's allocation limit), judged by its pixels whatever
// its format: its size in pixels, and what decoding it takes (rounded up)
// beside that limit, both in MiB.
struct OversizedPicture {
  int width = 0;
  int height = 0;
  int64_t megabytes = 0;
  int limitMegabytes = 0;

  friend bool operator==(const OversizedPicture&, const OversizedPicture&) = default;
};

// An image of the clipboard's data as it was taken there: its PNG data,
// else its TIFF data and any image it holds.
struct ClipboardPicture {
  QByteArray png;
  QByteArray tiff;
  QImage image;
};
// Nothing when the data holds no image. Takes the data as it is: no
// conversion.
std::optional<ClipboardPicture> clipboardPicture(const QMimeData& data);
// The same from the desktop's clipboard (GUI thread).
std::optional<ClipboardPicture> readPictureFromPasteboard();
// A clipboard picture as a PNG screenshot: PNG data as it is, else the TIFF
// data or else the image, encoded as PNG (which takes a while for a large
// screen: any thread). Named "clipboard-<seconds since 1970>.png". No size
// check of the file; where nothing comes of it because the TIFF picture is
// too large to decode, `oversized`, when given, is set to its figures.
std::optional<VornFeedbackScreenshot> screenshotFromClipboardPicture(
    const ClipboardPicture& picture, std::optional<OversizedPicture>* oversized = nullptr);
// Both in one.
std::optional<VornFeedbackScreenshot> screenshotFromMimeData(const QMimeData& data);

// A picture file's bytes as they may be sent: decoded by what they hold,
// whatever the file's name says, and written anew, a JPEG photo as JPEG and
// any other picture as PNG, so that what leaves is a picture and nothing but
// its pixels (no other bytes of the file, none of its metadata), with its
// true type. A picture that fits maxScreenshotBytes as a file still fits
// written anew: a photo's quality, a PNG's compression are stepped down
// until it does (larger only when no step fits). Nothing when the bytes are
// no PNG, JPEG, WebP or GIF picture that decodes; `oversized`, when given,
// is set where they are one that is too large to decode. Any thread.
struct EncodedPicture {
  QByteArray data;
  std::string mimeType;  // "image/png" or "image/jpeg"
};
std::optional<EncodedPicture> reencodedPicture(const QByteArray& bytes,
                                               std::optional<OversizedPicture>* oversized = nullptr);
// A photo is sent at most this many pixels on its longer side: a larger one
// is halved (up to three times, as the JPEG decoder scales while it decodes)
// until it fits, which keeps every detail a report shows and keeps a
// 24-megapixel photo to 24 MB while it is written anew.
inline constexpr int maxSentPhotoSide = 4096;
// The size a JPEG photo of `size` is sent at.
QSize sentPhotoSize(QSize size);

// The multipart/form-data body: every field with a non-empty value, then every
// screenshot (file name without double quotes, CR and LF), then the closing
// boundary. Names and values are written as they are.
QByteArray buildMultipartBody(std::string_view boundary, const std::vector<VornFeedbackField>& fields,
                              const std::vector<VornFeedbackScreenshot>& screenshots);

// "Velmora/<appName> VornKit", without the control characters of the name.
QByteArray userAgent(std::string_view appName);

// A submission checked and made ready to send.
struct PreparedSubmission {
  VornHttpRequest request;  // without its body, which is `body`
  std::vector<VornFeedbackField> fields;
  QByteArray body;
};
// Checks e-mail, message, screenshot count and sizes and the endpoint, in
// that order, and builds the request with the given boundary.
std::variant<PreparedSubmission, VornFeedbackError> prepare(const VornFeedbackSubmission& submission,
                                                            std::string_view boundary);
// The result of a finished HTTP exchange.
VornFeedbackResult interpretResponse(int statusCode, const QByteArray& body, int64_t screenshotsSent,
                                     VornLanguage language);

using Completion = std::function<void(const VornFeedbackResult&)>;
// Sends the submission through `session` on a worker of Qt's global pool.
// `completion` runs exactly once, on the GUI thread and never before
// submit() has returned; a failed check sends nothing. When `context` is
// gone first, it never runs. A stop request through `stop` ends the
// exchange. Call from the GUI thread.
void submit(const VornFeedbackSubmission& submission, std::shared_ptr<VornHttpSession> session, QObject* context,
            Completion completion, std::stop_token stop = {});

}  // namespace VornFeedbackService
}  // namespace vorn
