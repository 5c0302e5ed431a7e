/*
 * Builds the applications panel: a top card with mode buttons over a stack of three pages, the
 * installed applications, the ghost leftovers and the inspector. The two lists are item models
 * painted by delegates; each model copies its rows from the view model on refresh(), and the
 * delegates look rows up there for drawing and for clicks. Clicks and typing change or call the
 * view model, whose change signal schedules readViewModel(), which writes the state back into the
 * widgets. Selection, filter and search text live in the view model, so the widgets can be
 * refilled from it whenever a refresh runs.
 */
#include "SorvikApp/Views/Applications/ApplicationsCenterView.h"

#include "SorvikApp/Support/FileIconCache.h"
#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Applications/AppLeftoverUninstallerView.h"
#include "SorvikApp/Views/Applications/ApplicationIconView.h"
#include "SorvikApp/Views/Applications/ApplicationsPresenter.h"
#include "SorvikApp/Views/Shared/FocusPlace.h"
#include "SorvikApp/Views/Shared/SharedFilesNote.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/ModeHeader.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvik {
namespace {

using shellWidgets::qs;

namespace S = PanelStyle;
namespace P = ApplicationsPresenter;
using Tokens = vorn::VornGlassTokens;

// Gives both lists the same set-up. Qt's own selection and editing are switched off because the
// delegates draw and handle the rows themselves; ticked ghost rows are kept in the view model, not
// in a selection model. The transparent style and the unfilled viewport let the glass card behind
// the list show through.
QListView* paintedList(QAbstractItemModel* model, RowActionDelegate* delegate, QListView* list) {
  list->setModel(model);
  delegate->install(*list);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setFrameShape(QFrame::NoFrame);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  list->viewport()->setAutoFillBackground(false);
  return list;
}

// A capsule badge: text in `colour` on the same colour, faint.
double drawBadge(QPainter& painter, double left, double middle, const QString& text, const QFont& font,
                 const QColor& colour, double opacity) {
  // Six pixels of padding at each end: text 40 wide gives a capsule 52 wide. The width goes back
  // to the caller, which can place the next badge after it.
  const double width = QFontMetricsF(font).horizontalAdvance(text) + 12;
  const QRectF capsule(left, middle - 8, width, 16);
  QColor fill = colour;
  fill.setAlphaF(static_cast<float>(opacity));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPath(vorn::glassShape::capsule(capsule));
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(capsule, Qt::AlignCenter, text);
  return width;
}

}  // namespace

// ---- Installed applications ----

InstalledAppListModel::InstalledAppListModel(CleanWorkspaceViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel) {
  refresh();
}

int InstalledAppListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is itself a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(apps_.size());
}

const InstalledAppInfo* InstalledAppListModel::app(int row) const {
  // Null for a row outside the list, which covers an invalid index (row -1) and a row that went
  // with the last refresh. The pointer refers to an entry of apps_, so callers copy what they need
  // past a refresh.
  return row >= 0 && static_cast<size_t>(row) < apps_.size() ? apps_[static_cast<size_t>(row)].get() : nullptr;
}

void InstalledAppListModel::refresh() {
  std::vector<Shared<InstalledAppInfo>> apps = viewModel_.filteredInstalledApps();
  // The same applications as before: the rows stay, and dataChanged has them drawn again, since
  // their texts also depend on the language and the date. A reset here would make the view forget
  // its current row at each refresh.
  if (apps == apps_) {
    // An empty list has no last row: index(-1) would be invalid, so nothing is announced.
    if (!apps_.empty()) {
      Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }
    return;
  }
  // A new catalogue: an application updated since may have a new icon.
  FileIconCache::shared().recheck();
  // apps_ may change only between the two calls, so that views give up indexes into the old rows
  // before these are gone.
  beginResetModel();
  apps_ = std::move(apps);
  endResetModel();
}

