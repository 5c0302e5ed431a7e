/*
 * A picture is drawn from a seed in layers: a vertical gradient between two random colours, ten
 * soft blobs blended over it in turn, then grain. One generator feeds all of it, so adding,
 * removing or reordering a draw changes the picture for a given seed. Positions and radii are
 * fractions of the picture's size.
 */
#include "VornKit/Vision/SyntheticImages.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace vorn::testing {

VornImage syntheticPhoto(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Blob {
    double x, y, radiusX, radiusY, colour[3], strength;
  };
  const double top[3] = {unit(random) * 255, unit(random) * 255, unit(random) * 255};
  const double bottom[3] = {unit(random) * 255, unit(random) * 255, unit(random) * 255};
  std::vector<Blob> blobs(10);
  for (Blob& blob : blobs) {
    blob = {unit(random), unit(random), 0.04 + unit(random) * 0.2, 0.04 + unit(random) * 0.2,
            {unit(random) * 255, unit(random) * 255, unit(random) * 255}, 0.6 + unit(random) * 0.4};
  }
  std::uniform_int_distribution<int> grain(-6, 6);
  VornImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = (x + 0.5) / width, v = (y + 0.5) / height;
      double colour[3];
      for (int channel = 0; channel < 3; ++channel) {
        colour[channel] = top[channel] * (1 - v) + bottom[channel] * v;
      }
      for (const Blob& blob : blobs) {
        const double dx = (u - blob.x) / blob.radiusX, dy = (v - blob.y) / blob.radiusY;
        // Full strength at the centre, falling to about 37 percent of it one radius away; a
        // strength of 0.8 gives about 0.29 there.
        const double weight = blob.strength * std::exp(-(dx * dx + dy * dy));
        for (int channel = 0; channel < 3; ++channel) {
          colour[channel] = colour[channel] * (1 - weight) + blob.colour[channel] * weight;
        }
      }
      uint8_t* pixel = image.pixel(x, y);
      // One value serves all three channels, so grain shifts brightness more than hue.
      const int noise = grain(random);
      for (int channel = 0; channel < 3; ++channel) {
        // Grain can push a channel to -6 or 261, which would wrap round in a byte without the
        // clamp.
        pixel[channel] = static_cast<uint8_t>(std::clamp(std::lround(colour[channel]) + noise, 0L, 255L));
      }
      pixel[3] = 255;
    }
  }
  return image;
}

}  // namespace vorn::testing
