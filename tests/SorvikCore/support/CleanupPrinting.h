#pragma once
// How a cleanup's per-item failures appear in test failure messages.

#include "SorvikCore/Models/CleanupFailure.h"
#include "SorvikCore/Models/RemovedWithFolder.h"

#include <ostream>

namespace sorvik {

inline void PrintTo(const CleanupFailure& failure, std::ostream* out) {
  *out << "{" << failure.url << ": " << failure.reason << (failure.wasBlockedByGuard ? " (guard)" : "") << "}";
}

inline void PrintTo(const RemovedWithFolder& item, std::ostream* out) {
  *out << "{" << item.url << " with " << item.folderURL << "}";
}

}  // namespace sorvik
