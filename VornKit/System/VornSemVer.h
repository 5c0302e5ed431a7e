#pragma once
// A strict MAJOR.MINOR.PATCH version (no pre-release or build suffix) and the
// release policy: a version only moves forward, by exactly one step of the
// kind that was asked for. Ordered field by field; encoded as
// {"major", "minor", "patch"}.

#include "VornKit/System/VornVersionBumpKind.h"

#include <nlohmann/json_fwd.hpp>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

struct VornSemVer {
  int64_t major = 0;
  int64_t minor = 0;
  int64_t patch = 0;

  // Negative components become 0.
  static VornSemVer make(int64_t major, int64_t minor, int64_t patch);

  // "1.2.3", "v1.2.3" or "V1.2.3", white space around it allowed; nothing for
  // anything else (two or four components, an empty or negative component,
  // a suffix such as "-beta", a number beyond 64 bits).
  static std::optional<VornSemVer> parsing(std::string_view text);
  // As parsing(), but throws VornSemVerError::invalidFormat quoting `text`
  // exactly as given.
  static VornSemVer parse(std::string_view text);

  // The next version of the given kind (the same version for `build`). A
  // component already at the largest value stays there.
  VornSemVer bumped(VornVersionBumpKind kind) const;

  // Returns when `to` is exactly the next version of `kind` after `from`
  // (or equal to it for `build`); throws VornSemVerError otherwise.
  static void validateTransition(const VornSemVer& from, const VornSemVer& to,
                                 VornVersionBumpKind kind);

  // "1.2.3".
  std::string description() const;

  friend bool operator==(const VornSemVer&, const VornSemVer&) = default;
  friend auto operator<=>(const VornSemVer&, const VornSemVer&) = default;
};

void to_json(nlohmann::json& json, const VornSemVer& version);
// Requires all three integer keys; stores them unchanged.
void from_json(const nlohmann::json& json, VornSemVer& version);

}  // namespace vorn

template <>
struct std::hash<vorn::VornSemVer> {
  size_t operator()(const vorn::VornSemVer& version) const noexcept {
    size_t seed = std::hash<int64_t>{}(version.major);
    seed = seed * 1'000'003 ^ std::hash<int64_t>{}(version.minor);
    return seed * 1'000'003 ^ std::hash<int64_t>{}(version.patch);
  }
};
