/*
 * Converts release-step kinds to text and back, and hooks both directions into nlohmann's JSON
 * conversion, so changing a raw value changes the JSON too.
 */
#include "VornKit/System/VornVersionBumpKind.h"

#include <nlohmann/json.hpp>

#include <string>

namespace vorn {

std::string_view rawValue(VornVersionBumpKind kind) {
  switch (kind) {
    case VornVersionBumpKind::build: return "build";
    case VornVersionBumpKind::patch: return "patch";
    case VornVersionBumpKind::minor: return "minor";
    case VornVersionBumpKind::major: return "major";
  }
  return "build";
}

std::optional<VornVersionBumpKind> versionBumpKindFromRawValue(std::string_view text) {
  for (const auto kind : allVersionBumpKinds) {
    if (rawValue(kind) == text) {
      return kind;
    }
  }
  return std::nullopt;
}

void to_json(nlohmann::json& json, VornVersionBumpKind kind) { json = std::string(rawValue(kind)); }

// JSON that is not a string already throws in get; `kind` is assigned last, so it keeps its old
// value on either failure.
void from_json(const nlohmann::json& json, VornVersionBumpKind& kind) {
  const auto found = versionBumpKindFromRawValue(json.get<std::string>());
  if (!found) {
    throw nlohmann::json::other_error::create(501, "unknown version bump kind", &json);
  }
  kind = *found;
}

}  // namespace vorn
