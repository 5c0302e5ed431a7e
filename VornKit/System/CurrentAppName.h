#pragma once
// The name the running application goes by towards other programs and
// services: the bundle's "CFBundleDisplayName", else its "CFBundleName"
// (text values only), else the process's name, each trimmed of white space
// and line breaks; the fallback when all are empty. Never fails.

#include "VornKit/System/VornBundle.h"

#include <string>
#include <string_view>

namespace vorn {

std::string resolvedCurrentAppName(const VornBundle& bundle, std::string_view fallback);

}  // namespace vorn
