#pragma once
// What a change to one of the small JSON stores gives back: the value after
// the change as the store computed it, and whether it reached the disk. When
// `writeError` is set the file still holds what it held before. When the old
// file could not be read completely a copy of it was kept, at
// `damagedFileMovedTo`, so that nothing in it is lost.

#include <filesystem>
#include <optional>
#include <system_error>

namespace sorvik {

template <typename Value>
struct StoreUpdate {
  Value value;
  std::error_code writeError;
  std::optional<std::filesystem::path> damagedFileMovedTo;

  bool saved() const { return !writeError; }
};

}  // namespace sorvik
