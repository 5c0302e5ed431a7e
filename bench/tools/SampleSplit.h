#pragma once
// Naming what a set of stack samples agrees on (sorvik-app-journey's owner
// of a slow event, its innermost function, the function the thread was
// in): a name is given only when more than half of the samples carried it;
// otherwise "unattributed", followed by how the samples split, the largest
// share first ("unattributed: A 2, B 2, Qt or a library alone 2 of 6
// samples"). A name one sample in six carried says nothing of where an
// event's time went.

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::tools {

// `counts`: how many of the `samples` carried each name.
inline std::string agreedName(const std::map<std::string, int>& counts, size_t samples) {
  std::vector<std::pair<std::string, int>> split(counts.begin(), counts.end());
  std::stable_sort(split.begin(), split.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  const std::string ofAll = " of " + std::to_string(samples) + " samples";
  if (!split.empty() && static_cast<size_t>(split.front().second) * 2 > samples) {
    return split.front().first + " (" + std::to_string(split.front().second) + ofAll + ")";
  }
  std::string named = "unattributed:";
  for (size_t index = 0; index < split.size(); ++index) {
    named += (index == 0 ? " " : ", ") + split[index].first + " " + std::to_string(split[index].second);
  }
  return named + ofAll;
}

}  // namespace sorvik::tools
