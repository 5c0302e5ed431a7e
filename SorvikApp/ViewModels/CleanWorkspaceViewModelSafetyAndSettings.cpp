#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikApp/ViewModels/StoredWorkspaceSettings.h"
#include "SorvikCore/Uninstaller/TrashedAppLeftoverAlert.h"
#include "VornKit/System/VornLaunchAtLogin.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <chrono>
#include <ctime>
#include <filesystem>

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
  // An alert on its way back from the watch before this one is dropped:
  // the watcher's thread may hand one over while it is being stopped.
  const uint64_t guardRun = ++appTrashGuardRun_;
  if (appTrashGuardEnabled.get()) {
    if (appTrashWatcher) {
      appTrashWatcher->start([back = wayBack(), guardRun](const TrashGuardAlert& alert) {
        back.post([guardRun, alert](CleanWorkspaceViewModel& viewModel) {
          viewModel.receiveTrashGuardAlert(guardRun, alert);
        });
      });
    }
    return;
  }
  if (appTrashWatcher) {
    appTrashWatcher->stop();
  }
  trashedAppAlert.set(nullptr);
}

void CleanWorkspaceViewModel::receiveTrashGuardAlert(uint64_t guardRun, const TrashGuardAlert& alert) {
  // The switch as it is now, not as it was when the watch started: it is
  // switched off at once, while the watcher stops only once it is stored.
  if (guardRun != appTrashGuardRun_ || !appTrashGuardEnabled.get()) {
    return;
  }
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
                               viewModel->refreshLiveMemoryTelemetry();
                               viewModel->scheduleTelemetryCycle(loop);
                             });
}

void CleanWorkspaceViewModel::storeSetting(std::string_view key, nlohmann::json value,
                                           std::function<void(CleanWorkspaceViewModel&)> then) {
  // In memory now, where every reader finds it; the file's write and its
  // fsyncs on a worker, after the writes asked before (a run of changes
  // costs one write). A failure is said, not swallowed: the value then
  // holds for this run only.
  if (const std::error_code error = services_.settings->setInMemory(key, std::move(value))) {
    reportSettingsWriteFailure(error);
    if (then) {
      then(*this);
    }
    return;
  }
  writeSettingsFile(std::move(then));
}

void CleanWorkspaceViewModel::writeSettingsFile(std::function<void(CleanWorkspaceViewModel&)> then) {
  services_.workQueues->startInOrder([settings = services_.settings, back = wayBack(), then = std::move(then)] {
    const std::error_code error = settings->flush();
    if (error || then) {
      back.post([error, then](CleanWorkspaceViewModel& viewModel) {
        if (error) {
          viewModel.reportSettingsWriteFailure(error);
        }
        if (then) {
          then(viewModel);
        }
      });
    }
  });
}

void CleanWorkspaceViewModel::reportSettingsWriteFailure(const std::error_code& error) {
  const std::string reason = error.message();
  appLogger.error("The settings could not be saved: " + reason, "workspace");
  showToast(t("Could not save the settings: " + reason + ". The change holds until Sorvik quits.",
              "Ayarlar kaydedilemedi: " + reason + ". Değişiklik Sorvik kapanana kadar geçerli."),
            true);
}

void CleanWorkspaceViewModel::setAppTrashGuardEnabled(bool enabled) {
  appTrashGuardEnabled.set(enabled);
  if (!enabled) {
    // The banner goes with the switch, not once the file is written.
    trashedAppAlert.set(nullptr);
  }
  // The watcher follows once the switch is stored, as it always did.
  storeSetting(StoredWorkspaceSettings::trashGuardEnabledKey, enabled,
               [](CleanWorkspaceViewModel& viewModel) { viewModel.configureAppTrashGuard(); });
}

void CleanWorkspaceViewModel::setLowDiskThresholdGB(int64_t gigabytes) {
  lowDiskThresholdGB.set(StoredWorkspaceSettings::clampedLowDiskThresholdGB(gigabytes));
  storeSetting(StoredWorkspaceSettings::lowDiskThresholdGBKey, lowDiskThresholdGB.get());
}

