#pragma once
// The workspace toolbar's states and texts as pure functions: which action
// controls show and which are enabled or highlighted, the subtitle under the
// product name, and every title, help text and menu item in English and
// Turkish. The toolbar reads a ToolbarInput from the view model on each
// refresh. Stateless; safe from any thread.

#include "SorvikApp/ViewModels/CleanModuleTab.h"
#include "VornKit/Localization/VornLanguage.h"

#include <optional>
#include <string>

namespace sorvik {

class CleanWorkspaceViewModel;

struct ToolbarInput {
  std::optional<std::string> activeClusterLabel;
  std::optional<std::string> selectedFolder;
  CleanModuleTab selectedTab = CleanModuleTab::smartCare;
  bool canUndoLastCleanup = false;
  bool isRestoringTrash = false;
  bool isRunningSmartCare = false;
  bool isScanning = false;

  static ToolbarInput from(const CleanWorkspaceViewModel& viewModel);
};

struct ToolbarState {
  bool undoVisible = false;
  bool undoEnabled = false;
  bool smartCareActive = false;
  bool smartCareEnabled = true;
  bool rescanVisible = false;
  bool rescanEnabled = true;
};

// The controls the toolbar names, in their order.
enum class ToolbarControl { undo, smartCare, clusters, scanFolder, rescan, exportMenu, preferences };

namespace toolbarPresenter {

ToolbarState state(const ToolbarInput& input);
// The active cluster label (even empty), else the selected folder's path,
// else the default line.
std::string subtitle(const ToolbarInput& input, vorn::VornLanguage language);
// The title shown on the control; empty for the symbol-only ones.
std::string title(ToolbarControl control, vorn::VornLanguage language);
// The help text; empty where the toolbar gives none.
std::string helpText(ToolbarControl control, vorn::VornLanguage language);
// The name a screen reader says: the title, else the help text.
std::string accessibleName(ToolbarControl control, vorn::VornLanguage language);
std::string_view symbol(ToolbarControl control);

std::string exportCsvItem(vorn::VornLanguage language);
std::string exportJsonItem(vorn::VornLanguage language);
std::string versionBadgeHelp(vorn::VornLanguage language);

// The untranslated product name and edition tagline.
inline constexpr std::string_view productName = "Sorvik";
inline constexpr std::string_view editionTagline = "PRO";

}  // namespace toolbarPresenter
}  // namespace sorvik
