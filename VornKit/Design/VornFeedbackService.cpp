#include "VornKit/Design/VornFeedbackService.h"

#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornViewParts.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/Uuid.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QBuffer>
#include <QChar>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vorn {

std::string VornFeedbackScreenshot::formattedSize(VornLanguage language) const {
  return VornByteFormatter::format(data.size(), language);
}

namespace VornFeedbackService {
namespace {

using viewParts::qs;

std::string_view trimmedSlashes(std::string_view text) {
  while (!text.empty() && text.front() == '/') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == '/') {
    text.remove_suffix(1);
  }
  return text;
}

std::string trimmed(std::string_view text) { return std::string(unicode::trimmingWhitespace(text)); }

// A URL from text, or nothing when the text is not a well-formed address.
std::optional<QUrl> parsedURL(const std::string& text) {
  const QUrl url(qs(text), QUrl::StrictMode);
  if (!url.isValid() || url.isRelative()) {
    return std::nullopt;
  }
  return url;
}

bool contains(std::string_view text, char character) { return text.find(character) != std::string_view::npos; }

QByteArray bytes(std::string_view text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

void appendField(QByteArray& body, std::string_view boundary, std::string_view name, std::string_view value) {
  body += "--" + bytes(boundary) + "\r\n";
  body += "Content-Disposition: form-data; name=\"" + bytes(name) + "\"\r\n\r\n";
  body += bytes(value) + "\r\n";
}

std::string safeFilename(std::string_view filename) {
  std::string safe;
  for (const char character : filename) {
    if (character != '"' && character != '\r' && character != '\n') {
      safe += character;
    }
  }
  return safe;
}

// A host QUrl wrote as a loopback address: IPv6 without brackets and
// compressed ("::1"), IPv4 as four decimal parts. Not "localhost": a host
// name could be made to resolve elsewhere.
bool isLoopbackAddress(const QString& host) {
  return host == QLatin1String("::1") ||
         (host != QLatin1String("localhost") && webAddress::isLoopbackHost(host.toStdString()));
}

// The image written in `format` at `quality` (Qt's: for a PNG, 0 is the
// strongest compression and -1 its default); nothing for a null image or a
// failed write.
std::optional<QByteArray> encodedAt(const QImage& image, const char* format, int quality) {
  if (image.isNull()) {
    return std::nullopt;
  }
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format, quality) || data.isEmpty()) {
    return std::nullopt;
  }
  return data;
}

// The JPEG quality that keeps a photo as it was.
constexpr int photoQuality = 92;

// The image written in `format` ("PNG", or "JPEG" at a quality that keeps a
// photo as it was).
std::optional<QByteArray> encoded(const QImage& image, const char* format) {
  return encodedAt(image, format, std::string_view(format) == "JPEG" ? photoQuality : -1);
}

bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One submission's exchange, redirects followed by hand so that each is
// judged by isAllowedRedirect (the session would follow only https). A
// 303, and a 301 or 302 after a POST, go on as a GET without the body, as
// browsers do; 307 and 308 send the same request again.
VornFeedbackResult exchange(VornHttpSession& session, VornHttpRequest request, int64_t screenshotsSent,
                            VornLanguage language, const std::stop_token& stop) {
  constexpr int maximumRedirects = 5;
  for (int redirects = 0;; ++redirects) {
    VornHttpResponse response;
    try {
      response = session.send(request, stop);
    } catch (const VornHttpTransferError& error) {
      return VornFeedbackError::networkFailure(error.localizedDescription(language));
    }
    const std::optional<std::string> location =
        isRedirectStatus(response.status) ? response.header("Location") : std::nullopt;
    if (location) {
      if (redirects == maximumRedirects) {
        return VornFeedbackError::networkFailure("too many redirects");
      }
      const QUrl from(qs(request.url));
      const QUrl to = from.resolved(QUrl(qs(*location)));
      if (!isAllowedRedirect(from, to)) {
        return VornFeedbackError::networkFailure("redirect to a refused address");
      }
      request.url = to.toString(QUrl::FullyEncoded).toStdString();
      if (response.status == 303 || ((response.status == 301 || response.status == 302) && request.method == "POST")) {
        request.method = "GET";
        request.body.reset();
        std::erase_if(request.headers, [](const auto& header) { return header.first == "Content-Type"; });
      }
      continue;
    }
    if (response.status == 0) {
      return VornFeedbackError::networkFailure("Invalid HTTP response");
    }
    return interpretResponse(response.status, bytes(response.body), screenshotsSent, language);
  }
}

