/*
 * Converts release records to and from JSON and picks their texts by language. Decoding starts
 * from a record holding the default values and lets each key that is present overwrite its field
 * through a small typed reader; the first reader that refuses its value makes the whole decode
 * give nothing. The localized getters walk one shared list of language codes and end at the
 * record's plain text, so both follow the same order.
 */
#include "VornKit/System/VornReleaseLogRecord.h"

#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace vorn {
namespace {

// The codes tried for a language, best first, before the record's own text.
std::vector<std::string_view> fallbackCodes(VornLanguage language) {
  // The language's own code must stay in front, since the callers take the first code that has a
  // non-empty entry.
  std::vector<std::string_view> codes{language.rawValue()};
  if (language == VornLanguage::ptPT) {
    codes.push_back("pt-BR");
  } else if (language == VornLanguage::zhHant) {
    codes.push_back("zh-Hans");
  }
  codes.push_back("en");
  return codes;
}

// Reads one optional key; false when it is present with the wrong type.
template <typename Read>
bool optionalKey(const nlohmann::json& object, const char* key, Read read) {
  const auto found = object.find(key);
  // Absent and null both count as success without calling the reader, which leaves the field at
  // its default.
  if (found == object.end() || found->is_null()) {
    return true;
  }
  return read(*found);
}

bool readText(const nlohmann::json& value, std::string& target) {
  if (!value.is_string()) {
    return false;
  }
  target = value.get<std::string>();
  return true;
}

// The unsigned case must come first: nlohmann's is_number_integer is also true for unsigned
// values, and reading a large one as int64_t would wrap. 9223372036854775808, one above the
// int64_t maximum, is refused here instead of turning negative. A number with a fraction or
// exponent, such as 3.0, is stored as floating point and is refused further down.
bool readInteger(const nlohmann::json& value, int64_t& target) {
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return false;
    }
    target = static_cast<int64_t>(value.get<uint64_t>());
    return true;
  }
  if (!value.is_number_integer()) {
    return false;
  }
  target = value.get<int64_t>();
  return true;
}

bool readTextList(const nlohmann::json& value, std::vector<std::string>& target) {
  if (!value.is_array()) {
    return false;
  }
  // Collected apart and moved over only when every element is text, so a list with one wrong
  // element leaves the target as it was.
  std::vector<std::string> list;
  for (const auto& element : value) {
    if (!element.is_string()) {
      return false;
    }
    list.push_back(element.get<std::string>());
  }
  target = std::move(list);
  return true;
}

}  // namespace

// The starting version and build play no part, so two records that agree in these four fields
// share an id.
std::string VornReleaseLogRecord::id() const {
  return timestamp + "-" + app + "-" + toVersion + "-" + number::integer(toBuild);
}

// Counts graphemes, not bytes: "2031-04-05T10:00:00Z" gives "2031-04-05".
std::string VornReleaseLogRecord::shortDate() const {
  return std::string(unicode::graphemePrefix(timestamp, 10));
}

std::string VornReleaseLogRecord::localizedSummary(VornLanguage language) const {
  for (const auto code : fallbackCodes(language)) {
    const auto found = summaryI18n.find(std::string(code));
    // An empty translation counts as a missing one, so the search moves on to the next code
    // instead of showing a blank summary.
    if (found != summaryI18n.end() && !found->second.empty()) {
      return found->second;
    }
  }
  return summary;
}

std::vector<std::string> VornReleaseLogRecord::localizedDetails(VornLanguage language) const {
  for (const auto code : fallbackCodes(language)) {
    const auto found = detailsI18n.find(std::string(code));
    // Only a list without elements is passed over; a list holding one empty string is returned as
    // it is.
    if (found != detailsI18n.end() && !found->second.empty()) {
      return found->second;
    }
  }
  return details;
}

std::optional<VornReleaseLogRecord> VornReleaseLogRecord::decode(const nlohmann::json& object) {
  if (!object.is_object()) {
    return std::nullopt;
  }
  VornReleaseLogRecord record;
  // These two build a reader bound to one field. The reader refers to the field inside the local
  // record, so it may only be used while that record lives.
  const auto text = [](std::string& target) {
    return [&target](const nlohmann::json& value) { return readText(value, target); };
  };
  const auto integer = [](int64_t& target) {
    return [&target](const nlohmann::json& value) { return readInteger(value, target); };
  };
  // The chain stops at the first key that fails. Fields read before it are already filled by then,
  // which is why the record is thrown away as a whole below.
  const bool valid =
      optionalKey(object, "timestamp", text(record.timestamp)) &&
      optionalKey(object, "app", text(record.app)) &&
      optionalKey(object, "fromVersion", text(record.fromVersion)) &&
      optionalKey(object, "toVersion", text(record.toVersion)) &&
      optionalKey(object, "fromBuild", integer(record.fromBuild)) &&
      optionalKey(object, "toBuild", integer(record.toBuild)) &&
      optionalKey(object, "bumpKind", text(record.bumpKind)) &&
      optionalKey(object, "section", text(record.section)) &&
      optionalKey(object, "summary", text(record.summary)) &&
      optionalKey(object, "details",
                  [&](const nlohmann::json& value) { return readTextList(value, record.details); }) &&
      optionalKey(object, "summary_i18n",
                  [&](const nlohmann::json& value) {
                    if (!value.is_object()) {
                      return false;
                    }
                    for (const auto& [code, entry] : value.items()) {
                      // The subscript creates the entry for this code before it is read. Unlike a
                      // null at the top level, a null in here is not text and fails the record.
                      if (!readText(entry, record.summaryI18n[code])) {
                        return false;
                      }
                    }
                    return true;
                  }) &&
      optionalKey(object, "details_i18n",
                  [&](const nlohmann::json& value) {
                    if (!value.is_object()) {
                      return false;
                    }
                    for (const auto& [code, entry] : value.items()) {
                      if (!readTextList(entry, record.detailsI18n[code])) {
                        return false;
                      }
                    }
                    return true;
                  }) &&
      optionalKey(object, "gitCommit", text(record.gitCommit));
  if (!valid) {
    return std::nullopt;
  }
  return record;
}

// Writes fields that still hold their defaults too, and empty maps as empty objects, so decode
// gives back an equal record.
nlohmann::json VornReleaseLogRecord::encoded() const {
  return {
      {"timestamp", timestamp}, {"app", app},
      {"fromVersion", fromVersion}, {"toVersion", toVersion},
      {"fromBuild", fromBuild}, {"toBuild", toBuild},
      {"bumpKind", bumpKind}, {"section", section},
      {"summary", summary}, {"details", details},
      {"summary_i18n", summaryI18n}, {"details_i18n", detailsI18n},
      {"gitCommit", gitCommit},
  };
}

}  // namespace vorn
