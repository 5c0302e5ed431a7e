#pragma once
// One line of the application log. On disk it is one compact JSON object with
// sorted keys: build, category, id, level, message, timestamp, version; all
// seven are required when a line is read back.

#include "VornKit/System/VornLogLevel.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

struct VornLogEntry {
  std::string id;         // random UUID, upper case
  std::string timestamp;  // UTC with milliseconds: 2026-03-01T09:15:27.418Z
  VornLogLevel level = VornLogLevel::info;
  std::string category;
  std::string message;  // already redacted
  std::string version;
  std::string build;

  // The line as written to the file, without its line feed: sorted keys, no
  // white space, "/" written as "\/".
  std::string encodedLine() const;
  // Nothing for broken JSON, a missing or mistyped key, or an unknown level.
  static std::optional<VornLogEntry> decodeLine(std::string_view line);

  friend bool operator==(const VornLogEntry&, const VornLogEntry&) = default;
};

}  // namespace vorn
