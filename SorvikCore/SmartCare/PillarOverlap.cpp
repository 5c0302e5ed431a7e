/*
 * Adds up place sizes in two passes: the first records which pillars claim each path, the second
 * adds a place only when no other pillar's claim already covers it.
 */
#include "SorvikCore/SmartCare/PillarOverlap.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Utilities/PathText.h"

#include <unordered_map>

namespace sorvik::PillarOverlap {

int64_t bytesCountedOnce(const std::vector<Place>& places) {
  // The pillars that have an item at each path (one bit per pillar).
  std::unordered_map<std::string_view, uint32_t> pillarsAt;
  for (const Place& place : places) {
    pillarsAt[place.path] |= 1u << place.pillar;
  }
  int64_t total = 0;
  for (const Place& place : places) {
    // For pillar 2, `own` is binary 100 and `earlier` is 011, the bits of pillars 0 and 1. Pillar
    // numbers must therefore stay within 0-31.
    const uint32_t own = 1u << place.pillar;
    const uint32_t earlier = own - 1;
    bool counted = (pillarsAt[place.path] & earlier) == 0;
    // Climbs one folder at a time and looks up "/" as well before stopping. An ancestor claimed
    // only by the place's own pillar does not exclude it.
    for (std::string_view ancestor = place.path; counted && ancestor != "/" && !ancestor.empty();) {
      ancestor = vorn::deletingLastPathComponent(ancestor);
      const auto found = pillarsAt.find(ancestor);
      counted = found == pillarsAt.end() || (found->second & ~own) == 0;
    }
    if (counted) {
      total = saturatingAdd(total, place.bytes);
    }
  }
  return total;
}

}  // namespace sorvik::PillarOverlap
