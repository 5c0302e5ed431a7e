/*
 * Maps every module tab to a function that builds its panel, so a caller of makePanel() needs to
 * know no panel class. The constructor fills the slots, setFactory() replaces one, and makePanel()
 * runs the tab's function on the view model.
 */
#include "SorvikApp/Views/Frame/ModulePanels.h"

#include "SorvikApp/Views/Applications/ApplicationsCenterView.h"
#include "SorvikApp/Views/DiskMap/SunburstDiskMapView.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspaceView.h"
#include "SorvikApp/Views/Junk/SystemJunkView.h"
#include "SorvikApp/Views/LargeFiles/LargeFilesView.h"
#include "SorvikApp/Views/Performance/PerformanceMaintenanceView.h"
#include "SorvikApp/Views/Protection/ProtectionAndPrivacyView.h"
#include "SorvikApp/Views/SmartCare/SmartCareDashboardView.h"
#include "SorvikApp/Views/Tools/FileShredderView.h"
#include "SorvikApp/Views/Tools/VadUdaraView.h"

#include <cstddef>

namespace sorvik {
namespace {

// Each instantiation is a plain function that fits ModulePanelFactory.
template <typename Panel>
QWidget* make(CleanWorkspaceViewModel& viewModel) {
  // The panel starts without a parent, so whoever asked for it has to give it one or delete it.
  return new Panel(viewModel);
}

}  // namespace

ModulePanelRegistry::ModulePanelRegistry() {
  // Every module's panel; one line each.
  setFactory(CleanModuleTab::diskMap, make<SunburstDiskMapView>);
  setFactory(CleanModuleTab::duplicates, make<DuplicatesWorkspaceView>);
  setFactory(CleanModuleTab::largeFiles, make<LargeFilesView>);
  setFactory(CleanModuleTab::shredder, make<FileShredderView>);
  setFactory(CleanModuleTab::vadUdara, make<VadUdaraView>);
  setFactory(CleanModuleTab::systemJunk, make<SystemJunkView>);
  setFactory(CleanModuleTab::protection, make<ProtectionAndPrivacyView>);
  setFactory(CleanModuleTab::smartCare, make<SmartCareDashboardView>);
  setFactory(CleanModuleTab::performance, make<PerformanceMaintenanceView>);
  setFactory(CleanModuleTab::uninstaller, make<ApplicationsCenterView>);
}

// The enum value is the index, unchecked: with ten slots it must stay within 0 to 9.
void ModulePanelRegistry::setFactory(CleanModuleTab tab, ModulePanelFactory factory) {
  factories_[static_cast<std::size_t>(tab)] = std::move(factory);
}

// An empty factory throws std::bad_function_call here instead of giving null.
QWidget* ModulePanelRegistry::makePanel(CleanModuleTab tab, CleanWorkspaceViewModel& viewModel) const {
  return factories_[static_cast<std::size_t>(tab)](viewModel);
}

}  // namespace sorvik
