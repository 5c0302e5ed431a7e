/*
 * Shows the junk scan's categories as one scrolling list of cards, where each section gives a
 * header row followed by one row per item. The model only counts and maps rows: sections, items
 * and the selection stay in the view model, and a row is looked up there each time it is read.
 * After the view model changes, the view's refresh must run so that the model's sync recounts the
 * rows; until then lookups of sections and items give null. The delegate paints the rows and
 * reports a click as an action, which the view turns into a view model call.
 */
#include "SorvikApp/Views/Junk/SystemJunkItemList.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Junk/SystemJunkPresenter.h"
#include "SorvikApp/Views/Shared/SharedFilesNote.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace sorvik {
namespace {

using shellWidgets::qs;

namespace S = PanelStyle;
namespace JunkP = SystemJunkPresenter;
namespace RowPaint = ListRowPainting;
using Tokens = vorn::VornGlassTokens;

// The heights below and the painting both build on these numbers, so a change to one moves the
// drawing and the click areas together. The painting also writes some sizes out itself, such as
// the 26 of the icon tile, and those must be changed by hand.
constexpr int junkCardGap = 12;      // between two section cards
constexpr int junkCardPadding = 14;  // inside a card
constexpr int junkHeaderLine = 26;   // the icon tile's height
constexpr int junkRowHeight = 44;    // a row: 6 + two text lines + 6
constexpr int junkRowSpacing = 5;
constexpr int junkButtonSide = 18;

}  // namespace

// ---- Model ----

SystemJunkListModel::SystemJunkListModel(CleanWorkspaceViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel) {
  // Counts the rows at once, so a view that takes the model finds them already there.
  sync();
}

// Brings the row count in line with the view model's sections and tells whether the rows were
// reset. The caller uses the answer to decide on a new layout, so false must mean that each row
// still stands for the same item at the same height.
bool SystemJunkListModel::sync() {
  const std::vector<JunkCategorySection>& sections = viewModel_.cachedJunkSections.get();
  std::vector<size_t> shape;
  shape.reserve(sections.size());
  for (const JunkCategorySection& section : sections) {
    shape.push_back(section.items.size());
  }
  const uint64_t writes = viewModel_.cachedJunkSections.writes();
  // The cheap way out: nothing was written since the last count, so the pointers need not be
  // gathered.
  if (shape == shape_ && writes == sectionWrites_) {
    return false;
  }
  // Written anew in the same shape may still be another list: a scan that
  // reorders a section moves its items to other rows. Only the same items of
  // the same report in the same rows (a keystroke that hides nothing) keep
  // the rows.
  std::vector<const SystemJunkItem*> listed;
  // The former count is only a guess at the new one; a longer list still grows as needed.
  listed.reserve(listed_.size());
  for (const JunkCategorySection& section : sections) {
    listed.insert(listed.end(), section.items.pointers().begin(), section.items.pointers().end());
  }
  const uint64_t reportWrites = viewModel_.systemJunkReport.writes();
  // Equal addresses prove equal items only while the report is the same one: a new report may
  // place other items where freed ones lay. That is why its write count is compared along with the
  // pointers. The pointers kept here are compared and not followed.
  if (shape == shape_ && reportWrites == reportWrites_ && listed == listed_) {
    // The rows stay, but the new write count must still be taken over: section() compares it and
    // would otherwise refuse every row until the next reset.
    sectionWrites_ = writes;
    return false;
  }
  // Views must hear of the reset before the first field changes and again after the last, so that
  // they drop what they hold about the old rows.
  beginResetModel();
  shape_ = std::move(shape);
  sectionWrites_ = writes;
  reportWrites_ = reportWrites;
  listed_ = std::move(listed);
  starts_.clear();
  int row = 0;
  // Each section takes one row for its header and one per item. Sections of 2, 0 and 3 items start
  // at rows 0, 3 and 4, with 8 rows in all. The header row keeps the starts strictly rising even
  // when a section is empty, which the search in position() relies on.
  for (const size_t count : shape_) {
    starts_.push_back(row);
    row += 1 + static_cast<int>(count);
  }
  rows_ = row;
  endResetModel();
  return true;
}