// The picture that `reader` would decode at `decoded` pixels, when the
// decoder will refuse to make room for it. The decoder reckons a picture by
// its pixels, never by how few bits its format stores them in: whole lines
// of 32-bit words at 32 bits a pixel at least (more for a 16-bit colour
// one), so a grey, palette or 16-bit grey picture takes as much room as a
// colour one of the same size. The figures are the picture's own size and
// what decoding it takes, in MiB rounded up, beside the limit.
std::optional<OversizedPicture> oversizedPicture(QSize size, QSize decoded, QImage::Format format) {
  const int limit = QImageReader::allocationLimit();
  if (limit <= 0 || size.width() <= 0 || size.height() <= 0 || decoded.width() <= 0 || decoded.height() <= 0) {
    return std::nullopt;
  }
  const int64_t formatBits = format != QImage::Format_Invalid ? QImage::toPixelFormat(format).bitsPerPixel() : 0;
  const int64_t bits = std::max<int64_t>(32, formatBits);
  const int64_t lineBytes = (int64_t{decoded.width()} * bits + 31) / 32 * 4;
  const int64_t bytes = lineBytes * decoded.height();
  constexpr int64_t mebibyte = int64_t{1} << 20;
  if (bytes <= int64_t{limit} * mebibyte) {
    return std::nullopt;
  }
  return OversizedPicture{size.width(), size.height(), (bytes + mebibyte - 1) / mebibyte, limit};
}

}  // namespace

std::string resolvedBaseURL(std::optional<std::string_view> override, const VornUserDefaults& defaults) {
  std::vector<std::optional<std::string>> candidates;
  candidates.emplace_back(override ? std::optional<std::string>(std::string(*override)) : std::nullopt);
  const char* environment = std::getenv(baseURLEnvironmentVariable);
  candidates.emplace_back(environment != nullptr ? std::optional<std::string>(environment) : std::nullopt);
  candidates.emplace_back(defaults.string(baseURLDefaultsKey));
  for (const std::optional<std::string>& candidate : candidates) {
    if (!candidate) {
      continue;
    }
    const std::string_view text = unicode::trimmingWhitespace(*candidate);
    if (!text.empty()) {
      return std::string(trimmedSlashes(text));
    }
  }
  return std::string(defaultBaseURL);
}

bool isAllowedEndpoint(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) {
    return false;
  }
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) {
    return true;
  }
  // Plain http only to this machine, named by its address.
  return scheme == QLatin1String("http") && isLoopbackAddress(url.host());
}

bool isAllowedRedirect(const QUrl& from, const QUrl& to) {
  const auto isHttps = [](const QUrl& url) { return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0; };
  return isAllowedEndpoint(to) && (isHttps(to) || !isHttps(from));
}

std::string normalizedAppSlug(std::string_view name) {
  const QString lowered = qs(unicode::lowercased(name));
  QString slug;
  for (const char32_t point : lowered.toUcs4()) {
    const QChar::Category category = QChar::category(point);
    const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
                      category == QChar::Mark_Enclosing;
    if (QChar::isLetterOrNumber(point) || mark) {
      slug.append(QString::fromUcs4(&point, 1));
    }
  }
  return slug.toStdString();
}

std::string osDescription(std::string_view systemName, std::string_view release, std::string_view machine) {
  // "6.1.0-18-amd64" → 6, 1, 0; parts that are missing count as 0.
  long parts[3] = {0, 0, 0};
  std::string rest(release);
  const char* cursor = rest.c_str();
  for (long& part : parts) {
    if (*cursor < '0' || *cursor > '9') {
      break;
    }
    char* end = nullptr;
    part = std::strtol(cursor, &end, 10);
    cursor = end;
    if (*cursor != '.') {
      break;
    }
    ++cursor;
  }
  return std::string(systemName) + " " + std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
         std::to_string(parts[2]) + " (" + std::string(machine) + ")";
}

std::string currentOSDescription() {
  struct utsname names {};
  if (::uname(&names) != 0) {
    return osDescription("Linux", "", "unknown");
  }
  return osDescription(names.sysname, names.release, names.machine);
}

