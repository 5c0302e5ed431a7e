#pragma once
// Image analysis behind plain synchronous functions: text recognition (with
// Tesseract and its installed language data), the image feature print of
// VornFeaturePrint, and the translation that registers one picture onto
// another (phase correlation). Stateless: every call makes its own engine
// and may run on any thread; calls block, so callers run them off the
// interface thread.

#include "VornKit/Vision/VornFeaturePrint.h"
#include "VornKit/Vision/VornImage.h"
#include "VornKit/Vision/VornOCRResult.h"

#include <functional>
#include <string>
#include <vector>

namespace vorn {

struct VornVector {
  double dx = 0;
  double dy = 0;

  friend bool operator==(const VornVector&, const VornVector&) = default;
};

namespace VornVisionServices {

inline constexpr const char* errorDomain = "VornVisionServices";

// Recognises the lines of text in the image. `languages` are BCP-47 codes
// ("en-US", "tr-TR"); languages without installed recognition data are left
// out, and none at all means English. `accurate` asks for the thorough level
// (which also reads light text on dark ground) rather than the fast one.
// Tries the asked level, the asked level again on a fresh engine, then the
// fast level; throws VornVisionError (code 3) when all three fail.
VornOCRResult recognizeText(const VornImage& image, const std::vector<std::string>& languages, bool accurate);

// Throws VornVisionError with code 1 and "Could not compute image feature
// print." for an empty image.
VornFeaturePrint featurePrint(const VornImage& image);

// The translation (dx, dy), in pixels of `from`, that moves `to` onto `from`,
// x to the right and y upward (the lower-left origin of the recognised text
// boxes): when the content of `to` lies 10 pixels further right and 5 pixels
// lower than in `from`, the answer is (−10, 5). (0, 0) when no shift can be
// found (an empty or featureless picture, or FFTW cannot be loaded).
VornVector translationalOffset(const VornImage& from, const VornImage& to);

// The retry order of recognizeText, given one attempt: (accurate level?,
// processor only?) → result, throwing on failure. The last attempt's error is
// the one that surfaces.
VornOCRResult recognizeWithRetries(bool accurate,
                                   const std::function<VornOCRResult(bool accurate, bool processorOnly)>& attempt);

}  // namespace VornVisionServices
}  // namespace vorn
