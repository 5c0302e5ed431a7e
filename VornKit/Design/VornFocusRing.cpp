#include "VornKit/Design/VornFocusRing.h"

#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Utilities/ThreadSanitizerHandOff.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <array>
#include <memory>

namespace vorn {

namespace focusRing {

QColor color() { return qColor(VornGlassTokens::focusRing); }

void paint(QPainter& painter, const QRectF& around, double radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color(), lineWidth));
  painter.setBrush(Qt::NoBrush);
  const double offset = 1 + lineWidth / 2;
  painter.drawRoundedRect(around.adjusted(-offset, -offset, offset, offset), radius + offset, radius + offset);
  painter.restore();
}

}  // namespace focusRing

namespace {

// A widget whose focus an item view shows on its current item.
bool showsItsOwnFocus(const QWidget& widget) {
  const auto* view = qobject_cast<const QAbstractItemView*>(&widget);
  return view != nullptr && view->model() != nullptr && view->model()->rowCount(view->rootIndex()) > 0;
}

// Fusion's overflow pictures, by the names and sizes of Qt's common style;
// an empty icon for any other icon, or when this Qt keeps other pictures.
QIcon overflowIcon(QStyle::StandardPixmap standardIcon, bool rightToLeft) {
  if (standardIcon != QStyle::SP_ToolBarHorizontalExtensionButton &&
      standardIcon != QStyle::SP_ToolBarVerticalExtensionButton) {
    return QIcon();
  }
  const bool horizontal = standardIcon == QStyle::SP_ToolBarHorizontalExtensionButton;
  const QString stem = horizontal
                           ? (rightToLeft ? QStringLiteral("toolbar-ext-h-rtl-") : QStringLiteral("toolbar-ext-h-"))
                           : QStringLiteral("toolbar-ext-v-");
  QIcon icon;
  for (const int side : horizontal ? std::array{8, 16, 32} : std::array{5, 10, 20}) {
    QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + stem + QString::number(side) +
                            QStringLiteral(".png"),
                        "png");
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (picture.isNull()) {
      return QIcon();
    }
    icon.addPixmap(QPixmap::fromImage(picture));
  }
  return icon;
}

bool rightToLeftFor(const QStyleOption* option) {
  return (option != nullptr ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
}

// The icons Qt's file dialog asks for as it is made and first shown: its
// buttons (it makes Open before Save), its tool bar, its side bar and the
// rows of a folder.
constexpr std::array fileDialogIcons{
    QStyle::SP_DialogOkButton,      QStyle::SP_DialogCancelButton,     QStyle::SP_DialogOpenButton,
    QStyle::SP_DialogSaveButton,    QStyle::SP_ArrowBack,              QStyle::SP_ArrowForward,
    QStyle::SP_FileDialogToParent,  QStyle::SP_FileDialogNewFolder,    QStyle::SP_FileDialogListView,
    QStyle::SP_FileDialogDetailedView, QStyle::SP_DirIcon,             QStyle::SP_FileIcon,
    QStyle::SP_DriveHDIcon,         QStyle::SP_ComputerIcon,           QStyle::SP_DirHomeIcon,
};

}  // namespace

// ---- The icons, looked up when first used ----