void CleanWorkspaceViewModel::setReminderIntervalDays(int64_t days) {
  reminderIntervalDays.set(std::max<int64_t>(days, 0));
  storeSetting(StoredWorkspaceSettings::reminderDaysKey, reminderIntervalDays.get());
}

void CleanWorkspaceViewModel::setLaunchAtLogin(bool enabled) {
  // The entry is written and read again on a worker, after the stored
  // writes asked before it; the switch follows by the way back. A later
  // switch replaces what an earlier one would say.
  const uint64_t run = ++launchAtLoginRun_;
  services_.workQueues->startInOrder([loginItem = services_.loginItem, enabled, run, back = wayBack()] {
    LaunchAtLoginChange change;
    change.changed = loginItem && vorn::VornLaunchAtLogin::setEnabled(*loginItem, enabled);
    change.state = readLaunchAtLoginState(loginItem.get());
    change.refusal = loginItem && !change.changed ? loginItem->refusal() : std::nullopt;
    back.post([run, enabled, change = std::move(change)](CleanWorkspaceViewModel& viewModel) {
      viewModel.finishLaunchAtLogin(run, enabled, change);
    });
  });
}

void CleanWorkspaceViewModel::finishLaunchAtLogin(uint64_t run, bool enabled, const LaunchAtLoginChange& change) {
  if (run != launchAtLoginRun_) {
    return;
  }
  // The autostart entry is the truth: the field shows what it says now,
  // whatever was wished for.
  publishLaunchAtLogin(change.state);
  if (!change.changed) {
    // Where the entry's place was refused, the reason goes with the message.
    const std::optional<vorn::VornBilingualText>& reason = change.refusal;
    showToast(t("Could not update the login autostart entry of your desktop session." +
                    (reason ? " " + reason->english : std::string()),
                "Masaüstü oturumunun otomatik başlatma kaydı güncellenemedi." +
                    (reason ? " " + reason->turkish : std::string())),
              true);
    return;
  }
  // A change the entry does not show (written, but starting another
  // program, say) is not what was asked: said as a failure.
  if (launchAtLoginEnabled.get() != enabled) {
    showToast(enabled ? t("Launch at login was not switched on: the autostart entry was written, but it does not "
                          "start this Sorvik.",
                          "Oturum açılışında otomatik başlatma açılamadı: otomatik başlatma kaydı yazıldı ama bu "
                          "Sorvik'i başlatmıyor.")
                      : t("Launch at login was not switched off: the autostart entry still starts Sorvik.",
                          "Oturum açılışında otomatik başlatma kapatılamadı: otomatik başlatma kaydı Sorvik'i hâlâ "
                          "başlatıyor."),
              true);
    return;
  }
  showToast(enabled ? t("Sorvik will start automatically at login.", "Sorvik oturum açıldığında otomatik başlayacak.")
                    : t("Disabled automatic launch at login.", "Oturum açılışında otomatik başlatma kapatıldı."),
            false);
}

CleanWorkspaceViewModel::LaunchAtLoginState CleanWorkspaceViewModel::readLaunchAtLoginState(
    const vorn::LoginItemService* loginItem) {
  LaunchAtLoginState state;
  state.enabled = loginItem != nullptr && vorn::VornLaunchAtLogin::isEnabled(*loginItem);
  if (loginItem != nullptr && loginItem->status() == vorn::LoginItemService::Status::startsAnotherProgram) {
    if (const std::optional<std::filesystem::path> program = loginItem->startedProgram()) {
      state.otherProgram = program->string();
    }
  }
  return state;
}

void CleanWorkspaceViewModel::publishLaunchAtLogin(const LaunchAtLoginState& state) {
  launchAtLoginEnabled.set(state.enabled);
  launchAtLoginOtherProgram.set(state.otherProgram);
}

