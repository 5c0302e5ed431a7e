#include "VornKit/Vision/VornFeaturePrint.h"

#include "VornKit/Vision/VornVisionError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vorn {
namespace {

constexpr int thumbnailSide = 32;
constexpr int layoutFrequencies = 8;  // cosine terms kept per axis
constexpr int colourLevels = 4;       // histogram bins per channel
// Shares of the squared length: layout matters more than colour, so that two
// unrelated pictures in similar colours still lie far apart.
constexpr float layoutWeight = 0.8660254f;  // √0.75
constexpr float colourWeight = 0.5f;        // √0.25

using CosineTable = std::array<std::array<float, thumbnailSide>, layoutFrequencies>;

const CosineTable& cosineTable() {
  static const CosineTable table = [] {
    CosineTable values{};
    for (int frequency = 0; frequency < layoutFrequencies; ++frequency) {
      for (int position = 0; position < thumbnailSide; ++position) {
        values[frequency][position] = static_cast<float>(
            std::cos((2 * position + 1) * frequency * std::numbers::pi / (2 * thumbnailSide)));
      }
    }
    return values;
  }();
  return table;
}

// The low-frequency cosine terms of the luma, without the mean (which only
// says how bright the picture is), scaled to unit length; zeros for a flat
// picture.
std::vector<float> layoutTerms(const VornImage& thumbnail) {
  std::array<std::array<float, thumbnailSide>, thumbnailSide> luma{};
  for (int y = 0; y < thumbnailSide; ++y) {
    for (int x = 0; x < thumbnailSide; ++x) {
      const uint8_t* pixel = thumbnail.pixel(x, y);
      luma[y][x] = 0.299f * pixel[0] + 0.587f * pixel[1] + 0.114f * pixel[2];
    }
  }
  const CosineTable& cosines = cosineTable();
  // Rows first (one frequency per column), then columns.
  std::array<std::array<float, thumbnailSide>, layoutFrequencies> rowTerms{};
  for (int u = 0; u < layoutFrequencies; ++u) {
    for (int y = 0; y < thumbnailSide; ++y) {
      float sum = 0;
      for (int x = 0; x < thumbnailSide; ++x) {
        sum += cosines[u][x] * luma[y][x];
      }
      rowTerms[u][y] = sum;
    }
  }
  std::vector<float> terms;
  terms.reserve(layoutFrequencies * layoutFrequencies - 1);
  double squared = 0;
  for (int v = 0; v < layoutFrequencies; ++v) {
    for (int u = 0; u < layoutFrequencies; ++u) {
      if (u == 0 && v == 0) {
        continue;
      }
      float sum = 0;
      for (int y = 0; y < thumbnailSide; ++y) {
        sum += cosines[v][y] * rowTerms[u][y];
      }
      terms.push_back(sum);
      squared += static_cast<double>(sum) * sum;
    }
  }
  // Below about one grey level of variation the terms are rounding noise.
  const double length = std::sqrt(squared);
  const double noiseFloor = thumbnailSide * 0.5;
  for (float& term : terms) {
    term = length > noiseFloor ? static_cast<float>(term / length) : 0.0f;
  }
  return terms;
}

// A colour histogram with each pixel shared between its neighbouring bins
// (so that a slight colour shift moves weight gradually), square-rooted so
// that the vector has unit length.
std::vector<float> colourTerms(const VornImage& thumbnail) {
  constexpr int binCount = colourLevels * colourLevels * colourLevels;
  std::array<double, binCount> bins{};
  const int pixels = thumbnail.width * thumbnail.height;
  for (int index = 0; index < pixels; ++index) {
    const uint8_t* pixel = thumbnail.rgba.data() + static_cast<size_t>(index) * 4;
    int lower[3];
    double upperShare[3];
    for (int channel = 0; channel < 3; ++channel) {
      const double position = pixel[channel] / 255.0 * (colourLevels - 1);
      lower[channel] = std::min(static_cast<int>(position), colourLevels - 2);
      upperShare[channel] = position - lower[channel];
    }
    for (int corner = 0; corner < 8; ++corner) {
      double weight = 1;
      int bin = 0;
      for (int channel = 0; channel < 3; ++channel) {
        const bool upper = (corner >> channel) & 1;
        weight *= upper ? upperShare[channel] : 1 - upperShare[channel];
        bin = bin * colourLevels + lower[channel] + (upper ? 1 : 0);
      }
      bins[bin] += weight;
    }
  }
  std::vector<float> terms(binCount);
  for (int bin = 0; bin < binCount; ++bin) {
    terms[bin] = static_cast<float>(std::sqrt(bins[bin] / pixels));
  }
  return terms;
}

}  // namespace

VornFeaturePrint VornFeaturePrint::compute(const VornImage& image) {
  VornFeaturePrint print;
  if (image.isEmpty()) {
    return print;
  }
  const VornImage thumbnail = image.resized(thumbnailSide, thumbnailSide);
  const std::vector<float> layout = layoutTerms(thumbnail);
  const std::vector<float> colours = colourTerms(thumbnail);
  print.values_.reserve(layout.size() + colours.size());
  for (const float term : layout) {
    print.values_.push_back(term * layoutWeight);
  }
  for (const float term : colours) {
    print.values_.push_back(term * colourWeight);
  }
  double squared = 0;
  for (const float value : print.values_) {
    squared += static_cast<double>(value) * value;
  }
  const double length = std::sqrt(squared);
  for (float& value : print.values_) {
    value = static_cast<float>(value / length);
  }
  return print;
}

float VornFeaturePrint::distance(const VornFeaturePrint& other) const {
  if (values_.size() != other.values_.size() || values_.empty()) {
    throw VornVisionError("VornVisionServices", 2, "Feature prints of different kinds cannot be compared.");
  }
  double squared = 0;
  for (size_t index = 0; index < values_.size(); ++index) {
    const double difference = static_cast<double>(values_[index]) - other.values_[index];
    squared += difference * difference;
  }
  return static_cast<float>(std::clamp(std::sqrt(squared), 0.0, 2.0));
}

}  // namespace vorn