QVariant InstalledAppListModel::data(const QModelIndex& index, int role) const {
  const InstalledAppInfo* shown = app(index.row());
  // The rows are painted from app(), so only the plain text is served here, for display and for
  // screen readers: name, architecture and size, then Running when it applies, separated by
  // commas.
  if (shown == nullptr || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
    return {};
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  QString text = qs(shown->name) + QStringLiteral(", ") + P::architectureBadge(shown->architecture, language) +
                 QStringLiteral(", ") + qs(vorn::VornByteFormatter::format(shown->appSizeBytes, language));
  if (shown->isRunning) {
    text += QStringLiteral(", ") + qs(vorn::vornText("Running", "Çalışıyor", language));
  }
  return text;
}

// The ids are the Part values as integers; targets() uses the same ids to tie each button to its
// rectangle, and activate() switches on the same enum. A new button needs its place in all of
// these and in rowLayout().
InstalledAppDelegate::InstalledAppDelegate(CleanWorkspaceViewModel& viewModel, InstalledAppListModel& model,
                                           QObject* parent)
    : RowActionDelegate(
          {
              {.id = static_cast<int>(Part::quit),
               .look = Look::plate,
               .englishLabel = "Quit",
               .turkishLabel = "Kapat",
               .englishItemName = "Quit “%1”",
               .turkishItemName = "“%1” uygulamasını Kapat"},
              {.id = static_cast<int>(Part::reset),
               .look = Look::plate,
               .symbol = "arrow.counterclockwise",
               .englishLabel = "Reset",
               .turkishLabel = "Sıfırla",
               .englishTip = "Reset settings & caches while keeping the application",
               .turkishTip = "Uygulamayı koruyarak ayar ve önbellekleri sıfırla",
               .englishItemName = "Reset “%1”",
               .turkishItemName = "“%1” uygulamasını Sıfırla"},
              {.id = static_cast<int>(Part::uninstall),
               .look = Look::plate,
               .symbol = "trash",
               .englishLabel = "Uninstall",
               .turkishLabel = "Kaldır",
               .englishTip = "Inspect every leftover location + the application itself",
               .turkishTip = "Tüm artık konumlarını + uygulamanın kendisini incele ve kaldır",
               .englishItemName = "Uninstall “%1”",
               .turkishItemName = "“%1” uygulamasını Kaldır"},
          },
          parent),
      viewModel_(viewModel),
      model_(model) {}

vorn::VornLanguage InstalledAppDelegate::language() const { return viewModel_.language.get(); }

QSize InstalledAppDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // The height includes the gap below the row, which rowLayout() takes off again, so the spacing
  // belongs to the item and not to the view. The width is at least 600, enough for the buttons,
  // the size and some text.
  return {std::max(option.rect.width(), 600), static_cast<int>(rowHeight + rowSpacing)};
}

// Places are cut from the right edge inwards and the text gets what is left. For a rectangle 600
// wide starting at 0, Uninstall spans 490 to 576, Reset 406 to 482, Quit 346 to 398 and the size
// 258 to 336; the text runs from 50 to 248. Painting and hit places both come from here, so a
// change moves them together.
InstalledAppDelegate::RowLayout InstalledAppDelegate::rowLayout(const QRect& rect, bool running) {
  RowLayout layout;
  layout.row = QRectF(rect).adjusted(0, 0, -14, -rowSpacing);
  const QRectF inner = layout.row.adjusted(10, 7, -10, -7);
  const double middle = inner.center().y();
  layout.icon = QRectF(inner.left(), middle - 15, 30, 30);
  double right = inner.right();
  // Returns a slot ending at the current right edge, then moves that edge past the slot and a gap
  // of 8. The calls below therefore run from the rightmost button to the left, and their order is
  // the order on screen.
  const auto take = [&](double width) {
    const QRectF slot(right - width, middle - 11, width, 22);
    right -= width + 8;
    return slot;
  };
  layout.uninstall = take(86);
  layout.reset = take(76);
  // An application that is not running has no Quit: its rectangle stays empty and takes no room,
  // so the text of the 600 wide example runs on to 308 instead of 248.
  layout.quit = running ? take(52) : QRectF();
  right -= 2;
  layout.size = QRectF(right - 78, inner.top(), 78, inner.height());
  right -= 78 + 10;
  const double left = layout.icon.right() + 10;
  const double width = std::max(0.0, right - left);
  layout.firstLine = QRectF(left, inner.top(), width, 20);
  layout.secondLine = QRectF(left, inner.top() + 21, width, 16);
  return layout;
}

std::vector<RowActionDelegate::Target> InstalledAppDelegate::targets(const QRect& rowRect,
                                                                   const QModelIndex& index) const {
  const InstalledAppInfo* app = model_.app(index.row());
  if (app == nullptr) {
    return {};
  }
  // The running state must be the one paintRow() uses, or the buttons would answer beside where
  // they are drawn. For an application that is not running the Quit target has an empty rectangle.
  const RowLayout layout = rowLayout(rowRect, app->isRunning);
  return {{static_cast<int>(Part::quit), layout.quit, 0},
          {static_cast<int>(Part::reset), layout.reset, 0},
          {static_cast<int>(Part::uninstall), layout.uninstall, 0}};
}

QString InstalledAppDelegate::rowToolTip(const QModelIndex& index) const {
  const InstalledAppInfo* app = model_.app(index.row());
  return app == nullptr ? QString() : qs(app->url);
}

void InstalledAppDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const InstalledAppInfo* app = model_.app(index.row());
  if (app == nullptr) {
    return;
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  const RowLayout layout = rowLayout(option.rect, app->isRunning);
  painter.setPen(Qt::NoPen);
  // The surface at half its own opacity.
  QColor plate = S::token(Tokens::surface2);
  plate.setAlphaF(plate.alphaF() * 0.5F);
  painter.setBrush(plate);
  painter.drawRoundedRect(layout.row, 9, 9);

  // The application's own icon; the muted document where it has none.
  ApplicationIconView::paint(painter, layout.icon, FileIconCache::shared(), qs(app->url), qs(app->icon));

  // First line: name, version, architecture, running.
  const QFont nameFont = S::font(13, QFont::DemiBold);
  const QString name = qs(app->name);
  const double middle = layout.firstLine.center().y();
  const double nameWidth =
      std::min(layout.firstLine.width() * 0.5, QFontMetricsF(nameFont).horizontalAdvance(name) + 1);
  painter.setFont(nameFont);
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(QRectF(layout.firstLine.left(), layout.firstLine.top(), nameWidth, layout.firstLine.height()),
                    Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, nameWidth));
  // From here on left is the running x position: the version and the architecture badge each move
  // it on by their own width and a gap of 6.
  double left = layout.firstLine.left() + nameWidth + 6;
  const QFont versionFont = S::mono(S::caption2);
  const QString version = P::versionText(*app);
  const double versionWidth =
      std::min(90.0, QFontMetricsF(versionFont).horizontalAdvance(version) + 1);
  painter.setFont(versionFont);
  painter.setPen(S::token(Tokens::textMuted));
  painter.drawText(QRectF(left, layout.firstLine.top(), versionWidth, layout.firstLine.height()),
                    Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetricsF(versionFont).elidedText(version, Qt::ElideRight, versionWidth));
  left += versionWidth + 6;
  left += drawBadge(painter, left, middle, P::architectureBadge(app->architecture, language),
                    S::font(10, QFont::DemiBold), P::architectureColour(app->architecture), 0.14) +
          6;
  if (app->isRunning) {
    drawBadge(painter, left, middle, qs(vorn::vornText("Running", "Çalışıyor", language)), S::font(10, QFont::Bold),
              S::token(Tokens::success), 0.16);
  }

  // Second line: identifier, then the last use.
  const QFont smallMono = S::mono(S::caption2);
  const QString identifier = qs(app->bundleIdentifier);
  // The text depends on the view model's current date, and there may be none for an application;
  // then the identifier may use the whole line.
  const std::optional<P::LastUse> lastUse = P::lastUse(*app, viewModel_.currentDate(), language);
  const QFont smallFont = S::font(S::caption2);
  const double lastUseWidth = lastUse ? QFontMetricsF(smallFont).horizontalAdvance(lastUse->text) + 2 : 0;
  const double identifierWidth =
      std::min(QFontMetricsF(smallMono).horizontalAdvance(identifier) + 1,
               std::max(0.0, layout.secondLine.width() - (lastUse ? lastUseWidth + 8 : 0)));
  painter.setFont(smallMono);
  painter.setPen(S::token(Tokens::textMuted));
  ListRowPainting::paintTextLine(painter, QRectF(layout.secondLine.left(), layout.secondLine.top(), identifierWidth,
                           layout.secondLine.height()),
                    Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetricsF(smallMono).elidedText(identifier, Qt::ElideRight, identifierWidth));
  if (lastUse) {
    painter.setFont(smallFont);
    painter.setPen(S::token(lastUse->warning ? Tokens::warning : Tokens::textSecondary));
    painter.drawText(QRectF(layout.secondLine.left() + identifierWidth + 8, layout.secondLine.top(), lastUseWidth,
                             layout.secondLine.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, lastUse->text);
  }

  painter.setFont(S::mono(13, QFont::Bold));
  painter.setPen(S::accent());
  painter.drawText(layout.size, Qt::AlignVCenter | Qt::AlignRight,
                   qs(vorn::VornByteFormatter::format(app->appSizeBytes, language)));
}

std::optional<std::string> InstalledAppDelegate::itemPath(const QModelIndex& index) const {
  const InstalledAppInfo* app = model_.app(index.row());
  return app != nullptr ? std::optional<std::string>(app->url) : std::nullopt;
}

QString InstalledAppDelegate::itemName(const QModelIndex& index) const {
  // The application's name, as its row shows it (not its desktop file's).
  const InstalledAppInfo* app = model_.app(index.row());
  return app != nullptr ? qs(app->name) : QString();
}

bool InstalledAppDelegate::activate(int row, Part part) {
  const InstalledAppInfo* app = model_.app(row);
  // Quit is refused for an application that is not running, as the row shows no such button then;
  // a stale row or no part does nothing either. False comes back when nothing was started.
  if (app == nullptr || part == Part::none || (part == Part::quit && !app->isRunning)) {
    return false;
  }
  switch (part) {
    case Part::quit:
      // The lambda holds a copy of the application: the action may replace the model's list, and
      // the pointer from app() must not be used after that.
      return runAfterEvent([this, copy = *app] { viewModel_.quitRunningApp(copy); });
    case Part::reset:
    case Part::uninstall:
      // Both buttons lead to the same call and differ only in the flag: true for Reset, false for
      // Uninstall.
      return runAfterEvent(
          [this, copy = *app, reset = part == Part::reset] { viewModel_.inspectInstalledApp(copy, reset); });
    case Part::none:
      break;
  }
  return false;
}

// ---- Ghost leftovers ----

GhostLeftoverListModel::GhostLeftoverListModel(CleanWorkspaceViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel) {
  refresh();
}

int GhostLeftoverListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

