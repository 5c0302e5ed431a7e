/*
 * Paints controls into the rows of an item view and makes them work by mouse, keyboard, context
 * menu and assistive technology without a widget for each. Everything rests on targets(), which
 * lists a row's control rectangles; painting, hit tests and keys all read it, and an accepted
 * choice ends in trigger() with the row number and control id. install() ties the delegate to a
 * view and its model and filters the view's events. Focus is kept as a control id beside the
 * view's current row, and notePlace() and restorePlace() carry it over a model reset. Item keys
 * guard delayed actions against rows that have moved.
 */
#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/RowActionAccessibility.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornFocusRing.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace sorvik {
namespace {

using shellWidgets::qs;

namespace S = PanelStyle;
using Tokens = vorn::VornGlassTokens;

// The second press of a quick pair arrives as a double click, not as a press; without it every
// other fast click on a control would be lost.
bool isLeftPress(const QEvent* event) {
  return (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
         static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

// Shift is left out on purpose of the key handling: Shift+Tab steps backwards and Shift+F10 opens
// the menu.
constexpr Qt::KeyboardModifiers commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The keypad flag is masked out before the comparison, so it can't spoil an otherwise exact
// Shift+F10.
bool isMenuKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_Menu ||
         (event.key() == Qt::Key_F10 && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

}  // namespace

RowActionDelegate::RowActionDelegate(std::vector<Button> buttons, QObject* parent)
    : QStyledItemDelegate(parent), buttons_(std::move(buttons)) {}

// Null before install() and once the object is no longer an item view, so methods that signals can
// reach test it first.
QAbstractItemView* RowActionDelegate::view() const { return qobject_cast<QAbstractItemView*>(view_.data()); }

// targetName() puts the item's name in place of %1: report.pdf gives Quick Look “report.pdf”. The
// tip also names the key, so it differs from the plain name and targetDescription() keeps it.
RowActionDelegate::Button RowActionDelegate::previewButton(int id) {
  return {.id = id,
          .symbol = "eye",
          .tint = S::token(Tokens::textSecondary),
          .englishTip = "Quick Look (Space)",
          .turkishTip = "Hızlı Önizleme (Space)",
          .englishName = "Quick Look",
          .turkishName = "Hızlı Önizleme",
          .englishItemName = "Quick Look “%1”",
          .turkishItemName = "“%1” için Hızlı Önizleme"};
}

// Tip and name are the same words here, so targetDescription() leaves the description empty rather
// than have it read twice.
RowActionDelegate::Button RowActionDelegate::ignoreButton(int id) {
  return {.id = id,
          .symbol = "eye.slash",
          .tint = S::token(Tokens::textMuted),
          .englishTip = "Add to Ignore List",
          .turkishTip = "Yoksayılanlar Listesine Ekle",
          .englishName = "Add to Ignore List",
          .turkishName = "Yoksayılanlar Listesine Ekle",
          .englishItemName = "Add “%1” to Ignore List",
          .turkishItemName = "“%1” öğesini Yoksayılanlar Listesine Ekle"};
}

RowActionDelegate::Button RowActionDelegate::revealButton(int id) {
  return {.id = id,
          .symbol = "magnifyingglass.circle",
          .tint = S::token(Tokens::textSecondary),
          .englishTip = "Show in File Manager",
          .turkishTip = "Dosya Yöneticisinde Göster",
          .englishName = "Show in File Manager",
          .turkishName = "Dosya Yöneticisinde Göster",
          .englishItemName = "Show “%1” in File Manager",
          .turkishItemName = "“%1” öğesini Dosya Yöneticisinde Göster"};
}

// The movesToTrash flag is what the Delete key looks for in takeKey(), whatever id the button was
// given.
RowActionDelegate::Button RowActionDelegate::trashButton(int id) {
  return {.id = id,
          .symbol = "trash",
          .tint = S::token(Tokens::danger, 0.9),
          .englishTip = "Move to Trash",
          .turkishTip = "Çöp Sepetine Taşı",
          .englishName = "Move to Trash",
          .turkishName = "Çöp Sepetine Taşı",
          .englishItemName = "Move “%1” to Trash",
          .turkishItemName = "“%1” öğesini Çöp Sepetine Taşı",
          .movesToTrash = true};
}

// With Look::painted, paint() draws no button for it. The role makes accessibility report a check
// box and makes the menu entry checkable.
RowActionDelegate::Button RowActionDelegate::checkBox(int id) {
  return {.id = id, .look = Look::painted, .englishName = "Select", .turkishName = "Seç", .role = Role::checkBox};
}

// The target's id goes through buttonOf() first, so targets with different ids may share one
// description. Null for an id without one. The pointer leads into buttons_, which nothing here
// changes after construction.
const RowActionDelegate::Button* RowActionDelegate::button(int id) const {
  const int described = buttonOf(id);
  for (const Button& candidate : buttons_) {
    if (candidate.id == described) {
      return &candidate;
    }
  }
  return nullptr;
}

// A control within the row wins over a whole-row target wherever each stands in the list: the
// whole-row one is only remembered, and returned when the search finds nothing smaller.
int RowActionDelegate::targetAt(const QRect& rowRect, const QModelIndex& index, const QPointF& point) const {
  int row = noTarget;
  for (const Target& target : targets(rowRect, index)) {
    // The margin widens the area that takes the click, not the painting: a control from x 20 to 40
    // with margin 4 is hit from 16 to 44. A disabled control is skipped, so a click on it falls
    // through to a whole-row target beneath, if there is one.
    if (target.rect.isEmpty() || !target.enabled ||
        !target.rect.adjusted(-target.margin, -target.margin, target.margin, target.margin).contains(point)) {
      continue;
    }
    if (!target.wholeRow) {
      return target.id;
    }
    if (row == noTarget) {
      row = target.id;
    }
  }
  return row;
}

// ---- Painting ----

void RowActionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // The row goes first, so that the buttons are drawn on top of it.
  paintRow(*painter, option, index);
  const std::vector<Target> rowTargets = targets(option.rect, index);
  for (const Target& target : rowTargets) {
    const Button* shown = button(target.id);
    if (shown != nullptr && shown->look != Look::painted && !target.rect.isEmpty()) {
      paintButton(*painter, *shown, target, isHovered(index, target.id), isPressed(index, target.id));
    }
  }
  // At most one row qualifies, the current one, and only while the view has the keyboard; this is
  // why focus changes must repaint the row through updateRow().
  if (view() != nullptr && view()->hasFocus() && index == view()->currentIndex() &&
      vorn::VornFocusRingTracker::showsRings()) {
    // The row itself (or a control that is the row's card) is ringed
    // inside its rectangle, where the rows beside it never paint; a control
    // within the row just outside it.
    const double inset = vorn::focusRing::margin;
    QRectF ring = QRectF(option.rect).adjusted(inset, inset, -inset, -inset);
    for (const Target& target : rowTargets) {
      // Without a focused control the ring stays around the whole row, as set above.
      if (target.id == focusedTarget_ && !target.rect.isEmpty()) {
        ring = target.wholeRow ? target.rect.adjusted(inset, inset, -inset, -inset) : target.rect;
      }
    }
    // The corner radius is capped at half the height: a ring 10 high gets 5, one 30 high gets 7.
    vorn::focusRing::paint(*painter, ring, std::min(7.0, ring.height() / 2));
  }
  painter->restore();
}

void RowActionDelegate::paintButton(QPainter& painter, const Button& shown, const Target& target, bool hovered,
                                    bool pressed) const {
  const QRectF& rect = target.rect;
  painter.save();
  // Disabled wins over pressed, so a control that was disabled while held down doesn't look
  // pressed.
  if (!target.enabled) {
    painter.setOpacity(vorn::VornGlassButton::disabledOpacity);
  } else if (pressed) {
    painter.setOpacity(vorn::VornGlassButton::pressedOpacity);
  }
  if (shown.look == Look::symbol) {
    if (hovered) {
      // A faint plate under the symbol says it takes the click.
      painter.setPen(Qt::NoPen);
      painter.setBrush(S::token(Tokens::surface2));
      painter.drawRoundedRect(rect.adjusted(-3, -3, 3, 3), 6, 6);
    }
    symbols_.draw(painter, rect, shown.symbol, shown.tint);
    painter.restore();
    return;
  }
  const QString label = qs(vorn::vornText(shown.englishLabel, shown.turkishLabel, language()));
  vorn::glassShape::fillAndStrokeInside(painter, rect, 7, S::token(hovered ? Tokens::surface2 : Tokens::surface1),
                                        S::token(hovered ? Tokens::borderStrong : Tokens::borderSubtle));
  const QFont font = S::font(S::caption2, QFont::DemiBold);
  // Symbol and label are centred as one block. With a label 40 wide and a symbol, 40 + 14 = 54:
  // around a centre at 100 the symbol starts at 73 and the text at 87. The 14 is the 11-wide
  // symbol plus a gap of 3.
  const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
  const double symbolWidth = shown.symbol.empty() ? 0 : 14;
  double left = rect.center().x() - (textWidth + symbolWidth) / 2;
  if (!shown.symbol.empty()) {
    symbols_.draw(painter, QRectF(left, rect.center().y() - 5.5, 11, 11), shown.symbol, S::token(Tokens::textPrimary));
    left += symbolWidth;
  }
  painter.setFont(font);
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(QRectF(left, rect.top(), textWidth + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
  painter.restore();
}

void RowActionDelegate::paintCheckBox(QPainter& painter, const QRectF& rect, bool on) const {
  // A 1-pixel pen is centred on its path. Half a pixel inwards, the stroke of a box at whole
  // coordinates covers whole pixels, from 10 to 11 rather than from 9.5 to 10.5, and stays inside
  // the rectangle.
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

// Without the noTarget test, a row hovered beside its controls would count as having its missing
// control hovered.
bool RowActionDelegate::isHovered(const QModelIndex& index, int id) const {
  return id != noTarget && hoveredTarget_ == id && hoveredIndex_ == index;
}

bool RowActionDelegate::isPressed(const QModelIndex& index, int id) const {
  return id != noTarget && pressedTarget_ == id && pressedIndex_ == index;
}

QRect RowActionDelegate::rowRect(const QModelIndex& index) const {
  return view() != nullptr && index.isValid() ? view()->visualRect(index) : QRect();
}

void RowActionDelegate::updateRow(const QModelIndex& index) const {
  // With the reach of a ring around any of its controls: a ring the row
  // drew goes whole when the focus leaves it.
  if (view() != nullptr && index.isValid()) {
    const int reach = vorn::focusRing::margin;
    view()->viewport()->update(view()->visualRect(index).adjusted(-reach, -reach, reach, reach));
  }
}

// The zero timer runs the action from the event loop, after the current handler has returned, so
// it may change the model without pulling rows from under that handler. With `this` as context, it
// is dropped if the delegate goes first. The result is true so that a caller can return it as
// handled.
bool RowActionDelegate::runAfterEvent(std::function<void()> action) {
  QTimer::singleShot(0, this, std::move(action));
  return true;
}

// ---- The targets as a list of controls ----

std::vector<RowActionDelegate::Target> RowActionDelegate::shownTargets(const QModelIndex& index) const {
  // The one list behind keyboard steps, menu entries and accessibility children, in the order of
  // targets(), so all three agree. Rectangles are in viewport coordinates. Disabled controls stay
  // in; callers that act or step must test for them.
  std::vector<Target> shown;
  if (view() == nullptr || !index.isValid()) {
    return shown;
  }
  for (const Target& target : targets(rowRect(index), index)) {
    // An empty rectangle means the row doesn't show the control now; one without a description
    // could not be named.
    if (!target.rect.isEmpty() && button(target.id) != nullptr) {
      shown.push_back(target);
    }
  }
  return shown;
}

QString RowActionDelegate::itemName(const QModelIndex& index) const {
  const std::optional<std::string> path = itemPath(index);
  return path ? qs(vorn::unicode::displayText(vorn::lastPathComponent(*path))) : QString();
}

// Falls back from name to label to tip, so a button described by its visible label alone still has
// something to be read out.
QString RowActionDelegate::plainName(const Button& shown) const {
  const vorn::VornLanguage shownIn = language();
  if (!shown.englishName.empty()) {
    return qs(vorn::vornText(shown.englishName, shown.turkishName, shownIn));
  }
  if (!shown.englishLabel.empty()) {
    return qs(vorn::vornText(shown.englishLabel, shown.turkishLabel, shownIn));
  }
  return qs(vorn::vornText(shown.englishTip, shown.turkishTip, shownIn));
}

// From the most to the least specific: a name made for this row, the pattern with the item's name
// filled in, then the plain name. The last also serves rows without a path, which would leave the
// quotes around %1 empty.
QString RowActionDelegate::targetName(const QModelIndex& index, int id) const {
  if (QString dynamic = dynamicName(index, id); !dynamic.isEmpty()) {
    return dynamic;
  }
  const Button* shown = button(id);
  if (shown == nullptr) {
    return {};
  }
  if (!shown->englishItemName.empty()) {
    if (const QString item = itemName(index); !item.isEmpty()) {
      return qs(vorn::vornText(shown->englishItemName, shown->turkishItemName, language())).arg(item);
    }
  }
  return plainName(*shown);
}

// A tip made for this row comes before the fixed one. For a Trash button named Move “a.txt” to
// Trash, the tip Move to Trash differs from the full name but equals the plain one, so it is
// dropped.
QString RowActionDelegate::targetDescription(const QModelIndex& index, int id) const {
  QString tip = dynamicTip(index, id);
  const Button* shown = button(id);
  if (tip.isEmpty() && shown != nullptr && !shown->englishTip.empty()) {
    tip = qs(vorn::vornText(shown->englishTip, shown->turkishTip, language()));
  }
  // A tip that says what the name says (the name without the item) adds
  // nothing to it.
  return tip == targetName(index, id) || (shown != nullptr && tip == plainName(*shown)) ? QString() : tip;
}

RowActionDelegate::Role RowActionDelegate::targetRole(int id) const {
  const Button* shown = button(id);
  return shown != nullptr ? shown->role : Role::button;
}

// The common gate for keys, menu entries and accessibility actions: the control must be shown and
// enabled at this moment, or nothing happens and the result is false. Otherwise the result is
// whatever trigger() returns.
bool RowActionDelegate::activate(const QModelIndex& index, int id) {
  for (const Target& target : shownTargets(index)) {
    if (target.id == id) {
      return target.enabled && trigger(index.row(), id);
    }
  }
  return false;
}

void RowActionDelegate::focusTarget(const QModelIndex& index, int id) {
  if (view() == nullptr || !index.isValid()) {
    return;
  }
  const QModelIndex previous = view()->currentIndex();
  // Must be set before the current row changes, since currentRowChanged() runs inside
  // setCurrentIndex() and reads it. Also true where both sides are noTarget, that is, where the
  // row itself is meant and has no control of its own.
  ringOnRow_ = id == rowTarget(index);
  if (previous != index) {
    // The current row follows; its change keeps the control asked for.
    focusedTarget_ = id;
    // NoUpdate moves the current row and leaves the selection as it is.
    view()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  }
  // Set once more, because currentRowChanged() may have put another control in its place if this
  // one isn't shown on the new row.
  focusedTarget_ = id;
  publishControlFocus();
  updateRow(index);
  announceFocus();
}

// Silent while the view lacks the keyboard; FocusIn calls this again when it arrives, so a change
// made in the meantime is still told.
void RowActionDelegate::announceFocus() {
  if (view() != nullptr && view()->hasFocus()) {
    Q_EMIT focusedTargetChanged(view()->currentIndex(), focusedTarget_);
    rowAccessibility::announceFocus(*view(), view()->currentIndex(), focusedTarget_);
  }
}

// The control that is the row's whole surface, or noTarget, which then stands for the bare row.
int RowActionDelegate::rowTarget(const QModelIndex& index) const {
  for (const Target& target : shownTargets(index)) {
    if (target.wholeRow) {
      return target.id;
    }
  }
  return noTarget;
}

std::optional<std::string> RowActionDelegate::focusedItemPath() const {
  if (view() == nullptr || !view()->currentIndex().isValid()) {
    return std::nullopt;
  }
  return itemPath(view()->currentIndex());
}

// Runs just before a reset, while the view still has its current row. What it notes is used up by
// the restorePlace() that follows.
void RowActionDelegate::notePlace() {
  placeBeforeReset_ = {};
  if (view() == nullptr) {
    return;
  }
  // Compared after the reset to tell whether the model still shows the same list or has gone to
  // another one, as rowAfterReset() treats the two differently.
  placeBeforeReset_.list = view()->model()->property(listPlaceProperty);
  if (const QModelIndex current = view()->currentIndex(); current.isValid()) {
    placeBeforeReset_.row = current.row();
    // The item as it was ringed: a model that reads its rows from the
    // workspace may already show another one in that row.
    placeBeforeReset_.item = currentItem_;
  } else if (view()->model()->rowCount(view()->rootIndex()) == 0) {
    // A list whose last row went: where the keys were, for its rows coming
    // back (an undo).
    placeBeforeReset_ = placeOfEmptiedList_;
  }
  // Good for one reset only. Trace: the last row, item A, goes and restorePlace() keeps its place
  // here; at the next reset the list is empty, the place is taken back above, and A is looked for
  // among the rows that return.
  placeOfEmptiedList_ = {};
}

// Needs at least one row and a noted row of 0 or more; restorePlace() tests both first.
int RowActionDelegate::rowAfterReset() const {
  const Place& place = placeBeforeReset_;
  const QAbstractItemModel& model = *view()->model();
  const QModelIndex root = view()->rootIndex();
  const int rows = model.rowCount(root);
  const bool sameList = model.property(listPlaceProperty) == place.list;
  // Nearest to the old row first: a removal or an undo moves the rows
  // around it by a few.
  const auto nearest = [&](const std::function<bool(const std::string&)>& matches) {
    const auto matchesAt = [&](int row) {
      const std::optional<std::string> item =
          row >= 0 && row < rows ? itemPath(model.index(row, 0, root)) : std::nullopt;
      return item && matches(*item);
    };
    // With old row 5 and 8 rows now, it tries 5, 4, 6, 3, 7, 2, 1, 0 and ends once both sides have
    // run out. An old row past the new end costs a few empty steps: matchesAt() turns down any
    // number out of range.
    for (int distance = 0; place.row - distance >= 0 || place.row + distance < rows; ++distance) {
      if (matchesAt(place.row - distance)) {
        return place.row - distance;
      }
      if (distance > 0 && matchesAt(place.row + distance)) {
        return place.row + distance;
      }
    }
    return -1;
  };
  if (place.item) {
    // The item itself comes first, even in another list; its folder and then the bare row number
    // are only tried when it is gone.
    if (const int same = nearest([&](const std::string& item) { return item == *place.item; }); same >= 0) {
      return same;
    }
    if (!sameList) {
      // On the way up, the folder the item lay in.
      if (const int folder =
              nearest([&](const std::string& item) { return vorn::pathLiesUnder(*place.item, item); });
          folder >= 0) {
        return folder;
      }
    }
  }
  // In the same list the row number is kept, cut to the last row: old row 7 with 5 rows left gives
  // 4. In another list that number means nothing, so it starts at the top.
  return sameList ? std::min(place.row, rows - 1) : 0;
}

void RowActionDelegate::restorePlace() {
  // The reset cleared the current row without a word. The keys go on from
  // the row itself, never from the control that had them: that control
  // acted on another item (a Trash button pressed for the row removed), and
  // the next Space or Return there would act on this one unasked.
  ringOnRow_ = true;
  // An emptied list has no row to go to, so the place is put by for notePlace() to find at the
  // next reset. The exchange also empties placeBeforeReset_.
  if (view() != nullptr && view()->model()->rowCount(view()->rootIndex()) == 0) {
    placeOfEmptiedList_ = std::exchange(placeBeforeReset_, {});
  }
  if (view() == nullptr || placeBeforeReset_.row < 0 || view()->model()->rowCount(view()->rootIndex()) == 0) {
    placeBeforeReset_ = {};
    // No currentChanged signal comes here to do it, and a key left standing would be noted as the
    // ringed item at the next reset.
    currentItem_.reset();
    return;
  }
  const QModelIndex index = view()->model()->index(rowAfterReset(), 0, view()->rootIndex());
  placeBeforeReset_ = {};
  // Runs currentRowChanged(), which stores the new item's key and, with ringOnRow_ set, puts the
  // focus on the row itself.
  view()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  view()->scrollTo(index);
}

void RowActionDelegate::currentRowChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Read now, while the row surely holds the item being ringed; notePlace() uses this copy later.
  currentItem_ = current.isValid() ? itemPath(current) : std::nullopt;
  // Takes the ring off the row just left; paint() draws it only for the current one.
  updateRow(previous);
  // The row itself where the keys stood on a row, else the same control on
  // the new row where it has one (moving down the Uninstall column stays on
  // Uninstall), else its first.
  const std::vector<Target> shown = shownTargets(current);
  const bool kept = std::any_of(shown.begin(), shown.end(), [&](const Target& t) { return t.id == focusedTarget_; });
  if (ringOnRow_) {
    focusedTarget_ = rowTarget(current);
  } else if (!kept) {
    // With control 3 focused and a new row that shows only 1 and 2, the focus goes to 1.
    // ringOnRow_ is left alone, so moving on keeps looking for controls.
    focusedTarget_ = shown.empty() ? noTarget : shown.front().id;
  }
  publishControlFocus();
  updateRow(current);
  announceFocus();
}

// Answers for takeKey() and for the property set on the view, so both give Space the same meaning.
// False too when the focused id is not among the controls the current row shows.
bool RowActionDelegate::spaceIsTheControls() const {
  if (view() == nullptr || focusedTarget_ == noTarget) {
    return false;
  }
  // The row itself as a button (open it): Space is the list's preview.
  for (const Target& target : shownTargets(view()->currentIndex())) {
    if (target.id == focusedTarget_) {
      return !target.wholeRow || targetRole(target.id) == Role::checkBox;
    }
  }
  return false;
}

// The property goes stale unless this follows each change of focusedTarget_, so focusTarget() and
// currentRowChanged() both call it once they have settled the control.
void RowActionDelegate::publishControlFocus() {
  if (view() != nullptr) {
    view()->setProperty(controlHasFocusProperty, spaceIsTheControls());
  }
}

bool RowActionDelegate::stepFocus(int step) {
  const QModelIndex current = view()->currentIndex();
  std::vector<Target> shown = shownTargets(current);
  // Keys step over disabled controls, though the menu and accessibility still list them.
  std::erase_if(shown, [](const Target& target) { return !target.enabled; });
  if (shown.empty()) {
    return false;
  }
  const auto at = std::find_if(shown.begin(), shown.end(), [&](const Target& t) { return t.id == focusedTarget_; });
  // The focus is on the bare row, or on a control that can't be used now: step in from the near
  // end, the first control going forwards, the last going backwards.
  if (at == shown.end()) {
    focusTarget(current, step > 0 ? shown.front().id : shown.back().id);
    return true;
  }
  const auto next = (at - shown.begin()) + step;
  // False at either end: with three controls, from position 2 forwards gives 3, and from 0
  // backwards gives -1. takeKey() hands this on for Tab, which lets the focus leave the list.
  if (next < 0 || next >= static_cast<std::ptrdiff_t>(shown.size())) {
    return false;
  }
  focusTarget(current, shown[static_cast<size_t>(next)].id);
  return true;
}

// Describes a control so that it can be found again after the rows have moved: the row's key, the
// key of the item the control acts on, and which button it is. The row number goes along as a hint
// for where to search. Without both keys there is nothing to recognise, and the result is empty.
std::optional<RowActionDelegate::NamedTarget> RowActionDelegate::nameTarget(const QModelIndex& index, int id) const {
  std::optional<std::string> row = index.isValid() ? itemKey(index) : std::nullopt;
  std::optional<std::string> item = row ? targetItemKey(index, id) : std::nullopt;
  if (!item) {
    return std::nullopt;
  }
  return NamedTarget{std::move(*row), std::move(*item), buttonOf(id), index.row()};
}

QModelIndex RowActionDelegate::rowOfItem(const std::string& key, int nearRow) const {
  if (view() == nullptr) {
    return {};
  }
  const QAbstractItemModel& model = *view()->model();
  const QModelIndex root = view()->rootIndex();
  const int rows = model.rowCount(root);
  const auto holds = [&](int row) {
    if (row < 0 || row >= rows) {
      return false;
    }
    const std::optional<std::string> item = itemKey(model.index(row, 0, root));
    return item && *item == key;
  };
  // Outwards from where it stood: a removal or a few new rows move it by
  // a few, and most often it has not moved at all.
  const int start = std::clamp(nearRow, 0, std::max(rows - 1, 0));
  for (int distance = 0; start - distance >= 0 || start + distance < rows; ++distance) {
    if (holds(start - distance)) {
      return model.index(start - distance, 0, root);
    }
    if (distance > 0 && holds(start + distance)) {
      return model.index(start + distance, 0, root);
    }
  }
  return {};
}

// Row key, button and the control's own item must all match. The target id is taken from the row
// as it is now, since it may differ from the one the name was made from.
std::optional<std::pair<QModelIndex, int>> RowActionDelegate::locate(const NamedTarget& named) const {
  const QModelIndex row = rowOfItem(named.row, named.rowHint);
  if (!row.isValid()) {
    return std::nullopt;
  }
  for (const Target& target : shownTargets(row)) {
    if (buttonOf(target.id) == named.button && targetItemKey(row, target.id) == named.item) {
      return std::pair{row, target.id};
    }
  }
  return std::nullopt;
}

// False where the item or its control is gone. What is found still passes the shown and enabled
// tests of the other activate().
bool RowActionDelegate::activate(const NamedTarget& named) {
  const std::optional<std::pair<QModelIndex, int>> found = locate(named);
  return found && activate(found->first, found->second);
}

// Each entry captures its NamedTarget by value, so it needs neither the index nor the row once the
// menu is open. An entry whose row or control has no key does nothing when chosen.
QMenu* RowActionDelegate::makeRowMenu(const QModelIndex& index, QWidget* parent) {
  auto* menu = new QMenu(parent);
  for (const Target& target : shownTargets(index)) {
    QAction* action = menu->addAction(targetName(index, target.id));
    action->setEnabled(target.enabled);
    if (targetRole(target.id) == Role::checkBox) {
      action->setCheckable(true);
      action->setChecked(target.checked);
    }
    // The entry names the row's item: it acts on that item wherever the
    // list holds it when chosen (a scan may have reordered the rows since),
    // never on whatever stands in its old row.
    connect(action, &QAction::triggered, this, [this, named = nameTarget(index, target.id)] {
      if (named) {
        activate(*named);
      }
    });
  }
  // Remembered so that rowsChanged() can follow the item while the menu is open, and close the
  // menu when the item goes.
  if (const std::optional<std::string> item = itemKey(index)) {
    openMenu_ = menu;
    openMenuItem_ = *item;
    openMenuRow_ = index.row();
  }
  return menu;
}

void RowActionDelegate::rowsChanged() {
  if (view() == nullptr) {
    return;
  }
  // openMenu_ is cleared before close() is called, so a call that came back in here meanwhile
  // would not handle the same menu twice.
  if (openMenu_ != nullptr) {
    const QModelIndex row = rowOfItem(openMenuItem_, openMenuRow_);
    if (!row.isValid()) {
      // Its entries name an item no longer listed.
      std::exchange(openMenu_, nullptr)->close();
    } else {
      // Keeps the hint fresh, so the next search starts where the item was last seen.
      openMenuRow_ = row.row();
    }
  }
  // The application has a single tooltip, which something else may have taken over since. Only
  // while it still shows this delegate's text is it ours to hide.
  if (shownTip_ && QToolTip::isVisible() && QToolTip::text() == shownTip_->text) {
    const QModelIndex under = view()->model()->index(shownTip_->row, 0, view()->rootIndex());
    if (!under.isValid() || itemKey(under) != shownTip_->item) {
      // It describes what the row showed before.
      QToolTip::hideText();
      shownTip_.reset();
    }
  }
}

void RowActionDelegate::showRowMenu(const QModelIndex& index, const QPoint& globalPosition) {
  if (view() == nullptr || !index.isValid() || shownTargets(index).empty()) {
    return;
  }
  QMenu* menu = makeRowMenu(index, view());
  menu->setObjectName(QStringLiteral("rowActionsMenu"));
  menu->setAccessibleName(index.data(Qt::AccessibleTextRole).toString());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // popup() returns at once, with the menu still open, so the model may change under it; that is
  // what rowsChanged() looks after. The attribute set above frees the menu when it closes.
  menu->popup(globalPosition);
}

// ---- The pointer ----

void RowActionDelegate::setHovered(const QModelIndex& index, int id) {
  // Mouse moves arrive in great number; within the same control nothing is repainted.
  if (hoveredIndex_ == index && hoveredTarget_ == id) {
    return;
  }
  // Copied before it is overwritten, since both the row left and the row entered need repainting.
  const QModelIndex before = hoveredIndex_;
  hoveredIndex_ = index;
  hoveredTarget_ = id;
  updateRow(before);
  updateRow(index);
}

bool RowActionDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
  // Only notes what was pressed; the control acts on release. Returning false leaves the press to
  // the view, for its own handling of current row and selection.
  if (isLeftPress(event)) {
    pressedIndex_ = index;
    pressedTarget_ = targetAt(option.rect, index, static_cast<const QMouseEvent*>(event)->position());
    pressedItem_ = pressedTarget_ != noTarget ? itemKey(index) : std::nullopt;
    updateRow(index);
    return false;
  }
  if (event->type() != QEvent::MouseButtonRelease ||
      static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton) {
    return false;
  }
  // The press is taken out of the members at once, so every way out below leaves no control
  // looking pressed and no half click for the next release. The copied index is still needed for
  // the repaint and the comparison.
  const int pressed = std::exchange(pressedTarget_, noTarget);
  const QPersistentModelIndex pressedIndex = std::exchange(pressedIndex_, QPersistentModelIndex());
  const std::optional<std::string> pressedItem = std::exchange(pressedItem_, std::nullopt);
  updateRow(pressedIndex);
  const int released = targetAt(option.rect, index, static_cast<const QMouseEvent*>(event)->position());
  // Pressed and released on the same control of the same item: a row whose
  // item changed under the button (a scan landed in between) takes no click.
  if (released == noTarget || released != pressed || pressedIndex != index || itemKey(index) != pressedItem) {
    return false;
  }
  // The keys go on from the control clicked.
  if (view() != nullptr) {
    // Comes before trigger(), while the index still names the clicked row; trigger() may change
    // the rows.
    focusTarget(index, released);
  }
  // The row number is read from the index only after the focus has moved, and trigger()'s answer
  // tells the view whether the event was handled.
  return trigger(index.row(), released);
}

// The first tip that isn't empty wins: one made for this control on this row, the button's fixed
// one, the row's own, and last, through the base class, the model's. Over a disabled control
// targetAt() finds nothing, so the row's tip is shown there.
bool RowActionDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip && !targets(option.rect, index).empty()) {
    const int id = targetAt(option.rect, index, event->pos());
    QString tip = id != noTarget ? dynamicTip(index, id) : QString();
    const Button* shown = button(id);
    if (tip.isEmpty() && shown != nullptr && !shown->englishTip.empty()) {
      tip = qs(vorn::vornText(shown->englishTip, shown->turkishTip, language()));
    }
    if (tip.isEmpty()) {
      tip = rowToolTip(index);
    }
    if (!tip.isEmpty()) {
      QToolTip::showText(event->globalPos(), tip, view);
      // Text, row and item key are what rowsChanged() needs to tell whether the tip still fits its
      // row.
      shownTip_ = ShownTip{tip, index.row(), itemKey(index)};
      return true;
    }
  }
  const bool shown = QStyledItemDelegate::helpEvent(event, view, option, index);
  if (shown && event->type() == QEvent::ToolTip && QToolTip::isVisible()) {
    // The model's own tip (its tooltip role) names the row's item too.
    shownTip_ = ShownTip{QToolTip::text(), index.row(), itemKey(index)};
  }
  return shown;
}

// ---- The view's keys and focus ----

void RowActionDelegate::install(QAbstractItemView& view) {
  // One delegate serves one view, as focus, hover and press are kept once. The view must already
  // have its model, because the signals below are connected to the model it has now.
  Q_ASSERT(view_ == nullptr || view_ == &view);
  view_ = &view;
  view.setItemDelegate(this);
  view.setFocusPolicy(Qt::StrongFocus);
  // Two filters, since the view itself receives keys and focus while the mouse events of an item
  // view go to its viewport.
  view.installEventFilter(this);
  view.viewport()->installEventFilter(this);
  // Without tracking, moves arrive only while a button is held, and nothing would light up under a
  // free pointer.
  view.viewport()->setMouseTracking(true);
  connect(view.selectionModel(), &QItemSelectionModel::currentChanged, this, &RowActionDelegate::currentRowChanged);
  connect(view.model(), &QAbstractItemModel::modelAboutToBeReset, this, &RowActionDelegate::notePlace);
  connect(view.model(), &QAbstractItemModel::modelReset, this, [this] {
    // An index from before the reset names nothing now. The current row is restored before open
    // menus and tooltips are tested against the new rows.
    hoveredIndex_ = QPersistentModelIndex();
    hoveredTarget_ = noTarget;
    restorePlace();
    rowsChanged();
  });
  // Whatever else moves or rewrites rows may take a menu's or a tooltip's
  // item away from under it.
  connect(view.model(), &QAbstractItemModel::layoutChanged, this, &RowActionDelegate::rowsChanged);
  connect(view.model(), &QAbstractItemModel::rowsRemoved, this, &RowActionDelegate::rowsChanged);
  connect(view.model(), &QAbstractItemModel::rowsMoved, this, &RowActionDelegate::rowsChanged);
  connect(view.model(), &QAbstractItemModel::dataChanged, this, &RowActionDelegate::rowsChanged);
  // Last, because the accessibility factory recognises the view by the delegate set above.
  rowAccessibility::adopt(view);
}

// True means the key is used up; false lets the view handle it as usual. eventFilter() has already
// made sure that there is a view.
bool RowActionDelegate::takeKey(QKeyEvent& event) {
  const QModelIndex current = view()->currentIndex();
  if (!current.isValid()) {
    return false;
  }
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  // Tested ahead of the modifiers and of the focused control, so the menu opens from the bare row
  // too.
  if (isMenuKey(event)) {
    // The menu opens below the focused control, or below the whole row when none has the focus.
    QRectF place = rowRect(current);
    for (const Target& target : shownTargets(current)) {
      if (target.id == focusedTarget_) {
        place = target.rect;
      }
    }
    showRowMenu(current, view()->viewport()->mapToGlobal(place.bottomLeft().toPoint()));
    return true;
  }
  // Combinations with Ctrl, Alt or Meta are left to others; Shift passes, as Tab needs it.
  if ((modifiers & commandModifiers) != 0) {
    return false;
  }
  switch (event.key()) {
    case Qt::Key_Tab:
      // Many platforms send Shift+Tab as Backtab, handled below; this covers a Tab that arrives
      // with Shift held.
      return stepFocus(modifiers & Qt::ShiftModifier ? -1 : 1);
    case Qt::Key_Backtab:
      return stepFocus(-1);
    case Qt::Key_Right:
    case Qt::Key_Left:
      stepFocus(event.key() == Qt::Key_Right ? 1 : -1);
      // Unlike Tab, the arrows don't leave at the last control: on a row with controls they are
      // used up even when no step was possible, and the view doesn't get them.
      return !shownTargets(current).empty();
    case Qt::Key_Space:
      if (!spaceIsTheControls()) {
        return false;
      }
      // The result is ignored: a disabled control does nothing, yet the key is used up and doesn't
      // reach the view as something else.
      activate(current, focusedTarget_);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A whole-row control counts here, unlike for Space, so Return opens the row while Space is
      // left alone.
      if (focusedTarget_ == noTarget) {
        return false;
      }
      activate(current, focusedTarget_);
      return true;
    case Qt::Key_Delete:
      for (const Target& target : shownTargets(current)) {
        const Button* shown = button(target.id);
        // The first such control decides. If it is disabled nothing is moved, but the key is still
        // used up.
        if (shown != nullptr && shown->movesToTrash) {
          // The ring stays where it was: after a Cancel, Space there still
          // does what it did before.
          activate(current, target.id);
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

bool RowActionDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (view() == nullptr) {
    return false;
  }
  if (watched == view()) {
    switch (event->type()) {
      case QEvent::ShortcutOverride: {
        // Delete and Return are this list's while it has the focus, not a
        // menu's shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary press instead of firing a
        // shortcut. Without a current row takeKey() would do nothing with it, so the shortcut
        // keeps it.
        const bool ours = (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Return ||
                           key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space || isMenuKey(*key)) &&
                          (key->modifiers() & commandModifiers) == 0 && view()->currentIndex().isValid();
        if (ours) {
          key->accept();
        }
        return false;
      }
      case QEvent::KeyPress:
        return takeKey(*static_cast<QKeyEvent*>(event));
      case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QModelIndex current = view()->currentIndex();
        // A list entered for the first time has no current row, and the keys would have nothing to
        // work on; the first row takes the part.
        if (!current.isValid() && view()->model()->rowCount(view()->rootIndex()) > 0) {
          current = view()->model()->index(0, 0, view()->rootIndex());
          view()->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        }
        // Tab enters at the first control and Shift+Tab at the last, so stepping through the
        // window runs in one line. Focus that comes another way, such as by a click, keeps the
        // control it had.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
          const std::vector<Target> shown = shownTargets(current);
          if (!shown.empty()) {
            focusTarget(current, reason == Qt::TabFocusReason ? shown.front().id : shown.back().id);
          }
        }
        updateRow(current);
        announceFocus();
        return false;
      }
      case QEvent::FocusOut:
        // paint() draws the ring only while the view has the focus, so the row must be drawn again
        // to lose it.
        updateRow(view()->currentIndex());
        return false;
      default:
        return false;
    }
  }
  if (watched == view()->viewport()) {
    switch (event->type()) {
      case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = view()->indexAt(at);
        // False is returned below so that the view still sees the move, for its own hovering and
        // dragging.
        setHovered(index, index.isValid() ? targetAt(view()->visualRect(index), index, at) : noTarget);
        return false;
      }
      case QEvent::Leave:
        // No move follows once the pointer is outside, so without this the last control would stay
        // lit.
        setHovered({}, noTarget);
        return false;
      case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        const QModelIndex index =
            menu->reason() == QContextMenuEvent::Mouse ? view()->indexAt(menu->pos()) : view()->currentIndex();
        // Opened from the keyboard, the menu belongs to the current row, wherever the pointer is.
        // A row without controls leaves the event to the view.
        if (!index.isValid() || shownTargets(index).empty()) {
          return false;
        }
        showRowMenu(index, menu->globalPos());
        return true;
      }
      default:
        return false;
    }
  }
  return false;
}

}  // namespace sorvik

#include "moc_RowActionDelegate.cpp"
