#pragma once
// The main window, named "main": 1320 × 840 at first where the screen has
// the room, else as large as its available area allows (frame included),
// never smaller than 780 × 520 (an 800 × 600 screen holds it with its frame
// and a desktop panel), with the menu bar of the menu table, in the
// frame the desktop draws, and the application's icon from its first
// exposure on. Each time
// it is shown it tells the workspace (which refreshes volumes and memory)
// and installs the Space-bar hook. It keeps its title-bar metrics current
// for its content (full screen or framed). Closing it only hides it; the
// shell decides whether that quits. GUI thread only.

#include "SorvikApp/App/WindowMenus.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QMainWindow>

namespace vorn {
class VornAppMenuController;
class VornTitlebarMetricsObserver;
}

namespace sorvik {

class ApplicationMenus;
class CreditsAccountMenu;
class SpaceKeyPreviewFilter;
class WorkspaceCommands;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr QSize defaultSize{1320, 840};
  static constexpr QSize minimumContentSize{780, 520};

  // `guard` is the object whose life the workspace shares (the view model).
  MainWindow(WorkspaceCommands& commands, QObject* guard, SpaceKeyPreviewFilter& spaceFilter,
             WindowMenus menus = WindowMenus::builtByWindow, QWidget* parent = nullptr);

  // Where the window opens on a screen whose available area (without the
  // desktop's panels) is `available`, in a frame of `frame` around its
  // content: the default size, made smaller where it does not fit, never
  // below the minimum; the frame centred in the area, its top-left corner
  // inside it. The content's rectangle.
  static QRect fittedGeometry(const QRect& available, const QMargins& frame);
  // The most room a window opened over `near` (the main window, a widget of
  // it, or none) has for its content: its screen's available area less the
  // frame the desktop gave `near`'s window (none while unknown). The
  // application's other windows take their size within it.
  static QSize roomOnScreen(const QWidget* near);
  // Sizes and places the window as `fittedGeometry` says for its screen,
  // with the frame the desktop gave it (none known before it was first
  // shown); once shown the first time, it fits itself again to the frame
  // it really got. For the window's first appearance.
  void fitToScreen();

  // The launcher has put the workspace's menus into the menu bar; the
  // "Account" menu follows them.
  void installMenus(vorn::VornAppMenuController& installed);
  bool hasMenus() const { return menus_ != nullptr; }
  ApplicationMenus& menus() const { return *menus_; }
  // The "Account" menu with the credits wallet.
  CreditsAccountMenu& accountMenu() const { return *accountMenu_; }
  // Titles and states of every menu after a change of the workspace.
  void refreshMenus();
  // Publishes the window's title-bar metrics each time they change.
  vorn::VornTitlebarMetricsObserver& titlebar() const { return *titlebar_; }
  // "Sorvik Pro — Linux care and VadUdara by Velmora", in `language`. It
  // names the application once: the application sets no display name,
  // which the window system's integration would append to it.
  static QString title(vorn::VornLanguage language);
  // Takes the title in the workspace's language; the shell calls it after
  // every change of the workspace.
  void retitle();

 signals:
  void shown();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // At the first exposure: the views' pending readings, before it is drawn.
  void showWorkspaceAsItStands();

  WorkspaceCommands& commands_;
  QObject* guard_;
  SpaceKeyPreviewFilter& spaceFilter_;
  ApplicationMenus* menus_ = nullptr;
  CreditsAccountMenu* accountMenu_ = nullptr;
  vorn::VornTitlebarMetricsObserver* titlebar_;
  bool iconAsked_ = false;
  // Fitted to the screen without knowing its frame: fits again once shown.
  bool fitsToItsFrame_ = false;
};

}  // namespace sorvik
