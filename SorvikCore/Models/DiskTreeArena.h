#pragma once
// Append-only memory for the records and names of size trees. Records fill
// each block from its start, text from its end, so neither wastes room on
// the other's alignment; blocks grow geometrically to 2 MiB, from which on
// they are whole huge pages mapped from the kernel.
// Nothing stored is ever moved or freed before the arena dies. One thread
// appends at a time; once the arena is shared (as const) any number of
// threads may read what it holds.

#include "SorvikCore/Models/DiskNodeRecord.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace sorvik {

class DiskTreeArena {
 public:
  DiskTreeArena() = default;
  // For a tree whose size is known: the first block holds exactly `bytes`.
  explicit DiskTreeArena(size_t bytes) : nextBlockBytes_(bytes) {}
  DiskTreeArena(DiskTreeArena&&) noexcept = default;
  DiskTreeArena& operator=(DiskTreeArena&&) noexcept = default;
  DiskTreeArena(const DiskTreeArena&) = delete;
  DiskTreeArena& operator=(const DiskTreeArena&) = delete;

  // Room for `count` records, one after the other.
  std::span<DiskNodeRecord> allocateRecords(size_t count);
  // The same room left untouched, for the caller to make the records in
  // (by copying them there), on other threads too before the arena is
  // shared: the pages are first touched by the threads that fill them.
  std::span<DiskNodeRecord> reserveRecords(size_t count);
  // The last `count` records reserved, not made after all: room for later
  // records again. A block mapped from the kernel gives its whole pages
  // past that room back (room reserved generously costs nothing then).
  void giveBackRecords(size_t count);
  // A copy of `text` that lives as long as the arena.
  const char* storeText(std::string_view text);
  // Room for `bytes` of text.
  char* allocateText(size_t bytes);

  // A copy of `records` as one run; a name still pending (in the caller's
  // memory) is copied into the arena on the way.
  const DiskNodeRecord* storeRun(std::span<const DiskNodeRecord> records);
  // A node's text: its name, then an id and a path of its own when given.
  // Sets the record's text, name length and the two flags.
  void storeNodeText(DiskNodeRecord& record, std::string_view name, std::optional<std::string_view> customId,
                     std::optional<std::string_view> ownPath);

  // Bytes taken from the system (of them, those mapped straight from the
  // kernel rather than from malloc's heap), and bytes handed out.
  size_t reservedBytes() const { return reservedBytes_; }
  size_t mappedBytes() const { return mappedBytes_; }
  size_t usedBytes() const { return usedBytes_; }

  // The room a run of `count` records takes.
  static constexpr size_t recordBytes(size_t count) { return count * sizeof(DiskNodeRecord); }

  static constexpr size_t largestBlockBytes = size_t{2} << 20;

 private:
  void addBlock(size_t atLeast);

  struct BlockRelease {
    size_t mappedBytes = 0;  // a block mapped whole from the kernel, else malloc's
    void operator()(std::byte* block) const;
  };
  std::vector<std::unique_ptr<std::byte, BlockRelease>> blocks_;
  std::byte* low_ = nullptr;   // next free record byte
  std::byte* high_ = nullptr;  // one past the last free text byte
  size_t nextBlockBytes_ = 4096;
  size_t reservedBytes_ = 0;
  size_t mappedBytes_ = 0;
  size_t usedBytes_ = 0;
};

}  // namespace sorvik
