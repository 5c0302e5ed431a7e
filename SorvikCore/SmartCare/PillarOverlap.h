#pragma once
// Bytes found by several smart-care pillars, each byte counted once. The
// pillars look at the home folder each in its own way, so one place can be
// an item of two of them (a cache of an application no longer installed is
// junk and an orphaned leftover; a project folder's build output inside an
// application's cache is junk and a developer artefact), or lie inside an
// item of another pillar. A place that equals or lies inside an item of
// another pillar adds nothing: the outer item's size already holds it, and
// of two items at one place the one of the earlier pillar counts. Items of
// one pillar never overlap (each engine claims a place once), and are
// summed as they are. Stateless; safe from any thread.

#include <cstdint>
#include <string_view>
#include <vector>

namespace sorvik::PillarOverlap {

struct Place {
  std::string_view path;  // standardised
  int64_t bytes = 0;
  int pillar = 0;  // the order of the pillars decides between two items at one place
};

// The sum of the places' bytes (saturating), overlaps across pillars
// counted once.
int64_t bytesCountedOnce(const std::vector<Place>& places);

}  // namespace sorvik::PillarOverlap
