#pragma once
// The privacy permissions the kit knows, each with the link of its settings
// pane on the platform the suite was first made for and the panel of the
// desktop's settings program here. Identified by its raw value.

#include <array>
#include <optional>
#include <string_view>

namespace vorn {

enum class VornSystemPermissionKind { accessibility, screenRecording, systemAudio };

inline constexpr std::array<VornSystemPermissionKind, 3> allSystemPermissionKinds{
    VornSystemPermissionKind::accessibility, VornSystemPermissionKind::screenRecording,
    VornSystemPermissionKind::systemAudio};

// "accessibility", "screenRecording", "systemAudio"; also the identity.
std::string_view rawValue(VornSystemPermissionKind kind);
// Exactly one of the three raw values (case-sensitive).
std::optional<VornSystemPermissionKind> systemPermissionKindFromRawValue(std::string_view text);

// The settings link as the suite stores it ("x-apple.systempreferences:…").
std::string_view settingsURL(VornSystemPermissionKind kind);
// The panel of the desktop settings program ("universal-access", "sharing",
// "sound") that holds the corresponding switches on this system.
std::string_view settingsPanel(VornSystemPermissionKind kind);

}  // namespace vorn
