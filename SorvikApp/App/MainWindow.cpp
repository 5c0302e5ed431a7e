#include "SorvikApp/App/MainWindow.h"

#include "SorvikApp/App/AppIcon.h"
#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/CreditsAccountMenu.h"
#include "SorvikApp/App/SpaceKeyPreviewFilter.h"
#include "SorvikApp/App/WorkspaceCommands.h"
#include "SorvikApp/Support/ViewRefresh.h"
#include "VornKit/Design/VornTitlebarMetricsObserver.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/ForegroundGate.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace sorvik {

MainWindow::MainWindow(WorkspaceCommands& commands, QObject* guard, SpaceKeyPreviewFilter& spaceFilter,
                       WindowMenus menus, QWidget* parent)
    : QMainWindow(parent), commands_(commands), guard_(guard), spaceFilter_(spaceFilter) {
  setObjectName(QStringLiteral("main"));
  retitle();
  resize(defaultSize);
  setMinimumSize(minimumContentSize);
  if (menus == WindowMenus::builtByWindow) {
    menus_ = new ApplicationMenus(*menuBar(), commands_, this);
    accountMenu_ = new CreditsAccountMenu(*menuBar(), commands_, *this, {}, this);
  }
  titlebar_ = new vorn::VornTitlebarMetricsObserver(*this);
}

QRect MainWindow::fittedGeometry(const QRect& available, const QMargins& frame) {
  const QSize room(available.width() - frame.left() - frame.right(), available.height() - frame.top() - frame.bottom());
  const QSize size = defaultSize.boundedTo(room).expandedTo(minimumContentSize);
  const QSize framed = size.grownBy(frame);
  // Centred; where even the minimum does not fit, from the area's top-left
  // corner, so that the title bar and the leading edge stay on the screen.
  const QPoint corner(available.left() + std::max(0, (available.width() - framed.width()) / 2),
                      available.top() + std::max(0, (available.height() - framed.height()) / 2));
  return {corner + QPoint(frame.left(), frame.top()), size};
}

QSize MainWindow::roomOnScreen(const QWidget* near) {
  const QWidget* window = near != nullptr ? near->window() : nullptr;
  const QScreen* screen = window != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  }
  const QMargins frame =
      window != nullptr && window->windowHandle() != nullptr ? window->windowHandle()->frameMargins() : QMargins();
  return screen->availableGeometry().size().shrunkBy(frame);
}

void MainWindow::fitToScreen() {
  const QScreen* shownOn = screen();
  if (shownOn == nullptr) {
    return;
  }
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  setGeometry(fittedGeometry(shownOn->availableGeometry(), frame));
  // Before the window is first shown its frame is not known: the desktop
  // draws it when the window appears, and the window fits again then.
  fitsToItsFrame_ = frame.isNull() && !isVisible();
}

void MainWindow::installMenus(vorn::VornAppMenuController& installed) {
  Q_ASSERT(menus_ == nullptr);
  menus_ = new ApplicationMenus(installed, this);
  accountMenu_ = new CreditsAccountMenu(*menuBar(), commands_, *this, {}, this);
}

void MainWindow::refreshMenus() {
  if (menus_ != nullptr) {
    menus_->refresh();
    accountMenu_->refresh();
  }
}

QString MainWindow::title(vorn::VornLanguage language) {
  return QString::fromStdString(vorn::vornText("Sorvik Pro — Linux care and VadUdara by Velmora",
                                               "Sorvik Pro — Velmora'dan Linux bakımı ve VadUdara", language));
}

void MainWindow::retitle() {
  const QString wanted = title(commands_.language());
  if (windowTitle() != wanted) {
    setWindowTitle(wanted);
  }
}

bool MainWindow::event(QEvent* event) {
  if (event->type() != QEvent::UpdateRequest) {
    return QMainWindow::event(event);
  }
  // A frame: a scan's readers wait for it at their next folder.
  const vorn::foregroundGate::Closed frame;
  return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose) {
    // The exposure is drawn while the window's own handler runs, after
    // this filter: the gate opens once the event has been handled (even if
    // the window goes meanwhile).
    vorn::foregroundGate::close();
    QTimer::singleShot(0, [] { vorn::foregroundGate::open(); });
    // The icon is drawn once the first frame is on its way.
    if (!iconAsked_) {
      iconAsked_ = true;
      // The frame found at this exposure first, laid out (without one, as
      // on a display with no window manager, the content moves down to
      // leave room for the window's own buttons), and only then the
      // readings waiting for their turn: a map they show is laid out once,
      // at the size it keeps, and its picture asked for once. The title
      // bar's own handling of this exposure comes after this filter.
      if (titlebar_->reportCurrentMetrics()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      }
      showWorkspaceAsItStands();
      setAppIconLater(*this);
    }
    // The desktop has framed the window by its first exposure.
    if (fitsToItsFrame_ && !windowHandle()->frameMargins().isNull()) {
      fitsToItsFrame_ = false;
      const QRect fitted = fittedGeometry(screen()->availableGeometry(), windowHandle()->frameMargins());
      if (fitted.size() != size() || !screen()->availableGeometry().contains(frameGeometry())) {
        setGeometry(fitted);
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showWorkspaceAsItStands() {
  // The first picture shows the workspace as it stands: the readings of the
  // views still waiting for their turn are made, and laid out, before it is
  // drawn. A scan that ended while the window was being shown left the
  // overlay (which reads its monitor once a frame) waiting for its turn; the
  // first exposure drew it whole over the result, and the scan's map came a
  // whole-window frame later.
  bool read = false;
  for (ViewRefresh* refresh : findChildren<ViewRefresh*>()) {
    if (refresh->isPending()) {
      refresh->runNow();
      read = true;
    }
  }
  if (read) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous()) {
    return;  // the window system un-minimising it: not a new appearance
  }
  if (windowHandle() != nullptr) {
    windowHandle()->removeEventFilter(this);
    windowHandle()->installEventFilter(this);
  }
  commands_.mainWindowDidAppear();
  spaceFilter_.setHook(makeSpacePreviewHook(guard_, &commands_));
  Q_EMIT shown();
}

}  // namespace sorvik

#include "moc_MainWindow.cpp"
