#pragma once
// The files of several names (hard links) met so far by one measurement, so
// that such a file's allocated bytes are counted once, for the first of its
// names met, as disk-usage tools count them. Only files whose link count is
// above one are ever entered: a tree without them never touches the ledger.
// Safe to use from any number of threads at once: the files are spread over
// shards with a lock each, so concurrent scan jobs rarely meet on one. Holds
// a bit per file, in groups of 64 neighbouring inode numbers.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sorvik {

class HardLinkLedger {
 public:
  HardLinkLedger();
  ~HardLinkLedger();
  HardLinkLedger(const HardLinkLedger&) = delete;
  HardLinkLedger& operator=(const HardLinkLedger&) = delete;

  // True for the first name of the file `inode` on `device` that asks, false
  // for every later one.
  bool claim(dev_t device, ino_t inode);

 private:
  struct Shard;
  static constexpr unsigned shardBits = 6;

  std::unique_ptr<Shard[]> shards_;
};

}  // namespace sorvik
