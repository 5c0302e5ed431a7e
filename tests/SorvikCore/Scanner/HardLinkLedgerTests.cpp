#include "SorvikCore/Scanner/HardLinkLedger.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <thread>
#include <vector>

namespace sorvik {
namespace {

// Threads racing over the same files, through every shard's growth: each
// file is won by exactly one claim, whatever device or inode it has. Two
// devices number their files densely (neighbours share the ledger's groups
// of 64), one sparsely, as XFS does (every file in a group of its own).
TEST(HardLinkLedgerTest, EveryFileIsClaimedOnceAcrossThreads) {
  constexpr int threadCount = 8;
  constexpr uint64_t filesPerDevice = 20'000;
  const std::vector<dev_t> devices{makedev(8, 1), makedev(0, 42), makedev(259, 3)};
  const std::vector<uint64_t> spacing{1, 1, 4099};
  HardLinkLedger ledger;
  std::vector<std::atomic<int>> wins(devices.size() * filesPerDevice);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < threadCount; ++thread) {
    threads.emplace_back([&, thread] {
      // Each thread walks the files in another order, so the races differ.
      for (uint64_t step = 0; step < filesPerDevice; ++step) {
        const uint64_t inode = (step * 7919 + static_cast<uint64_t>(thread) * 104'729) % filesPerDevice;
        for (size_t device = 0; device < devices.size(); ++device) {
          if (ledger.claim(devices[device], static_cast<ino_t>(inode * spacing[device] + 2))) {
            wins[device * filesPerDevice + inode].fetch_add(1);
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  size_t wrong = 0;
  for (const std::atomic<int>& count : wins) {
    wrong += count.load() == 1 ? 0 : 1;
  }
  EXPECT_EQ(wrong, 0u);
  // The same inode on two devices is two files; afterwards nothing is new.
  EXPECT_FALSE(ledger.claim(devices[0], 2));
  EXPECT_TRUE(ledger.claim(makedev(8, 2), 2));
}

}  // namespace
}  // namespace sorvik
