/*
 * Paints, hit-tests and dispatches clicks for the buttons at the end of a list row. Geometry comes
 * from the subclass's targets(), which painting, clicks and tooltips all ask afresh, so what is
 * drawn and what reacts agree only while it gives the same answer for the same row. Targets and
 * button descriptions are joined by id; a target whose id has no description can be clicked but is
 * not painted here. A click spans two events: the press stores row and target, and the matching
 * release hands them to trigger().
 */
#include "SorvikApp/Views/RowActionDelegate.h"

#include "SorvikApp/Views/DuplicateViewStyle.h"
#include "VornKit/Design/VornGlassShape.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <utility>

namespace sorvik {
namespace {

namespace S = DuplicateViewStyle;
using Tokens = vorn::VornGlassTokens;

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Qt sends the second press of a quick pair as a double click, not as a press; without it every
// other fast click on a button would be lost.
bool isLeftPress(const QEvent* event) {
  return (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
         static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

}  // namespace

RowActionDelegate::RowActionDelegate(std::vector<Button> buttons, QObject* parent)
    : QStyledItemDelegate(parent), buttons_(std::move(buttons)) {}

// In this and the next three, look stays at its default, symbol, so paintButton() uses the tint
// and ignores the labels.
RowActionDelegate::Button RowActionDelegate::previewButton(int id) {
  return {.id = id,
          .symbol = "eye",
          .tint = S::token(Tokens::textSecondary),
          .englishTip = "Quick Look (Space)",
          .turkishTip = "Hızlı Önizleme (Space)"};
}

RowActionDelegate::Button RowActionDelegate::ignoreButton(int id) {
  return {.id = id,
          .symbol = "eye.slash",
          .tint = S::token(Tokens::textMuted),
          .englishTip = "Add to Ignore List",
          .turkishTip = "Yoksayılanlar Listesine Ekle"};
}

RowActionDelegate::Button RowActionDelegate::revealButton(int id) {
  return {.id = id,
          .symbol = "magnifyingglass.circle",
          .tint = S::token(Tokens::textSecondary),
          .englishTip = "Show in File Manager",
          .turkishTip = "Dosya Yöneticisinde Göster"};
}

RowActionDelegate::Button RowActionDelegate::trashButton(int id) {
  return {.id = id,
          .symbol = "trash",
          .tint = S::token(Tokens::danger, 0.9),
          .englishTip = "Move to Trash",
          .turkishTip = "Çöp Sepetine Taşı"};
}

// The pointer leads into buttons_, which is filled by the constructor alone, so it holds as long
// as the delegate does.
const RowActionDelegate::Button* RowActionDelegate::button(int id) const {
  for (const Button& candidate : buttons_) {
    if (candidate.id == id) {
      return &candidate;
    }
  }
  return nullptr;
}

int RowActionDelegate::targetAt(const QRect& rowRect, const QModelIndex& index, const QPointF& point) const {
  for (const Target& target : targets(rowRect, index)) {
    // An empty rect must be skipped before the margin is added: grown by 4, it would become an 8
    // by 8 spot that takes clicks. Where the margins of neighbours overlap, the earlier target
    // wins.
    if (!target.rect.isEmpty() &&
        target.rect.adjusted(-target.margin, -target.margin, target.margin, target.margin).contains(point)) {
      return target.id;
    }
  }
  return noTarget;
}

void RowActionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  paintRow(*painter, option, index);
  for (const Target& target : targets(option.rect, index)) {
    if (const Button* shown = button(target.id); shown != nullptr && !target.rect.isEmpty()) {
      paintButton(*painter, *shown, target.rect);
    }
  }
  painter->restore();
}

void RowActionDelegate::paintButton(QPainter& painter, const Button& shown, const QRectF& rect) const {
  if (shown.look == Look::symbol) {
    symbols_.draw(painter, rect, shown.symbol, shown.tint);
    return;
  }
  const QString label = qt(vorn::vornText(shown.englishLabel, shown.turkishLabel, language()));
  vorn::glassShape::fillAndStrokeInside(painter, rect, 7, S::token(Tokens::surface1), S::token(Tokens::borderSubtle));
  const QFont font = S::font(S::caption2, QFont::DemiBold);
  const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
  // 11 for the symbol and 3 of gap. With a 40 wide label centred on x = 100, the pair starts at 73
  // and the label at 87, ending at 127.
  const double symbolWidth = shown.symbol.empty() ? 0 : 14;
  double left = rect.center().x() - (textWidth + symbolWidth) / 2;
  if (!shown.symbol.empty()) {
    symbols_.draw(painter, QRectF(left, rect.center().y() - 5.5, 11, 11), shown.symbol, S::token(Tokens::textPrimary));
    left += symbolWidth;
  }
  painter.setFont(font);
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(QRectF(left, rect.top(), textWidth + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

void RowActionDelegate::paintCheckBox(QPainter& painter, const QRectF& rect, bool on) const {
  // Half a pixel in, the 1 wide border stays inside rect instead of straddling its edge.
  const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  if (on) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(S::accent());
    painter.drawRoundedRect(box, 3, 3);
    symbols_.draw(painter, box, "checkmark", QColor(0, 0, 0, 220));
  } else {
    painter.setPen(QPen(S::token(Tokens::borderStrong), 1));
    painter.setBrush(S::token(Tokens::surface2));
    painter.drawRoundedRect(box, 3, 3);
  }
}

bool RowActionDelegate::runAfterEvent(std::function<void()> action) {
  // The delegate is the timer's context, so an action still waiting when it is destroyed does not
  // run.
  QTimer::singleShot(0, this, std::move(action));
  return true;
}

bool RowActionDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
  if (isLeftPress(event)) {
    pressedIndex_ = index;
    pressedTarget_ = targetAt(option.rect, index, static_cast<const QMouseEvent*>(event)->position());
    // Unconsumed, so the view still gives the press its usual handling, such as selection.
    return false;
  }
  if (event->type() != QEvent::MouseButtonRelease ||
      static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton) {
    return false;
  }
  // Both are cleared before any outcome is known, so one press can trigger at most once, even if
  // the action re-enters the event loop.
  const int pressed = std::exchange(pressedTarget_, noTarget);
  const QPersistentModelIndex pressedIndex = std::exchange(pressedIndex_, QPersistentModelIndex());
  const int released = targetAt(option.rect, index, static_cast<const QMouseEvent*>(event)->position());
  // The persistent index follows its row when others are inserted or removed during the press, and
  // turns invalid if the row goes, so the action cannot land on another item.
  if (released == noTarget || released != pressed || pressedIndex != index) {
    return false;
  }
  return trigger(index.row(), released);
}

bool RowActionDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  // A row without targets, or one with no text to show, falls through to the base class, which
  // shows the model's own tooltip.
  if (event->type() == QEvent::ToolTip && !targets(option.rect, index).empty()) {
    QString tip;
    const Button* shown = button(targetAt(option.rect, index, event->pos()));
    if (shown != nullptr && !shown->englishTip.empty()) {
      tip = qt(vorn::vornText(shown->englishTip, shown->turkishTip, language()));
    } else {
      tip = rowToolTip(index);
    }
    if (!tip.isEmpty()) {
      QToolTip::showText(event->globalPos(), tip, view);
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace sorvik
