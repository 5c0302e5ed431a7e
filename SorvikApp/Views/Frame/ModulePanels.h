#pragma once
// The one place where the window chooses the panel of a module: a factory
// per module tab, each made from the view model alone, one line each in
// ModulePanels.cpp.
// Tests and tools may replace a factory on a registry of their own. GUI
// thread only.

#include "SorvikApp/ViewModels/CleanModuleTab.h"

#include <array>
#include <functional>

class QWidget;

namespace sorvik {

class CleanWorkspaceViewModel;

using ModulePanelFactory = std::function<QWidget*(CleanWorkspaceViewModel&)>;

class ModulePanelRegistry {
 public:
  // Every tab with the panel this build has for it.
  ModulePanelRegistry();

  void setFactory(CleanModuleTab tab, ModulePanelFactory factory);
  // A new panel of the tab (owned by the caller).
  QWidget* makePanel(CleanModuleTab tab, CleanWorkspaceViewModel& viewModel) const;

 private:
  std::array<ModulePanelFactory, 10> factories_;
};

}  // namespace sorvik
