#include "VornKit/Vision/VornVisionServices.h"

#include "VornKit/Vision/PhaseCorrelation.h"
#include "VornKit/Vision/TesseractTextRecognizer.h"
#include "VornKit/Vision/VornVisionError.h"

#include <new>

namespace vorn::VornVisionServices {

VornOCRResult recognizeWithRetries(bool accurate,
                                   const std::function<VornOCRResult(bool accurate, bool processorOnly)>& attempt) {
  try {
    return attempt(accurate, false);
  } catch (const std::exception&) {
  }
  try {
    return attempt(accurate, true);
  } catch (const std::exception&) {
  }
  return attempt(false, true);
}

VornOCRResult recognizeText(const VornImage& image, const std::vector<std::string>& languages, bool accurate) {
  // Tesseract runs on the processor alone, so the processor-only attempts
  // differ from the first only in using a fresh engine.
  return recognizeWithRetries(accurate, [&](bool accurateLevel, bool /*processorOnly*/) {
    return tesseract::recognize(image, languages, accurateLevel);
  });
}

VornFeaturePrint featurePrint(const VornImage& image) {
  VornFeaturePrint print;
  try {
    print = VornFeaturePrint::compute(image);
  } catch (const std::bad_alloc&) {
    // Left empty: out of memory is one more way the print cannot be made.
  }
  if (print.isEmpty()) {
    throw VornVisionError(errorDomain, 1, "Could not compute image feature print.");
  }
  return print;
}

VornVector translationalOffset(const VornImage& from, const VornImage& to) {
  const auto shift = phaseCorrelation::shiftBetween(from, to);
  if (!shift) {
    return {};
  }
  // Moving `to` back onto `from` undoes the shift; rows grow downward while y
  // grows upward.
  return {-shift->x, shift->y};
}

}  // namespace vorn::VornVisionServices
