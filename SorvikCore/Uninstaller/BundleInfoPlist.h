#pragma once
// The property list of an application bundle ("Contents/Info.plist"),
// read without marking it as accessed. Safe from any thread.

#include "SorvikCore/SystemJunk/PropertyList.h"

#include <optional>
#include <string>

namespace sorvik::BundleInfoPlist {

// "<bundle>/Contents/Info.plist".
std::string path(const std::string& bundlePath);

// The parsed list when it can be read, parses (binary or XML) and has a
// dictionary at its top; nothing otherwise.
std::optional<PropertyList> read(const std::string& bundlePath);

}  // namespace sorvik::BundleInfoPlist
