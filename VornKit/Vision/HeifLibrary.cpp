/*
 * Keeps libheif's function table in one static object, constructed by the first call.
 */
#include "VornKit/Vision/HeifLibrary.h"

namespace vorn {

const LibraryFunctions<HeifFunctions>& heifLibrary() {
  static const LibraryFunctions<HeifFunctions> library(VORN_LIBHEIF_SONAME);
  return library;
}

}  // namespace vorn
