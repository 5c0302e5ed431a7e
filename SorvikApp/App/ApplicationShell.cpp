#include "SorvikApp/App/ApplicationShell.h"

#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/CreditsAccountMenu.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/SpaceKeyPreviewFilter.h"
#include "SorvikApp/App/TrayIcon.h"
#include "SorvikApp/App/WorkspaceCommands.h"
#include "SorvikApp/Support/IconTheme.h"
#include "VornKit/Design/VornFocusRing.h"
#include "VornKit/Design/VornQtApplicationHost.h"
#include "VornKit/Design/VornQtTranslations.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/System/VornAppActivationDelegate.h"

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QElapsedTimer>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWindow>

namespace sorvik {

ApplicationShell::ApplicationShell(WorkspaceCommands& commands, QObject* guard, QWidget* content, WindowMenus menus,
                                   QObject* parent)
    : QObject(parent),
      commands_(commands),
      spaceFilter_(std::make_unique<SpaceKeyPreviewFilter>()),
      qtTranslations_(new vorn::VornQtTranslations(this)) {
  qApp->installEventFilter(spaceFilter_.get());
  window_ = new MainWindow(commands_, guard, *spaceFilter_, menus);
  window_->setCentralWidget(content);
  if (window_->hasMenus()) {
    connect(&window_->menus(), &ApplicationMenus::quitRequested, qApp, &QApplication::quit, Qt::QueuedConnection);
  }

  trayAvailable_ = QSystemTrayIcon::isSystemTrayAvailable();
  tray_ = new TrayIcon(commands_, [this] { openMainWindow(); }, this);
  connect(tray_, &TrayIcon::quitRequested, qApp, &QApplication::quit, Qt::QueuedConnection);
  // With a tray the application lives on when its window closes and comes
  // back through the tray; without one, closing the window quits.
  QApplication::setQuitOnLastWindowClosed(!trayAvailable_);

  host_ = std::make_unique<vorn::VornQtApplicationHost>();
  activation_ = std::make_unique<vorn::VornAppActivationDelegate>(*host_);
  // The kit's reopen announces that no window is shown: this application's
  // answer is its main window. Posted on the GUI thread (reopen()).
  reopenObserver_ = vorn::VornNotificationCenter::shared().addObserver(
      std::string(vorn::vornReopenStudioWindow),
      [shell = QPointer<ApplicationShell>(this)](const vorn::VornNotification&) {
        if (shell) {
          shell->openMainWindow();
        }
      });
  refreshNow();
}

ApplicationShell::~ApplicationShell() {
  reopenObserver_.reset();
  qApp->removeEventFilter(spaceFilter_.get());
  delete window_;
}

namespace {

// A new window's buffer is fresh memory, shared with the X server: the
// first frame would take a page fault for each of its pages (about 12 ms
// for a 1280 x 800 window on a virtual machine) within the event that paints
// it, and the server as many on its first read of them, which the next
// frame waits for. Filled here with the window's ground and shown once,
// waiting for the server (one round trip), before the event loop turns, the
// first frames find every page in place. The first frame paints the whole
// window over this fill.
void prepareFirstFrame(QWidget& window) {
  QBackingStore* store = window.backingStore();
  if (store == nullptr || window.size().isEmpty()) {
    return;
  }
  const QRect area(QPoint(0, 0), window.size());
  store->resize(area.size());
  store->beginPaint(area);
  if (QPaintDevice* device = store->paintDevice()) {
    QPainter painter(device);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, window.palette().window());
  }
  store->endPaint();
  store->flush(area);
  (void)QCursor::pos();  // a round trip: the server has read the buffer
}

// Handles the window's events until the display server has shown it (its
// first exposure paints the whole window), for a tenth of a second at most:
// a window manager may keep a new window back, and the work waits no longer.
void awaitFirstExposure(QWidget& window) {
  QWindow* handle = window.windowHandle();
  QElapsedTimer waited;
  waited.start();
  while (handle != nullptr && !handle->isExposed() && waited.elapsed() < 100) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!handle->isExposed()) {
      QThread::usleep(500);  // the server's answer is on its way
    }
  }
}

