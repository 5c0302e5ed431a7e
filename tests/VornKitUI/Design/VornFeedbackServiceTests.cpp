/*
 * Checks the feedback service from its plain rules up to whole HTTP exchanges. Table tests feed
 * addresses, names, replies and faulty submissions to single functions and compare exact results.
 * Other tests let prepare() turn a submission into fields, body and request, without a network.
 * The submit tests go through submitAndWait(), which drives an event loop against a loopback
 * server and then compares what the server received with the reported result. The last tests turn
 * clipboard data into PNG screenshots, one of them from a TIFF built by hand here.
 */
#include "VornKit/Design/VornFeedbackService.h"
#include "VornKit/System/CurrentAppName.h"

#include "VornKitUI/support/FeedbackAddressScope.h"
#include "VornKitUI/support/LoopbackHttpServer.h"
#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTimer>
#include <QUrlQuery>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace vorn {
namespace {

using uitest::LoopbackHttpServer;

// A baseline TIFF as a screenshot tool puts it on the clipboard: little
// endian, uncompressed 8-bit RGB in one strip, 2 × 2 pixels (red, green /
// blue, white).
QByteArray twoByTwoTiff() {
  QByteArray bytes("II*\0", 4);
  // The length is given because the fourth byte is a NUL, at which the constructor without a
  // length would stop. These 4 bytes and the offset written by put32(ifd) make up the 8-byte
  // header.
  const auto put16 = [&bytes](uint16_t value) {
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
  };
  // Writes the low half first, so that the whole value is little endian: 134 becomes the bytes 86
  // 00 00 00 in hex.
  const auto put32 = [&](uint32_t value) {
    put16(static_cast<uint16_t>(value & 0xFFFF));
    put16(static_cast<uint16_t>(value >> 16));
  };
  // Must equal the number of entry() calls below. The count is written to the file and also moves
  // the offsets of everything behind the directory, so a new entry needs both changes.
  constexpr uint16_t entries = 10;
  constexpr uint32_t ifd = 8;
  // The directory starts at byte 8 and takes 2 bytes for its count, 10 × 12 for the entries and 4
  // for the link to the next one: 8 + 2 + 120 + 4 = 134. The three 16-bit sample sizes stand
  // there, so the pixels start at 134 + 6 = 140. The writes below have to follow in just this
  // order, as nothing checks the offsets against the buffer.
  constexpr uint32_t bitsPerSample = ifd + 2 + entries * 12 + 4;
  constexpr uint32_t pixels = bitsPerSample + 6;
  put32(ifd);
  put16(entries);
  // Writes one directory entry of 2 + 2 + 4 + 4 = 12 bytes, the size the offsets above count on.
  // The calls go up by tag number, as TIFF asks of a directory.
  const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    put16(tag);
    put16(type);
    put32(count);
    put32(value);  // a SHORT sits in the low half, as little endian puts it first
  };
  constexpr uint16_t shortType = 3;
  constexpr uint16_t longType = 4;
  entry(256, shortType, 1, 2);                  // ImageWidth
  entry(257, shortType, 1, 2);                  // ImageLength
  // Three 16-bit values take 6 bytes and do not fit the 4-byte value field, so the entry holds
  // their offset instead.
  entry(258, shortType, 3, bitsPerSample);      // BitsPerSample, three values elsewhere
  entry(259, shortType, 1, 1);                  // Compression: none
  entry(262, shortType, 1, 2);                  // PhotometricInterpretation: RGB
  entry(273, longType, 1, pixels);              // StripOffsets
  entry(277, shortType, 1, 3);                  // SamplesPerPixel
  entry(278, shortType, 1, 2);                  // RowsPerStrip
  entry(279, longType, 1, 12);                  // StripByteCounts
  entry(284, shortType, 1, 1);                  // PlanarConfiguration: chunky
  put32(0);                                     // no further image
  // These three values are the ones the BitsPerSample entry points to, at byte 134. They must come
  // straight after the link and before the pixels.
  put16(8);
  put16(8);
  put16(8);
  // Two rows of two pixels with three channels each give the 12 bytes that StripByteCounts
  // promises, top row first. The file ends at byte 152.
  for (const uint8_t channel : {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}) {
    bytes.append(static_cast<char>(channel));
  }
  return bytes;
}

// Gives each test a Qt application, a submission that passes the checks once it has an accepted
// address, and a way to wait for submit(). A test changes just the part it is about, so a failure
// points to that part.
class VornFeedbackServiceTest : public ::testing::Test {
 protected:
  // Runs before each test body, since the event loop in submitAndWait() needs an application
  // object to exist.
  void SetUp() override { uitest::offscreenApplication(); }

  // The spaces around the e-mail address are there on purpose: the checks must pass in spite of
  // them, and the prepared field must come out trimmed. No screenshots are set, so tests that need
  // them add their own.
  static VornFeedbackSubmission validSubmission(std::string baseURL) {
    VornFeedbackSubmission submission;
    submission.appName = "Sorvik";
    submission.version = {"1.4.0", "212"};
    submission.kind = VornFeedbackKind::bug;
    submission.email = " ada@example.org ";
    submission.senderName = "Ada";
    submission.subject = "Scan stops";
    submission.message = "The scan stops at 40 percent.";
    submission.language = VornLanguage::en;
    submission.baseURL = std::move(baseURL);
    return submission;
  }

  // Submits and runs the event loop until the completion has run.
  static std::optional<VornFeedbackResult> submitAndWait(const VornFeedbackSubmission& submission) {
    QObject context;
    // Stays empty if the guard timer ends the loop first. A caller that tests it before std::get
    // therefore reports a missing completion as a plain failure.
    std::optional<VornFeedbackResult> result;
    QEventLoop loop;
    // Tells a completion that runs later from one that runs while submit() is still on the stack.
    // In the second case loop.quit() would come before loop.exec() and have no effect, so the wait
    // would last until the guard timer fires.
    bool returned = false;
    VornFeedbackService::submit(submission, VornHttpSession::makeCurl(), &context,
                                [&](const VornFeedbackResult& outcome) {
                                  EXPECT_TRUE(returned) << "the completion ran inside submit()";
                                  result = outcome;
                                  loop.quit();
                                });
    returned = true;
    // A guard against a hang, not a wait: the loop ends with the completion.
    QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
  }

