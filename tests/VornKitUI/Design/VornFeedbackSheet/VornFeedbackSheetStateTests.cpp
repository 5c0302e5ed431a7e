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
#include <QMimeData>
#include <QTimer>

#include <sys/stat.h>

#include <memory>

namespace vorn {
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

TEST_F(VornFeedbackSheetStateTest, FreshFormAndMimeTypes) {
  const auto state = make();
  EXPECT_EQ(state->kind(), VornFeedbackKind::feature);
  EXPECT_TRUE(state->email().empty());
  EXPECT_TRUE(state->screenshots().empty());
  EXPECT_FALSE(state->isSubmitting());
  EXPECT_FALSE(state->errorMessage());
  EXPECT_FALSE(state->statusHint());
  EXPECT_FALSE(state->receipt());

  struct Case {
    const char* path;
    const char* mime;
  };
  const Case cases[] = {{"/a/shot.JPG", "image/jpeg"}, {"b.jpeg", "image/jpeg"}, {"c.WebP", "image/webp"},
                        {"d.gif", "image/gif"},        {"e.png", "image/png"},   {"f.tiff", "image/png"},
                        {"no-extension", "image/png"}, {"dir.jpg/file", "image/png"}};
  for (const Case& each : cases) {
    EXPECT_EQ(VornFeedbackSheetState::mimeTypeForFile(each.path), each.mime) << each.path;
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
  outside.pickedFiles = {readFile("/p/one.JPG", 10), readFile("/p/two.webp", 20), readFile("/p/three.png", 30),
                         readFile("/p/four.png", 40)};
  state->pickScreenshotsFromDisk(nullptr);
  ASSERT_EQ(state->screenshots().size(), 5U);
  EXPECT_EQ(state->screenshots()[3].filename, "one.JPG");
  EXPECT_EQ(state->screenshots()[3].mimeType, "image/jpeg");
  EXPECT_EQ(state->screenshots()[4].mimeType, "image/webp");
  EXPECT_NE(state->screenshots()[3].id, state->screenshots()[4].id);
  EXPECT_EQ(state->errorMessage(), "You can attach up to 5 screenshots.");
  EXPECT_EQ(state->statusHint(), hint) << "picking never changes the hint";

  const auto fresh = make();
  outside.pickedFiles = {{"/p/huge.png", VornPickedImageFile::Status::tooLarge, {}},
                         {"/p/gone.png", VornPickedImageFile::Status::unreadable, {}},
                         readFile("/p/empty.png", 0),
                         readFile("/p/limit.gif", limit),
                         readFile("/p/over.gif", limit + 1)};
  fresh->pickScreenshotsFromDisk(nullptr);
  ASSERT_EQ(fresh->screenshots().size(), 1U) << "the valid file still joins";
  EXPECT_EQ(fresh->screenshots()[0].filename, "limit.gif");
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

TEST_F(VornFeedbackSheetStateTest, TheSystemReaderReadsPlainFilesUpToOneByteOverTheLimit) {
  sorvik::testing::TemporaryFolder folder;
  folder.writeFile("exact.png", std::string(static_cast<size_t>(limit), 'a'));
  folder.writeFile("over.png", std::string(static_cast<size_t>(limit + 1), 'b'));
  folder.writeFile("empty.png", "");
  const std::string fifo = (folder.path() / "pipe.png").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> paths = {(folder.path() / "exact.png").string(), (folder.path() / "over.png").string(),
                                          (folder.path() / "empty.png").string(), fifo,
                                          (folder.path() / "missing.png").string()};
  std::vector<VornPickedImageFile> files;
  QEventLoop loop;
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  VornFeedbackSheetServices::system().readImageFiles(paths, [&](std::vector<VornPickedImageFile> read) {
    files = std::move(read);
    loop.quit();
  });
  loop.exec();
  ASSERT_EQ(files.size(), 5U) << "the reader answered in time, without blocking on the FIFO";
  EXPECT_EQ(files[0].status, VornPickedImageFile::Status::read);
  EXPECT_EQ(files[0].data.size(), limit);
  EXPECT_EQ(files[1].status, VornPickedImageFile::Status::tooLarge);
  EXPECT_TRUE(files[1].data.isEmpty());
  for (size_t index = 2; index < 5; ++index) {
    EXPECT_EQ(files[index].status, VornPickedImageFile::Status::unreadable) << paths[index];
    EXPECT_EQ(files[index].path, paths[index]);
  }
}

}  // namespace
}  // namespace vorn
