#include "SorvikCore/Duplicates/DuplicateHashingWindow.h"

#include "VornKit/Platform/WorkPriority.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace sorvik {
namespace {

using duplicates_detail::computeHashes;
using duplicates_detail::FileEntryMeta;
using duplicates_detail::FileIdentity;
using duplicates_detail::HashBucketEntry;
using duplicates_detail::HashBuckets;
using duplicates_detail::HashedFile;
using duplicates_detail::HashingItem;
using duplicates_detail::HashKey;
using duplicates_detail::HashKeyHash;
using duplicates_detail::singleFileItems;

// From linux/ioprio.h, which the C library does not wrap.
constexpr int ioprioWhoProcess = 1;
constexpr int lowestBestEffort = (2 << 13) | 7;

int currentNice() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); }
int currentIoPriority() { return static_cast<int>(::syscall(SYS_ioprio_get, ioprioWhoProcess, ::gettid())); }

std::vector<FileEntryMeta> filesNamed(size_t count) {
  std::vector<FileEntryMeta> files;
  for (size_t index = 0; index < count; ++index) {
    files.push_back({"/tmp/copy-" + std::to_string(index), 4096, std::nullopt, std::nullopt});
  }
  return files;
}

// Waits until `count` callers are inside at once, for five seconds at most:
// so that work spread over that many threads is seen on all of them.
class Meeting {
 public:
  explicit Meeting(int count) : count_(count) {}
  bool attend() {
    arrived_.fetch_add(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (arrived_.load() < count_) {
      if (std::chrono::steady_clock::now() > until) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  int count_;
  std::atomic<int> arrived_{0};
};

// A pass that runs at utility priority (the background duplicate pass) asks
// for its hashing from a thread it lowered: the files must be hashed at that
// priority, processor and disk, on every thread, and not on threads of a
// pool started earlier at the normal priority (oneTBB's workers, which the
// scan before the pass had started), which would compete with the window
// while it draws the scan's map.
TEST(DuplicateHashingWindowTest, EveryThreadHashesAtThePriorityOfTheThreadThatAskedForTheHashing) {
  if (currentNice() >= 10) {
    GTEST_SKIP() << "the test process already runs at nice " << currentNice();
  }
  constexpr int width = 4;
  // oneTBB's workers, started now at this thread's normal priority.
  {
    Meeting warmUp(width);
    tbb::task_arena arena(width);
    arena.execute([&] {
      tbb::task_group group;
      for (int task = 0; task < width; ++task) {
        group.run([&] { (void)warmUp.attend(); });
      }
      group.wait();
    });
  }

  struct Seen {
    std::thread::id thread;
    int nice;
    int ioPriority;
  };
  std::mutex lock;
  std::vector<Seen> seen;
  bool allMet = true;
  int askerIoPriority = -1;
  Meeting hashers(width);
  const std::vector<FileEntryMeta> files = filesNamed(width);
  std::thread asker([&] {
    ASSERT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10), 0);
    ASSERT_EQ(::syscall(SYS_ioprio_set, ioprioWhoProcess, ::gettid(), lowestBestEffort), 0);
    askerIoPriority = currentIoPriority();
    const auto hasher = [&](HashingItem item, std::vector<std::optional<HashedFile>>& results) {
      const bool met = hashers.attend();
      const std::lock_guard guard(lock);
      allMet = allMet && met;
      seen.push_back({std::this_thread::get_id(), currentNice(), currentIoPriority()});
      results[0] = HashedFile{"same", std::nullopt};
      (void)item;
    };
    const auto buckets = computeHashes(files, singleFileItems(files.size()), ScanPhase::hashingPartial, hasher, {},
                                       vorn::CancellationToken{}, width);
    EXPECT_EQ(buckets.at("same").size(), files.size());
  });
  asker.join();

  EXPECT_TRUE(allMet) << "the files were not hashed on " << width << " threads at once";
  ASSERT_EQ(seen.size(), files.size());
  std::set<std::thread::id> threads;
  for (const Seen& one : seen) {
    threads.insert(one.thread);
    EXPECT_EQ(one.nice, 10);
    EXPECT_EQ(one.ioPriority, askerIoPriority);
  }
  EXPECT_EQ(threads.size(), static_cast<size_t>(width));
}

// A worker that throws (its progress report could not be sent) ends the
// hashing with that failure on the asking thread, after every worker ended.
TEST(DuplicateHashingWindowTest, AFailureOnAnyThreadReachesTheAskerOnceEveryThreadHasEnded) {
  const std::vector<FileEntryMeta> files = filesNamed(64);
  std::atomic<int> running{0};
  std::atomic<int> stillRunningAtTheEnd{-1};
  const auto hasher = [&](HashingItem, std::vector<std::optional<HashedFile>>& results) {
    running.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    results[0] = HashedFile{"same", std::nullopt};
    running.fetch_sub(1);
  };
  std::atomic<int> reports{0};
  const auto onProgress = [&](const ScanProgress&) {
    if (reports.fetch_add(1) == 0) {
      throw std::runtime_error("the report could not be sent");
    }
  };
  try {
    (void)computeHashes(files, singleFileItems(files.size()), ScanPhase::hashingFull, hasher, onProgress,
                        vorn::CancellationToken{}, 4);
    ADD_FAILURE() << "the failure was lost";
  } catch (const std::runtime_error& failure) {
    stillRunningAtTheEnd = running.load();
    EXPECT_STREQ(failure.what(), "the report could not be sent");
  }
  EXPECT_EQ(stillRunningAtTheEnd.load(), 0);
}

// A pass given a priority hashes each file at the level it wants when the
// file's item is taken: raised, the items taken after that are hashed on
// threads at the normal priority (those of the thread that made the
// priority; a lowered thread cannot be raised again), lowered again, on
// threads back at nice 10. The asker runs at nice 10, as the background
// pass does. Items are taken in order and at most `width` are hashed at
// once, and the items after a change's item wait for the change, so the
// items from `change + width` on were taken after it. Whatever the levels,
// the buckets are those of a pass without a priority, and a cancellation
// still ends the pass.
struct LevelCase {
  const char* name;
  vorn::WorkPriority::Level initial;
  std::optional<size_t> raiseAt;   // while this item is hashed
  std::optional<size_t> lowerAt;   // while this item is hashed
  std::optional<size_t> cancelAt;  // while this item is hashed
};

class DuplicateHashingLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(DuplicateHashingLevelTest, FilesAreHashedAtTheLevelWantedWhenTheirItemWasTaken) {
  using Level = vorn::WorkPriority::Level;
  const LevelCase& param = GetParam();
  const int normalNice = currentNice();
  if (normalNice >= 10) {
    GTEST_SKIP() << "the test process already runs at nice " << normalNice;
  }
  constexpr size_t fileCount = 60;
  constexpr size_t width = 3;
  const std::vector<FileEntryMeta> files = filesNamed(fileCount);
  const auto hashOf = [](size_t index) { return HashedFile{"hash-" + std::to_string(index % 7), std::nullopt}; };

