#include "SorvikCore/Uninstaller/AppBinaryArchitecture.h"

#include "VornKit/Localization/VornText.h"

#include <algorithm>

namespace sorvik {
namespace {

struct ArchitectureRow {
  AppBinaryArchitecture architecture;
  std::string_view raw;
  uint32_t accent;
};

constexpr std::array<ArchitectureRow, 5> architectureTable{{
    {AppBinaryArchitecture::appleSilicon, "appleSilicon", 0x47E6C1},
    {AppBinaryArchitecture::universal, "universal", 0x38BDF8},
    {AppBinaryArchitecture::intel, "intel", 0xFBBF24},
    {AppBinaryArchitecture::unknown, "unknown", 0x94A3B8},
    {AppBinaryArchitecture::arm64, "arm64", 0xA78BFA},
}};

const ArchitectureRow& row(AppBinaryArchitecture architecture) {
  return architectureTable[static_cast<size_t>(architecture)];
}

}  // namespace

const std::array<AppBinaryArchitecture, 5>& allAppBinaryArchitectures() {
  static const std::array<AppBinaryArchitecture, 5> all = [] {
    std::array<AppBinaryArchitecture, 5> cases{};
    std::transform(architectureTable.begin(), architectureTable.end(), cases.begin(),
                   [](const ArchitectureRow& entry) { return entry.architecture; });
    return cases;
  }();
  return all;
}

std::string_view rawValue(AppBinaryArchitecture architecture) { return row(architecture).raw; }

std::optional<AppBinaryArchitecture> appBinaryArchitectureFromRawValue(std::string_view raw) {
  for (const ArchitectureRow& entry : architectureTable) {
    if (entry.raw == raw) {
      return entry.architecture;
    }
  }
  return std::nullopt;
}

std::string badgeText(AppBinaryArchitecture architecture, vorn::VornLanguage language) {
  switch (architecture) {
    case AppBinaryArchitecture::appleSilicon:
      return "Apple Silicon";
    case AppBinaryArchitecture::universal:
      return vorn::vornText("Universal", "Evrensel", language);
    case AppBinaryArchitecture::intel:
      return "Intel x86_64";
    case AppBinaryArchitecture::arm64:
      return "ARM64";
    case AppBinaryArchitecture::unknown:
      break;
  }
  return "—";
}

uint32_t accentHex(AppBinaryArchitecture architecture) { return row(architecture).accent; }

MachOInspectionResult::MachOInspectionResult(AppBinaryArchitecture architecture, int64_t nonNativeSliceBytes)
    : architecture(architecture), nonNativeSliceBytes(std::max<int64_t>(0, nonNativeSliceBytes)) {}

}  // namespace sorvik
