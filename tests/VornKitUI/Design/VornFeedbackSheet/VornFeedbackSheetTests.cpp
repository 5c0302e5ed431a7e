/*
 * Drives a feedback sheet through its real widgets on an offscreen Qt application, while a fake
 * stands in for the clipboard, the web browser and the upload. A test sets what the fake will hand
 * out, clicks or types in the sheet, lets the fake finish the upload, then reads the widgets, the
 * sheet's state and the fake's records. The sheets of one test share that fake and one counter of
 * close calls, so the order of steps within a test matters. Pictures are decoded away from the GUI
 * thread, so tests that look at them must turn the event loop first.
 */
#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheet.h"

#include "VornKit/Design/VornQtColor.h"

#include "VornKitUI/Design/VornFeedbackSheet/FeedbackSheetDoubles.h"
#include "VornKitUI/Design/VornFeedbackSheet/InterfaceLanguageScope.h"
#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>

namespace vorn {
namespace {

using feedbackSheetTest::FakeOutside;
using feedbackSheetTest::InterfaceLanguageScope;
using feedbackSheetTest::screenshotOfSize;

// Gathers the texts of the visible descendants; the root itself is not among them. A button
// contributes only its accessible name, since just labels and line edits are read for their own
// text or placeholder.
std::vector<QString> shownTexts(const QWidget& root) {
  std::vector<QString> texts;
  for (const QWidget* widget : root.findChildren<QWidget*>()) {
    // Visibility is judged relative to the root, so widgets in a hidden form or receipt card are
    // skipped. To cover both, a test has to search once before and once after the upload finishes.
    if (!widget->isVisibleTo(&root)) {
      continue;
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      texts.push_back(label->text());
    }
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
      texts.push_back(field->placeholderText());
    }
    texts.push_back(widget->accessibleName());
  }
  return texts;
}

// Matches a case-sensitive part of a text, so a fragment such as "Short Title" is found inside a
// longer label.
bool showsText(const QWidget& root, const QString& text) {
  for (const QString& shown : shownTexts(root)) {
    if (shown.contains(text)) {
      return true;
    }
  }
  return false;
}

// Turns the event loop until `condition` holds, at most ten seconds.
bool waitUntil(const std::function<bool()>& condition) {
  // A steady clock keeps the limit at ten seconds even if the system time is changed meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    // Work handed back to the GUI thread arrives through its event loop, so sleeping alone would
    // never let the condition come true.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// Encodes a plain green picture as real PNG bytes that the sheet can decode. The format is named
// because a buffer has no file extension to infer it from.
QByteArray pngOfSize(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::green);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return data;
}

class VornFeedbackSheetTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is built, so this runs ahead of each
  // test body.
  void SetUp() override { uitest::offscreenApplication(); }

  // Builds and shows a sheet wired to the fixture's fake. The close callback captures the fixture,
  // so a sheet must not outlive it; the tests keep their sheets as locals. With closable false the
  // callback stays empty, which is how a sheet that cannot be closed is requested.
  std::unique_ptr<VornFeedbackSheet> make(VornLanguage language, bool closable = true) {
    std::function<void()> onClose;
    if (closable) {
      onClose = [this] { ++closes; };
    }
    auto sheet = std::make_unique<VornFeedbackSheet>("Sorvik", VornAppVersion{"2.1.0", "310"},
                                                     VornProductPalette::deepCobalt, language, std::nullopt, onClose,
                                                     outside.services());
    sheet->resize(640, 900);
    sheet->show();
    return sheet;
  }

  FakeOutside outside;
  int closes = 0;
  // Lives as long as the fixture and so spans every sheet a test makes. The sheet's own language
  // is still the argument of make: the Turkish test expects Turkish texts under this scope.
  InterfaceLanguageScope english_{VornLanguage::en};
};

