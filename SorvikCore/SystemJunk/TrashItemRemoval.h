#pragma once
// Removes one item for good: a file or link by its name (a link as a link,
// its target untouched), a folder with everything inside it. The item's
// parent folder is opened once and judged again by the protected-path
// guard where it really lies; from there the walk goes by descriptors
// (openat with O_NOFOLLOW, unlinkat), never by resolving whole paths again,
// so a folder swapped for a link meanwhile cannot redirect it. Nothing on
// another volume is entered: a volume mounted inside keeps the item. Safe
// from any thread.

#include "SorvikCore/Safety/SIPProtectedPathGuard.h"

#include <optional>
#include <string>

namespace sorvik::TrashItemRemoval {

struct Failure {
  std::string reason;
  bool wasBlockedByGuard = false;
};

// Nothing when the item is gone; else why (the first problem met). What was
// removed before a failure stays removed.
std::optional<Failure> removeForGood(const std::string& path, const std::string& homeDirectory);
// The same with the guard prepared once for a run of many items.
std::optional<Failure> removeForGood(const std::string& path, const SIPProtectedPathGuard::PreparedGuard& guard);

}  // namespace sorvik::TrashItemRemoval
