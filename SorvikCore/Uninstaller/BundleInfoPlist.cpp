/*
 * Finds an application bundle's property list, reads it through QuietFileReader and parses it,
 * turning every failure along the way into an empty result.
 */
#include "SorvikCore/Uninstaller/BundleInfoPlist.h"

#include "SorvikCore/Uninstaller/QuietFileReader.h"
#include "VornKit/Utilities/PathText.h"

namespace sorvik::BundleInfoPlist {

std::string path(const std::string& bundlePath) {
  return vorn::appendingPathComponent(bundlePath, "Contents/Info.plist");
}

std::optional<PropertyList> read(const std::string& bundlePath) {
  const std::optional<std::string> bytes = QuietFileReader::readSmallFile(path(bundlePath));
  if (!bytes) {
    return std::nullopt;
  }
  std::optional<PropertyList> list = PropertyList::parse(*bytes);
  // Callers may look up keys at once, without checking the top-level type.
  if (!list || !list->isDictionary()) {
    return std::nullopt;
  }
  return list;
}

}  // namespace sorvik::BundleInfoPlist
