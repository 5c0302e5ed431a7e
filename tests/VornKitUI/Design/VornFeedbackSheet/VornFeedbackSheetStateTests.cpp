#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheetState.h"

#include "VornKitUI/Design/VornFeedbackSheet/FeedbackSheetDoubles.h"
#include "VornKitUI/Design/VornFeedbackSheet/InterfaceLanguageScope.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QTimer>

#include <sys/stat.h>

#include <memory>
#include <ostream>

namespace vorn {
namespace VornFeedbackService {

void PrintTo(const OversizedPicture& picture, std::ostream* out) {
  *out << picture.width << " x " << picture.height << ", " << picture.megabytes << " MiB of " << picture.limitMegabytes;
}

}  // namespace VornFeedbackService

namespace {

using feedbackSheetTest::FakeOutside;
using feedbackSheetTest::InterfaceLanguageScope;
using feedbackSheetTest::readFile;
using feedbackSheetTest::screenshotOfSize;

constexpr int64_t limit = VornFeedbackService::maxScreenshotBytes;

class VornFeedbackSheetStateTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::offscreenApplication(); }

  std::unique_ptr<VornFeedbackSheetState> make(VornLanguage language = VornLanguage::en) {
    return std::make_unique<VornFeedbackSheetState>(
        VornFeedbackSheetContext{"Sorvik", VornAppVersion{"2.1.0", "310"}, language, std::nullopt}, outside.services());
  }

  void attach(VornFeedbackSheetState& state, int count) {
    for (int index = 0; index < count; ++index) {
      outside.clipboard = screenshotOfSize(100, "pasted-" + std::to_string(index));
      state.pasteFromClipboard();
    }
    outside.clipboard.reset();
  }

  FakeOutside outside;
  InterfaceLanguageScope english_{VornLanguage::en};
};

TEST_F(VornFeedbackSheetStateTest, FreshFormAndAttachmentNames) {
  const auto state = make();
  EXPECT_EQ(state->kind(), VornFeedbackKind::feature);
  EXPECT_TRUE(state->email().empty());
  EXPECT_TRUE(state->screenshots().empty());
  EXPECT_FALSE(state->isSubmitting());
  EXPECT_FALSE(state->errorMessage());
  EXPECT_FALSE(state->statusHint());
  EXPECT_FALSE(state->receipt());

  // An attachment goes under its file's name with the extension of what it
  // is sent as, whatever the name said.
  struct Case {
    const char* path;
    const char* mime;
    const char* name;
  };
  const Case cases[] = {{"/a/shot.JPG", "image/jpeg", "shot.JPG"},   {"b.jpeg", "image/jpeg", "b.jpeg"},
                        {"c.WebP", "image/png", "c.png"},            {"d.gif", "image/png", "d.png"},
                        {"e.PNG", "image/png", "e.PNG"},             {"f.png", "image/jpeg", "f.jpg"},
                        {"no-extension", "image/png", "no-extension.png"}, {"dir.jpg/file", "image/jpeg", "file.jpg"},
                        {"/a/two.dots.jpg.png", "image/jpeg", "two.dots.jpg.jpg"}};
  for (const Case& each : cases) {
    EXPECT_EQ(VornFeedbackSheetState::attachmentName(each.path, each.mime), each.name) << each.path;
  }
}

TEST_F(VornFeedbackSheetStateTest, PasteRulesAndHints) {
  const auto state = make(VornLanguage::tr);
  state->pasteFromClipboard();
  EXPECT_EQ(state->statusHint(),
            "Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a tıklayın.");
  EXPECT_FALSE(state->errorMessage()) << "an empty clipboard is no error";

  outside.clipboard = screenshotOfSize(limit + 1);
  state->pasteFromClipboard();
  EXPECT_EQ(state->errorMessage(), "Each screenshot must be smaller than 5 MB.") << "the interface language's text";
  EXPECT_TRUE(state->screenshots().empty());

  outside.clipboard = screenshotOfSize(limit);
  state->pasteFromClipboard();
  EXPECT_FALSE(state->errorMessage()) << "cleared at the start of each paste";
  ASSERT_EQ(state->screenshots().size(), 1U) << "exactly the limit is accepted";
  EXPECT_EQ(state->statusHint(), "Panodaki ekran görüntüsü eklendi.");

  attach(*state, 4);
  const int readsBefore = outside.clipboardReads;
  outside.clipboard = screenshotOfSize(10);
  state->pasteFromClipboard();
  EXPECT_EQ(outside.clipboardReads, readsBefore) << "five attached: the clipboard is not read";
  EXPECT_EQ(state->errorMessage(), "You can attach up to 5 screenshots.");
  EXPECT_EQ(state->screenshots().size(), 5U);
}

