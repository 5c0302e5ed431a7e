// The protocol between cleanups and the scans that read the disk meanwhile:
// which cleanups a walk takes, that it waits for one still running, that it
// lists the folders of a cleanup whole from the cleanup's beginning on, and
// that it publishes only when no cleanup began since it last took them.

#include "SorvikCore/Scanner/FolderChangeWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace sorvik {
namespace {

FolderChangeWatch::Changes movedFrom(const std::string& from) {
  FolderChangeWatch::Changes changes;
  changes.moves.push_back({from, "/home/u/.local/share/Trash/files/x", std::nullopt, nullptr, std::nullopt});
  return changes;
}

std::vector<std::string> takenFrom(const std::vector<FolderChangeWatch::TakenCleanup>& taken) {
  std::vector<std::string> froms;
  for (const FolderChangeWatch::TakenCleanup& cleanup : taken) {
    for (const MovedItem& move : cleanup.changes.moves) {
      froms.push_back(move.from);
    }
  }
  return froms;
}

TEST(FolderChangeWatchTest, AWalkTakesTheCleanupsThatRanWhileItReadAndPublishesWhenNoneBegins) {
  FolderChangeWatch watch;
  // Done before the walk began: the walk reads what it left.
  {
    const auto before = watch.beginCleanup({"/home/u/Old"});
    EXPECT_FALSE(before->scanWalking());
    before->tell([] { return movedFrom("/home/u/Old/a"); });
    before->end();
  }
  const auto walk = watch.beginWalk();
  EXPECT_FALSE(walk->listsWhole("/home/u/Old"));

  // Begun during the walk: its folders are listed whole (and noted), the
  // others not; what it did is told, as a scan walks.
  const auto during = watch.beginCleanup({"/home/u/Docs", "/home/u/.local/share/Trash/files"});
  EXPECT_TRUE(during->scanWalking());
  EXPECT_TRUE(walk->listsWhole("/home/u/Docs"));
  EXPECT_FALSE(walk->listsWhole("/home/u/Music"));
  during->tell([] { return movedFrom("/home/u/Docs/b"); });

  // Still running when the walk is done: taken once it has ended.
  std::atomic<bool> endedFirst{false};
  std::thread ender([&] {
    endedFirst = true;
    during->end();
  });
  const std::vector<FolderChangeWatch::TakenCleanup> taken = walk->takeCleanups({});
  EXPECT_TRUE(endedFirst);
  ender.join();
  EXPECT_EQ(takenFrom(taken), std::vector<std::string>{"/home/u/Docs/b"});

  // One that begins after the walk took them holds the result back until
  // it too is taken.
  const auto late = watch.beginCleanup({"/home/u/Pictures"});
  late->tell([] { return movedFrom("/home/u/Pictures/c"); });
  late->end();
  EXPECT_EQ(walk->listedWhole(), std::unordered_set<std::string>{"/home/u/Docs"});
  bool published = false;
  EXPECT_FALSE(walk->end([&] { published = true; }));
  EXPECT_FALSE(published);
  EXPECT_EQ(takenFrom(walk->takeCleanups({})), std::vector<std::string>{"/home/u/Pictures/c"});
  EXPECT_TRUE(walk->end([&] { published = true; }));
  EXPECT_TRUE(published);

  // With no walk left, nothing is marked or kept.
  const auto next = watch.beginWalk();
  EXPECT_FALSE(next->listsWhole("/home/u/Docs"));
  EXPECT_TRUE(next->takeCleanups({}).empty());
}

// A cleanup tells what it did only while a scan walks; a walk cancelled
// while it waits for a cleanup stops waiting.
TEST(FolderChangeWatchTest, WhatACleanupDidIsKeptOnlyForWalksAndACancelledWalkStopsWaiting) {
  FolderChangeWatch watch;
  const auto alone = watch.beginCleanup({"/home/u/Docs"});
  bool asked = false;
  alone->tell([&] {
    asked = true;
    return FolderChangeWatch::Changes{};
  });
  EXPECT_FALSE(asked);

  const auto walk = watch.beginWalk();
  vorn::CancellationSource source;
  std::thread canceller([&] { source.cancel(); });
  EXPECT_TRUE(walk->takeCleanups(source.token()).empty());
  canceller.join();
  alone->end();
}

}  // namespace
}  // namespace sorvik
