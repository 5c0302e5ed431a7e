/*
 * Maps each permission kind to fixed text through switches, and finds a kind again by running the
 * kinds through rawValue, so each raw value is spelt in one place. The returned views point at
 * string literals and stay valid for the whole run.
 */
#include "VornKit/System/VornSystemPermissionKind.h"

namespace vorn {

std::string_view rawValue(VornSystemPermissionKind kind) {
  switch (kind) {
    case VornSystemPermissionKind::accessibility: return "accessibility";
    case VornSystemPermissionKind::screenRecording: return "screenRecording";
    case VornSystemPermissionKind::systemAudio: return "systemAudio";
  }
  // Reached only by a value outside the enumeration, such as one made by a cast.
  return "accessibility";
}

// A kind left out of allSystemPermissionKinds would never be found here, even with a raw value of
// its own.
std::optional<VornSystemPermissionKind> systemPermissionKindFromRawValue(std::string_view text) {
  for (const auto kind : allSystemPermissionKinds) {
    if (rawValue(kind) == text) {
      return kind;
    }
  }
  return std::nullopt;
}

std::string_view settingsURL(VornSystemPermissionKind kind) {
  switch (kind) {
    case VornSystemPermissionKind::accessibility:
      return "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    case VornSystemPermissionKind::screenRecording:
      return "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
    case VornSystemPermissionKind::systemAudio:
      return "x-apple.systempreferences:com.apple.preference.security?Privacy_AudioCapture";
  }
  return {};
}

std::string_view settingsPanel(VornSystemPermissionKind kind) {
  switch (kind) {
    case VornSystemPermissionKind::accessibility: return "universal-access";
    case VornSystemPermissionKind::screenRecording: return "sharing";
    case VornSystemPermissionKind::systemAudio: return "sound";
  }
  return {};
}

}  // namespace vorn
