#include "SorvikCore/Duplicates/DuplicateHashingWindow.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace sorvik {
namespace {

using duplicates_detail::computeHashes;
using duplicates_detail::FileEntryMeta;
using duplicates_detail::FileIdentity;
using duplicates_detail::HashBucketEntry;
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