  // Made here, at the normal priority.
  vorn::WorkPriority priority(param.initial);
  vorn::CancellationSource cancellation;
  std::mutex lock;
  std::vector<std::optional<int>> niceOf(fileCount);
  // An item after a change is hashed once the change is made: the items
  // taken before it are those up to the change's and the few held then.
  std::atomic<int> changesMade{0};
  const auto changesBefore = [&](size_t index) {
    int count = 0;
    for (const std::optional<size_t>& at : {param.raiseAt, param.lowerAt, param.cancelAt}) {
      count += at && *at < index ? 1 : 0;
    }
    return count;
  };
  const auto hasher = [&](HashingItem item, std::vector<std::optional<HashedFile>>& results) {
    {
      const std::lock_guard guard(lock);
      niceOf[item.begin] = currentNice();
    }
    for (int made = changesMade.load(); made < changesBefore(item.begin); made = changesMade.load()) {
      changesMade.wait(made);
    }
    if (item.begin == param.raiseAt) {
      priority.setLevel(Level::normal);
    }
    if (item.begin == param.lowerAt) {
      priority.setLevel(Level::background);
    }
    if (item.begin == param.cancelAt) {
      cancellation.cancel();
    }
    if (item.begin == param.raiseAt || item.begin == param.lowerAt || item.begin == param.cancelAt) {
      changesMade.fetch_add(1);
      changesMade.notify_all();
    }
    results[0] = hashOf(item.begin);
  };

  HashBuckets buckets;
  bool cancelled = false;
  std::thread asker([&] {
    vorn::WorkPriority::lowerCurrentThread();
    try {
      buckets = computeHashes(files, singleFileItems(fileCount), ScanPhase::hashingPartial, hasher, {},
                              cancellation.token(), width, &priority);
    } catch (const vorn::CancellationError&) {
      cancelled = true;
    }
  });
  asker.join();

