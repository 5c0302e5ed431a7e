/*
 * Lists the children of one folder as cards with a size, a share bar and small action buttons, and
 * passes clicks on them out as signals. The model holds the folder and reads a child from it each
 * time it is asked; the delegate turns that child into a presentation, lays it out with one shared
 * geometry function, and uses the same layout for painting and for hit rectangles. The view joins
 * two hovers: its own pointer row, which it reports to the shared monitor, and the node the
 * monitor names, which it looks up among its rows. Setting a folder resets the model, and that
 * reset clears both hovers. Each new view also helps to paint sample rows ahead of time, one per
 * turn of the event loop.
 */
#include "SorvikApp/Views/DiskMap/DiskBreakdownList.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikApp/Views/DiskMap/SunburstLayoutCache.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace sorvik {

namespace {

using shellWidgets::qs;

}  // namespace

// ---- Model ----

DiskBreakdownListModel::DiskBreakdownListModel(QObject* parent) : QAbstractListModel(parent) {}

// Swaps the whole list inside a model reset: the view drops its hover on modelAboutToBeReset,
// while the old rows still stand, and looks up the map's hover again on modelReset. The place
// property is set before endResetModel, so that whoever reads it on modelReset finds the new
// folder's.
void DiskBreakdownListModel::setFolder(const std::optional<DiskNode>& folder) {
  beginResetModel();
  folder_ = folder;
  // The row count is fixed here and capped: a folder of 400 children gives 150 rows, one of 12
  // gives 12, none gives 0. The range checks elsewhere rest on this number, not on childCount().
  rows_ = folder_ ? static_cast<int>(std::min<size_t>(folder_->childCount(), maximumRows)) : 0;
  // Another folder's children are another list: the keys start at its top.
  setProperty(RowActionDelegate::listPlaceProperty,
              folder_ ? QByteArray::fromStdString(folder_->path()) : QByteArray());
  endResetModel();
}

// The model keeps no row number for the selection, so it announces a change for the whole list,
// and isSelected compares ids when the rows are painted again. An id that no listed child has is
// kept and lights nothing.
void DiskBreakdownListModel::setSelectedID(const std::optional<std::string>& selectedID) {
  if (selectedID == selectedID_) {
    return;
  }
  selectedID_ = selectedID;
  // With no rows, index(rows_ - 1) would be index(-1), an invalid index, so nothing is announced.
  if (rows_ > 0) {
    Q_EMIT dataChanged(index(0), index(rows_ - 1));
  }
}

void DiskBreakdownListModel::setLanguage(vorn::VornLanguage language) {
  if (language == language_) {
    return;
  }
  language_ = language;
  if (rows_ > 0) {
    Q_EMIT dataChanged(index(0), index(rows_ - 1));
  }
}

// Needs a folder to be set and 0 <= row < rows_; neither is checked here, so callers test the row
// against rowCount() first. Without a folder rowCount() is 0, so that one test covers both.
DiskNode DiskBreakdownListModel::child(int row) const { return folder_->children()[static_cast<size_t>(row)]; }

std::string DiskBreakdownListModel::childID(int row) const { return std::string(child(row).id()); }

bool DiskBreakdownListModel::isSelected(int row) const { return selectedID_ && *selectedID_ == childID(row); }

// The floor of 1 keeps the total positive for whoever takes a child's share of it: a folder of
// size 0 gives 1, as does no folder at all.
int64_t DiskBreakdownListModel::parentTotal() const {
  return folder_ ? std::max<int64_t>(folder_->effectiveSize(), 1) : 1;
}

// Answers 1 whenever nothing more is known: no link table, an empty one, a row outside the list, a
// folder, or a file the table does not name. The cheap tests come first, so that the child is read
// and its path looked up only when there is something to find.
uint64_t DiskBreakdownListModel::linkCountOf(int row) const {
  if (linked_ == nullptr || linked_->empty() || row < 0 || row >= rows_) {
    return 1;
  }
  const DiskNode node = child(row);
  if (node.isDirectory()) {
    return 1;
  }
  const LinkedFile* file = linked_->fileNamed(node.path());
  return file != nullptr ? file->linkCount : 1;
}

int DiskBreakdownListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// Serves text only; the delegate paints from the model's own methods instead of from roles. The
// accessible text joins what the card shows, such as "Movies, 1,023.9 MB, 100.0%", with the note
// in place of the percentage when there is one, as in paintRow.
QVariant DiskBreakdownListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) {
    return {};
  }
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    const DiskNode node = child(index.row());
    QString text = sorvik::displayText(node.name());
    if (role == Qt::AccessibleTextRole) {
      const DiskBreakdownRowPresentation row =
          DiskBreakdownChildRow::present(node, index.row(), parentTotal(), language_, linkCountOf(index.row()));
      text += ", " + qs(row.sizeText) + ", " + qs(row.note.empty() ? row.percentageText : row.note);
    }
    return text;
  }
  return {};
}

// ---- Geometry ----

DiskBreakdownRowGeometry DiskBreakdownRowGeometry::forRow(const QRect& itemRect, size_t actionCount) {
  DiskBreakdownRowGeometry geometry;
  // The trailing 4 keep the rows off the scroll bar.
  geometry.card = QRectF(itemRect.left(), itemRect.top(), itemRect.width() - 4, rowHeight);
  const QRectF& card = geometry.card;
  constexpr double button = 22;
  constexpr double buttonSpacing = 4;
  double right = card.right() - 10;
  geometry.buttons.resize(actionCount);
  // Counts down so that the last action lies rightmost while buttons[i] still belongs to action i.
  // The test comes before the decrement, which lets the unsigned index stop at 0 without wrapping
  // round.
  for (size_t index = actionCount; index-- > 0;) {
    geometry.buttons[index] = QRectF(right - button, card.center().y() - button / 2, button, button);
    right -= button + buttonSpacing;
  }
  // The loop has stepped one spacing beyond the leftmost button; adding it back gives that
  // button's left edge, and the final 10 is the gap to the text. In the example, 354 + 4 - 10 =
  // 348.
  const double textRight = (actionCount > 0 ? right + buttonSpacing : card.right() - 10) - 10;
  geometry.icon = QRectF(card.left() + 10, card.top() + 8, 20, card.height() - 16);
  const double textLeft = geometry.icon.right() + 10;
  // In a row too narrow for its buttons the difference turns negative; the clamp keeps an inverted
  // rectangle from reaching the painter. The bar's width is clamped for the same reason.
  const double textWidth = std::max(textRight - textLeft, 0.0);
  geometry.nameLine = QRectF(textLeft, card.top() + 8, textWidth, 17);
  const double shareTop = geometry.nameLine.bottom() + 4;
  const double barWidth = std::max(textWidth - 8 - 40, 0.0);
  // The 3.5 centres the bar, 5 high, on the percentage line, 12 high: (12 - 5) / 2.
  geometry.bar = QRectF(textLeft, shareTop + 3.5, barWidth, 5);
  geometry.percentage = QRectF(textLeft + barWidth + 8, shareTop, 40, 12);
  return geometry;
}

// ---- Delegate ----

DiskBreakdownDelegate::DiskBreakdownDelegate(DiskBreakdownListModel& model, QObject* parent)
    // The row paints its buttons itself (paintRow below, shared with the
    // warm-up); their tooltips are the row's action texts.
    : RowActionDelegate({{.id = openRow, .look = Look::painted, .englishName = "Open", .turkishName = "Aç"},
                         previewButton(targetOf(DiskBreakdownAction::quickLook)).painted(),
                         revealButton(targetOf(DiskBreakdownAction::reveal)).painted(),
                         trashButton(targetOf(DiskBreakdownAction::trash)).painted()},
                        parent),
      model_(model) {}

vorn::VornLanguage DiskBreakdownDelegate::language() const { return model_.language(); }

// The same height for every row, 49 for the card and 6 for the gap below it, which is what lets
// the view promise uniform item sizes. The gap belongs to the item, so the pointer in it still
// counts as on the row.
QSize DiskBreakdownDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), DiskBreakdownRowGeometry::rowHeight + DiskBreakdownRowGeometry::rowSpacing);
}

