/*
 * Gathers tags from four environment variables in order of priority, passing each entry through
 * appendTag, which trims it, filters it and drops repeats, so a tag's first mention fixes its
 * rank.
 */
#include "VornKit/Platform/PreferredLanguages.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace vorn {
namespace {

void appendTag(std::vector<std::string>& tags, std::string_view entry) {
  // "de_DE.UTF-8" becomes "de_DE"; with neither mark present the search gives npos and substr
  // keeps the whole entry.
  entry = entry.substr(0, entry.find_first_of(".@"));
  if (entry.empty() || entry == "C" || entry == "POSIX") {
    return;
  }
  if (std::find(tags.begin(), tags.end(), entry) == tags.end()) {
    tags.emplace_back(entry);
  }
}

}  // namespace

std::vector<std::string> preferredLanguageTags() {
  std::vector<std::string> tags;
  if (const char* language = std::getenv("LANGUAGE"); language != nullptr) {
    std::string_view rest = language;
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      appendTag(tags, rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(name); value != nullptr) {
      appendTag(tags, value);
    }
  }
  return tags;
}

}  // namespace vorn
