#pragma once
// "%XX" escapes, as URLs and the Trash's ".trashinfo" files write bytes.

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// Decodes every "%XX" escape ("+" stays a plus sign); nothing when a "%" is
// not followed by two hexadecimal digits.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace vorn
