#pragma once
// The sunburst's sectors: the folder shown (the active node) as up to three
// rings of annular sectors, its children inside, their children around them
// and the level below outermost, each sector's sweep its share of its
// siblings; after a folder's children, the part it holds without listing
// it, and a child that could not be read keeps a narrow sector (see
// DiskMapParts). The one-entry cache keeps the last folder's sectors, so that the
// redraws of a hover (continuous) never lay them out again. Also the disk
// map's ten-colour palette, which the largest-items rows and the treemap
// share with the inner ring.
//
// Pure layout: no widget, no painting. GUI thread (the panel owns the cache).

#include "SorvikCore/Models/DiskNode.h"
#include "VornKit/Design/ChromatophoreTheme.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct SunburstSegment {
  std::string id;  // the node's id (its path)
  DiskNode node;
  int depth = 0;  // 0: children of the active node, 1: grandchildren, 2: below
  // Radians from 12 o'clock, clockwise; endRad > startRad.
  double startRad = 0;
  double endRad = 0;
  // Radii as fractions of the drawing radius.
  double innerRatio = 0;
  double outerRatio = 0;
  vorn::VornColor color;
  double percentOfRoot = 0;  // effective size ÷ the active node's, × 100; not clamped
};

class SunburstLayoutCache {
 public:
  struct RingBounds {
    double inner;
    double outer;
  };
  // By depth; the gaps between the rings stay empty and the disc inside the
  // first ring belongs to the centre hub.
  static constexpr std::array<RingBounds, 3> ringBounds{{{0.32, 0.54}, {0.555, 0.765}, {0.78, 0.96}}};
  // The disk palette, opaque; users take an index modulo 10.
  static constexpr std::array<vorn::VornColor, 10> basePalette{
      vorn::vornColor(0x47E6C1), vorn::vornColor(0x2DD4BF), vorn::vornColor(0x38BDF8), vorn::vornColor(0x34D399),
      vorn::vornColor(0xA3E635), vorn::vornColor(0xFBBF24), vorn::vornColor(0xFB923C), vorn::vornColor(0xF472B6),
      vorn::vornColor(0xA78BFA), vorn::vornColor(0x60A5FA)};
  // A folder the scan could not read whole (and what lies below it), and a
  // folder's unlisted part.
  static constexpr vorn::VornColor unreadableColor{vorn::VornGlassTokens::warning.red,
                                                   vorn::VornGlassTokens::warning.green,
                                                   vorn::VornGlassTokens::warning.blue, 0.8};
  static constexpr vorn::VornColor unlistedColor = vorn::VornGlassTokens::borderStrong;
  // Narrower sectors are not drawn (and their subtrees not visited).
  static constexpr double minimumSpan = 0.014;

  // The palette entry for any index (negative ones too), modulo 10.
  static vorn::VornColor paletteColor(long long index);

  // "<id>|<effective size>|<child count>".
  static std::string cacheKey(const DiskNode& active);

  // The active node's sectors: the cached list when the node is the one
  // cached (same key, same stored tree), else a new list that replaces it.
  const std::vector<SunburstSegment>& segments(const DiskNode& active);
  // The sectors in depth-first pre-order (each sector followed by those of
  // its descendants, then by its next sibling). Uncached.
  static std::vector<SunburstSegment> buildSegments(const DiskNode& active);

  const std::string& cachedKey() const { return cachedKey_; }
  const std::vector<SunburstSegment>& cachedSegments() const { return *cachedSegments_; }
  // The cached list as a value a view can hold while the cache moves on.
  const std::shared_ptr<const std::vector<SunburstSegment>>& sharedSegments() const { return cachedSegments_; }
  // How many times a list was built (a test's and a benchmark's probe).
  size_t builds() const { return builds_; }

 private:
  std::string cachedKey_;
  // The stored node the list was built from: a rescan or a pruned tree
  // whose folder happens to keep its id, size and child count still gets
  // its own sectors (names below may differ). Kept, so that the record's
  // address cannot be reused by another tree while it is compared.
  std::optional<DiskNode> cachedNode_;
  std::shared_ptr<const std::vector<SunburstSegment>> cachedSegments_ =
      std::make_shared<const std::vector<SunburstSegment>>();
  size_t builds_ = 0;
};

// Where a point of the sunburst canvas falls.
enum class SunburstHitKind { hub, segment, none };

struct SunburstHit {
  SunburstHitKind kind = SunburstHitKind::none;
  size_t segmentIndex = 0;  // for a segment: its index in the list

  friend bool operator==(const SunburstHit&, const SunburstHit&) = default;
};

// The canvas geometry shared by drawing, hover and click: the centre of a
// w × h canvas and the drawing radius max(min(w, h)/2 − 12, 80).
struct SunburstGeometry {
  double centerX = 0;
  double centerY = 0;
  double radius = 80;

  static SunburstGeometry forSize(double width, double height);

  // Within 0.3 R of the centre: the hub; else the first sector in list order
  // whose stored ring and angle range hold the point (bounds inclusive); else
  // none. Angles run clockwise from 12 o'clock.
  SunburstHit hitTest(const std::vector<SunburstSegment>& segments, double x, double y) const;

  static constexpr double hubHitRatio = 0.3;
  static constexpr double hubDiscRatio = 0.295;
};

}  // namespace sorvik
