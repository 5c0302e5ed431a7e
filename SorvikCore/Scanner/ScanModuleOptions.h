#pragma once
// The user's settings for a disk scan, stored as one JSON object whose keys
// are the field names.

#include <nlohmann/json_fwd.hpp>

namespace sorvik {

struct ScanModuleOptions {
  // maxDirectFilesPerFolder is raised to at least 16.
  ScanModuleOptions(bool compactBuildFolders, bool includeVadUdara, bool includeExternalSystemCaches,
                    bool includeDuplicatesInBackground, int maxDirectFilesPerFolder);

  // What a new workspace starts from.
  static ScanModuleOptions workspaceDefault();

  bool compactBuildFolders;
  bool includeVadUdara;
  bool includeExternalSystemCaches;
  bool includeDuplicatesInBackground;
  int maxDirectFilesPerFolder;

  nlohmann::json encoded() const;
  // Requires all five keys with their types (std::invalid_argument
  // otherwise); other keys are ignored; the file cap is taken as stored.
  static ScanModuleOptions decode(const nlohmann::json& json);

  friend bool operator==(const ScanModuleOptions&, const ScanModuleOptions&) = default;
};

}  // namespace sorvik
