#include "VornKit/Utilities/LzfseDecoder.h"

namespace vorn::lzfse {

// No block kind is decoded yet, so every compressed pack counts as damaged
// and its plain twin is used.
std::optional<std::string> decompress(std::string_view /*compressed*/) { return std::nullopt; }

}  // namespace vorn::lzfse
