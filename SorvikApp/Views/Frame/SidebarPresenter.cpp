/*
 * Turns the workspace's latest results into the short badges beside the sidebar's tabs, and works
 * out the volume bar's fill and the sidebar's own wording. `from` first copies what it needs out
 * of the view model into a plain struct; `badgeText` then decides from that struct alone. An empty
 * optional there means that a result does not exist yet, which the protection badge treats
 * differently from zero. Sizes and grouped counts use the language carried in the same struct.
 */
#include "SorvikApp/Views/Frame/SidebarPresenter.h"

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Protection/ProtectionPresenter.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "VornKit/Localization/VornNumberText.h"

#include <algorithm>
#include <cmath>

namespace sorvik {
namespace {

using vorn::VornLanguage;
using vorn::vornText;

std::string size(int64_t bytes, vorn::VornLanguage language) { return vorn::VornByteFormatter::format(bytes, language); }

constexpr double thinnestBar = 0.02;

}  // namespace

// Optionals are filled only where their source exists and other fields keep their defaults.
// Without a memory snapshot, for instance, the fraction stays 0 and the performance badge reads
// 0%.
SidebarBadgeInput SidebarBadgeInput::from(const CleanWorkspaceViewModel& vm) {
  SidebarBadgeInput input;
  if (const Shared<SmartCareReport>& report = vm.smartCareReport.get()) {
    input.smartCareScore = report->health.overallScore;
  }
  if (const std::optional<int>& score = vm.lifetimeStats.get().lastHealthScore) {
    input.lastHealthScore = *score;
  }
  if (vm.systemJunkReport.get()) {
    input.junkTotalBytes = vm.shownJunkTotals().bytes;
  }
  // Every artefact the sweep offers, as Smart Care's card counts them: not
  // the few the panel's filters list.
  input.hasDevArtifacts = vm.devSweepOfAll().count > 0;
  input.devReclaimableBytes = vm.devSweepOfAll().bytes;
  if (const std::optional<DiskScanResult>& result = vm.diskScanResult.get()) {
    input.diskRootBytes = result->root.effectiveSize();
  }
  input.isAnalyzingDuplicatesInBackground = vm.isAnalyzingDuplicatesInBackground.get();
  input.language = vm.language.get();
  input.duplicateGroupCount = static_cast<int64_t>(vm.duplicateGroups.get().size());
  if (input.duplicateGroupCount > 0) {
    input.duplicateReclaimableBytes = vm.totalDuplicateReclaimableBytes();
  }
  // Counted only with a disk scan; without one the count stays 0 and the tab has no badge.
  if (vm.diskScanResult.get()) {
    input.largeFileCount = static_cast<int64_t>(vm.filteredLargeFiles().size());
  }
  // The threat count also marks that a report exists: while it is empty, badgeText does not look
  // at the score, so the default of 100 is not shown as a result.
  if (const Shared<ProtectionScanReport>& report = vm.protectionReport.get()) {
    input.threatCount = static_cast<int64_t>(report->threats.size());
    input.securityScore = report->securityScore;
  }
  if (const Shared<MemoryTelemetrySnapshot>& memory = vm.memoryTelemetry.get()) {
    input.memoryUsageFraction = memory->usageFraction();
  }
  input.orphanCount = static_cast<int64_t>(vm.orphanedLeftovers.get().size());
  input.installedAppCount = static_cast<int64_t>(vm.installedApps.get().size());
  input.shredQueueCount = static_cast<int64_t>(vm.shredQueueURLs.get().size());
  return input;
}

namespace sidebarPresenter {

std::optional<std::string> badgeText(const SidebarBadgeInput& in, CleanModuleTab tab) {
  switch (tab) {
    case CleanModuleTab::smartCare:
      if (in.smartCareScore) {
        return std::to_string(*in.smartCareScore);
      }
      if (in.lastHealthScore) {
        return std::to_string(*in.lastHealthScore);
      }
      return std::nullopt;
    case CleanModuleTab::systemJunk:
      // A report that sums to 0 bytes gives no badge, the same as no report.
      if (in.junkTotalBytes && *in.junkTotalBytes >= 1) {
        return size(*in.junkTotalBytes, in.language);
      }
      return std::nullopt;
    case CleanModuleTab::vadUdara:
      // Decided by the count, not the size: artefacts that add up to 0 bytes still get a badge.
      if (in.hasDevArtifacts) {
        return size(in.devReclaimableBytes, in.language);
      }
      return std::nullopt;
    case CleanModuleTab::diskMap:
      if (in.diskRootBytes) {
        return size(*in.diskRootBytes, in.language);
      }
      return std::nullopt;
    case CleanModuleTab::duplicates:
      // The placeholder shows only until the first group is there; after that the size is shown
      // even while the analysis is running.
      if (in.isAnalyzingDuplicatesInBackground && in.duplicateGroupCount == 0) {
        return "SHA…";
      }
      if (in.duplicateGroupCount > 0) {
        return size(in.duplicateReclaimableBytes, in.language);
      }
      return std::nullopt;
    case CleanModuleTab::largeFiles:
      if (in.largeFileCount > 0) {
        return vorn::vornGroupedCount(in.largeFileCount, in.language);
      }
      return std::nullopt;
    case CleanModuleTab::protection:
      // No report means no badge, while a report with 0 threats goes on to the score below.
      if (!in.threatCount) {
        return std::nullopt;
      }
      if (*in.threatCount > 0) {
        return vorn::vornGroupedCount(*in.threatCount, in.language) + "!";
      }
      // Without threats the score says how safe: "OK" only in the band the
      // panel and the dashboard show as safe, else the score as they show it.
      if (ProtectionPresenter::scoreBand(in.securityScore) == ProtectionPresenter::ScoreBand::success) {
        return "OK";
      }
      return std::to_string(in.securityScore) + "/100";
    case CleanModuleTab::performance: {
      // A NaN would pass through the clamp, and converting it to an integer is undefined, so a
      // non-finite fraction counts as 0. The cast drops decimals: 0.756 gives 75%, and 1.3 is
      // clamped to 100%.
      const double fraction = std::isfinite(in.memoryUsageFraction) ? in.memoryUsageFraction : 0;
      return std::to_string(static_cast<int64_t>(std::clamp(fraction, 0.0, 1.0) * 100)) + "%";
    }
    case CleanModuleTab::uninstaller:
      // Leftovers come first: with 3 orphans and 120 apps the badge is 3, and 120 appears only
      // without orphans.
      if (in.orphanCount > 0) {
        return vorn::vornGroupedCount(in.orphanCount, in.language);
      }
      if (in.installedAppCount > 0) {
        return vorn::vornGroupedCount(in.installedAppCount, in.language);
      }
      return std::nullopt;
    case CleanModuleTab::shredder:
      if (in.shredQueueCount > 0) {
        return vorn::vornGroupedCount(in.shredQueueCount, in.language);
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// A capacity below 1 byte returns 0 before the division. Used 300 of 400 gives 0.75, and a used
// figure above the total is held at 1.
double usedFraction(const VolumeTelemetry& volume) {
  if (volume.totalBytes < 1) {
    return 0;
  }
  return std::clamp(static_cast<double>(volume.usedBytes) / static_cast<double>(volume.totalBytes), 0.0, 1.0);
}

// A volume that is empty or has no capacity still shows a sliver: 1 used of 100 gives 0.01, drawn
// as 0.02.
double barFraction(const VolumeTelemetry& volume) { return std::max(usedFraction(volume), thinnestBar); }

std::string recentFoldersHeading(VornLanguage language) {
  return vornText("RECENT FOLDERS", "SON KLASÖRLER", language);
}

std::string volumeCaption(int64_t totalBytes, VornLanguage language) {
  return vornText("Free of", "Boş /", language) + " " + size(totalBytes, language);
}

// No System Integrity Protection here: the guard that runs is the
// application's own list of protected system paths.
std::string footerTitle(VornLanguage language) {
  return vornText("System Path Guard Active", "Sistem Yolu Koruması Aktif", language);
}

std::string footerLine(VornLanguage language) {
  return vornText("Reversible Trash default", "Varsayılan: Geri alınabilir Çöp", language);
}

// Each language builds its whole sentence because the name stands inside the English one but at
// the start of the Turkish one.
std::string removeFolderName(const std::string& folderName, VornLanguage language) {
  return vornText("Remove " + folderName + " from recent folders", folderName + " son klasörlerden kaldır",
                  language);
}

}  // namespace sidebarPresenter
}  // namespace sorvik
