/*
 * Keeps a tray icon and a disk monitor panel in step with the workspace. State comes in through
 * refresh(), which asks the commands for the label and, if the panel exists, for its contents.
 * Clicks on the icon toggle the panel, and its buttons come back through actionRequested to
 * perform(), which turns each step into a command, the open-window callback or the quit signal.
 * Both icon_ and popup_ may be null, and the methods here work in either state.
 */
#include "SorvikApp/App/TrayIcon.h"

#include "SorvikApp/App/WorkspaceCommands.h"
#include "SorvikApp/Views/Frame/MenuBarDiskMonitorView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSystemTrayIcon>

namespace sorvik {
namespace {

// Fill colours of the three symbols: emerald for the pie, amber for the triangle, alarm for the
// shield.
const QColor emerald(0x10, 0xB9, 0x81);
const QColor amber(0xF5, 0x9E, 0x0B);
const QColor alarm(0xEF, 0x44, 0x44);

// Sizes are fractions of the box, so the mark scales with the icon. In a square box 100 wide the
// bar is 12 wide and runs from 30 to 66, and the dot, centred at 78 with radius 7.8, starts near
// 70, leaving a gap of about 4. The painter keeps the white brush and no pen afterwards.
void drawExclamation(QPainter& painter, const QRectF& box) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  const double w = box.width() * 0.12;
  painter.drawRoundedRect(QRectF(box.center().x() - w / 2, box.top() + box.height() * 0.30, w, box.height() * 0.36),
                          w / 2, w / 2);
  painter.drawEllipse(QPointF(box.center().x(), box.top() + box.height() * 0.78), w * 0.65, w * 0.65);
}

}  // namespace

TrayIcon::TrayIcon(WorkspaceCommands& commands, std::function<void()> openMainWindow, QObject* parent)
    : QObject(parent), commands_(commands), openMainWindow_(std::move(openMainWindow)) {
  // Tested once, here: without a tray at this moment icon_ stays null for the object's whole life.
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    icon_ = new QSystemTrayIcon(this);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      // Both the plain click and the context request open the panel, since no context menu is set
      // on the icon; other reasons, such as a double click, are ignored.
      if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) {
        togglePopup();
      }
    });
  }
  // An empty input gives the text "Sorvik" and the pie, so the icon has a picture before the first
  // refresh() and the commands are not called during construction.
  setLabel(TrayLabel::from({}));
}

// The panel is made without a parent, so nothing else deletes it; the icon is a child of this
// object and goes with it.
TrayIcon::~TrayIcon() { delete popup_; }

MenuBarDiskMonitorView& TrayIcon::popup() {
  if (popup_ == nullptr) {
    popup_ = new MenuBarDiskMonitorView(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popup_->setObjectName(QStringLiteral("trayPopup"));
    connect(popup_, &MenuBarDiskMonitorView::actionRequested, this, &TrayIcon::perform);
    popup_->setInput(commands_.monitorInput(), commands_.appVersion());
  }
  return *popup_;
}

// Never creates the panel, but does update one that exists and is hidden, so it is current when
// shown again.
void TrayIcon::refresh() {
  setLabel(TrayLabel::from(commands_.trayLabelInput()));
  if (popup_ != nullptr) {
    popup_->setInput(commands_.monitorInput(), commands_.appVersion());
  }
}

void TrayIcon::perform(MenuBarMonitorAction action) {
  using S = MenuBarMonitorStep;
  for (const S step : monitorActionSteps(action)) {
    switch (step) {
      // The panel is hidden before the window opens, and likewise before quitting; the other steps
      // leave it as it is.
      case S::openMainWindow:
        hidePopup();
        openMainWindow_();
        break;
      case S::refreshVolumes:
        commands_.refreshVolumes();
        break;
      case S::refreshMemory:
        commands_.refreshMemory();
        break;
      case S::cleanTrashedAppAlert:
        commands_.cleanTrashedAppAlert();
        break;
      case S::dismissTrashedAppAlert:
        commands_.dismissTrashedAppAlert();
        break;
      case S::selectSmartCare:
        commands_.selectTab(workspaceTab::smartCare);
        break;
      case S::selectSystemJunk:
        commands_.selectTab(workspaceTab::systemJunk);
        break;
      case S::selectProtection:
        commands_.selectTab(workspaceTab::protection);
        break;
      case S::selectVadUdara:
        commands_.selectTab(workspaceTab::vadUdara);
        break;
      case S::runSmartCareScan:
        commands_.runSmartCareScan();
        break;
      case S::scanSystemJunk:
        commands_.scanSystemJunk();
        break;
      case S::scanProtectionAndPrivacy:
        commands_.scanProtectionAndPrivacy();
        break;
      case S::scanDevArtifacts:
        commands_.scanDevArtifacts();
        break;
      case S::requestEmptyTrash:
        commands_.requestEmptyTrash();
        break;
      case S::showSettingsSheet:
        commands_.showSettingsSheet();
        break;
      case S::quit:
        hidePopup();
        Q_EMIT quitRequested();
        break;
    }
  }
}

void TrayIcon::setLabel(const TrayLabel& label) {
  // The shell refreshes after every change of the workspace: the tray host
  // redraws (and may re-embed) the icon only when the label changed.
  if (icon_ != nullptr && icon_->isVisible() && label == label_) {
    return;
  }
  // Stored even without an icon, so label() still answers.
  label_ = label;
  const QString text = QString::fromStdString(label.text);
  if (icon_ != nullptr) {
    QIcon icon;
    // Each size is drawn on its own, so the tray host can pick a close one instead of scaling a
    // single picture.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
      icon.addPixmap(symbolPixmap(label.symbol, size));
    }
    icon_->setIcon(icon);
    icon_->setToolTip(text);
    icon_->show();
  }
}

