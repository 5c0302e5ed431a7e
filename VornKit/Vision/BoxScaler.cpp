/*
 * Shrinks an RGBA picture by spreading source pixels over the target cells they overlap and
 * dividing the sums by the area of one cell. A given row is first summed across into row_, using
 * the column spans worked out in the constructor, then added down into sums_ with the row's own
 * span. In row order, finished target rows are written out as later source rows arrive; otherwise
 * finish converts them all together. finish moves the result out, so it comes last and runs once.
 */
#include "VornKit/Vision/BoxScaler.h"

#include <algorithm>
#include <cmath>

namespace vorn {

std::pair<int, int> BoxScaler::fittedSize(int64_t width, int64_t height, int maxPixelSize) {
  const int64_t longer = std::max(width, height);
  if (maxPixelSize <= 0 || longer <= maxPixelSize) {
    return {static_cast<int>(width), static_cast<int>(height)};
  }
  // 1000 × 500 with a limit of 250 gives a scale of 0.25 and 250 × 125. For 4000 × 10 with a limit
  // of 100 the height rounds from 0.25 to 0, and the floor of 1 keeps the picture from losing a
  // side.
  const double scale = static_cast<double>(maxPixelSize) / static_cast<double>(longer);
  return {std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * scale))),
          std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * scale)))};
}

size_t BoxScaler::workingBytes(int64_t sourceWidth, int targetWidth, int targetHeight, bool rowsInOrder) {
  const size_t target = static_cast<size_t>(targetWidth) * static_cast<size_t>(targetHeight) * 4;
  const size_t sumRows = rowsInOrder ? 2 : static_cast<size_t>(targetHeight);
  return static_cast<size_t>(sourceWidth) * sizeof(Span) + static_cast<size_t>(targetWidth) * 4 * sizeof(float) +
         sumRows * static_cast<size_t>(targetWidth) * 4 * sizeof(float) + target;
}

// Targets are clamped to the source size, which keeps both scales at 1 or more; spanOf relies on
// that to need no third cell.
BoxScaler::BoxScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, bool rowsInOrder)
    : sourceWidth_(std::max(sourceWidth, 1)),
      sourceHeight_(std::max(sourceHeight, 1)),
      targetWidth_(std::clamp(targetWidth, 1, sourceWidth_)),
      targetHeight_(std::clamp(targetHeight, 1, sourceHeight_)),
      rowsInOrder_(rowsInOrder),
      scaleX_(static_cast<double>(sourceWidth_) / targetWidth_),
      scaleY_(static_cast<double>(sourceHeight_) / targetHeight_),
      row_(static_cast<size_t>(targetWidth_) * 4),
      sums_(static_cast<size_t>(rowsInOrder ? 2 : targetHeight_) * targetWidth_ * 4),
      result_(targetWidth_, targetHeight_, 0) {
  columns_.reserve(static_cast<size_t>(sourceWidth_));
  for (int x = 0; x < sourceWidth_; ++x) {
    columns_.push_back(spanOf(x, scaleX_, targetWidth_));
  }
}

// Source pixel [index, index + 1) against target cells [c × scale, (c + 1) ×
// scale): with a scale of at least 1 it meets one cell, or two.
BoxScaler::Span BoxScaler::spanOf(int index, double scale, int cells) {
  int cell = std::min(static_cast<int>(index / scale), cells - 1);
  if (cell + 1 < cells && (cell + 1) * scale <= index) {
    ++cell;  // the division rounded below a boundary
  }
  // With 5 source pixels and 2 cells the scale is 2.5: pixel 2 straddles the boundary and gives
  // half to each cell, while pixel 3 lies wholly in cell 1. The last cell takes its pixels whole,
  // so no share lands past the end of the row.
  const double boundary = (cell + 1) * scale;
  if (cell + 1 >= cells || boundary >= index + 1) {
    return {cell, 1.0f, 0.0f};
  }
  const auto share = static_cast<float>(std::clamp(boundary - index, 0.0, 1.0));
  return {cell, share, 1.0f - share};
}