TEST_F(VornFeedbackSheetStateTest, PickedFilesJoinInOrderUpToFive) {
  const auto state = make();
  attach(*state, 3);
  const auto hint = state->statusHint();
  outside.pickedFiles = {readFile("/p/one.JPG", 10, "image/jpeg"), readFile("/p/two.webp", 20),
                         readFile("/p/three.png", 30), readFile("/p/four.png", 40)};
  state->pickScreenshotsFromDisk(nullptr);
  ASSERT_EQ(state->screenshots().size(), 5U);
  EXPECT_EQ(state->screenshots()[3].filename, "one.JPG");
  EXPECT_EQ(state->screenshots()[3].mimeType, "image/jpeg");
  EXPECT_EQ(state->screenshots()[4].filename, "two.png") << "sent as the PNG the reader wrote";
  EXPECT_EQ(state->screenshots()[4].mimeType, "image/png");
  EXPECT_NE(state->screenshots()[3].id, state->screenshots()[4].id);
  EXPECT_EQ(state->errorMessage(), "You can attach up to 5 screenshots.");
  EXPECT_EQ(state->statusHint(), hint) << "picking never changes the hint";

  const auto fresh = make();
  outside.pickedFiles = {{"/p/huge.png", VornPickedImageFile::Status::tooLarge, {}, {}},
                         {"/p/gone.png", VornPickedImageFile::Status::unreadable, {}, {}},
                         readFile("/p/empty.png", 0),
                         readFile("/p/limit.gif", limit),
                         readFile("/p/over.gif", limit + 1)};
  fresh->pickScreenshotsFromDisk(nullptr);
  ASSERT_EQ(fresh->screenshots().size(), 1U) << "the valid file still joins";
  EXPECT_EQ(fresh->screenshots()[0].filename, "limit.png");
  EXPECT_EQ(fresh->errorMessage(), "Each screenshot must be smaller than 5 MB.");
  EXPECT_FALSE(fresh->statusHint());

  // A cancelled dialog changes nothing but the error it clears.
  outside.pickedFiles.clear();
  fresh->pickScreenshotsFromDisk(nullptr);
  EXPECT_EQ(fresh->screenshots().size(), 1U);
  EXPECT_FALSE(fresh->errorMessage());

  fresh->removeScreenshot(fresh->screenshots()[0].id);
  EXPECT_TRUE(fresh->screenshots().empty());
}

TEST_F(VornFeedbackSheetStateTest, SubmitSendsASnapshotAndEndsInAReceipt) {
  const auto state = make(VornLanguage::tr);
  state->setKind(VornFeedbackKind::bug);
  state->setEmail(" a@b.co ");
  state->setSubject("Crash");
  state->setMessage("It crashes when I scan.");
  attach(*state, 1);
  state->submitFeedback();
  EXPECT_TRUE(state->isSubmitting());
  ASSERT_EQ(outside.submissions.size(), 1U);
  const VornFeedbackSubmission& sent = outside.submissions[0];
  EXPECT_EQ(sent.appName, "Sorvik");
  EXPECT_EQ(sent.version.shortVersion, "2.1.0");
  EXPECT_EQ(sent.kind, VornFeedbackKind::bug);
  EXPECT_EQ(sent.email, " a@b.co ") << "sent as typed; the service checks";
  EXPECT_EQ(sent.language, VornLanguage::tr);
  EXPECT_EQ(sent.screenshots.size(), 1U);

  // Edits while the upload runs do not reach it, and stay in the form.
  state->setMessage("changed meanwhile");
  EXPECT_EQ(outside.submissions[0].message, "It crashes when I scan.");
  outside.finishUpload(VornFeedbackReceipt{"VORN-FB-42", 1, "Teşekkürler!"});
  EXPECT_FALSE(state->isSubmitting());
  ASSERT_TRUE(state->receipt());
  EXPECT_EQ(state->receipt()->referenceCode, "VORN-FB-42");

  state->sendAnotherNote();
  EXPECT_FALSE(state->receipt());
  EXPECT_TRUE(state->subject().empty());
  EXPECT_TRUE(state->message().empty());
  EXPECT_TRUE(state->screenshots().empty());
  EXPECT_EQ(state->kind(), VornFeedbackKind::bug);
  EXPECT_EQ(state->email(), " a@b.co ");
  EXPECT_EQ(state->statusHint(), "Panodaki ekran görüntüsü eklendi.") << "the hint stays";
}

