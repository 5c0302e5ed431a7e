#include "SorvikApp/Support/QuickLookPreviewController.h"

#include "SorvikApp/Support/PreviewWindow.h"
#include "SorvikUI/QtTestApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>

#include <string>

namespace sorvik {
namespace {

class QuickLookPreviewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { sorvik::testing::qtApplication(); }

  QString file(const std::string& relative, std::string_view contents = "text\n") {
    return QString::fromStdString(folder.writeFile(relative, contents).string());
  }
  QString at(const std::string& relative) { return QString::fromStdString((folder / relative).string()); }

  // Waits (bounded) until the window shows the content of `path`.
  bool waitForContent(const QString& path) {
    PreviewWindow* panel = controller.panel();
    if (panel == nullptr) {
      return false;
    }
    QSignalSpy shown(panel, &PreviewWindow::contentShown);
    for (int round = 0; round < 100 && (panel->isLoading() || panel->shownPath() != path); ++round) {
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
  EXPECT_TRUE(controller.previewPaths().isEmpty());

  const QString notes = file("notes.txt");
  controller.preview(notes);
  ASSERT_TRUE(controller.isPanelVisible());
  controller.preview(at("missing.txt"));
  EXPECT_EQ(controller.previewPaths(), QStringList{notes});
  EXPECT_EQ(controller.panel()->shownPath(), notes);
}

TEST_F(QuickLookPreviewControllerTest, ToggleClosesOpensAndSwitches) {
  const QString notes = file("notes.txt");
  const QString other = file("other.txt");

  controller.toggle(notes);
  EXPECT_TRUE(controller.isPanelVisible());
  controller.toggle(notes);
  EXPECT_FALSE(controller.isPanelVisible());
  controller.toggle(notes);
  EXPECT_TRUE(controller.isPanelVisible());
  EXPECT_EQ(controller.previewPaths(), QStringList{notes});

  // Another file while open: switched in place.
  controller.toggle(other);
  EXPECT_TRUE(controller.isPanelVisible());
  EXPECT_EQ(controller.previewPaths(), QStringList{other});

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
  const QString notes = file("dir/notes.txt");
  controller.preview(at("dir/./sub/../notes.txt").replace("/sub/..", "/./sub/.."));
  ASSERT_TRUE(controller.isPanelVisible());
  EXPECT_EQ(controller.previewPaths(), QStringList{notes});
  controller.toggle(at("dir/sub/../notes.txt"));
  EXPECT_FALSE(controller.isPanelVisible());
}

TEST_F(QuickLookPreviewControllerTest, AnswersForItsOneItemOnly) {
  const QString notes = file("notes.txt");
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
  const QString png = at("shot.png");
  ASSERT_TRUE(picture.save(png));
  const QString notes = file("notes.txt", "first line\nsecond line\n");
  std::string logLines;
  while (logLines.size() <= PreviewContent::textByteLimit) {
    logLines += std::string(79, 'x') + "\n";
  }
  const QString longText = file("long.log", logLines);
  const QString binary = file("data.bin", std::string("\x7f\x01\x00\x02", 4) + std::string(1496, 'b'));
  const QString photos = QString::fromStdString(folder.makeFolder("Photos").string());

  controller.preview(png);
  ASSERT_TRUE(waitForContent(png));
  EXPECT_EQ(controller.panel()->shownKind(), PreviewContent::Kind::picture);
  EXPECT_EQ(controller.panel()->pictureSize(), QSize(300, 200));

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
  const QString oneLine = file("min.js", std::string(2500, 'y'));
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

}  // namespace
}  // namespace sorvik
