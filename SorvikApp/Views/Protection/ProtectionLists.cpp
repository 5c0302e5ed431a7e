/*
 * Shows one protection report as two scrolling lists whose rows are painted, not built from
 * widgets. Each view owns a model, which holds the report and hands out bounds-checked pointers to
 * its items, and a delegate, which paints the rows and names their click targets. An action comes
 * back from the delegate as actionRequested, reaches the view's act and goes on to the view model
 * as a reveal or a changed tick. The ticks live in the view model's set of trace ids, so they do
 * not depend on row numbers. When the report, the language or the ticks change elsewhere, refresh
 * brings a list up to date.
 */
#include "SorvikApp/Views/Protection/ProtectionLists.h"

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Protection/ProtectionPresenter.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace sorvik {
namespace {

using shellWidgets::qs;

namespace S = PanelStyle;
namespace ProtP = ProtectionPresenter;
namespace RowPaint = ListRowPainting;
using Tokens = vorn::VornGlassTokens;

// The spacing is part of each item's height, not a setting of the view: an extension item is 54 +
// 8 = 62 pixels high, a trace item 44 + 6 = 50. Painting and click areas have to leave it out
// again at the bottom.
constexpr int extensionSpacing = 8;
constexpr int extensionHeight = 54;
constexpr int traceSpacing = 6;
constexpr int traceHeight = 44;

void setUpListView(QListView& view, const char* name) {
  view.setObjectName(QString::fromLatin1(name));
  view.setSelectionMode(QAbstractItemView::NoSelection);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view.verticalScrollBar()->setSingleStep(20);
  // Lets the view measure one item and use that size for the rest, which holds only while sizeHint
  // gives every row the same height.
  view.setUniformItemSizes(true);
  view.setFrameShape(QFrame::NoFrame);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // sizeHint takes its width from the viewport, so the items have to be laid out again when the
  // list is resized.
  view.setResizeMode(QListView::Adjust);
  view.setAttribute(Qt::WA_TranslucentBackground);
  view.viewport()->setAutoFillBackground(false);
  view.setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

}  // namespace

// ---- Browser extensions ----

BrowserExtensionListModel::BrowserExtensionListModel(CleanWorkspaceViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel) {
  sync();
}

// Compares the pointers, not the contents: a refresh with the same report leaves rows and scroll
// position alone, while a new report object resets the list even if its items are equal.
void BrowserExtensionListModel::sync() {
  if (viewModel_.protectionReport.get() == report_) {
    return;
  }
  // The swap has to lie between begin and end, because rowCount and extension answer from report_
  // and the view must drop its old indexes with it.
  beginResetModel();
  report_ = viewModel_.protectionReport.get();
  endResetModel();
}

int BrowserExtensionListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !report_ ? 0 : static_cast<int>(report_->browserExtensions.size());
}

// The pointer leads into the report held by report_ and may dangle once sync replaces that, so
// callers fetch it anew and do not store it. A row outside the report gives null, also the -1 of
// an invalid index, which is why the delegate can pass index.row() unchecked.
const BrowserExtensionFinding* BrowserExtensionListModel::extension(int row) const {
  if (!report_ || row < 0 || row >= rowCount()) {
    return nullptr;
  }
  return &report_->browserExtensions[static_cast<size_t>(row)];
}

QVariant BrowserExtensionListModel::data(const QModelIndex& index, int role) const {
  const BrowserExtensionFinding* found = index.isValid() ? extension(index.row()) : nullptr;
  if (found == nullptr) {
    return {};
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  switch (role) {
    case Qt::DisplayRole:
      return qs(found->extensionName);
    case Qt::AccessibleTextRole:
      // The row is painted, so a screen reader gets the browser and the severity only through this
      // text.
      return qs(found->extensionName + ", " + found->browserName + ", " + displayName(found->severity, language));
    case Qt::AccessibleDescriptionRole:
      return qs(ProtP::permissionsLine(*found, language).value_or(ProtP::noRiskyPermissions(language)));
    default:
      return {};
  }
}

BrowserExtensionDelegate::BrowserExtensionDelegate(CleanWorkspaceViewModel& viewModel,
                                                   BrowserExtensionListModel& model, QObject* parent)
    // The row draws its reveal in its own look.
    : RowActionDelegate({revealButton(static_cast<int>(ProtectionRowAction::reveal)).painted().withoutTip()}, parent),
      viewModel_(viewModel),
      model_(model) {}

vorn::VornLanguage BrowserExtensionDelegate::language() const { return viewModel_.language.get(); }

// The click area comes from the same revealRect that paintRow uses, so the symbol and its target
// move together. A row without an item offers no target.
std::vector<RowActionDelegate::Target> BrowserExtensionDelegate::targets(const QRect& rowRect,
                                                                       const QModelIndex& index) const {
  if (model_.extension(index.row()) == nullptr) {
    return {};
  }
  return {{static_cast<int>(ProtectionRowAction::reveal), QRectF(revealRect(rowRect)), 0}};
}

std::optional<std::string> BrowserExtensionDelegate::itemPath(const QModelIndex& index) const {
  const BrowserExtensionFinding* extension = model_.extension(index.row());
  return extension != nullptr ? std::optional<std::string>(extension->url) : std::nullopt;
}

// Casts the id back to the enum value that targets made it from; the work itself is done in the
// view's act.
bool BrowserExtensionDelegate::trigger(int row, int id) {
  Q_EMIT actionRequested(row, static_cast<ProtectionRowAction>(id));
  return true;
}

QSize BrowserExtensionDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  return {view != nullptr ? view->viewport()->width() : std::max(option.rect.width(), 300), extensionHeight + extensionSpacing};
}

// Expects the item's full rectangle and takes the spacing off itself. The + 1 makes up for
// QRect::right() being left + width - 1: in a 400 by 62 item at 0,0 the row's right is 399, so the
// square covers x 372 to 389 and leaves 10 pixels free, and y 17 to 34.
QRect BrowserExtensionDelegate::revealRect(const QRect& rect) {
  const QRect row = rect.adjusted(0, 0, 0, -extensionSpacing);
  return {row.right() - 10 - 18 + 1, row.center().y() - 9, 18, 18};
}

void BrowserExtensionDelegate::paintRow(QPainter& p, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  const BrowserExtensionFinding* extension = model_.extension(index.row());
  if (extension == nullptr) {
    return;
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  const QRect row = option.rect.adjusted(0, 0, 0, -extensionSpacing);
  p.setPen(Qt::NoPen);
  p.setBrush(S::token(Tokens::surface2));
  p.drawRoundedRect(QRectF(row), 10, 10);
  const QRect inner = row.adjusted(10, 10, -10, -10);
  const QColor severity = RowPaint::accent(accentHex(extension->severity));

  // Right: the reveal, then the severity badge before it.
  const QRect reveal = revealRect(option.rect);
  RowPaint::paintSymbol(p, reveal.adjusted(1, 1, -1, -1), "magnifyingglass.circle", S::token(Tokens::textSecondary));
  const QFont badgeFont = S::font(S::caption2, QFont::Bold);
  const QString severityText = qs(displayName(extension->severity, language));
  const int severityWidth = RowPaint::badgeWidth(severityText, badgeFont, 8);
  RowPaint::paintBadge(p, reveal.left() - 10 - severityWidth, row.center().y(), severityText, badgeFont, severity,
                       0.14, 8, 3);
  // The right limit of both text lines. In a 400 pixel row the reveal starts at 372, so a 50 pixel
  // badge starts at 312 and the text ends at 302.
  const int textRight = reveal.left() - 10 - severityWidth - 10;

  // Line 1: the name, the browser badge, the version; all plain text.
  const QFont nameFont = S::font(13, QFont::DemiBold);
  const QFont browserFont = S::font(S::caption2, QFont::Medium);
  const QFont versionFont = S::mono(S::caption2);
  const QFontMetrics nameMetrics(nameFont);
  const QString browser = qs(extension->browserName);
  const QString version = qs(ProtP::versionLabel(*extension));
  // Room kept free after the name: gap, browser badge, gap, version. With a 48 pixel badge and a
  // 30 pixel version that is 90, so a text area of 292 pixels leaves the name at most 202.
  const int trailing = 6 + RowPaint::badgeWidth(browser, browserFont, 6) + 6 +
                       QFontMetrics(versionFont).horizontalAdvance(version);
  // A short name takes only its own width, so the browser badge follows it directly; in a very
  // narrow row the 0 keeps the width from going negative.
  const int nameWidth = std::max(
      0, std::min(nameMetrics.horizontalAdvance(qs(extension->extensionName)), textRight - inner.left() - trailing));
  const int lineHeight = nameMetrics.height();
  p.setFont(nameFont);
  p.setPen(S::token(Tokens::textPrimary));
  p.drawText(QRect(inner.left(), inner.top(), nameWidth + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
             nameMetrics.elidedText(qs(extension->extensionName), Qt::ElideRight, nameWidth + 1));
  int x = inner.left() + nameWidth + 1 + 6;
  const int centre = inner.top() + lineHeight / 2;
  x += RowPaint::paintBadge(p, x, centre, browser, browserFont, QColor(0x38, 0xBD, 0xF8), 0.14, 6, 2) + 6;
  p.setFont(versionFont);
  p.setPen(S::token(Tokens::textMuted));
  p.drawText(QRect(x, inner.top(), std::max(0, textRight - x), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, version);

  // Line 2: the permissions, in the severity's colour, or that there are none.
  const std::optional<std::string> permissions = ProtP::permissionsLine(*extension, language);
  const QFont lineFont = S::font(S::caption2);
  const QFontMetrics lineMetrics(lineFont);
  p.setFont(lineFont);
  p.setPen(permissions ? severity : S::token(Tokens::success));
  const int width = std::max(0, textRight - inner.left());
  RowPaint::paintTextLine(
      p, QRect(inner.left(), inner.top() + lineHeight + 3, width, lineMetrics.height()),
      Qt::AlignLeft | Qt::AlignVCenter,
      lineMetrics.elidedText(qs(permissions.value_or(ProtP::noRiskyPermissions(language))), Qt::ElideRight, width));
}

// The class must keep declaring the model before the delegate: the delegate is built with a
// reference to it, and members are built in order of declaration and destroyed in reverse.
BrowserExtensionListView::BrowserExtensionListView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QListView(parent), viewModel_(viewModel), model_(viewModel), delegate_(viewModel, model_) {
  setUpListView(*this, "browserExtensions");
  setModel(&model_);
  delegate_.install(*this);
  connect(&delegate_, &BrowserExtensionDelegate::actionRequested, this, &BrowserExtensionListView::act);
  refresh();
}

void BrowserExtensionListView::refresh() {
  setAccessibleName(qs(ProtP::modeButton(ProtectionSubMode::browserExtensions, static_cast<size_t>(model_.rowCount()),
                                         viewModel_.language.get())));
  model_.sync();
  // With an unchanged report sync does nothing, so it is this repaint that shows a new language.
  viewport()->update();
}

void BrowserExtensionListView::act(int row, ProtectionRowAction action) {
  const BrowserExtensionFinding* extension = model_.extension(row);
  if (extension != nullptr && action == ProtectionRowAction::reveal) {
    viewModel_.revealInFinder(extension->url);
  }
}

// ---- Privacy traces ----

PrivacyTraceListModel::PrivacyTraceListModel(CleanWorkspaceViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel) {
  sync();
}

// Works like the extension model's sync. The reset leaves the ticks alone, as they are kept by
// trace id in the view model.
void PrivacyTraceListModel::sync() {
  if (viewModel_.protectionReport.get() == report_) {
    return;
  }
  beginResetModel();
  report_ = viewModel_.protectionReport.get();
  endResetModel();
}

int PrivacyTraceListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !report_ ? 0 : static_cast<int>(report_->privacyTraces.size());
}

const PrivacyTraceItem* PrivacyTraceListModel::trace(int row) const {
  if (!report_ || row < 0 || row >= rowCount()) {
    return nullptr;
  }
  return &report_->privacyTraces[static_cast<size_t>(row)];
}

QVariant PrivacyTraceListModel::data(const QModelIndex& index, int role) const {
  const PrivacyTraceItem* found = index.isValid() ? trace(index.row()) : nullptr;
  if (found == nullptr) {
    return {};
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return qs(ProtP::traceTitle(*found, language));
    case Qt::AccessibleDescriptionRole:
      return qs(found->detail);
    case Qt::CheckStateRole:
      // Asks the shared set each time, so the model has no copy of the ticks that could fall
      // behind.
      return viewModel_.selectedPrivacyTraceIDs.get().contains(found->id) ? Qt::Checked : Qt::Unchecked;
    default:
      return {};
  }
}

// Accepts only the check state; any value but Checked, partly checked included, removes the id.
// Setting a state that already holds leaves the set as it was, but still emits dataChanged and
// returns true.
bool PrivacyTraceListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const PrivacyTraceItem* found = index.isValid() ? trace(index.row()) : nullptr;
  if (role != Qt::CheckStateRole || found == nullptr) {
    return false;
  }
  const bool on = value.value<Qt::CheckState>() == Qt::Checked;
  // A copy, so the change to the set does not depend on the report's item staying alive.
  const std::string id = found->id;
  viewModel_.selectedPrivacyTraceIDs.mutate([&](std::set<std::string>& ids) {
    if (on) {
      ids.insert(id);
    } else {
      ids.erase(id);
    }
  });
  Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags PrivacyTraceListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
}

// The one source of a trace row's layout: painting, click targets and actionRect take it from
// here, so they change together. The fixed parts are placed from both ends and the text gets the
// rest. In an item at x 0 that is 400 wide, the check box covers x 8 to 23, the icon 34 to 53, the
// text 64 to 273, the size 284 to 363 and the reveal 374 to 391. At a width of 190 or less the
// text has no room left and its width is 0.
TraceRowGeometry traceRowGeometry(const QRect& rect) {
  TraceRowGeometry geometry;
  geometry.row = QRect(rect.left(), rect.top(), rect.width(), traceHeight);
  const QRect& row = geometry.row;
  const int centreY = row.top() + traceHeight / 2;
  geometry.checkbox = QRect(row.left() + 8, centreY - 8, 16, 16);
  geometry.icon = QRect(geometry.checkbox.right() + 1 + 10, centreY - 8, 20, 16);
  geometry.reveal = QRect(row.right() - 8 - 18 + 1, centreY - 9, 18, 18);
  geometry.size = QRect(geometry.reveal.left() - 10 - 80, row.top() + 6, 80, traceHeight - 12);
  const int textLeft = geometry.icon.right() + 1 + 10;
  geometry.text = QRect(textLeft, row.top() + 6, std::max(0, geometry.size.left() - 10 - textLeft), traceHeight - 12);
  return geometry;
}

PrivacyTraceDelegate::PrivacyTraceDelegate(CleanWorkspaceViewModel& viewModel, PrivacyTraceListModel& model,
                                           QObject* parent)
    // The row draws its check box and its reveal in its own look.
    : RowActionDelegate({checkBox(static_cast<int>(ProtectionRowAction::toggleSelection)),
                         revealButton(static_cast<int>(ProtectionRowAction::reveal)).painted().withoutTip()},
                        parent),
      viewModel_(viewModel),
      model_(model) {}

vorn::VornLanguage PrivacyTraceDelegate::language() const { return viewModel_.language.get(); }

std::vector<RowActionDelegate::Target> PrivacyTraceDelegate::targets(const QRect& rowRect,
                                                                   const QModelIndex& index) const {
  const PrivacyTraceItem* trace = model_.trace(index.row());
  if (trace == nullptr) {
    return {};
  }
  const TraceRowGeometry geometry = traceRowGeometry(rowRect);
  // The tick is read from the same set as in data and paintRow, so the target's state matches the
  // drawn box.
  return {{static_cast<int>(ProtectionRowAction::toggleSelection), QRectF(geometry.checkbox), 4,
           viewModel_.selectedPrivacyTraceIDs.get().contains(trace->id)},
          {static_cast<int>(ProtectionRowAction::reveal), QRectF(geometry.reveal), 0}};
}

std::optional<std::string> PrivacyTraceDelegate::itemPath(const QModelIndex& index) const {
  const PrivacyTraceItem* trace = model_.trace(index.row());
  return trace != nullptr ? std::optional<std::string>(trace->url) : std::nullopt;
}

std::optional<std::string> PrivacyTraceDelegate::itemKey(const QModelIndex& index) const {
  const PrivacyTraceItem* trace = model_.trace(index.row());
  return trace != nullptr ? std::optional<std::string>(trace->id) : std::nullopt;
}

bool PrivacyTraceDelegate::trigger(int row, int id) {
  Q_EMIT actionRequested(row, static_cast<ProtectionRowAction>(id));
  return true;
}

QSize PrivacyTraceDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  return {view != nullptr ? view->viewport()->width() : std::max(option.rect.width(), 300), traceHeight + traceSpacing};
}

void PrivacyTraceDelegate::paintRow(QPainter& p, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const PrivacyTraceItem* trace = model_.trace(index.row());
  if (trace == nullptr) {
    return;
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  const TraceRowGeometry geometry = traceRowGeometry(option.rect);
  const bool selected = viewModel_.selectedPrivacyTraceIDs.get().contains(trace->id);
  if (selected) {
    p.setPen(Qt::NoPen);
    p.setBrush(S::token(Tokens::surface2));
    p.drawRoundedRect(QRectF(geometry.row), 8, 8);
  }
  RowPaint::paintCheckbox(p, geometry.checkbox, selected, S::accent());
  // Centres the 16 pixel symbol in the 20 pixel icon column.
  RowPaint::paintSymbol(p, QRect(geometry.icon.left() + 2, geometry.icon.top(), 16, 16), symbolName(trace->category),
                        S::accent());

  const QFont titleFont = S::font(12.5, QFont::DemiBold);
  const QFont badgeFont = S::font(10, QFont::Bold);
  const QFont detailFont = S::font(S::caption2);
  const QFontMetrics titleMetrics(titleFont);
  const QFontMetrics detailMetrics(detailFont);
  const QRect& text = geometry.text;
  const QString title = qs(ProtP::traceTitle(*trace, language));
  const QString running = trace->isAppRunning ? qs(ProtP::runningBadge(language)) : QString();
  // The badge and its gap are set aside before the title gets its width; without a running app
  // nothing is. With 210 pixels of text and a 44 pixel badge, the title gets at most 210 - 50 =
  // 160 and is elided beyond that.
  const int badge = running.isEmpty() ? 0 : 6 + RowPaint::badgeWidth(running, badgeFont, 6);
  const int titleWidth = std::max(0, std::min(titleMetrics.horizontalAdvance(title), text.width() - badge));
  p.setFont(titleFont);
  p.setPen(S::token(Tokens::textPrimary));
  p.drawText(QRect(text.left(), text.top(), titleWidth + 1, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
             titleMetrics.elidedText(title, Qt::ElideRight, titleWidth + 1));
  if (!running.isEmpty()) {
    RowPaint::paintBadge(p, text.left() + titleWidth + 1 + 6, text.top() + titleMetrics.height() / 2, running,
                         badgeFont, S::token(Tokens::warning), 0.16, 6, 2);
  }
  p.setFont(detailFont);
  p.setPen(S::token(Tokens::textMuted));
  RowPaint::paintTextLine(
      p, QRect(text.left(), text.top() + titleMetrics.height() + 2, text.width(), detailMetrics.height()),
      Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(qs(trace->detail), Qt::ElideRight, text.width()));
  p.setFont(S::font(S::caption, QFont::DemiBold));
  p.setPen(S::token(Tokens::textPrimary));
  // Right-aligned in a column of fixed width, so the sizes line up from row to row.
  p.drawText(geometry.size, Qt::AlignRight | Qt::AlignVCenter, qs(vorn::VornByteFormatter::format(trace->sizeBytes, language)));
  RowPaint::paintSymbol(p, geometry.reveal.adjusted(1, 1, -1, -1), "magnifyingglass.circle",
                        S::token(Tokens::textSecondary));
}

PrivacyTraceListView::PrivacyTraceListView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QListView(parent), viewModel_(viewModel), model_(viewModel), delegate_(viewModel, model_) {
  setUpListView(*this, "privacyTraces");
  setModel(&model_);
  delegate_.install(*this);
  connect(&delegate_, &PrivacyTraceDelegate::actionRequested, this, &PrivacyTraceListView::act);
  refresh();
}

void PrivacyTraceListView::refresh() {
  // modeButton uses the count only for the extensions, so 0 does no harm here.
  setAccessibleName(qs(ProtP::modeButton(ProtectionSubMode::privacyTraces, 0, viewModel_.language.get())));
  model_.sync();
  // Ticks and language can change without a new report, and then only this repaint shows it.
  viewport()->update();
}

// Any action other than the reveal is taken as a click on the check box.
void PrivacyTraceListView::act(int row, ProtectionRowAction action) {
  const PrivacyTraceItem* trace = model_.trace(row);
  if (trace == nullptr) {
    return;
  }
  if (action == ProtectionRowAction::reveal) {
    viewModel_.revealInFinder(trace->url);
    return;
  }
  // The new state is the opposite of what the view model holds now, not of what was last painted.
  // Going through setData keeps the change of the set and the dataChanged signal together.
  const bool selected = viewModel_.selectedPrivacyTraceIDs.get().contains(trace->id);
  model_.setData(model_.index(row), selected ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  // The whole row is repainted, since a tick also changes its background.
  viewport()->update(visualRect(model_.index(row)));
}

// The result is in viewport coordinates, as visualRect gives them, so it shifts with scrolling.
// The row must exist, because an invalid index has no rectangle to start from.
QRect PrivacyTraceListView::actionRect(int row, ProtectionRowAction action) const {
  const TraceRowGeometry geometry = traceRowGeometry(visualRect(model_.index(row)));
  return action == ProtectionRowAction::reveal ? geometry.reveal : geometry.checkbox;
}

}  // namespace sorvik

#include "moc_ProtectionLists.cpp"