void TrayIcon::hidePopup() {
  if (popup_ != nullptr) {
    popup_->hide();
  }
}

void TrayIcon::togglePopup() {
  // Looks at popup_ directly, because popup() would build the panel just to test it.
  if (popup_ != nullptr && popup_->isVisible()) {
    popup_->hide();
    return;
  }
  showPopup(QCursor::pos());
}

void TrayIcon::showPopup(QPoint at) {
  MenuBarDiskMonitorView& panel = popup();
  // The size must be settled first: the placement below computes with width and height.
  panel.adjustSize();
  if (const QScreen* screen = QGuiApplication::screenAt(at)) {
    const QRect room = screen->availableGeometry();
    // Centred on the point, then pushed inside the screen. With a room from 0 to 1919 and a panel
    // 400 wide, a click at x 1900 wants 1700 and gets 1519. The panel must be narrower than the
    // room, as clamp needs ordered bounds.
    at.setX(std::clamp(at.x() - panel.width() / 2, room.left(), room.right() - panel.width()));
    // Opens downwards unless that passes the bottom edge: with bottom 1079, a click at y 1060 and
    // a height of 500, it opens upwards at 560.
    at.setY(at.y() + panel.height() > room.bottom() ? std::max(room.top(), at.y() - panel.height()) : at.y());
  }
  panel.move(at);
  panel.show();
}

QPixmap TrayIcon::symbolPixmap(const std::string& symbol, int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's contents are undefined until filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
  if (symbol == "exclamationmark.triangle.fill") {
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top());
    triangle.lineTo(box.right(), box.bottom());
    triangle.lineTo(box.left(), box.bottom());
    triangle.closeSubpath();
    painter.fillPath(triangle, amber);
    drawExclamation(painter, box);
  } else if (symbol == "exclamationmark.shield.fill") {
    QPainterPath shield;
    // The right half runs from the top centre over the shoulder to the bottom point; the second
    // curve uses mirrored control points in reverse order, and closing the path draws the left
    // shoulder.
    shield.moveTo(box.center().x(), box.top());
    shield.lineTo(box.right(), box.top() + box.height() * 0.18);
    shield.cubicTo(box.right(), box.top() + box.height() * 0.65, box.center().x() + box.width() * 0.2, box.bottom(),
                   box.center().x(), box.bottom());
    shield.cubicTo(box.center().x() - box.width() * 0.2, box.bottom(), box.left(), box.top() + box.height() * 0.65,
                   box.left(), box.top() + box.height() * 0.18);
    shield.closeSubpath();
    painter.fillPath(shield, alarm);
    drawExclamation(painter, box);
  } else {
    // The pie chart: a full disc with one slice taken out and set apart.
    painter.setPen(Qt::NoPen);
    painter.setBrush(emerald);
    // Angles are sixteenths of a degree, counterclockwise from three o'clock: 270 degrees from
    // twelve o'clock leave the upper right quarter open. Any symbol name not matched above also
    // ends here.
    painter.drawPie(box, 90 * 16, 270 * 16);
    painter.setBrush(emerald.lighter(140));
    // The shift right and up is 4% of the size, less than the 6% margin, so the slice stays inside
    // the pixmap.
    painter.drawPie(box.translated(size * 0.04, -size * 0.04), 0, 90 * 16);
  }
  return pixmap;
}

}  // namespace sorvik

#include "moc_TrayIcon.cpp"
