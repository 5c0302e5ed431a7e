#pragma once
// The FSE-coded blocks of an LZFSE stream, "bvx2" (packed header) and "bvx1"
// (plain header): literal bytes and (literal count, match length, distance)
// triples, each coded with finite-state entropy tables and read back to
// front, then replayed as LZ77 copies. Used by lzfse::decompress; stateless.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::lzfse {

// Decodes the FSE block at the start of `block` (which begins with its magic)
// and appends its bytes to `output`; its matches may reach into bytes earlier
// blocks appended. The block must fit in `outputLimit` bytes of output in
// all. Gives the number of bytes of `block` the block took, or nothing when
// it is damaged; `output` then holds partial bytes the caller discards.
std::optional<size_t> decodeFseBlock(std::string_view block, std::string& output, size_t outputLimit);

}  // namespace vorn::lzfse
