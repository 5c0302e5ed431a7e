#pragma once
// The desktop's applications as the suite sees them on Linux. An
// application runs while a process of this user holds its application id
// ("com.velmora.tindle") as a name on the session bus, and is brought
// forward through the desktop's application interface
// (org.freedesktop.Application). A stopped one is started from its desktop
// entry: by D-Bus activation when the entry says "DBusActivatable=true",
// else from its Exec line without a shell. Nothing here waits for an
// application to start. Thread-safe.

#include "VornKit/Platform/SessionBusClient.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::SessionApplications {

// The first name on the bus that equals `applicationId` ignoring ASCII case
// and whose owner runs as this process's effective user; nothing otherwise
// (and without a bus). A name held by another user's process never counts.
std::optional<std::string> runningBusName(std::string_view applicationId,
                                          SessionBusClient& bus = *SessionBusClient::shared());

// Asks the application holding `busName` to come forward; false when
// nothing could be sent.
bool activate(const std::string& busName, SessionBusClient& bus = *SessionBusClient::shared());

// Starts the application a desktop entry describes. A D-Bus activatable
// entry is started through the bus under its file's name without
// ".desktop" (brought forward when `bringForward`, else only started); any other
// entry runs its Exec line. False when the entry cannot be read, is hidden
// or no application, or nothing could be started.
bool launchDesktopEntry(const std::filesystem::path& entry, bool bringForward,
                        SessionBusClient& bus = *SessionBusClient::shared());

}  // namespace vorn::SessionApplications
