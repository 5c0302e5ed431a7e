#include "SorvikApp/Support/QuickLookPreviewController.h"

#include "SorvikApp/Support/PreviewWindow.h"
#include "SorvikUI/QtTestApplication.h"
#include "support/TemporaryFolder.h"
#include "VornKit/Vision/VornImage.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QImage>
#include <QSignalSpy>

#include <chrono>
#include <string>

namespace sorvik {
namespace {

class QuickLookPreviewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { sorvik::testing::qtApplication(); }

  std::string file(const std::string& relative, std::string_view contents = "text\n") {
    return folder.writeFile(relative, contents).string();
  }
  std::string at(const std::string& relative) { return (folder / relative).string(); }

  // Waits (bounded) until the window shows the content of `path`.
  bool waitForContent(const std::string& path) {
    PreviewWindow* panel = controller.panel();
    if (panel == nullptr) {
      return false;
    }
    // A picture is decoded on a worker; on a loaded machine under the
    // sanitizers that can take many seconds. The wait ends at the signal,
    // so the generous limit costs nothing when all is well.
    QSignalSpy shown(panel, &PreviewWindow::contentShown);
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    while ((panel->isLoading() || panel->shownPath() != path) && !deadline.hasExpired()) {
      shown.wait(100);
    }
    return !panel->isLoading() && panel->shownPath() == path;
  }

  sorvik::testing::TemporaryFolder folder;
  QuickLookPreviewController controller;
};

TEST_F(QuickLookPreviewControllerTest, PreviewsOnlyWhatExists) {
  controller.preview(at("missing.txt"));
  EXPECT_EQ(controller.panel(), nullptr);
  EXPECT_TRUE(controller.previewPaths().empty());

  const std::string notes = file("notes.txt");
  controller.preview(notes);
  ASSERT_TRUE(controller.isPanelVisible());
  controller.preview(at("missing.txt"));
  EXPECT_EQ(controller.previewPaths(), std::vector<std::string>{notes});
  EXPECT_EQ(controller.panel()->shownPath(), notes);
}

TEST_F(QuickLookPreviewControllerTest, ToggleClosesOpensAndSwitches) {
  const std::string notes = file("notes.txt");
  const std::string other = file("other.txt");

  controller.toggle(notes);
  EXPECT_TRUE(controller.isPanelVisible());
  controller.toggle(notes);
  EXPECT_FALSE(controller.isPanelVisible());
  controller.toggle(notes);
  EXPECT_TRUE(controller.isPanelVisible());
  EXPECT_EQ(controller.previewPaths(), std::vector<std::string>{notes});

  // Another file while open: switched in place.
  controller.toggle(other);
  EXPECT_TRUE(controller.isPanelVisible());
  EXPECT_EQ(controller.previewPaths(), std::vector<std::string>{other});

  // No path: nothing opens or closes.
  controller.toggle(std::nullopt);
  EXPECT_TRUE(controller.isPanelVisible());
  controller.panel()->close();  // the user closes it
  controller.toggle(std::nullopt);
  EXPECT_FALSE(controller.isPanelVisible());
  controller.toggle(other);
  EXPECT_TRUE(controller.isPanelVisible());
}

TEST_F(QuickLookPreviewControllerTest, PathsAreComparedCleaned) {
  const std::string notes = file("dir/notes.txt");
  controller.preview(at("dir/./sub/./../notes.txt"));
  ASSERT_TRUE(controller.isPanelVisible());
  EXPECT_EQ(controller.previewPaths(), std::vector<std::string>{notes});
  controller.toggle(at("dir/sub/../notes.txt"));
  EXPECT_FALSE(controller.isPanelVisible());
}

// The window never takes the focus: Escape pressed in the main window
// closes it. A dialog's Escape stays the dialog's, and once closed the
// window takes no Escape from anyone.
TEST_F(QuickLookPreviewControllerTest, EscapeClosesThePreviewOutsideDialogs) {
  const std::string notes = file("notes.txt");
  QWidget main;
  auto* field = new QLineEdit(&main);
  main.show();
  field->setFocus();

  controller.preview(notes);
  ASSERT_TRUE(controller.isPanelVisible());
  QTest::keyClick(field, Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_TRUE(controller.isPanelVisible()) << "Shift+Escape is not Escape";
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(controller.isPanelVisible());

  controller.preview(notes);
  ASSERT_TRUE(controller.isPanelVisible());
  QDialog dialog(&main);
  QSignalSpy rejected(&dialog, &QDialog::rejected);
  dialog.open();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(rejected.count(), 1);
  EXPECT_TRUE(controller.isPanelVisible());

  // Closed, it lets Escape through to whoever has the focus.
  controller.panel()->close();
  bool seen = false;
  struct Watcher : QObject {
    bool* seen;
    explicit Watcher(bool* flag) : seen(flag) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress) {
        *seen = true;
      }
      return false;
    }
  } watcher(&seen);
  field->installEventFilter(&watcher);
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_TRUE(seen);
}

