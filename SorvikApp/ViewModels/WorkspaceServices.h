#pragma once
// Everything the workspace view model reaches outside itself, handed to it
// when it is made: the platform's seams (each an interface with a Linux
// implementation here and a fake in the tests), the engine factory, the
// clock, the scheduler and the two work queues. The view model shares
// ownership of each; the kit's process-wide objects (the settings store, the
// logger) are shared without being owned.
//
// Services that the build or the caller does not have are null: the file
// picker and the preview panel (widgets, provided by the application's
// views); without a memory source the workspace holds no memory sample.

#include "SorvikApp/ViewModels/Clock.h"
#include "SorvikApp/ViewModels/FilePicker.h"
#include "SorvikApp/ViewModels/FullDiskAccessCheck.h"
#include "SorvikApp/ViewModels/MemoryTelemetrySource.h"
#include "SorvikApp/ViewModels/PlatformPaths.h"
#include "SorvikApp/ViewModels/PreviewPanel.h"
#include "SorvikApp/ViewModels/RunningApplications.h"
#include "SorvikApp/ViewModels/Scheduler.h"
#include "SorvikApp/ViewModels/VolumeService.h"
#include "SorvikApp/ViewModels/WorkQueues.h"
#include "SorvikApp/ViewModels/WorkspaceEngineFactory.h"
#include "VornKit/Platform/ApplicationLauncher.h"
#include "VornKit/Platform/FileManager.h"
#include "VornKit/Platform/LoginItemService.h"
#include "VornKit/Platform/VornUserDefaults.h"
#include "VornKit/System/VornAppLogger.h"
#include "VornKit/System/VornBundle.h"

#include <memory>

class QObject;

namespace sorvik {

struct WorkspaceServices {
  // The application's settings file (interface language, bookmarks and the
  // workspace's three settings).
  std::shared_ptr<vorn::VornUserDefaults> settings;
  // The application's log ("Sorvik").
  std::shared_ptr<vorn::VornAppLogger> logger;
  // Where the running version is read from.
  vorn::VornBundle bundle;
  std::shared_ptr<const PlatformPaths> paths;
  std::shared_ptr<vorn::LoginItemService> loginItem;
  std::shared_ptr<const FullDiskAccessCheck> fullDiskAccess;
  std::shared_ptr<const VolumeService> volumes;
  std::shared_ptr<const MemoryTelemetrySource> memory;
  std::shared_ptr<vorn::FileManager> fileManager;
  // Starts other applications and the desktop's settings.
  std::shared_ptr<vorn::ApplicationLauncher> applicationLauncher;
  std::shared_ptr<FilePicker> filePicker;
  std::shared_ptr<PreviewPanel> previewPanel;
  std::shared_ptr<const WorkspaceEngineFactory> engines;
  std::shared_ptr<const Clock> clock;
  std::shared_ptr<Scheduler> scheduler;
  std::shared_ptr<WorkQueues> workQueues;
  // The user's running programs and their quit request; null: quitting an
  // application is not available.
  std::shared_ptr<const RunningApplications> runningApplications;

  // The running application's: the kit's standard settings store and the
  // shared "Sorvik" logger, the main bundle, XDG folders, the autostart
  // login item, the Linux probes and memory sampler, the desktop's file
  // manager, this build's engines, the system clock, Qt timers on
  // `timerContext` (the application object) and work queues sized for this
  // machine.
  static WorkspaceServices forRunningApplication(QObject* timerContext);
};

}  // namespace sorvik