void CleanWorkspaceViewModel::readLaunchAtLogin() {
  publishLaunchAtLogin(readLaunchAtLoginState(services_.loginItem.get()));
}

std::optional<std::string> CleanWorkspaceViewModel::launchAtLoginProblem() const {
  const std::optional<std::string>& program = launchAtLoginOtherProgram.get();
  if (!program) {
    return std::nullopt;
  }
  return t("The login entry starts another program (" + *program +
               "), not this Sorvik; switch it on to start this one.",
           "Oturum açılış kaydı bu Sorvik'i değil, başka bir programı (" + *program +
               ") başlatıyor; bunu başlatmak için anahtarı açın.");
}

void CleanWorkspaceViewModel::cleanTrashedAppAlert(const TrashedAppLeftoverAlert& alert) {
  trashedAppAlert.set(nullptr);
  std::vector<std::string> urls;
  urls.reserve(alert.leftovers.size());
  for (const AppLeftoverItem& leftover : alert.leftovers) {
    urls.push_back(leftover.url);
  }
  requestTrash(urls, alert.totalLeftoverBytes(),
               cleanupSummary::text(cleanupSummary::Form::appLeftovers,
                                    {alert.appName, std::to_string(alert.leftovers.size())}, language.get()));
}

void CleanWorkspaceViewModel::dismissTrashedAppAlert() { trashedAppAlert.set(nullptr); }

namespace {

// Whole calendar days from `from` to `to` in local time, as a calendar
// counts them: a day is whole when the same wall-clock time has come round
// again, so a day of 23 or 25 hours (a clock change) still counts as one.
int64_t wholeCalendarDaysBetween(vorn::Date from, vorn::Date to) {
  if (to <= from) {
    return 0;
  }
  const std::time_t start = std::chrono::system_clock::to_time_t(from);
  std::tm startLocal{};
  localtime_r(&start, &startLocal);
  const auto dayAfter = [&](int64_t days) {
    std::tm shifted = startLocal;
    shifted.tm_mday += static_cast<int>(days);
    shifted.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&shifted)) +
           (from - std::chrono::system_clock::from_time_t(start));
  };
  int64_t days = std::chrono::duration_cast<std::chrono::hours>(to - from).count() / 24;
  while (days > 0 && dayAfter(days) > to) {
    --days;
  }
  while (dayAfter(days + 1) <= to) {
    ++days;
  }
  return days;
}

}  // namespace

bool CleanWorkspaceViewModel::isSmartCareReminderDue() const {
  if (reminderIntervalDays.get() < 1) {
    return false;
  }
  const std::optional<Date>& lastRun = lifetimeStats.get().lastSmartScanDate;
  if (!lastRun) {
    return true;
  }
  return wholeCalendarDaysBetween(*lastRun, services_.clock->now()) >= reminderIntervalDays.get();
}

std::optional<std::string> CleanWorkspaceViewModel::varnolEntry() const {
  const std::filesystem::path places[] = {
      std::filesystem::path(homeDirectory()) / ".local/share/applications/varnol.desktop",
      "/usr/share/applications/varnol.desktop",
  };
  for (const std::filesystem::path& place : places) {
    std::error_code error;
    if (std::filesystem::exists(place, error)) {
      return place.native();
    }
  }
  return std::nullopt;
}

void CleanWorkspaceViewModel::openVarnol() {
  const std::optional<std::string> entry = varnolEntry();
  if (!entry || !services_.applicationLauncher) {
    return;
  }
  if (!services_.applicationLauncher->openDesktopEntry(*entry)) {
    // A hidden entry, or one whose program is gone: nothing is opening.
    showToast(t("Varnol could not be started.", "Varnol başlatılamadı."), true);
    return;
  }
  showToast(t("Opening Varnol to check for application updates…", "Uygulama güncellemeleri için Varnol açılıyor…"),
            false);
}

}  // namespace sorvik
