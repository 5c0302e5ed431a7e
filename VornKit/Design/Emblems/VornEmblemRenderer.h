#pragma once
// Turns an identity's emblem into pixels: drawn on a painter in design space,
// as a new bitmap, as a cached image for views, or as PNG bytes. Bitmaps are
// ARGB32 premultiplied, antialiased, transparent around the emblem, drawn in
// the white-glass tone. Images for views are kept in one cache of at most 256
// entries, keyed by identity, pixel count and template flag; the cache sits
// behind a mutex, so every function may be called from any thread.

#include "VornKit/Design/Emblems/VornAppIdentity.h"
#include "VornKit/Design/Emblems/VornEmblemTone.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSizeF>

#include <memory>
#include <string>

namespace vorn {

// One cached emblem: the bitmap, the size in points it was first asked for
// (its device pixel ratio is pixels per point), and whether views tint it
// with their foreground colour instead of showing its own.
struct VornEmblemImage {
  QImage bitmap;
  QSizeF pointSize;
  bool isTemplate = false;
};

namespace VornEmblemRenderer {

inline constexpr int cacheCapacity = 256;
// The smallest point size and pixel count an image is made with, and the
// largest pixel count of an image or a PNG (larger requests of either get
// this many pixels).
inline constexpr double minimumPointSize = 10;
inline constexpr int minimumPixelCount = 16;
inline constexpr int maximumPixelCount = 4096;

// Draws the identity's artwork on `painter`, already in design space
// (VornEmblemCanvas::designTransform), in `tone`: the productivity group
// first, then media, then system and network. True when a group drew it,
// which all 75 identities have.
bool drawFlatEmblem(VornAppIdentity identity, QPainter& painter, const VornEmblemTone& tone);

// A new square bitmap of `pixelSize` pixels with the emblem in white glass;
// a null image when `pixelSize` is below 1 or above maximumPixelCount.
QImage bitmap(VornAppIdentity identity, int pixelSize);

// The pixel count of an image request: the point size (at least 10) times
// the scale clamped to 1...3 (3 when it is no number), rounded half away from
// zero, at least 16 and at most maximumPixelCount.
int pixelCount(double pointSize, double scale);

// "<raw value>_<pixel count>_tpl" for a template image, "..._glass" otherwise.
std::string cacheKey(VornAppIdentity identity, int pixelCount, bool asTemplate);

// The emblem for a view, from the cache when a request with the same key
// came before; then it keeps the point size of that first request. Never
// null. A request capped at maximumPixelCount is at most that many points.
std::shared_ptr<const VornEmblemImage> image(VornAppIdentity identity, double pointSize, double scale,
                                             bool asTemplate);

// The PNG bytes of a `pixelSize`-pixel bitmap (with alpha), at most
// maximumPixelCount pixels like image(), never cached; empty when
// `pixelSize` is below 1 or encoding fails.
QByteArray pngData(VornAppIdentity identity, int pixelSize);

// Empties the image cache.
void clearCache();

}  // namespace VornEmblemRenderer
}  // namespace vorn
