#include "VornKit/Vision/VornFeaturePrint.h"

#include "VornKit/Vision/VornVisionError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace vorn {
namespace {

constexpr int thumbnailSide = 32;
constexpr int layoutFrequencies = 8;  // cosine terms kept per axis
constexpr int colourLevels = 4;       // histogram bins per channel
constexpr int edgeSide = 64;          // the edge view's thumbnail
constexpr int edgeCells = 4;          // cells per axis
constexpr int edgeDirections = 8;     // direction bins over 180°
// Weights of the three views, chosen on a set of photos with their copies:
// the edges tell distinct scenes of one kind apart best and survive a crop;
// the layout, which a crop shifts, counts least.
constexpr float layoutWeight = 0.4f;
constexpr float edgeWeight = 1.2f;
constexpr float colourWeight = 0.7f;

// Below these a picture shows too little to be judged by its views: fewer
// pixels on its longer side than the edge view has, or on its shorter side
// than a few; a spread of luma of a few grey levels; more than a hundredth
// of its pixels at least partly transparent.
constexpr int tinyLongerSide = edgeSide;
constexpr int tinyShorterSide = 8;
constexpr double flatLumaDeviation = 4.0;
constexpr double transparentShare = 0.01;

float luma(const uint8_t* pixel) { return 0.299f * pixel[0] + 0.587f * pixel[1] + 0.114f * pixel[2]; }

// The picture as it is seen over mid-grey (alpha then opaque everywhere),
// and the share of its pixels that are at least partly transparent.
VornImage overMidGrey(const VornImage& image, double& transparent) {
  size_t seeThrough = 0;
  VornImage seen = image;
  for (size_t offset = 0; offset < seen.rgba.size(); offset += 4) {
    const int alpha = seen.rgba[offset + 3];
    if (alpha == 255) {
      continue;
    }
    ++seeThrough;
    for (int channel = 0; channel < 3; ++channel) {
      const int colour = seen.rgba[offset + channel];
      seen.rgba[offset + channel] = static_cast<uint8_t>((colour * alpha + 128 * (255 - alpha) + 127) / 255);
    }
    seen.rgba[offset + 3] = 255;
  }
  transparent = seen.rgba.empty() ? 0.0 : static_cast<double>(seeThrough) / static_cast<double>(seen.rgba.size() / 4);
  return seen;
}

double lumaDeviation(const VornImage& thumbnail) {
  const size_t pixels = thumbnail.rgba.size() / 4;
  double sum = 0, squared = 0;
  for (size_t index = 0; index < pixels; ++index) {
    const double value = luma(thumbnail.rgba.data() + index * 4);
    sum += value;
    squared += value * value;
  }
  const double mean = sum / static_cast<double>(pixels);
  return std::sqrt(std::max(0.0, squared / static_cast<double>(pixels) - mean * mean));
}

void scaleToUnitLength(std::vector<float>& values) {
  double squared = 0;
  for (const float value : values) {
    squared += static_cast<double>(value) * value;
  }
  const double length = std::sqrt(squared);
  for (float& value : values) {
    value = length > 0 ? static_cast<float>(value / length) : 0.0f;
  }
}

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
  std::array<std::array<float, thumbnailSide>, thumbnailSide> lumas{};
  for (int y = 0; y < thumbnailSide; ++y) {
    for (int x = 0; x < thumbnailSide; ++x) {
      lumas[y][x] = luma(thumbnail.pixel(x, y));
    }
  }
  const CosineTable& cosines = cosineTable();
  // Rows first (one frequency per column), then columns.
  std::array<std::array<float, thumbnailSide>, layoutFrequencies> rowTerms{};
  for (int u = 0; u < layoutFrequencies; ++u) {
    for (int y = 0; y < thumbnailSide; ++y) {
      float sum = 0;
      for (int x = 0; x < thumbnailSide; ++x) {
        sum += cosines[u][x] * lumas[y][x];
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

// Gradient directions (0...180°, a dark-to-light edge and its reverse alike)
// weighted by gradient strength, each pixel shared between its two nearest
// direction bins and its four nearest cells, so that a small shift or turn
// moves weight gradually; square-rooted (so that a few strong edges do not
// drown the rest) and scaled to unit length.
std::vector<float> edgeTerms(const VornImage& thumbnail) {
  std::array<float, edgeSide * edgeSide> lumas{};
  for (int y = 0; y < edgeSide; ++y) {
    for (int x = 0; x < edgeSide; ++x) {
      lumas[static_cast<size_t>(y) * edgeSide + x] = luma(thumbnail.pixel(x, y));
    }
  }
  std::vector<double> bins(edgeCells * edgeCells * edgeDirections, 0.0);
  constexpr double cellSize = static_cast<double>(edgeSide) / edgeCells;
  for (int y = 1; y < edgeSide - 1; ++y) {
    for (int x = 1; x < edgeSide - 1; ++x) {
      const size_t at = static_cast<size_t>(y) * edgeSide + x;
      const double gx = lumas[at + 1] - lumas[at - 1];
      const double gy = lumas[at + edgeSide] - lumas[at - edgeSide];
      const double strength = std::sqrt(gx * gx + gy * gy);
      if (strength < 1e-9) {
        continue;
      }
      double angle = std::atan2(gy, gx);
      if (angle < 0) {
        angle += std::numbers::pi;
      }
      const double directionPosition = angle / std::numbers::pi * edgeDirections - 0.5;
      const int direction = static_cast<int>(std::floor(directionPosition));
      const double nextDirectionShare = directionPosition - direction;
      const double cellX = (x + 0.5) / cellSize - 0.5, cellY = (y + 0.5) / cellSize - 0.5;
      const int left = static_cast<int>(std::floor(cellX)), top = static_cast<int>(std::floor(cellY));
      const double rightShare = cellX - left, bottomShare = cellY - top;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const int column = left + dx, row = top + dy;
          if (column < 0 || row < 0 || column >= edgeCells || row >= edgeCells) {
            continue;
          }
          const double cellShare = (dx ? rightShare : 1 - rightShare) * (dy ? bottomShare : 1 - bottomShare);
          for (int next = 0; next < 2; ++next) {
            const int bin = ((direction + next) % edgeDirections + edgeDirections) % edgeDirections;
            const double share = next ? nextDirectionShare : 1 - nextDirectionShare;
            bins[static_cast<size_t>(row * edgeCells + column) * edgeDirections + bin] += strength * cellShare * share;
          }
        }
      }
    }
  }
  std::vector<float> terms(bins.size());
  for (size_t bin = 0; bin < bins.size(); ++bin) {
    terms[bin] = static_cast<float>(std::sqrt(bins[bin]));
  }
  scaleToUnitLength(terms);
  return terms;
}

// A colour histogram with each pixel shared between its neighbouring bins
// (so that a slight colour shift moves weight gradually), square-rooted so
// that the vector has unit length. Colours are taken with the picture's mean
// luma moved to mid-grey: a brighter or darker copy falls into the same bins.
std::vector<float> colourTerms(const VornImage& thumbnail) {
  constexpr int binCount = colourLevels * colourLevels * colourLevels;
  std::array<double, binCount> bins{};
  const int pixels = thumbnail.width * thumbnail.height;
  double meanLuma = 0;
  for (int index = 0; index < pixels; ++index) {
    meanLuma += luma(thumbnail.rgba.data() + static_cast<size_t>(index) * 4);
  }
  const double shift = 127.5 - meanLuma / pixels;
  for (int index = 0; index < pixels; ++index) {
    const uint8_t* pixel = thumbnail.rgba.data() + static_cast<size_t>(index) * 4;
    int lower[3];
    double upperShare[3];
    for (int channel = 0; channel < 3; ++channel) {
      const double position = std::clamp(pixel[channel] + shift, 0.0, 255.0) / 255.0 * (colourLevels - 1);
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
  double transparent = 0;
  const VornImage seen = overMidGrey(image, transparent);
  const VornImage thumbnail = seen.resized(thumbnailSide, thumbnailSide);
  const std::vector<float> layout = layoutTerms(thumbnail);
  const std::vector<float> edges = edgeTerms(seen.resized(edgeSide, edgeSide));
  const std::vector<float> colours = colourTerms(thumbnail);
  print.values_.reserve(layout.size() + edges.size() + colours.size());
  for (const float term : layout) {
    print.values_.push_back(term * layoutWeight);
  }
  for (const float term : edges) {
    print.values_.push_back(term * edgeWeight);
  }
  for (const float term : colours) {
    print.values_.push_back(term * colourWeight);
  }
  // The colour view never vanishes, so the length is never 0.
  scaleToUnitLength(print.values_);

  const bool tiny = std::max(image.width, image.height) < tinyLongerSide ||
                    std::min(image.width, image.height) < tinyShorterSide;
  print.lacksDetail_ =
      tiny || transparent > transparentShare || lumaDeviation(thumbnail) < flatLumaDeviation;
  if (print.lacksDetail_) {
    // The thumbnail and its alpha: a copy of another size gives the same.
    static_assert(appearanceSide == thumbnailSide);
    const VornImage coverage = image.resized(thumbnailSide, thumbnailSide);
    print.appearance_ = thumbnail.rgba;
    for (size_t offset = 3; offset < print.appearance_.size(); offset += 4) {
      print.appearance_[offset] = coverage.rgba[offset];
    }
  }
  return print;
}

VornFeaturePrint VornFeaturePrint::fromValues(std::vector<float> values) {
  VornFeaturePrint print;
  print.values_ = std::move(values);
  return print;
}

std::optional<double> VornFeaturePrint::appearanceDifference(const VornFeaturePrint& other) const {
  if (appearance_.empty() || appearance_.size() != other.appearance_.size()) {
    return std::nullopt;
  }
  double squared = 0;
  for (size_t index = 0; index < appearance_.size(); ++index) {
    const int difference = std::abs(int{appearance_[index]} - int{other.appearance_[index]});
    if (difference > appearanceMaximumTolerance) {
      return std::nullopt;
    }
    squared += static_cast<double>(difference) * difference;
  }
  const double rms = std::sqrt(squared / static_cast<double>(appearance_.size()));
  return rms <= appearanceRmsTolerance ? std::optional<double>(rms) : std::nullopt;
}

float VornFeaturePrint::distance(const VornFeaturePrint& other) const {
  if (values_.size() != other.values_.size() || values_.empty()) {
    throw VornVisionError("VornVisionServices", 2, "Feature prints of different kinds cannot be compared.");
  }
  if (lacksDetail_ || other.lacksDetail_) {
    // The views see too little: the small copies decide.
    const std::optional<double> difference = appearanceDifference(other);
    return difference ? static_cast<float>(*difference / appearanceRmsTolerance * copyDistance) : unrelatedDistance;
  }
  double squared = 0;
  for (size_t index = 0; index < values_.size(); ++index) {
    const double difference = static_cast<double>(values_[index]) - other.values_[index];
    squared += difference * difference;
  }
  return static_cast<float>(std::clamp(std::sqrt(squared) * distanceScale, 0.0, 2.0));
}

}  // namespace vorn