TEST_F(VornFeedbackSheetTest, FreshFormStructureAndColours) {
  auto sheet = make(VornLanguage::en);
  EXPECT_GE(sheet->minimumWidth(), 560);
  EXPECT_GE(sheet->minimumHeight(), 540);
  EXPECT_TRUE(sheet->form()->isVisibleTo(sheet.get()));
  EXPECT_FALSE(sheet->receiptCard()->isVisibleTo(sheet.get()));
  EXPECT_FALSE(sheet->errorRow()->isVisibleTo(sheet.get()));
  EXPECT_FALSE(sheet->hintLabel()->isVisibleTo(sheet.get()));
  EXPECT_FALSE(sheet->thumbnailStrip()->isVisibleTo(sheet.get()));
  // Stops the test on a wrong count, because the chips are indexed below: 0 is the bug report, 1
  // the feature.
  ASSERT_EQ(sheet->kindChips().size(), 4U);
  EXPECT_TRUE(sheet->kindChips()[1]->isChecked()) << "feature first";
  EXPECT_EQ(sheet->kindChips()[0]->accessibleName(), "Bug Report");
  EXPECT_TRUE(sheet->sendButton()->isEnabled());
  EXPECT_EQ(sheet->sendButton()->accessibleName(), "Send Feedback");
  EXPECT_EQ(sheet->versionLabel()->text(), "Sorvik v2.1.0") << "no build number";
  EXPECT_EQ(sheet->emailField()->accessibleName(), "Your Email *");
  ASSERT_NE(sheet->closeButton(), nullptr);
  EXPECT_EQ(sheet->closeButton()->shortcut(), QKeySequence(Qt::Key_Escape));
  EXPECT_EQ(sheet->layoutDirection(), Qt::LeftToRight);

  // The send button is filled with the palette's accent colour.
  QAbstractButton* send = sheet->sendButton();
  // Samples near the left edge at half height and allows each colour channel to differ by 6.
  const QColor fill = send->grab().toImage().pixelColor(4, send->height() / 2);
  const QColor accent = qColor(accentColor(VornProductPalette::deepCobalt));
  EXPECT_NEAR(fill.red(), accent.red(), 6);
  EXPECT_NEAR(fill.green(), accent.green(), 6);
  EXPECT_NEAR(fill.blue(), accent.blue(), 6);

  // Choosing one chip must release the other. The choice also carries over to the browser check
  // below, which expects type=bug in the address.
  sheet->kindChips()[0]->click();
  EXPECT_EQ(sheet->state().kind(), VornFeedbackKind::bug);
  EXPECT_TRUE(sheet->kindChips()[0]->isChecked());
  EXPECT_FALSE(sheet->kindChips()[1]->isChecked());

  sheet->browserButton()->click();
  ASSERT_EQ(outside.opened.size(), 1U);
  EXPECT_TRUE(outside.opened[0].query().contains("type=bug"));
  EXPECT_FALSE(sheet->state().errorMessage().has_value());
  // No web browser: the sheet says so and names the page.
  outside.opens = false;
  sheet->browserButton()->click();
  ASSERT_TRUE(sheet->state().errorMessage().has_value());
  EXPECT_NE(sheet->state().errorMessage()->find(outside.opened.back().toString(QUrl::FullyEncoded).toStdString()),
            std::string::npos);

  sheet->closeButton()->click();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(make(VornLanguage::en, false)->closeButton(), nullptr);
}

