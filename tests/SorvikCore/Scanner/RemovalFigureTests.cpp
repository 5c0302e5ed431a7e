// The one rule of what removing places frees, on places as their walks
// measured them: a file of several names only once every name goes (or is
// gone already), once however many places hold its names, and a place that
// lies inside another counted with it.

#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/Uninstaller/TrashedAppLeftoverAlert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvik {
namespace {

// One name of the file `inode` (of `links` names, `blocks` bytes), of which
// `gone` names lie in a Trash.
BulkDirectoryReader::LinkedFileName nameOf(ino_t inode, uint64_t links, int64_t blocks, uint64_t gone = 0) {
  return {1, inode, links, blocks, blocks, gone};
}

PlaceBlocks place(int64_t own, std::vector<BulkDirectoryReader::LinkedFileName> names = {}) {
  return {own, std::move(names)};
}

struct TogetherCase {
  const char* name;
  std::vector<std::pair<std::string, PlaceBlocks>> places;
  std::vector<int64_t> alone;  // each place's own figure
  int64_t together = 0;
};

TEST(RemovalFigureTest, APlaceFreesAFileOfSeveralNamesOnlyWithAllItsNames) {
  const std::vector<TogetherCase> cases{
      {"two places, one name each of a file",
       {{"/h/a", place(100, {nameOf(7, 2, 8192)})}, {"/h/b", place(200, {nameOf(7, 2, 8192)})}},
       {100, 200},
       300 + 8192},
      {"both names in one place",
       {{"/h/a", place(0, {nameOf(7, 2, 8192), nameOf(7, 2, 8192)})}},
       {8192},
       8192},
      {"the other name lies in a Trash",
       {{"/h/a", place(10, {nameOf(7, 2, 8192, 1)})}},
       {10 + 8192},
       10 + 8192},
      {"the other name lies elsewhere",
       {{"/h/a", place(10, {nameOf(7, 3, 8192)})}, {"/h/b", place(0, {nameOf(7, 3, 8192)})}},
       {10, 0},
       10},
      {"a place inside another counts with it",
       {{"/h/a", place(500, {nameOf(7, 2, 8192), nameOf(7, 2, 8192)})},
        {"/h/a/inner", place(400, {nameOf(7, 2, 8192)})},
        {"/h/a b", place(30)}},
       {500 + 8192, 400, 30},
       500 + 8192 + 30},
      {"one place named twice",
       {{"/h/a", place(100, {nameOf(7, 2, 8192)})}, {"/h/a", place(100, {nameOf(7, 2, 8192)})}},
       {100, 100},
       100},
  };
  for (const TogetherCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<int64_t> alone;
    std::vector<RemovalFigure::Place> places;
    for (const auto& [path, blocks] : test.places) {
      alone.push_back(RemovalFigure::freedAlone(blocks));
      places.push_back({path, &blocks});
    }
    EXPECT_EQ(alone, test.alone);
    EXPECT_EQ(RemovalFigure::freedTogether(places), test.together);
  }
}

// A selection ticked and unticked row by row keeps the figure of the rows
// it holds, and a row's share of the whole offer counts the file its names
// free together.
TEST(RemovalFigureTest, ATallyFollowsRowsAddedAndTakenAway) {
  const PlaceBlocks first = place(100, {nameOf(7, 2, 8192), nameOf(9, 3, 4096)});
  const PlaceBlocks second = place(200, {nameOf(7, 2, 8192)});
  RemovalTally tally;
  tally.add(first);
  EXPECT_EQ(tally.bytes(), 100);
  EXPECT_EQ(tally.filesKeptByOtherNames(), 2);
  EXPECT_EQ(tally.bytesKeptByOtherNames(), 8192 + 4096);
  tally.add(second);
  EXPECT_EQ(tally.bytes(), 300 + 8192);
  EXPECT_EQ(tally.freedWith(second), 200 + 8192);
  EXPECT_EQ(tally.freedWith(first), 100 + 8192);
  EXPECT_EQ(tally.filesKeptByOtherNames(), 1);
  tally.remove(first);
  EXPECT_EQ(tally.bytes(), 200);
  tally.remove(second);
  EXPECT_EQ(tally.bytes(), 0);
  EXPECT_EQ(tally.filesKeptByOtherNames(), 0);
}

// The banner of an application moved to the Trash offers its leftovers
// with the figure its confirmation counts: two leftovers holding the names
// of one file free it when both go, though neither frees it alone.
TEST(RemovalFigureTest, ATrashedApplicationsLeftoversTotalIsWhatMovingThemAllFrees) {
  AppLeftoverItem caches("/h/.cache/app", AppLeftoverCategory::caches, 0, std::nullopt);
  caches.setBlocks(place(4096, {nameOf(9, 2, 65536)}));
  AppLeftoverItem settings("/h/.config/app", AppLeftoverCategory::preferences, 0, std::nullopt);
  settings.setBlocks(place(8192, {nameOf(9, 2, 65536)}));
  EXPECT_EQ(caches.sizeBytes + settings.sizeBytes, 4096 + 8192);
  const TrashedAppLeftoverAlert alert("App", "org.example.App", "/h/.local/share/Trash/files/app", {caches, settings},
                                      Date{});
  EXPECT_EQ(alert.totalLeftoverBytes(), 4096 + 8192 + 65536);
}

}  // namespace
}  // namespace sorvik