std::optional<QUrl> webFeedbackURL(std::string_view appName, const VornAppVersion& version, VornFeedbackKind kind,
                                   VornLanguage language, std::optional<std::string_view> baseURL) {
  const std::string path =
      language == VornLanguage::tr ? "/tr/geri-bildirim" : "/" + std::string(language.rawValue()) + "/feedback";
  std::optional<QUrl> url = parsedURL(resolvedBaseURL(baseURL) + path);
  if (!url || !isAllowedEndpoint(*url)) {
    return std::nullopt;
  }
  std::vector<std::pair<std::string_view, std::string>> items{
      {"type", std::string(rawValue(kind))}, {"source", "desktop_app"}, {"os", currentOSDescription()}};
  if (std::string slug = normalizedAppSlug(appName); !slug.empty()) {
    items.emplace_back("app", std::move(slug));
  }
  if (!version.shortVersion.empty()) {
    items.emplace_back("version", version.shortVersion);
  }
  QByteArray query;
  for (const auto& [name, value] : items) {
    if (!query.isEmpty()) {
      query += '&';
    }
    query += bytes(name) + '=' + QUrl::toPercentEncoding(qs(value));
  }
  url->setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  if (!url->isValid()) {
    return std::nullopt;
  }
  return url;
}

UrlOpener desktopOpener() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

std::optional<QUrl> openInBrowser(std::string_view appName, const VornAppVersion& version, VornFeedbackKind kind,
                                  VornLanguage language, std::optional<std::string_view> baseURL,
                                  const UrlOpener& opener) {
  if (const std::optional<QUrl> url = webFeedbackURL(appName, version, kind, language, baseURL); url && opener) {
    if (!opener(*url)) {
      return url;
    }
  }
  return std::nullopt;
}

std::string browserNotFoundText(const QUrl& page, VornLanguage language) {
  const std::string address = page.toString(QUrl::FullyEncoded).toStdString();
  return vornText("No web browser was found to open " + address + ".",
                  address + " adresini açacak bir web tarayıcısı bulunamadı.", language);
}

std::optional<ClipboardPicture> clipboardPicture(const QMimeData& mime) {
  ClipboardPicture picture;
  picture.png = mime.data(QStringLiteral("image/png"));
  if (picture.png.isEmpty()) {
    picture.tiff = mime.data(QStringLiteral("image/tiff"));
    if (mime.hasImage()) {
      picture.image = qvariant_cast<QImage>(mime.imageData());
    }
  }
  if (picture.png.isEmpty() && picture.tiff.isEmpty() && picture.image.isNull()) {
    return std::nullopt;
  }
  return picture;
}

std::optional<ClipboardPicture> readPictureFromPasteboard() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData() : nullptr;
  return mime != nullptr ? clipboardPicture(*mime) : std::nullopt;
}

std::optional<VornFeedbackScreenshot> screenshotFromClipboardPicture(const ClipboardPicture& picture,
                                                                    std::optional<OversizedPicture>* oversized) {
  std::optional<QByteArray> png;
  if (!picture.png.isEmpty()) {
    png = picture.png;
  }
  std::optional<OversizedPicture> tooLarge;
  if (!png && !picture.tiff.isEmpty()) {
    QBuffer buffer;
    buffer.setData(picture.tiff);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const QImage::Format pixels = reader.imageFormat();
    QImage image;
    if (reader.read(&image)) {
      png = encoded(image, "PNG");
    } else {
      tooLarge = oversizedPicture(size, size, pixels);
    }
  }
  if (!png) {
    png = encoded(picture.image, "PNG");
  }
  if (!png) {
    // A picture too large to decode is there all the same: said so, not
    // taken for an empty clipboard.
    if (oversized != nullptr) {
      *oversized = tooLarge;
    }
    return std::nullopt;
  }
  return VornFeedbackScreenshot{uuid::randomUppercase(),
                                "clipboard-" + std::to_string(QDateTime::currentSecsSinceEpoch()) + ".png",
                                "image/png", *png};
}

std::optional<VornFeedbackScreenshot> screenshotFromMimeData(const QMimeData& mime) {
  const std::optional<ClipboardPicture> picture = clipboardPicture(mime);
  return picture ? screenshotFromClipboardPicture(*picture) : std::nullopt;
}

QSize sentPhotoSize(QSize size) {
  int width = size.width();
  int height = size.height();
  // The decoder's scales are eighths; a halving rounds up, as it does.
  for (int halvings = 0; halvings < 3 && std::max(width, height) > maxSentPhotoSide; ++halvings) {
    width = (width + 1) / 2;
    height = (height + 1) / 2;
  }
  return {width, height};
}