// The pointer shapes the windows show (a text field's I-beam, a link's or
// a button's pointing hand, the map's open and closed hands, a list
// header's divider, a dialog's size grip), each made once, here, before the
// first window is shown: the display plugin looks a shape up in the
// pointer's theme the first time a window wants it, opening a few small
// files in the home and the system's icon folders, which on a slow home
// would be read within the event that first wants the shape. The plugin
// keeps every shape it made for the rest of the run, so
// a window that wants one later finds it made. A window of each screen is
// made without being shown, and each shape is set on it in turn.
void prepareCursors() {
  constexpr Qt::CursorShape shapes[] = {Qt::ArrowCursor,    Qt::IBeamCursor,      Qt::PointingHandCursor,
                                        Qt::OpenHandCursor, Qt::ClosedHandCursor, Qt::SplitHCursor,
                                        Qt::SizeFDiagCursor};
  for (QScreen* screen : QGuiApplication::screens()) {
    QWindow window(screen);
    window.create();
    for (const Qt::CursorShape shape : shapes) {
      window.setCursor(shape);
    }
  }
}

}  // namespace

void ApplicationShell::openMainWindow() {
  if (!window_) {
    return;
  }
  const bool firstShow = window_->windowHandle() == nullptr;
  if (firstShow) {
    prepareCursors();
    // Within the screen's available area: a small screen gets a smaller
    // window, not one whose toolbar and bottom lie past its edges.
    window_->fitToScreen();
  }
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  if (firstShow) {
    prepareFirstFrame(*window_);
  }
  window_->raise();
  window_->activateWindow();
}

void ApplicationShell::openPaths(const std::vector<std::string>& paths) {
  const bool comesIntoView = window_ && !window_->isVisible();
  // At start-up (before the event loop runs: the wait below handles events
  // itself) the work the paths start waits for the window's first picture,
  // which took three times its own time on the processor while a scan's
  // threads held every one.
  const bool holdsWork = comesIntoView && !paths.empty() && QThread::currentThread()->loopLevel() == 0;
  if (holdsWork) {
    commands_.holdWork();
  }
  if (!paths.empty()) {
    commands_.openItems(paths);
  }
  if (comesIntoView) {
    // The views read what the paths changed (the scan's overlay, the
    // sidebar's row for the folder) before the window shows: a widget
    // added to a shown window is shown on its own a turn later, and that
    // asks the display server where the pointer is while the server is
    // still busy with the window's first picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }
  openMainWindow();
  if (holdsWork) {
    awaitFirstExposure(*window_);
    commands_.releaseWork();
  }
}

void ApplicationShell::reopen() { activation_->applicationShouldHandleReopen(host_->hasVisibleWindows()); }

void ApplicationShell::scheduleRefresh() {
  if (refreshPending_) {
    return;
  }
  refreshPending_ = true;
  QMetaObject::invokeMethod(this, &ApplicationShell::refreshNow, Qt::QueuedConnection);
}

void ApplicationShell::refreshNow() {
  refreshPending_ = false;
  qtTranslations_->follow(commands_.language());
  if (window_) {
    window_->retitle();
    window_->refreshMenus();
  }
  tray_->refresh();
}

void ApplicationShell::nameApplication() {
  QApplication::setApplicationName(QStringLiteral("sorvik"));
  QApplication::setDesktopFileName(QStringLiteral("sorvik"));
}

void ApplicationShell::applyDarkStyle() {
  // The icon theme before anything is drawn: a symbol is the theme's where
  // it has one, so a symbol drawn before the theme was found would look
  // otherwise than the same symbol drawn after.
  ensureIconTheme();
  // Fusion, with the focus ring of the design tokens on every control.
  vorn::VornFocusRingTracker::install(*qApp);
  QPalette dark;
  const QColor window(0x14, 0x18, 0x1C);
  const QColor base(0x1B, 0x20, 0x26);
  const QColor text(0xF2, 0xF4, 0xF5);
  const QColor emerald(0x10, 0xB9, 0x81);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::WindowText, text);
  dark.setColor(QPalette::Base, base);
  dark.setColor(QPalette::AlternateBase, window.lighter(115));
  dark.setColor(QPalette::ToolTipBase, base);
  dark.setColor(QPalette::ToolTipText, text);
  dark.setColor(QPalette::Text, text);
  dark.setColor(QPalette::Button, base.lighter(120));
  dark.setColor(QPalette::ButtonText, text);
  dark.setColor(QPalette::BrightText, Qt::white);
  dark.setColor(QPalette::Highlight, emerald);
  dark.setColor(QPalette::HighlightedText, Qt::black);
  dark.setColor(QPalette::Link, emerald.lighter(130));
  dark.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 128));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, QColor(255, 255, 255, 110));
  }
  QApplication::setPalette(dark);
}

}  // namespace sorvik

#include "moc_ApplicationShell.cpp"