// The row's own target comes first and covers the whole item, with the buttons' rectangles lying
// inside it. They match what is painted as long as this call and paintRow get the same actions in
// the same order. Only the actions are taken from the presentation here, so the link count is left
// out.
std::vector<RowActionDelegate::Target> DiskBreakdownDelegate::targets(const QRect& rowRect,
                                                                    const QModelIndex& index) const {
  if (index.row() < 0 || index.row() >= model_.rowCount()) {
    return {};
  }
  const DiskNode child = model_.child(index.row());
  const std::vector<DiskBreakdownAction> actions =
      DiskBreakdownChildRow::present(child, index.row(), model_.parentTotal(), model_.language()).actions;
  const DiskBreakdownRowGeometry geometry = DiskBreakdownRowGeometry::forRow(rowRect, actions.size());
  std::vector<Target> found{{.id = openRow, .rect = QRectF(rowRect), .wholeRow = true}};
  for (size_t button = 0; button < actions.size(); ++button) {
    found.push_back({.id = targetOf(actions[button]), .rect = geometry.buttons[button]});
  }
  return found;
}

void DiskBreakdownDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  if (index.row() < 0 || index.row() >= model_.rowCount()) {
    return;
  }
  const auto* view = qobject_cast<const DiskBreakdownListView*>(option.widget);
  const DiskNode child = model_.child(index.row());
  // Three causes light a row in the same way: the selection, the pointer over it, or the map
  // hovering its node. When the widget painted for is not a DiskBreakdownListView, only the
  // selection counts.
  const bool highlighted = model_.isSelected(index.row()) ||
                           (view != nullptr && (view->hoveredRow() == index.row() || view->mapHoveredRow() == index.row()));
  paintRow(painter, option.rect,
           DiskBreakdownChildRow::present(child, index.row(), model_.parentTotal(), model_.language(),
                                          model_.linkCountOf(index.row())),
           sorvik::displayText(child.name()), highlighted);
}

// Returns false for a row the list does not have, so that no signal carries an index the view's
// handlers would pass on to child().
bool DiskBreakdownDelegate::trigger(int row, int id) {
  if (row < 0 || row >= model_.rowCount()) {
    return false;
  }
  if (id == openRow) {
    Q_EMIT rowOpened(row);
  } else {
    // Undoes targetOf: ids are action values moved up by 1 to leave 0 for openRow, so id 1 is the
    // action of value 0.
    Q_EMIT rowAction(row, static_cast<DiskBreakdownAction>(id - 1));
  }
  return true;
}

std::optional<std::string> DiskBreakdownDelegate::itemPath(const QModelIndex& index) const {
  if (index.row() < 0 || index.row() >= model_.rowCount()) {
    return std::nullopt;
  }
  return model_.child(index.row()).path();
}

QString DiskBreakdownDelegate::dynamicName(const QModelIndex& index, int id) const {
  // A file's row selects it (what Space previews); a folder's opens it.
  if (id != openRow || index.row() < 0 || index.row() >= model_.rowCount() || model_.child(index.row()).isDirectory()) {
    return {};
  }
  return QString::fromStdString(vorn::vornText("Select", "Seç", model_.language()));
}

