#pragma once
// A rectangle in screen coordinates (points, as window frames use them),
// carried in live records as {"x", "y", "width", "height"}, all four
// required. Decoding keeps what the record holds; only `make` holds the size
// at 0 or more. A plain value.

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vorn {

struct VornScreenRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  // A negative (or not-a-number) width or height becomes 0.
  static VornScreenRect make(double x, double y, double width, double height);

  std::optional<nlohmann::json> encoded() const;
  static std::optional<VornScreenRect> decode(const nlohmann::json& value);

  friend bool operator==(const VornScreenRect&, const VornScreenRect&) = default;
};

}  // namespace vorn