TEST_F(VornFeedbackSheetStateTest, FailedSubmitKeepsTheFormAndSpeaksTheInterfaceLanguage) {
  const InterfaceLanguageScope turkish(VornLanguage::tr);
  const auto state = make(VornLanguage::en);
  state->setMessage("Long enough message");
  state->submitFeedback();
  outside.finishUpload(VornFeedbackError::invalidEmail());
  EXPECT_FALSE(state->isSubmitting());
  EXPECT_FALSE(state->receipt());
  EXPECT_EQ(state->errorMessage(), "Lütfen geçerli bir e-posta adresi girin.");
  EXPECT_EQ(state->message(), "Long enough message");

  // The next submit clears the error first.
  state->submitFeedback();
  EXPECT_FALSE(state->errorMessage());
}

TEST_F(VornFeedbackSheetStateTest, AnUploadThatOutlivesTheSheetTouchesNothing) {
  auto state = make();
  int changes = 0;
  QObject::connect(state.get(), &VornFeedbackSheetState::changed, [&changes] { ++changes; });
  state->submitFeedback();
  state.reset();  // the sheet is closed while the upload runs
  changes = 0;
  outside.finishUpload(VornFeedbackReceipt{"LATE", 0, "late"});  // no use of the freed state (ASan)
  EXPECT_EQ(changes, 0);

  // The same for a picker that answers after the sheet is gone.
  VornFeedbackSheetServices services = outside.services();
  std::function<void(std::vector<std::string>)> answer;
  services.pickImageFiles = [&answer](QWidget*, std::function<void(std::vector<std::string>)> chosen) {
    answer = std::move(chosen);
  };
  auto late = std::make_unique<VornFeedbackSheetState>(VornFeedbackSheetContext{"Sorvik", {}, VornLanguage::en, {}},
                                                       services);
  late->pickScreenshotsFromDisk(nullptr);
  late.reset();
  outside.pickedFiles = {readFile("/p/a.png", 5)};
  answer({"/p/a.png"});
}

TEST_F(VornFeedbackSheetStateTest, TheClipboardRoadTakesTiffAsPng) {
  // A TIFF-only clipboard, as some screenshot tools fill it, through the
  // desktop's clipboard and the service's conversion, which runs on a
  // worker: the picture joins when it is done, not during the click.
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray tiff;
  QBuffer buffer(&tiff);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "TIFF")) << "Qt's TIFF plugin (qt6-image-formats-plugins) is missing";
  auto* mime = new QMimeData;
  mime->setData("image/tiff", tiff);
  QGuiApplication::clipboard()->setMimeData(mime);

  VornFeedbackSheetServices services = outside.services();
  services.readClipboard = VornFeedbackSheetServices::system().readClipboard;
  VornFeedbackSheetState state(VornFeedbackSheetContext{"Sorvik", {}, VornLanguage::en, {}}, services);
  state.pasteFromClipboard();
  QGuiApplication::clipboard()->clear();
  EXPECT_TRUE(state.screenshots().empty()) << "the picture was converted on the GUI thread";
  QEventLoop loop;
  QObject::connect(&state, &VornFeedbackSheetState::changed, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  if (state.screenshots().empty()) {
    loop.exec();
  }
  ASSERT_EQ(state.screenshots().size(), 1U);
  EXPECT_EQ(state.statusHint(), "Screenshot pasted from clipboard.");
  EXPECT_EQ(state.screenshots()[0].mimeType, "image/png");
  EXPECT_TRUE(state.screenshots()[0].data.startsWith("\x89PNG"));
  EXPECT_EQ(QImage::fromData(state.screenshots()[0].data).size(), QSize(3, 2));
}

