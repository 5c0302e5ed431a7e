#include "VornKit/Vision/PhaseCorrelation.h"

#include "VornKit/Vision/FftwLibrary.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <type_traits>
#include <vector>

namespace vorn::phaseCorrelation {
namespace {

// Larger pictures are averaged down first: the shift of a photo is as well
// seen at this size, and the transform stays quick.
constexpr int largestSide = 1024;

std::mutex& planLock() {
  static std::mutex lock;
  return lock;
}

// The deleters free what FFTW made, so it is loaded.
struct FftwFree {
  void operator()(void* memory) const { fftwLibrary().functions()->fftw_free(memory); }
};
template <typename T>
using FftwBuffer = std::unique_ptr<T[], FftwFree>;

struct PlanDestroyer {
  void operator()(fftw_plan plan) const {
    const std::lock_guard guard(planLock());
    fftwLibrary().functions()->fftw_destroy_plan(plan);
  }
};
using Plan = std::unique_ptr<std::remove_pointer_t<fftw_plan>, PlanDestroyer>;

// Luma of the top-left width × height region, without its mean and tapered
// towards the borders by a Hann window, so that the picture's edges do not
// outweigh its content.
void windowedLuma(const VornImage& image, int width, int height, double* out) {
  std::vector<double> columnWindow(width), rowWindow(height);
  for (int x = 0; x < width; ++x) {
    columnWindow[x] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (x + 0.5) / width);
  }
  for (int y = 0; y < height; ++y) {
    rowWindow[y] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (y + 0.5) / height);
  }
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* pixel = image.pixel(x, y);
      const double luma = 0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2];
      out[static_cast<size_t>(y) * width + x] = luma;
      sum += luma;
    }
  }
  const double mean = sum / (static_cast<double>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double& value = out[static_cast<size_t>(y) * width + x];
      value = (value - mean) * columnWindow[x] * rowWindow[y];
    }
  }
}

// The offset of a peak's true position from its sample, from a parabola
// through the sample and its two neighbours.
double parabolicOffset(double before, double peak, double after) {
  const double curvature = before - 2 * peak + after;
  if (std::abs(curvature) < 1e-12) {
    return 0;
  }
  return std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
}

}  // namespace

std::optional<PixelShift> shiftBetween(const VornImage& firstImage, const VornImage& secondImage) {
  const FftwFunctions* library = fftwLibrary().functions();
  if (firstImage.isEmpty() || secondImage.isEmpty() || library == nullptr) {
    return std::nullopt;
  }
  int width = std::min(firstImage.width, secondImage.width);
  int height = std::min(firstImage.height, secondImage.height);
  VornImage first = firstImage.cropped(0, 0, width, height);
  VornImage second = secondImage.cropped(0, 0, width, height);
  const int factor = (std::max(width, height) + largestSide - 1) / largestSide;
  if (factor > 1) {
    width = std::max(1, width / factor);
    height = std::max(1, height / factor);
    first = first.resized(width, height);
    second = second.resized(width, height);
  }
  if (width < 2 || height < 2) {
    return std::nullopt;
  }

  const size_t realCount = static_cast<size_t>(width) * height;
  const size_t complexCount = static_cast<size_t>(height) * (width / 2 + 1);
  FftwBuffer<double> spatial(library->fftw_alloc_real(realCount));
  FftwBuffer<fftw_complex> firstSpectrum(library->fftw_alloc_complex(complexCount));
  FftwBuffer<fftw_complex> secondSpectrum(library->fftw_alloc_complex(complexCount));
  if (!spatial || !firstSpectrum || !secondSpectrum) {
    return std::nullopt;
  }
  Plan forwardFirst, forwardSecond, inverse;
  {
    const std::lock_guard guard(planLock());
    forwardFirst.reset(library->fftw_plan_dft_r2c_2d(height, width, spatial.get(), firstSpectrum.get(), FFTW_ESTIMATE));
    forwardSecond.reset(
        library->fftw_plan_dft_r2c_2d(height, width, spatial.get(), secondSpectrum.get(), FFTW_ESTIMATE));
    inverse.reset(library->fftw_plan_dft_c2r_2d(height, width, firstSpectrum.get(), spatial.get(), FFTW_ESTIMATE));
  }
  if (!forwardFirst || !forwardSecond || !inverse) {
    return std::nullopt;
  }
  windowedLuma(first, width, height, spatial.get());
  library->fftw_execute(forwardFirst.get());
  windowedLuma(second, width, height, spatial.get());
  library->fftw_execute(forwardSecond.get());

  // Cross-power spectrum of second against first, normalised to unit
  // magnitude, so that only the phase (the shift) is left.
  std::vector<double> magnitudes(complexCount);
  double strongest = 0;
  for (size_t index = 0; index < complexCount; ++index) {
    const double a = firstSpectrum[index][0], b = firstSpectrum[index][1];
    const double c = secondSpectrum[index][0], d = secondSpectrum[index][1];
    // second × conj(first), kept in the first spectrum's buffer
    firstSpectrum[index][0] = c * a + d * b;
    firstSpectrum[index][1] = d * a - c * b;
    magnitudes[index] = std::hypot(firstSpectrum[index][0], firstSpectrum[index][1]);
    strongest = std::max(strongest, magnitudes[index]);
  }
  // Frequencies that neither picture holds carry only rounding noise.
  const double noise = strongest * 1e-9;
  size_t usable = 0;
  for (size_t index = 0; index < complexCount; ++index) {
    if (strongest > 0 && magnitudes[index] > noise) {
      firstSpectrum[index][0] /= magnitudes[index];
      firstSpectrum[index][1] /= magnitudes[index];
      ++usable;
    } else {
      firstSpectrum[index][0] = 0;
      firstSpectrum[index][1] = 0;
    }
  }
  if (usable == 0) {
    return std::nullopt;
  }
  library->fftw_execute(inverse.get());

  const double* surface = spatial.get();
  size_t peakIndex = 0;
  for (size_t index = 1; index < realCount; ++index) {
    if (surface[index] > surface[peakIndex]) {
      peakIndex = index;
    }
  }
  const int peakX = static_cast<int>(peakIndex % width);
  const int peakY = static_cast<int>(peakIndex / width);
  const auto at = [&](int x, int y) {
    x = (x + width) % width;
    y = (y + height) % height;
    return surface[static_cast<size_t>(y) * width + x];
  };
  const double peak = at(peakX, peakY);
  double shiftX = peakX + parabolicOffset(at(peakX - 1, peakY), peak, at(peakX + 1, peakY));
  double shiftY = peakY + parabolicOffset(at(peakX, peakY - 1), peak, at(peakX, peakY + 1));
  // The surface is periodic: past the middle the shift is negative.
  if (shiftX > width / 2.0) {
    shiftX -= width;
  }
  if (shiftY > height / 2.0) {
    shiftY -= height;
  }
  return PixelShift{shiftX * factor, shiftY * factor};
}

}  // namespace vorn::phaseCorrelation
