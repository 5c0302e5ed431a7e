/*
 * Maps each module tab to a function that creates its panel. The constructor fills the table with
 * instances of one template, and makePanel() looks the tab up in the same table and calls what it
 * finds.
 */
#include "SorvikApp/Views/ModulePanels.h"

#include "SorvikApp/Views/ApplicationsCenterView.h"
#include "SorvikApp/Views/DuplicatesWorkspaceView.h"
#include "SorvikApp/Views/FileShredderView.h"
#include "SorvikApp/Views/LargeFilesView.h"
#include "SorvikApp/Views/PerformanceMaintenanceView.h"
#include "SorvikApp/Views/ProtectionAndPrivacyView.h"
#include "SorvikApp/Views/SmartCareDashboardView.h"
#include "SorvikApp/Views/SunburstDiskMapView.h"
#include "SorvikApp/Views/SystemJunkView.h"
#include "SorvikApp/Views/VadUdaraView.h"

#include <cstddef>

namespace sorvik {
namespace {

// The panel is made without a parent, so whoever asked for it has to put it in a widget tree or
// delete it.
template <typename Panel>
QWidget* make(CleanWorkspaceViewModel& viewModel) {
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

// The tab's numeric value is the index, so factories_ needs a slot for it. A second call for a tab
// replaces the first.
void ModulePanelRegistry::setFactory(CleanModuleTab tab, ModulePanelFactory factory) {
  factories_[static_cast<std::size_t>(tab)] = std::move(factory);
}

// Builds a new panel on each call; the tab's slot must have been filled before.
QWidget* ModulePanelRegistry::makePanel(CleanModuleTab tab, CleanWorkspaceViewModel& viewModel) const {
  return factories_[static_cast<std::size_t>(tab)](viewModel);
}

}  // namespace sorvik
