// The real engines of a smart-care run on this machine.

#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"
#include "SorvikCore/Protection/SecurityAndPrivacyScanner.h"
#include "SorvikCore/Scanner/VolumeTelemetryService.h"
#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "SorvikCore/SystemJunk/RunningPrograms.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/Uninstaller/AppLocationProfile.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "SorvikCore/VadUdara/DevArtifactDetector.h"
#include "VornKit/Platform/XdgDirectories.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

namespace sorvik {

SmartCareEngines SmartCareEngines::forHome(const std::string& home, const std::string& systemRoot) {
  // A relative home is taken against the current folder, for every engine.
  const std::string homeDirectory = absoluteFolderPath(home);
  const int64_t concurrency = std::clamp<int64_t>(std::thread::hardware_concurrency(), 2, 8);
  SmartCareEngines engines;
  engines.runningBundleIDs = [] { return SystemJunkScanner::currentRunningBundleIDs(); };
  // The same scanner as the protection tab's.
  engines.protection = [homeDirectory, systemRoot](vorn::VornLanguage language, const RunningSet& running,
                                                   const vorn::CancellationToken& cancellation) {
    return SecurityAndPrivacyScanner::forThisSystem(homeDirectory, systemRoot).scan(language, running, cancellation);
  };
  engines.performance = [homeDirectory] {
    return PerformanceAndMaintenanceService(homeDirectory).auditPerformance(true);
  };
  // Whether an application runs is told by what the user's processes run,
  // not by the names the other engines go by.
  engines.applications = [homeDirectory, concurrency](const RunningSet&, const vorn::CancellationToken& cancellation) {
    const InstalledAppCatalogScanner catalogue = InstalledAppCatalogScanner::forThisSystem(homeDirectory, concurrency);
    SmartCareApplications result;
    result.installedApps = catalogue.scanInstalledApps(RunningPrograms::runningProcesses("/proc", ::getuid()),
                                                       cancellation);
    OrphanedLeftoverScanResult orphans = catalogue.scanOrphanedLeftovers(result.installedApps, cancellation);
    result.orphanedLeftovers = std::move(orphans.items);
    result.orphanUnreadablePlaces = std::move(orphans.unreadablePlaces);
    return result;
  };
  engines.systemJunk = [homeDirectory, concurrency](const RunningSet& running,
                                                    const vorn::CancellationToken& cancellation) {
    return SystemJunkScanner(homeDirectory, concurrency).scan(running, {}, cancellation);
  };
  // The tool caches of the home folder scanned: the environment's XDG
  // folders when it is the current user's.
  const DevToolFolders toolFolders = homeDirectory == absoluteFolderPath(vorn::homeDirectory().string())
                                         ? DevToolFolders::current()
                                         : DevToolFolders::inHome(homeDirectory);
  engines.devArtifacts = [concurrency, toolFolders](const std::vector<std::string>& roots,
                                                    const DevArtifactCacheSelection& caches,
                                                    const vorn::CancellationToken& cancellation) {
    return DevArtifactDetector(concurrency, toolFolders).detect(roots, caches, {}, cancellation);
  };
  engines.currentVolumes = [] { return VolumeTelemetryService::currentVolumes(); };
  return engines;
}

}  // namespace sorvik
