#include "SorvikCore/Scanner/HardLinkLedger.h"

#include <mutex>
#include <vector>

namespace sorvik {
namespace {

// Files are kept in groups of 64 neighbouring inode numbers of one device,
// one bit each: a file system gives the files of one folder neighbouring
// numbers, so a scan's claims mostly land on a few groups that stay in the
// cache, and a tree of millions of linked files needs a small table.
constexpr unsigned groupBits = 6;

struct InodeGroup {
  uint64_t device;
  uint64_t firstInode;  // a multiple of 64
  uint64_t met;         // bit n: inode firstInode + n was claimed
};

// No group has this device: it marks an empty slot.
constexpr uint64_t emptyDevice = ~uint64_t{0};

// Every bit of the hash must depend on every bit of both numbers: the top
// bits choose the shard, the low ones the slot.
uint64_t hashOf(uint64_t device, uint64_t firstInode) {
  uint64_t mixed = firstInode ^ (device * 0x9E3779B97F4A7C15ull);
  mixed ^= mixed >> 33;
  mixed *= 0xFF51AFD7ED558CCDull;
  mixed ^= mixed >> 33;
  mixed *= 0xC4CEB9FE1A85EC53ull;
  mixed ^= mixed >> 33;
  return mixed;
}

}  // namespace

// An open-addressing table of groups (linear probing, at most half full)
// behind its own lock, on a cache line of its own so that neighbouring
// locks do not bounce between processors.
struct alignas(64) HardLinkLedger::Shard {
  std::mutex mutex;
  std::vector<InodeGroup> slots;
  size_t used = 0;

  InodeGroup& group(uint64_t device, uint64_t firstInode, uint64_t hash) {
    if ((used + 1) * 2 > slots.size()) {
      grow();
    }
    const size_t mask = slots.size() - 1;
    for (size_t index = hash & mask;; index = (index + 1) & mask) {
      InodeGroup& slot = slots[index];
      if (slot.device == device && slot.firstInode == firstInode) {
        return slot;
      }
      if (slot.device == emptyDevice) {
        slot = {device, firstInode, 0};
        ++used;
        return slot;
      }
    }
  }

  void grow() {
    std::vector<InodeGroup> previous(slots.empty() ? 16 : slots.size() * 2, InodeGroup{emptyDevice, 0, 0});
    previous.swap(slots);
    used = 0;
    for (const InodeGroup& kept : previous) {
      if (kept.device != emptyDevice) {
        group(kept.device, kept.firstInode, hashOf(kept.device, kept.firstInode)).met = kept.met;
      }
    }
  }
};

HardLinkLedger::HardLinkLedger() : shards_(std::make_unique<Shard[]>(size_t{1} << shardBits)) {}

HardLinkLedger::~HardLinkLedger() = default;

bool HardLinkLedger::claim(dev_t device, ino_t inode) {
  const auto deviceNumber = static_cast<uint64_t>(device);
  const auto firstInode = static_cast<uint64_t>(inode) & ~((uint64_t{1} << groupBits) - 1);
  const uint64_t bit = uint64_t{1} << (static_cast<uint64_t>(inode) & ((uint64_t{1} << groupBits) - 1));
  const uint64_t hash = hashOf(deviceNumber, firstInode);
  Shard& shard = shards_[hash >> (64 - shardBits)];
  std::lock_guard lock(shard.mutex);
  InodeGroup& group = shard.group(deviceNumber, firstInode, hash);
  const bool first = (group.met & bit) == 0;
  group.met |= bit;
  return first;
}

}  // namespace sorvik