std::optional<EncodedPicture> reencodedPicture(const QByteArray& bytes, std::optional<OversizedPicture>* oversized) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  // With no format named, the reader tells it by the bytes alone.
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  const bool photo = format == "jpeg";
  if (!photo && format != "png" && format != "webp" && format != "gif") {
    return std::nullopt;
  }
  // Turned as its orientation tag says, since the tag does not go along.
  reader.setAutoTransform(true);
  // What its header says, for a picture the decoder then refuses to hold.
  const QSize size = reader.size();
  const QImage::Format pixels = reader.imageFormat();
  // A photo larger than a report needs is decoded at a half, a quarter or
  // an eighth of its size, which the JPEG decoder makes as it decodes: a
  // 24-megapixel photo then takes 24 MB while it is written anew, not 96.
  if (photo && size.isValid()) {
    if (const QSize smaller = sentPhotoSize(size); smaller != size) {
      reader.setScaledSize(smaller);
    }
  }
  QImage image;
  if (!reader.read(&image)) {
    // The decoder refuses a picture whose pixels would take more than its
    // limit: that one is a picture, too large, not something else.
    if (oversized != nullptr) {
      *oversized = oversizedPicture(size, reader.scaledSize().isValid() ? reader.scaledSize() : size, pixels);
    }
    return std::nullopt;
  }
  // A file within the limit stays within it: a photo saved at a lower
  // quality than ours grows when written at ours (a 5 MiB camera picture
  // to 7 MiB), so the quality steps down until it fits, as a PNG's
  // compression goes to the strongest; only what fits at none is too large.
  const std::vector<int> qualities =
      photo ? std::vector<int>{photoQuality, 84, 76, 68, 60, 50, 40, 30} : std::vector<int>{-1, 0};
  std::optional<QByteArray> data;
  for (const int quality : qualities) {
    data = encodedAt(image, photo ? "JPEG" : "PNG", quality);
    if (!data || data->size() <= maxScreenshotBytes) {
      break;
    }
  }
  if (!data) {
    return std::nullopt;
  }
  return EncodedPicture{std::move(*data), photo ? "image/jpeg" : "image/png"};
}

QByteArray buildMultipartBody(std::string_view boundary, const std::vector<VornFeedbackField>& fields,
                              const std::vector<VornFeedbackScreenshot>& screenshots) {
  QByteArray body;
  for (const auto& [name, value] : fields) {
    if (!value.empty()) {
      appendField(body, boundary, name, value);
    }
  }
  for (const VornFeedbackScreenshot& screenshot : screenshots) {
    body += "--" + bytes(boundary) + "\r\n";
    body += "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"" +
            bytes(safeFilename(screenshot.filename)) + "\"\r\n";
    body += "Content-Type: " + bytes(screenshot.mimeType) + "\r\n\r\n";
    body += screenshot.data;
    body += "\r\n";
  }
  body += "--" + bytes(boundary) + "--\r\n";
  return body;
}

QByteArray userAgent(std::string_view appName) {
  QString name;
  for (const char32_t point : qs(appName).toUcs4()) {
    if (QChar::category(point) != QChar::Other_Control) {
      name.append(QString::fromUcs4(&point, 1));
    }
  }
  return "Velmora/" + name.toUtf8() + " VornKit";
}

