/*
 * Carves records and text out of blocks by moving two pointers toward each other: low_ climbs as
 * records are taken, high_ sinks as text is taken, and addBlock opens a new block when a request
 * does not fit between them. The gap left in the earlier block is not used again. Large blocks are
 * mapped from the kernel, the others come from malloc, and each carries a deleter that knows how
 * to release it. storeRun and storeNodeText use these allocators to copy child runs and node text.
 */
#include "SorvikCore/Models/DiskTreeArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace sorvik {

namespace {

// A block of whole huge pages, aligned to one, straight from the kernel: a
// large tree then costs one page fault per 2 MiB instead of one per 4 KiB,
// and a tree let go returns its memory at once. Nothing when the kernel
// refuses the mapping.
std::byte* mapHugePageBlock(size_t bytes) {
  const size_t page = DiskTreeArena::largestBlockBytes;
  // One page more than asked is mapped, so that an aligned stretch of the full length lies inside.
  // If the mapping starts at 3 MiB, aligned is 4 MiB, and 1 MiB is cut off at each end.
  void* mapped = ::mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    return nullptr;
  }
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + page - 1) / page * page;
  if (aligned > start) {
    ::munmap(mapped, aligned - start);
  }
  if (const uintptr_t tail = start + bytes + page - (aligned + bytes); tail > 0) {
    ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  }
  ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);  // a hint only
  return reinterpret_cast<std::byte*>(aligned);
}

}  // namespace

void DiskTreeArena::BlockRelease::operator()(std::byte* block) const {
  if (mappedBytes > 0) {
    ::munmap(block, mappedBytes);
  } else {
    std::free(block);
  }
}

void DiskTreeArena::addBlock(size_t atLeast) {
  size_t bytes = std::max(atLeast, nextBlockBytes_);
  std::byte* memory = nullptr;
  size_t mappedBytes = 0;
  if (bytes >= largestBlockBytes) {
    // Rounded up to whole huge pages: 5 MiB becomes 6 MiB. When the mapping fails, mappedBytes
    // stays 0 and malloc supplies the rounded size instead.
    bytes = (bytes + largestBlockBytes - 1) / largestBlockBytes * largestBlockBytes;
    memory = mapHugePageBlock(bytes);
    mappedBytes = memory != nullptr ? bytes : 0;
  }
  if (memory == nullptr) {
    memory = static_cast<std::byte*>(std::malloc(bytes));
  }
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  blocks_.emplace_back(memory, BlockRelease{mappedBytes});
  low_ = blocks_.back().get();
  high_ = low_ + bytes;
  reservedBytes_ += bytes;
  mappedBytes_ += mappedBytes;
  // A tiny exact first block does not hold growth down: after 100 bytes the next block is 4096,
  // after 3000 it is 6000.
  nextBlockBytes_ = std::min(largestBlockBytes, std::max<size_t>(4096, bytes * 2));
}

std::span<DiskNodeRecord> DiskTreeArena::reserveRecords(size_t count) {
  if (count == 0) {
    return {};
  }
  const size_t bytes = recordBytes(count);
  if (low_ == nullptr || static_cast<size_t>(high_ - low_) < bytes) {
    addBlock(bytes);
  }
  // low_ moves by whole records from the block's start, so records stay aligned whatever lengths
  // of text were taken from the other end.
  auto* first = reinterpret_cast<DiskNodeRecord*>(low_);
  low_ += bytes;
  usedBytes_ += bytes;
  return {first, count};
}

void DiskTreeArena::giveBackRecords(size_t count) {
  const size_t bytes = recordBytes(count);
  low_ -= bytes;
  usedBytes_ -= bytes;
  if (blocks_.empty()) {
    return;
  }
  std::byte* const block = blocks_.back().get();
  size_t& mapped = blocks_.back().get_deleter().mappedBytes;
  // Only while no text lies at the block's end.
  if (mapped == 0 || high_ != block + mapped) {
    return;
  }
  const size_t page = largestBlockBytes;
  // At least one page is kept, even when no record is left. With 6 MiB mapped and low_ 2.5 MiB in,
  // kept is 4 MiB and the last 2 MiB go back.
  const size_t kept = std::max(page, (static_cast<size_t>(low_ - block) + page - 1) / page * page);
  if (kept < mapped) {
    ::munmap(block + kept, mapped - kept);
    reservedBytes_ -= mapped - kept;
    mappedBytes_ -= mapped - kept;
    mapped = kept;
    high_ = block + kept;
  }
}

std::span<DiskNodeRecord> DiskTreeArena::allocateRecords(size_t count) {
  const std::span<DiskNodeRecord> room = reserveRecords(count);
  std::uninitialized_default_construct_n(room.data(), room.size());
  return room;
}

char* DiskTreeArena::allocateText(size_t bytes) {
  static char nothing = 0;
  // Empty text gets a real address outside the blocks, so the caller does not receive null and no
  // block is opened for it.
  if (bytes == 0) {
    return &nothing;
  }
  if (low_ == nullptr || static_cast<size_t>(high_ - low_) < bytes) {
    addBlock(bytes);
  }
  high_ -= bytes;
  usedBytes_ += bytes;
  return reinterpret_cast<char*>(high_);
}

const char* DiskTreeArena::storeText(std::string_view text) {
  char* stored = allocateText(text.size());
  if (!text.empty()) {
    std::memcpy(stored, text.data(), text.size());
  }
  return stored;
}

const DiskNodeRecord* DiskTreeArena::storeRun(std::span<const DiskNodeRecord> records) {
  const std::span<DiskNodeRecord> run = allocateRecords(records.size());
  std::copy(records.begin(), records.end(), run.begin());
  // The copy is shallow: a folder's record keeps pointing at its own children's run. Clearing the
  // flag keeps a later storeRun from copying the name again.
  for (DiskNodeRecord& record : run) {
    if (record.has(DiskNodeRecord::pendingName)) {
      record.text = storeText(record.name());
      record.set(DiskNodeRecord::pendingName, false);
    }
  }
  return run.data();
}

void DiskTreeArena::storeNodeText(DiskNodeRecord& record, std::string_view name,
                                  std::optional<std::string_view> customId, std::optional<std::string_view> ownPath) {
  const auto extraBytes = [](const std::optional<std::string_view>& extra) {
    return extra ? sizeof(uint32_t) + extra->size() : 0;
  };
  // One stretch holds the name, then a four-byte length and the bytes of each extra given. A name
  // of 4 bytes and a path of 9 take 4 + 4 + 9 = 17.
  char* text = allocateText(name.size() + extraBytes(customId) + extraBytes(ownPath));
  char* cursor = text;
  const auto put = [&](std::string_view bytes) {
    if (!bytes.empty()) {
      std::memcpy(cursor, bytes.data(), bytes.size());
    }
    cursor += bytes.size();
  };
  const auto putExtra = [&](std::string_view bytes) {
    const auto length = static_cast<uint32_t>(bytes.size());
    std::memcpy(cursor, &length, sizeof length);
    cursor += sizeof length;
    put(bytes);
  };
  put(name);
  if (customId) {
    putExtra(*customId);
  }
  if (ownPath) {
    putExtra(*ownPath);
  }
  record.text = text;
  record.nameLength = static_cast<uint32_t>(name.size());
  record.set(DiskNodeRecord::hasCustomId, customId.has_value());
  record.set(DiskNodeRecord::hasOwnPath, ownPath.has_value());
  record.set(DiskNodeRecord::pendingName, false);
}

}  // namespace sorvik
