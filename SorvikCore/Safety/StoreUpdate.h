#pragma once
// What a change to one of the small JSON stores gives back: the value after
// the change as the store computed it, and whether it reached the disk. When
// `writeError` is set the file still holds what it held before. When the old
// file could not be read completely a copy of it was kept, at
// `damagedFileMovedTo`, so that nothing in it is lost. `reason()` words a
// refusal for the user, naming the files it concerns where they are known.

#include "SorvikCore/Safety/StoreFileError.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace sorvik {

template <typename Value>
struct StoreUpdate {
  Value value;
  std::error_code writeError;
  std::optional<std::filesystem::path> damagedFileMovedTo;
  std::optional<StoreFileRefusal> refusal = std::nullopt;

  bool saved() const { return !writeError; }
  // Why it was not saved, in the interface language.
  std::string reason() const { return refusalReason(writeError, refusal); }
};

}  // namespace sorvik
