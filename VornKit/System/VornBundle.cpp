/*
 * Gives read access to an application's information entries and resource files, and makes the
 * running program's bundle afresh on each call to main, so callers get a copy of their own.
 */
#include "VornKit/System/VornBundle.h"

#include "VornKit/System/ApplicationContext.h"

#include <string>

namespace vorn {

VornBundle VornBundle::main() {
  VornBundle bundle;
  bundle.infoDictionary = {
      {"CFBundleShortVersionString", VORN_APP_VERSION},
      {"CFBundleVersion", VORN_APP_BUILD},
      {"CFBundleName", applicationName()},
  };
  bundle.resourcesDirectory = applicationResourcesDirectory();
  return bundle;
}

const nlohmann::json* VornBundle::infoValue(std::string_view key) const {
  if (!infoDictionary.is_object()) {
    return nullptr;
  }
  // The pointer returned leads into infoDictionary, so it must not be used after the bundle is
  // gone or the entry is removed.
  const auto found = infoDictionary.find(key);
  return found == infoDictionary.end() ? nullptr : &*found;
}

std::optional<std::filesystem::path> VornBundle::pathForResource(std::string_view name,
                                                                 std::string_view extension) const {
  if (!resourcesDirectory) {
    return std::nullopt;
  }
  auto file = *resourcesDirectory / (std::string(name) + "." + std::string(extension));
  std::error_code error;
  // With the error code given, a path that cannot be examined counts as absent instead of
  // throwing.
  if (!std::filesystem::is_regular_file(file, error)) {
    return std::nullopt;
  }
  return file;
}

}  // namespace vorn
