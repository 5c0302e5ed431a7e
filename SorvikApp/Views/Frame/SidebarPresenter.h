#pragma once
// What the module sidebar shows beside its tabs and below them: each tab's
// badge (a short sum of the module's latest result, or none), the used share
// of the primary volume's bar and the sidebar's own texts. The badge rules
// read a plain summary of the workspace (SidebarBadgeInput), which the
// sidebar takes from the view model on each refresh: every value is a field
// or a cheap derived value, never a scan. Stateless; safe from any thread.

#include "SorvikApp/ViewModels/CleanModuleTab.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

class CleanWorkspaceViewModel;
struct VolumeTelemetry;

struct SidebarBadgeInput {
  std::optional<int64_t> smartCareScore;    // the report's overall health score
  std::optional<int64_t> lastHealthScore;   // the history's last recorded score
  std::optional<int64_t> junkTotalBytes;    // with a system-junk report
  bool hasDevArtifacts = false;
  int64_t devReclaimableBytes = 0;
  std::optional<int64_t> diskRootBytes;     // the scanned root's allocated (else logical) size
  bool isAnalyzingDuplicatesInBackground = false;
  int64_t duplicateGroupCount = 0;
  int64_t duplicateReclaimableBytes = 0;
  int64_t largeFileCount = 0;
  std::optional<int64_t> threatCount;       // with a protection report
  int securityScore = 100;                  // that report's score, 0-100
  double memoryUsageFraction = 0;
  int64_t orphanCount = 0;
  int64_t installedAppCount = 0;
  int64_t shredQueueCount = 0;
  // The interface language: a size's decimal sign is its.
  vorn::VornLanguage language = vorn::VornLanguage::en;

  // The summary of the view model as it stands.
  static SidebarBadgeInput from(const CleanWorkspaceViewModel& viewModel);
};

namespace sidebarPresenter {

// The badge of a tab, or nothing (no badge is drawn).
std::optional<std::string> badgeText(const SidebarBadgeInput& input, CleanModuleTab tab);

// The used share of the volume, 0...1 (0 without capacity), and the share
// the bar fills: never below 2 %.
double usedFraction(const VolumeTelemetry& volume);
double barFraction(const VolumeTelemetry& volume);

std::string recentFoldersHeading(vorn::VornLanguage language);
// "Free of {total}" / "Boş / {total}".
std::string volumeCaption(int64_t totalBytes, vorn::VornLanguage language);
std::string footerTitle(vorn::VornLanguage language);
std::string footerLine(vorn::VornLanguage language);
// The accessible name of a folder row's remove button.
std::string removeFolderName(const std::string& folderName, vorn::VornLanguage language);

}  // namespace sidebarPresenter
}  // namespace sorvik
