#pragma once
// Leptonica (and through it the TIFF, GIF, JPEG 2000 and WebP codecs),
// opened by the first picture decoded or encoded with it rather than at
// every start (VornKit/Platform/SharedLibrary.h). Internal to the kit.

#include "VornKit/Platform/SharedLibrary.h"

#include <leptonica/allheaders.h>

#define VORN_LEPTONICA_FUNCTIONS(function)                                                     \
  function(setMsgSeverity) function(pixCreate) function(pixDestroy) function(pixGetWidth)      \
  function(pixGetHeight) function(pixGetDepth) function(pixGetSpp) function(pixSetSpp)         \
  function(pixGetData) function(pixGetWpl) function(pixConvertTo32) function(pixReadHeaderMem) \
  function(pixReadMem) function(pixWriteMemPng) function(pixWriteMemJpeg) function(lept_free)

namespace vorn {

struct LeptonicaFunctions {
  VORN_LEPTONICA_FUNCTIONS(VORN_LIBRARY_FUNCTION)

  void bind(SharedLibrary& library) { VORN_LEPTONICA_FUNCTIONS(VORN_LIBRARY_BIND) }
};

// The process's Leptonica, opened by the first call, from any thread, with
// its messages to standard error switched off: the kit reports failures
// through its return values.
const LibraryFunctions<LeptonicaFunctions>& leptonicaLibrary();

}  // namespace vorn
