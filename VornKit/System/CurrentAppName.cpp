/*
 * Tries the name sources in order and returns the first that still has text after trimming, so a
 * blank entry falls through to the next.
 */
#include "VornKit/System/CurrentAppName.h"

#include "VornKit/Utilities/UnicodeText.h"

#include <errno.h>

#include <string>

namespace vorn {

std::string resolvedCurrentAppName(const VornBundle& bundle, std::string_view fallback) {
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
    if (const auto* value = bundle.infoValue(key); value != nullptr && value->is_string()) {
      const auto trimmed = unicode::trimmingWhitespace(value->get_ref<const std::string&>());
      if (!trimmed.empty()) {
        return std::string(trimmed);
      }
    }
  }
  // Read straight from the C library, so setApplicationName has no effect here.
  const auto processName = unicode::trimmingWhitespace(program_invocation_short_name);
  if (!processName.empty()) {
    return std::string(processName);
  }
  return std::string(fallback);
}

}  // namespace vorn
