/*
 * Builds the scan settings and carries them to and from JSON. encoded and decode share their key
 * names, so a key renamed in one must be renamed in the other, and settings stored under the old
 * name would then fail to decode. decode is strict: a missing key or a wrong type throws rather
 * than falling back to a default.
 */
#include "SorvikCore/Scanner/ScanModuleOptions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace sorvik {
namespace {

// The reference points into `json` and is valid only as long as that lives. A key holding null
// counts as present and fails at the type check instead.
const nlohmann::json& requiredField(const nlohmann::json& json, const char* key) {
  if (!json.is_object() || !json.contains(key)) {
    throw std::invalid_argument(std::string("scan options: missing \"") + key + "\"");
  }
  return json.at(key);
}

bool requiredBool(const nlohmann::json& json, const char* key) {
  const nlohmann::json& value = requiredField(json, key);
  if (!value.is_boolean()) {
    throw std::invalid_argument(std::string("scan options: \"") + key + "\" is not a boolean");
  }
  return value.get<bool>();
}

}  // namespace

ScanModuleOptions::ScanModuleOptions(bool compactBuildFolders, bool includeVadUdara,
                                     bool includeExternalSystemCaches, bool includeDuplicatesInBackground,
                                     int maxDirectFilesPerFolder)
    : compactBuildFolders(compactBuildFolders),
      includeVadUdara(includeVadUdara),
      includeExternalSystemCaches(includeExternalSystemCaches),
      includeDuplicatesInBackground(includeDuplicatesInBackground),
      maxDirectFilesPerFolder(std::max(16, maxDirectFilesPerFolder)) {}

ScanModuleOptions ScanModuleOptions::workspaceDefault() { return {true, true, false, true, 64}; }

nlohmann::json ScanModuleOptions::encoded() const {
  return {{"compactBuildFolders", compactBuildFolders},
          {"includeVadUdara", includeVadUdara},
          {"includeExternalSystemCaches", includeExternalSystemCaches},
          {"includeDuplicatesInBackground", includeDuplicatesInBackground},
          {"maxDirectFilesPerFolder", maxDirectFilesPerFolder}};
}

ScanModuleOptions ScanModuleOptions::decode(const nlohmann::json& json) {
  const nlohmann::json& cap = requiredField(json, "maxDirectFilesPerFolder");
  if (!cap.is_number_integer()) {
    throw std::invalid_argument("scan options: \"maxDirectFilesPerFolder\" is not an integer");
  }
  // The value is checked in the type it is stored in, before it is narrowed to int. An unsigned
  // 18446744073709551615 read as int64_t would turn into -1 and pass; compared as unsigned with
  // 2147483647 it is refused.
  const bool fits = cap.is_number_unsigned()
                        ? cap.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                        : cap.get<int64_t>() >= std::numeric_limits<int>::min() &&
                              cap.get<int64_t>() <= std::numeric_limits<int>::max();
  if (!fits) {
    throw std::invalid_argument("scan options: \"maxDirectFilesPerFolder\" is out of range");
  }
  ScanModuleOptions options(requiredBool(json, "compactBuildFolders"), requiredBool(json, "includeVadUdara"),
                            requiredBool(json, "includeExternalSystemCaches"),
                            requiredBool(json, "includeDuplicatesInBackground"), 16);
  // Set after construction because the constructor would raise it: a stored 8 stays 8 instead of
  // becoming 16.
  options.maxDirectFilesPerFolder = cap.get<int>();
  return options;
}

}  // namespace sorvik