  // The content is a run of the letter x and no real PNG. That is enough for the tests of size,
  // count and wire format, which treat the data as plain bytes.
  static VornFeedbackScreenshot screenshot(std::string name, qsizetype size) {
    return {"ID", std::move(name), "image/png", QByteArray(size, 'x')};
  }

  // No address from outside the call, before or after each test.
  uitest::FeedbackAddressScope addressScope_;
};

// Goes both ways between kind and wire value, so a changed value shows up whether it is written or
// read. The wire value is not the enumerator's name for newApp, which is sent as new_app.
TEST_F(VornFeedbackServiceTest, KindsHaveWireValuesTitlesAndSymbols) {
  struct Case {
    VornFeedbackKind kind;
    std::string_view raw;
    std::string_view english;
    std::string_view turkish;
    std::string_view symbol;
  };
  for (const Case& c : std::initializer_list<Case>{
           {VornFeedbackKind::bug, "bug", "Bug Report", "Hata Bildirimi", "ladybug.fill"},
           {VornFeedbackKind::feature, "feature", "Feature & Improvement", "Özellik & İyileştirme", "sparkles"},
           {VornFeedbackKind::newApp, "new_app", "New App Idea", "Yeni Program Fikri", "lightbulb.fill"},
           {VornFeedbackKind::general, "general", "General Feedback", "Genel Görüş",
            "bubble.left.and.bubble.right.fill"}}) {
    SCOPED_TRACE(std::string(c.raw));
    EXPECT_EQ(rawValue(c.kind), c.raw);
    EXPECT_EQ(feedbackKindFromRawValue(c.raw), c.kind);
    EXPECT_EQ(title(c.kind, VornLanguage::en), c.english);
    EXPECT_EQ(title(c.kind, VornLanguage::tr), c.turkish);
    EXPECT_EQ(symbolName(c.kind), c.symbol);
  }
  // Neither the enumerator's name nor another letter case is taken for a wire value; unknown text
  // gives an empty optional and not a default kind.
  EXPECT_EQ(feedbackKindFromRawValue("newApp"), std::nullopt);
  EXPECT_EQ(feedbackKindFromRawValue("Bug"), std::nullopt);
}

// The limits 5 and 5 are put into the text from the error's number. The server's own words come
// back unchanged in both languages, markup included, so whoever shows them has to treat them as
// plain text.
TEST_F(VornFeedbackServiceTest, ErrorsDescribeThemselvesInEnglishAndTurkish) {
  struct Case {
    VornFeedbackError error;
    std::string_view english;
    std::string_view turkish;
  };
  const std::initializer_list<Case> cases{
      {VornFeedbackError::tooManyScreenshots(5), "You can attach up to 5 screenshots.",
       "En fazla 5 ekran görüntüsü ekleyebilirsiniz."},
      {VornFeedbackError::screenshotTooLarge(5), "Each screenshot must be smaller than 5 MB.",
       "Her ekran görüntüsü en fazla 5 MB olabilir."},
      {VornFeedbackError::serverRejected("<b>Nope</b>"), "<b>Nope</b>", "<b>Nope</b>"},
      {VornFeedbackError::networkFailure("timed out"),
       "Could not reach velmora.app (timed out). You can open the feedback page in your browser instead.",
       "velmora.app adresine ulaşılamadı (timed out). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz."},
      {VornFeedbackError::invalidEndpoint(), "Feedback server address could not be resolved.",
       "Geri bildirim sunucu adresi çözümlenemedi."},
      {VornFeedbackError::invalidEmail(), "Please enter a valid email address.",
       "Lütfen geçerli bir e-posta adresi girin."},
      {VornFeedbackError::messageTooShort(), "Please write a bit more detail (at least 10 characters).",
       "Lütfen en az 10 karakterlik kısa bir açıklama yazın."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.localizedDescription(VornLanguage::en), c.english);
    EXPECT_EQ(c.error.localizedDescription(VornLanguage::tr), c.turkish);
    // what() gives the English text whatever language is shown to the user. The copy into a string
    // supplies the terminating NUL that EXPECT_STREQ needs and a string_view does not promise.
    EXPECT_STREQ(c.error.what(), std::string(c.english).c_str());
  }
}

// Pins the order of the sources: the argument, then the environment variable, then the stored
// setting, then the built-in default. A source that holds just white space counts as absent and
// lets the next one speak.
TEST_F(VornFeedbackServiceTest, BaseAddressComesFromOverrideEnvironmentSettingOrDefault) {
  EXPECT_EQ(VornFeedbackService::resolvedBaseURL(std::nullopt), VornFeedbackService::defaultBaseURL);
  // White space goes first and the closing slash after it; the other way round, the slash would be
  // hidden behind the space and stay.
  EXPECT_EQ(VornFeedbackService::resolvedBaseURL("  https://feedback.test/ \n"), "https://feedback.test");
  // Slashes alone are not blank, so the argument is still chosen and no later source is asked.
  // What remains after stripping is an empty address, which the rule table below expects to be
  // refused.
  EXPECT_EQ(VornFeedbackService::resolvedBaseURL("///"), "");

  // Both closing slashes have to go, not just one. The setting stays in place for the rest of the
  // test, so that the environment variable can be seen to win over it and later to give way to it.
  VornUserDefaults::standard().set(VornFeedbackService::baseURLDefaultsKey, "https://stored.test//");
  EXPECT_EQ(VornFeedbackService::resolvedBaseURL("   "), "https://stored.test");
  ::setenv(VornFeedbackService::baseURLEnvironmentVariable, " https://env.test/", 1);
  EXPECT_EQ(VornFeedbackService::resolvedBaseURL("   "), "https://env.test");
  EXPECT_EQ(VornFeedbackService::resolvedBaseURL("https://override.test"), "https://override.test");
  ::setenv(VornFeedbackService::baseURLEnvironmentVariable, " \t", 1);
  EXPECT_EQ(VornFeedbackService::resolvedBaseURL(std::nullopt), "https://stored.test");
}

