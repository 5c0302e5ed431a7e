#pragma once
// The main window's menu bar, built from the menu table: one QAction per
// command (object name = the command's id) plus the standard Quit. Titles
// follow the workspace's language and the enabled and shown states its
// state, whenever refresh() runs: the owner calls it after every change of
// the workspace (one queued call for a burst), and each menu refreshes
// itself before it opens. A hidden action's shortcut does nothing. GUI
// thread only.

#include "SorvikApp/App/MenuCommandTable.h"

#include <QObject>

#include <map>
#include <string>
#include <string_view>

class QAction;
class QMenu;
class QMenuBar;

namespace sorvik {

class ApplicationMenus : public QObject {
  Q_OBJECT

 public:
  ApplicationMenus(QMenuBar& bar, WorkspaceCommands& commands, QObject* parent = nullptr);

  void refresh();

  // The action of a table command, or "app.quit"; null for an unknown id.
  QAction* action(std::string_view id) const;
  QMenu* menu(MenuPlace place) const;

 signals:
  void quitRequested();

 private:
  WorkspaceCommands& commands_;
  std::map<MenuPlace, QMenu*> menus_;
  std::map<std::string, QAction*, std::less<>> actions_;
  // Table row of each action, for its titles and predicates.
  std::map<QAction*, const MenuCommand*> rows_;
};

}  // namespace sorvik