const OrphanedLeftoverItem* GhostLeftoverListModel::item(int row) const {
  return row >= 0 && static_cast<size_t>(row) < items_.size() ? items_[static_cast<size_t>(row)].get() : nullptr;
}

void GhostLeftoverListModel::refresh() {
  // A reference to the view model's own list, compared first and copied only when it differs. As
  // with the installed applications, an unchanged list is only redrawn, which is enough for a
  // changed tick or language. No icons are rechecked, because these rows draw none.
  const std::vector<Shared<OrphanedLeftoverItem>>& items = viewModel_.orphanedLeftovers.get();
  if (items == items_) {
    if (!items_.empty()) {
      Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }
    return;
  }
  beginResetModel();
  items_ = items;
  endResetModel();
}

QVariant GhostLeftoverListModel::data(const QModelIndex& index, int role) const {
  const OrphanedLeftoverItem* shown = item(index.row());
  if (shown == nullptr || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
    return {};
  }
  return qs(shown->name) + QStringLiteral(", ") + qs(displayName(shown->category, viewModel_.language.get())) +
         QStringLiteral(", ") + qs(vorn::VornByteFormatter::format(shown->sizeBytes, viewModel_.language.get()));
}

GhostLeftoverDelegate::GhostLeftoverDelegate(CleanWorkspaceViewModel& viewModel, GhostLeftoverListModel& model,
                                             QObject* parent)
    // The ghost list names its ignore button in Turkish by the shorter name.
    : RowActionDelegate({checkBox(static_cast<int>(Part::checkBox)),
                         ignoreButton(static_cast<int>(Part::ignore)).withTurkishTip("Yoksayılanlara Ekle"),
                         revealButton(static_cast<int>(Part::reveal))},
                        parent),
      viewModel_(viewModel),
      model_(model) {}

vorn::VornLanguage GhostLeftoverDelegate::language() const { return viewModel_.language.get(); }

QSize GhostLeftoverDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {std::max(option.rect.width(), 400), static_cast<int>(rowHeight + rowSpacing)};
}

// Works inwards from the right like the installed list's layout. For a rectangle 400 wide starting
// at 0, the check box spans 8 to 23, reveal 360 to 378, ignore 332 to 350 and the size 242 to 322,
// which leaves the name and the path 33 to 232.
GhostLeftoverDelegate::RowLayout GhostLeftoverDelegate::rowLayout(const QRect& rect) {
  RowLayout layout;
  layout.row = QRectF(rect).adjusted(0, 0, -14, -rowSpacing);
  const QRectF inner = layout.row.adjusted(8, 6, -8, -6);
  const double middle = inner.center().y();
  layout.checkBox = QRectF(inner.left(), middle - 7.5, 15, 15);
  double right = inner.right();
  const auto take = [&](double width) {
    const QRectF slot(right - width, middle - 9, width, 18);
    right -= width + 10;
    return slot;
  };
  layout.reveal = take(18);
  layout.ignore = take(18);
  layout.size = QRectF(right - 80, inner.top(), 80, inner.height());
  right -= 80 + 10;
  const double left = layout.checkBox.right() + 10;
  const double width = std::max(0.0, right - left);
  layout.name = QRectF(left, inner.top() - 1, width, 16);
  layout.path = QRectF(left, inner.top() + 16, width, 14);
  return layout;
}

std::vector<RowActionDelegate::Target> GhostLeftoverDelegate::targets(const QRect& rowRect,
                                                                    const QModelIndex& index) const {
  const OrphanedLeftoverItem* item = model_.item(index.row());
  if (item == nullptr) {
    return {};
  }
  const RowLayout layout = rowLayout(rowRect);
  // The check box also reports its state, read from the same set as in paintRow(), so that the
  // drawn tick and the reported one agree.
  return {{static_cast<int>(Part::checkBox), layout.checkBox, 4, viewModel_.selectedOrphanIDs.get().contains(item->id)},
          {static_cast<int>(Part::ignore), layout.ignore, 3},
          {static_cast<int>(Part::reveal), layout.reveal, 3}};
}

void GhostLeftoverDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const OrphanedLeftoverItem* item = model_.item(index.row());
  if (item == nullptr) {
    return;
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  const RowLayout layout = rowLayout(option.rect);
  // Ticks are kept by the leftover's id and not by row number, so they stay with their item when
  // rows move.
  const bool selected = viewModel_.selectedOrphanIDs.get().contains(item->id);
  if (selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(S::token(Tokens::surface2));
    painter.drawRoundedRect(layout.row, 8, 8);
  }
  paintCheckBox(painter, layout.checkBox, selected);
  const QFont nameFont = S::font(12.5, QFont::DemiBold);
  const QString name = qs(item->name);
  // The name stops at 60 percent of the line, 119.4 of 199 pixels in the example of rowLayout(),
  // and the category badge stands right behind it.
  const double nameWidth = std::min(layout.name.width() * 0.6, QFontMetricsF(nameFont).horizontalAdvance(name) + 1);
  painter.setFont(nameFont);
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(QRectF(layout.name.left(), layout.name.top(), nameWidth, layout.name.height()),
                    Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, nameWidth));
  drawBadge(painter, layout.name.left() + nameWidth + 6, layout.name.center().y(),
            qs(displayName(item->category, language)), S::font(S::caption2), QColor(167, 139, 250), 0.14);
  const QFont pathFont = S::font(S::caption2);
  painter.setFont(pathFont);
  painter.setPen(S::token(Tokens::textMuted));
  // Shortened in the middle, so that both the start and the end of a long text remain readable.
  ListRowPainting::paintTextLine(
      painter, layout.path, Qt::AlignVCenter | Qt::AlignLeft,
      QFontMetricsF(pathFont).elidedText(qs(SharedFilesNote::withNote(item->url, item->blocks, language)),
                                         Qt::ElideMiddle, layout.path.width()));
  painter.setFont(S::mono(12.5, QFont::Bold));
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(layout.size, Qt::AlignVCenter | Qt::AlignRight,
                   qs(vorn::VornByteFormatter::format(item->sizeBytes, language)));
}

std::optional<std::string> GhostLeftoverDelegate::itemPath(const QModelIndex& index) const {
  const OrphanedLeftoverItem* item = model_.item(index.row());
  return item != nullptr ? std::optional<std::string>(item->url) : std::nullopt;
}

bool GhostLeftoverDelegate::activate(int row, Part part) {
  const OrphanedLeftoverItem* item = model_.item(row);
  if (item == nullptr || part == Part::none) {
    return false;
  }
  switch (part) {
    case Part::checkBox:
      // Each action captures copies of the fields it needs and not the item pointer: ignoring a
      // path, for one, may change the list the pointer belongs to.
      return runAfterEvent([this, id = item->id] { toggleMember(viewModel_.selectedOrphanIDs, id); });
    case Part::ignore:
      return runAfterEvent([this, url = item->url, name = item->name] { viewModel_.ignorePath(url, name); });
    case Part::reveal:
      return runAfterEvent([this, url = item->url] { viewModel_.revealInFinder(url); });
    case Part::none:
      break;
  }
  return false;
}

// ---- Panel ----

ApplicationsCenterView::ApplicationsCenterView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("applicationsPanel"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = shellWidgets::column(this, 12);

  // ---- Top card ----
  std::array<std::string_view, P::subModes.size()> symbols{};
  // Symbols, buttons and labels share the index of P::subModes: the click handler below and
  // readViewModel() both look the mode up by it, so the order of that array is the order on
  // screen.
  for (size_t index = 0; index < symbols.size(); ++index) {
    symbols[index] = P::modeSymbol(P::subModes[index]);
  }
  const ModeHeader header =
      makeModeHeader(symbols, this, [this](size_t index) { viewModel_.applicationsSubMode.set(P::subModes[index]); });
  std::copy(header.buttons.begin(), header.buttons.end(), modeButtons_.begin());
  QWidget* topBody = header.body;
  QHBoxLayout* top = header.row;
  capsule_ = new shellWidgets::ShapeBackground(QColor(56, 189, 248, 36), Qt::transparent, 10, topBody);
  auto* capsuleRow = new QHBoxLayout(capsule_);
  capsuleRow->setContentsMargins(8, 4, 8, 4);
  capsuleText_ = shellWidgets::fontLabel(S::mono(S::caption2), QColor(56, 189, 248), capsule_);
  capsuleRow->addWidget(capsuleText_);
  top->addWidget(capsule_);
  updates_ = new vorn::VornGlassButton("arrow.down.app.fill", QString(), topBody);
  connect(updates_, &QAbstractButton::clicked, this, [this] { viewModel_.openVarnol(); });
  updates_->setVisible(viewModel_.isVarnolInstalled());
  top->addWidget(updates_);
  refresh_ = new vorn::VornGlassButton("arrow.clockwise", QString(), topBody);
  connect(refresh_, &QAbstractButton::clicked, this, [this] { viewModel_.scanApplicationsCatalog(); });
  top->addWidget(refresh_);
  column->addWidget(header.card);

  pages_ = new QStackedWidget(this);
  installedPage_ = buildInstalledPage();
  ghostPage_ = buildGhostPage();
  // Like the two pages, created without a parent: addWidget() hands them to the stack, which then
  // owns them.
  inspector_ = new AppLeftoverUninstallerView(viewModel_);
  pages_->addWidget(installedPage_);
  pages_->addWidget(ghostPage_);
  pages_->addWidget(inspector_);
  column->addWidget(pages_, 1);

  // Comes last because readViewModel() touches the widgets of the panel and both pages, which must
  // exist by then. The first run is made here at once and gives the buttons and labels their
  // texts, which were left empty above.
  viewRefresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, viewRefresh_, &ViewRefresh::schedule);
  viewRefresh_->runNow();
}

ApplicationsCenterView::~ApplicationsCenterView() = default;

