/*
 * Opens Leptonica once per process and mutes it before the first caller gets the reference.
 */
#include "VornKit/Vision/LeptonicaLibrary.h"

namespace vorn {

const LibraryFunctions<LeptonicaFunctions>& leptonicaLibrary() {
  static const LibraryFunctions<LeptonicaFunctions> library(VORN_LIBLEPT_SONAME);
  // Static as well, so the severity is set only once.
  static const bool silenced = [] {
    if (const LeptonicaFunctions* leptonica = library.functions()) {
      leptonica->setMsgSeverity(L_SEVERITY_NONE);
      return true;
    }
    return false;
  }();
  (void)silenced;
  return library;
}

}  // namespace vorn
