#pragma once
// Decompression of LZFSE streams (the open format of compressed language
// packs). A stream is a series of blocks, each opened by a four-byte magic:
// "bvx-" (stored bytes), "bvxn" (LZVN), "bvx1"/"bvx2" (FSE-coded LZ) and
// "bvx$" (end of stream); this decoder reads them all. Damaged input of any
// kind (a truncated block, a table or count that does not add up, a match
// before the start) is reported, never read past its end; the caller then
// falls back to the plain file. Stateless; safe from any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::lzfse {

// Streams that would decode to more than this are refused as damaged: a
// language pack is a few hundred kilobytes, and a small forged stream must
// not make the decoder (and the JSON parser after it) take hundreds of
// megabytes and seconds on the first text lookup.
inline constexpr size_t maximumDecodedSize = 16 * 1024 * 1024;

// The decompressed bytes, or nothing when the stream is damaged.
std::optional<std::string> decompress(std::string_view compressed);

}  // namespace vorn::lzfse