TEST_F(QuickLookPreviewControllerTest, AnswersForItsOneItemOnly) {
  const std::string notes = file("notes.txt");
  EXPECT_EQ(controller.numberOfPreviewItems(), 0);
  EXPECT_EQ(controller.previewItemAt(0), std::nullopt);
  controller.preview(notes);
  EXPECT_EQ(controller.numberOfPreviewItems(), 1);
  EXPECT_EQ(controller.previewItemAt(0), notes);
  EXPECT_EQ(controller.previewItemAt(1), std::nullopt);
  EXPECT_EQ(controller.previewItemAt(-1), std::nullopt);
}

TEST_F(QuickLookPreviewControllerTest, ShowsAPictureTheStartOfATextOrASummary) {
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::green);
  const std::string png = at("shot.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(png)));
  const std::string notes = file("notes.txt", "first line\nsecond line\n");
  std::string logLines;
  while (logLines.size() <= PreviewContent::textByteLimit) {
    logLines += std::string(79, 'x') + "\n";
  }
  const std::string longText = file("long.log", logLines);
  const std::string binary = file("data.bin", std::string("\x7f\x01\x00\x02", 4) + std::string(1496, 'b'));
  const std::string photos = folder.makeFolder("Photos").string();

  controller.preview(png);
  ASSERT_TRUE(waitForContent(png));
  EXPECT_EQ(controller.panel()->shownKind(), PreviewContent::Kind::picture);
  EXPECT_EQ(controller.panel()->pictureSize(), QSize(300, 200));

  // A phone's HEIF photo, which Qt alone cannot read.
  const std::string heic = file("IMG_0002.heic", vorn::VornImage(120, 90, 0x20C040FF).encodedHeic(90));
  controller.preview(heic);
  ASSERT_TRUE(waitForContent(heic));
  EXPECT_EQ(controller.panel()->shownKind(), PreviewContent::Kind::picture);
  EXPECT_EQ(controller.panel()->pictureSize(), QSize(120, 90));

  controller.preview(notes);
  ASSERT_TRUE(waitForContent(notes));
  EXPECT_EQ(controller.panel()->shownKind(), PreviewContent::Kind::text);
  EXPECT_EQ(controller.panel()->previewText(), "first line\nsecond line\n");

  // Only the first 256 KiB of a long text are read.
  controller.preview(longText);
  ASSERT_TRUE(waitForContent(longText));
  EXPECT_EQ(controller.panel()->shownKind(), PreviewContent::Kind::text);
  EXPECT_EQ(controller.panel()->previewText().size(), PreviewContent::textByteLimit);

  // One very long line (a minified script) is shown in chunks of 1000.
  const std::string oneLine = file("min.js", std::string(2500, 'y'));
  controller.preview(oneLine);
  ASSERT_TRUE(waitForContent(oneLine));
  const QStringList chunks = controller.panel()->previewText().split('\n');
  ASSERT_EQ(chunks.size(), 3);
  EXPECT_EQ(chunks[0].size(), 1000);
  EXPECT_EQ(chunks[2].size(), 500);

  controller.preview(binary);
  ASSERT_TRUE(waitForContent(binary));
  EXPECT_EQ(controller.panel()->shownKind(), PreviewContent::Kind::summary);
  EXPECT_TRUE(controller.panel()->summaryText().startsWith("data.bin\n1.5 KB"));

  controller.preview(photos);
  ASSERT_TRUE(waitForContent(photos));
  EXPECT_EQ(controller.panel()->shownKind(), PreviewContent::Kind::summary);
  EXPECT_EQ(controller.panel()->summaryText(), "Photos\nFolder");
}

// Qt's file classes cannot reach a name that is not UTF-8 (its text puts
// U+FFFD in place of the bytes): such files are previewed by their bytes,
// folder, picture and text alike, and shown with the replacement character.
TEST_F(QuickLookPreviewControllerTest, PreviewsNamesThatAreNotUtf8) {
  const std::string odd = "\xff\xfe";
  const std::string oddFolder = folder.makeFolder(odd).string();
  const std::string notes = file(odd + "/" + odd + ".txt", "bytes\n");
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  QByteArray png;
  {
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
  }
  const std::string shot = file(odd + "/shot" + odd + ".png", std::string_view(png.constData(), png.size()));

  controller.preview(oddFolder);
  ASSERT_TRUE(waitForContent(oddFolder));
  EXPECT_EQ(controller.previewPaths(), std::vector<std::string>{oddFolder});
  EXPECT_EQ(controller.panel()->summaryText(), QStringLiteral("\ufffd\ufffd\nFolder"));

  controller.toggle(notes);
  ASSERT_TRUE(waitForContent(notes));
  EXPECT_EQ(controller.panel()->shownKind(), PreviewContent::Kind::text);
  EXPECT_EQ(controller.panel()->previewText(), "bytes\n");
  EXPECT_EQ(controller.panel()->windowTitle(), QStringLiteral("\ufffd\ufffd.txt"));

  controller.preview(shot);
  ASSERT_TRUE(waitForContent(shot));
  EXPECT_EQ(controller.panel()->shownKind(), PreviewContent::Kind::picture);
  EXPECT_EQ(controller.panel()->pictureSize(), QSize(40, 30));

  controller.toggle(shot);
  EXPECT_FALSE(controller.isPanelVisible());
}

}  // namespace
}  // namespace sorvik
