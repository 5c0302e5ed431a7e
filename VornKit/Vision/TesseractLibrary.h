#pragma once
// Tesseract's C interface (and through it its OpenMP threads and archive
// reader), opened by the first text recognition rather than at every start
// (VornKit/Platform/SharedLibrary.h). Internal to the kit.

#include "VornKit/Platform/SharedLibrary.h"

#include <tesseract/capi.h>

#define VORN_TESSERACT_FUNCTIONS(function)                                                             \
  function(TessBaseAPICreate) function(TessBaseAPIDelete) function(TessBaseAPIInit4)                   \
  function(TessBaseAPISetPageSegMode) function(TessBaseAPISetVariable) function(TessBaseAPISetImage2)  \
  function(TessBaseAPISetSourceResolution) function(TessBaseAPIRecognize)                              \
  function(TessBaseAPIGetIterator) function(TessResultIteratorDelete) function(TessResultIteratorNext) \
  function(TessResultIteratorGetUTF8Text) function(TessResultIteratorConfidence)                       \
  function(TessResultIteratorGetPageIteratorConst) function(TessPageIteratorBoundingBox)               \
  function(TessDeleteText)

namespace vorn {

struct TesseractFunctions {
  VORN_TESSERACT_FUNCTIONS(VORN_LIBRARY_FUNCTION)

  void bind(SharedLibrary& library) { VORN_TESSERACT_FUNCTIONS(VORN_LIBRARY_BIND) }
};

// The process's Tesseract, opened by the first call, from any thread.
const LibraryFunctions<TesseractFunctions>& tesseractLibrary();

}  // namespace vorn