// A flat list: rows have no children, so a valid parent has none to count.
int SystemJunkListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// Finds the section whose start is the last one at or before the row. With starts 0, 3 and 4, row
// 5 lies at offset 1 of the third section, which is its first item; row 3 is the header of the
// empty second one. The row must lie between 0 and rows_ - 1, as section() checks before it calls.
// Only the counted shape is read, so the answer holds for the counted rows even when the sections
// have since been rewritten.
SystemJunkListModel::Position SystemJunkListModel::position(int row) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), row);
  const auto section = static_cast<size_t>(std::distance(starts_.begin(), after) - 1);
  Position result;
  result.section = section;
  const int offset = row - starts_[section];
  // Offset 0 is the header, which leaves the item unset; callers tell the two kinds of row apart
  // by that.
  if (offset > 0) {
    result.item = static_cast<size_t>(offset - 1);
    result.lastOfSection = *result.item + 1 == shape_[section];
  }
  return result;
}

// Gives the section a row belongs to, for its header and its items alike, or null for a row out of
// range. The pointer leads into the view model's own list, so use it at once and do not keep it
// across a write of the sections.
const JunkCategorySection* SystemJunkListModel::section(int row) const {
  if (row < 0 || row >= rows_) {
    return nullptr;
  }
  // Only the list counted is read: between a change of the sections and the
  // next sync (a layout of a hidden list may come first, or a click) a row
  // names nothing, not the item that took its place.
  if (viewModel_.cachedJunkSections.writes() != sectionWrites_) {
    return nullptr;
  }
  return &viewModel_.cachedJunkSections.get()[position(row).section];
}

// Null for a header, for a row out of range and while the sections are newer than the count.
// Callers use that one test for all three cases.
const SystemJunkItem* SystemJunkListModel::item(int row) const {
  const JunkCategorySection* owner = section(row);
  const Position at = owner != nullptr ? position(row) : Position{};
  if (owner == nullptr || !at.item || *at.item >= owner->items.size()) {
    return nullptr;
  }
  return &owner->items[*at.item];
}

QVariant SystemJunkListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) {
    return {};
  }
  const int row = index.row();
  const vorn::VornLanguage language = viewModel_.language.get();
  // Answered from the counted shape alone, before any lookup, so a row keeps its kind even while
  // item() and section() give null.
  if (role == kindRole) {
    return static_cast<int>(position(row).item ? RowKind::item : RowKind::sectionHeader);
  }
  if (const SystemJunkItem* entry = item(row)) {
    switch (role) {
      case Qt::DisplayRole:
        return sorvik::displayText(entry->name);
      // Spoken as name, safety level and size in one line, since a screen reader does not see the
      // badge and the size painted beside the name.
      case Qt::AccessibleTextRole:
        return sorvik::displayText(entry->name + ", " + displayName(entry->safetyLevel, language) + ", " +
                  vorn::VornByteFormatter::format(entry->sizeBytes, language));
      case Qt::AccessibleDescriptionRole:
      case Qt::ToolTipRole:
        return qs(SharedFilesNote::withNote(entry->detail, entry->blocks, language));
      case Qt::CheckStateRole:
        // An invalid value, unlike Unchecked, tells Qt that the row has no check box at all.
        if (!JunkP::isSelectable(*entry)) {
          return {};
        }
        return viewModel_.selectedJunkIDs.get().contains(entry->id) ? Qt::Checked : Qt::Unchecked;
      default:
        return {};
    }
  }
  // Reached by header rows only, as the item branch returns for every role. Header text joins the
  // category's name and the section's total.
  if (const JunkCategorySection* owner = section(row)) {
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
      return qs(displayName(owner->category, language) + " · " + vorn::VornByteFormatter::format(owner->totalBytes, language));
    }
  }
  return {};
}

