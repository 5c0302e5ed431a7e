#pragma once
// One set of byte-identical files found by the duplicate finder: the content
// hash, the size every copy shares, the copies oldest first and the
// modification dates that were known. A plain value, safe to share.

#include "VornKit/Utilities/Date.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sorvik {

using vorn::Date;

struct DuplicateGroup {
  // `id` is the hash.
  DuplicateGroup(std::string hash, int64_t fileSize, std::vector<std::string> files,
                 std::map<std::string, Date> modificationDates);

  std::string id;
  std::string hash;
  int64_t fileSize = 0;             // bytes, the size of every copy
  std::vector<std::string> files;   // paths, in the finder's copy order
  // Keyed by the path exactly as `files` holds it; copies without a date are absent.
  std::map<std::string, Date> modificationDates;

  // What removing every copy but one frees: fileSize × max(copies − 1, 0).
  int64_t reclaimableBytes() const;

  friend bool operator==(const DuplicateGroup&, const DuplicateGroup&) = default;
};

}  // namespace sorvik