// Shared by the live list and warmUp, so it takes all it needs as arguments and touches no model.
// `rect` is the whole item, gap included; forRow cuts the card out of it.
void DiskBreakdownDelegate::paintRow(QPainter& painter, const QRect& rect, const DiskBreakdownRowPresentation& row,
                                     const QString& name, bool highlighted) {
  const DiskBreakdownRowGeometry geometry = DiskBreakdownRowGeometry::forRow(rect, row.actions.size());
  // Symbols are requested at the target's pixel ratio. The warm-up picture carries a ratio too, so
  // the pixmaps it asks for are those a window of that ratio will want.
  const qreal ratio = painter.device()->devicePixelRatioF();

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  vorn::glassShape::fillAndStrokeInside(
      painter, geometry.card, 10,
      vorn::qColor(highlighted ? vorn::VornGlassTokens::surface3 : vorn::VornGlassTokens::surface1),
      highlighted ? vorn::withAlpha(row.color, 0.75) : vorn::qColor(vorn::VornGlassTokens::borderSubtle));

  const QRectF symbolBox(geometry.icon.center().x() - 8, geometry.icon.center().y() - 8, 16, 16);
  painter.drawPixmap(symbolBox.topLeft(),
                     vorn::VornSymbolIcon::pixmap(row.symbol, 16, vorn::qColor(row.symbolColor), ratio));

  const QFont nameFont = vorn::VornFonts::system(12.5, QFont::Medium);
  const QFont sizeFont = vorn::VornFonts::system(12, QFont::DemiBold);
  const QString sizeText = qs(row.sizeText);
  const double sizeWidth = QFontMetricsF(sizeFont).horizontalAdvance(sizeText);
  const double nameWidth = std::max(geometry.nameLine.width() - sizeWidth - 10, 0.0);
  painter.setPen(vorn::qColor(vorn::VornGlassTokens::textPrimary));
  painter.setFont(nameFont);
  painter.drawText(QRectF(geometry.nameLine.left(), geometry.nameLine.top(), nameWidth, geometry.nameLine.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(nameFont).elidedText(name, Qt::ElideMiddle, nameWidth));
  painter.setFont(sizeFont);
  painter.drawText(geometry.nameLine, Qt::AlignRight | Qt::AlignVCenter, sizeText);

  if (!row.note.empty()) {
    // The bar and its percentage would show the part that was read as if
    // it were all: the note stands in their place.
    const QFont noteFont = PanelStyle::font(PanelStyle::caption2, QFont::Medium);
    // Spans from the bar's left edge to the percentage's right edge, 40 to 348 in a row 420 wide
    // with two buttons, at the height of the percentage line.
    const QRectF noteLine(geometry.bar.left(), geometry.percentage.top(),
                          geometry.percentage.right() - geometry.bar.left(), geometry.percentage.height());
    painter.setFont(noteFont);
    painter.setPen(vorn::withAlpha(row.color, 1));
    painter.drawText(noteLine, Qt::AlignLeft | Qt::AlignVCenter,
                     shellWidgets::elidedAtWord(QFontMetrics(noteFont), qs(row.note),
                                                static_cast<int>(noteLine.width())));
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(vorn::qColor(vorn::vornWhite(0.08)));
    painter.drawRoundedRect(geometry.bar, 2.5, 2.5);
    QRectF filled = geometry.bar;
    // The share is used as it comes, so it has to lie between 0 and 1 for the fill to stay within
    // its track: 0.5 of a bar 260 wide fills 130.
    filled.setWidth(geometry.bar.width() * row.share);
    painter.setBrush(vorn::withAlpha(row.color, 0.85));
    // A fill narrower than 5 gets a smaller horizontal radius, half its width: a share of 0.01 on
    // a bar of 260 is 2.6 wide and takes 1.3.
    painter.drawRoundedRect(filled, std::min(2.5, filled.width() / 2), 2.5);
    painter.setFont(PanelStyle::font(PanelStyle::caption2));
    painter.setPen(vorn::qColor(vorn::VornGlassTokens::textSecondary));
    painter.drawText(geometry.percentage, Qt::AlignRight | Qt::AlignVCenter, qs(row.percentageText));
  }

  // The geometry was made for row.actions.size() buttons, so one index serves both lists.
  for (size_t button = 0; button < row.actions.size(); ++button) {
    const DiskBreakdownAction action = row.actions[button];
    QColor tint = vorn::qColor(vorn::VornGlassTokens::textSecondary);
    if (action == DiskBreakdownAction::trash) {
      tint = vorn::withAlpha(vorn::VornGlassTokens::danger, 0.9);
    }
    const int side = action == DiskBreakdownAction::reveal ? 14 : 13;
    const QRectF& box = geometry.buttons[button];
    painter.drawPixmap(QPointF(box.center().x() - side / 2.0, box.center().y() - side / 2.0),
                       vorn::VornSymbolIcon::pixmap(DiskBreakdownChildRow::actionSymbol(action), side, tint, ratio));
  }
  painter.restore();
}

// Holds the constant in the header to the palette: 11 looks mean ten colours and the file. A
// palette that grows or shrinks stops the build until warmUpLooks follows, instead of leaving a
// colour unpainted.
static_assert(DiskBreakdownDelegate::warmUpLooks == SunburstLayoutCache::basePalette.size() + 1,
              "a look per colour of the palette and one for files");

// Looks 0 to 9 are folders and look 10 is the file; other values do nothing. The picture is thrown
// away: what counts are the symbols and fonts that painting it asks for.
void DiskBreakdownDelegate::warmUp(int look, qreal devicePixelRatio) {
  if (look < 0 || look >= warmUpLooks) {
    return;
  }
  // A folder in each colour of the palette, then a file: what the list's
  // first rows show. The name holds the letters and digits names are most
  // often made of, so that their glyphs are made too.
  const bool folder = look < static_cast<int>(SunburstLayoutCache::basePalette.size());
  // The note is left empty, so paintRow takes the branch with the bar and the percentage and the
  // note's font is not asked for.
  DiskBreakdownRowPresentation row;
  row.sizeText = "1,023.9 MB";
  row.share = 0.5;
  row.percentageText = "100.0%";
  row.color = SunburstLayoutCache::paletteColor(look);
  row.symbol = folder ? "folder.fill" : "doc.fill";
  row.symbolColor = folder ? row.color : vorn::VornGlassTokens::textSecondary;
  row.actions = folder ? std::vector{DiskBreakdownAction::reveal, DiskBreakdownAction::trash}
                       : std::vector{DiskBreakdownAction::quickLook, DiskBreakdownAction::reveal,
                                     DiskBreakdownAction::trash};
  const QRect rect(0, 0, 420, DiskBreakdownRowGeometry::rowHeight);
  // Sized in device pixels and then given the ratio, so that paintRow can draw in logical units:
  // at a ratio of 2 the row of 420 by 49 needs 840 by 98 pixels.
  QImage scratch((rect.size().toSizeF() * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
  scratch.setDevicePixelRatio(devicePixelRatio);
  scratch.fill(Qt::transparent);
  QPainter painter(&scratch);
  paintRow(painter, rect, row, QStringLiteral("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .-_()"),
           look == 0);
}

// ---- View ----

DiskBreakdownListView::DiskBreakdownListView(DiskBreakdownListModel& model, DiskHoverMonitor& hoverMonitor,
                                             QWidget* parent)
    : QListView(parent), model_(model), hoverMonitor_(hoverMonitor) {
  setModel(&model_);
  auto* rows = new DiskBreakdownDelegate(model_, this);
  rows->install(*this);
  // The delegate speaks in row numbers; here they become nodes while the row is still the one that
  // was clicked, so receivers need not know the list's order.
  connect(rows, &DiskBreakdownDelegate::rowOpened, this, [this](int row) { Q_EMIT drillRequested(model_.child(row)); });
  connect(rows, &DiskBreakdownDelegate::rowAction, this,
          [this](int row, DiskBreakdownAction action) { Q_EMIT actionRequested(model_.child(row), action); });
  // Without tracking, Qt sends move events only while a button is held, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  // The highlighted row comes from the model's selected id, so the item view's own selection is
  // turned off.
  setSelectionMode(QAbstractItemView::NoSelection);
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  setPalette(palette);
  // Runs before the rows change, so the monitor is told of the leave with the id it was given on
  // entering.
  connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { resetHover(); });
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
    // The old number would point at some other child of the new folder; it is dropped at once and
    // the deferred sync finds the right row, if there is one.
    mapHoveredRow_ = -1;
    scheduleMapHoverSync();
  });
  // The monitor signals before it stores: the row is looked up a turn later.
  connect(&hoverMonitor_, &ObservableObject::objectWillChange, this, [this] { scheduleMapHoverSync(); });
  warmUpNextLook();
}