// Every road to the service passes one rule: https anywhere, plain http only
// to a loopback address. A refused address opens no page and sends nothing.
TEST_F(VornFeedbackServiceTest, AddressRuleTable) {
  struct Case {
    std::string_view base;
    bool accepted;
  };
  // The scheme is compared without regard to case, and a port or path does no harm. Plain http
  // needs a numeric loopback address, IPv4 or IPv6: the name localhost is refused although it
  // usually leads to the same machine. Text without a scheme, without a host or with a space in
  // the host is refused too.
  for (const Case& c : std::initializer_list<Case>{
           {"https://velmora.app", true},
           {"HTTPS://Feedback.Example.org:8443/base", true},
           {"http://127.0.0.1:8080", true},
           {"http://127.8.9.10", true},
           {"http://[::1]:9000", true},
           {"http://velmora.app", false},
           {"http://localhost:8080", false},
           {"http://192.168.1.10", false},
           {"ftp://velmora.app", false},
           {"file:///etc", false},
           {"javascript:alert(1)", false},
           {"https://", false},
           {"velmora.app", false},
           {"https://exa mple.org", false},
           {"///", false},
       }) {
    SCOPED_TRACE(std::string(c.base));
    // Each address is put through three entry points, the page address, the browser and the
    // prepared submission, which must agree on it.
    const auto url = VornFeedbackService::webFeedbackURL("Sorvik", {"1.0", "1"}, VornFeedbackKind::bug,
                                                         VornLanguage::en, c.base);
    EXPECT_EQ(url.has_value(), c.accepted);
    // openInBrowser() returns an empty optional both when the page was opened and when the address
    // was refused. The return value alone cannot tell these apart, so the calls to the opener are
    // counted.
    int opened = 0;
    EXPECT_EQ(VornFeedbackService::openInBrowser("Sorvik", {"1.0", "1"}, VornFeedbackKind::bug, VornLanguage::en,
                                                 c.base,
                                                 [&](const QUrl&) {
                                                   ++opened;
                                                   return true;
                                                 }),
              std::nullopt);
    EXPECT_EQ(opened, c.accepted ? 1 : 0);
    // Nothing to open it with: the page comes back, for the caller to name.
    EXPECT_EQ(VornFeedbackService::openInBrowser("Sorvik", {"1.0", "1"}, VornFeedbackKind::bug, VornLanguage::en,
                                                 c.base, [](const QUrl&) { return false; }),
              c.accepted ? url : std::nullopt);
    // The rest of the submission is valid, so the address is the one thing that can make prepare()
    // fail here.
    const auto prepared = VornFeedbackService::prepare(validSubmission(std::string(c.base)), "B");
    EXPECT_EQ(std::holds_alternative<VornFeedbackError>(prepared), !c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(std::get<VornFeedbackError>(prepared).kind(), VornFeedbackError::Kind::invalidEndpoint);
    }
  }
  // The rule also holds for an address from the environment.
  ::setenv(VornFeedbackService::baseURLEnvironmentVariable, "http://feedback.example.org", 1);
  // No address is passed, so the one from the environment is used and then judged like an explicit
  // one.
  EXPECT_FALSE(VornFeedbackService::webFeedbackURL("Sorvik", {"1.0", "1"}, VornFeedbackKind::bug,
                                                   VornLanguage::en, std::nullopt));
}

// A redirect may move a submission elsewhere only under the same rule, and
// never from https down to plain http, not even to this machine.
TEST_F(VornFeedbackServiceTest, RedirectRuleTable) {
  struct Case {
    std::string_view from;
    std::string_view to;
    bool allowed;
  };
  // Going from loopback to https, or from one loopback port to another, is allowed. The third row
  // shows that the starting address counts as well: the same kind of loopback target is refused
  // when the chain comes from https.
  for (const Case& c : std::initializer_list<Case>{
           {"https://velmora.app/api/v1/feedback", "https://feedback.velmora.app/api/v2", true},
           {"https://velmora.app/api/v1/feedback", "http://velmora.app/api/v1/feedback", false},
           {"https://velmora.app/api/v1/feedback", "http://127.0.0.1:8080/api", false},
           {"http://127.0.0.1:8080/api", "https://velmora.app/api", true},
           {"http://127.0.0.1:8080/api", "http://127.0.0.1:9090/api", true},
           {"http://127.0.0.1:8080/api", "http://192.0.2.1/api", false},
           {"https://velmora.app/api/v1/feedback", "ftp://velmora.app/api", false},
           {"https://velmora.app/api/v1/feedback", "file:///tmp/x", false},
       }) {
    // The length is passed along with the pointer because a string_view need not end in a NUL.
    EXPECT_EQ(VornFeedbackService::isAllowedRedirect(QUrl(QString::fromUtf8(c.from.data(), c.from.size())),
                                                     QUrl(QString::fromUtf8(c.to.data(), c.to.size()))),
              c.allowed)
        << c.from << " -> " << c.to;
  }
}

// The language picks the path, the base address may end in a slash without doubling it, and the
// build number 212 does not appear in the query.
TEST_F(VornFeedbackServiceTest, FeedbackPageAddressCarriesLanguagePathAndQueryInOrder) {
  const std::string os = VornFeedbackService::currentOSDescription();
  // The system text holds spaces and brackets. In the fully encoded address, Linux 6.1.0 (x86_64)
  // has to read Linux%206.1.0%20%28x86_64%29, so the expected text is encoded the same way.
  const auto encodedOs = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(os)));

  const auto turkish = VornFeedbackService::webFeedbackURL("Sorvik Pro", {"1.4.0", "212"}, VornFeedbackKind::newApp,
                                                           VornLanguage::tr, "https://site.test/");
  ASSERT_TRUE(turkish);
  // Compares the whole address as text, which also fixes the order of the query items: type,
  // source, os, app, version. The app item carries the slug, so Sorvik Pro becomes sorvikpro.
  EXPECT_EQ(turkish->toString(QUrl::FullyEncoded),
            "https://site.test/tr/geri-bildirim?type=new_app&source=desktop_app&os=" + encodedOs +
                "&app=sorvikpro&version=1.4.0");

  const auto brazilian = VornFeedbackService::webFeedbackURL("Sorvik", {"1.0+beta", "1"}, VornFeedbackKind::bug,
                                                             VornLanguage::ptBR, "https://site.test");
  ASSERT_TRUE(brazilian);
  EXPECT_EQ(brazilian->path(), "/pt-BR/feedback");
  // The plus sign has to come back as a plus after encoding and decoding and must not turn into a
  // space.
  EXPECT_EQ(QUrlQuery(*brazilian).queryItemValue("version", QUrl::FullyDecoded), "1.0+beta");

  // An empty slug and an empty version leave their items out.
  const auto bare = VornFeedbackService::webFeedbackURL(" !? -- ", {"", "1"}, VornFeedbackKind::general,
                                                        VornLanguage::de, "https://site.test");
  ASSERT_TRUE(bare);
  const QUrlQuery query(*bare);
  // The names are collected in the order they have in the query, and the list comparison takes
  // that order into account.
  QStringList names;
  for (const auto& item : query.queryItems()) {
    names << item.first;
  }
  EXPECT_EQ(names, QStringList({"type", "source", "os"}));
  EXPECT_EQ(query.queryItemValue("os", QUrl::FullyDecoded).toStdString(), os);
}

