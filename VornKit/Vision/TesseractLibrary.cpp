/*
 * Keeps one function table in a static local, so concurrent first calls share it.
 */
#include "VornKit/Vision/TesseractLibrary.h"

namespace vorn {

const LibraryFunctions<TesseractFunctions>& tesseractLibrary() {
  static const LibraryFunctions<TesseractFunctions> library(VORN_LIBTESSERACT_SONAME);
  return library;
}

}  // namespace vorn