std::variant<PreparedSubmission, VornFeedbackError> prepare(const VornFeedbackSubmission& submission,
                                                            std::string_view boundary) {
  const std::string email = trimmed(submission.email);
  if (!contains(email, '@') || !contains(email, '.') || unicode::graphemeCount(email) < 5) {
    return VornFeedbackError::invalidEmail();
  }
  const std::string message = trimmed(submission.message);
  if (unicode::graphemeCount(message) < 10) {
    return VornFeedbackError::messageTooShort();
  }
  if (submission.screenshots.size() > static_cast<size_t>(maxScreenshots)) {
    return VornFeedbackError::tooManyScreenshots(maxScreenshots);
  }
  for (const VornFeedbackScreenshot& screenshot : submission.screenshots) {
    if (screenshot.data.size() > maxScreenshotBytes) {
      return VornFeedbackError::screenshotTooLarge(static_cast<int>(maxScreenshotBytes / 1'048'576));
    }
  }
  const std::optional<QUrl> endpoint = parsedURL(resolvedBaseURL(submission.baseURL) + "/api/v1/feedback");
  if (!endpoint || !isAllowedEndpoint(*endpoint)) {
    return VornFeedbackError::invalidEndpoint();
  }

  std::string subject = trimmed(submission.subject);
  if (unicode::graphemeCount(subject) < 3) {
    subject = submission.appName + " — " + title(submission.kind, submission.language);
  }
  PreparedSubmission prepared;
  prepared.fields = {
      {"type", std::string(rawValue(submission.kind))},
      {"program_slug",
       submission.kind == VornFeedbackKind::newApp ? "new_app" : normalizedAppSlug(submission.appName)},
      {"program_name", submission.appName},
      {"email", email},
      {"sender_name", trimmed(submission.senderName)},
      {"subject", subject},
      {"message", message},
      {"app_version", submission.version.shortVersion},
      {"os_info", currentOSDescription()},
      {"locale", std::string(submission.language.rawValue())},
      {"source", "desktop_app"},
  };
  prepared.body = buildMultipartBody(boundary, prepared.fields, submission.screenshots);

  VornHttpRequest& request = prepared.request;
  request.method = "POST";
  request.url = endpoint->toString(QUrl::FullyEncoded).toStdString();
  request.timeout = std::chrono::milliseconds(requestTimeoutMilliseconds);
  request.headers = {{"Content-Type", "multipart/form-data; boundary=" + std::string(boundary)},
                     {"Accept", "application/json"},
                     {"User-Agent", userAgent(submission.appName).toStdString()}};
  // Every redirect is judged by submit() against the endpoint rule.
  request.followsHttpsRedirects = false;
  return prepared;
}

VornFeedbackResult interpretResponse(int statusCode, const QByteArray& body, int64_t screenshotsSent,
                                     VornLanguage language) {
  const nlohmann::json reply =
      vorn::json::decode(std::string_view(body.constData(), static_cast<size_t>(body.size()))).value_or(nullptr);
  const bool isObject = reply.is_object();
  const auto stringValue = [&](const char* key) -> std::optional<std::string> {
    if (isObject) {
      const auto found = reply.find(key);
      if (found != reply.end() && found->is_string()) {
        return found->get<std::string>();
      }
    }
    return std::nullopt;
  };
  if (statusCode >= 200 && statusCode <= 299) {
    VornFeedbackReceipt receipt;
    receipt.referenceCode = stringValue("reference_code").value_or("VORN-FB-OK");
    receipt.attachmentsCount = screenshotsSent;
    if (isObject) {
      const auto count = reply.find("attachments_count");
      if (count != reply.end() && count->is_number_integer()) {
        receipt.attachmentsCount = count->get<int64_t>();
      }
    }
    receipt.message = stringValue("message").value_or(
        vornText("Thank you! Your feedback has been received.", "Teşekkürler! Geri bildiriminiz bize ulaştı.",
                 language));
    return receipt;
  }
  const std::optional<std::string> message = stringValue("message");
  if (message && !message->empty()) {
    return VornFeedbackError::serverRejected(*message);
  }
  return VornFeedbackError::serverRejected("HTTP " + std::to_string(statusCode));
}

void submit(const VornFeedbackSubmission& submission, std::shared_ptr<VornHttpSession> session, QObject* context,
            Completion completion, std::stop_token stop) {
  const std::string boundary = "VornFeedback-" + uuid::randomUppercase();
  auto prepared = prepare(submission, boundary);
  if (auto* error = std::get_if<VornFeedbackError>(&prepared)) {
    QMetaObject::invokeMethod(
        context, [completion = std::move(completion), error = *error] { completion(error); }, Qt::QueuedConnection);
    return;
  }
  auto ready = std::make_shared<PreparedSubmission>(std::move(std::get<PreparedSubmission>(prepared)));
  const int64_t sent = static_cast<int64_t>(submission.screenshots.size());
  const VornLanguage language = submission.language;
  backgroundWork::run<VornFeedbackResult>(
      context,
      [ready, session = std::move(session), sent, language, stop = std::move(stop)] {
        VornHttpRequest request = std::move(ready->request);
        request.body.emplace(ready->body.constData(), static_cast<size_t>(ready->body.size()));
        ready->body = QByteArray();
        return exchange(*session, std::move(request), sent, language, stop);
      },
      [completion = std::move(completion)](VornFeedbackResult result) { completion(result); });
}

}  // namespace VornFeedbackService
}  // namespace vorn
