#pragma once
// A quit request for a running application that waits for the user's
// confirmation: the application (where it lies, its kind and identifier,
// which decide again at confirmation which processes are its own) and the
// processes the request will end, as the user is shown them. Only those
// processes get the request, each checked again right before. Identified by
// a fresh random id, so that a dialog's answer reaches only the request it
// showed.

#include "SorvikCore/Uninstaller/ApplicationIdentity.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace sorvik {

struct QuitConfirmationRequest {
  struct Process {
    pid_t pid = 0;
    std::string name;  // its executable's file name, else its command name

    friend bool operator==(const Process&, const Process&) = default;
  };

  std::string id;  // a random UUID
  std::string appName;
  std::string appURL;
  InstalledAppKind appKind = InstalledAppKind::appBundle;
  std::string bundleIdentifier;
  std::vector<Process> processes;  // in the order they were found

  // With a new id.
  static QuitConfirmationRequest make(std::string appName, std::string appURL, InstalledAppKind appKind,
                                      std::string bundleIdentifier, std::vector<Process> processes);

  friend bool operator==(const QuitConfirmationRequest&, const QuitConfirmationRequest&) = default;
};

}  // namespace sorvik
