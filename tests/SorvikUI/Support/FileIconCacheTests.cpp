#include "SorvikApp/Support/FileIconCache.h"

#include "SorvikApp/Support/CachedFileIconView.h"
#include "SorvikUI/QtTestApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>

namespace sorvik {
namespace {

class FileIconCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { sorvik::testing::qtApplication(); }

  QString file(const std::string& relative, std::string_view contents = "x") {
    return QString::fromStdString(folder.writeFile(relative, contents).string());
  }
  // Waits (bounded) until the load of `path` has been published.
  static bool waitForLoad(QSignalSpy& spy, const QString& path) {
    for (int round = 0; round < 100; ++round) {
      for (const auto& arguments : spy) {
        if (arguments.at(0).toString() == path) {
          return true;
        }
      }
      spy.wait(100);
    }
    return false;
  }

  sorvik::testing::TemporaryFolder folder;
  FileIconCache cache;
};

TEST_F(FileIconCacheTest, NamesTheThemeIconsOfTheFilesType) {
  struct Case {
    const char* name;
    QString path;
    QString specific;
    QString generic;
  };
  const Case cases[] = {
      {"folder", QString::fromStdString(folder.makeFolder("Photos").string()), "inode-directory", "folder"},
      {"picture by name", file("a.png"), "image-png", "image-x-generic"},
      // Never tested for existence: the name decides.
      {"missing text file", QString::fromStdString((folder / "gone.txt").string()), "text-plain", "text-x-generic"},
      // No name to go by: the contents decide.
      {"shell script without extension", file("run", "#!/bin/sh\necho hi\n"), "application-x-shellscript",
       "text-x-script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto names = FileIconCache::iconNamesForPath(c.path);
    EXPECT_EQ(names.specific, c.specific);
    EXPECT_EQ(names.generic, c.generic);
  }
}

TEST_F(FileIconCacheTest, OneIconPerPathWhateverSizeLaterCallersAskFor) {
  const QString picture = file("a.png");
  EXPECT_TRUE(cache.cachedIcon(picture).isNull());
  const QPixmap first = cache.loadIcon(picture, 64);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.width(), 64);
  const QPixmap second = cache.loadIcon(picture, 32);
  EXPECT_EQ(second.cacheKey(), first.cacheKey());
  EXPECT_EQ(cache.cachedIcon(picture).cacheKey(), first.cacheKey());
  EXPECT_EQ(cache.count(), 1u);
  // Another path of the same type is its own entry.
  cache.loadIcon(file("b.png"), 32);
  EXPECT_EQ(cache.count(), 2u);
}

TEST_F(FileIconCacheTest, AViewShowsThePlaceholderUntilTheIconArrives) {
  const QString picture = file("shown.png");
  QSignalSpy loaded(&cache, &FileIconCache::iconLoaded);
  CachedFileIconView view(nullptr, &cache);
  view.setIconSize(20);
  view.setPath(picture);
  EXPECT_TRUE(view.shownIcon().isNull());
  ASSERT_TRUE(waitForLoad(loaded, picture));
  ASSERT_FALSE(view.shownIcon().isNull());
  // Loaded at twice the view's size, at least 32.
  EXPECT_EQ(view.shownIcon().width(), CachedFileIconView::loadSizeFor(20));
  EXPECT_EQ(CachedFileIconView::loadSizeFor(20), 40);
  EXPECT_EQ(CachedFileIconView::loadSizeFor(10), 32);
  EXPECT_EQ(view.shownIcon().cacheKey(), cache.cachedIcon(picture).cacheKey());
}

// A row reused for another file while the first file's icon is still on its
// way: the late icon must not land beside the new name.
TEST_F(FileIconCacheTest, ALateIconIsIgnoredByAViewThatMovedOn) {
  const QString folderPath = QString::fromStdString(folder.makeFolder("Music").string());
  const QString picture = file("late.png");
  const QPixmap folderIcon = cache.loadIcon(folderPath, 32);
  QSignalSpy loaded(&cache, &FileIconCache::iconLoaded);

  CachedFileIconView view(nullptr, &cache);
  view.setPath(picture);   // not cached: a load starts
  view.setPath(folderPath);  // cached: shown at once
  EXPECT_EQ(view.shownIcon().cacheKey(), folderIcon.cacheKey());
  ASSERT_TRUE(waitForLoad(loaded, picture));
  EXPECT_EQ(view.shownIcon().cacheKey(), folderIcon.cacheKey());
  // The load still fills the cache for the rows that show that file.
  EXPECT_FALSE(cache.cachedIcon(picture).isNull());
}

TEST_F(FileIconCacheTest, ThePlaceholderIsAMutedDocumentAtSeventyTwoPercent) {
  const QImage placeholder = CachedFileIconView::placeholder(100).toImage();
  ASSERT_EQ(placeholder.size(), QSize(100, 100));
  // Transparent outside the centred 72-pixel square, muted white inside.
  EXPECT_EQ(qAlpha(placeholder.pixel(5, 50)), 0);
  EXPECT_EQ(qAlpha(placeholder.pixel(50, 5)), 0);
  int inked = 0;
  for (int y = 14; y < 86; ++y) {
    for (int x = 14; x < 86; ++x) {
      const QColor pixel = placeholder.pixelColor(x, y);
      if (pixel.alpha() > 0) {
        ++inked;
        ASSERT_LE(pixel.alpha(), 128);
        ASSERT_GE(pixel.red(), 250);
      }
    }
  }
  EXPECT_GT(inked, 72 * 72 / 4);
}

}  // namespace
}  // namespace sorvik
