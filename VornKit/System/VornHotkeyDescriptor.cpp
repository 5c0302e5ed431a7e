/*
 * Converts a shortcut to and from its JSON object, checking both numbers before the descriptor is
 * assigned, so a failed read leaves it unchanged.
 */
#include "VornKit/System/VornHotkeyDescriptor.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <string>

namespace vorn {

void to_json(nlohmann::json& json, const VornHotkeyDescriptor& descriptor) {
  json = {{"keyCode", descriptor.keyCode}, {"carbonModifiers", descriptor.carbonModifiers}};
}

void from_json(const nlohmann::json& json, VornHotkeyDescriptor& descriptor) {
  const auto read = [&](const char* key) {
    const auto& value = json.at(key);
    // The value is compared at 64 bits before it is narrowed: 4294967296 would otherwise become 0.
    // Negative numbers, fractions and text fail the first test.
    if (!value.is_number_unsigned() || value.get<uint64_t>() > std::numeric_limits<uint32_t>::max()) {
      throw nlohmann::json::type_error::create(302, std::string(key) + " is not an unsigned 32-bit number",
                                               &json);
    }
    return value.get<uint32_t>();
  };
  descriptor = VornHotkeyDescriptor{read("keyCode"), read("carbonModifiers")};
}

}  // namespace vorn
