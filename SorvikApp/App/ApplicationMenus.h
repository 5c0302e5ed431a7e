#pragma once
// The main window's menu bar: the kit's standard menus (application, File,
// Edit, Window) around the workspace's own commands, all described once
// here as the kit's menu elements: titles in English and Turkish, shortcuts
// written as on the Mac (Command read as Ctrl), the operation, and when a
// command is enabled and shown. Titles follow the workspace's language and
// the states its state, whenever refresh() runs: the owner calls it after
// every change of the workspace (one queued call for a burst), and each
// menu refreshes itself before it opens. A hidden or disabled command's
// shortcut does nothing. GUI thread only.

#include "SorvikApp/App/WorkspaceCommands.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string_view>

class QAction;
class QMenu;
class QMenuBar;

namespace vorn {
class VornAppMenuController;
struct VornAppMenuConfiguration;
}  // namespace vorn

namespace sorvik {

// The workspace's menus as the kit's controller builds them; Quit and the
// other standard items go to `standardHandler` (the kit's own when empty).
vorn::VornAppMenuConfiguration workspaceMenuConfiguration(
    WorkspaceCommands& commands, std::function<void(std::string_view selector)> standardHandler = {});

class ApplicationMenus : public QObject {
  Q_OBJECT

 public:
  ApplicationMenus(QMenuBar& bar, WorkspaceCommands& commands, QObject* parent = nullptr);
  ~ApplicationMenus() override;

  void refresh();

  // The action of a command by its id ("file.rescan", "app.quit",
  // "edit.undo"); null for an unknown id.
  QAction* action(std::string_view id) const;
  // A top-level menu: "app", "file", "edit", "navigate", "help", "window".
  QMenu* menu(std::string_view id) const;
  vorn::VornAppMenuController& controller() const { return *controller_; }

 signals:
  void quitRequested();

 private:
  std::unique_ptr<vorn::VornAppMenuController> controller_;
};

}  // namespace sorvik
