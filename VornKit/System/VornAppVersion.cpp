/*
 * Turns two entries of a bundle's information dictionary into a version value, where infoText
 * chooses the fallback for each entry on its own, so the version may come from the bundle while
 * the build number comes from the caller.
 */
#include "VornKit/System/VornAppVersion.h"

#include "VornKit/Utilities/UnicodeText.h"

namespace vorn {
namespace {

std::string infoText(const VornBundle& bundle, std::string_view key, std::string_view fallback) {
  const nlohmann::json* value = bundle.infoValue(key);
  if (value == nullptr || !value->is_string()) {
    return std::string(fallback);
  }
  // get_ref throws for a value that is not text, so the check above must come first. Blankness is
  // judged after trimming: " 1.1.2 " gives "1.1.2", "  " the fallback.
  const auto trimmed = unicode::trimmingWhitespace(value->get_ref<const std::string&>());
  return trimmed.empty() ? std::string(fallback) : std::string(trimmed);
}

}  // namespace

VornAppVersion VornAppVersion::current(const VornBundle& bundle, std::string_view fallbackVersion,
                                       std::string_view fallbackBuild) {
  return VornAppVersion{infoText(bundle, "CFBundleShortVersionString", fallbackVersion),
                        infoText(bundle, "CFBundleVersion", fallbackBuild)};
}

std::string VornAppVersion::tag() const { return "v" + shortVersion; }

std::string VornAppVersion::detailedDisplay() const {
  return "v" + shortVersion + " (" + buildNumber + ")";
}

std::optional<VornSemVer> VornAppVersion::semVer() const { return VornSemVer::parsing(shortVersion); }

}  // namespace vorn
