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
  // Card fill: white at 6 % opacity.
  static constexpr VornColor surface1{1, 1, 1, 0.06};
  // Raised surface fill: white at 10 % opacity.
  static constexpr VornColor surface2{1, 1, 1, 0.10};
  // Active button fill: white at 16 % opacity.
  static constexpr VornColor surface3{1, 1, 1, 0.16};
  // Hairline border: white at 14 % opacity.
  static constexpr VornColor borderSubtle{1, 1, 1, 0.14};
  // Active button border: white at 28 % opacity.
  static constexpr VornColor borderStrong{1, 1, 1, 0.28};
  // Primary text: white at 96 % opacity.
  static constexpr VornColor textPrimary{1, 1, 1, 0.96};
  // Secondary text: white at 72 % opacity.
  static constexpr VornColor textSecondary{1, 1, 1, 0.72};
  // Muted text: white at 50 % opacity.
  static constexpr VornColor textMuted{1, 1, 1, 0.50};
  // Signal colours, opaque: #3EE6A8, #FFB84D, #FF647C.
  static constexpr VornColor success{0x3E / 255.0, 0xE6 / 255.0, 0xA8 / 255.0, 1};
  static constexpr VornColor warning{0xFF / 255.0, 0xB8 / 255.0, 0x4D / 255.0, 1};
  static constexpr VornColor danger{0xFF / 255.0, 0x64 / 255.0, 0x7C / 255.0, 1};
};

}  // namespace vorn
