#pragma once
// The kinds of release step: a new build of the same version, or the next
// patch, minor or major version. Encoded as its raw value ("build", ...).

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace vorn {

enum class VornVersionBumpKind { build, patch, minor, major };

inline constexpr std::array<VornVersionBumpKind, 4> allVersionBumpKinds{
    VornVersionBumpKind::build, VornVersionBumpKind::patch, VornVersionBumpKind::minor,
    VornVersionBumpKind::major};

std::string_view rawValue(VornVersionBumpKind kind);
std::optional<VornVersionBumpKind> versionBumpKindFromRawValue(std::string_view text);

void to_json(nlohmann::json& json, VornVersionBumpKind kind);
// Throws nlohmann::json::exception for anything but one of the four raw values.
void from_json(const nlohmann::json& json, VornVersionBumpKind& kind);

}  // namespace vorn