void BoxScaler::addRow(int y, const uint8_t* rgba) { addPixels(y, rgba, 0, 1, sourceWidth_); }

void BoxScaler::addPixels(int y, const uint8_t* rgba, int first, int step, int count) {
  if (y < 0 || y >= sourceHeight_ || step < 1) {
    return;
  }
  // accumulate adds the whole of row_ to sums_, so pixels left from an earlier call would count
  // twice.
  std::fill(row_.begin(), row_.end(), 0.0f);
  for (int index = 0; index < count; ++index, rgba += 4) {
    const int x = first + index * step;
    if (x < 0 || x >= sourceWidth_) {
      break;
    }
    const Span& span = columns_[static_cast<size_t>(x)];
    float* cell = row_.data() + static_cast<size_t>(span.cell) * 4;
    for (int channel = 0; channel < 4; ++channel) {
      cell[channel] += span.first * rgba[channel];
    }
    if (span.second > 0) {
      for (int channel = 0; channel < 4; ++channel) {
        cell[4 + channel] += span.second * rgba[channel];
      }
    }
  }
  accumulate(y, row_.data());
}

void BoxScaler::accumulate(int y, const float* row) {
  const Span span = spanOf(y, scaleY_, targetHeight_);
  if (rowsInOrder_) {
    // Emitting first moves firstRow_ up to span.cell, so the shares below land in slots 0 and 1,
    // the only two rows kept.
    emitRowsBefore(span.cell);
  }
  const size_t rowFloats = static_cast<size_t>(targetWidth_) * 4;
  const auto add = [&](int cell, float share) {
    const int slot = rowsInOrder_ ? cell - firstRow_ : cell;
    if (slot < 0) {
      return;  // a row given again after the rows below it
    }
    float* sums = sums_.data() + static_cast<size_t>(slot) * rowFloats;
    for (size_t index = 0; index < rowFloats; ++index) {
      sums[index] += share * row[index];
    }
  };
  add(span.cell, span.first);
  if (span.second > 0) {
    add(span.cell + 1, span.second);
  }
}

// Rows come top to bottom: a target row above `cell` has all its sources.
void BoxScaler::emitRowsBefore(int cell) {
  const size_t rowFloats = static_cast<size_t>(targetWidth_) * 4;
  // The weights in a cell add up to this area: 5 × 5 to 2 × 2 gives 6.25, so a cell of all 255
  // sums to 1593.75 and divides back to 255.
  const float area = static_cast<float>(scaleX_ * scaleY_);
  while (firstRow_ < cell && firstRow_ < targetHeight_) {
    uint8_t* out = result_.pixel(0, firstRow_);
    for (size_t index = 0; index < rowFloats; ++index) {
      out[index] = static_cast<uint8_t>(std::clamp(std::lround(sums_[index] / area), 0L, 255L));
    }
    // The next target row may already hold partial sums, so it moves to the front and its old
    // place is zeroed for the row after it.
    std::copy(sums_.begin() + static_cast<std::ptrdiff_t>(rowFloats), sums_.end(), sums_.begin());
    std::fill(sums_.begin() + static_cast<std::ptrdiff_t>(rowFloats), sums_.end(), 0.0f);
    ++firstRow_;
  }
}

VornImage BoxScaler::finish() {
  if (rowsInOrder_) {
    emitRowsBefore(targetHeight_);
  } else {
    // Nothing was emitted on the way, so sums_ covers the whole result, one float for each byte.
    const float area = static_cast<float>(scaleX_ * scaleY_);
    for (size_t index = 0; index < sums_.size(); ++index) {
      result_.rgba[index] = static_cast<uint8_t>(std::clamp(std::lround(sums_[index] / area), 0L, 255L));
    }
  }
  return std::move(result_);
}

}  // namespace vorn
