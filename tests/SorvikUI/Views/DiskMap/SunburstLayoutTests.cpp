/*
 * Checks the way from a folder tree to a sunburst chart and back from a point to a sector.
 * SunburstLayoutCache::buildSegments turns a DiskNode into a flat, depth-first list of sectors,
 * with angles in radians clockwise from 12 o'clock and ring edges as fractions of the radius.
 * SunburstGeometry supplies the centre and radius, and its hitTest answers with an index into that
 * same list, so a hit is meaningful only together with the list it was tested against. The cache
 * tests count builds to show when a list is reused.
 */
#include "SorvikApp/Views/DiskMap/DiskMapParts.h"
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/DiskMap/SunburstLayoutCache.h"
#include "SorvikUI/Views/DiskMap/DiskMapFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace sorvik {
namespace {

using testing::diskFile;
using testing::diskFolder;
using testing::diskFolderOfFiles;

constexpr double twoPi = 2 * std::numbers::pi;

// Three ways to have nothing to draw: no children, five children of zero bytes each, and a file as
// the root, whatever its size.
TEST(SunburstLayoutTest, FoldersWithoutSizedChildrenHaveNoSectors) {
  EXPECT_TRUE(SunburstLayoutCache::buildSegments(diskFolder("/r", {})).empty());
  EXPECT_TRUE(SunburstLayoutCache::buildSegments(diskFolderOfFiles("/r", 5, 0)).empty());
  EXPECT_TRUE(SunburstLayoutCache::buildSegments(diskFile("/r", 1000)).empty());
}

TEST(SunburstLayoutTest, ASingleChildFillsTheInnerRingInTheFirstColour) {
  // One child takes the whole circle whatever its size, here 7 bytes. Its sector then runs from 0
  // to 2π, so both ends lie at 12 o'clock and the angles must not be reduced modulo 2π, which
  // would leave it no width.
  const auto segments = SunburstLayoutCache::buildSegments(diskFolder("/r", {diskFile("/r/a", 7)}));
  ASSERT_EQ(segments.size(), 1U);
  EXPECT_EQ(segments[0].id, "/r/a");
  EXPECT_EQ(segments[0].depth, 0);
  EXPECT_DOUBLE_EQ(segments[0].startRad, 0);
  EXPECT_DOUBLE_EQ(segments[0].endRad, twoPi);
  EXPECT_DOUBLE_EQ(segments[0].innerRatio, 0.32);
  EXPECT_DOUBLE_EQ(segments[0].outerRatio, 0.54);
  EXPECT_EQ(segments[0].color, vorn::vornColor(0x47E6C1));
  EXPECT_DOUBLE_EQ(segments[0].percentOfRoot, 100);
}

TEST(SunburstLayoutTest, TheInnerRingTakesThePaletteByChildIndex) {
  const auto segments = SunburstLayoutCache::buildSegments(diskFolderOfFiles("/r", 11, 10));
  ASSERT_EQ(segments.size(), 11U);
  // Ten colours and then the first again: child 10 looks like child 0. The eleven equal files take
  // about 0.571 radians each.
  const uint32_t expected[] = {0x47E6C1, 0x2DD4BF, 0x38BDF8, 0x34D399, 0xA3E635, 0xFBBF24,
                               0xFB923C, 0xF472B6, 0xA78BFA, 0x60A5FA, 0x47E6C1};
  for (size_t index = 0; index < segments.size(); ++index) {
    EXPECT_EQ(segments[index].color, vorn::vornColor(expected[index])) << index;
    EXPECT_NEAR(segments[index].endRad - segments[index].startRad, twoPi / 11, 1e-12);
  }
}

TEST(SunburstLayoutTest, ASmallChildLeavesAGapWhereItWouldBe) {
  struct Case {
    const char* name;
    std::vector<int64_t> sizes;
    double start;
    double end;
  };
  // The one-byte child would take 2π / 1001, about 0.0063 radians, which is too narrow for a
  // sector. Its share stays empty instead of going to the large child, which keeps about 6.2769
  // radians.
  const double big = twoPi * 1000.0 / 1001.0;
  const Case cases[] = {
      {"large first: gap before 2π", {1000, 1}, 0, big},
      {"small first: the sector starts after the gap", {1, 1000}, twoPi - big, twoPi},
  };
  for (const Case& test : cases) {
    std::vector<DiskNode> children;
    for (size_t index = 0; index < test.sizes.size(); ++index) {
      children.push_back(diskFile("/r/c" + std::to_string(index), test.sizes[index]));
    }
    // Sectors follow the order of the children, not their size. With sizes {1, 1000} the gap comes
    // first and the only sector starts at about 0.0063.
    const auto segments = SunburstLayoutCache::buildSegments(diskFolder("/r", std::move(children)));
    ASSERT_EQ(segments.size(), 1U) << test.name;
    EXPECT_NEAR(segments[0].startRad, test.start, 1e-12) << test.name;
    EXPECT_NEAR(segments[0].endRad, test.end, 1e-12) << test.name;
  }
}

TEST(SunburstLayoutTest, ASkippedChildDoesNotShiftThePalette) {
  const auto segments = SunburstLayoutCache::buildSegments(
      diskFolder("/r", {diskFile("/r/a", 5000), diskFile("/r/tiny", 1), diskFile("/r/c", 5000)}));
  // /r/c is the second sector but the third child. Taking the colour by position in the list of
  // sectors would give it the second palette entry, and it would no longer match its row.
  ASSERT_EQ(segments.size(), 2U);
  EXPECT_EQ(segments[1].id, "/r/c");
  EXPECT_EQ(segments[1].color, vorn::vornColor(0x38BDF8));  // index 2
}

TEST(SunburstLayoutTest, DeeperRingsKeepTheFamilyColourAndFadeByDepthAndIndex) {
  // Opacity by (depth, index mod 4): depth 1 0.76/0.72/0.68/0.64, depth 2 0.62/0.58/0.55/0.55.
  std::vector<DiskNode> grand;
  // Five subfolders, so that the last one, index 4, wraps round to the first opacity. Each holds 4
  // files of 100 bytes, 2000 in all, which gives /r/b half the circle and each file 2.5 % of it,
  // wide enough to be drawn.
  for (int index = 0; index < 5; ++index) {
    grand.push_back(diskFolderOfFiles("/r/b/g" + std::to_string(index), 4, 100));
  }
  const DiskNode tree = diskFolder("/r", {diskFile("/r/a", 2000), diskFolder("/r/b", std::move(grand))});
  const auto segments = SunburstLayoutCache::buildSegments(tree);
  const vorn::VornColor family = vorn::vornColor(0x2DD4BF);  // /r/b is child 1
  const double depthOne[] = {0.76, 0.72, 0.68, 0.64, 0.76};
  const double depthTwo[] = {0.62, 0.58, 0.55, 0.55};
  int seenOne = 0;
  for (const SunburstSegment& segment : segments) {
    if (segment.depth == 0) {
      continue;
    }
    // Only the opacity may differ from the family colour, so the three channels are compared
    // exactly and alpha on its own.
    EXPECT_DOUBLE_EQ(segment.color.red, family.red);
    EXPECT_DOUBLE_EQ(segment.color.green, family.green);
    EXPECT_DOUBLE_EQ(segment.color.blue, family.blue);
    if (segment.depth == 1) {
      // Depth-first order meets the subfolders by rising index, which lets a plain counter stand
      // for the child index.
      EXPECT_NEAR(segment.color.alpha, depthOne[seenOne++], 1e-12) << segment.id;
    } else {
      // The fixture's file ids end in their index, as in /r/a/f0, so the last character gives it
      // back. This holds for single digits only.
      const int index = segment.id.back() - '0';
      EXPECT_NEAR(segment.color.alpha, depthTwo[index % 4], 1e-12) << segment.id;
      EXPECT_DOUBLE_EQ(segment.innerRatio, 0.78);
      EXPECT_DOUBLE_EQ(segment.outerRatio, 0.96);
    }
  }
  // Without this count the loop would also pass if the second ring were missing.
  EXPECT_EQ(seenOne, 5);
}

TEST(SunburstLayoutTest, SectorsComeDepthFirstAndStopThreeLevelsDown) {
  // Each folder below /r/a has a single child, so every level spans the same half circle. The file
  // /r/a/b/c/d would be a fourth ring and gets no sector.
  const DiskNode deep = diskFolder(
      "/r", {diskFolder("/r/a", {diskFolder("/r/a/b", {diskFolder("/r/a/b/c", {diskFile("/r/a/b/c/d", 10)})})}),
             diskFile("/r/z", 10)});
  const auto segments = SunburstLayoutCache::buildSegments(deep);
  std::vector<std::string> ids;
  for (const SunburstSegment& segment : segments) {
    ids.push_back(segment.id + "@" + std::to_string(segment.depth));
  }
  // /r/z comes after everything below /r/a, although it lies in the inner ring. Neighbours in the
  // list are therefore not always neighbours on a ring.
  EXPECT_EQ(ids, (std::vector<std::string>{"/r/a@0", "/r/a/b@1", "/r/a/b/c@2", "/r/z@0"}));
  // Children fill their parent's whole range.
  EXPECT_DOUBLE_EQ(segments[1].startRad, segments[0].startRad);
  EXPECT_DOUBLE_EQ(segments[1].endRad, segments[0].endRad);
}

TEST(SunburstLayoutTest, PercentagesUseTheFolderOwnSizeUnclamped) {
  // The last argument gives the folder a size of its own, 200, below the 400 bytes its children
  // add up to. The percentages divide by that size: 300 / 200 is 150 and 100 / 200 is 50. They may
  // add up to more than 100, so they cannot serve as angles.
  const auto segments =
      SunburstLayoutCache::buildSegments(diskFolder("/r", {diskFile("/r/a", 300), diskFile("/r/b", 100)}, 200));
  ASSERT_EQ(segments.size(), 2U);
  EXPECT_DOUBLE_EQ(segments[0].percentOfRoot, 150);
  EXPECT_DOUBLE_EQ(segments[1].percentOfRoot, 50);
}

// A folder of 50,000 files that lists its 64 largest: 640,000 bytes listed
// and 360,000 more in the 49,936 others.
DiskNode crowdedFolder(const std::string& path) {
  std::vector<DiskNode> kept;
  for (int index = 0; index < 64; ++index) {
    kept.push_back(diskFile(path + "/f" + std::to_string(index), 10'000));
  }
  // The node's own size and file count exceed what its children add up to, and that difference is
  // all that tells of the files not listed.
  return DiskNode(std::nullopt, testing::lastComponent(path), path, true, 1'000'000, 1'000'000, 50'000,
                  std::move(kept));
}

// The files a crowded folder does not list take one sector after its
// listed ones, in every ring, sized by what they hold; they are named by
// their number.
TEST(SunburstLayoutTest, WhatAFolderDoesNotListTakesOneSectorOfItsOwn) {
  const auto segments = SunburstLayoutCache::buildSegments(crowdedFolder("/r"));
  ASSERT_EQ(segments.size(), 65U);
  EXPECT_NEAR(segments[0].endRad - segments[0].startRad, twoPi * 0.01, 1e-9);
  // The 64 listed files take 0.01 of the circle each, so the rest starts at 0.64 of it, about 4.02
  // radians, and runs to the end.
  const SunburstSegment& rest = segments.back();
  EXPECT_EQ(rest.id, DiskMapParts::unlistedPartId("/r"));
  EXPECT_EQ(rest.depth, 0);
  EXPECT_NEAR(rest.startRad, twoPi * 0.64, 1e-9);
  EXPECT_NEAR(rest.endRad, twoPi, 1e-9);
  EXPECT_DOUBLE_EQ(rest.percentOfRoot, 36);
  EXPECT_EQ(rest.color, SunburstLayoutCache::unlistedColor);
  // The sector carries a node made for it, which is a file and not a folder, with the remaining
  // count and bytes. The label is worded from that node.
  EXPECT_FALSE(rest.node.isDirectory());
  EXPECT_EQ(rest.node.fileCount(), 49'936);
  EXPECT_EQ(rest.node.effectiveSize(), 360'000);
  EXPECT_EQ(DiskMapParts::label(rest.node, vorn::VornLanguage::en), "49,936 smaller files");
  EXPECT_EQ(DiskMapParts::label(rest.node, vorn::VornLanguage::tr), "49.936 küçük dosya");

  // One ring down, within the crowded folder's own sector.
  const auto nested = SunburstLayoutCache::buildSegments(
      diskFolder("/top", {crowdedFolder("/top/crowded"), diskFile("/top/z", 1'000'000)}));
  ASSERT_EQ(nested.front().id, "/top/crowded");
  // The part has to be looked up by id, since /top/z follows it and it is not the last sector
  // here.
  const auto part = std::find_if(nested.begin(), nested.end(), [](const SunburstSegment& segment) {
    return segment.id == DiskMapParts::unlistedPartId("/top/crowded");
  });
  ASSERT_NE(part, nested.end());
  EXPECT_EQ(part->depth, 1);
  EXPECT_NEAR(part->endRad, nested.front().endRad, 1e-9);
  // The crowded folder has half of the circle, as /top/z is just as large. Its part takes 0.36 of
  // that half, 0.18 of the circle or about 1.13 radians.
  EXPECT_NEAR(part->endRad - part->startRad, (nested.front().endRad - nested.front().startRad) * 0.36, 1e-9);
}

// A folder the scan summarised whole is one ring of what it holds.
TEST(SunburstLayoutTest, ASummarisedFolderIsOneRingOfWhatItHolds) {
  // The two sizes differ, so the 1.2 MB in the label can come only from the first. With no
  // children listed, all 225 files fall to the one sector, and it is labelled as a summary of the
  // folder instead of as "smaller files".
  const DiskNode target(std::nullopt, "target", "/p/target", true, 1'200'000, 1'100'000, 225);
  const auto segments = SunburstLayoutCache::buildSegments(target);
  ASSERT_EQ(segments.size(), 1U);
  EXPECT_EQ(segments[0].id, DiskMapParts::unlistedPartId("/p/target"));
  EXPECT_DOUBLE_EQ(segments[0].startRad, 0);
  EXPECT_DOUBLE_EQ(segments[0].endRad, twoPi);
  EXPECT_DOUBLE_EQ(segments[0].percentOfRoot, 100);
  EXPECT_EQ(DiskMapParts::label(segments[0].node, vorn::VornLanguage::en),
            "Build folder: 225 files (1.2 MB), summarised");
  EXPECT_EQ(DiskMapParts::label(segments[0].node, vorn::VornLanguage::tr),
            "Derleme klasörü: 225 dosya (1,2 MB), özetlendi");
}

// A child that could not be read and holds nothing measured keeps a narrow
// sector in the colour that marks it (1.5 % of the folder's sized bytes); a
// folder read in part is drawn by its size in that colour, its children
// too. A folder holding nothing but such a child is that child all round.
TEST(SunburstLayoutTest, AChildThatCouldNotBeReadKeepsAMarkedSector) {
  const DiskNode locked(std::nullopt, "locked", "/r/locked", true, 0, 0, 0, {}, std::nullopt, true);
  const DiskNode partly(std::nullopt, "partly", "/r/partly", true, 4000, 4000, 1, {diskFile("/r/partly/x", 4000)},
                        std::nullopt, true);
  // The unreadable folder stands between sized children, which shows that its sector keeps its
  // place in the order instead of moving to the end.
  const auto segments =
      SunburstLayoutCache::buildSegments(diskFolder("/r", {diskFile("/r/a", 5000), partly, locked, diskFile("/r/b", 1000)}));
  std::vector<std::string> ids;
  for (const SunburstSegment& segment : segments) {
    ids.push_back(segment.id + "@" + std::to_string(segment.depth));
  }
  ASSERT_EQ(ids, (std::vector<std::string>{"/r/a@0", "/r/partly@0", "/r/partly/x@1", "/r/locked@0", "/r/b@0"}));
  const SunburstSegment& closed = segments[3];
  // The sized children add up to 10,000 bytes, and 1.5 % of that is 150. The locked folder counts
  // as 150 in a total of 10,150, about 0.093 radians, and the others shrink slightly to make room.
  EXPECT_NEAR(closed.endRad - closed.startRad, twoPi * 150 / 10'150, 1e-9);
  EXPECT_EQ(closed.color, SunburstLayoutCache::unreadableColor);
  // The width is only a mark. The percentage still tells what was measured, which is nothing.
  EXPECT_DOUBLE_EQ(closed.percentOfRoot, 0);
  EXPECT_EQ(segments[1].color, SunburstLayoutCache::unreadableColor);
  // Only the red channel is compared, which leaves the opacity of the deeper ring open.
  EXPECT_DOUBLE_EQ(segments[2].color.red, SunburstLayoutCache::unreadableColor.red);
  EXPECT_NE(segments[0].color, SunburstLayoutCache::unreadableColor);

  // Here the sized bytes are zero, and 1.5 % of zero would give no width at all. The lone child
  // must still fill the circle.
  const auto alone = SunburstLayoutCache::buildSegments(
      DiskNode(std::nullopt, "r", "/r", true, 0, 0, 0,
               {DiskNode(std::nullopt, "locked", "/r/locked", true, 0, 0, 0, {}, std::nullopt, true)}));
  ASSERT_EQ(alone.size(), 1U);
  EXPECT_DOUBLE_EQ(alone[0].endRad - alone[0].startRad, twoPi);
}

TEST(SunburstLayoutTest, TheCacheKeysOnIdSizeAndChildCount) {
  const DiskNode music = diskFolder("/Volumes/Data/Music", {diskFile("/Volumes/Data/Music/a", 1)}, 1200);
  // The children's ids play no part in the key: seven of them count as 7, even where their paths
  // lie outside the folder.
  EXPECT_EQ(SunburstLayoutCache::cacheKey(diskFolder("/Volumes/Data/Music",
                                                     {diskFile("/Volumes/Data/Music/1", 1), diskFile("/1/2", 1),
                                                      diskFile("/1/3", 1), diskFile("/1/4", 1), diskFile("/1/5", 1),
                                                      diskFile("/1/6", 1), diskFile("/1/7", 1)},
                                                     1200)),
            "/Volumes/Data/Music|1200|7");

  SunburstLayoutCache cache;
  EXPECT_EQ(cache.cachedKey(), "");
  EXPECT_TRUE(cache.cachedSegments().empty());
  const auto& first = cache.segments(music);
  const auto& again = cache.segments(music);
  // Equal addresses show that the second call hands back the stored list instead of an equal copy.
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(cache.builds(), 1U);
  EXPECT_EQ(cache.cachedKey(), "/Volumes/Data/Music|1200|1");

  // First the size alone changes, from 1200 to 1300, then the child count alone, from 1 to 2. Each
  // must cause one build.
  cache.segments(diskFolder("/Volumes/Data/Music", {diskFile("/Volumes/Data/Music/a", 1)}, 1300));
  EXPECT_EQ(cache.builds(), 2U);
  cache.segments(diskFolder("/Volumes/Data/Music", {diskFile("/Volumes/Data/Music/a", 1), diskFile("/x/b", 1)}, 1300));
  EXPECT_EQ(cache.builds(), 3U);
  // Another tree whose folder keeps id, size and child count (a rescan that
  // renamed a file below) is laid out anew: its names differ.
  const auto& renamed = cache.segments(
      diskFolder("/Volumes/Data/Music", {diskFile("/Volumes/Data/Music/renamed", 1), diskFile("/x/b", 1)}, 1300));
  // Both trees give the key "/Volumes/Data/Music|1300|2", so an equal key is not enough for reuse.
  // Comparing keys alone would keep showing the old file name.
  EXPECT_EQ(cache.builds(), 4U);
  ASSERT_FALSE(renamed.empty());
  EXPECT_EQ(renamed[0].id, "/Volumes/Data/Music/renamed");
}

TEST(SunburstLayoutTest, TheCacheReusesTheListForEveryHandleOfTheSameFolder) {
  const DiskNode tree = diskFolder("/r", {diskFolderOfFiles("/r/a", 3, 10), diskFile("/r/b", 5)});
  SunburstLayoutCache cache;
  // The folder is reached twice by a path lookup and once through its parent's children. All three
  // belong to one living tree and share one build, unlike the equal-looking folder of another tree
  // in the test above.
  cache.segments(*tree.node("/r/a"));
  cache.segments(*tree.node("/r/a"));
  cache.segments(tree.children()[0]);
  EXPECT_EQ(cache.builds(), 1U);
}

TEST(SunburstGeometryTest, RadiusAndHitTestAtTheBoundaries) {
  const SunburstGeometry geometry = SunburstGeometry::forSize(400, 300);
  EXPECT_DOUBLE_EQ(geometry.radius, 138);
  // A radius of 80 is more than half of either side of a 150 by 100 canvas, so the radius does not
  // shrink in step with a small canvas and the circle then reaches past its edges.
  EXPECT_DOUBLE_EQ(SunburstGeometry::forSize(150, 100).radius, 80);
  // 40.71 / 138 is 0.295, a little less than the hit area of the hub, which still answers at
  // 0.2999 R in the cases below.
  EXPECT_DOUBLE_EQ(geometry.radius * SunburstGeometry::hubDiscRatio, 40.71);

  // Two halves: the right one [0, π], the left one [π, 2π].
  const auto segments = SunburstLayoutCache::buildSegments(
      diskFolder("/r", {diskFolderOfFiles("/r/a", 2, 50), diskFolderOfFiles("/r/b", 2, 50)}));
  ASSERT_GE(segments.size(), 6U);
  const double cx = 200;
  const double cy = 150;
  const double r = 138;
  struct Case {
    const char* name;
    double x;
    double y;
    SunburstHitKind kind;
    std::string id;
  };
  // Screen y grows downwards, so 12 o'clock is cy minus the distance. At 6 o'clock the angle is π,
  // the end of /r/a and the start of /r/b at once. The middle ring case goes one pixel up because
  // 3 o'clock is the boundary between f0 and f1; the pixel turns the angle back by about 0.012
  // radians, into f0.
  const Case cases[] = {
      {"centre", cx, cy, SunburstHitKind::hub, ""},
      {"hub edge 0.3 R", cx + 0.2999 * r, cy, SunburstHitKind::hub, ""},
      {"between hub and ring 0.31 R", cx + 0.31 * r, cy, SunburstHitKind::none, ""},
      {"12 o'clock, θ = 0", cx, cy - 0.4 * r, SunburstHitKind::segment, "/r/a"},
      {"6 o'clock, the shared boundary goes to the earlier", cx, cy + 0.4 * r, SunburstHitKind::segment, "/r/a"},
      {"9 o'clock", cx - 0.4 * r, cy, SunburstHitKind::segment, "/r/b"},
      {"ring gap 0.545 R", cx + 0.545 * r, cy, SunburstHitKind::none, ""},
      {"middle ring", cx + 0.6 * r, cy - 1, SunburstHitKind::segment, "/r/a/f0"},
      {"beyond 0.96 R (an enlarged rim does not count)", cx + 0.97 * r, cy, SunburstHitKind::none, ""},
  };
  for (const Case& test : cases) {
    const SunburstHit hit = geometry.hitTest(segments, test.x, test.y);
    EXPECT_EQ(hit.kind, test.kind) << test.name;
    // The index says something only for a segment hit; for the hub and for none there is no sector
    // to compare.
    if (test.kind == SunburstHitKind::segment) {
      EXPECT_EQ(segments[hit.segmentIndex].id, test.id) << test.name;
    }
  }
}

// Any point inside a drawn sector's outline hits that sector (away from the
// curved edges, where the drawn arc is a Bézier approximation).
TEST(SunburstGeometryTest, APointInsideADrawnSectorHitsThatSector) {
  std::vector<DiskNode> children;
  // The fixed seed gives the same tree on each run. The sample points can still differ between
  // standard libraries, as the standard does not fix how uniform_real_distribution computes its
  // values.
  std::mt19937 random(7);
  for (int index = 0; index < 12; ++index) {
    std::vector<DiskNode> inner;
    for (int below = 0; below < 6; ++below) {
      // Adding 1 keeps each size above zero, so no folder drops out for being empty.
      inner.push_back(diskFolderOfFiles("/r/c" + std::to_string(index) + "/d" + std::to_string(below), 3,
                                        1 + static_cast<int64_t>(random() % 1000)));
    }
    children.push_back(diskFolder("/r/c" + std::to_string(index), std::move(inner)));
  }
  const auto segments = SunburstLayoutCache::buildSegments(diskFolder("/r", std::move(children)));
  const SunburstGeometry geometry = SunburstGeometry::forSize(1320, 840);
  // paths[i] is the outline of segments[i]; the loop below relies on the two lists running in
  // step.
  std::vector<QPainterPath> paths;
  for (const SunburstSegment& segment : segments) {
    paths.push_back(sunburstSectorPath(geometry, segment.startRad, segment.endRad, segment.innerRatio,
                                       segment.outerRatio));
  }
  std::uniform_real_distribution<double> x(0, 1320);
  std::uniform_real_distribution<double> y(0, 840);
  int checked = 0;
  for (int sample = 0; sample < 20000; ++sample) {
    const QPointF point(x(random), y(random));
    const double distance = std::hypot(point.x() - geometry.centerX, point.y() - geometry.centerY) / geometry.radius;
    for (size_t index = 0; index < segments.size(); ++index) {
      const SunburstSegment& segment = segments[index];
      // atan2 gives 0 at 3 o'clock and grows clockwise here, because y points down. Adding π/2
      // moves the zero to 12 o'clock, where the layout starts. The upper left quarter comes out
      // negative and is wrapped: -3π/4 becomes -π/4 and then 7π/4.
      double angle = std::atan2(point.y() - geometry.centerY, point.x() - geometry.centerX) + std::numbers::pi / 2;
      if (angle < 0) {
        angle += twoPi;
      }
      // Angle times distance from the centre is a length along the arc, so the margin is in pixels
      // and equally wide on each ring. A margin in radians would be wider on the outer rings.
      const double pixelsFromSide =
          std::min(std::fabs(angle - segment.startRad), std::fabs(angle - segment.endRad)) * distance * geometry.radius;
      const bool nearEdge = std::fabs(distance - segment.innerRatio) < 0.003 ||
                            std::fabs(distance - segment.outerRatio) < 0.003 || pixelsFromSide < 0.5;
      // The check goes one way: a point inside an outline must hit that sector. Points outside all
      // outlines, such as those in the hub or the corners, are passed over.
      if (nearEdge || !paths[index].contains(point)) {
        continue;
      }
      const SunburstHit hit = geometry.hitTest(segments, point.x(), point.y());
      // Stops here on any other kind, because the index compared next would then mean nothing.
      ASSERT_EQ(hit.kind, SunburstHitKind::segment);
      EXPECT_EQ(hit.segmentIndex, index) << point.x() << "," << point.y();
      ++checked;
    }
  }
  // Makes sure that enough points reached the comparison; if the outlines were empty, the loop
  // would pass without checking anything.
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace sorvik
