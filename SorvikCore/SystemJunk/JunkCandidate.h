#pragma once
// One location that a junk collector proposes, with everything the measured
// item will carry, and the set of locations the collectors of one scan have
// claimed. Internal to the system-junk scanner; not thread-safe (the
// collectors run one after another before anything is measured).

#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/SystemJunk/JunkSafetyLevel.h"
#include "SorvikCore/SystemJunk/SystemJunkCategory.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace sorvik {

struct JunkCandidate {
  SystemJunkCategory category = SystemJunkCategory::userCaches;
  std::string name;
  std::string detail;
  std::string url;  // standardised
  JunkSafetyLevel safetyLevel = JunkSafetyLevel::safe;
  bool isEvictableCloudItem = false;
  bool isRunningAppCache = false;
  int64_t minimumBytes = 0;  // the smallest measured size that becomes an item
  // A regular file's sizes as its folder's listing gave them: it is not
  // examined a second time.
  std::optional<DirectorySizeSummary> listedSize;
  // A cache that may hide downloaded model weights under any name: its walk
  // looks for them, and a location holding them is reported as a model
  // store for review instead.
  bool looksForModelWeights = false;
  // What goes with the location when it is removed, measured with the
  // listing that found it: a Trash item's ".trashinfo", which emptying
  // removes with it.
  PlaceBlocks companionBlocks = {};
};

// The first collector to claim a location owns it. A location inside a
// claimed one, or holding one, cannot be claimed either: every byte is
// measured and reported once.
class ClaimedJunkPaths {
 public:
  // False, and nothing changes, when `path` (standardised) is already
  // claimed, lies inside a claimed path or holds one.
  bool claim(const std::string& path);
  bool contains(const std::string& path) const { return paths_.contains(path); }

 private:
  std::set<std::string> paths_;
};

}  // namespace sorvik
