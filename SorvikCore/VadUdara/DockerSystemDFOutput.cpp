// Reading what `docker system df --format "{{json .}}"` prints: one JSON
// object per line, with counts that some engine versions write as numbers
// and others as strings, and sizes as human-readable texts.

#include "SorvikCore/VadUdara/DockerDiskService.h"

#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/TextLines.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace sorvik {
namespace {

bool isAsciiSpace(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\v' ||
         character == '\f';
}

// The result is a view into the caller's text and is good only as long as that text lives. A text
// of white space alone comes back empty.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isAsciiSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// A whole base-10 integer with an optional sign, or nothing.
std::optional<int64_t> integerValue(std::string_view text) {
  // from_chars takes a minus sign but no plus, so a leading plus is removed first: "+5" is read as
  // 5. "+-5" keeps its plus and therefore fails below.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
    text.remove_prefix(1);
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" stops at the x and gives nothing, and so does a value
  // outside the range of int64_t.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// A count as text first (a string unchanged, a number in decimal, "0" when
// the key is missing), then as an integer; 0 when that fails.
int64_t countValue(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) {
    return 0;
  }
  std::string text;
  // The unsigned test has to come before the integer test, because the library counts unsigned
  // values as integers too. An unsigned value above the int64_t maximum still becomes text here,
  // but integerValue turns it down and the count is 0.
  if (found->is_string()) {
    text = found->get<std::string>();
  } else if (found->is_number_unsigned()) {
    text = std::to_string(found->get<uint64_t>());
  } else if (found->is_number_integer()) {
    text = std::to_string(found->get<int64_t>());
  } else if (found->is_number_float()) {
    const double value = found->get<double>();
    // Only whole values count: 3.0 becomes "3", while 2.5 leaves the text empty and ends as 0. The
    // bound keeps the cast inside int64_t.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e18) {
      text = std::to_string(static_cast<int64_t>(value));
    }
  }
  return integerValue(text).value_or(0);
}

// The fallback "0B" is itself a readable size, so parseDockerSizeBytes gives 0 for it without a
// special case.
std::string sizeText(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : "0B";
}

struct UnitFactor {
  std::string_view unit;
  double factor;
};

// Units are stored in lower case to match what factorOf looks up. Decimal and binary units stay
// apart: "kB" is 1000 bytes, "KiB" is 1024.
constexpr std::array<UnitFactor, 14> unitFactors{{
    {"", 1.0},
    {"b", 1.0},
    {"k", 1e3},
    {"kb", 1e3},
    {"kib", 1024.0},
    {"m", 1e6},
    {"mb", 1e6},
    {"mib", 1048576.0},
    {"g", 1e9},
    {"gb", 1e9},
    {"gib", 1073741824.0},
    {"t", 1e12},
    {"tb", 1e12},
    {"tib", 1099511627776.0},
}};

double factorOf(std::string_view unit) {
  const std::string lowered = vorn::ascii::lowercased(unit);
  for (const UnitFactor& entry : unitFactors) {
    if (entry.unit == lowered) {
      return entry.factor;
    }
  }
  // A unit outside the table leaves the number as plain bytes.
  return 1.0;
}

bool isNumberCharacter(char character) { return (character >= '0' && character <= '9') || character == '.'; }

}  // namespace

std::vector<DockerDiskCategory> DockerDiskService::parseSystemDFJSONLines(std::string_view output) {
  std::vector<DockerDiskCategory> categories;
  for (const std::string_view rawLine : vorn::text::nonEmptyLines(output)) {
    const std::string_view line = trimmed(rawLine);
    if (line.empty()) {
      continue;
    }
    // A line that does not decode becomes a JSON null, which the object test below skips, so one
    // bad line does not cost the others.
    const nlohmann::json object = vorn::json::decode(line).value_or(nullptr);
    if (!object.is_object()) {
      continue;
    }
    const auto type = object.find("Type");
    if (type == object.end() || !type->is_string()) {
      continue;
    }
    DockerDiskCategory category;
    category.type = type->get<std::string>();
    // The type doubles as the id, so two lines with the same "Type" give two entries with the same
    // id.
    category.id = category.type;
    category.totalCount = countValue(object, "TotalCount");
    category.activeCount = countValue(object, "Active");
    category.sizeText = sizeText(object, "Size");
    category.reclaimableText = sizeText(object, "Reclaimable");
    // Both byte values are worked out from the texts stored just above, so the texts must be set
    // first.
    category.sizeBytes = parseDockerSizeBytes(category.sizeText);
    category.reclaimableBytes = parseDockerSizeBytes(category.reclaimableText);
    categories.push_back(std::move(category));
  }
  return categories;
}

int64_t DockerDiskService::parseDockerSizeBytes(std::string_view text) {
  // The first piece between spaces: "1.2GB (50%)" is read as "1.2GB".
  std::string_view piece = text;
  if (const size_t start = text.find_first_not_of(' '); start != std::string_view::npos) {
    // Without a second space, find returns npos and the length reaches past the end, so substr
    // takes all the rest. A text of spaces alone skips this step and is emptied by the trimming
    // below.
    piece = text.substr(start, text.find(' ', start) - start);
  }
  piece = trimmed(piece);
  if (piece.empty()) {
    return 0;
  }
  std::string number;
  std::string unit;
  for (const char character : piece) {
    // "1.2GB" splits into "1.2" and "GB", which gives 1200000000. Once the unit has begun, later
    // digits are dropped. A leading minus also starts the unit, so "-5B" has no number and reads
    // as 0.
    if (!isNumberCharacter(character)) {
      unit.push_back(character);
    } else if (unit.empty()) {
      number.push_back(character);
    }
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // A number with two points, such as "1.2.3", stops at the second one and reads as 0.
  if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
    return 0;
  }
  const double bytes = std::round(value * factorOf(unit));  // halves away from zero
  // The limit as a double is 2 to the power of 63, one more than int64_t can hold. Casting such a
  // value would be undefined, so it is capped instead.
  if (!(bytes < 9.223372036854775807e18)) {
    return std::numeric_limits<int64_t>::max();
  }
  return static_cast<int64_t>(bytes);
}

}  // namespace sorvik