// Writes a tick through to the view model, which holds the selection by item id. Headers, items
// that cannot be selected and roles other than the check state are refused with false and change
// nothing.
bool SystemJunkListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const SystemJunkItem* entry = index.isValid() ? item(index.row()) : nullptr;
  if (role != Qt::CheckStateRole || entry == nullptr || !JunkP::isSelectable(*entry)) {
    return false;
  }
  // Only a full check selects; a partial one counts as unchecked.
  const bool on = value.value<Qt::CheckState>() == Qt::Checked;
  viewModel_.setSystemJunkSelection({entry->id}, on);
  // Names the check state as the only role changed: the view's dataChanged tests for exactly this
  // list to avoid a new layout.
  Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

// No row is selectable in Qt's sense. What the user picks is the check state, and only rows that
// have one are marked as checkable.
Qt::ItemFlags SystemJunkListModel::flags(const QModelIndex& index) const {
  const SystemJunkItem* entry = index.isValid() ? item(index.row()) : nullptr;
  if (entry == nullptr) {
    return Qt::ItemIsEnabled;
  }
  Qt::ItemFlags flags = Qt::ItemIsEnabled;
  if (JunkP::isSelectable(*entry)) {
    flags |= Qt::ItemIsUserCheckable;
  }
  return flags;
}

// ---- Geometry ----

int junkHeaderHeight(bool first) { return (first ? 0 : junkCardGap) + junkCardPadding + junkHeaderLine + 8 + 1 + 8; }
// The space under a row belongs to the row itself: 44 + 5 = 49 between items, 44 + 14 = 58 for the
// last one, whose extra height closes the card.
int junkItemHeight(bool lastOfSection) { return junkRowHeight + (lastOfSection ? junkCardPadding : junkRowSpacing); }

// Places the parts of an item row. Painting, click targets and actionRect() all take their
// rectangles from here, so what is drawn and what reacts agree. The added space of a section's
// last row lies below the 44 pixels laid out here, so it moves nothing. An evictWidth of 0 means
// no such button and leaves its rectangle empty.
JunkRowGeometry junkRowGeometry(const QRect& rowRect, bool lastOfSection, int evictWidth) {
  (void)lastOfSection;
  JunkRowGeometry geometry;
  geometry.card = rowRect;
  geometry.row = QRect(rowRect.left() + junkCardPadding, rowRect.top(), rowRect.width() - 2 * junkCardPadding, junkRowHeight);
  const QRect& row = geometry.row;
  const int centreY = row.top() + junkRowHeight / 2;
  geometry.lead = QRect(row.left() + 8, centreY - 8, 16, 16);
  // Controls are taken from the right edge inwards, 10 pixels apart, and the text gets the rest.
  // For a row rectangle 400 wide at x 0 without the evict button, reveal covers 360 to 377, quick
  // look 332 to 349, ignore 304 to 321, the size 216 to 293, and the text 48 to 205.
  // QRect::right() is the last pixel inside, hence the + 1 and - 1 corrections. The order of the
  // calls is the order on screen, read backwards.
  int right = row.right() - 8;
  const auto take = [&](int width, int height) {
    const QRect placed(right - width + 1, centreY - height / 2, width, height);
    right -= width + 10;
    return placed;
  };
  geometry.reveal = take(junkButtonSide, junkButtonSide);
  geometry.quickLook = take(junkButtonSide, junkButtonSide);
  geometry.ignore = take(junkButtonSide, junkButtonSide);
  if (evictWidth > 0) {
    geometry.evict = take(evictWidth, 22);
  }
  geometry.size = take(78, junkRowHeight - 12);
  const int textLeft = geometry.lead.right() + 1 + 10;
  // In a very narrow list the controls may use up the room; the width then stops at 0 instead of
  // turning negative.
  geometry.text = QRect(textLeft, row.top() + 6, std::max(0, right - textLeft + 1), junkRowHeight - 12);
  return geometry;
}

// ---- Delegate ----

