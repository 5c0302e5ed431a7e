/*
 * Builds screen rectangles and carries them to and from JSON through the shared record reader and
 * writer, turning a decoding failure into an empty result.
 */
#include "VornKit/System/VornScreenRect.h"

#include "VornKit/System/SuiteRecordJson.h"

#include <limits>

namespace vorn {

VornScreenRect VornScreenRect::make(double x, double y, double width, double height) {
  constexpr double unbounded = std::numeric_limits<double>::infinity();
  // Only the size is clamped, and only from below: make(-5, 10, -20, 40) keeps x at -5 and gives
  // width 0 and height 40.
  return VornScreenRect{x, y, suiteJson::clamped(width, 0, unbounded), suiteJson::clamped(height, 0, unbounded)};
}

std::optional<nlohmann::json> VornScreenRect::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("x", x);
  writer.put("y", y);
  writer.put("width", width);
  writer.put("height", height);
  return std::move(writer).result();
}

std::optional<VornScreenRect> VornScreenRect::decode(const nlohmann::json& value) {
  try {
    const suiteJson::RecordReader reader(value);
    // One unreadable number throws and so rejects the whole rectangle; a negative width is kept,
    // as make is not used here.
    return VornScreenRect{reader.number("x"), reader.number("y"), reader.number("width"), reader.number("height")};
  } catch (const suiteJson::DecodingFailure&) {
    return std::nullopt;
  }
}

}  // namespace vorn
