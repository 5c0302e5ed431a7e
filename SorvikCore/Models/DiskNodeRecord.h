#pragma once
// How one node of a size tree is stored: a fixed 56-byte record. A folder's
// children are one contiguous run of records, in order; the name (and the
// rare extras: an id of its own, a path that is not the parent's path plus
// "/" plus the name) are bytes in the arena's text. Paths are not stored: a
// node's path is its parent's path joined with its name. Records never
// change once stored, so trees share runs of them freely across threads.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace sorvik {

struct DiskNodeRecord {
  enum Flag : uint32_t {
    directory = 1u << 0,
    hasDate = 1u << 1,
    hasCustomId = 1u << 2,    // the text holds an id after the name
    hasOwnPath = 1u << 3,     // the text holds the path after the name (and id)
    foreignBelow = 1u << 4,   // some node below has a path of its own
    pendingName = 1u << 5,    // the name still lies in the builder's caller's memory
    unreadable = 1u << 6,     // a folder not read whole: its totals and children hold only what could be
    linkedFileBelow = 1u << 7,  // a file of several names (hard links): this one, or one in the folder or below
  };
  static constexpr uint32_t flagBits = 8;
  static constexpr uint32_t maxChildCount = (1u << (32 - flagBits)) - 1;

  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  int64_t fileCount = 0;
  int64_t modificationTicks = 0;  // the date's ticks when hasDate is set
  const DiskNodeRecord* children = nullptr;
  const char* text = nullptr;
  uint32_t nameLength = 0;
  uint32_t packed = 0;  // child count above the flag bits

  bool has(Flag flag) const { return (packed & flag) != 0; }
  void set(Flag flag, bool on) { packed = on ? (packed | flag) : (packed & ~static_cast<uint32_t>(flag)); }
  uint32_t childCount() const { return packed >> flagBits; }
  void setChildren(const DiskNodeRecord* first, uint32_t count) {
    children = first;
    packed = (count << flagBits) | (packed & ((1u << flagBits) - 1));
  }
  bool isDirectory() const { return has(directory); }
  // What the node takes on its disk, and removing it frees: its allocated
  // size (see SizeOrdering.h).
  int64_t effectiveSize() const { return allocatedSize; }

  std::string_view name() const { return {text, nameLength}; }
  // The extras after the name: a 32-bit length, then the bytes.
  std::optional<std::string_view> customId() const {
    return has(hasCustomId) ? std::optional(extraAt(nameLength)) : std::nullopt;
  }
  std::optional<std::string_view> ownPath() const {
    if (!has(hasOwnPath)) {
      return std::nullopt;
    }
    size_t offset = nameLength;
    if (has(hasCustomId)) {
      offset += sizeof(uint32_t) + extraAt(offset).size();
    }
    return extraAt(offset);
  }

 private:
  std::string_view extraAt(size_t offset) const {
    uint32_t length = 0;
    std::memcpy(&length, text + offset, sizeof length);
    return {text + offset + sizeof length, length};
  }
};

static_assert(sizeof(DiskNodeRecord) == 56);

}  // namespace sorvik
