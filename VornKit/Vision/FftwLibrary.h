#pragma once
// FFTW, opened by the first registration of two pictures rather than at
// every start (VornKit/Platform/SharedLibrary.h). Internal to the kit.

#include "VornKit/Platform/SharedLibrary.h"

#include <fftw3.h>

#define VORN_FFTW_FUNCTIONS(function)                                                  \
  function(fftw_alloc_real) function(fftw_alloc_complex) function(fftw_free)           \
  function(fftw_plan_dft_r2c_2d) function(fftw_plan_dft_c2r_2d) function(fftw_execute) \
  function(fftw_destroy_plan)

namespace vorn {

struct FftwFunctions {
  VORN_FFTW_FUNCTIONS(VORN_LIBRARY_FUNCTION)

  void bind(SharedLibrary& library) { VORN_FFTW_FUNCTIONS(VORN_LIBRARY_BIND) }
};

// The process's FFTW, opened by the first call, from any thread.
const LibraryFunctions<FftwFunctions>& fftwLibrary();

}  // namespace vorn
