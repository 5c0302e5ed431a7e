#pragma once
// The running Qt application as the kit's application services see it
// (VornApplicationHost), so that VornAppActivationDelegate can be adopted by
// a suite application here: the application's top-level windows front to
// back, raised and activated through the window system, and work queued to
// the GUI thread's event loop. Widget windows are met through their
// QWindow. Made and used on the GUI thread after the QGuiApplication, except
// runOnMainThread, which any thread may call; work queued by it runs only
// while the host lives.
//
// Panels are passed over as the delegate asks: tool windows (floating
// palettes, a preview), pop-ups (a tray panel, menus), tool tips, splash
// screens, drawers and windows that bypass the window manager. A window can
// become the main window when it is a plain top-level window that takes the
// focus; dialogs and sheets cannot.

#include "VornKit/System/VornApplicationHost.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QWindow;

namespace vorn {

class VornQtApplicationHost final : public QObject, public VornApplicationHost {
 public:
  explicit VornQtApplicationHost(QObject* parent = nullptr);
  ~VornQtApplicationHost() override;

  // Every application with windows is a regular one here: the task bar and
  // the window switcher list its main windows. Nothing to change.
  void setRegularActivationPolicy() override;
  // The window system activates windows, not applications: with no window
  // of the application active, the front window that can take the focus
  // (not a panel) is asked to become active.
  void activateIgnoringOtherApps() override;
  // Whether a window other than a panel is shown (a minimised one counts):
  // a tray panel alone leaves nothing to bring forward.
  bool hasVisibleWindows() const override;
  // The shown top-level windows: those activated most recently first, then
  // the others, newest first (a window system stacks a new window on top).
  // The pointers stay valid until the next call.
  std::vector<VornApplicationWindow*> orderedWindows() override;
  void runOnMainThread(std::chrono::milliseconds delay, std::function<void()> work) override;

  static bool isPanel(const QWindow& window);
  static bool canBecomeMain(const QWindow& window);

 protected:
  bool event(QEvent* event) override;

 private:
  class QueuedWork;
  class Window;

  void noteActivated(QWindow* window);
  std::vector<QWindow*> shownWindowsFrontToBack() const;

  // Most recently active first; entries of closed windows drop out.
  QList<QPointer<QWindow>> activationOrder_;
  std::vector<std::unique_ptr<Window>> handedOut_;
};

}  // namespace vorn
