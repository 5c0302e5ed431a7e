#pragma once
// Colour tokens of the suite's dark glass theme. Plain RGBA values so that
// engines and view models can name them; views turn them into QColor.

namespace vorn {

struct VornColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  friend bool operator==(const VornColor&, const VornColor&) = default;
};

struct VornGlassTokens {
  // Secondary text: white at 72 % opacity.
  static constexpr VornColor textSecondary{1, 1, 1, 0.72};
  // Muted text and placeholder symbols: white at 50 % opacity.
  static constexpr VornColor textMuted{1, 1, 1, 0.50};
  // Raised surface fill: white at 10 % opacity.
  static constexpr VornColor surface2{1, 1, 1, 0.10};
  // Hairline border: white at 14 % opacity.
  static constexpr VornColor borderSubtle{1, 1, 1, 0.14};
};

}  // namespace vorn