// `image` written in `format` ("PNG", "JPEG", "WEBP", "BMP"), at Qt's
// default quality unless one is given.
QByteArray pictureBytes(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality))
      << format << ": Qt's image plugins (qt6-image-formats-plugins) are missing";
  return bytes;
}

QImage redPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  return image;
}

// The system's reader, run on `paths` until it answers.
std::vector<VornPickedImageFile> readBySystem(const std::vector<std::string>& paths) {
  std::vector<VornPickedImageFile> files;
  QEventLoop loop;
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  VornFeedbackSheetServices::system().readImageFiles(paths, [&](std::vector<VornPickedImageFile> read) {
    files = std::move(read);
    loop.quit();
  });
  loop.exec();
  return files;
}

TEST_F(VornFeedbackSheetStateTest, TheSystemReaderReadsPlainFilesUpToTheLimit) {
  sorvik::testing::TemporaryFolder folder;
  // Pictures padded to the limit and one byte past it: a reader stops at
  // the picture's end, and the limit is the file's.
  const QByteArray png = pictureBytes(redPicture(3, 2), "PNG");
  folder.writeFile("exact.png", png.toStdString() + std::string(static_cast<size_t>(limit - png.size()), '\0'));
  folder.writeFile("over.png", png.toStdString() + std::string(static_cast<size_t>(limit + 1 - png.size()), '\0'));
  folder.writeFile("empty.png", "");
  const std::string fifo = (folder.path() / "pipe.png").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> paths = {(folder.path() / "exact.png").string(), (folder.path() / "over.png").string(),
                                          (folder.path() / "empty.png").string(), fifo,
                                          (folder.path() / "missing.png").string()};
  const std::vector<VornPickedImageFile> files = readBySystem(paths);
  ASSERT_EQ(files.size(), 5U) << "the reader answered in time, without blocking on the FIFO";
  EXPECT_EQ(files[0].status, VornPickedImageFile::Status::read);
  EXPECT_EQ(QImage::fromData(files[0].data).size(), QSize(3, 2));
  EXPECT_LT(files[0].data.size(), limit) << "the picture written anew, without the padding";
  EXPECT_EQ(files[1].status, VornPickedImageFile::Status::tooLarge);
  EXPECT_TRUE(files[1].data.isEmpty());
  for (size_t index = 2; index < 5; ++index) {
    EXPECT_EQ(files[index].status, VornPickedImageFile::Status::unreadable) << paths[index];
    EXPECT_EQ(files[index].path, paths[index]);
  }
}

// A photo saved at a lower quality than the one pictures are written anew
// at grows when written at it: one within the limit still joins, written
// anew within the limit, not refused as too large.
TEST_F(VornFeedbackSheetStateTest, APhotoWithinTheLimitStaysWithinItWhenWrittenAnew) {
  sorvik::testing::TemporaryFolder folder;
  // Noise, as a camera's grain: about 3 MB at quality 50.
  QImage noisy(3000, 2400, QImage::Format_RGB32);
  uint32_t noise = 2463534242U;
  for (int y = 0; y < noisy.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(noisy.scanLine(y));
    for (int x = 0; x < noisy.width(); ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      line[x] = noise | 0xff000000U;
    }
  }
  const QByteArray photo = pictureBytes(noisy, "JPEG", 50);
  ASSERT_LE(photo.size(), limit);
  ASSERT_GT(pictureBytes(QImage::fromData(photo), "JPEG", 92).size(), limit)
      << "the photo would grow past the limit written at a photo's usual quality";
  folder.writeFile("camera.jpg", photo.toStdString());
  const std::vector<VornPickedImageFile> files = readBySystem({(folder.path() / "camera.jpg").string()});
  ASSERT_EQ(files.size(), 1U);
  EXPECT_EQ(files[0].status, VornPickedImageFile::Status::read);
  EXPECT_EQ(files[0].mimeType, "image/jpeg");
  EXPECT_LE(files[0].data.size(), limit);
  EXPECT_EQ(QImage::fromData(files[0].data).size(), QSize(3000, 2400));
}