TEST_F(VornFeedbackSheetTest, SubmittingThenTheReceiptThenAnotherNote) {
  auto sheet = make(VornLanguage::en);
  sheet->emailField()->setText("ada@example.com");
  // QLineEdit emits textEdited for a user's typing but not for setText, so the signal is sent by
  // hand to imitate typing.
  Q_EMIT sheet->emailField()->textEdited("ada@example.com");
  sheet->subjectField()->setText("Scan");
  Q_EMIT sheet->subjectField()->textEdited("Scan");
  sheet->messageField()->setPlainText("The scan stops halfway.");
  outside.clipboard = screenshotOfSize(10);
  sheet->pasteButton()->click();
  EXPECT_TRUE(sheet->hintLabel()->isVisibleTo(sheet.get()));
  EXPECT_EQ(sheet->hintLabel()->text(), "Screenshot pasted from clipboard.");
  EXPECT_TRUE(sheet->thumbnailStrip()->isVisibleTo(sheet.get()));
  EXPECT_EQ(sheet->thumbnailStrip()->findChildren<QLabel*>("thumbnailImage").size(), 0)
      << "data that is no image shows only its size";

  sheet->sendButton()->click();
  EXPECT_FALSE(sheet->sendButton()->isEnabled());
  EXPECT_EQ(sheet->sendButton()->accessibleName(), "Sending…");
  EXPECT_TRUE(sheet->pasteButton()->isEnabled()) << "only the send button waits";
  sheet->sendButton()->click();
  EXPECT_EQ(outside.submissions.size(), 1U) << "a disabled button sends nothing";
  EXPECT_EQ(outside.submissions[0].message, "The scan stops halfway.");

  outside.finishUpload(VornFeedbackReceipt{"VORN-FB-7", 3, "Thank you! Your feedback has been received."});
  EXPECT_FALSE(sheet->form()->isVisibleTo(sheet.get()));
  ASSERT_TRUE(sheet->receiptCard()->isVisibleTo(sheet.get()));
  EXPECT_EQ(sheet->referenceLabel()->text(), "Reference: VORN-FB-7");
  ASSERT_NE(sheet->attachmentsLabel(), nullptr);
  // The count comes from the receipt, not from the form: one screenshot was pasted, yet the
  // receipt says 3.
  EXPECT_EQ(sheet->attachmentsLabel()->text(), QString::fromUtf8("\U0001F4F7 3"));
  ASSERT_NE(sheet->doneButton(), nullptr);
  sheet->doneButton()->click();
  EXPECT_EQ(closes, 1);

  // Done only raised the counter, so the same sheet is still there to start another note. The
  // email is kept; subject, message and screenshots are cleared.
  sheet->sendAnotherButton()->click();
  EXPECT_TRUE(sheet->form()->isVisibleTo(sheet.get()));
  EXPECT_EQ(sheet->emailField()->text(), "ada@example.com");
  EXPECT_TRUE(sheet->subjectField()->text().isEmpty());
  EXPECT_TRUE(sheet->messageField()->toPlainText().isEmpty());
  EXPECT_FALSE(sheet->thumbnailStrip()->isVisibleTo(sheet.get()));
  EXPECT_TRUE(sheet->sendButton()->isEnabled());

  // A receipt without attachments shows no camera line, and without
  // onClose no Done button.
  auto plain = make(VornLanguage::en, false);
  plain->sendButton()->click();
  outside.finishUpload(VornFeedbackReceipt{"R", 0, "ok"});
  EXPECT_EQ(plain->attachmentsLabel(), nullptr);
  EXPECT_EQ(plain->doneButton(), nullptr);
}

// Each attachment's picture is decoded once, at the size it is shown, off
// the GUI thread: adding another, or removing one, keeps the others'.
TEST_F(VornFeedbackSheetTest, EachThumbnailIsDecodedOnceAtItsShownSize) {
  auto sheet = make(VornLanguage::en);
  // Looks the label up afresh on each call, so no pointer is held across a change to the strip. It
  // gives null while the tile or its picture is not there yet.
  const auto picture = [&](const std::string& id) -> const QLabel* {
    auto* tile = sheet->thumbnailStrip()->findChild<QWidget*>(QString::fromStdString("thumbnail-" + id));
    return tile != nullptr ? tile->findChild<QLabel*>("thumbnailImage") : nullptr;
  };
  outside.clipboard = VornFeedbackScreenshot{"a", "a.png", "image/png", pngOfSize(1600, 1200)};
  sheet->pasteButton()->click();
  ASSERT_TRUE(waitUntil([&] { return picture("a") != nullptr; }));
  // The cache key identifies a pixmap's content, so a second decoding would show up as a different
  // key even if the pixels were equal.
  const qint64 first = picture("a")->pixmap().cacheKey();
  // The shown size is a fixed box, not the picture's own 4:3 shape: at 68 high, 1600 by 1200 would
  // be only about 91 wide.
  EXPECT_EQ(picture("a")->pixmap().deviceIndependentSize().toSize(), QSize(112, 68));

  outside.clipboard = VornFeedbackScreenshot{"b", "b.png", "image/png", pngOfSize(40, 20)};
  sheet->pasteButton()->click();
  ASSERT_TRUE(waitUntil([&] { return picture("b") != nullptr; }));
  ASSERT_NE(picture("a"), nullptr);
  EXPECT_EQ(picture("a")->pixmap().cacheKey(), first);
  sheet->thumbnailStrip()->findChild<QWidget*>("thumbnail-b")->findChild<QAbstractButton*>()->click();
  ASSERT_NE(picture("a"), nullptr);
  EXPECT_EQ(picture("a")->pixmap().cacheKey(), first);
}

