#include "SorvikApp/App/WorkspaceApplication.h"

#include "SorvikApp/App/AIAndFeedbackWindows.h"
#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/CreditsAccountMenu.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/ViewModelWorkspace.h"
#include "SorvikApp/App/WorkspaceWidgetSeams.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "VornKit/Utilities/TimelineMarks.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsHeaderPill.h"

#include <QCoreApplication>

namespace sorvik {

WorkspaceApplication::WorkspaceApplication(const std::vector<std::string>& startPaths, WindowMenus menus)
    : WorkspaceApplication(WorkspaceServices::forRunningApplication(QCoreApplication::instance()), startPaths, menus) {}

WorkspaceApplication::WorkspaceApplication(WorkspaceServices services, const std::vector<std::string>& startPaths,
                                           WindowMenus menus)
    : picker_(std::make_shared<DialogFilePicker>()) {
  keepPoolThreads();
  services.filePicker = picker_;
  services.previewPanel = std::make_shared<PreviewWindowPanel>();
  const std::shared_ptr<const MemoryTelemetrySource> memory = services.memory;
  viewModel_ = std::make_unique<CleanWorkspaceViewModel>(std::move(services));
  workspace_ = std::make_unique<ViewModelWorkspace>(*viewModel_, memory);
  vorn::timelineMarks::mark("view model made");
  if (!startPaths.empty()) {
    workspace_->openItems(startPaths);
  }
  content_ = new MainWorkspaceView(*viewModel_);
  vorn::timelineMarks::mark("workspace view made");
  // The credits pill in the toolbar's account slot, in the interface
  // language; it and the Account menu's wallet show the one credits store.
  content_->toolbar().setAccountWidget(new vorn::VornCreditsHeaderPill(
      CreditsAccountMenu::makeProcessStore(), vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)),
      std::nullopt));
  shell_ = std::make_unique<ApplicationShell>(*workspace_, workspace_.get(), content_, menus);
  picker_->setParentWindow(&shell_->mainWindow());
  vorn::timelineMarks::mark("window made");
  QObject::connect(workspace_.get(), &ViewModelWorkspace::changed, shell_.get(), &ApplicationShell::scheduleRefresh);
  aiAndFeedback_ = new AIAndFeedbackWindows([workspace = workspace_.get()] { return workspace->language(); },
                                            &shell_->mainWindow());
  QObject::connect(workspace_.get(), &ViewModelWorkspace::aiSettingsRequested, aiAndFeedback_,
                   &AIAndFeedbackWindows::showAISettings);
  QObject::connect(workspace_.get(), &ViewModelWorkspace::feedbackComposerRequested, aiAndFeedback_,
                   &AIAndFeedbackWindows::showFeedbackComposer);
}

// The view model's work is told to stop at once (it ends while the window
// goes); the shell (and the window with the content) goes first, the view
// model it shows last, waiting for its work as it goes.
WorkspaceApplication::~WorkspaceApplication() {
  viewModel_->stopAllWork();
  shell_.reset();
  workspace_.reset();
  viewModel_.reset();
}

}  // namespace sorvik
