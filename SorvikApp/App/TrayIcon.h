#pragma once
// The tray icon: the label's symbol drawn as its icon, the label's text as
// its tool tip, and the disk monitor as its frameless popup panel, whose
// buttons run their steps on the workspace in the panel's order. Without a
// system tray there is no icon (the popup still opens by showPopup(), and
// the commands stay in the window's menus) and closing the main window
// quits (see ApplicationShell). GUI thread only.

#include "SorvikApp/App/TrayLabel.h"
#include "SorvikApp/Views/Frame/MenuBarDiskMonitorPresenter.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>

#include <functional>

class QSystemTrayIcon;

namespace sorvik {

class MenuBarDiskMonitorView;
class WorkspaceCommands;

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  TrayIcon(WorkspaceCommands& commands, std::function<void()> openMainWindow, QObject* parent = nullptr);
  ~TrayIcon() override;

  // The label and the panel from the workspace's state now.
  void refresh();
  void setLabel(const TrayLabel& label);
  const TrayLabel& label() const { return label_; }
  bool hasIcon() const { return icon_ != nullptr; }

  // The panel, made with the workspace's state of the moment when first
  // asked for (it is not made at start: the window comes first).
  MenuBarDiskMonitorView& popup();
  bool hasPopup() const { return popup_ != nullptr; }
  // Shows the panel at `at` (screen pixels), kept on the screen.
  void showPopup(QPoint at);
  // The steps of a panel button, in order.
  void perform(MenuBarMonitorAction action);

  // The symbol drawn at `size` pixels: a pie chart, a warning triangle or a
  // shield with an exclamation mark.
  static QPixmap symbolPixmap(const std::string& symbol, int size);

 signals:
  void quitRequested();

 private:
  void togglePopup();
  void hidePopup();

  WorkspaceCommands& commands_;
  std::function<void()> openMainWindow_;
  TrayLabel label_;
  QSystemTrayIcon* icon_ = nullptr;
  MenuBarDiskMonitorView* popup_ = nullptr;
};

}  // namespace sorvik