SystemJunkRowDelegate::SystemJunkRowDelegate(CleanWorkspaceViewModel& viewModel, SystemJunkListModel& model,
                                             QObject* parent)
    // The row draws every control in its own look.
    : RowActionDelegate({checkBox(static_cast<int>(JunkRowAction::toggleSelection)),
                         {.id = static_cast<int>(JunkRowAction::evict), .look = Look::painted},
                         ignoreButton(static_cast<int>(JunkRowAction::ignore)).painted(),
                         previewButton(static_cast<int>(JunkRowAction::quickLook)).painted().withoutTip(),
                         revealButton(static_cast<int>(JunkRowAction::reveal)).painted().withoutTip()},
                        parent),
      viewModel_(viewModel),
      model_(model) {}

vorn::VornLanguage SystemJunkRowDelegate::language() const { return viewModel_.language.get(); }

// Lists the controls of a row with their places, read afresh from the model and the view model. A
// header, or a row the model cannot look up, has none.
std::vector<RowActionDelegate::Target> SystemJunkRowDelegate::targets(const QRect& rowRect,
                                                                    const QModelIndex& index) const {
  const SystemJunkItem* item = model_.item(index.row());
  if (item == nullptr) {
    return {};
  }
  const SystemJunkListModel::Position at = model_.position(index.row());
  const JunkRowGeometry geometry =
      junkRowGeometry(rowRect, at.lastOfSection, item->isEvictableCloudItem ? evictWidth() : 0);
  const auto id = [](JunkRowAction action) { return static_cast<int>(action); };
  std::vector<Target> found;
  // An item that cannot be selected shows a symbol in the check box's place, so that spot gets no
  // target.
  if (JunkP::isSelectable(*item)) {
    found.push_back({id(JunkRowAction::toggleSelection), QRectF(geometry.lead), 4,
                     viewModel_.selectedJunkIDs.get().contains(item->id)});
  }
  // Added for every item: where the item has no evict button its rectangle is empty and holds no
  // point. The button is disabled on all rows while one eviction runs.
  found.push_back({.id = id(JunkRowAction::evict),
                   .rect = QRectF(geometry.evict),
                   .enabled = !viewModel_.isEvictingCloudItem.get()});
  found.push_back({id(JunkRowAction::ignore), QRectF(geometry.ignore), 0});
  found.push_back({id(JunkRowAction::quickLook), QRectF(geometry.quickLook), 0});
  found.push_back({id(JunkRowAction::reveal), QRectF(geometry.reveal), 0});
  return found;
}

std::optional<std::string> SystemJunkRowDelegate::itemPath(const QModelIndex& index) const {
  const SystemJunkItem* item = model_.item(index.row());
  return item != nullptr ? std::optional<std::string>(item->url) : std::nullopt;
}

// The same id that the selection is kept by, so it names the item and not its row, which may
// change with a new scan.
std::optional<std::string> SystemJunkRowDelegate::itemKey(const QModelIndex& index) const {
  const SystemJunkItem* item = model_.item(index.row());
  return item != nullptr ? std::optional<std::string>(item->id) : std::nullopt;
}

QString SystemJunkRowDelegate::itemName(const QModelIndex& index) const {
  // The row shows the item's name, not its folder's.
  const SystemJunkItem* item = model_.item(index.row());
  return item != nullptr ? qs(item->name) : QString();
}

// Only reports the click; the view's act() does the work, after looking the item up again by its
// row.
bool SystemJunkRowDelegate::trigger(int row, int id) {
  Q_EMIT actionRequested(row, static_cast<JunkRowAction>(id));
  return true;
}

// Names only the evict button, whose wording follows the current language; an empty string stands
// for no name from here.
QString SystemJunkRowDelegate::dynamicName(const QModelIndex&, int id) const {
  return static_cast<JunkRowAction>(id) == JunkRowAction::evict ? qs(JunkP::evictButton(viewModel_.language.get()))
                                                                : QString();
}

