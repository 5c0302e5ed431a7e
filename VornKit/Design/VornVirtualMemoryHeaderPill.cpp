/*
 * Paints a capsule-shaped button from a look that is worked out once per summary and then only
 * read. setSummary() turns the summary and language into look_, the title, the tooltip and the
 * accessible name, then asks for a new layout and a repaint; the constructor goes through it too.
 * The size hints, shownText() and paintEvent() all reckon with the same row: padding, dot, gap,
 * icon, gap, text, padding. A change to that row must be made in each of them, or the title is cut
 * too early or overruns its end.
 */
#include "VornKit/Design/VornVirtualMemoryHeaderPill.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace vorn {
namespace {

// In pixels. Everything in the row but the text takes 2 * 9 + 6 + 5 + 12 + 5 = 46.
constexpr int horizontalPadding = 9;
constexpr int verticalPadding = 4;
constexpr int spacing = 5;
constexpr int dot = 6;
constexpr int iconSide = 12;

}  // namespace

VornVirtualMemoryHeaderPill::VornVirtualMemoryHeaderPill(VornVirtualMemorySummary summary, VornLanguage language,
                                                         std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("virtualMemoryPill"));
  setCursor(Qt::PointingHandCursor);
  setFont(VornFonts::monospaced(11, QFont::DemiBold));
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onTap_) {
      onTap_();
    } else {
      // Activates the running sibling or opens the installed one; a
      // sibling that is not there leaves the screen as it is.
      (void)VornSuiteApp(VornSuiteApp::tindle).launch();
    }
  });
  setSummary(std::move(summary), language);
}

void VornVirtualMemoryHeaderPill::setSummary(VornVirtualMemorySummary summary, VornLanguage language) {
  look_ = virtualMemoryPillLook(summary, language);
  setText(QString::fromStdString(look_.title));
  setToolTip(QString::fromStdString(look_.tooltip));
  setAccessibleName(QString::fromStdString(look_.title));
  // The title's width feeds sizeHint(), so the layout has to ask again; update() alone would
  // repaint a longer title in the old width.
  updateGeometry();
  update();
}

QSize VornVirtualMemoryHeaderPill::sizeHint() const {
  const QFontMetrics metrics(font());
  const int height = std::max(metrics.height(), iconSide) + 2 * verticalPadding;
  return {2 * horizontalPadding + dot + spacing + iconSide + spacing + metrics.horizontalAdvance(text()), height};
}

QSize VornVirtualMemoryHeaderPill::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  return {2 * horizontalPadding + dot + spacing + iconSide + spacing + metrics.horizontalAdvance(QChar(0x2026)),
          sizeHint().height()};
}

QString VornVirtualMemoryHeaderPill::shownText() const {
  const int room = width() - (2 * horizontalPadding + dot + spacing + iconSide + spacing);
  const QFontMetrics metrics(font());
  // Whole at the width its size hint asks for (the metrics' eliding measures
  // finer than the whole pixels of the hint).
  if (metrics.horizontalAdvance(text()) <= room) {
    return text();
  }
  // Below a width of 46 the room is negative, so it is held at 0.
  return metrics.elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

void VornVirtualMemoryHeaderPill::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor status = qColor(look_.status);
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // A radius of half the height rounds both ends into semicircles.
  glassShape::fillAndStrokeInside(painter, bounds, bounds.height() / 2, withAlpha(status, 0.2),
                                  withAlpha(status, 0.45));
  double x = horizontalPadding;
  const double middle = height() / 2.0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(status);
  painter.drawEllipse(QRectF(x, middle - dot / 2.0, dot, dot));
  x += dot + spacing;
  VornSymbolIcon::icon(look_.symbol, status, iconSide)
      .paint(&painter, QRect(static_cast<int>(x), static_cast<int>(middle - iconSide / 2.0), iconSide, iconSide));
  x += iconSide + spacing;
  // Text is drawn with the pen, which was switched off so that the dot has no outline.
  painter.setPen(status);
  painter.setFont(font());
  // x is 37 here, which leaves width() - 46: the same room shownText() fitted the title to.
  painter.drawText(QRectF(x, 0, width() - x - horizontalPadding, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   shownText());
}

}  // namespace vorn

#include "moc_VornVirtualMemoryHeaderPill.cpp"
