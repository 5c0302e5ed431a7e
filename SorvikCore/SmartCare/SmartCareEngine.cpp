/*
 * Runs the five engines side by side and merges their results into one report. Each engine gets
 * its own thread, which hands its result to the callbacks and then to a future; the calling thread
 * collects the futures in pillar order, reads the volumes and computes the score. The threads
 * share a counter under a mutex and use locals of the run by reference, so the run must not return
 * or throw before all of them have ended.
 */
#include "SorvikCore/SmartCare/SmartCareEngine.h"

#include "SorvikCore/Uninstaller/AppLocationProfile.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/System/VornToolStop.h"

#include <algorithm>
#include <future>
#include <mutex>

namespace sorvik {
namespace {

using namespace std::chrono_literals;

constexpr int64_t engineCount = 5;

// Waits for a child, passing the caller's cancellation on to the run's
// engines while it waits.
template <typename Result>
void awaitChild(const std::future<Result>& child, const vorn::CancellationToken& caller,
                vorn::CancellationSource& run) {
  // A future cannot wait on a token too, so the wait is cut into 20 ms slices with a look at the
  // caller's token after each. After cancelling it keeps waiting, since the engine's thread has to
  // end first.
  while (child.wait_for(20ms) != std::future_status::ready) {
    if (caller.isCancelled()) {
      run.cancel();
    }
  }
}

}  // namespace

SmartCareEngine::SmartCareEngine(const std::string& homeDirectory)
    : SmartCareEngine(homeDirectory, SmartCareEngines::forHome(homeDirectory)) {}

SmartCareEngine::SmartCareEngine(const std::string& homeDirectory, SmartCareEngines engines)
    : homeDirectory_(absoluteFolderPath(homeDirectory)), engines_(std::move(engines)) {}

std::string SmartCareEngine::launchLabel(vorn::VornLanguage language) {
  return vorn::vornText("Launching 5 parallel care engines…", "5 paralel bakım motoru başlatılıyor…", language);
}

std::string SmartCareEngine::label(SmartCarePillar pillar, vorn::VornLanguage language) {
  switch (pillar) {
    case SmartCarePillar::protection:
      return vorn::vornText("Security & Privacy audited", "Güvenlik & Gizlilik denetlendi", language);
    case SmartCarePillar::performance:
      return vorn::vornText("RAM, Startup Items & Snapshots measured",
                            "RAM, Başlangıç Öğeleri ve Anlık Görüntüler ölçüldü", language);
    case SmartCarePillar::applications:
      return vorn::vornText("Applications & Ghost Leftovers cataloged", "Uygulamalar ve Hayalet Artıklar tarandı",
                            language);
    case SmartCarePillar::systemJunk:
      return vorn::vornText("System, Browser & AI Caches scanned", "Sistem, Tarayıcı ve AI Önbellekleri tarandı",
                            language);
    case SmartCarePillar::devArtifacts:
      return vorn::vornText("VadUdara & Package Caches indexed", "VadUdara ve Paket Önbellekleri çıkarıldı", language);
  }
  return {};
}

SmartCareReport SmartCareEngine::runFullScan(const std::optional<std::string>& workspaceFolder,
                                             const DevArtifactCacheSelection& caches, vorn::VornLanguage language,
                                             const StageProgress& onStageProgress,
                                             const PillarUpdate& onPillarUpdate,
                                             const vorn::CancellationToken& cancellation) const {
  const auto start = engines_.clock();
  // Taken once before any engine starts, so every engine that is given the set works from the same
  // one.
  const SmartCareEngines::RunningSet running = engines_.runningBundleIDs();
  if (onStageProgress) {
    onStageProgress(0, engineCount, launchLabel(language));
  }

  // The one state the children share: how many engines have ended.
  std::mutex counterLock;
  int64_t completed = 0;
  // Called on the engine threads. The callbacks run outside the lock, so a slow one does not hold
  // up the others, but steps may then arrive out of order: count 4 can reach the caller before
  // count 3.
  const auto finished = [&](SmartCarePillarUpdate update) {
    if (onPillarUpdate) {
      onPillarUpdate(update);
    }
    int64_t count = 0;
    {
      const std::lock_guard lock(counterLock);
      count = ++completed;
    }
    if (onStageProgress) {
      onStageProgress(count, engineCount, label(update.pillar(), language));
    }
  };
  // Runs one engine on a thread of its own and reports it when it ends; an
  // engine that throws reports nothing.
  const auto launch = [&finished](auto engine) {
    // The task owns its engine but refers to `finished`, a local of the run. An exception from a
    // callback leaves the task just as one from the engine would, and so counts as that engine's
    // failure.
    return vorn::toolStop::async([engine = std::move(engine), &finished] {
      auto result = engine();
      // The update gets a copy, because the result itself is still to be returned for the final
      // report.
      finished(SmartCarePillarUpdate{result});
      return result;
    });
  };

  // The engines watch this source and not the caller's token, so a failing engine can stop the
  // others without cancelling anything of the caller's. The caller's cancellation is passed on by
  // awaitChild.
  vorn::CancellationSource run;
  const vorn::CancellationToken token = run.token();
  const std::vector<std::string> roots =
      workspaceFolder ? std::vector<std::string>{*workspaceFolder} : std::vector<std::string>{};
  auto protection = launch([&] { return engines_.protection(language, running, token); });
  auto performance = launch([&] { return engines_.performance(); });
  auto applications = launch([&] { return engines_.applications(running, token); });
  auto systemJunk = launch([&] { return engines_.systemJunk(running, token); });
  auto devArtifacts = launch([&] { return engines_.devArtifacts(roots, caches, token); });

  // Waits in pillar order; at the first failure the engines not yet waited
  // for are cancelled and awaited before the error is passed on.
  const auto settle = [&](auto& child, auto&... later) {
    awaitChild(child, cancellation, run);
    try {
      return child.get();
    } catch (...) {
      // If the applications engine fails, system junk and developer artefacts are cancelled and
      // awaited here; the two before it have already been collected. Leaving without the wait
      // would destroy locals their threads still use. Errors of the awaited engines stay unread in
      // their futures.
      run.cancel();
      (awaitChild(later, cancellation, run), ...);
      throw;
    }
  };
  // Each call must name all the children not yet collected, in this order; one left out would not
  // be awaited when an earlier one fails.
  ProtectionScanReport protectionReport = settle(protection, performance, applications, systemJunk, devArtifacts);
  PerformanceAuditReport performanceReport = settle(performance, applications, systemJunk, devArtifacts);
  SmartCareApplications applicationsResult = settle(applications, systemJunk, devArtifacts);
  SystemJunkScanReport junkReport = settle(systemJunk, devArtifacts);
  DevArtifactScanResult devResult = settle(devArtifacts);
  std::vector<DevArtifactItem>& devItems = devResult.items;

  // Read after the engines have ended, so the figures are those at the end of the scan. With no
  // volume the storage pillar starts from its full 35 points.
  const std::vector<VolumeTelemetry> volumes = engines_.currentVolumes();
  const std::optional<VolumeTelemetry> primaryVolume =
      volumes.empty() ? std::nullopt : std::optional<VolumeTelemetry>(volumes.front());
  // Has to come before the report is built, which moves these results away.
  const SmartCareHealthBreakdown health =
      computeHealthBreakdown(primaryVolume, junkReport, devItems, protectionReport, performanceReport,
                             applicationsResult.orphanedLeftovers);
  // Covers the volume query and the scoring too. The report holds at least 0.01 seconds, even when
  // the clock has not advanced.
  const double elapsed = std::chrono::duration<double>(engines_.clock() - start).count();
  return SmartCareReport{health,
                         std::move(junkReport),
                         std::move(devItems),
                         std::move(protectionReport),
                         std::move(performanceReport),
                         std::move(applicationsResult.installedApps),
                         std::move(applicationsResult.orphanedLeftovers),
                         primaryVolume,
                         std::chrono::system_clock::now(),
                         std::max(elapsed, 0.01),
                         std::move(devResult.unreadablePlaces),
                         std::move(applicationsResult.orphanUnreadablePlaces)};
}

}  // namespace sorvik