// Gathers several requests in one turn of the event loop into a single lookup. The timer is bound
// to this view, so it does not fire once the view is destroyed.
void DiskBreakdownListView::scheduleMapHoverSync() {
  if (mapHoverSyncPending_) {
    return;
  }
  mapHoverSyncPending_ = true;
  QTimer::singleShot(0, this, [this] { syncMapHover(); });
}

void DiskBreakdownListView::syncMapHover() {
  // Cleared first, so that a change of hover from here on can schedule another lookup.
  mapHoverSyncPending_ = false;
  int row = -1;
  if (const std::optional<std::string>& hovered = hoverMonitor_.hoveredNodeID.get()) {
    // Goes through at most 150 rows comparing ids. A hovered node that is not listed, because it
    // lies deeper or beyond the last row, leaves -1 and lights nothing.
    for (int candidate = 0; candidate < model_.rowCount(); ++candidate) {
      if (model_.childID(candidate) == *hovered) {
        row = candidate;
        break;
      }
    }
  }
  if (row == mapHoveredRow_) {
    return;
  }
  const int previous = mapHoveredRow_;
  mapHoveredRow_ = row;
  // Only the two rows whose look changed.
  if (previous >= 0 && previous < model_.rowCount()) {
    viewport()->update(visualRect(model_.index(previous)));
  }
  if (row >= 0) {
    viewport()->update(visualRect(model_.index(row)));
  }
}

