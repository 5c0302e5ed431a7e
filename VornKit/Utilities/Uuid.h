#pragma once
// Random (version 4) UUIDs in their canonical upper-case text form,
// "8-4-4-4-12" hexadecimal digits. Safe from any thread.

#include <string>

namespace vorn::uuid {

std::string randomUppercase();

}  // namespace vorn::uuid