QWidget* ApplicationsCenterView::buildInstalledPage() {
  auto* page = new QWidget;
  auto* column = shellWidgets::column(page, 10);
  auto* filterBar = new QHBoxLayout;
  filterBar->setSpacing(8);
  // Each chip takes its mode from the same index of P::filterModes, so the two sizes must match; a
  // filter added there without a chip stops the build.
  static_assert(std::tuple_size_v<decltype(chips_)> == P::filterModes.size());
  for (size_t index = 0; index < chips_.size(); ++index) {
    auto* chip = new vorn::VornGlassButton(QString(), page);
    chip->setLabelFont(S::font(S::caption, QFont::Medium));
    const AppFilterMode mode = P::filterModes[index];
    connect(chip, &QAbstractButton::clicked, this, [this, mode] { viewModel_.appFilterMode.set(mode); });
    filterBar->addWidget(chip);
    chips_[index] = chip;
  }
  filterBar->addStretch(1);
  search_ = new QLineEdit(page);
  vorn::applyGlassInputField(*search_, 8, 10, 6);
  search_->setFont(S::font(S::caption));
  search_->setFixedWidth(220);
  // textEdited reports only typing, not setText(), so the text that readViewModel() writes back
  // does not return to the view model as a new search.
  connect(search_, &QLineEdit::textEdited, this,
          [this](const QString& text) { viewModel_.appSearchText.set(text.toStdString()); });
  filterBar->addWidget(search_);
  column->addLayout(filterBar);
  appsUnreadable_ = new UnreadablePlacesNotice(page);
  column->addWidget(appsUnreadable_);

  // The order of the pages matters: readViewModel() picks them by number, 0 for the card shown
  // while the catalogue is read, 1 for the list and 2 for the message that there is nothing to
  // show.
  listStack_ = new QStackedWidget(page);
  auto* placeholderBody = new QWidget;
  auto* placeholderColumn = new QVBoxLayout(placeholderBody);
  placeholderColumn->setSpacing(12);
  auto* progress = new QProgressBar(placeholderBody);
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedSize(180, 6);
  progress->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,20); border: none; "
                                         "border-radius: 3px; } QProgressBar::chunk { background: %1; "
                                         "border-radius: 3px; }")
                              .arg(S::accent().name()));
  placeholderColumn->addWidget(progress, 0, Qt::AlignHCenter);
  placeholderText_ =
      shellWidgets::fontLabel(S::font(14, QFont::DemiBold), S::token(Tokens::textPrimary), placeholderBody);
  placeholderText_->setAlignment(Qt::AlignCenter);
  placeholderColumn->addWidget(placeholderText_, 0, Qt::AlignHCenter);
  placeholder_ = new vorn::VornGlassCard(36, 16, placeholderBody);
  focusPlace::takesKeysWhileBusy(*placeholder_);
  // The holder's stretch takes the spare height, so the card keeps its own height at the top of
  // the page.
  auto* placeholderHolder = new QWidget;
  auto* holderColumn = new QVBoxLayout(placeholderHolder);
  holderColumn->setContentsMargins(0, 0, 0, 0);
  holderColumn->addWidget(placeholder_);
  holderColumn->addStretch(1);
  listStack_->addWidget(placeholderHolder);

  appModel_ = new InstalledAppListModel(viewModel_, this);
  appList_ = new QListView;
  appDelegate_ = new InstalledAppDelegate(viewModel_, *appModel_, appList_);
  paintedList(appModel_, appDelegate_, appList_);
  // An application's icon read off the GUI thread: the rows are drawn again.
  connect(&FileIconCache::shared(), &FileIconCache::applicationIconLoaded, appList_->viewport(),
          [viewport = appList_->viewport()] { viewport->update(); });
  listCard_ = new vorn::VornGlassCard(12, 16, appList_);
  listStack_->addWidget(listCard_);
  // No application, or none that the filter and the search leave: said so.
  auto* emptyBody = new QWidget;
  auto* emptyColumn = new QVBoxLayout(emptyBody);
  appsEmptyText_ = shellWidgets::fontLabel(S::font(S::callout), S::token(Tokens::textSecondary), emptyBody);
  appsEmptyText_->setAlignment(Qt::AlignCenter);
  appsEmptyText_->setWordWrap(true);
  emptyColumn->addWidget(appsEmptyText_);
  auto* emptyHolder = new QWidget;
  auto* emptyHolderColumn = new QVBoxLayout(emptyHolder);
  emptyHolderColumn->setContentsMargins(0, 0, 0, 0);
  emptyHolderColumn->addWidget(new vorn::VornGlassCard(36, 16, emptyBody));
  emptyHolderColumn->addStretch(1);
  listStack_->addWidget(emptyHolder);
  column->addWidget(listStack_, 1);
  return page;
}

