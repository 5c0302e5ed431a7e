/*
 * Turns JSON values into typed fields and typed fields into a JSON object, failing a record as a
 * whole instead of passing on a doubtful value. On the reading side a keyed getter finds its
 * member through required(), then a free function or a type test judges the value, and a mismatch
 * throws DecodingFailure. On the writing side the put calls fill one object and a value JSON
 * cannot hold clears a shared flag. That flag is looked at only in result(), so a caller can put
 * its fields in a row without checking each one.
 */
#include "VornKit/System/SuiteRecordJson.h"

#include "VornKit/Utilities/Iso8601.h"
#include "VornKit/Utilities/JsonText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vorn::suiteJson {
namespace {

// Handles the three ways the JSON library stores a number: unsigned, signed and floating. Each has
// its own range check before the cast, so a value that does not fit throws and is never wrapped.
template <class Integer>
Integer integerValue(const nlohmann::json& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) {
    // The unsigned case comes first because is_number_integer() is true for unsigned values too.
    // Read as int64_t, a value above 2^63 - 1 would turn negative and could pass the signed check.
    if (value.is_number_unsigned()) {
      const auto number = value.get<uint64_t>();
      if (number > static_cast<uint64_t>(std::numeric_limits<Integer>::max())) {
        throw DecodingFailure{};
      }
      return static_cast<Integer>(number);
    }
    const auto number = value.get<int64_t>();
    if (number < std::numeric_limits<Integer>::min() || number > std::numeric_limits<Integer>::max()) {
      throw DecodingFailure{};
    }
    return static_cast<Integer>(number);
  }
  if (value.is_number_float()) {
    // A writer that keeps every number as a double writes 5 as 5.0.
    const double number = value.get<double>();
    // 2^63 and -2^63 are exact doubles; the range is checked before converting.
    const double low = static_cast<double>(std::numeric_limits<Integer>::min());
    // Negating the minimum gives an exact bound, while the int64_t maximum would round up to 2^63
    // as a double. For int32_t, high is 2147483648.0, so 2147483647.0 passes and 2147483648.0 is
    // refused.
    const double high = -low;  // one past the largest value
    if (!std::isfinite(number) || number != std::trunc(number) || number < low || number >= high) {
      throw DecodingFailure{};
    }
    return static_cast<Integer>(number);
  }
  throw DecodingFailure{};
}

}  // namespace

// The type is tested before get_ref because a mismatch there throws the library's own exception,
// which a handler for DecodingFailure does not catch.
Date dateValue(const nlohmann::json& value) {
  if (!value.is_string()) {
    throw DecodingFailure{};
  }
  const auto date = iso8601::parseInternetDateTime(value.get_ref<const std::string&>());
  if (!date) {
    throw DecodingFailure{};
  }
  return *date;
}

int64_t int64Value(const nlohmann::json& value) { return integerValue<int64_t>(value); }

int32_t int32Value(const nlohmann::json& value) { return integerValue<int32_t>(value); }

// Accepts integers as well as floating numbers, so 5 reads as 5.0; a string such as "5" is
// refused.
double numberValue(const nlohmann::json& value) {
  if (!value.is_number()) {
    throw DecodingFailure{};
  }
  return value.get<double>();
}

std::string textValue(const nlohmann::json& value) {
  if (!value.is_string()) {
    throw DecodingFailure{};
  }
  return value.get<std::string>();
}

// Keeps a reference and copies nothing, so the JSON value must outlive the reader and the pointers
// and references it hands out.
RecordReader::RecordReader(const nlohmann::json& value) : object_(value) {
  if (!value.is_object()) {
    throw DecodingFailure{};
  }
}

// A null member is reported like a missing one, which is what makes required() refuse null and the
// optional getters return nothing for it.
const nlohmann::json* RecordReader::member(std::string_view key) const {
  const auto found = object_.find(key);
  if (found == object_.end() || found->is_null()) {
    return nullptr;
  }
  return &*found;
}

const nlohmann::json& RecordReader::required(std::string_view key) const {
  const auto* value = member(key);
  if (value == nullptr) {
    throw DecodingFailure{};
  }
  return *value;
}

Date RecordReader::date(std::string_view key) const { return dateValue(required(key)); }

int64_t RecordReader::int64(std::string_view key) const { return int64Value(required(key)); }

int32_t RecordReader::int32(std::string_view key) const { return int32Value(required(key)); }

double RecordReader::number(std::string_view key) const { return numberValue(required(key)); }

float RecordReader::float32(std::string_view key) const {
  const double value = number(key);
  // The range is checked before narrowing, since converting a finite double beyond the float range
  // is undefined. 1e39 is refused; 0.1 is merely rounded to the nearest float.
  if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
    throw DecodingFailure{};  // no 32-bit float holds it
  }
  return static_cast<float>(value);
}

