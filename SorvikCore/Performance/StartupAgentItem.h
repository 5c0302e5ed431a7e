#pragma once
// One item that starts a program at login or boot: a systemd unit or an XDG
// autostart entry here, a launchd property list in the format that the
// launch-item parser also reads. Its identity is the standardised path of
// its file. A plain value.

#include "SorvikCore/Performance/StartupItemScope.h"
#include "SorvikCore/Protection/CodeSignatureStatus.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace sorvik {

struct StartupAgentItem {
  // Standardises `plistURL` ("." and ".." resolved) and makes its path the id.
  StartupAgentItem(std::string label, std::string_view plistURL, std::string executablePath, StartupItemScope scope,
                   bool runAtLoad, bool keepAlive, bool isDisabled, CodeSignatureStatus signatureStatus,
                   bool isAppleSystem);

  std::string id;
  std::string label;           // the job's name
  std::string plistURL;        // the item's file, standardised
  std::string executablePath;  // the program it starts; empty when it names none
  StartupItemScope scope;
  bool runAtLoad = false;  // starts when loaded (at login or boot)
  bool keepAlive = false;  // restarted when it ends
  bool isDisabled = false;
  CodeSignatureStatus signatureStatus;
  bool isAppleSystem = false;  // one of the operating system's own jobs

  // Only the user's own items that are not the system's may be switched.
  bool canToggleInUserSession() const;

  friend bool operator==(const StartupAgentItem&, const StartupAgentItem&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::StartupAgentItem> {
  size_t operator()(const sorvik::StartupAgentItem& item) const noexcept;
};
