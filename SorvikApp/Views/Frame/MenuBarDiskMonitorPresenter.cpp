/*
 * Turns a snapshot of the workspace's state into the finished texts, colours and bar lengths of
 * the tray panel, and turns each panel button into an ordered list of steps. Neither function
 * performs anything: the caller renders the one result and carries out the other. An optional left
 * unset in the presentation means that its part is to be hidden, so deciding what appears happens
 * here and not in the widgets. Figures are formatted in the input's language before they leave.
 */
#include "SorvikApp/Views/Frame/MenuBarDiskMonitorPresenter.h"

#include "SorvikCore/Scanner/VolumeTelemetryService.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>

namespace sorvik {
namespace {

// A bar always shows at least 2 %.
double barFraction(double fraction) { return std::max(fraction, 0.02); }

}  // namespace

bool isMonitorVolumeLow(const VolumeTelemetry& volume, bool isPrimaryDiskBelowThreshold) {
  // The flag can only add a warning. A root volume with the flag false still goes through its own
  // test, and another disk ignores the flag altogether.
  if (volume.isRootVolume && isPrimaryDiskBelowThreshold) {
    return true;
  }
  return volume.isLowSpace();
}

MenuBarMonitorPresentation presentMenuBarMonitor(const MenuBarMonitorInput& input) {
  const auto text = [&](std::string_view en, std::string_view tr) { return vorn::vornText(en, tr, input.language); };
  const auto bytes = [&input](int64_t count) { return vorn::VornByteFormatter::format(count, input.language); };
  MenuBarMonitorPresentation p;
  p.title = "Sorvik Pro";
  // Presence decides, not the value: a report score of 0 beside a recorded 90 gives "0/100". With
  // neither score the text stays unset.
  if (const std::optional<int> score = input.reportHealthScore ? input.reportHealthScore : input.recordedHealthScore) {
    p.scoreText = std::to_string(*score) + "/100";
  }
  p.refreshTooltip = text("Refresh telemetry", "Telemetriyi yenile");
  if (input.trashedAppName) {
    p.alertTitle = "'" + *input.trashedAppName + "' " + text("Leftovers", "Artıkları");
    p.alertBytes = bytes(input.trashedAppLeftoverBytes);
  }
  p.cleanNowText = text("Clean Now", "Temizle");
  p.dismissText = text("Dismiss", "Kapat");
  if (input.volumes.empty()) {
    p.loadingText = text("Loading storage info…", "Depolama bilgisi yükleniyor…");
  }
  // Takes the first three in the order given, so the caller's sorting decides which are left out:
  // five volumes give cards for indexes 0, 1 and 2.
  for (size_t i = 0; i < input.volumes.size() && i < 3; ++i) {
    const VolumeTelemetry& volume = input.volumes[i];
    MenuBarVolumeCard card;
    card.id = volume.id;
    card.name = VolumeTelemetryService::displayName(volume, input.language);
    card.symbol = volume.isInternal ? "internaldrive.fill" : "externaldrive.fill";
    card.isLow = isMonitorVolumeLow(volume, input.isPrimaryDiskBelowThreshold);
    card.freeText = bytes(volume.availableBytes) + " " + text("free", "boş");
    // Only the lower end is held here: 0.004 becomes 0.02, while a value above 1 passes through
    // and is cut when the bar is painted.
    card.barFraction = barFraction(volume.usageFraction());
    card.usedText = text("Used: ", "Kullanılan: ") + bytes(volume.usedBytes);
    card.trailingIsPurgeable = volume.purgeableBytes >= 1;
    card.trailingText = card.trailingIsPurgeable ? text("Purgeable: ", "Temizlenebilir: ") + bytes(volume.purgeableBytes)
                                                 : text("Total: ", "Toplam: ") + bytes(volume.totalBytes);
    p.volumes.push_back(std::move(card));
  }
  p.memoryTitle = "RAM · " + displayName(input.memoryPressure, input.language);
  p.memoryFigures = bytes(input.memoryUsedBytes) + " / " + bytes(input.memoryTotalBytes);
  p.memoryColor = accentHex(input.memoryPressure);
  p.memoryBarFraction = barFraction(input.memoryUsageFraction);
  // A total of zero or less leaves the label unset, which hides the whole row.
  if (input.totalReclaimedBytes >= 1) {
    p.lifetimeLabel = text("Total Reclaimed", "Toplam Açılan Alan");
    p.lifetimeBytes = bytes(input.totalReclaimedBytes);
  }
  p.smartCareText = text("Run Smart Care Scan", "Akıllı Bakım Taraması Başlat");
  p.systemJunkText = text("System Junk", "Sistem Çöpü");
  p.securityText = text("Security", "Güvenlik");
  p.vadUdaraText = "VadUdara";
  p.emptyTrashText = text("Empty Trash", "Çöpü Boşalt");
  p.emptyTrashEnabled = !input.isEmptyingTrash;
  p.openText = text("Open Sorvik", "Sorvik'i Aç");
  p.preferencesTooltip = text("Preferences & Whitelist", "Tercihler & Yoksayılanlar");
  p.quitText = text("Quit", "Çıkış");
  return p;
}

// The order matters: the window opens first, then the module is selected, and its scan comes last.
std::vector<MenuBarMonitorStep> monitorActionSteps(MenuBarMonitorAction action) {
  using S = MenuBarMonitorStep;
  switch (action) {
    case MenuBarMonitorAction::refresh:
      return {S::refreshVolumes, S::refreshMemory};
    case MenuBarMonitorAction::cleanNow:
      return {S::openMainWindow, S::cleanTrashedAppAlert};
    case MenuBarMonitorAction::dismissAlert:
      return {S::dismissTrashedAppAlert};
    case MenuBarMonitorAction::smartCare:
      return {S::openMainWindow, S::selectSmartCare, S::runSmartCareScan};
    case MenuBarMonitorAction::systemJunk:
      return {S::openMainWindow, S::selectSystemJunk, S::scanSystemJunk};
    case MenuBarMonitorAction::security:
      return {S::openMainWindow, S::selectProtection, S::scanProtectionAndPrivacy};
    case MenuBarMonitorAction::vadUdara:
      return {S::openMainWindow, S::selectVadUdara, S::scanDevArtifacts};
    case MenuBarMonitorAction::emptyTrash:
      return {S::openMainWindow, S::requestEmptyTrash};
    case MenuBarMonitorAction::openMain:
      return {S::openMainWindow};
    case MenuBarMonitorAction::preferences:
      return {S::openMainWindow, S::showSettingsSheet};
    case MenuBarMonitorAction::quit:
      return {S::quit};
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new action lacks a case.
  return {};
}

}  // namespace sorvik
