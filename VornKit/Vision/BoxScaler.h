#pragma once
// Scales a picture down while its rows are decoded, so that the picture never
// exists in memory at its own size: each pixel of the result averages the
// source area it covers (the box filter of VornImage::resized, fractional
// edges included). Rows given in order need two rows of the result at a time;
// pixels given in any order (an interlaced PNG's passes) need the whole result
// in floats. Internal to the kit; one scaler per picture, one thread.

#include "VornKit/Vision/VornImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

class BoxScaler {
 public:
  // The size of the result: the source scaled down to fit `maxPixelSize` on
  // its longer side, as VornImage::scaledToFit rounds it; the source's own
  // size when it fits (or `maxPixelSize` is 0 or less).
  static std::pair<int, int> fittedSize(int64_t width, int64_t height, int maxPixelSize);

  // The memory a scaler and its result take for these sizes.
  static size_t workingBytes(int64_t sourceWidth, int targetWidth, int targetHeight, bool rowsInOrder);

  // `rowsInOrder`: every row is given whole (addRow), top to bottom.
  BoxScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, bool rowsInOrder);

  // Source row `y`, `sourceWidth` RGBA pixels.
  void addRow(int y, const uint8_t* rgba);
  // `count` RGBA pixels of source row `y`, the i-th at column `first + i × step`.
  void addPixels(int y, const uint8_t* rgba, int first, int step, int count);

  // The result; rows never given count as transparent black.
  VornImage finish();

 private:
  struct Span {
    int cell;      // the first target cell a source pixel falls in
    float first;   // its share of that cell
    float second;  // its share of the next cell (0 when it lies in one)
  };
  static Span spanOf(int index, double scale, int cells);
  void accumulate(int y, const float* row);
  void emitRowsBefore(int cell);

  int sourceWidth_, sourceHeight_, targetWidth_, targetHeight_;
  bool rowsInOrder_;
  double scaleX_, scaleY_;
  std::vector<Span> columns_;
  std::vector<float> row_;  // one source row scaled across, targetWidth × 4
  // In order: two target rows from `firstRow_`; otherwise every target row.
  std::vector<float> sums_;
  int firstRow_ = 0;
  VornImage result_;
};

}  // namespace vorn
