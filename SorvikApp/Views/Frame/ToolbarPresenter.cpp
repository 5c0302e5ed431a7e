/*
 * Decides what the window's toolbar shows: which controls are visible, enabled or active, the
 * subtitle, and each control's title, help text, accessible name and symbol. `ToolbarInput::from`
 * copies the needed values out of the view model, and `state` and `subtitle` work from that copy
 * alone. The wording functions depend only on the control and the language, and an empty title or
 * help text means that the control has none.
 */
#include "SorvikApp/Views/Frame/ToolbarPresenter.h"

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "VornKit/Localization/VornText.h"

namespace sorvik {

using vorn::VornLanguage;
using vorn::vornText;

ToolbarInput ToolbarInput::from(const CleanWorkspaceViewModel& vm) {
  ToolbarInput input;
  input.activeClusterLabel = vm.activeClusterLabel.get();
  input.selectedFolder = vm.selectedFolderURL.get();
  input.selectedTab = vm.selectedTab.get();
  input.canUndoLastCleanup = vm.canUndoLastCleanup();
  input.isRestoringTrash = vm.isRestoringTrash.get();
  input.isRunningSmartCare = vm.isRunningSmartCare.get();
  input.isScanning = vm.isScanning.get();
  return input;
}

namespace toolbarPresenter {

// Visibility and enabling are separate answers: during a restore, undo is disabled but remains
// visible as long as the view model still reports a cleanup to undo. Likewise rescan is shown once
// a folder is selected and is only disabled while a scan runs.
ToolbarState state(const ToolbarInput& input) {
  ToolbarState state;
  state.undoVisible = input.canUndoLastCleanup;
  state.undoEnabled = !input.isRestoringTrash;
  // Follows the selected tab, not the run: a scan started from another tab does not mark the
  // control active.
  state.smartCareActive = input.selectedTab == CleanModuleTab::smartCare;
  state.smartCareEnabled = !input.isRunningSmartCare;
  state.rescanVisible = input.selectedFolder.has_value();
  state.rescanEnabled = !input.isScanning;
  return state;
}

// The most specific text wins: a cluster label hides the folder, and the general list of modules
// appears only when neither is set. Label and folder are returned as they are, in either language.
std::string subtitle(const ToolbarInput& input, VornLanguage language) {
  if (input.activeClusterLabel) {
    return *input.activeClusterLabel;
  }
  if (input.selectedFolder) {
    return *input.selectedFolder;
  }
  return vornText("Smart Care · System/AI Junk · Security · Speed · Apps",
                  "Akıllı Bakım · Sistem/AI · Güvenlik · Hız · Uygulamalar", language);
}

std::string title(ToolbarControl control, VornLanguage language) {
  switch (control) {
    case ToolbarControl::undo:
      return vornText("Undo Trash", "Geri Al", language);
    case ToolbarControl::smartCare:
      return vornText("Smart Care", "Akıllı Bakım", language);
    case ToolbarControl::clusters:
      return vornText("Clusters", "Kümeler", language);
    case ToolbarControl::scanFolder:
      return vornText("Scan Folder", "Klasör Tara", language);
    case ToolbarControl::exportMenu:
      return vornText("Export", "Dışa Aktar", language);
    // These two have no title, so accessibleName falls back to their help text; each needs a
    // non-empty one there.
    case ToolbarControl::rescan:
    case ToolbarControl::preferences:
      return {};
  }
  return {};
}

// The shortcuts named are the menu commands' own, Ctrl here.
std::string helpText(ToolbarControl control, VornLanguage language) {
  switch (control) {
    case ToolbarControl::undo:
      return vornText("Restore items from the last cleanup back to their original paths (Ctrl+Z)",
                      "Son temizlikte çöpe atılan öğeleri orijinal yerlerine geri yükle (Ctrl+Z)", language);
    case ToolbarControl::smartCare:
      return vornText("Run 1-click 5-pillar Smart Care scan across your entire system",
                      "Tüm sistem için tek tık 5 sütunlu Akıllı Bakım taramasını başlat", language);
    case ToolbarControl::clusters:
      return vornText("Split large folders into selectable scan clusters & speed options",
                      "Büyük klasörleri seçilebilir tarama kümelerine böl ve hız ayarlarını aç", language);
    case ToolbarControl::rescan:
      return vornText("Rescan active view", "Aktif görünümü yeniden tara", language);
    case ToolbarControl::preferences:
      return vornText("Preferences, App Trash Guard & Ignore List (Ctrl+,)",
                      "Tercihler, Uygulama Çöp Koruması & Yoksayılanlar (Ctrl+,)", language);
    // No help text for these two; their titles already serve as accessible names. A control must
    // have at least one of the two texts, or it would be left without a name.
    case ToolbarControl::scanFolder:
    case ToolbarControl::exportMenu:
      return {};
  }
  return {};
}

// Undo gives its title, "Undo Trash"; rescan has an empty title and gives "Rescan active view"
// instead.
std::string accessibleName(ToolbarControl control, VornLanguage language) {
  std::string name = title(control, language);
  return name.empty() ? helpText(control, language) : name;
}

// The returned view points at string literals, which live as long as the program, so a caller may
// keep it. Symbols do not depend on the language.
std::string_view symbol(ToolbarControl control) {
  switch (control) {
    case ToolbarControl::undo:
      return "arrow.uturn.backward";
    case ToolbarControl::smartCare:
      return "sparkles";
    case ToolbarControl::clusters:
      return "square.stack.3d.up.fill";
    case ToolbarControl::scanFolder:
      return "folder.badge.plus";
    case ToolbarControl::rescan:
      return "arrow.clockwise";
    case ToolbarControl::exportMenu:
      return "square.and.arrow.up";
    case ToolbarControl::preferences:
      return "gearshape.fill";
  }
  return {};
}

std::string exportCsvItem(VornLanguage language) {
  return vornText("Export CSV Report…", "CSV Raporu Dışa Aktar…", language);
}

std::string exportJsonItem(VornLanguage language) {
  return vornText("Export JSON Audit…", "JSON Denetim Raporu…", language);
}

std::string versionBadgeHelp(VornLanguage language) {
  return vornText("Version history & runtime logs", "Sürüm geçmişi ve uygulama logları", language);
}

}  // namespace toolbarPresenter
}  // namespace sorvik
