#include "SorvikApp/Support/FileIconCache.h"

#include "SorvikApp/Support/CachedFileIconView.h"
#include "SorvikUI/QtTestApplication.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "support/SquashfsImage.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace sorvik {
namespace {

// A square drawing filled with one colour, naming itself 16 pixels wide.
std::string drawing(const char* colour) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
                     "<rect width=\"16\" height=\"16\" fill=\"") +
         colour + "\"/></svg>";
}

std::string pngOf(const QColor& colour) {
  QImage image(96, 96, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

class FileIconCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { sorvik::testing::qtApplication(); }

  QString file(const std::string& relative, std::string_view contents = "x") {
    return QString::fromStdString(folder.writeFile(relative, contents).string());
  }
  // Waits (bounded) until the load of `path` has been published. The loads
  // run at utility priority (nice 10): on a machine busy with other work
  // at the normal priority they take seconds, so the bound is generous.
  static bool waitForLoad(QSignalSpy& spy, const QString& path) {
    for (int round = 0; round < 600; ++round) {
      for (const auto& arguments : spy) {
        if (arguments.at(0).toString() == path) {
          return true;
        }
      }
      spy.wait(100);
    }
    return false;
  }

  struct ApplicationIconCase {
    const char* name;
    QString icon;
    QColor colour;  // invalid: no icon
  };
  // Each case's icon loaded for an application of its own at 64 pixels: a
  // picture of that size filled with its colour, or none.
  template <size_t count>
  void expectApplicationIcons(const ApplicationIconCase (&cases)[count]) {
    QSignalSpy loaded(&cache, &FileIconCache::applicationIconLoaded);
    for (const ApplicationIconCase& test : cases) {
      SCOPED_TRACE(test.name);
      const QString application = QStringLiteral("/opt/") + test.name;
      cache.requestApplicationIcon(application, test.icon, 64);
      ASSERT_TRUE(waitForLoad(loaded, application));
      const std::optional<QPixmap> icon = cache.cachedApplicationIcon(application);
      ASSERT_TRUE(icon.has_value());
      if (!test.colour.isValid()) {
        EXPECT_TRUE(icon->isNull());
        continue;
      }
      ASSERT_FALSE(icon->isNull());
      EXPECT_EQ(icon->size(), QSize(64, 64));
      const QColor centre = icon->toImage().pixelColor(32, 32);
      EXPECT_EQ(centre.rgb(), test.colour.rgb()) << centre.name().toStdString();
    }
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

// A file's type is read from its first bytes when its name does not tell:
// an icon found while the file held text stands only for the file as it
// was. Rewritten as a picture (a later modification time, another size),
// the file is looked at again and shows a picture's icon; while it stays as
// it is, its icon is the one kept.
TEST_F(FileIconCacheTest, AFileRewrittenSinceItsIconWasFoundIsLookedAtAgain) {
  const std::filesystem::path file = folder / "download";
  const QString path = file.c_str();
  const auto modifiedAt = [&](std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  folder.writeFile("download", "still being fetched\n");
  modifiedAt(1'600'000'000);
  const FileIconCache::IconNames text = FileIconCache::iconNamesForPath(path);
  const QPixmap first = cache.loadIcon(path, 32);
  EXPECT_EQ(first.toImage(), FileIconCache::drawIcon(text, 32).toImage());
  EXPECT_EQ(cache.loadIcon(path, 32).cacheKey(), first.cacheKey()) << "the file as it was: the icon kept";

  folder.writeFile("download", pngOf(Qt::red));
  modifiedAt(1'600'000'030);
  const FileIconCache::IconNames picture = FileIconCache::iconNamesForPath(path);
  ASSERT_NE(picture.specific, text.specific);
  const QImage pictureIcon = FileIconCache::drawIcon(picture, 32).toImage();
  ASSERT_NE(pictureIcon, first.toImage()) << "the theme draws the two types alike: nothing to tell";
  // A view given the file among new results shows the icon held while the
  // file is looked at again.
  cache.recheck();
  QSignalSpy loaded(&cache, &FileIconCache::iconLoaded);
  CachedFileIconView view(nullptr, &cache);
  view.setIconSize(16);
  view.setPath(path);
  EXPECT_EQ(view.shownIcon().cacheKey(), first.cacheKey());
  ASSERT_TRUE(waitForLoad(loaded, path));
  EXPECT_EQ(view.shownIcon().toImage(), pictureIcon);
  EXPECT_EQ(cache.loadIcon(path, 32).toImage(), pictureIcon);
  EXPECT_EQ(cache.cachedIcon(path).toImage(), pictureIcon);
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

// The application icons a desktop holds only as drawings: most Flatpak
// exports, and a theme's scalable-only icons. Each is drawn at the size
// asked for, not at the size the drawing names.
TEST_F(FileIconCacheTest, ApplicationIconsHeldOnlyAsDrawings) {
  // The theme's icon lies only in "scalable" of the user's own icon folder,
  // as an application installed for one user puts it.
  const QString userIcons = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/icons";
  const std::string themeDrawing = (userIcons + "/hicolor/scalable/apps/sorvik-test-drawing.svg").toStdString();
  std::filesystem::create_directories(std::filesystem::path(themeDrawing).parent_path());
  std::ofstream(themeDrawing) << drawing("#20c040");
  // The theme's folders looked at anew (and as they were after the test).
  struct SearchPaths {
    const QStringList before = QIcon::themeSearchPaths();
    ~SearchPaths() { QIcon::setThemeSearchPaths(before); }
  } searchPaths;
  QIcon::setThemeSearchPaths(QStringList{userIcons} + searchPaths.before);
  const ApplicationIconCase cases[] = {
      {"a drawing's file", file("export/tool.svg", drawing("#e0a020")), QColor(0xE0, 0xA0, 0x20)},
      {"a theme's icon only drawn", "sorvik-test-drawing", QColor(0x20, 0xC0, 0x40)},
  };
  expectApplicationIcons(cases);
}

// An AppImage's own icon, read from inside its image (a drawing or a
// picture); a broken AppImage has none, and its initial is shown.
TEST_F(FileIconCacheTest, AnAppImagesOwnIconIsReadFromItsImage) {
  using testing::SquashfsEntry;
  using Kind = SquashfsEntry::Kind;
  const std::string withDrawing = testing::appImage(testing::squashfsImage(
      {{".DirIcon", Kind::link, "usr/share/icons/hicolor/scalable/apps/tool.svg"},
       {"usr/share/icons/hicolor/scalable/apps/tool.svg", Kind::file, drawing("#e02020")}}));
  const std::string withPicture =
      testing::appImage(testing::squashfsImage({{".DirIcon", Kind::file, pngOf(QColor(0x20, 0x40, 0xE0))}}));
  const ApplicationIconCase cases[] = {
      {"an AppImage's drawing", file("Tool-2.0-x86_64.AppImage", withDrawing), QColor(0xE0, 0x20, 0x20)},
      {"an AppImage's picture", file("Viewer.AppImage", withPicture), QColor(0x20, 0x40, 0xE0)},
      {"an AppImage cut short", file("Cut.AppImage", withDrawing.substr(0, testing::appImageOffset + 200)), {}},
  };
  expectApplicationIcons(cases);
}

// An update replaces an application's icon file, or names another icon:
// the icon drawn before stands only for the file it was drawn from. Once
// the views were given a new catalogue (a recheck), asking again reads the
// replaced file; an icon of another name is read at once.
TEST_F(FileIconCacheTest, AnApplicationsIconIsDrawnAgainWhenItsFileWasReplacedOrItNamesAnother) {
  QSignalSpy loaded(&cache, &FileIconCache::applicationIconLoaded);
  const QString application = QStringLiteral("/opt/tool");
  const std::filesystem::path file = folder / "export/tool.svg";
  const auto modifiedAt = [&](std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  const auto centre = [&] {
    const std::optional<QPixmap> icon = cache.cachedApplicationIcon(application);
    return icon && !icon->isNull() ? icon->toImage().pixelColor(32, 32).rgb() : QRgb(0);
  };
  const auto loadAndWait = [&](const QString& icon) {
    loaded.clear();
    cache.requestApplicationIcon(application, icon, 64);
    return waitForLoad(loaded, application);
  };
  const QString icon = file.c_str();
  folder.writeFile("export/tool.svg", drawing("#e0a020"));
  modifiedAt(1'600'000'000);
  ASSERT_TRUE(loadAndWait(icon));
  EXPECT_EQ(centre(), QColor(0xE0, 0xA0, 0x20).rgb());

  folder.writeFile("export/tool.svg", drawing("#2040e0") + "\n");
  modifiedAt(1'600'000'030);
  cache.recheck();
  ASSERT_TRUE(loadAndWait(icon));
  EXPECT_EQ(centre(), QColor(0x20, 0x40, 0xE0).rgb());

  const QString renamed = file.parent_path().c_str() + QStringLiteral("/tool-2.svg");
  folder.writeFile("export/tool-2.svg", drawing("#20c040"));
  ASSERT_TRUE(loadAndWait(renamed));
  EXPECT_EQ(centre(), QColor(0x20, 0xC0, 0x40).rgb());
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
  // The document is the symbol set's, as every other symbol of the window.
  const QImage document =
      vorn::VornSymbolIcon::pixmap("doc.fill", 72, vorn::qColor(vorn::VornGlassTokens::textMuted)).toImage();
  EXPECT_EQ(placeholder.copy(14, 14, 72, 72).convertToFormat(QImage::Format_ARGB32_Premultiplied),
            document.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

}  // namespace
}  // namespace sorvik