// Stands for a standard icon until it is first drawn, measured, asked for
// its sizes or its name or whether it is empty; then looks it up as the
// style would have at once (in the icon theme of that moment) and hands
// every call to it. Copies of the icon share the one engine, so the one
// lookup. GUI thread only, like the icons themselves.
class VornFocusRingStyle::LazyIconEngine : public QIconEngine {
 public:
  LazyIconEngine(const VornFocusRingStyle& style, StandardPixmap standardIcon, bool rightToLeft)
      : style_(&style), standardIcon_(standardIcon), rightToLeft_(rightToLeft) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  // An engine is asked in device pixels; QIcon's own calls would scale by
  // the screen's ratio once more, so a ratio above 1 asks the picture.
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    if (!(qApp->devicePixelRatio() > 1.0)) {
      return icon().actualSize(size, mode, state);
    }
    return icon().pixmap(size, 1.0, mode, state).size();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, 1.0, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  QString iconName() override { return icon().name(); }
  bool isNull() override { return icon().isNull(); }
  QString key() const override { return QStringLiteral("VornFocusRingStyle"); }
  void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
    icon();
    icon_.addPixmap(pixmap, mode, state);
  }
  void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    icon();
    icon_.addFile(fileName, size, mode, state);
  }
  QIconEngine* clone() const override { return new LazyIconEngine(*this); }

 private:
  LazyIconEngine(const LazyIconEngine&) = default;

  const QIcon& icon() {
    if (!lookedUp_) {
      lookedUp_ = true;
      QStyleOption option;
      option.direction = rightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight;
      if (style_ != nullptr) {
        icon_ = style_->makeStandardIcon(standardIcon_, &option, nullptr);
      } else {
        // The style is gone (a widget keeps its icons past a change of
        // the application's style): Fusion's own, as the style showed.
        icon_ = overflowIcon(standardIcon_, rightToLeft_);
        if (icon_.isNull()) {
          const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
          icon_ = fusion->standardIcon(standardIcon_, &option);
        }
      }
      style_ = nullptr;
    }
    return icon_;
  }

  QPointer<const VornFocusRingStyle> style_;
  StandardPixmap standardIcon_;
  bool rightToLeft_;
  bool lookedUp_ = false;
  QIcon icon_;
};

// ---- The style ----

VornFocusRingStyle::VornFocusRingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
  lookUpTimer_.setInterval(0);
  connect(&lookUpTimer_, &QTimer::timeout, this, &VornFocusRingStyle::lookUpNextFileDialogIcon);
}

void VornFocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const {
  if (element != PE_FrameFocusRect) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // An item view's current item: the ring inside the item, where the rows
  // beside it do not paint over it. Every other widget's focus is the
  // tracker's frame; a second ring inside it would say nothing more.
  const QWidget* view = widget;
  if (view != nullptr && qobject_cast<const QAbstractItemView*>(view) == nullptr) {
    view = view->parentWidget();
  }
  if (view == nullptr || qobject_cast<const QAbstractItemView*>(view) == nullptr ||
      !VornFocusRingTracker::showsRings()) {
    return;
  }
  const double inset = focusRing::margin;
  const QRectF inside = QRectF(option->rect).adjusted(inset, inset, -inset, -inset);
  focusRing::paint(*painter, inside, std::min(6.0, inside.height() / 2));
}

int VornFocusRingStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) {
    return focusRing::margin;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

int VornFocusRingStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const {
  // The ring's frame lies above the widget and its neighbours, in the
  // window or the scroll area's viewport, so that no tight layout cuts it.
  if (hint == SH_FocusFrame_AboveWidget) {
    return 1;
  }
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon VornFocusRingStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                       const QWidget* widget) const {
  // What Fusion's icons depend on: the direction (the arrows turn) and the
  // icon theme they are looked up in first; not the widget, which the
  // lookup, made later, no longer has.
  (void)widget;
  const bool rightToLeft = rightToLeftFor(option);
  IconKey key{standardIcon, rightToLeft, QIcon::themeName()};
  const auto found = icons_.find(key);
  if (found != icons_.end()) {
    return found->second;
  }
  QIcon icon(new LazyIconEngine(*this, standardIcon, rightToLeft));
  icons_.emplace(std::move(key), icon);
  return icon;
}

QIcon VornFocusRingStyle::makeStandardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                           const QWidget* widget) const {
  if (QIcon icon = overflowIcon(standardIcon, rightToLeftFor(option)); !icon.isNull()) {
    return icon;
  }
  return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void VornFocusRingStyle::lookUpFileDialogIcons(std::chrono::milliseconds after) {
  if (!toLookUp_.empty()) {
    return;
  }
  toLookUp_.assign(fileDialogIcons.rbegin(), fileDialogIcons.rend());
  QTimer::singleShot(after, this, [this] {
    if (!toLookUp_.empty()) {
      lookUpTimer_.start();
    }
  });
}

void VornFocusRingStyle::lookUpNextFileDialogIcon() {
  if (!toLookUp_.empty()) {
    const StandardPixmap next = toLookUp_.back();
    toLookUp_.pop_back();
    // In the direction and theme of this moment, as the dialog will ask
    // (without an option), and its picture read at the size it is drawn.
    const int side = pixelMetric(PM_SmallIconSize);
    (void)standardIcon(next).pixmap(QSize(side, side));
  }
  if (toLookUp_.empty()) {
    lookUpTimer_.stop();
  }
}

// ---- The frame around the focused widget ----

class VornFocusRingFrame : public QFocusFrame {
 public:
  explicit VornFocusRingFrame(QWidget* parent) : QFocusFrame(parent) {
    setObjectName(QStringLiteral("vornFocusRing"));
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QWidget* ringed = widget();
    if (ringed == nullptr) {
      return;
    }
    // Only where the widget shows: a control half scrolled out of its
    // panel has half a ring.
    QWidget* host = parentWidget();
    if (host == nullptr) {
      return;
    }
    const int margin = focusRing::margin;
    QRect shown(ringed->mapTo(host, QPoint(0, 0)), ringed->size());
    for (QWidget* outer = ringed->parentWidget(); outer != nullptr && outer != host; outer = outer->parentWidget()) {
      shown &= QRect(outer->mapTo(host, QPoint(0, 0)), outer->size());
    }
    QPainter painter(this);
    painter.setClipRect(shown.translated(-pos()).adjusted(-margin, -margin, margin, margin));
    const QRectF around(margin, margin, ringed->width(), ringed->height());
    focusRing::paint(painter, around, std::min(8.0, ringed->height() / 2.0));
  }
};

// ---- The tracker ----

VornFocusRingTracker::VornFocusRingTracker(QObject* parent) : QObject(parent) {}

VornFocusRingTracker::~VornFocusRingTracker() { delete frame_.data(); }

QPointer<VornFocusRingTracker>& VornFocusRingTracker::instance() {
  static QPointer<VornFocusRingTracker> tracker;
  return tracker;
}

bool VornFocusRingTracker::showsRings() {
  const QPointer<VornFocusRingTracker>& tracker = instance();
  return tracker == nullptr || tracker->visible_;
}

VornFocusRingTracker& VornFocusRingTracker::install(QApplication& application) {
  QPointer<VornFocusRingTracker>& tracker = instance();
  if (tracker == nullptr) {
    auto* style = new VornFocusRingStyle;
    QApplication::setStyle(style);
    // The icons of the first file dialog, ready before it is made: looked
    // up once the window's first frames are drawn, a short event each.
    style->lookUpFileDialogIcons(std::chrono::seconds(2));
    tracker = new VornFocusRingTracker(&application);
    application.installEventFilter(tracker);
    tracker->follow(QApplication::focusWidget());
  }
  return *tracker;
}

QWidget* VornFocusRingTracker::ringedWidget() const {
  return frame_ != nullptr && frame_->isVisible() ? frame_->widget() : nullptr;
}

void VornFocusRingTracker::follow(QWidget* widget) {
  if (widget != nullptr && showsItsOwnFocus(*widget)) {
    // Its current item shows the ring, or hides it, as `visible_` says.
    static_cast<QAbstractItemView*>(widget)->viewport()->update();
  }
  const bool ringed = widget != nullptr && visible_ && !widget->isWindow() && !showsItsOwnFocus(*widget);
  if (!ringed) {
    if (frame_ != nullptr) {
      frame_->setWidget(nullptr);
    }
    return;
  }
  if (frame_ == nullptr) {
    frame_ = new VornFocusRingFrame(widget->window());
  }
  if (frame_->widget() == widget && frame_->isVisible()) {
    frame_->update();
    return;
  }
  // Set anew: a frame hidden for its widget shows again only this way.
  frame_->setWidget(nullptr);
  frame_->setWidget(widget);
}

bool VornFocusRingTracker::eventFilter(QObject* watched, QEvent* event) {
  // An application filter sees calls posted from worker threads before
  // their receiver: take the hand-over their senders marked before reading.
  threadSanitizer::acquired(event);
  switch (event->type()) {
    case QEvent::FocusIn:
      if (watched->isWidgetType() && watched == QApplication::focusWidget()) {
        visible_ = static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason;
        follow(static_cast<QWidget*>(watched));
      }
      break;
    case QEvent::FocusOut:
      if (frame_ != nullptr && watched == frame_->widget() && QApplication::focusWidget() != watched) {
        follow(nullptr);
      }
      break;
    case QEvent::KeyPress:
      if (!visible_) {
        visible_ = true;
        follow(QApplication::focusWidget());
      }
      break;
    default:
      break;
  }
  return false;
}

}  // namespace vorn

#include "moc_VornFocusRing.cpp"