void DiskBreakdownListView::warmUpNextLook() {
  // One look per turn of the event loop, so that none keeps the window
  // waiting; the list is made with its panel, long before its first rows.
  // What a look makes (symbols, fonts) is kept for the whole program: the
  // looks are painted once, by the first lists made.
  static int nextLook = 0;
  // The counter is shared by all lists: one destroyed halfway takes its timer with it, and the
  // next list made goes on from the look reached.
  if (nextLook >= DiskBreakdownDelegate::warmUpLooks) {
    return;
  }
  QTimer::singleShot(0, this, [this] {
    // Tested again because another list may have painted the last look between the scheduling and
    // this turn.
    if (nextLook < DiskBreakdownDelegate::warmUpLooks) {
      DiskBreakdownDelegate::warmUp(nextLook++, devicePixelRatioF());
      warmUpNextLook();
    }
  });
}

// Works out the presentation and geometry afresh from the row's current rectangle, as targets()
// does, so scrolling needs no bookkeeping. Gives nothing both for a point outside the rows and for
// one on a row but beside its buttons.
std::optional<DiskBreakdownAction> DiskBreakdownListView::actionAt(const QPoint& viewportPoint) const {
  const QModelIndex index = indexAt(viewportPoint);
  if (!index.isValid()) {
    return std::nullopt;
  }
  const DiskBreakdownRowPresentation row = DiskBreakdownChildRow::present(model_.child(index.row()), index.row(),
                                                                          model_.parentTotal(), model_.language());
  const DiskBreakdownRowGeometry geometry = DiskBreakdownRowGeometry::forRow(visualRect(index), row.actions.size());
  for (size_t button = 0; button < geometry.buttons.size(); ++button) {
    if (geometry.buttons[button].contains(viewportPoint)) {
      return row.actions[button];
    }
  }
  return std::nullopt;
}

// Asks for no repaint: it is called when the list is about to be replaced, and the reset redraws
// it. The stored id is used because the row number may soon mean another node.
void DiskBreakdownListView::resetHover() {
  if (hoveredRow_ >= 0) {
    DiskBreakdownChildRow::pointerLeft(hoverMonitor_, hoveredID_);
  }
  hoveredRow_ = -1;
  hoveredID_.clear();
}

// Reports the leave of the old node before the entry of the new one, so that the monitor ends on
// the new one. The id is kept beside the row for the leave to name the same node the entry did.
// Moves within one row stop at the first test.
void DiskBreakdownListView::setHoveredRow(int row) {
  if (row == hoveredRow_) {
    return;
  }
  const int previous = hoveredRow_;
  if (previous >= 0) {
    DiskBreakdownChildRow::pointerLeft(hoverMonitor_, hoveredID_);
  }
  hoveredRow_ = row;
  hoveredID_ = row >= 0 ? model_.childID(row) : std::string();
  if (row >= 0) {
    DiskBreakdownChildRow::pointerEntered(hoverMonitor_, hoveredID_);
  }
  // Only the two rows whose look changed.
  if (previous >= 0) {
    viewport()->update(visualRect(model_.index(previous)));
  }
  if (row >= 0) {
    viewport()->update(visualRect(model_.index(row)));
  }
}

void DiskBreakdownListView::mouseMoveEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // Below the last row there is no valid index, which becomes -1 and ends the hover.
  setHoveredRow(index.isValid() ? index.row() : -1);
  QListView::mouseMoveEvent(event);
}

void DiskBreakdownListView::leaveEvent(QEvent* event) {
  // No move event follows once the pointer is outside, so without this the last row would stay lit
  // and the monitor would keep its node.
  setHoveredRow(-1);
  QListView::leaveEvent(event);
}

}  // namespace sorvik

#include "moc_DiskBreakdownList.cpp"
