#pragma once
// One global keyboard shortcut as the suite stores it: a virtual key code in
// the suite's portable numbering (the ANSI keyboard layout's codes, "A" = 0,
// space = 49, F1 = 122) and modifier bits in the suite's layout (command 256,
// shift 512, option 2048, control 4096). JSON: {"keyCode", "carbonModifiers"},
// both required unsigned 32-bit numbers; other keys are ignored.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace vorn {

struct VornHotkeyDescriptor {
  uint32_t keyCode = 0;
  uint32_t carbonModifiers = 0;

  static constexpr uint32_t commandFlag = 1u << 8;
  static constexpr uint32_t shiftFlag = 1u << 9;
  static constexpr uint32_t optionFlag = 1u << 11;
  static constexpr uint32_t controlFlag = 1u << 12;
  static constexpr uint32_t cmdShiftFlag = commandFlag | shiftFlag;    // 768
  static constexpr uint32_t cmdOptionFlag = commandFlag | optionFlag;  // 2304

  friend bool operator==(const VornHotkeyDescriptor&, const VornHotkeyDescriptor&) = default;
};

void to_json(nlohmann::json& json, const VornHotkeyDescriptor& descriptor);
// Throws nlohmann::json::exception when a key is missing or not an unsigned
// 32-bit number.
void from_json(const nlohmann::json& json, VornHotkeyDescriptor& descriptor);

}  // namespace vorn

template <>
struct std::hash<vorn::VornHotkeyDescriptor> {
  size_t operator()(const vorn::VornHotkeyDescriptor& descriptor) const noexcept {
    return (static_cast<size_t>(descriptor.keyCode) << 32) ^ descriptor.carbonModifiers;
  }
};