  // The level each item must have been taken at, where it is certain.
  const auto expectedNice = [&](size_t index) -> std::optional<int> {
    std::optional<int> expected = param.initial == Level::normal ? normalNice : 10;
    for (const auto& [at, niceAfter] : {std::pair{param.raiseAt, normalNice}, std::pair{param.lowerAt, 10}}) {
      if (at && index > *at && index < *at + width) {
        return std::nullopt;  // may have been taken before the change
      }
      if (at && index >= *at + width) {
        expected = niceAfter;
      }
    }
    return expected;
  };
  size_t hashedAtNormal = 0;
  for (size_t index = 0; index < fileCount; ++index) {
    if (param.cancelAt && index >= *param.cancelAt + width) {
      EXPECT_FALSE(niceOf[index].has_value()) << "item " << index << " was started after the cancellation";
      continue;
    }
    if (param.cancelAt && index > *param.cancelAt && !niceOf[index]) {
      continue;  // taken before the cancellation, or not
    }
    ASSERT_TRUE(niceOf[index].has_value()) << "item " << index << " was not hashed";
    hashedAtNormal += *niceOf[index] == normalNice ? 1 : 0;
    if (const std::optional<int> expected = expectedNice(index)) {
      EXPECT_EQ(*niceOf[index], *expected) << "item " << index;
    }
  }
  if (param.raiseAt || param.initial == Level::normal) {
    EXPECT_GT(hashedAtNormal, 0U);
  }
  EXPECT_EQ(cancelled, param.cancelAt.has_value());
  if (!param.cancelAt) {
    const HashBuckets plain =
        computeHashes(files, singleFileItems(fileCount), ScanPhase::hashingPartial,
                      [&](HashingItem item, std::vector<std::optional<HashedFile>>& results) {
                        results[0] = hashOf(item.begin);
                      },
                      {}, vorn::CancellationToken{}, width);
    ASSERT_EQ(buckets.size(), plain.size());
    for (const auto& [key, entries] : plain) {
      ASSERT_TRUE(buckets.contains(key));
      std::set<uint32_t> expected;
      std::set<uint32_t> found;
      for (const HashBucketEntry& entry : entries) {
        expected.insert(entry.index);
      }
      for (const HashBucketEntry& entry : buckets.at(key)) {
        found.insert(entry.index);
      }
      EXPECT_EQ(found, expected) << key.text();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, DuplicateHashingLevelTest,
    ::testing::Values(
        LevelCase{"neverRaised", vorn::WorkPriority::Level::background, std::nullopt, std::nullopt, std::nullopt},
        LevelCase{"normalFromTheStart", vorn::WorkPriority::Level::normal, std::nullopt, std::nullopt, std::nullopt},
        LevelCase{"raisedMidway", vorn::WorkPriority::Level::background, 12, std::nullopt, std::nullopt},
        LevelCase{"raisedThenLoweredAgain", vorn::WorkPriority::Level::background, 10, 30, std::nullopt},
        LevelCase{"loweredMidway", vorn::WorkPriority::Level::normal, std::nullopt, 20, std::nullopt},
        LevelCase{"raisedThenCancelled", vorn::WorkPriority::Level::background, 10, std::nullopt, 30}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// A bucket's key keeps a SHA-256 as its bytes and any other text as it is:
// both give back their text, and only equal texts are one key.
TEST(HashKeyTest, KeepsEveryTextItIsGivenAndTellsThemApart) {
  const std::string digest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  const std::vector<std::string> texts{digest,
                                       "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08",  // not as given
                                       digest.substr(0, 63) + "g",
                                       digest.substr(0, 62),
                                       "same",
                                       ""};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(HashKey(text).text(), text);
    EXPECT_TRUE(HashKey(text) == HashKey(text));
    EXPECT_EQ(HashKeyHash{}(HashKey(text)), HashKeyHash{}(HashKey(text)));
    for (const std::string& other : texts) {
      if (other != text) {
        EXPECT_FALSE(HashKey(text) == HashKey(other)) << other;
      }
    }
  }
}

TEST(HashBucketEntryTest, GivesBackWhatItWasMadeWith) {
  const HashBucketEntry bare(7, std::nullopt, std::nullopt);
  EXPECT_EQ(bare.index, 7U);
  EXPECT_EQ(bare.identity(), std::nullopt);
  EXPECT_EQ(bare.freedBytes(), std::nullopt);
  const HashBucketEntry known(4'000'000'000, FileIdentity{12, 34}, 0);
  EXPECT_EQ(known.index, 4'000'000'000U);
  EXPECT_EQ(known.identity(), (FileIdentity{12, 34}));
  EXPECT_EQ(known.freedBytes(), 0);
}

}  // namespace
}  // namespace sorvik
