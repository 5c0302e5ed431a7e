#pragma once
// One extent of a file's data that the file system says another file holds
// too (a copy by reference, a snapshot): removing the file frees none of it
// while another holder stays, and removing every holder frees it once. The
// file is known by its device and inode, the extent by its place on that
// device. Plain value.

#include <sys/types.h>

#include <cstdint>

namespace sorvik {

struct SharedExtent {
  dev_t deviceID = 0;
  ino_t inode = 0;
  uint64_t physical = 0;
  uint64_t length = 0;

  friend bool operator==(const SharedExtent&, const SharedExtent&) = default;
  friend auto operator<=>(const SharedExtent&, const SharedExtent&) = default;
};

}  // namespace sorvik
