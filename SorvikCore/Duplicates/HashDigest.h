#pragma once
// A SHA-256 kept as its 32 bytes rather than as its text: the duplicate
// search's buckets and the folder tree's groups hold one for each, tens of
// thousands on a large home.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

using HashDigest = std::array<uint8_t, 32>;

// The bytes of a SHA-256 written as 64 lower-case hexadecimal digits, as
// the finder writes it; nothing for any other text.
std::optional<HashDigest> digestOfHashText(std::string_view text);

// The 64 lower-case hexadecimal digits of `digest`.
std::string hashTextOf(const HashDigest& digest);

}  // namespace sorvik
