#include "SorvikCore/Uninstaller/ApplicationProcessMatch.h"

#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>

namespace sorvik {

ApplicationProcessMatch::ApplicationProcessMatch(const std::string& location, InstalledAppKind kind,
                                                 const std::string& identifier)
    : location_(vorn::standardizedPath(location, {})),
      resolved_(location_.empty() ? std::string() : vorn::realPathOfExistingPart(location_)),
      kind_(kind),
      identifier_(identifier) {}

ApplicationProcessMatch::ApplicationProcessMatch(const InstalledAppInfo& app)
    : ApplicationProcessMatch(app.url, app.kind, app.bundleIdentifier) {}

bool ApplicationProcessMatch::isAtOrInside(const std::string& path) const {
  if (path.empty() || location_.empty() || location_ == "/") {
    return false;
  }
  return vorn::pathLiesUnder(path, location_) || vorn::pathLiesUnder(path, resolved_);
}

ApplicationProcessMatch::Role ApplicationProcessMatch::roleOf(const RunningPrograms::UserProcess& process) const {
  switch (kind_) {
    case InstalledAppKind::flatpak: {
      const std::string wanted = vorn::unicode::lowercased(vorn::unicode::trimmingWhitespace(identifier_));
      if (wanted.empty() || vorn::unicode::lowercased(process.flatpakApplication) != wanted) {
        return Role::none;
      }
      // The same application installed twice (the system's and the user's
      // installation) runs from one of them: the sandbox names which.
      return process.flatpakFiles.empty() || isAtOrInside(process.flatpakFiles) ? Role::application : Role::none;
    }
    case InstalledAppKind::appImage:
      if (!process.appImage.empty() && (process.appImage == location_ || process.appImage == resolved_)) {
        return Role::application;
      }
      return isAtOrInside(process.executable) ? Role::runtime : Role::none;
    case InstalledAppKind::appBundle:
    case InstalledAppKind::desktopEntry:
      break;
  }
  return isAtOrInside(process.executable) ? Role::application : Role::none;
}

bool ApplicationProcessMatch::anyRunning(const std::vector<RunningPrograms::UserProcess>& processes) const {
  return std::any_of(processes.begin(), processes.end(),
                     [this](const RunningPrograms::UserProcess& process) { return matches(process); });
}

}  // namespace sorvik
