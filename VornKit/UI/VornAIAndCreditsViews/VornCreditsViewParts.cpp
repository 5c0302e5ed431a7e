/*
 * Draws the small widgets of the credits views and carries store changes to them. The widgets hold
 * only what they are told to show and repaint when a setter changes it.
 * VornCreditsStoreSubscription links a view to the store: a change marks a shared flag and queues
 * one refresh on the view's event loop, and the flag is cleared as that refresh starts. The store
 * must outlive its observer, so the subscription shares ownership of the store and unregisters in
 * its destructor.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsViewParts.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorn {

QColor labelColor(const QLabel& label) { return label.palette().color(QPalette::WindowText); }

VornColorDot::VornColorDot(int diameter, const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(diameter, diameter);
}

void VornColorDot::setColor(const QColor& color) {
  // Views set the colour on every refresh, so an unchanged one costs no repaint.
  if (color_ != color) {
    color_ = color;
    update();
  }
}

void VornColorDot::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color_);
  painter.drawEllipse(QRectF(rect()));
}

VornTintedBox::VornTintedBox(double cornerRadius, QWidget* parent) : QWidget(parent), cornerRadius_(cornerRadius) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void VornTintedBox::setColors(const QColor& fill, const QColor& stroke) {
  fill_ = fill;
  stroke_ = stroke;
  update();
}

void VornTintedBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A fully transparent stroke, the default, gets width 0, so that a box without an outline is
  // only filled.
  glassShape::fillAndStrokeInside(painter, QRectF(rect()), cornerRadius_, fill_, stroke_,
                                  stroke_.alpha() > 0 ? 1.0 : 0.0);
}

VornDisclosureHeader::VornDisclosureHeader(Style style, QWidget* parent) : QAbstractButton(parent), style_(style) {
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The title's font becomes the widget's own font, which sizeHint measures and paintEvent draws
  // with; changing one without the other would cut the title.
  setFont(VornFonts::system(style_.titleSize, style_.titleWeight));
}

void VornDisclosureHeader::setState(bool expanded, const QString& title, const QString& hint) {
  // Refreshes call this with unchanged values too; returning early spares the parent a new layout
  // pass.
  if (expanded_ == expanded && title_ == title && hint_ == hint) {
    return;
  }
  expanded_ = expanded;
  title_ = title;
  hint_ = hint;
  setText(title);
  setAccessibleName(title);
  // The size hint depends on the title and hint, so the layout has to ask for it again.
  updateGeometry();
  update();
}

QSize VornDisclosureHeader::sizeHint() const {
  const QFontMetricsF titleMetrics(font());
  const QFontMetricsF hintMetrics(VornFonts::system(style_.hintSize, QFont::Medium));
  // The symbol gets a cell 2 pixels larger than its nominal size, and paintEvent uses the same
  // sum. By default the cell is 12, so the row is 12 + 6 + title, plus 6 + hint if there is one.
  const double chevron = style_.chevronSize + 2;
  double width = chevron + style_.spacing + titleMetrics.horizontalAdvance(title_);
  if (!hint_.isEmpty()) {
    width += style_.spacing + hintMetrics.horizontalAdvance(hint_);
  }
  const double height = std::max({chevron, titleMetrics.height(), hintMetrics.height()});
  // Rounded up, since a width cut to whole pixels could be too narrow for the text.
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

// No smaller than the preferred size: title and hint are drawn unshortened in one rectangle and
// would run into each other if the layout squeezed the row.
QSize VornDisclosureHeader::minimumSizeHint() const { return sizeHint(); }

void VornDisclosureHeader::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  const int side = static_cast<int>(std::lround(style_.chevronSize + 2));
  const QColor secondary = qColor(VornGlassTokens::textSecondary);
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  // The chevron stands at the leading edge, which is the right one in a right-to-left layout; the
  // text area then ends before it instead of starting after it.
  const double chevronLeft = rightToLeft ? bounds.right() - side : bounds.left();
  painter.drawPixmap(QPointF(chevronLeft, bounds.center().y() - side / 2.0),
                     VornSymbolIcon::pixmap(chevronSymbol(), side, secondary, devicePixelRatioF()));
  QRectF text = bounds;
  if (rightToLeft) {
    text.setRight(chevronLeft - style_.spacing);
  } else {
    text.setLeft(chevronLeft + side + style_.spacing);
  }
  const Qt::Alignment leading = (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  const Qt::Alignment trailing = (rightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
  if (!hint_.isEmpty()) {
    painter.setFont(VornFonts::system(style_.hintSize, QFont::Medium));
    painter.setPen(secondary);
    painter.drawText(text, trailing | Qt::TextSingleLine, hint_);
  }
  painter.setFont(font());
  painter.setPen(qColor(style_.titleColor));
  painter.drawText(text, leading | Qt::TextSingleLine, title_);
}

VornCreditsStoreSubscription::VornCreditsStoreSubscription(std::shared_ptr<VornCreditsAccountStore> store,
                                                           QObject& view, std::function<void()> refresh)
    : store_(std::move(store)), view_(&view), refresh_(std::move(refresh)), pending_(std::make_shared<bool>(false)) {
  // Without a store there is nothing to observe, but schedule() still works for the view.
  if (store_) {
    observer_ = store_->addObserver([this] { schedule(); });
  }
}

VornCreditsStoreSubscription::~VornCreditsStoreSubscription() {
  // The observer captured `this`, so it has to be gone from the store before this object is.
  if (store_) {
    store_->removeObserver(observer_);
  }
}

void VornCreditsStoreSubscription::schedule() {
  // With three changes in one turn, the first queues the call and the other two return here. The
  // queued call holds its own copies of the flag and the function, so it doesn't touch this
  // object.
  if (*pending_ || view_.isNull()) {
    return;
  }
  *pending_ = true;
  // Queued on the view: dropped by Qt when the view is gone first.
  QMetaObject::invokeMethod(
      view_.data(),
      [pending = pending_, refresh = refresh_] {
        *pending = false;
        // Runs after the flag is cleared, so a change that arrives during the refresh queues
        // another one instead of being lost.
        refresh();
      },
      Qt::QueuedConnection);
}

// Deleting a layout doesn't delete the widgets it arranges, so they are deleted one by one, nested
// layouts first emptied by recursion. takeAt hands each item over and returns null at the end. The
// widgets die at once, so don't call this from a signal handler of a widget inside the layout.
void clearLayout(QLayout& layout) {
  while (QLayoutItem* item = layout.takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      delete widget;
    }
    if (QLayout* child = item->layout()) {
      clearLayout(*child);
    }
    // A nested layout is its own item, so this also deletes the child that was just emptied.
    delete item;
  }
}

}  // namespace vorn

#include "moc_VornCreditsViewParts.cpp"