// A photo larger than a report needs is sent halved by the decoder until
// its longer side fits (at most three times), so that writing it anew holds
// a quarter of its pixels, not all of them; a smaller one keeps its size.
TEST_F(VornFeedbackSheetStateTest, ALargePhotoIsSentAtAFractionItsDecoderMakes) {
  const struct {
    QSize photo;
    QSize sent;
  } cases[] = {
      {{4096, 3000}, {4096, 3000}}, {{6000, 4000}, {3000, 2000}},  {{4000, 6000}, {2000, 3000}},
      {{8192, 100}, {4096, 50}},    {{8194, 100}, {2049, 25}},   {{40000, 100}, {5000, 13}},
  };
  for (const auto& [photo, sent] : cases) {
    EXPECT_EQ(VornFeedbackService::sentPhotoSize(photo), sent) << photo.width() << " x " << photo.height();
  }
  // Read as the composer reads a chosen file: a 24-megapixel photo, and one
  // turned by its orientation tag, both halved with their proportions kept.
  sorvik::testing::TemporaryFolder folder;
  folder.writeFile("camera.jpg", pictureBytes(redPicture(6000, 4000), "JPEG").toStdString());
  QByteArray turned;
  {
    QBuffer buffer(&turned);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(redPicture(6000, 4000)));
  }
  folder.writeFile("portrait.jpg", turned.toStdString());
  const std::vector<VornPickedImageFile> files =
      readBySystem({(folder.path() / "camera.jpg").string(), (folder.path() / "portrait.jpg").string()});
  ASSERT_EQ(files.size(), 2U);
  EXPECT_EQ(files[0].status, VornPickedImageFile::Status::read);
  EXPECT_EQ(QImage::fromData(files[0].data).size(), QSize(3000, 2000));
  EXPECT_EQ(files[1].status, VornPickedImageFile::Status::read);
  EXPECT_EQ(QImage::fromData(files[1].data).size(), QSize(2000, 3000));
}

// Whatever a file's name says, what is sent is the picture it holds,
// decoded and written anew with its true type; a file that holds none, and
// a link named like a picture, are refused and never sent.
TEST_F(VornFeedbackSheetStateTest, TheSystemReaderSendsOnlyWhatDecodesAsAPicture) {
  sorvik::testing::TemporaryFolder folder;
  const QImage red = redPicture(4, 3);
  const std::string secret = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n";
  // The smallest GIF: one transparent pixel (Qt writes no GIF).
  const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00\x21\xf9\x04\x01\x00\x00\x00\x00"
                        "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                        43);
  folder.writeFile("shot.png", pictureBytes(red, "PNG").toStdString() + secret);
  folder.writeFile("photo.png", pictureBytes(red, "JPEG").toStdString());
  folder.writeFile("shot.webp", pictureBytes(red, "WEBP").toStdString());
  folder.writeFile("pixel.gif", gif);
  folder.writeFile("id_ed25519.png", secret);
  folder.writeFile("picture.bmp.png", pictureBytes(red, "BMP").toStdString());
  folder.writeFile("cut.png", pictureBytes(red, "PNG").left(40).toStdString());
  std::filesystem::create_symlink(folder.path() / "shot.png", folder.path() / "link.png");

  struct Case {
    const char* name;
    VornPickedImageFile::Status status;
    const char* mimeType;  // when read
    QSize size;
  };
  const Case cases[] = {
      {"shot.png", VornPickedImageFile::Status::read, "image/png", {4, 3}},
      {"photo.png", VornPickedImageFile::Status::read, "image/jpeg", {4, 3}},
      {"shot.webp", VornPickedImageFile::Status::read, "image/png", {4, 3}},
      {"pixel.gif", VornPickedImageFile::Status::read, "image/png", {1, 1}},
      {"id_ed25519.png", VornPickedImageFile::Status::notAPicture, "", {}},
      {"picture.bmp.png", VornPickedImageFile::Status::notAPicture, "", {}},
      {"cut.png", VornPickedImageFile::Status::notAPicture, "", {}},
      {"link.png", VornPickedImageFile::Status::notAPicture, "", {}},
  };
  std::vector<std::string> paths;
  for (const Case& each : cases) {
    paths.push_back((folder.path() / each.name).string());
  }
  const std::vector<VornPickedImageFile> files = readBySystem(paths);
  ASSERT_EQ(files.size(), std::size(cases));
  for (size_t index = 0; index < files.size(); ++index) {
    const Case& each = cases[index];
    SCOPED_TRACE(each.name);
    EXPECT_EQ(files[index].status, each.status);
    if (each.status != VornPickedImageFile::Status::read) {
      EXPECT_TRUE(files[index].data.isEmpty());
      continue;
    }
    EXPECT_EQ(files[index].mimeType, each.mimeType);
    const QImage sent = QImage::fromData(files[index].data);
    EXPECT_EQ(sent.size(), each.size);
    QByteArray data = files[index].data;
    QBuffer buffer(&data);
    EXPECT_EQ(QImageReader(&buffer).format(), std::string_view(each.mimeType) == "image/jpeg" ? "jpeg" : "png");
    EXPECT_FALSE(files[index].data.contains("PRIVATE KEY")) << "only the picture leaves, not the file's other bytes";
  }
}

