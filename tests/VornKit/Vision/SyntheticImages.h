#pragma once
// Pictures the image tests draw themselves: "photos" made of a coloured
// gradient, soft blobs and fine grain, different for every seed.

#include "VornKit/Vision/VornImage.h"

#include <cstdint>

namespace vorn::testing {

// Built into the tests' support library, with its optimisation, rather
// than in each suite's own code (no optimisation, every access checked
// through the sanitizer's functions), where a 480 × 360 picture took a
// large part of a second.
VornImage syntheticPhoto(int width, int height, uint32_t seed);

}  // namespace vorn::testing