TEST_F(VornFeedbackSheetTest, ErrorsShowInTheErrorRowAndThumbnailsCanBeRemoved) {
  auto sheet = make(VornLanguage::en);
  outside.clipboard = VornFeedbackScreenshot{"a", "a.png", "image/png", pngOfSize(40, 20)};
  sheet->pasteButton()->click();
  // The picture is decoded on a worker and shown when it comes back.
  ASSERT_TRUE(waitUntil([&] { return sheet->thumbnailStrip()->findChildren<QLabel*>("thumbnailImage").size() == 1; }));
  auto* remove = sheet->thumbnailStrip()->findChild<QWidget*>("thumbnail-a")->findChild<QAbstractButton*>();
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->accessibleName(), "Remove screenshot a.png");
  remove->click();
  EXPECT_TRUE(sheet->state().screenshots().empty());
  EXPECT_FALSE(sheet->thumbnailStrip()->isVisibleTo(sheet.get()));

  // The form is empty here and still sends; the error comes from the upload's answer.
  sheet->sendButton()->click();
  outside.finishUpload(VornFeedbackError::messageTooShort());
  ASSERT_TRUE(sheet->errorRow()->isVisibleTo(sheet.get()));
  EXPECT_EQ(sheet->errorLabel()->text(), "Please write a bit more detail (at least 10 characters).");
  // Danger at 22 % over the ground: redder than the ground beside it.
  QWidget* row = sheet->errorRow();
  const QImage image = sheet->grab().toImage();
  // Takes a point 4 pixels from the row's right edge at half height. Going up by half the height
  // plus 7 then lands 7 pixels above the row: for a row 40 high, from 20 below its top to 7 above
  // it.
  const QPoint inside = row->mapTo(sheet.get(), QPoint(row->width() - 4, row->height() / 2));
  const QColor tint = image.pixelColor(inside);
  // The gap above the row shows the ground.
  const QColor ground = image.pixelColor(inside - QPoint(0, row->height() / 2 + 7));
  EXPECT_GT(tint.red(), ground.red() + 20);
  EXPECT_TRUE(sheet->sendButton()->isEnabled());
}

TEST_F(VornFeedbackSheetTest, TurkishLeavesNoEnglishAndArabicMirrors) {
  auto sheet = make(VornLanguage::tr);
  for (const char* english : {"We continuously", "Spotted a bug", "What is this about", "Bug Report", "Your Email",
                              "Name (optional)", "Short Title", "Details", "Screenshots", "Paste Clipboard",
                              "Choose Image", "Open in Browser", "Send Feedback", "Summarize", "Close"}) {
    EXPECT_FALSE(showsText(*sheet, english)) << english;
  }
  // A positive check, since a sheet showing no text would pass the loop above.
  EXPECT_TRUE(showsText(*sheet, "Geri Bildirimi Gönder"));
  sheet->sendButton()->click();
  outside.finishUpload(VornFeedbackReceipt{"TR-1", 1, "Teşekkürler!"});
  for (const char* english : {"Thank you for sharing", "Reference", "Send Another Note", "Done"}) {
    EXPECT_FALSE(showsText(*sheet, english)) << english;
  }
  EXPECT_EQ(sheet->referenceLabel()->text(), "Takip Kodu: TR-1");

  auto arabic = make(VornLanguage::ar);
  EXPECT_EQ(arabic->layoutDirection(), Qt::RightToLeft);
  EXPECT_FALSE(arabic->grab().isNull());
  // The close button leads on the left, the send button on the left... of
  // the footer's far end: mirrored, the send button sits at the left.
  EXPECT_LT(arabic->closeButton()->mapTo(arabic.get(), QPoint(0, 0)).x(), arabic->width() / 2);
  // Compares left edges: in a sheet 640 wide, the button must start before 320.
  EXPECT_LT(arabic->sendButton()->mapTo(arabic.get(), QPoint(0, 0)).x(), arabic->width() / 2);
}

}  // namespace
}  // namespace vorn
