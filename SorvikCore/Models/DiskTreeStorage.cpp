/*
 * Builds the list of arenas a size tree keeps alive, and adds up their sizes. Both ways of joining
 * end in the overload that takes a list, which holds the arenas of the parts first and the tree's
 * own after them. The sums count an arena in full even when other storages hold it, so figures of
 * two storages can't simply be added.
 */
#include "SorvikCore/Models/DiskTreeStorage.h"

#include <algorithm>
#include <unordered_set>

namespace sorvik {

std::shared_ptr<const DiskTreeStorage> DiskTreeStorage::joining(std::span<const DiskTreeStorage* const> parts,
                                                                std::shared_ptr<const DiskTreeArena> own) {
  ArenaList owned;
  if (own) {
    owned.push_back(std::move(own));
  }
  return joining(parts, std::move(owned));
}

std::shared_ptr<const DiskTreeStorage> DiskTreeStorage::joining(std::span<const DiskTreeStorage* const> parts,
                                                                ArenaList own) {
  ArenaList arenas;
  if (parts.size() == 1) {
    // A single part is copied as it stands, without the sets that look for repeats.
    arenas = parts.front()->arenas_;
  } else {
    std::unordered_set<const DiskTreeStorage*> seenParts;
    std::unordered_set<const DiskTreeArena*> seenArenas;
    for (const DiskTreeStorage* part : parts) {
      if (!seenParts.insert(part).second) {
        continue;
      }
      for (const auto& arena : part->arenas_) {
        // Arenas are told apart by address and keep the order they were first met in: parts
        // holding A, B and B, C with an own D give A, B, C, D.
        if (seenArenas.insert(arena.get()).second) {
          arenas.push_back(arena);
        }
      }
    }
  }
  arenas.reserve(arenas.size() + own.size());
  for (auto& arena : own) {
    // Null entries are dropped here, since the sums below dereference each arena.
    if (arena) {
      arenas.push_back(std::move(arena));
    }
  }
  return std::make_shared<const DiskTreeStorage>(std::move(arenas));
}

size_t DiskTreeStorage::reservedBytes() const {
  size_t bytes = 0;
  for (const auto& arena : arenas_) {
    bytes += arena->reservedBytes();
  }
  return bytes;
}

size_t DiskTreeStorage::mappedBytes() const {
  size_t bytes = 0;
  for (const auto& arena : arenas_) {
    bytes += arena->mappedBytes();
  }
  return bytes;
}

size_t DiskTreeStorage::usedBytes() const {
  size_t bytes = 0;
  for (const auto& arena : arenas_) {
    bytes += arena->usedBytes();
  }
  return bytes;
}

}  // namespace sorvik
