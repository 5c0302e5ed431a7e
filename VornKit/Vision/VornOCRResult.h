#pragma once
// The outcome of text recognition: the recognised lines in reading order,
// each with its box in normalised image coordinates (0...1, origin at the
// lower left) and the recogniser's confidence (0...1). Plain values.

#include <string>
#include <vector>

namespace vorn {

struct VornNormalizedRect {
  double x = 0;  // left edge
  double y = 0;  // bottom edge, measured upward from the image's bottom
  double width = 0;
  double height = 0;

  friend bool operator==(const VornNormalizedRect&, const VornNormalizedRect&) = default;
};

struct VornOCRLine {
  std::string text;
  VornNormalizedRect boundingBox;
  float confidence = 0;

  friend bool operator==(const VornOCRLine&, const VornOCRLine&) = default;
};

struct VornOCRResult {
  std::vector<VornOCRLine> lines;

  // The lines' texts joined with "\n", no trailing line feed.
  std::string fullText() const {
    std::string text;
    for (size_t index = 0; index < lines.size(); ++index) {
      if (index > 0) {
        text += '\n';
      }
      text += lines[index].text;
    }
    return text;
  }

  friend bool operator==(const VornOCRResult&, const VornOCRResult&) = default;
};

}  // namespace vorn