// Spaces and punctuation are dropped and the rest is put in lower case, with no limit to ASCII.
TEST_F(VornFeedbackServiceTest, SlugKeepsLettersMarksAndDigitsOfAnyScript) {
  struct Case {
    std::string_view name;
    std::string_view slug;
  };
  // The capital dotted İ becomes two code points in lower case, an i and a combining dot, and both
  // must stay. An e followed by a combining accent also stays as it is and is not joined into one
  // é. A name made of punctuation alone gives an empty slug, which the page address then leaves
  // out.
  for (const Case& c : std::initializer_list<Case>{
           {"Sorvik", "sorvik"},
           {"Disk Cleaner 2", "diskcleaner2"},
           {"Café-Öl", "caféöl"},
           {"İstanbul", "i̇stanbul"},
           {"Ελληνικά App", "ελληνικάapp"},
           {"日本語 ツール", "日本語ツール"},
           {"e\u0301", "e\u0301"},
           {"  ...!  ", ""},
           {"", ""},
       }) {
    EXPECT_EQ(VornFeedbackService::normalizedAppSlug(c.name), c.slug) << c.name;
  }
}

// The display name comes first, then the bundle name, then the name of the running process.
TEST_F(VornFeedbackServiceTest, ApplicationNameFromBundleThenProcess) {
  struct Case {
    nlohmann::json info;
    std::string_view name;
  };
  // A value that is blank or not a string, such as the number 7, is skipped and the next key is
  // tried; a value that is taken gets trimmed. In the last row the process name wins, so the text
  // passed as Fallback is not used there.
  for (const Case& c : std::initializer_list<Case>{
           {{{"CFBundleDisplayName", "  Sorvik Pro \n"}, {"CFBundleName", "Sorvik"}}, "Sorvik Pro"},
           {{{"CFBundleDisplayName", " "}, {"CFBundleName", "Sorvik"}}, "Sorvik"},
           {{{"CFBundleDisplayName", 7}, {"CFBundleName", " Sorvik "}}, "Sorvik"},
           {nlohmann::json::object(), program_invocation_short_name},
       }) {
    VornBundle bundle;
    bundle.infoDictionary = c.info;
    EXPECT_EQ(VornFeedbackService::resolvedCurrentAppName(bundle, "Fallback"), c.name) << c.info.dump();
  }
  // The name the feedback goes under is the one the kit's other services
  // (the credits account's gateway headers and budgets) use: one helper.
  EXPECT_TRUE(&VornFeedbackService::resolvedCurrentAppName == &vorn::resolvedCurrentAppName);
}

// The release is cut to three numbers: a suffix or a fourth number is dropped, and missing numbers
// are filled with 0. So 6.8 becomes 6.8.0, and an empty release becomes 0.0.0.
TEST_F(VornFeedbackServiceTest, OperatingSystemTextFromUname) {
  EXPECT_EQ(VornFeedbackService::osDescription("Linux", "6.1.0-18-amd64", "x86_64"), "Linux 6.1.0 (x86_64)");
  EXPECT_EQ(VornFeedbackService::osDescription("Linux", "6.8", "aarch64"), "Linux 6.8.0 (aarch64)");
  EXPECT_EQ(VornFeedbackService::osDescription("Linux", "5.15.167.4-microsoft", "x86_64"), "Linux 5.15.167 (x86_64)");
  EXPECT_EQ(VornFeedbackService::osDescription("Linux", "", "x86_64"), "Linux 0.0.0 (x86_64)");
  // The release of the machine running the test is not known here, so just the start of the text
  // is compared; rfind with position 0 looks nowhere else.
  EXPECT_EQ(VornFeedbackService::currentOSDescription().rfind("Linux ", 0), 0U);
}

// Compares the body byte by byte. A field with an empty value is left out altogether, line breaks
// inside a message stay as they were, and quotes and line breaks are removed from a file name,
// because they would end the quoted text or the header line.
TEST_F(VornFeedbackServiceTest, MultipartBodyIsExactlyTheWireFormat) {
  const QByteArray body = VornFeedbackService::buildMultipartBody(
      "BOUND", {{"type", "bug"}, {"sender_name", ""}, {"message", "Zeile 1\nsatır 2"}},
      {{"A", "shot \"1\"\r\n.png", "image/png", QByteArray("\x89PNG\r\n\0x", 8)}, {"B", "b.jpg", "image/jpeg", "JJ"}});
  // Built from separate pieces because the image data contains a NUL byte. That piece needs the
  // explicit length 8; the text around it has no NUL and needs none.
  const QByteArray expected = QByteArray(
      "--BOUND\r\n"
      "Content-Disposition: form-data; name=\"type\"\r\n\r\n"
      "bug\r\n"
      "--BOUND\r\n"
      "Content-Disposition: form-data; name=\"message\"\r\n\r\n"
      "Zeile 1\nsat\xC4\xB1r 2\r\n"
      "--BOUND\r\n"
      "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"shot 1.png\"\r\n"
      "Content-Type: image/png\r\n\r\n") +
      QByteArray("\x89PNG\r\n\0x", 8) +
      QByteArray(
          "\r\n"
          "--BOUND\r\n"
          "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"b.jpg\"\r\n"
          "Content-Type: image/jpeg\r\n\r\n"
          "JJ\r\n"
          "--BOUND--\r\n");
  // QByteArray compares the full length, so bytes behind the NUL count as well.
  EXPECT_EQ(body, expected);
  // With no fields and no files, the closing boundary line is all that is left.
  EXPECT_EQ(VornFeedbackService::buildMultipartBody("X", {}, {}), QByteArray("--X--\r\n"));
}

