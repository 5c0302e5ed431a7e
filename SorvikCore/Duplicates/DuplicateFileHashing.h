#pragma once
// The two hashing operations of the duplicate finder, on a descriptor opened
// once per file: the partial fingerprint (size, first and last 4 KiB) and
// the SHA-256 of the whole content, both through the kit's checksums. Each
// also reports the file's device and inode, read from the same descriptor.
// Anything that is not a regular file when opened, and every open or read
// error, gives nothing. Internal to SorvikCore/Duplicates; thread-safe.

#include "SorvikCore/Duplicates/DuplicateHashingWindow.h"

#include <optional>

namespace sorvik::duplicates_detail {

std::optional<HashedFile> partialFingerprintOf(const FileEntryMeta& file, size_t sampleBytes);
std::optional<HashedFile> fullHashOf(const FileEntryMeta& file, size_t chunkBytes);

// Whether the two files hold the same bytes, read side by side; nothing
// when either cannot be opened or read.
std::optional<bool> haveSameContent(const FileEntryMeta& file, const FileEntryMeta& other);

}  // namespace sorvik::duplicates_detail