// The bytes of a PNG file whose header says `width` × `height` pixels of
// `colourType` (6 RGBA, 2 RGB, 0 grey, 3 palette) at `bitDepth` bits a
// sample, without the pixels: what the decoder reads before it makes room
// for them. A palette picture carries a palette of two colours.
QByteArray pngHeaderOnly(uint32_t width, uint32_t height, char colourType = 6, char bitDepth = 8) {
  const auto crc32 = [](const QByteArray& bytes) {
    uint32_t crc = 0xffffffffU;
    for (const char byte : bytes) {
      crc ^= static_cast<uint8_t>(byte);
      for (int bit = 0; bit < 8; ++bit) {
        crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
      }
    }
    return crc ^ 0xffffffffU;
  };
  const auto bigEndian = [](uint32_t value) {
    QByteArray bytes(4, '\0');
    for (int index = 0; index < 4; ++index) {
      bytes[index] = static_cast<char>((value >> (24 - 8 * index)) & 0xff);
    }
    return bytes;
  };
  const auto chunk = [&](const QByteArray& type, const QByteArray& data) {
    return bigEndian(static_cast<uint32_t>(data.size())) + type + data + bigEndian(crc32(type + data));
  };
  QByteArray header = bigEndian(width) + bigEndian(height);
  header += bitDepth;
  header += colourType;
  header += QByteArray("\x00\x00\x00", 3);  // deflate, adaptive filtering, no interlacing
  const QByteArray palette = colourType == 3 ? chunk("PLTE", QByteArray("\x00\x00\x00\xff\xff\xff", 6)) : QByteArray();
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + palette +
         chunk("IDAT", QByteArray("\x78\x9c", 2)) + chunk("IEND", {});
}

// Sets the image decoder's allocation limit while alive.
class DecoderLimit {
 public:
  explicit DecoderLimit(int megabytes) : previous_(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(megabytes);
  }
  DecoderLimit(const DecoderLimit&) = delete;
  DecoderLimit& operator=(const DecoderLimit&) = delete;
  ~DecoderLimit() { QImageReader::setAllocationLimit(previous_); }

 private:
  int previous_;
};

