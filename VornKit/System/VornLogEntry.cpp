/*
 * Writes a log entry as one JSON line and reads such a line back. The level goes out through its
 * to_json and comes in through logLevelFromRawValue, so both directions share the same words.
 */
#include "VornKit/System/VornLogEntry.h"

#include "VornKit/Utilities/JsonText.h"

#include <nlohmann/json.hpp>

namespace vorn {

std::string VornLogEntry::encodedLine() const {
  const nlohmann::json object = {
      {"id", id},           {"timestamp", timestamp}, {"level", level},     {"category", category},
      {"message", message}, {"version", version},     {"build", build},
  };
  // JSON escapes a line feed inside a text, so a message of several lines still takes one line.
  return json::encode(object, {.pretty = false, .escapeSlashes = true});
}

std::optional<VornLogEntry> VornLogEntry::decodeLine(std::string_view line) {
  const auto object = json::decode(line);
  if (!object || !object->is_object()) {
    return std::nullopt;
  }
  const auto text = [&](const char* key) -> const std::string* {
    const auto found = object->find(key);
    // The pointer leads into object, so it is valid only while object lives; the texts are copied
    // when the entry is built.
    return found != object->end() && found->is_string() ? &found->get_ref<const std::string&>()
                                                        : nullptr;
  };
  // The order fixes the indices used below: 2 is the level, 6 the build.
  const std::string* fields[] = {text("id"),      text("timestamp"), text("level"), text("category"),
                                 text("message"), text("version"),   text("build")};
  for (const std::string* field : fields) {
    if (field == nullptr) {
      return std::nullopt;
    }
  }
  const auto level = logLevelFromRawValue(*fields[2]);
  if (!level) {
    return std::nullopt;
  }
  return VornLogEntry{*fields[0], *fields[1], *level,   *fields[3],
                      *fields[4], *fields[5], *fields[6]};
}

}  // namespace vorn