QWidget* ApplicationsCenterView::buildGhostPage() {
  auto* page = new QWidget;
  auto* column = shellWidgets::column(page, 10);
  auto* headerBody = new QWidget;
  auto* header = new QHBoxLayout(headerBody);
  header->setContentsMargins(0, 0, 0, 0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  ghostTitle_ = shellWidgets::fontLabel(S::font(13.5, QFont::DemiBold), S::token(Tokens::textPrimary), headerBody);
  // Beside its command in a narrow window: on two lines rather than wider
  // than the window.
  ghostTitle_->setWordWrap(true);
  ghostDescription_ = shellWidgets::fontLabel(S::font(S::caption2), S::token(Tokens::textSecondary), headerBody);
  ghostDescription_->setWordWrap(true);
  texts->addWidget(ghostTitle_);
  texts->addWidget(ghostDescription_);
  header->addLayout(texts, 1);
  cleanSelected_ = new vorn::VornPrimaryButton(QString(), headerBody);
  cleanSelected_->setSymbolName("trash.fill");
  // The request is put together at the click from the ticks and leftovers of that moment, not from
  // those at the last refresh. The estimate is the same sum that the button's label is made from.
  connect(cleanSelected_, &QAbstractButton::clicked, this, [this] {
    const CleanWorkspaceViewModel& vm = viewModel_;
    const P::TrashRequest request = P::ghostTrashRequest(vm.orphanedLeftovers.get(), vm.selectedOrphanIDs.get(),
                                                         vm.selectedOrphanBytes(), vm.language.get());
    if (!request.urls.empty()) {
      viewModel_.requestTrash(request.urls, request.estimatedBytes, request.title);
    }
  });
  header->addWidget(cleanSelected_);
  column->addWidget(new vorn::VornGlassCard(12, 14, headerBody));
  ghostUnreadable_ = new UnreadablePlacesNotice(page);
  column->addWidget(ghostUnreadable_);

  // Again chosen by number in readViewModel(): 0 is the list, 1 the card for no leftovers.
  ghostStack_ = new QStackedWidget(page);
  ghostModel_ = new GhostLeftoverListModel(viewModel_, this);
  ghostList_ = new QListView;
  ghostDelegate_ = new GhostLeftoverDelegate(viewModel_, *ghostModel_, ghostList_);
  paintedList(ghostModel_, ghostDelegate_, ghostList_);
  ghostListCard_ = new vorn::VornGlassCard(12, 16, ghostList_);
  ghostStack_->addWidget(ghostListCard_);
  auto* emptyBody = new QWidget;
  auto* emptyColumn = new QVBoxLayout(emptyBody);
  emptyColumn->setSpacing(12);
  auto* seal = new QLabel(emptyBody);
  seal->setPixmap(vorn::VornSymbolIcon::pixmap("checkmark.seal.fill", 38, S::token(Tokens::success),
                                               devicePixelRatioF()));
  emptyColumn->addWidget(seal, 0, Qt::AlignHCenter);
  ghostEmptyTitle_ = shellWidgets::fontLabel(S::font(14, QFont::DemiBold), S::token(Tokens::textPrimary), emptyBody);
  ghostEmptyTitle_->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(ghostEmptyTitle_, 0, Qt::AlignHCenter);
  ghostEmpty_ = new vorn::VornGlassCard(36, 16, emptyBody);
  auto* emptyHolder = new QWidget;
  auto* holderColumn = new QVBoxLayout(emptyHolder);
  holderColumn->setContentsMargins(0, 0, 0, 0);
  holderColumn->addWidget(ghostEmpty_);
  holderColumn->addStretch(1);
  ghostStack_->addWidget(emptyHolder);
  column->addWidget(ghostStack_, 1);
  // What moves the selected leftovers to the Trash is the stop after them.
  focusPlace::chainInOrder({ghostList_, cleanSelected_});
  return page;
}

void ApplicationsCenterView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Asked at each show and not only in the constructor, since Varnol may have been installed or
  // removed in between.
  updates_->setVisible(viewModel_.isVarnolInstalled());
  // The first show starts the reading of the catalogue, so this panel asks for no scan before it
  // is opened. A scan under way is not started twice, and a catalogue that is still empty is read
  // again at the next show.
  if (viewModel_.installedApps.get().empty() && !viewModel_.isScanningAppsCatalog.get()) {
    viewModel_.scanApplicationsCatalog();
  }
}

void ApplicationsCenterView::refreshNow() { viewRefresh_->runNow(); }