// Each row changes a valid submission and names the error that prepare() must report, or none if
// it must succeed. Rows with two faults fix which check speaks first: the e-mail before the
// message, the number of screenshots before their size, the message before the address.
TEST_F(VornFeedbackServiceTest, ChecksRunInOrderBeforeAnythingIsSent) {
  struct Case {
    std::string name;
    std::function<void(VornFeedbackSubmission&)> change;
    std::optional<VornFeedbackError::Kind> failure;
  };
  // The limits are tried on both sides. The message is counted after trimming, so nine digits
  // between white space are too short and ten digits pass. A screenshot may have exactly 5 × 1024
  // × 1024 = 5,242,880 bytes; one byte more fails, even when it is the second screenshot and the
  // first is small.
  const std::vector<Case> cases{
      {"five-character e-mail passes", [](auto& s) { s.email = " a@b.c "; }, std::nullopt},
      {"four characters fail first", [](auto& s) { s.email = "a@bc"; s.message = "short"; },
       VornFeedbackError::Kind::invalidEmail},
      {"no dot", [](auto& s) { s.email = "ada@example"; }, VornFeedbackError::Kind::invalidEmail},
      {"no at sign", [](auto& s) { s.email = "ada.example.org"; }, VornFeedbackError::Kind::invalidEmail},
      {"empty e-mail", [](auto& s) { s.email = ""; }, VornFeedbackError::Kind::invalidEmail},
      {"nine characters", [](auto& s) { s.message = "  123456789\n"; }, VornFeedbackError::Kind::messageTooShort},
      {"ten characters", [](auto& s) { s.message = "1234567890"; }, std::nullopt},
      {"ten user-perceived characters", [](auto& s) { s.message = "çğıöşüÇĞİÖ"; }, std::nullopt},
      {"six screenshots fail before sizes",
       [](auto& s) { s.screenshots = std::vector<VornFeedbackScreenshot>(6, screenshot("a.png", 6'000'000)); },
       VornFeedbackError::Kind::tooManyScreenshots},
      {"exactly 5 MiB passes", [](auto& s) { s.screenshots = {screenshot("a.png", 5'242'880)}; }, std::nullopt},
      {"one byte more fails",
       [](auto& s) { s.screenshots = {screenshot("a.png", 10), screenshot("b.png", 5'242'881)}; },
       VornFeedbackError::Kind::screenshotTooLarge},
      {"endpoint last", [](auto& s) { s.baseURL = "ftp://x.test"; s.message = "short"; },
       VornFeedbackError::Kind::messageTooShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each row, so that a change made by one row cannot reach the next.
    VornFeedbackSubmission submission = validSubmission("https://site.test");
    c.change(submission);
    const auto prepared = VornFeedbackService::prepare(submission, "B");
    if (c.failure) {
      ASSERT_TRUE(std::holds_alternative<VornFeedbackError>(prepared));
      EXPECT_EQ(std::get<VornFeedbackError>(prepared).kind(), *c.failure);
    } else {
      EXPECT_TRUE(std::holds_alternative<VornFeedbackService::PreparedSubmission>(prepared));
    }
  }
  const auto tooLarge = VornFeedbackService::prepare(
      [] {
        auto s = validSubmission("https://site.test");
        s.screenshots = {screenshot("a.png", 5'242'881)};
        return s;
      }(),
      "B");
  // The error carries the limit in megabytes and not in bytes, since this number goes into the
  // text shown to the user.
  EXPECT_EQ(std::get<VornFeedbackError>(tooLarge).number(), 5);
}

// Uses awkward values to show what prepare() replaces, trims or passes on. The kind is newApp, for
// which the slug field holds new_app and not a slug made from the app's name.
TEST_F(VornFeedbackServiceTest, PreparedRequestCarriesElevenFieldsAndHeaders) {
  VornFeedbackSubmission submission = validSubmission("https://site.test/");
  // Two letters remain after trimming, and that is not accepted as a subject. The expected field
  // holds the app's name and the title of the kind in the chosen language instead.
  submission.subject = " ab ";
  submission.senderName = "  ";
  submission.kind = VornFeedbackKind::newApp;
  submission.language = VornLanguage::tr;
  // The line break and the control character at the end stay in the program_name field, where they
  // are part of the form data. They must vanish from the User-Agent, where a line break would
  // start a new header.
  submission.appName = "Sorvik\r\nX-Injected: 1\x7f";
  const auto prepared = VornFeedbackService::prepare(submission, "VornFeedback-B");
  ASSERT_TRUE(std::holds_alternative<VornFeedbackService::PreparedSubmission>(prepared));
  const auto& ready = std::get<VornFeedbackService::PreparedSubmission>(prepared);
  const std::vector<VornFeedbackField> expected{
      {"type", "new_app"},
      {"program_slug", "new_app"},
      {"program_name", submission.appName},
      {"email", "ada@example.org"},
      {"sender_name", ""},
      {"subject", submission.appName + " — Yeni Program Fikri"},
      {"message", "The scan stops at 40 percent."},
      {"app_version", "1.4.0"},
      {"os_info", VornFeedbackService::currentOSDescription()},
      {"locale", "tr"},
      {"source", "desktop_app"},
  };
  // The field list keeps sender_name although it is empty; the multipart builder is what leaves it
  // out, as the check on the body below shows.
  EXPECT_EQ(ready.fields, expected);
  EXPECT_EQ(ready.body, VornFeedbackService::buildMultipartBody("VornFeedback-B", expected, {}));
  EXPECT_FALSE(ready.body.contains("sender_name"));
  EXPECT_EQ(ready.request.method, "POST");
  EXPECT_EQ(ready.request.url, "https://site.test/api/v1/feedback");
  EXPECT_EQ(ready.request.timeout, std::chrono::milliseconds(25'000));
  EXPECT_FALSE(ready.request.followsHttpsRedirects);  // each redirect is judged by the rule
  // Control characters of the name never reach the header.
  const std::vector<std::pair<std::string, std::string>> headers{
      {"Content-Type", "multipart/form-data; boundary=VornFeedback-B"},
      {"Accept", "application/json"},
      {"User-Agent", "Velmora/SorvikX-Injected: 1 VornKit"}};
  // The headers are held as a list of pairs, so their order is compared too.
  EXPECT_EQ(ready.request.headers, headers);
  EXPECT_EQ(VornFeedbackService::userAgent("Sorvik"), "Velmora/Sorvik VornKit");
  // The last character is a control character that takes two bytes in UTF-8. It has to go while
  // the ö, which also takes two bytes, stays, so the filter must work on characters and not on
  // single bytes.
  EXPECT_EQ(VornFeedbackService::userAgent("Sör\tvik\u0085"), "Velmora/Sörvik VornKit");
}

TEST_F(VornFeedbackServiceTest, ResponseTable) {
  // A row describes either a receipt or a rejection. The rejection text is read when the receipt
  // is empty and otherwise ignored.
  struct Case {
    std::string name;
    int status;
    QByteArray body;
    std::optional<VornFeedbackReceipt> receipt;
    std::string rejection;
  };
  const std::string thanks = "Thank you! Your feedback has been received.";
  // In a success each field falls back by itself: a missing or mistyped one gets the default code,
  // the number of screenshots sent or the thank-you text. A count of 1.5 is mistyped as well and
  // gives 2. An empty message is kept in a success, but in a rejection it gives way to the status,
  // as in HTTP 422.
  const std::vector<Case> cases{
      {"empty 2xx", 204, "", VornFeedbackReceipt{"VORN-FB-OK", 2, thanks}, {}},
      {"not JSON", 200, "<html>ok</html>", VornFeedbackReceipt{"VORN-FB-OK", 2, thanks}, {}},
      {"JSON array", 201, "[1,2]", VornFeedbackReceipt{"VORN-FB-OK", 2, thanks}, {}},
      {"full reply", 200, R"({"reference_code":"FB-77","attachments_count":1,"message":""})",
       VornFeedbackReceipt{"FB-77", 1, ""}, {}},
      {"mistyped fields", 200, R"({"reference_code":7,"attachments_count":"1","message":null})",
       VornFeedbackReceipt{"VORN-FB-OK", 2, thanks}, {}},
      {"fractional count", 200, R"({"attachments_count":1.5})", VornFeedbackReceipt{"VORN-FB-OK", 2, thanks}, {}},
      {"4xx with message", 422, R"({"message":"Spam detected"})", std::nullopt, "Spam detected"},
      {"4xx with empty message", 422, R"({"message":""})", std::nullopt, "HTTP 422"},
      {"5xx without JSON", 503, "Service Unavailable", std::nullopt, "HTTP 503"},
      {"3xx is no success", 304, "", std::nullopt, "HTTP 304"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 2 is the number of screenshots sent, which the receipt reports when the reply names no
    // usable count.
    const VornFeedbackResult result = VornFeedbackService::interpretResponse(c.status, c.body, 2, VornLanguage::en);
    if (c.receipt) {
      ASSERT_TRUE(std::holds_alternative<VornFeedbackReceipt>(result));
      EXPECT_EQ(std::get<VornFeedbackReceipt>(result), *c.receipt);
    } else {
      ASSERT_TRUE(std::holds_alternative<VornFeedbackError>(result));
      EXPECT_EQ(std::get<VornFeedbackError>(result), VornFeedbackError::serverRejected(c.rejection));
    }
  }
  // The default thank-you text follows the language of the submission; the count of 0 has no part
  // in this check.
  const auto turkish = VornFeedbackService::interpretResponse(200, "", 0, VornLanguage::tr);
  EXPECT_EQ(std::get<VornFeedbackReceipt>(turkish).message, "Teşekkürler! Geri bildiriminiz bize ulaştı.");
}

// Sends one submission over a real connection and checks both ends: the receipt made from the
// reply, and the request as the server saw it.
TEST_F(VornFeedbackServiceTest, SubmitsToLoopbackServerAndReadsReceipt) {
  LoopbackHttpServer server({200, R"({"reference_code":"FB-1","attachments_count":1,"message":"Got it"})", {}});
  ASSERT_TRUE(server.isListening());
  VornFeedbackSubmission submission = validSubmission(server.baseURL());
  submission.screenshots = {screenshot("shot.png", 1000)};
  const auto result = submitAndWait(submission);
  ASSERT_TRUE(result);
  ASSERT_TRUE(std::holds_alternative<VornFeedbackReceipt>(*result));
  EXPECT_EQ(std::get<VornFeedbackReceipt>(*result), (VornFeedbackReceipt{"FB-1", 1, "Got it"}));

  // Has to stop the test on failure, because front() on an empty list is undefined.
  ASSERT_EQ(server.requests().size(), 1U);
  const auto& request = server.requests().front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/api/v1/feedback");
  EXPECT_EQ(request.headers.value("accept"), "application/json");
  EXPECT_EQ(request.headers.value("user-agent"), "Velmora/Sorvik VornKit");
  const QByteArray contentType = request.headers.value("content-type");
  ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary=VornFeedback-"));
  // The boundary is made anew inside submit(), so the test cannot know it beforehand and cuts it
  // out of the header.
  const QByteArray boundary = contentType.mid(QByteArray("multipart/form-data; boundary=").size());
  // The boundary is "VornFeedback-" and an upper-case UUID.
  EXPECT_EQ(boundary.size(), 13 + 36);
  // Puts everything in upper case and then restores the prefix. The result equals the original
  // just when the part behind the prefix had no lower-case letters.
  EXPECT_EQ(boundary, boundary.toUpper().replace("VORNFEEDBACK-", "VornFeedback-"));
  // With the same submission and the boundary read from the request, prepare() must build the same
  // bytes that went over the wire.
  const auto prepared = VornFeedbackService::prepare(submission, boundary.toStdString());
  EXPECT_EQ(request.body, std::get<VornFeedbackService::PreparedSubmission>(prepared).body);
}

TEST_F(VornFeedbackServiceTest, SubmitReportsEmptySuccessRejectionAndRefusals) {
  {
    // A success with an empty body still gives a receipt, with the default code and a count of 0,
    // as no screenshot was sent.
    LoopbackHttpServer server({200, "", {}});
    const auto result = submitAndWait(validSubmission(server.baseURL()));
    ASSERT_TRUE(result);
    EXPECT_EQ(std::get<VornFeedbackReceipt>(*result).referenceCode, "VORN-FB-OK");
    EXPECT_EQ(std::get<VornFeedbackReceipt>(*result).attachmentsCount, 0);
  }
  {
    LoopbackHttpServer server({400, R"({"message":"Invalid email domain"})", {}});
    const auto result = submitAndWait(validSubmission(server.baseURL()));
    ASSERT_TRUE(result);
    EXPECT_EQ(std::get<VornFeedbackError>(*result), VornFeedbackError::serverRejected("Invalid email domain"));
  }
  {
    LoopbackHttpServer server({500, "", {}});
    const auto result = submitAndWait(validSubmission(server.baseURL()));
    EXPECT_EQ(std::get<VornFeedbackError>(*result), VornFeedbackError::serverRejected("HTTP 500"));
  }
  {
    // Plain http to another host is refused before anything is sent.
    LoopbackHttpServer server({200, "", {}});
    // The port belongs to a server that is really listening, so an address that slipped through
    // would show up in its request list. The name localhost is what the rule refuses.
    const auto result = submitAndWait(validSubmission("http://localhost:" + std::to_string(server.port())));
    ASSERT_TRUE(result);
    EXPECT_EQ(std::get<VornFeedbackError>(*result).kind(), VornFeedbackError::Kind::invalidEndpoint);
    EXPECT_TRUE(server.requests().empty());
  }
  {
    // A redirect to plain http elsewhere is not followed.
    LoopbackHttpServer target({200, "", {}});
    LoopbackHttpServer server({307, "", {{"Location", "http://192.0.2.1:9/api/v1/feedback"}}});
    const auto result = submitAndWait(validSubmission(server.baseURL()));
    ASSERT_TRUE(result);
    ASSERT_TRUE(std::holds_alternative<VornFeedbackError>(*result));
    // The refusal is reported as a network failure, although the address the user chose was fine
    // and the server did answer. The single request below is the first POST.
    EXPECT_EQ(std::get<VornFeedbackError>(*result),
              VornFeedbackError::networkFailure("redirect to a refused address"));
    EXPECT_EQ(server.requests().size(), 1U);
  }
  {
    // A redirect that passes the rule is followed.
    LoopbackHttpServer target({200, R"({"reference_code":"MOVED"})", {}});
    // The target has to be started before this server, because its port is part of the Location
    // header.
    LoopbackHttpServer server({308, "", {{"Location", QByteArray::fromStdString(target.baseURL() + "/api/v2")}}});
    const auto result = submitAndWait(validSubmission(server.baseURL()));
    ASSERT_TRUE(result);
    ASSERT_TRUE(std::holds_alternative<VornFeedbackReceipt>(*result));
    EXPECT_EQ(std::get<VornFeedbackReceipt>(*result).referenceCode, "MOVED");
    ASSERT_EQ(target.requests().size(), 1U);
    EXPECT_EQ(target.requests().front().target, "/api/v2");
  }
}

// A redirect is followed by the service itself, so that each target is
// judged by the rule: 307 and 308 send the same POST again; 303, and 301 or
// 302 after a POST, go on as a GET without the form; a chain longer than
// five redirects fails.
TEST_F(VornFeedbackServiceTest, RedirectsKeepOrDropTheFormByTheirStatus) {
  struct Case {
    int status;
    QByteArray method;
    bool carriesForm;
  };
  // One row for each status that is followed. The target answers with its own code, so a receipt
  // that says MOVED proves that the second request reached it.
  for (const Case& c : {Case{307, "POST", true}, Case{308, "POST", true}, Case{303, "GET", false},
                        Case{302, "GET", false}, Case{301, "GET", false}}) {
    SCOPED_TRACE(c.status);
    LoopbackHttpServer target({200, R"({"reference_code":"MOVED"})", {}});
    LoopbackHttpServer server(
        {c.status, "", {{"Location", QByteArray::fromStdString(target.baseURL() + "/api/v2?x=1")}}});
    const auto result = submitAndWait(validSubmission(server.baseURL()));
    ASSERT_TRUE(result);
    ASSERT_TRUE(std::holds_alternative<VornFeedbackReceipt>(*result));
    EXPECT_EQ(std::get<VornFeedbackReceipt>(*result).referenceCode, "MOVED");
    ASSERT_EQ(target.requests().size(), 1U);
    const auto& moved = target.requests().front();
    EXPECT_EQ(moved.method, c.method);
    // The query of the Location address must survive the move.
    EXPECT_EQ(moved.target, "/api/v2?x=1");
    // Looks for the name of one form field in the body, which is enough to tell a POST sent again
    // from a GET without the form.
    EXPECT_EQ(moved.body.contains("name=\"email\""), c.carriesForm);
  }
  {
    // A relative address is taken from the one that answered.
    LoopbackHttpServer server({308, "", {{"Location", "/api/v3"}}});
    const auto result = submitAndWait(validSubmission(server.baseURL()));
    ASSERT_TRUE(result);
    // Guards the access to the second request in the next line.
    ASSERT_GE(server.requests().size(), 2U);
    EXPECT_EQ(server.requests()[1].target, "/api/v3");
    // The server answers every request with the redirect: the chain ends.
    EXPECT_EQ(std::get<VornFeedbackError>(*result), VornFeedbackError::networkFailure("too many redirects"));
    // The first request and the five redirects that were followed make six. The sixth answer is a
    // redirect again, and it ends the chain with the error above.
    EXPECT_EQ(server.requests().size(), 6U);
  }
}

// Whatever the status, a refusal the server sent is reported as the
// server's own word (its message, else the status), never as a failure to
// reach it: Qt files some statuses (401, 407) under errors of its own.
TEST_F(VornFeedbackServiceTest, SubmitReportsEveryRefusalAsTheServerSaidIt) {
  struct Case {
    int status;
    QByteArray body;
    std::string expected;
  };
  // Covers refusals with a message and refusals without one, and 407 in both forms. Where the body
  // is empty, the text is made from the status, as in HTTP 404.
  const Case cases[] = {
      {401, R"({"message":"Sign in first"})", "Sign in first"},
      {403, R"({"message":"Blocked"})", "Blocked"},
      {404, "", "HTTP 404"},
      {407, R"({"message":"Proxy login needed"})", "Proxy login needed"},
      {407, "", "HTTP 407"},
      {413, R"({"message":"Too large"})", "Too large"},
      {429, R"({"message":"Slow down"})", "Slow down"},
      {503, "", "HTTP 503"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    LoopbackHttpServer server({c.status, c.body, {}});
    const auto result = submitAndWait(validSubmission(server.baseURL()));
    ASSERT_TRUE(result);
    ASSERT_TRUE(std::holds_alternative<VornFeedbackError>(*result));
    // The error's own text is printed on failure, so that a wrong kind of error can be recognised
    // from the test output.
    EXPECT_EQ(std::get<VornFeedbackError>(*result), VornFeedbackError::serverRejected(c.expected))
        << std::get<VornFeedbackError>(*result).localizedDescription(VornLanguage::en);
  }
}

TEST_F(VornFeedbackServiceTest, SubmitReportsADroppedConnectionAsNetworkFailure) {
  // Relies on status 0 making the server drop the connection without an answer, so there is no
  // HTTP status to report.
  LoopbackHttpServer server({0, {}, {}});
  const auto result = submitAndWait(validSubmission(server.baseURL()));
  ASSERT_TRUE(result);
  ASSERT_TRUE(std::holds_alternative<VornFeedbackError>(*result));
  const auto& error = std::get<VornFeedbackError>(*result);
  EXPECT_EQ(error.kind(), VornFeedbackError::Kind::networkFailure);
  // The text comes from the network layer and may differ between systems, so it is just required
  // to be present.
  EXPECT_FALSE(error.text().empty());
  // Qt's HTTP stack itself sends a request again when the connection drops
  // before any answer; the service adds no retries of its own.
  EXPECT_GE(server.requests().size(), 1U);
}

TEST_F(VornFeedbackServiceTest, ScreenshotFromClipboardDataIsPng) {
  // Width and height differ, so that swapped dimensions would be noticed.
  QImage image(4, 3, QImage::Format_ARGB32);
  image.fill(QColor(10, 200, 30));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "PNG"));

  QMimeData withPng;
  withPng.setData("image/png", png);
  // Offers a different picture, 1 × 1 pixel, next to the PNG bytes. If the service took this one,
  // the comparison with the original bytes below would fail.
  withPng.setImageData(QImage(1, 1, QImage::Format_ARGB32));
  const auto taken = VornFeedbackService::screenshotFromMimeData(withPng);
  ASSERT_TRUE(taken);
  // PNG bytes on the clipboard are passed on unchanged and are not decoded and encoded again.
  EXPECT_EQ(taken->data, png);
  EXPECT_EQ(taken->mimeType, "image/png");
  EXPECT_EQ(taken->filename.rfind("clipboard-", 0), 0U);
  EXPECT_TRUE(taken->filename.ends_with(".png"));
  // A UUID written with hyphens and without braces has 36 characters.
  EXPECT_EQ(taken->id.size(), 36U);

  // With just a picture and no PNG bytes, the service has to encode it itself. PNG loses nothing,
  // so the size and the colour of a pixel can be compared exactly.
  QMimeData withImage;
  withImage.setImageData(image);
  const auto encoded = VornFeedbackService::screenshotFromMimeData(withImage);
  ASSERT_TRUE(encoded);
  const QImage decoded = QImage::fromData(encoded->data, "PNG");
  EXPECT_EQ(decoded.size(), QSize(4, 3));
  EXPECT_EQ(decoded.pixelColor(2, 1), QColor(10, 200, 30));

  // Neither plain text nor TIFF data that cannot be decoded gives a screenshot; the result is
  // empty and no error is thrown.
  QMimeData text;
  text.setText("not an image");
  EXPECT_FALSE(VornFeedbackService::screenshotFromMimeData(text));
  QMimeData brokenTiff;
  brokenTiff.setData("image/tiff", "II*\0garbage");
  EXPECT_FALSE(VornFeedbackService::screenshotFromMimeData(brokenTiff));
}

// Screenshot tools of some desktops offer only TIFF; decoding it needs Qt's
// TIFF plugin (Debian: qt6-image-formats-plugins, in scripts/install-deps).
TEST_F(VornFeedbackServiceTest, ScreenshotFromClipboardTiffIsPng) {
  // Checked first and made fatal, so that a missing plugin is named as the cause instead of
  // appearing as a failed conversion further down.
  ASSERT_TRUE(QImageReader::supportedImageFormats().contains("tiff"))
      << "no TIFF reader for Qt: install qt6-image-formats-plugins (scripts/install-deps)";
  QMimeData withTiff;
  withTiff.setData("image/tiff", twoByTwoTiff());
  const auto taken = VornFeedbackService::screenshotFromMimeData(withTiff);
  ASSERT_TRUE(taken) << "the TIFF on the clipboard was not taken";
  EXPECT_EQ(taken->mimeType, "image/png");
  EXPECT_TRUE(taken->filename.ends_with(".png"));
  const QImage decoded = QImage::fromData(taken->data, "PNG");
  // Stops the test if the size is wrong, because the pixel checks below would then read outside
  // the picture.
  ASSERT_EQ(decoded.size(), QSize(2, 2));
  // The four colours differ and the column comes first in pixelColor(), so mixed-up channels,
  // swapped axes or a picture turned upside down would each fail a check.
  EXPECT_EQ(decoded.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(decoded.pixelColor(1, 0), QColor(0, 255, 0));
  EXPECT_EQ(decoded.pixelColor(0, 1), QColor(0, 0, 255));
  EXPECT_EQ(decoded.pixelColor(1, 1), QColor(255, 255, 255));
}

}  // namespace
}  // namespace vorn
