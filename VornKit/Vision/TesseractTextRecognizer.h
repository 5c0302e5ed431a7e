#pragma once
// One text-recognition attempt with Tesseract. Internal to the kit: callers
// use VornVisionServices::recognizeText, which adds the retries.

#include "VornKit/Vision/VornImage.h"
#include "VornKit/Vision/VornOCRResult.h"

#include <string>
#include <vector>

namespace vorn::tesseract {

// Tesseract's language-data names ("eng+tur") for BCP-47 codes, keeping the
// order and dropping duplicates and codes it has no data name for; "eng"
// when nothing is left.
std::string dataLanguages(const std::vector<std::string>& languages);

// Throws VornVisionError (code 3) when the engine cannot start (Tesseract
// cannot be loaded, or has no data for the languages) or the image is empty.
VornOCRResult recognize(const VornImage& image, const std::vector<std::string>& languages, bool accurate);

}  // namespace vorn::tesseract