bool RecordReader::boolean(std::string_view key) const {
  const auto& value = required(key);
  if (!value.is_boolean()) {
    throw DecodingFailure{};
  }
  return value.get<bool>();
}

std::string RecordReader::text(std::string_view key) const { return textValue(required(key)); }

const nlohmann::json& RecordReader::array(std::string_view key) const {
  const auto& value = required(key);
  if (!value.is_array()) {
    throw DecodingFailure{};
  }
  return value;
}

const nlohmann::json& RecordReader::object(std::string_view key) const {
  const auto& value = required(key);
  if (!value.is_object()) {
    throw DecodingFailure{};
  }
  return value;
}

// One element that is not a string, null included, fails the whole list; an empty array gives an
// empty vector.
std::vector<std::string> RecordReader::texts(std::string_view key) const {
  std::vector<std::string> result;
  for (const auto& element : array(key)) {
    result.push_back(textValue(element));
  }
  return result;
}

std::vector<int32_t> RecordReader::int32s(std::string_view key) const {
  std::vector<int32_t> result;
  for (const auto& element : array(key)) {
    result.push_back(int32Value(element));
  }
  return result;
}

// Only absence or null gives nothing. A member that is present goes through the strict getter, so
// "5" in quotes still throws here; the other optional getters work the same way.
std::optional<int64_t> RecordReader::optionalInt64(std::string_view key) const {
  return has(key) ? std::optional<int64_t>(int64(key)) : std::nullopt;
}

std::optional<double> RecordReader::optionalNumber(std::string_view key) const {
  return has(key) ? std::optional<double>(number(key)) : std::nullopt;
}

std::optional<bool> RecordReader::optionalBoolean(std::string_view key) const {
  return has(key) ? std::optional<bool>(boolean(key)) : std::nullopt;
}

std::optional<std::string> RecordReader::optionalText(std::string_view key) const {
  return has(key) ? std::optional<std::string>(text(key)) : std::nullopt;
}

void RecordWriter::put(std::string_view key, Date value) { object_[std::string(key)] = iso8601::formatSeconds(value); }

void RecordWriter::put(std::string_view key, int64_t value) { object_[std::string(key)] = value; }

void RecordWriter::put(std::string_view key, int32_t value) { object_[std::string(key)] = value; }

void RecordWriter::put(std::string_view key, double value) {
  // The key is left out and the flag stays cleared for good, so later puts still run but cannot
  // rescue the record.
  if (!std::isfinite(value)) {
    valid_ = false;
    return;
  }
  object_[std::string(key)] = value;
}

void RecordWriter::putFloat32(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    valid_ = false;
    return;
  }
  // 0.3f as "0.3", not as the double nearest the float (0.30000001192092896).
  char buffer[32];
  // Without a precision argument to_chars writes the shortest text that reads back as the same
  // float. It adds no terminating zero, so the parse below is bounded by written.ptr.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double shortest = value;
  std::from_chars(buffer, written.ptr, shortest);
  object_[std::string(key)] = shortest;
}

void RecordWriter::put(std::string_view key, bool value) { object_[std::string(key)] = value; }

void RecordWriter::put(std::string_view key, std::string_view value) { object_[std::string(key)] = std::string(value); }

void RecordWriter::put(std::string_view key, const std::vector<std::string>& value) { object_[std::string(key)] = value; }

void RecordWriter::put(std::string_view key, const std::vector<int32_t>& value) { object_[std::string(key)] = value; }

void RecordWriter::putRecord(std::string_view key, const std::optional<nlohmann::json>& nested) {
  if (!nested) {
    valid_ = false;
    return;
  }
  object_[std::string(key)] = *nested;
}

// Moves the object out, hence the call on an expiring writer: std::move(writer).result(). The
// writer is not to be used again.
std::optional<nlohmann::json> RecordWriter::result() && {
  if (!valid_) {
    return std::nullopt;
  }
  return std::move(object_);
}

std::optional<std::string> compactText(const std::optional<nlohmann::json>& record) {
  if (!record) {
    return std::nullopt;
  }
  return json::encode(*record, json::EncodingStyle{.pretty = false, .escapeSlashes = false});
}

double clamped(double value, double low, double high) {
  // NaN needs its own test: it compares false with everything, so it would otherwise fall through
  // both comparisons and be returned. With bounds 0 and 1, 1.4 gives 1 and -0.2 gives 0.
  if (std::isnan(value) || value < low) {
    return low;
  }
  return value > high ? high : value;
}

}  // namespace vorn::suiteJson
