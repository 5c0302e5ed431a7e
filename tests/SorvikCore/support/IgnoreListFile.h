#pragma once
// An ignore list written as a person (or another program) might have written
// it: each path stands in the file exactly as given, with none of the
// standardisation the store applies to what it adds itself.

#include "VornKit/Utilities/FileText.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace sorvik::testing {

inline void writeIgnoreListAsWritten(const std::filesystem::path& file, const std::vector<std::string>& paths) {
  nlohmann::json entries = nlohmann::json::array();
  for (const std::string& path : paths) {
    entries.push_back({{"addedAt", "2026-03-01T10:00:00Z"}, {"id", path}, {"label", "kept"}, {"path", path}});
  }
  vorn::writeFileAtomically(file, entries.dump(2));
}

}  // namespace sorvik::testing
