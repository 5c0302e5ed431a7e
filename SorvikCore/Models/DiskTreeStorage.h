#pragma once
// The arenas that one size tree reads, kept alive together. A tree pruned
// from another reads the other's arenas as well as its own small one, so
// both stay valid for as long as either is held. Immutable once made: any
// number of threads may hold and read it.

#include "SorvikCore/Models/DiskTreeArena.h"

#include <memory>
#include <span>
#include <vector>

namespace sorvik {

class DiskTreeStorage {
 public:
  using ArenaList = std::vector<std::shared_ptr<const DiskTreeArena>>;

  explicit DiskTreeStorage(ArenaList arenas) : arenas_(std::move(arenas)) {}

  // The arenas of `parts` (each once) and `own` after them.
  static std::shared_ptr<const DiskTreeStorage> joining(std::span<const DiskTreeStorage* const> parts,
                                                        std::shared_ptr<const DiskTreeArena> own);
  // The same with several arenas of its own (a tree pruned on many threads).
  static std::shared_ptr<const DiskTreeStorage> joining(std::span<const DiskTreeStorage* const> parts,
                                                        ArenaList own);

  const ArenaList& arenas() const { return arenas_; }
  // Bytes the arenas took from the system (of them, those mapped straight
  // from the kernel), and bytes they hold records and names in, shared
  // arenas included.
  size_t reservedBytes() const;
  size_t mappedBytes() const;
  size_t usedBytes() const;

 private:
  ArenaList arenas_;
};

}  // namespace sorvik
