#pragma once
// Decompression of LZFSE streams (the open format of compressed language
// packs). A stream this decoder cannot decode counts as damaged: the caller
// falls back to the plain file.

#include <optional>
#include <string>
#include <string_view>

namespace vorn::lzfse {

// The decompressed bytes, or nothing when the stream is damaged or uses a
// block kind this build does not decode.
std::optional<std::string> decompress(std::string_view compressed);

}  // namespace vorn::lzfse
