/*
 * Checks the squarified treemap: nodes, a rectangle and a tile limit go into one static compute
 * call, and the tiles that come back are compared by rectangle, id, share and colour index. Two
 * small builders make the nodes, so sizes are known exactly and shares can be worked out by hand.
 * The cases run from input that yields no tiles, through exact layouts and the folding of small
 * children into one gathering tile, to properties of a larger layout.
 */
#include "SorvikCore/Models/SquarifiedTreemapLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorvik {
namespace {

DiskNode node(const std::string& name, int64_t allocated, int64_t logical = 0) {
  return DiskNode(std::nullopt, name, "/r/" + name, false, allocated, logical, 1);
}

// Sizes fall by one byte per child so that their order is fixed: with a count of 50, c100 takes
// 1050 and c149 takes 1001.
std::vector<DiskNode> equalChildren(int count) {
  std::vector<DiskNode> children;
  for (int index = 0; index < count; ++index) {
    children.push_back(node("c" + std::to_string(100 + index), 1000 + count - index));
  }
  return children;
}

TEST(SquarifiedTreemapLayoutTest, UnusableInputGivesNothing) {
  EXPECT_TRUE(SquarifiedTreemapLayout::compute({node("a", 10)}, {0, 0, 1, 100}, 10).empty());
  EXPECT_TRUE(SquarifiedTreemapLayout::compute({node("a", 10)}, {0, 0, 100, 1}, 10).empty());
  EXPECT_TRUE(SquarifiedTreemapLayout::compute({node("a", 0), node("b", 0)}, {0, 0, 100, 100}, 10).empty());
  EXPECT_TRUE(SquarifiedTreemapLayout::compute({}, {0, 0, 100, 100}, 10).empty());
  // Rectangles that are not finite, or whose area is not.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The last rectangle has finite sides, but 1e308 times 1e308 overflows a double to infinity, so
  // a check of the sides alone would let it through.
  for (const TreemapRect rect : {TreemapRect{nan, 0, 100, 100}, TreemapRect{0, inf, 100, 100},
                                 TreemapRect{0, 0, inf, 100}, TreemapRect{0, 0, 1e308, 1e308}}) {
    EXPECT_TRUE(SquarifiedTreemapLayout::compute({node("a", 10), node("b", 5)}, rect, 10).empty());
  }
}

TEST(SquarifiedTreemapLayoutTest, OneChildFillsTheRectangle) {
  const auto tiles = SquarifiedTreemapLayout::compute({node("a", 10)}, {5, 7, 300, 200}, 10);
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles[0].rect, (TreemapRect{5, 7, 300, 200}));
  EXPECT_DOUBLE_EQ(tiles[0].percentOfParent, 100);
  EXPECT_EQ(tiles[0].colorIndex, 0);
  EXPECT_EQ(tiles[0].id, "/r/a");
}

TEST(SquarifiedTreemapLayoutTest, TwoEqualChildrenSideBySide) {
  const auto tiles = SquarifiedTreemapLayout::compute({node("b", 50), node("a", 50)}, {0, 0, 200, 100}, 10);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0].node.name(), "a");  // equal sizes: name order
  EXPECT_EQ(tiles[0].rect, (TreemapRect{0, 0, 100, 100}));
  EXPECT_EQ(tiles[1].rect, (TreemapRect{100, 0, 100, 100}));
}

TEST(SquarifiedTreemapLayoutTest, OtherTileFoldsTheSmallestChildren) {
  // 50 children against 44 places: 43 keep a tile of their own and the last place gathers the
  // other seven, c143 to c149.
  auto tiles = SquarifiedTreemapLayout::compute(equalChildren(50), {0, 0, 1000, 800}, 44);
  ASSERT_EQ(tiles.size(), 44u);
  EXPECT_EQ(tiles.back().id, "__treemap_other__");
  EXPECT_EQ(tiles.back().node.name(), "+7 more items");
  EXPECT_EQ(tiles.back().node.path(), "/r/c143");  // the largest hidden child
  EXPECT_EQ(tiles.back().node.fileCount(), 7);
  EXPECT_EQ(tiles.back().colorIndex, 43);
  // The hidden sizes, 1007 down to 1001, make 7028 of 51,275 in all, about 13.7 percent.
  EXPECT_NEAR(tiles.back().percentOfParent, 100.0 * (7 * 1000 + 7 + 6 + 5 + 4 + 3 + 2 + 1) / (50 * 1000 + 1275), 1e-9);

  tiles = SquarifiedTreemapLayout::compute(equalChildren(44), {0, 0, 1000, 800}, 44);
  EXPECT_EQ(tiles.back().node.name(), "+1 more item");
  // Limits below 2 act as 2: one child and the gathering tile. The smallest int is tried because
  // subtracting from it would overflow.
  for (const int maxTiles : {std::numeric_limits<int>::min(), 0, 1, 2}) {
    tiles = SquarifiedTreemapLayout::compute(equalChildren(3), {0, 0, 100, 100}, maxTiles);
    ASSERT_EQ(tiles.size(), 2u) << maxTiles;
    EXPECT_EQ(tiles[1].node.name(), "+2 more items");
  }
}

// A child that takes no blocks (empty, or sparse and never written) takes
// no space: it gets no tile of its own nor a share of the gathering one,
// whatever its length.
TEST(SquarifiedTreemapLayoutTest, ChildrenTakingNoBlocksAreDropped) {
  // Were the two children without blocks counted, the last tile would say "+3 more items"; as it
  // is, 500 of 2000 gives 25 percent.
  const auto tiles = SquarifiedTreemapLayout::compute(
      {node("big", 1500), node("small", 500, 500), node("sparse", 0, 700), node("nothing", 0, 0)}, {0, 0, 200, 100}, 2);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[1].node.name(), "+1 more item");
  EXPECT_EQ(tiles[1].node.logicalSize(), 500);
  EXPECT_DOUBLE_EQ(tiles[1].percentOfParent, 25);
}

TEST(SquarifiedTreemapLayoutTest, TilesCoverTheRectangleWithoutOverlap) {
  std::vector<DiskNode> children;
  for (int index = 1; index <= 30; ++index) {
    children.push_back(node("n" + std::to_string(index), index * index * 100));
  }
  const auto tiles = SquarifiedTreemapLayout::compute(children, {0, 0, 640, 480}, 100);
  ASSERT_EQ(tiles.size(), 30u);
  double area = 0;
  for (const auto& tile : tiles) {
    area += tile.rect.width * tile.rect.height;
    EXPECT_GE(tile.rect.x, -1e-9);
    EXPECT_LE(tile.rect.x + tile.rect.width, 640 + 1e-6);
    EXPECT_LE(tile.rect.y + tile.rect.height, 480 + 1e-6);
  }
  // The smallest child, 100 of 945,500, covers about 32 of the 307,200 units, so the tolerance
  // hides rounding but no lost tile.
  EXPECT_NEAR(area, 640 * 480, 1e-3);
}

TEST(SquarifiedTreemapLayoutTest, ThinRemainderEndsLayoutEarly) {
  std::vector<DiskNode> children{node("huge", 1'000'000)};
  for (int index = 0; index < 5; ++index) {
    children.push_back(node("tiny" + std::to_string(index), 1));
  }
  // The huge child leaves a strip about 0.002 wide out of 400, too thin to divide. The limit of 10
  // plays no part with six children.
  const auto tiles = SquarifiedTreemapLayout::compute(children, {0, 0, 400, 100}, 10);
  EXPECT_LT(tiles.size(), children.size());
  EXPECT_EQ(tiles[0].node.name(), "huge");
}

}  // namespace
}  // namespace sorvik
