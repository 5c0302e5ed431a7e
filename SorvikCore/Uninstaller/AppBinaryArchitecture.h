#pragma once
// The processor architecture of an application's main executable, as the
// applications list shows it in a badge, and what the architecture reader
// learns from an executable's header. Plain values. A Mach-O executable is
// Apple silicon, universal (Apple silicon and Intel), Intel or unknown; an
// ELF executable of this system is Intel (x86, x86-64), ARM64 or unknown.

#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

enum class AppBinaryArchitecture {
  appleSilicon,
  universal,
  intel,
  unknown,
  // A 64-bit ARM executable that is not Apple's (ELF on aarch64).
  arm64,
};

// Every case, in declaration order.
const std::array<AppBinaryArchitecture, 5>& allAppBinaryArchitectures();

std::string_view rawValue(AppBinaryArchitecture architecture);
// Exact and case-sensitive; nothing for any other text.
std::optional<AppBinaryArchitecture> appBinaryArchitectureFromRawValue(std::string_view raw);

// "Apple Silicon", "Universal"/"Evrensel", "Intel x86_64", "ARM64" and "—";
// only "Universal" is translated.
std::string badgeText(AppBinaryArchitecture architecture, vorn::VornLanguage language);
uint32_t accentHex(AppBinaryArchitecture architecture);  // 0xRRGGBB

struct MachOInspectionResult {
  // Clamps the byte count to at least 0.
  MachOInspectionResult(AppBinaryArchitecture architecture, int64_t nonNativeSliceBytes);

  AppBinaryArchitecture architecture;
  // The slices that do not run natively on Apple silicon; 0 unless universal.
  int64_t nonNativeSliceBytes;

  friend bool operator==(const MachOInspectionResult&, const MachOInspectionResult&) = default;
};

}  // namespace sorvik
