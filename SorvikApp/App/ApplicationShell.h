#pragma once
// Everything around the main window: the Fusion style with its dark
// palette, the Space-bar filter, the tray icon, the way back into the main
// window, the routing of paths the application is asked to open (from the
// command line or from a later launch), a later launch's reopen (the kit's
// activation over the running application), and Qt's own texts (its
// dialogs' standard buttons and labels) in the interface language. Runs against any
// WorkspaceCommands; refreshes menus, tray and Qt's texts in one queued call
// however many changes come in a row. GUI thread only.

#include "SorvikApp/App/WindowMenus.h"
#include "VornKit/Utilities/VornNotificationCenter.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace vorn {
class VornAppActivationDelegate;
class VornQtApplicationHost;
class VornQtTranslations;
}  // namespace vorn

namespace sorvik {

class MainWindow;
class SpaceKeyPreviewFilter;
class TrayIcon;
class WorkspaceCommands;

class ApplicationShell : public QObject {
  Q_OBJECT

 public:
  // `guard` is the QObject the workspace lives in; `content` becomes the
  // main window's central widget; `menus` says who fills its menu bar.
  ApplicationShell(WorkspaceCommands& commands, QObject* guard, QWidget* content,
                   WindowMenus menus = WindowMenus::builtByWindow, QObject* parent = nullptr);
  ~ApplicationShell() override;

  MainWindow& mainWindow() const { return *window_; }
  TrayIcon* trayIcon() const { return tray_; }
  // Qt's own texts, following the workspace's language.
  const vorn::VornQtTranslations& qtTranslations() const { return *qtTranslations_; }
  // True when closing the main window leaves the application running.
  bool keepsRunningWithoutWindow() const { return tray_ != nullptr && trayAvailable_; }

  // Raises the main window (shown again if it was closed) and activates it.
  void openMainWindow();
  // Paths (bytes) from the command line or a later launch: the window comes
  // forward and the workspace opens them, each like a drop of its own.
  void openPaths(const std::vector<std::string>& paths);
  // A later launch without paths: the window last in front comes forward
  // (restored when minimised); with no window shown, the main window opens
  // again. The kit's reopen (VornAppActivationDelegate) over this
  // application (VornQtApplicationHost).
  void reopen();
  // One refresh of menus and tray after the current burst of changes.
  void scheduleRefresh();

  // The application's names for the desktop ("sorvik", its desktop entry).
  // No display name: the window system's integration would append it to
  // every window title, and the main window's title already names it.
  static void nameApplication();
  // Fusion with the dark palette of the suite's glass theme and the focus
  // ring of its tokens, and the icon theme (ensureIconTheme) found before
  // anything is drawn.
  static void applyDarkStyle();

 private:
  void refreshNow();

  WorkspaceCommands& commands_;
  std::unique_ptr<SpaceKeyPreviewFilter> spaceFilter_;
  QPointer<MainWindow> window_;
  TrayIcon* tray_ = nullptr;
  vorn::VornQtTranslations* qtTranslations_;
  std::unique_ptr<vorn::VornQtApplicationHost> host_;
  std::unique_ptr<vorn::VornAppActivationDelegate> activation_;
  vorn::VornNotificationCenter::Registration reopenObserver_;
  bool trayAvailable_ = false;
  bool refreshPending_ = false;
};

}  // namespace sorvik
