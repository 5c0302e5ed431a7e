#pragma once
// Translational registration of two pictures by phase correlation: the
// normalised cross-power spectrum of the two luma images has its inverse
// transform peak at their relative shift. Internal to the kit; safe from any
// thread (transform plans are made under one lock, as the FFT library asks).

#include "VornKit/Vision/VornImage.h"

#include <optional>

namespace vorn::phaseCorrelation {

struct PixelShift {
  double x = 0;  // to the right
  double y = 0;  // downward (image rows)
};

// How far the content of `second` lies from where it lies in `first`, in
// pixels, over the region both cover (their top-left corners aligned); to a
// tenth of a pixel or so. Nothing when either picture is empty or flat, so
// that no peak stands out, or when FFTW cannot be loaded (it is opened by
// the first call).
std::optional<PixelShift> shiftBetween(const VornImage& first, const VornImage& second);

}  // namespace vorn::phaseCorrelation