// Copies the view model's state into the widgets, and nothing the other way. It runs again and
// again as the view model changes, so each step must bear repeating and must not set anything in
// the view model, which would schedule the next run.
void ApplicationsCenterView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const auto text = [language](std::string_view en, std::string_view tr) {
    return shellWidgets::localized(en, tr, language);
  };
  const ApplicationsSubMode mode = vm.applicationsSubMode.get();
  // The mode's position in P::subModes marks the active button. A mode missing from that array
  // would give the position one past the last.
  const auto shown = std::find(P::subModes.begin(), P::subModes.end(), mode);
  showModes(
      modeButtons_,
      [&](size_t index) {
        return P::modeButtonLabel(P::subModes[index], vm.installedApps.get().size(), vm.orphanedLeftovers.get().size(),
                                  language);
      },
      static_cast<size_t>(shown - P::subModes.begin()));
  const int64_t nonNative = vm.totalUniversalNonNativeBytes();
  capsule_->setVisible(P::showsUniversalCapsule(nonNative, mode));
  capsuleText_->setText(P::universalCapsuleText(nonNative, language));
  capsule_->setToolTip(text("Estimated Intel/ARM64 binary slice bytes inside Universal apps (read-only audit to "
                            "protect code signatures).",
                            "Evrensel uygulamalardaki ikincil mimari boyutu (kod imzalarını korumak için salt-okunur "
                            "analiz)."));
  S::setButtonText(updates_, text("App Updates", "Güncellemeler"));
  updates_->setToolTip(text("Open Varnol to check system & Flatpak updates",
                            "Sistem ve Flatpak güncellemeleri için Varnol'i aç"));
  S::setButtonText(refresh_, text("Refresh Apps", "Uygulamaları Tara"));
  refresh_->setEnabled(!vm.isScanningAppsCatalog.get());
  switch (mode) {
    case ApplicationsSubMode::installedApps:
      pages_->setCurrentWidget(installedPage_);
      break;
    case ApplicationsSubMode::ghostLeftovers:
      pages_->setCurrentWidget(ghostPage_);
      break;
    case ApplicationsSubMode::bundleInspector:
      pages_->setCurrentWidget(inspector_);
      break;
  }

  // Installed applications.
  for (size_t index = 0; index < chips_.size(); ++index) {
    S::setButtonText(chips_[index], P::filterLabel(P::filterModes[index], language));
    chips_[index]->setActive(P::filterModes[index] == vm.appFilterMode.get());
  }
  const QString searchText = qs(vm.appSearchText.get());
  // Written only when it differs: setText() moves the cursor to the end, which would disturb
  // typing in the middle of the text.
  if (search_->text() != searchText) {
    search_->setText(searchText);
  }
  search_->setPlaceholderText(text("Search apps or identifier…", "Uygulama veya kimlik ara…"));
  search_->setAccessibleName(search_->placeholderText());
  placeholderText_->setText(text("Reading ELF Architectures, Sizes & Last-Used Dates…",
                                 "ELF Mimarileri, Boyutlar ve Son Kullanım Tarihleri Okunuyor…"));
  // The card stands in only while there is nothing to show yet. A rescan with applications already
  // known keeps the list on screen.
  const bool placeholder = vm.isScanningAppsCatalog.get() && vm.installedApps.get().empty();
  // Must come before the stack's page is chosen, which depends on the model's new row count.
  appModel_->refresh();
  // The flag says whether the catalogue holds anything, so the message can tell an empty catalogue
  // from a filter or search that leaves nothing.
  appsEmptyText_->setText(P::appsEmptyText(!vm.installedApps.get().empty(), language));
  placeholder_->setAccessibleName(placeholderText_->text());
  {
    // Keys in the list stay on the card in its place while the catalogue
    // is read.
    const focusPlace::KeysInStack keysInList(*listStack_);
    // With 40 applications known and a search that matches none, the row count is 0 and page 2 is
    // shown; with none known and a scan running, page 0 comes first whatever the row count is.
    listStack_->setCurrentIndex(placeholder ? 0 : appModel_->rowCount() == 0 ? 2 : 1);
  }
  // While the card is up an empty list is passed, so that places from an earlier scan are not
  // shown beside it.
  appsUnreadable_->setPlaces(placeholder ? std::vector<UnreadablePlace>{} : vm.installedAppUnreadablePlaces(), language);
  appList_->setAccessibleName(text("Installed applications", "Kurulu uygulamalar"));

  // Ghost leftovers.
  ghostTitle_->setText(text("Ghost Leftovers (Orphaned Config, Cache & Data)",
                            "Hayalet Artıklar (Silinmiş Uygulama Kalıntıları)"));
  ghostDescription_->setText(
      text("Config, cache, data and ~/.var/app folders left behind by apps you previously deleted.",
           "Daha önce sildiğiniz uygulamaların arkasında bıraktığı config, cache, data ve ~/.var/app klasörleri."));
  S::setButtonText(cleanSelected_, P::cleanSelectedLabel(vm.selectedOrphanBytes(), language));
  // Needs a tick, and waits while a move to the Trash is running so that the same items are not
  // sent twice.
  cleanSelected_->setEnabled(!vm.selectedOrphanIDs.get().empty() && !vm.isTrashing.get());
  ghostEmptyTitle_->setText(text("Zero Ghost Leftovers Detected", "Hayalet Uygulama Artığı Bulunmadı"));
  ghostModel_->refresh();
  ghostUnreadable_->setPlaces(vm.orphanUnreadablePlaces.get(), language);
  ghostStack_->setCurrentIndex(vm.orphanedLeftovers.get().empty() ? 1 : 0);
  ghostList_->setAccessibleName(text("Ghost leftovers", "Hayalet artıklar"));
}

}  // namespace sorvik

#include "moc_ApplicationsCenterView.cpp"
