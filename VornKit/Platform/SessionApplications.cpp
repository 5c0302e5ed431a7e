/*
 * Finds, activates and starts desktop applications through the session bus and desktop entry
 * files. runningBusName() turns an application id into the name actually held on the bus, which
 * activate() can then take, while launchDesktopEntry() chooses between the bus and the entry's own
 * command. The functions keep no state.
 */
#include "VornKit/Platform/SessionApplications.h"

#include "VornKit/Platform/ApplicationLauncher.h"
#include "VornKit/Platform/DesktopEntry.h"
#include "VornKit/Platform/DesktopEntryFile.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/FileText.h"

#include <unistd.h>

namespace vorn::SessionApplications {

std::optional<std::string> runningBusName(std::string_view applicationId, SessionBusClient& bus) {
  const uid_t user = ::geteuid();
  // The name as given answers in one round trip; other spellings need the list.
  const std::string exact(applicationId);
  // An empty answer never equals the user, so an unowned name or a missing bus falls through to
  // the list.
  if (bus.unixUser(exact) == user) {
    return exact;
  }
  const std::string wanted = ascii::lowercased(applicationId);
  for (const auto& name : bus.listNames()) {
    if (name.size() == wanted.size() && ascii::lowercased(name) == wanted && bus.unixUser(name) == user) {
      return name;
    }
  }
  return std::nullopt;
}

// Passing false keeps the bus from starting an application that has stopped meanwhile.
bool activate(const std::string& busName, SessionBusClient& bus) { return bus.activateApplication(busName, false); }

bool launchDesktopEntry(const std::filesystem::path& entry, bool bringForward, SessionBusClient& bus) {
  std::error_code error;
  const auto contents = readWholeFile(entry, error, DesktopEntry::largestFileBytes);
  if (!contents) {
    return false;
  }
  const DesktopEntryFile file(*contents);
  if (!file.hasEntryGroup() || file.value("Type") != "Application" || file.value("Hidden") == "true") {
    return false;
  }
  if (file.value("DBusActivatable") == "true") {
    std::string applicationId = entry.filename().string();
    // "com.velmora.tindle.desktop" has 26 characters and loses 8, leaving "com.velmora.tindle".
    if (applicationId.ends_with(".desktop")) {
      applicationId.resize(applicationId.size() - std::string_view(".desktop").size());
    }
    return bringForward ? bus.activateApplication(applicationId, true) : bus.startService(applicationId);
  }
  return ApplicationLauncher::desktop()->openDesktopEntry(entry);
}

}  // namespace vorn::SessionApplications
