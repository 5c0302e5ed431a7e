#include "SorvikCore/Models/ShredOutcome.h"

#include <string_view>
#include <unordered_set>

namespace sorvik {

int64_t ShredOutcome::itemsLeft() const {
  // Every folder above a failure's path, as far as the paths go.
  std::unordered_set<std::string_view> holders;
  for (const CleanupFailure& failure : failures) {
    const std::string_view path(failure.url);
    for (size_t slash = path.find('/', 1); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
      holders.insert(path.substr(0, slash));
    }
  }
  int64_t left = 0;
  for (const CleanupFailure& failure : failures) {
    if (!holders.contains(failure.url)) {
      ++left;
    }
  }
  return left;
}

}  // namespace sorvik
