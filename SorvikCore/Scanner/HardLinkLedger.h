#pragma once
// The files of several names (hard links) met so far by one measurement, so
// that such a file's allocated bytes are counted once, for the first of its
// names met, as disk-usage tools count them. Only files whose link count is
// above one are ever entered: a tree without them never touches the ledger.
// Safe to use from any number of threads at once.

#include <sys/types.h>

#include <cstddef>

#include <tbb/concurrent_unordered_set.h>

namespace sorvik {

class HardLinkLedger {
 public:
  // True for the first name of the file `inode` on `device` that asks, false
  // for every later one.
  bool claim(dev_t device, ino_t inode);

 private:
  struct FileIdentity {
    dev_t device;
    ino_t inode;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  };
  struct IdentityHash {
    size_t operator()(const FileIdentity& identity) const;
  };

  tbb::concurrent_unordered_set<FileIdentity, IdentityHash> met_;
};

}  // namespace sorvik
