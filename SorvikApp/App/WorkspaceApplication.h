#pragma once
// The running application's objects, made in the order they depend on each
// other: the workspace view model on this build's services (with Qt's file
// dialogs and the own preview window as its seams), the shell's adapter over
// it, the main window's content and the shell itself. The application's
// entry and the screenshot tool make it the same way. GUI thread only; made
// after the QApplication and destroyed before it.

#include "SorvikApp/App/WindowMenus.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace sorvik {

class AIAndFeedbackWindows;
class ApplicationShell;
class CleanWorkspaceViewModel;
class DialogFilePicker;
class ViewModelWorkspace;
class MainWorkspaceView;

class WorkspaceApplication {
 public:
  // `startPaths` (the command line's) are opened as soon as the view model
  // is made, before the window is: a folder's scan runs while the window is
  // built and shown.
  // `menus`: who fills the main window's menu bar.
  explicit WorkspaceApplication(const std::vector<std::string>& startPaths = {},
                                WindowMenus menus = WindowMenus::builtByWindow);
  // On other services than this system's (the file picker and the preview
  // are the window's own all the same).
  WorkspaceApplication(WorkspaceServices services, const std::vector<std::string>& startPaths, WindowMenus menus);
  ~WorkspaceApplication();
  WorkspaceApplication(const WorkspaceApplication&) = delete;
  WorkspaceApplication& operator=(const WorkspaceApplication&) = delete;

  CleanWorkspaceViewModel& viewModel() const { return *viewModel_; }
  ViewModelWorkspace& workspace() const { return *workspace_; }
  MainWorkspaceView& content() const { return *content_; }
  ApplicationShell& shell() const { return *shell_; }

 private:
  std::shared_ptr<DialogFilePicker> picker_;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel_;
  std::unique_ptr<ViewModelWorkspace> workspace_;
  MainWorkspaceView* content_ = nullptr;  // owned by the main window
  std::unique_ptr<ApplicationShell> shell_;
  AIAndFeedbackWindows* aiAndFeedback_ = nullptr;  // owned by the main window
};

}  // namespace sorvik
