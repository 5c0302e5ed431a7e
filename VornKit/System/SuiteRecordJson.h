#pragma once
// Reading and writing the suite's JSON records (mailboxes, live status,
// live tiles). Reading is strict: a required key must be present and not
// null, a key present with a value of the wrong JSON type fails the whole
// record, integers must fit their width (a number written with a zero
// fraction, "5.0", counts as the integer), dates are internet date-times in
// whole seconds. An optional key may be missing or null. Keys a record does
// not know are ignored. Writing leaves out optional fields without a value
// and refuses a number that is not finite (JSON has no form for it).

#include "VornKit/Utilities/Date.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::suiteJson {

// Thrown by RecordReader; each record's decode() turns it into nothing.
struct DecodingFailure {};

class RecordReader {
 public:
  // Throws DecodingFailure unless `value` is an object.
  explicit RecordReader(const nlohmann::json& value);

  // Present and not null; nothing otherwise.
  const nlohmann::json* member(std::string_view key) const;
  bool has(std::string_view key) const { return member(key) != nullptr; }

  Date date(std::string_view key) const;
  int64_t int64(std::string_view key) const;
  int32_t int32(std::string_view key) const;
  double number(std::string_view key) const;
  // A 32-bit float as the record's writer rounded it.
  float float32(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::string text(std::string_view key) const;
  std::vector<std::string> texts(std::string_view key) const;
  std::vector<int32_t> int32s(std::string_view key) const;
  const nlohmann::json& object(std::string_view key) const;
  const nlohmann::json& array(std::string_view key) const;

  std::optional<int64_t> optionalInt64(std::string_view key) const;
  std::optional<double> optionalNumber(std::string_view key) const;
  std::optional<bool> optionalBoolean(std::string_view key) const;
  std::optional<std::string> optionalText(std::string_view key) const;

 private:
  const nlohmann::json& required(std::string_view key) const;
  const nlohmann::json& object_;
};

// The value as the record types read it (throwing DecodingFailure).
Date dateValue(const nlohmann::json& value);
int64_t int64Value(const nlohmann::json& value);
int32_t int32Value(const nlohmann::json& value);
double numberValue(const nlohmann::json& value);
std::string textValue(const nlohmann::json& value);

class RecordWriter {
 public:
  void put(std::string_view key, Date value);
  void put(std::string_view key, int64_t value);
  void put(std::string_view key, int32_t value);
  void put(std::string_view key, double value);
  // Written as its shortest decimal form, as a 32-bit float is written.
  void putFloat32(std::string_view key, float value);
  void put(std::string_view key, bool value);
  void put(std::string_view key, std::string_view value);
  void put(std::string_view key, const std::string& value) { put(key, std::string_view(value)); }
  void put(std::string_view key, const std::vector<std::string>& value);
  void put(std::string_view key, const std::vector<int32_t>& value);
  // A nested record's encoding; nothing fails this record too.
  void putRecord(std::string_view key, const std::optional<nlohmann::json>& nested);

  template <class T>
  void putOptional(std::string_view key, const std::optional<T>& value) {
    if (value) {
      put(key, *value);
    }
  }

  // Nothing when a number was not finite or a nested record failed.
  std::optional<nlohmann::json> result() &&;

 private:
  nlohmann::json object_ = nlohmann::json::object();
  bool valid_ = true;
};

// A record's compact JSON text (no indentation), or nothing.
std::optional<std::string> compactText(const std::optional<nlohmann::json>& record);

// The value held within [low, high]; NaN becomes `low`.
double clamped(double value, double low, double high);

}  // namespace vorn::suiteJson
