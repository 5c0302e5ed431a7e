/*
 * Checks how a folder becomes treemap tiles and how those tiles are drawn, labelled and hit. The
 * cache tests build DiskNode folders by hand, ask TreemapLayoutCache for tiles at a canvas size,
 * and expect the largest tile at the front and the gathering tile at the back. The drawing and hit
 * tests skip the cache and pass rectangles straight to TreemapTileDrawing and treemapTileAt, so
 * their numbers can be checked by hand. Drawing works on a rectangle inset from the tile, while
 * hits use the whole tile.
 */
#include "SorvikApp/Views/DiskMap/DiskMapParts.h"
#include "SorvikApp/Views/DiskMap/TreemapDiskMapView.h"
#include "SorvikApp/Views/DiskMap/TreemapLayoutCache.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikUI/Views/DiskMap/DiskMapFixtures.h"
#include "VornKit/Design/VornFonts.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <algorithm>

namespace sorvik {
namespace {

using testing::diskFile;
using testing::diskFolder;
using testing::diskFolderOfFiles;

// Sizes that round to the same pixels share one layout, so a resize by a fraction of a pixel costs
// no new build. The children sum to 12,000 bytes while the folder claims 52,000; the key carries
// the folder's own total, and the gap alone makes no extra tile.
TEST(TreemapLayoutCacheTest, TheKeyRoundsTheCanvasToWholePixels) {
  std::vector<DiskNode> twelve;
  for (int index = 0; index < 12; ++index) {
    twelve.push_back(diskFile("/Volumes/Data/Movies/m" + std::to_string(index), 1000));
  }
  const DiskNode movies = diskFolder("/Volumes/Data/Movies", std::move(twelve), 52000);
  struct Case {
    double width;
    double height;
    const char* key;
  };
  // Halves round up: 399.5 becomes 400 and 640.5 becomes 641. An infinite width is written as 0,
  // since converting infinity to an integer has no defined result.
  const Case cases[] = {
      {640.4, 399.5, "/Volumes/Data/Movies|52000|12|640x400"},
      {639.6, 400.4, "/Volumes/Data/Movies|52000|12|640x400"},
      {640.5, 400, "/Volumes/Data/Movies|52000|12|641x400"},
      {std::numeric_limits<double>::infinity(), 400, "/Volumes/Data/Movies|52000|12|0x400"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(TreemapLayoutCache::cacheKey(movies, test.width, test.height), test.key);
  }

  TreemapLayoutCache cache;
  const auto& first = cache.tiles(movies, 640.4, 399.5);
  // Equal data pointers show that the second call got the stored tiles themselves, not an equal
  // list built again.
  EXPECT_EQ(cache.tiles(movies, 639.6, 400.4).data(), first.data());
  EXPECT_EQ(cache.builds(), 1U);
  EXPECT_EQ(first.size(), 12U);
  // The layout uses the unrounded size.
  double right = 0;
  for (const TreemapTile& tile : first) {
    right = std::max(right, tile.rect.x + tile.rect.width);
  }
  // Tiles keep the size of the call that built them, so the hit at 639.6 returned tiles that reach
  // 640.4.
  EXPECT_NEAR(right, 640.4, 1e-9);
  cache.tiles(movies, 640.5, 400);
  EXPECT_EQ(cache.builds(), 2U);
  EXPECT_TRUE(cache.tiles(movies, std::numeric_limits<double>::quiet_NaN(), 400).empty());
}

TEST(TreemapLayoutCacheTest, FiftyChildrenGiveFortyThreeTilesAndOneGatheringTile) {
  std::vector<DiskNode> children;
  for (int index = 0; index < 50; ++index) {
    children.push_back(diskFile("/r/c" + std::to_string(index), 1000 - index));
  }
  TreemapLayoutCache cache;
  const auto& tiles = cache.tiles(diskFolder("/r", std::move(children)), 1320, 840);
  ASSERT_EQ(tiles.size(), 44U);
  // The gathering tile stands for 50 - 43 = 7 children. It comes last, and its colour index is its
  // own position, 43.
  EXPECT_EQ(tiles.back().id, SquarifiedTreemapLayout::otherTileId);
  EXPECT_EQ(tiles.back().node.name(), "+7 more items");
  EXPECT_EQ(tiles.back().colorIndex, 43);
  EXPECT_TRUE(cache.tiles(diskFolderOfFiles("/e", 3, 0), 400, 400).empty());
  EXPECT_TRUE(cache.tiles(diskFolderOfFiles("/f", 3, 10), 1, 1).empty());
}

// A tile's name too long for the tile is shortened in the middle, but the
// gathering tile's at its end: its count is what it says.
TEST(TreemapLayoutCacheTest, TheGatheringTileKeepsItsCountWhenItsNameIsShortened) {
  // Qt's font metrics need a running QGuiApplication, so this comes before the fonts below.
  testing::qtApplication();
  std::vector<DiskNode> children;
  for (int index = 0; index < 55; ++index) {
    children.push_back(diskFile("/r/Holiday video number " + std::to_string(index) + ".mp4", 1000 - index));
  }
  TreemapLayoutCache cache;
  // Copied rather than bound to a reference: the cache lays out another folder below, and these
  // tiles are still read after that.
  const std::vector<TreemapTile> tiles = cache.tiles(diskFolder("/r", std::move(children)), 1320, 840);
  ASSERT_EQ(tiles.back().node.name(), "+12 more items");
  const QFontMetricsF metrics(vorn::VornFonts::system(11, QFont::DemiBold));
  // The narrowest tile that shows its name has 54 pixels for it.
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    // 54 pixels are too few for the text in either language. The cut must fall after the count, as
    // a shortened number would be a wrong one.
    const QString gathering = TreemapInteractiveCanvas::shownName(tiles.back(), language, metrics, 54);
    EXPECT_TRUE(gathering.startsWith("+12 ")) << gathering.toStdString();
    EXPECT_TRUE(gathering.endsWith(QChar(0x2026))) << gathering.toStdString();
  }
  // Given room, it says itself in the window's language.
  EXPECT_EQ(TreemapInteractiveCanvas::shownName(tiles.back(), vorn::VornLanguage::en, metrics, 1000),
            QString("+12 more items"));
  EXPECT_EQ(TreemapInteractiveCanvas::shownName(tiles.back(), vorn::VornLanguage::tr, metrics, 1000),
            QString("+12 öğe daha"));
  // So does the tile of the files a crowded folder does not list.
  std::vector<DiskNode> kept;
  for (int index = 0; index < 64; ++index) {
    // 64 listed files of 10,000 bytes make 640,000 of the folder's 1,000,000. The other 360,000
    // outweigh any single listed file, which puts the unlisted tile at the front; it stands for
    // 50,000 - 64 = 49,936 files.
    kept.push_back(diskFile("/c/f" + std::to_string(index), 10'000));
  }
  const auto& crowded =
      cache.tiles(DiskNode(std::nullopt, "c", "/c", true, 1'000'000, 1'000'000, 50'000, std::move(kept)), 1320, 840);
  ASSERT_EQ(crowded.front().id, DiskMapParts::unlistedPartId("/c"));
  const QString unlisted = TreemapInteractiveCanvas::shownName(crowded.front(), vorn::VornLanguage::en, metrics, 54);
  EXPECT_TRUE(unlisted.startsWith("49,936")) << unlisted.toStdString();
  const QString name = TreemapInteractiveCanvas::shownName(tiles.front(), vorn::VornLanguage::en, metrics, 54);
  EXPECT_TRUE(name.startsWith("Ho")) << name.toStdString();
  EXPECT_TRUE(name.endsWith("4")) << name.toStdString();
  EXPECT_TRUE(name.contains(QChar(0x2026))) << name.toStdString();
}

// The files a crowded folder does not list, everything of a summarised
// folder and a child that could not be read each get a tile of their own.
TEST(TreemapLayoutCacheTest, UnlistedFilesAndUnreadableChildrenGetTilesOfTheirOwn) {
  std::vector<DiskNode> kept;
  for (int index = 0; index < 64; ++index) {
    kept.push_back(diskFile("/r/f" + std::to_string(index), 10'000));
  }
  TreemapLayoutCache cache;
  const auto& crowded =
      cache.tiles(DiskNode(std::nullopt, "r", "/r", true, 1'000'000, 1'000'000, 50'000, std::move(kept)), 1320, 840);
  ASSERT_FALSE(crowded.empty());
  EXPECT_EQ(crowded.front().id, DiskMapParts::unlistedPartId("/r")) << "the largest tile";
  EXPECT_EQ(crowded.front().node.fileCount(), 49'936);
  // The share goes by bytes, not by files: 360,000 of 1,000,000 is 36 percent, though the tile
  // stands for over 99 percent of the files.
  EXPECT_DOUBLE_EQ(crowded.front().percentOfParent, 36);

  const auto& summarised =
      cache.tiles(DiskNode(std::nullopt, "target", "/p/target", true, 1'200'000, 1'100'000, 225), 400, 300);
  ASSERT_EQ(summarised.size(), 1U);
  EXPECT_EQ(summarised[0].id, DiskMapParts::unlistedPartId("/p/target"));
  EXPECT_EQ(summarised[0].rect, (TreemapRect{0, 0, 400, 300}));
  EXPECT_EQ(summarised[0].node.fileCount(), 225);

  const DiskNode locked(std::nullopt, "locked", "/r/locked", true, 0, 0, 0, {}, std::nullopt, true);
  const auto& withLocked =
      cache.tiles(diskFolder("/r", {diskFile("/r/a", 9000), locked, diskFile("/r/b", 1000)}), 400, 300);
  ASSERT_EQ(withLocked.size(), 3U);
  const auto tile = std::find_if(withLocked.begin(), withLocked.end(),
                                 [](const TreemapTile& candidate) { return candidate.id == "/r/locked"; });
  ASSERT_NE(tile, withLocked.end());
  EXPECT_TRUE(tile->node.isUnreadable());
  EXPECT_EQ(tile->node.path(), "/r/locked");
  // An unreadable child has 0 bytes and would get no area by size. It is laid out as if it had 150
  // beside the real 10,000, so its area is 120,000 * 150 / 10,150, about 1,773 square pixels.
  EXPECT_NEAR(tile->rect.width * tile->rect.height, 400.0 * 300 * 150 / 10'150, 1e-6);
}

// The inset is 2 pixels on each side, so a 72 x 48 tile is drawn as 68 x 44, and labels and radius
// follow from that smaller rectangle. A width of 66 shows no name but 68 does; a height of 36 has
// room for the name, 44 for the size as well. The radius is 0.22 of the shorter side, at most 8:
// 36 gives 7.92, while 44 would give 9.68 and is held to 8.
TEST(TreemapTileDrawingTest, LabelsAndCornersFollowTheInsetRectangle) {
  using TreemapTileDrawing::Labels;
  struct Case {
    double width;
    double height;
    bool drawn;
    Labels labels;
    double radius;
  };
  const Case cases[] = {
      {70, 40, true, Labels::none, 36 * 0.22},
      {72, 40, true, Labels::name, 36 * 0.22},
      {72, 48, true, Labels::nameAndSize, 8},
      {5, 50, false, Labels::none, 0.22},
      {20, 60, true, Labels::none, 16 * 0.22},
      {300, 200, true, Labels::nameAndSize, 8},
  };
  for (const Case& test : cases) {
    const TreemapRect drawn = TreemapTileDrawing::drawnRect(TreemapRect{10, 10, test.width, test.height});
    EXPECT_DOUBLE_EQ(drawn.x, 12);
    EXPECT_EQ(TreemapTileDrawing::isDrawn(drawn), test.drawn) << test.width << "x" << test.height;
    EXPECT_EQ(TreemapTileDrawing::labels(drawn), test.labels) << test.width << "x" << test.height;
    EXPECT_NEAR(TreemapTileDrawing::cornerRadius(drawn), test.radius, 1e-12) << test.width << "x" << test.height;
  }
}

// The hover chip (200 x 28 in a 600 x 400 canvas) keeps off the labels:
// the largest tile's label lies at the top left, where the chip goes first.
TEST(TreemapTileDrawingTest, TheHoverChipKeepsOffTheLabels) {
  const TreemapRect topLeftLabel{9, 8, 120, 30};
  const TreemapRect bottomLeftLabel{9, 360, 120, 16};
  const TreemapRect topRightLabel{420, 8, 120, 30};
  const TreemapRect bottomRightLabel{440, 380, 120, 16};
  const TreemapRect middleLabel{250, 150, 100, 30};
  struct Case {
    const char* name;
    std::vector<TreemapRect> labels;
    double x;
    double y;
  };
  // The chip keeps 8 pixels from the edges, so x is 8 or 600 - 200 - 8 = 392, and y is 8 or 400 -
  // 28 - 8 = 364. Corners rank top left, bottom left, top right, bottom right, and the first that
  // covers the fewest labels wins. In the last case they cover 2, 1, 1 and 1, so bottom left is
  // taken.
  const Case cases[] = {
      {"no labels", {}, 8, 8},
      {"a label away from every corner", {middleLabel}, 8, 8},
      {"the largest tile's label", {topLeftLabel, middleLabel}, 8, 364},
      {"both left corners", {topLeftLabel, bottomLeftLabel}, 392, 8},
      {"three corners", {topLeftLabel, bottomLeftLabel, topRightLabel}, 392, 364},
      // Every corner covers one: the first of them.
      {"every corner", {topLeftLabel, bottomLeftLabel, topRightLabel, bottomRightLabel}, 8, 8},
      // Two under the top left, one under each other corner.
      {"the fewest", {topLeftLabel, TreemapRect{100, 20, 60, 10}, bottomLeftLabel, topRightLabel, bottomRightLabel}, 8,
       364},
  };
  for (const Case& test : cases) {
    const TreemapRect chip = TreemapTileDrawing::hoverChipRect(test.labels, 600, 400, 200, 28);
    EXPECT_DOUBLE_EQ(chip.x, test.x) << test.name;
    EXPECT_DOUBLE_EQ(chip.y, test.y) << test.name;
    EXPECT_DOUBLE_EQ(chip.width, 200) << test.name;
    EXPECT_DOUBLE_EQ(chip.height, 28) << test.name;
  }
}

// A tile owns its left and top edges but not its right and bottom ones, so two neighbours cannot
// both claim a point: x = 100 belongs to b and y = 50 to c. The outer edges at x = 105 and y = 100
// belong to no tile.
TEST(TreemapHitTest, EdgesBelongToTheTileWhoseLeftOrTopEdgeTheyAre) {
  const DiskNode a = diskFile("/r/a", 1);
  const DiskNode b = diskFile("/r/b", 1);
  const DiskNode c = diskFile("/r/c", 1);
  const std::vector<TreemapTile> tiles{TreemapTile(a, {0, 0, 100, 50}, 50, 0),
                                       TreemapTile(b, {100, 0, 5, 50}, 25, 1),
                                       TreemapTile(c, {0, 50, 105, 50}, 25, 2)};
  struct Case {
    double x;
    double y;
    std::optional<size_t> tile;
  };
  const Case cases[] = {
      {0, 0, 0},     {99.99, 49.99, 0}, {100, 10, 1},  {104.9, 49.9, 1}, {50, 50, 2},
      {105, 10, {}}, {104.9, 100, {}},  {-0.01, 1, {}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(treemapTileAt(tiles, test.x, test.y), test.tile) << test.x << "," << test.y;
  }
  // The 5-wide tile is not drawn, yet it is hit.
  EXPECT_FALSE(TreemapTileDrawing::isDrawn(TreemapTileDrawing::drawnRect(tiles[1].rect)));
}

}  // namespace
}  // namespace sorvik
