#pragma once
// What the tray's popup panel (the menu-bar disk monitor) shows and what its
// buttons do, as plain functions of the workspace's state: the health
// score, up to three volumes with their low-space test and bars, memory
// pressure, the space reclaimed so far and the App Trash Guard notice. The
// panel keeps no state of its own; it renders a presentation and sends each
// button through the steps of monitorActionSteps(). No display needed.

#include "SorvikCore/Models/VolumeTelemetry.h"
#include "SorvikCore/Performance/MemoryPressureLevel.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct MenuBarMonitorInput {
  vorn::VornLanguage language = vorn::VornLanguage::en;
  std::optional<int> reportHealthScore;    // the current smart-care report's score
  std::optional<int> recordedHealthScore;  // the last completed run's, from the lifetime stats
  std::optional<std::string> trashedAppName;
  int64_t trashedAppLeftoverBytes = 0;
  std::vector<VolumeTelemetry> volumes;  // root volume first
  bool isPrimaryDiskBelowThreshold = false;
  int64_t memoryUsedBytes = 0;
  int64_t memoryTotalBytes = 0;
  double memoryUsageFraction = 0;
  MemoryPressureLevel memoryPressure = MemoryPressureLevel::nominal;
  int64_t totalReclaimedBytes = 0;
  bool isEmptyingTrash = false;
};

struct MenuBarVolumeCard {
  std::string id;
  std::string name;
  std::string symbol;  // "internaldrive.fill" or "externaldrive.fill"
  bool isLow = false;  // orange instead of the accent colour
  std::string freeText;
  double barFraction = 0;  // at least 0.02
  std::string usedText;
  std::string trailingText;  // purgeable (blue) when any, else the total
  bool trailingIsPurgeable = false;
};

struct MenuBarMonitorPresentation {
  std::string title;                     // "Sorvik Pro" in every language
  std::optional<std::string> scoreText;  // "{score}/100"
  std::string refreshTooltip;
  std::optional<std::string> alertTitle;  // "'{app}' Leftovers"
  std::string alertBytes;
  std::string cleanNowText;
  std::string dismissText;
  std::optional<std::string> loadingText;  // while no volume is known
  std::vector<MenuBarVolumeCard> volumes;  // at most three
  std::string memoryTitle;                 // "RAM · {level}"
  std::string memoryFigures;               // "{used} / {total}"
  uint32_t memoryColor = 0;                // 0xRRGGBB of the pressure level
  double memoryBarFraction = 0;            // at least 0.02
  std::optional<std::string> lifetimeLabel;
  std::string lifetimeBytes;
  std::string smartCareText;
  std::string systemJunkText;
  std::string securityText;
  std::string vadUdaraText;
  std::string emptyTrashText;
  bool emptyTrashEnabled = true;
  std::string openText;
  std::string preferencesTooltip;
  std::string quitText;
};

MenuBarMonitorPresentation presentMenuBarMonitor(const MenuBarMonitorInput& input);

// A volume is low by the user's threshold when it is the root volume and
// the workspace says so, else by its own low-space test.
bool isMonitorVolumeLow(const VolumeTelemetry& volume, bool isPrimaryDiskBelowThreshold);

enum class MenuBarMonitorAction {
  refresh,
  cleanNow,
  dismissAlert,
  smartCare,
  systemJunk,
  security,
  vadUdara,
  emptyTrash,
  openMain,
  preferences,
  quit,
};

// One step of a button, in the order the panel performs them.
enum class MenuBarMonitorStep {
  openMainWindow,
  refreshVolumes,
  refreshMemory,
  cleanTrashedAppAlert,
  dismissTrashedAppAlert,
  selectSmartCare,
  selectSystemJunk,
  selectProtection,
  selectVadUdara,
  runSmartCareScan,
  scanSystemJunk,
  scanProtectionAndPrivacy,
  scanDevArtifacts,
  requestEmptyTrash,
  showSettingsSheet,
  quit,
};

std::vector<MenuBarMonitorStep> monitorActionSteps(MenuBarMonitorAction action);

}  // namespace sorvik