// A picture whose pixels are more than the decoder may hold is a picture,
// too large: said so with its size and what its pixels would take beside
// the decoder's limit, never called "not a picture".
TEST_F(VornFeedbackSheetStateTest, APictureTooLargeToDecodeIsCalledTooLargeWithItsFigures) {
  sorvik::testing::TemporaryFolder folder;
  folder.writeFile("huge.png", pngHeaderOnly(20000, 20000).toStdString());
  const std::vector<VornPickedImageFile> files = readBySystem({(folder.path() / "huge.png").string()});
  ASSERT_EQ(files.size(), 1U);
  EXPECT_EQ(files[0].status, VornPickedImageFile::Status::tooLargeToDecode);
  const int decoderLimit = QImageReader::allocationLimit();
  const int64_t needed = (int64_t{20000} * 4 * 20000 + (1 << 20) - 1) >> 20;  // 1525.9 MiB, rounded up
  EXPECT_EQ(files[0].oversized, (VornFeedbackService::OversizedPicture{20000, 20000, needed, decoderLimit}));

  const auto state = make();
  outside.pickedFiles = files;
  state->pickScreenshotsFromDisk(nullptr);
  EXPECT_TRUE(state->screenshots().empty());
  const std::string limitText = std::to_string(decoderLimit);
  EXPECT_EQ(state->errorMessage(), "\"huge.png\" was not attached: at 20000 × 20000 pixels it is too large to decode "
                                   "(its pixels take 1526 MB; at most " + limitText + " MB).");
  const InterfaceLanguageScope turkish(VornLanguage::tr);
  state->pickScreenshotsFromDisk(nullptr);
  EXPECT_EQ(state->errorMessage(), "\"huge.png\" eklenmedi: 20000 × 20000 piksel ile çözülemeyecek kadar büyük "
                                   "(pikselleri 1526 MB tutuyor; en fazla " + limitText + " MB).");
}

// The decoder judges a picture by its pixels, not by the bits its format
// stores them in: a grey, palette or 16-bit picture of too many pixels is
// too large exactly as a colour one of the same size, with the same text,
// and one just past the limit is not said to take no more than the limit.
TEST_F(VornFeedbackSheetStateTest, EveryFormatOfTooManyPixelsIsCalledTooLargeAlike) {
  const DecoderLimit limit(64);
  const struct {
    const char* name;
    uint32_t width, height;
    char colourType, bitDepth;
    int64_t megabytes;
  } cases[] = {
      {"rgba", 8000, 8000, 6, 8, 245},         // 256,000,000 bytes at 32 bits a pixel
      {"grey", 8000, 8000, 0, 8, 245},         // 61 MiB at its own 8 bits
      {"palette", 8000, 8000, 3, 8, 245},      // 61 MiB at its own 8 bits
      {"grey 16-bit", 8000, 8000, 0, 16, 245},  // 122 MiB at its own 16 bits
      {"rgb 16-bit", 8000, 8000, 2, 16, 489},   // 64 bits a pixel
      {"just past the limit", 4096, 4097, 0, 8, 65},  // 64 MiB and 16 KiB
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    sorvik::testing::TemporaryFolder folder;
    folder.writeFile("big.png", pngHeaderOnly(each.width, each.height, each.colourType, each.bitDepth).toStdString());
    const std::vector<VornPickedImageFile> files = readBySystem({(folder.path() / "big.png").string()});
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(files[0].status, VornPickedImageFile::Status::tooLargeToDecode);
    EXPECT_EQ(files[0].oversized, (VornFeedbackService::OversizedPicture{static_cast<int>(each.width),
                                                                         static_cast<int>(each.height),
                                                                         each.megabytes, 64}));

    const auto state = make();
    outside.pickedFiles = files;
    state->pickScreenshotsFromDisk(nullptr);
    EXPECT_EQ(state->errorMessage(), "\"big.png\" was not attached: at " + std::to_string(each.width) + " × " +
                                         std::to_string(each.height) + " pixels it is too large to decode (its "
                                         "pixels take " + std::to_string(each.megabytes) + " MB; at most 64 MB).");
  }
  // A picture that fits is no more refused than before: only its missing
  // pixels make it no picture.
  sorvik::testing::TemporaryFolder folder;
  folder.writeFile("small.png", pngHeaderOnly(4096, 4096, 0, 8).toStdString());
  const std::vector<VornPickedImageFile> small = readBySystem({(folder.path() / "small.png").string()});
  ASSERT_EQ(small.size(), 1U);
  EXPECT_EQ(small[0].status, VornPickedImageFile::Status::notAPicture);
}

