#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/StoredWorkspaceSettings.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <chrono>

namespace sorvik {
namespace {

constexpr std::chrono::milliseconds telemetryInterval{60'000};
constexpr double lowSpaceUsageFraction = 0.88;
constexpr int64_t lowSpaceAvailableBytes = int64_t{15} << 30;

}  // namespace

bool CleanWorkspaceViewModel::isPrimaryDiskBelowThreshold() const {
  const std::optional<VolumeTelemetry> volume = primaryVolume();
  if (!volume) {
    return false;
  }
  if (volume->availableBytes < StoredWorkspaceSettings::lowDiskThresholdBytes(lowDiskThresholdGB.get())) {
    return true;
  }
  if (volume->totalBytes < 1) {
    return false;
  }
  const double usage = static_cast<double>(volume->usedBytes) / static_cast<double>(volume->totalBytes);
  return usage >= lowSpaceUsageFraction || volume->availableBytes < lowSpaceAvailableBytes;
}

bool CleanWorkspaceViewModel::canUndoLastCleanup() const {
  const std::optional<CleanupOutcome>& cleanup = lastRestorableCleanup.get();
  if (!cleanup) {
    return false;
  }
  for (const TrashedItemRecord& record : cleanup->trashedItems) {
    if (record.resultingTrashURL) {
      return true;
    }
  }
  return false;
}

void CleanWorkspaceViewModel::refreshFullDiskAccessStatus() {
  hasFullDiskAccess.set(services_.fullDiskAccess->isGranted(homeDirectory()));
  if (hasFullDiskAccess.get() && appTrashGuardEnabled.get() && appTrashWatcher && !appTrashWatcher->isWatching()) {
    configureAppTrashGuard();
  }
}

void CleanWorkspaceViewModel::configureAppTrashGuard() {
  if (appTrashGuardEnabled.get()) {
    if (appTrashWatcher) {
      appTrashWatcher->start([back = wayBack()](const TrashGuardAlert& alert) {
        back.post([alert](CleanWorkspaceViewModel& viewModel) { viewModel.receiveTrashGuardAlert(alert); });
      });
    }
    return;
  }
  if (appTrashWatcher) {
    appTrashWatcher->stop();
  }
  trashedAppAlert.set(nullptr);
}

void CleanWorkspaceViewModel::receiveTrashGuardAlert(const TrashGuardAlert& alert) {
  trashedAppAlert.set(alert.alert);
  appLogger.info("App Trash Guard detected " + std::to_string(alert.leftoverCount) + " leftover(s) for " +
                     alert.appName + " (" + vorn::VornByteFormatter::format(alert.totalLeftoverBytes) + ")",
                 "trash-guard");
}

void CleanWorkspaceViewModel::startLowPowerTelemetryLoop() {
  if (backgroundTelemetryTask_) {
    backgroundTelemetryTask_->cancel();
  }
  const TaskHandle loop = makeTaskHandle();
  backgroundTelemetryTask_ = loop;
  scheduleTelemetryCycle(loop);
}

void CleanWorkspaceViewModel::scheduleTelemetryCycle(const TaskHandle& loop) {
  if (loop.isCancelled()) {
    return;
  }
  services_.scheduler->after(telemetryInterval, loop.token(),
                             [viewModel = QPointer<CleanWorkspaceViewModel>(this), loop] {
                               if (!viewModel || loop.isCancelled()) {
                                 return;
                               }
                               viewModel->refreshVolumes();
                               viewModel->memoryTelemetry.set(viewModel->declared.memorySample());
                               viewModel->scheduleTelemetryCycle(loop);
                             });
}

void CleanWorkspaceViewModel::setAppTrashGuardEnabled(bool enabled) {
  appTrashGuardEnabled.set(enabled);
  (void)services_.settings->set(StoredWorkspaceSettings::trashGuardEnabledKey, enabled);
  configureAppTrashGuard();
}

void CleanWorkspaceViewModel::setLowDiskThresholdGB(int64_t gigabytes) {
  lowDiskThresholdGB.set(StoredWorkspaceSettings::clampedLowDiskThresholdGB(gigabytes));
  (void)services_.settings->set(StoredWorkspaceSettings::lowDiskThresholdGBKey, lowDiskThresholdGB.get());
}

void CleanWorkspaceViewModel::setReminderIntervalDays(int64_t days) {
  reminderIntervalDays.set(std::max<int64_t>(days, 0));
  (void)services_.settings->set(StoredWorkspaceSettings::reminderDaysKey, reminderIntervalDays.get());
}

void CleanWorkspaceViewModel::setLaunchAtLogin(bool) { refuseUnavailableOperation("setLaunchAtLogin"); }

}  // namespace sorvik