QString SystemJunkRowDelegate::dynamicTip(const QModelIndex&, int id) const {
  const vorn::VornLanguage language = viewModel_.language.get();
  switch (static_cast<JunkRowAction>(id)) {
    case JunkRowAction::evict:
      return qs(JunkP::evictTooltip(language));
    case JunkRowAction::ignore:
      return qs(JunkP::ignoreTooltip(language));
    default:
      return {};
  }
}

// Adds to the text 12 for the symbol, 4 for the gap after it, and 14 for the edges: 6 on each side
// and 2 to spare. A text 40 wide gives a button of 70. The font must stay the one paintItem() uses
// for the label, or the label will not fit its button.
int SystemJunkRowDelegate::evictWidth() const {
  const QString text = qs(JunkP::evictButton(viewModel_.language.get()));
  return QFontMetrics(S::font(S::caption2, QFont::DemiBold)).horizontalAdvance(text) + 12 + 14 + 4;
}

QSize SystemJunkRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const SystemJunkListModel::Position at = model_.position(index.row());
  // The first header is 57 high and later ones 69, as theirs includes the gap above the card. The
  // height comes from position(), so it can be told even when the item itself cannot be looked up.
  const int height = at.item ? junkItemHeight(at.lastOfSection) : junkHeaderHeight(at.section == 0);
  // As wide as the list shows: a row never scrolls sideways.
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  return {view != nullptr ? view->viewport()->width() : std::max(option.rect.width(), 400), height};
}

void SystemJunkRowDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  // The choice rests on the counted rows; both painters then draw nothing if the lookup of the
  // content fails.
  if (model_.position(index.row()).item) {
    paintItem(painter, option.rect, index.row());
  } else {
    paintHeader(painter, option.rect, index.row());
  }
}

