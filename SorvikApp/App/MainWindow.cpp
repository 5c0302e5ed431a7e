#include "SorvikApp/App/MainWindow.h"

#include "SorvikApp/App/AppIcon.h"
#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/CreditsAccountMenu.h"
#include "SorvikApp/App/SpaceKeyPreviewFilter.h"
#include "SorvikApp/App/WorkspaceCommands.h"
#include "VornKit/Design/VornTitlebarMetricsObserver.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/ForegroundGate.h"

#include <QMenuBar>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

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
      setAppIconLater(*this);
    }
  }
  return QMainWindow::eventFilter(watched, event);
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
