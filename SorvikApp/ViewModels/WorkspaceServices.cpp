#include "SorvikApp/ViewModels/WorkspaceServices.h"

namespace sorvik {
namespace {

// Shares one of the kit's process-wide objects, which live as long as the
// process, without taking ownership of it.
template <typename T>
std::shared_ptr<T> unowned(T& object) {
  return std::shared_ptr<T>(std::shared_ptr<void>(), &object);
}

}  // namespace

WorkspaceServices WorkspaceServices::forRunningApplication(QObject* timerContext) {
  WorkspaceServices services;
  services.settings = unowned(vorn::VornUserDefaults::standard());
  services.logger = unowned(vorn::VornAppLogger::shared("Sorvik"));
  // The view model logs on the GUI thread (every toast is a line): the
  // log's lock and append go to the logger's own thread.
  services.logger->writeOffTheCallingThread();
  services.bundle = vorn::VornBundle::main();
  services.paths = std::make_shared<LinuxPlatformPaths>();
  services.loginItem = vorn::XdgAutostartLoginItem::forRunningApplication();
  services.fullDiskAccess = std::make_shared<LinuxFullDiskAccessCheck>();
  services.volumes = std::make_shared<LinuxVolumeService>();
  services.memory = std::make_shared<LinuxMemoryTelemetrySource>();
  services.fileManager = vorn::FileManager::desktop();
  services.applicationLauncher = vorn::ApplicationLauncher::desktop();
  services.engines = std::make_shared<LinuxWorkspaceEngineFactory>();
  services.clock = std::make_shared<SystemClock>();
  services.scheduler = std::make_shared<QtScheduler>(timerContext);
  services.workQueues = std::make_shared<WorkQueues>();
  services.runningApplications = std::make_shared<LinuxRunningApplications>();
  return services;
}

}  // namespace sorvik
