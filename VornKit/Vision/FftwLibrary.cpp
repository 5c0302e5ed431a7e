/*
 * Keeps FFTW's function table in one static object, constructed by the first call.
 */
#include "VornKit/Vision/FftwLibrary.h"

namespace vorn {

const LibraryFunctions<FftwFunctions>& fftwLibrary() {
  static const LibraryFunctions<FftwFunctions> library(VORN_LIBFFTW3_SONAME);
  return library;
}

}  // namespace vorn