void SystemJunkRowDelegate::paintHeader(QPainter& painter, const QRect& rect, int row) const {
  const JunkCategorySection* section = model_.section(row);
  if (section == nullptr) {
    return;
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  const bool first = model_.position(row).section == 0;
  // The gap above a later card belongs to its header row, so the card and all inside it start
  // below the gap.
  const int cardTop = rect.top() + (first ? 0 : junkCardGap);
  // A card is painted in slices, one per row: the header draws the top and the last item the
  // bottom. With no items, the header row has to draw the whole card. The + 1 turns the last pixel
  // row into the edge below it.
  RowPaint::paintCardSlice(painter, rect, section->items.empty() ? RowPaint::CardSlice::whole : RowPaint::CardSlice::top, cardTop,
                    rect.bottom() + 1, 14);
  const QColor accent = RowPaint::accent(accentHex(section->category));
  const int left = rect.left() + junkCardPadding;
  const int right = rect.right() - junkCardPadding;
  const int top = cardTop + junkCardPadding;
  // The icon tile.
  const QRectF tile(left, top, 26, 26);
  painter.setPen(Qt::NoPen);
  painter.setBrush(RowPaint::accent(accentHex(section->category), 0.16));
  painter.drawRoundedRect(tile, 7, 7);
  RowPaint::paintSymbol(painter, QRect(left + 6, top + 6, 14, 14), symbolName(section->category), accent);
  // The total, then the title column in what is left.
  const QFont totalFont = S::font(13.5, QFont::Bold);
  const QString total = qs(vorn::VornByteFormatter::format(section->totalBytes, language));
  const int totalWidth = QFontMetrics(totalFont).horizontalAdvance(total);
  painter.setFont(totalFont);
  painter.setPen(accent);
  painter.drawText(QRect(right - totalWidth - 1, top, totalWidth + 2, 26), Qt::AlignRight | Qt::AlignVCenter, total);
  const int textLeft = left + 26 + 8;
  // The total is measured first and keeps its full width; the title and subtitle are shortened to
  // what remains, 12 pixels clear of it.
  const int textWidth = std::max(0, right - totalWidth - 12 - textLeft);
  const QFont titleFont = S::font(13.5, QFont::DemiBold);
  const QFont subtitleFont = S::font(S::caption2);
  painter.setFont(titleFont);
  painter.setPen(S::token(Tokens::textPrimary));
  const QFontMetrics titleMetrics(titleFont);
  painter.drawText(QRect(textLeft, top - 2, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(qs(displayName(section->category, language)), Qt::ElideRight, textWidth));
  painter.setFont(subtitleFont);
  painter.setPen(S::token(Tokens::textSecondary));
  const QFontMetrics subtitleMetrics(subtitleFont);
  RowPaint::paintTextLine(
      painter, QRect(textLeft, top - 2 + titleMetrics.height() + 1, textWidth, subtitleMetrics.height()),
      Qt::AlignLeft | Qt::AlignVCenter,
      subtitleMetrics.elidedText(qs(subtitle(section->category, language)), Qt::ElideRight, textWidth));
  // The divider under the header.
  painter.setPen(QPen(S::token(Tokens::borderSubtle), 1));
  // In a first header at y 0 the content starts at 14 and the line lies at 14 + 26 + 8 = 48; with
  // its own pixel and 8 below it fills the 57 of the header's height. The added 0.5 centres the
  // one-pixel line on its pixel row.
  const int dividerY = top + junkHeaderLine + 8;
  painter.drawLine(QPointF(left, dividerY + 0.5), QPointF(right + 1, dividerY + 0.5));
}

void SystemJunkRowDelegate::paintItem(QPainter& painter, const QRect& rect, int row) const {
  const SystemJunkItem* item = model_.item(row);
  if (item == nullptr) {
    return;
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  const SystemJunkListModel::Position at = model_.position(row);
  RowPaint::paintCardSlice(painter, rect, at.lastOfSection ? RowPaint::CardSlice::bottom : RowPaint::CardSlice::middle, rect.top(),
                    rect.bottom() + 1, 14);
  const JunkRowGeometry geometry =
      junkRowGeometry(rect, at.lastOfSection, item->isEvictableCloudItem ? evictWidth() : 0);
  const bool selectable = JunkP::isSelectable(*item);
  // An id in the selection counts only if the item can be selected, so the highlight cannot appear
  // without a check box.
  const bool selected = selectable && viewModel_.selectedJunkIDs.get().contains(item->id);
  if (selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(S::token(Tokens::surface2));
    painter.drawRoundedRect(QRectF(geometry.row), 8, 8);
  }
  const QColor categoryAccent = RowPaint::accent(accentHex(item->category));
  if (selectable) {
    RowPaint::paintCheckbox(painter, geometry.lead, selected, S::accent());
  } else {
    RowPaint::paintSymbol(painter, geometry.lead.adjusted(1, 1, -1, -1), JunkP::leadSymbol(*item), categoryAccent);
  }

  // The name, its badges, and the detail under them.
  const QFont nameFont = S::font(12.5, QFont::Medium);
  const QFont badgeFont = S::font(10, QFont::DemiBold);
  const QFont detailFont = S::font(S::caption2);
  const QFontMetrics nameMetrics(nameFont);
  const QFontMetrics detailMetrics(detailFont);
  const QString safety = qs(displayName(item->safetyLevel, language));
  const QString running = item->isRunningAppCache ? qs(JunkP::runningBadge(language)) : QString();
  // Badges are measured before the name is drawn, each with the 6 pixels in front of it, because
  // the name gives way to them. With 158 pixels of text room and 56 for badges, the name gets at
  // most 102; a longer one ends in an ellipsis. In a narrow row the name can shrink to nothing
  // while the badges keep their width.
  int badgesWidth = 6 + RowPaint::badgeWidth(safety, badgeFont, 6);
  if (!running.isEmpty()) {
    badgesWidth += 6 + RowPaint::badgeWidth(running, badgeFont, 6);
  }
  const QRect& text = geometry.text;
  const int nameTop = text.top();
  const int nameWidth =
      std::max(0, std::min(nameMetrics.horizontalAdvance(sorvik::displayText(item->name)), text.width() - badgesWidth));
  painter.setFont(nameFont);
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(QRect(text.left(), nameTop, nameWidth + 1, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   nameMetrics.elidedText(sorvik::displayText(item->name), Qt::ElideRight, nameWidth + 1));
  const int badgeCentre = nameTop + nameMetrics.height() / 2;
  int x = text.left() + nameWidth + 1 + 6;
  const QColor safetyAccent = RowPaint::accent(accentHex(item->safetyLevel));
  // The width painted moves x on, so a second badge starts 6 pixels after the first whatever the
  // language makes of its text.
  x += RowPaint::paintBadge(painter, x, badgeCentre, safety, badgeFont, safetyAccent, 0.14, 6, 2) + 6;
  if (!running.isEmpty()) {
    RowPaint::paintBadge(painter, x, badgeCentre, running, badgeFont, S::token(Tokens::warning), 0.15, 6, 2);
  }
  painter.setFont(detailFont);
  painter.setPen(S::token(Tokens::textMuted));
  // Shortened in the middle, so the beginning and the end of the detail both stay readable.
  RowPaint::paintTextLine(
      painter, QRect(text.left(), nameTop + nameMetrics.height() + 2, text.width(), detailMetrics.height()),
      Qt::AlignLeft | Qt::AlignVCenter,
      detailMetrics.elidedText(qs(SharedFilesNote::withNote(item->detail, item->blocks, language)), Qt::ElideMiddle,
                               text.width()));

  // The size, then the row's buttons.
  painter.setFont(S::font(12.5, QFont::DemiBold));
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(geometry.size, Qt::AlignRight | Qt::AlignVCenter,
                   qs(vorn::VornByteFormatter::format(item->sizeBytes, language)));
  // The rectangle is empty exactly when the item has no evict button, so no second look at the
  // item is needed.
  if (!geometry.evict.isEmpty()) {
    const bool enabled = !viewModel_.isEvictingCloudItem.get();
    // Opacity applies to everything painted after it and must be back at 1 before the remaining
    // symbols, which would otherwise fade along with the disabled button.
    painter.setOpacity(enabled ? 1.0 : 0.45);
    painter.setPen(QPen(S::token(Tokens::borderSubtle), 1));
    painter.setBrush(S::token(Tokens::surface2));
    painter.drawRoundedRect(QRectF(geometry.evict).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    RowPaint::paintSymbol(painter, QRect(geometry.evict.left() + 6, geometry.evict.center().y() - 6, 12, 12),
                   "icloud.and.arrow.up", S::token(Tokens::textPrimary));
    painter.setFont(S::font(S::caption2, QFont::DemiBold));
    painter.setPen(S::token(Tokens::textPrimary));
    painter.drawText(geometry.evict.adjusted(6 + 12 + 4, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     qs(JunkP::evictButton(language)));
    painter.setOpacity(1.0);
  }
  RowPaint::paintSymbol(painter, geometry.ignore.adjusted(2, 2, -2, -2), "eye.slash", S::token(Tokens::textMuted));
  RowPaint::paintSymbol(painter, geometry.quickLook.adjusted(2, 2, -2, -2), "eye", S::token(Tokens::textSecondary));
  RowPaint::paintSymbol(painter, geometry.reveal.adjusted(2, 2, -2, -2), "magnifyingglass.circle",
                 S::token(Tokens::textSecondary));
}

// ---- View ----

SystemJunkItemListView::SystemJunkItemListView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QListView(parent), viewModel_(viewModel), model_(viewModel), delegate_(viewModel, model_) {
  setObjectName(QStringLiteral("systemJunkItems"));
  // The model and the delegate are members of the view and work on the same view model, so the
  // rows counted and the rows painted come from one source.
  setModel(&model_);
  delegate_.install(*this);
  // Qt's own selection is off: the chosen items are kept by id in the view model and painted by
  // the delegate, and a second selection could disagree with it.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalScrollBar()->setSingleStep(24);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Rows are as wide as the viewport, so they must be laid out again when the list is resized.
  setResizeMode(QListView::Adjust);
  setMouseTracking(true);
  setAttribute(Qt::WA_TranslucentBackground);
  // Transparent without a style sheet, which would send the list and its
  // scroll bars through the style-sheet style when the panel is built: the
  // viewport fills nothing, not even when it is drawn on its own.
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_TranslucentBackground);
  connect(&delegate_, &SystemJunkRowDelegate::actionRequested, this, &SystemJunkItemListView::act);
  refresh();
}

// To be called after the view model changes. Until it has run, rows written anew find no content
// and are painted empty.
void SystemJunkItemListView::refresh() {
  setAccessibleName(qs(vorn::vornText("Junk items", "Çöp öğeleri", viewModel_.language.get())));
  if (model_.sync()) {
    // New rows are laid out now, before any paint: a paint that came first
    // would lay them out itself, and Qt drops the repaints asked for during
    // a paint. The panel does not repaint as a whole after a refresh.
    executeDelayedItemsLayout();
  }
  // Repaints even when no row was reset: the selection, the language and the running eviction are
  // read while painting and may have changed on their own.
  viewport()->update();
}

// Carries out a row's action. A row that no longer names an item, because the sections were
// rewritten after the click was reported, does nothing.
void SystemJunkItemListView::act(int row, JunkRowAction action) {
  const SystemJunkItem* found = model_.item(row);
  if (found == nullptr) {
    return;
  }
  // A copy: every operation below may replace the report that holds it.
  const SystemJunkItem item = *found;
  switch (action) {
    case JunkRowAction::toggleSelection: {
      const bool selected = viewModel_.selectedJunkIDs.get().contains(item.id);
      // Goes through the model, not straight to the view model, so that the change of the check
      // state is also announced to Qt.
      model_.setData(model_.index(row), selected ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
      // The whole row is repainted, since the highlight behind it changes together with the check
      // box.
      viewport()->update(visualRect(model_.index(row)));
      break;
    }
    case JunkRowAction::evict:
      // Tested again here because targets() only marks the control as disabled; this keeps a
      // second eviction from starting while one runs.
      if (!viewModel_.isEvictingCloudItem.get()) {
        viewModel_.evictCloudJunkItem(item);
      }
      break;
    case JunkRowAction::ignore:
      viewModel_.ignorePath(item.url, item.name);
      break;
    case JunkRowAction::quickLook:
      viewModel_.previewWithQuickLook(item.url);
      break;
    case JunkRowAction::reveal:
      viewModel_.revealInFinder(item.url);
      break;
  }
}

// QListView answers a data change with a new layout of the items. A tick alters no row's size, so
// a change of the check state alone goes past it to the base class, which just updates the row.
// Any other list of roles, an empty one included, takes the full way.
void SystemJunkItemListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QList<int>& roles) {
  if (roles == QList<int>{Qt::CheckStateRole}) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  QListView::dataChanged(topLeft, bottomRight, roles);
}

// Tells where a control lies in viewport coordinates, using the same geometry and evict width as
// the delegate. Headers give an empty rectangle, as does evict for an item without that button.
// For an item that cannot be selected, toggleSelection still gives the place of its symbol.
QRect SystemJunkItemListView::actionRect(int row, JunkRowAction action) const {
  const SystemJunkItem* item = model_.item(row);
  if (item == nullptr) {
    return {};
  }
  const QRect rect = visualRect(model_.index(row));
  const JunkRowGeometry geometry = junkRowGeometry(rect, model_.position(row).lastOfSection,
                                                   item->isEvictableCloudItem ? delegate_.evictWidth() : 0);
  switch (action) {
    case JunkRowAction::toggleSelection:
      return geometry.lead;
    case JunkRowAction::evict:
      return geometry.evict;
    case JunkRowAction::ignore:
      return geometry.ignore;
    case JunkRowAction::quickLook:
      return geometry.quickLook;
    case JunkRowAction::reveal:
      return geometry.reveal;
  }
  return {};
}

}  // namespace sorvik

#include "moc_SystemJunkItemList.cpp"
