#pragma once
// What the kit reads of an application package: its information dictionary
// (version, build and name under "CFBundleShortVersionString",
// "CFBundleVersion", "CFBundleName", "CFBundleDisplayName") and its resources
// folder. The running program's bundle is made from the build's version and
// build number and the application context; tests build their own.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string_view>

namespace vorn {

struct VornBundle {
  nlohmann::json infoDictionary = nlohmann::json::object();
  std::optional<std::filesystem::path> resourcesDirectory;

  // The running application: the version and build number the program was
  // built with, its name (applicationName()) and its resources folder.
  static VornBundle main();

  // The value of an information key, when present.
  const nlohmann::json* infoValue(std::string_view key) const;

  // "<resources>/<name>.<extension>" when that file exists.
  std::optional<std::filesystem::path> pathForResource(std::string_view name,
                                                       std::string_view extension) const;
};

}  // namespace vorn
