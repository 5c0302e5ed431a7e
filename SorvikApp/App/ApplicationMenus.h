#pragma once
// The main window's menu bar: the kit's standard menus (application, File,
// Edit, Window) around the workspace's own commands, all described once
// here as the kit's menu elements: titles in English and Turkish, shortcuts
// written as on the Mac (Command read as Ctrl), the operation, and when a
// command is enabled and shown. Titles follow the workspace's language and
// the states its state, whenever refresh() runs: the owner calls it after
// every change of the workspace (one queued call for a burst), and each
// menu refreshes itself before it opens. A hidden or disabled command's
// shortcut does nothing. The application itself starts through the kit's
// launcher, which installs the menus and keeps their controller; these
// menus then only use it. GUI thread only.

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

// The standard handler of the launched application: Quit ends the event
// loop (at its next turn), the other standard items act as the kit's do.
void performApplicationStandardAction(std::string_view selector);

class ApplicationMenus : public QObject {
  Q_OBJECT

 public:
  // Builds the menus into `bar` and keeps their controller; Quit is
  // quitRequested().
  ApplicationMenus(QMenuBar& bar, WorkspaceCommands& commands, QObject* parent = nullptr);
  // The menus the launcher installed from workspaceMenuConfiguration; the
  // launcher keeps `installed` for as long as the window lives.
  explicit ApplicationMenus(vorn::VornAppMenuController& installed, QObject* parent = nullptr);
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
  std::unique_ptr<vorn::VornAppMenuController> owned_;
  vorn::VornAppMenuController* controller_;
};

}  // namespace sorvik
