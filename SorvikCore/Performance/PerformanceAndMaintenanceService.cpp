/*
 * Binds the performance service to the machine it runs on and runs its audit. forHome fills an
 * environment of callbacks, folders and identities for one home folder, and the service then takes
 * its readings through that environment, so a replaced callback changes what the service sees. An
 * audit samples memory on the calling thread, then lets two workers gather startup items and
 * snapshots, each on a copy of the service, and joins both before it builds the report. The
 * workers share no mutable state with the caller.
 */
#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"

#include "SorvikCore/Performance/BtrfsSnapshots.h"
#include "SorvikCore/Performance/LinuxMemoryReadings.h"
#include "SorvikCore/Performance/MemoryReadings.h"
#include "SorvikCore/Platform/DpkgDatabase.h"
#include "SorvikCore/Protection/CodeSignatureInspector.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornToolStop.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <thread>

namespace sorvik {
namespace {

// The processor count raised to at least 2 and cut to at most 8.
int64_t clampedProcessorCount() {
  // hardware_concurrency may answer 0 when the count is unknown, which becomes 2 here; 16 becomes
  // 8.
  return std::clamp<int64_t>(std::thread::hardware_concurrency(), 2, 8);
}

// Splits the variable at its colons, in order. An unset variable reads as an empty list and gives
// no names.
std::vector<std::string> currentDesktopNames() {
  std::vector<std::string> names;
  const char* variable = ::getenv("XDG_CURRENT_DESKTOP");
  const std::string_view list = variable != nullptr ? variable : "";
  size_t start = 0;
  while (start < list.size()) {
    // Without a further colon, find gives npos, which is cut to the list's size so that the last
    // name is kept. For "ubuntu:GNOME" the pieces are 0 to 6 and 7 to 12; start then becomes 13
    // and the loop ends.
    const size_t end = std::min(list.find(':', start), list.size());
    // An empty piece, as between the colons of "a::b", is no name.
    if (end > start) {
      names.emplace_back(list.substr(start, end - start));
    }
    start = end + 1;
  }
  return names;
}

}  // namespace

PerformanceEnvironment PerformanceEnvironment::forHome(const std::string& homeDirectory) {
  const std::string home = vorn::standardizedPath(homeDirectory);
  // Both sides are standardised, so another spelling of the same folder still counts as the
  // current user's home.
  const bool isCurrentUser = home == vorn::standardizedPath(vorn::homeDirectory().string());
  PerformanceEnvironment environment;
  environment.locateTool = [](std::string_view name) { return vorn::VornBinaryLocator::locate(name); };
  environment.inspectSignature = [](const std::string& path) { return CodeSignatureInspector::inspect(path); };
  environment.sampleMemory = [] { return PerformanceAndMaintenanceService::currentMemoryTelemetry(); };
  environment.listSnapshots = [] { return BtrfsSnapshots::snapshotItems(BtrfsSnapshots::subvolumes("/")); };
  // The home path is captured by value because the callback outlives this call.
  environment.emptyTrash = [home] { return SystemJunkScanner(home, clampedProcessorCount()).emptyUserTrash(); };
  environment.packageConffiles = [] {
    std::error_code error;
    // An unreadable package status gives an empty set; no unit or autostart entry is then marked
    // as the system's own.
    const auto status = vorn::readWholeFile(DpkgDatabase::adminDirectory("/") + "/status", error);
    return status ? DpkgDatabase::parseConffiles(*status) : std::set<std::string>{};
  };
  if (isCurrentUser) {
    environment.startupLocations = StartupItemLocations::linuxDesktop();
    environment.dataHome = vorn::standardizedPath(vorn::dataHomeDirectory().string());
    environment.cacheHome = vorn::standardizedPath(vorn::cacheHomeDirectory().string());
  } else {
    // This process's XDG variables describe its own user, so for another home the conventional
    // folders below that home are used instead.
    environment.startupLocations =
        StartupItemLocations::linuxDesktop(vorn::appendingPathComponent(home, ".config"), {"/etc/xdg"});
    environment.dataHome = vorn::appendingPathComponent(home, ".local/share");
    environment.cacheHome = vorn::appendingPathComponent(home, ".cache");
  }
  environment.currentDesktops = currentDesktopNames();
  // The suite's memory application answers to the user whose session it runs in.
  environment.memorySibling = isCurrentUser ? suiteMemoryOffloadSibling() : absentMemoryOffloadSibling();
  // This is the user running the process, even when the home folder belongs to someone else.
  environment.userID = ::getuid();
  return environment;
}

PerformanceAndMaintenanceService::PerformanceAndMaintenanceService(const std::string& homeDirectory)
    : PerformanceAndMaintenanceService(homeDirectory, PerformanceEnvironment::forHome(homeDirectory)) {}

PerformanceAndMaintenanceService::PerformanceAndMaintenanceService(const std::string& homeDirectory,
                                                                   PerformanceEnvironment environment)
    : homeDirectory_(vorn::standardizedPath(homeDirectory)), environment_(std::move(environment)) {}

MemoryTelemetrySnapshot PerformanceAndMaintenanceService::currentMemoryTelemetry() {
  return memorySnapshot(LinuxMemoryReadings::read(), std::chrono::system_clock::now());
}

PerformanceAuditReport PerformanceAndMaintenanceService::auditPerformance(bool includeGlobalLaunchItems) const {
  // Sampled before the workers start, so the reading does not include what they use.
  const MemoryTelemetrySnapshot memory = environment_.sampleMemory();
  // Both block on files and tools: each gets a thread of its own, on a copy
  // of the service.
  auto agents = vorn::toolStop::async([service = *this, includeGlobalLaunchItems] {
    return service.scanStartupAgents(includeGlobalLaunchItems);
  });
  auto snapshots = vorn::toolStop::async([service = *this] { return service.listLocalAPFSSnapshots(); });
  // Both jobs are already under way, so the wait is about that of the slower one, not the sum.
  std::vector<StartupAgentItem> startupAgents = agents.get();
  std::vector<APFSSnapshotItem> localSnapshots = snapshots.get();
  // The report's time is taken after both jobs have ended and can be later than the memory
  // sample's own time.
  return PerformanceAuditReport{memory, std::move(startupAgents), std::move(localSnapshots),
                                std::chrono::system_clock::now()};
}

std::vector<APFSSnapshotItem> PerformanceAndMaintenanceService::listLocalAPFSSnapshots() const {
  return environment_.listSnapshots();
}

}  // namespace sorvik