// A TIFF picture on the clipboard too large to decode is said to be too
// large, in the words a picked file gets, not taken for an empty clipboard.
TEST_F(VornFeedbackSheetStateTest, AClipboardPictureTooLargeToDecodeIsCalledTooLarge) {
  QImage image(1000, 1000, QImage::Format_Grayscale8);
  image.fill(Qt::gray);
  QByteArray tiff;
  QBuffer buffer(&tiff);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "TIFF")) << "Qt's TIFF plugin (qt6-image-formats-plugins) is missing";
  auto* mime = new QMimeData;
  mime->setData("image/tiff", tiff);
  QGuiApplication::clipboard()->setMimeData(mime);

  const DecoderLimit limit(2);  // the picture's pixels take 3.8 MiB at 32 bits
  VornFeedbackSheetServices services = outside.services();
  services.readClipboard = VornFeedbackSheetServices::system().readClipboard;
  VornFeedbackSheetState state(VornFeedbackSheetContext{"Sorvik", {}, VornLanguage::en, {}}, services);
  QEventLoop loop;
  QObject::connect(&state, &VornFeedbackSheetState::changed, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  state.pasteFromClipboard();
  loop.exec();
  QGuiApplication::clipboard()->clear();
  EXPECT_TRUE(state.screenshots().empty());
  EXPECT_EQ(state.errorMessage(), "The picture on the clipboard was not attached: at 1000 × 1000 pixels it is too "
                                  "large to decode (its pixels take 4 MB; at most 2 MB).");

  const InterfaceLanguageScope turkish(VornLanguage::tr);
  outside.clipboardTooLarge = VornFeedbackService::OversizedPicture{1000, 1000, 4, 2};
  const auto fake = make();
  fake->pasteFromClipboard();
  EXPECT_EQ(fake->errorMessage(), "Panodaki görsel eklenmedi: 1000 × 1000 piksel ile çözülemeyecek kadar büyük "
                                  "(pikselleri 4 MB tutuyor; en fazla 2 MB).");
}

// A file that cannot be read is not dropped in silence: the error names it
// and says why.
TEST_F(VornFeedbackSheetStateTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  sorvik::testing::TemporaryFolder folder;
  folder.writeFile("empty.png", "");
  const std::string fifo = (folder.path() / "pipe.png").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {(folder.path() / "empty.png").string(), "\"empty.png\" was not attached: it is empty."},
      {fifo, "\"pipe.png\" was not attached: it is not a plain file."},
      {(folder.path() / "gone.png").string(),
       "\"gone.png\" was not attached: it could not be read (No such file or directory)."},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    const auto state = make();
    outside.pickedFiles = readBySystem({test.path});
    state->pickScreenshotsFromDisk(nullptr);
    EXPECT_TRUE(state->screenshots().empty());
    EXPECT_EQ(state->errorMessage(), test.error);
  }
}

// A refused file is named in the error, in the interface language of the
// moment; the pictures around it still join.
TEST_F(VornFeedbackSheetStateTest, AFileThatIsNoPictureIsRefusedByName) {
  const auto state = make(VornLanguage::tr);
  outside.pickedFiles = {readFile("/p/one.png", 10),
                         {"/p/id_ed25519.png", VornPickedImageFile::Status::notAPicture, {}, {}},
                         readFile("/p/two.jpg", 20, "image/jpeg")};
  state->pickScreenshotsFromDisk(nullptr);
  ASSERT_EQ(state->screenshots().size(), 2U);
  EXPECT_EQ(state->screenshots()[1].filename, "two.jpg");
  EXPECT_EQ(state->errorMessage(), "\"id_ed25519.png\" was not attached: it is not a PNG, JPEG, WebP or GIF picture.");

  const InterfaceLanguageScope turkish(VornLanguage::tr);
  outside.pickedFiles = {{"/p/notes.gif", VornPickedImageFile::Status::notAPicture, {}, {}}};
  state->pickScreenshotsFromDisk(nullptr);
  EXPECT_EQ(state->errorMessage(), "\"notes.gif\" eklenmedi: PNG, JPEG, WebP ya da GIF görseli değil.");
  EXPECT_EQ(state->screenshots().size(), 2U);
}

}  // namespace
}  // namespace vorn
