#pragma once
// A named group of folders scanned together. Identified by `id` in lists;
// equality covers every field, the tick included.

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {

struct ScanCluster {
  std::string id;        // "smart:<table id>" or "sub:<root path>:<number>"
  std::string title;     // in the interface language
  std::string subtitle;  // the folder names
  std::vector<std::string> urls;  // the folders' paths, in scan order
  std::string symbolName;
  uint32_t accentHex = 0;  // 0xRRGGBB
  bool isSelected = false;

  friend bool operator==(const ScanCluster&, const ScanCluster&) = default;
};

}  // namespace sorvik
