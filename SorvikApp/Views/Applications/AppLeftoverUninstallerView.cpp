/*
 * Shows what an application leaves behind and lets the user choose what goes to the Trash. The
 * view model holds the report, the ticked ids and the switch for the application itself; nothing
 * of that is kept in the widgets. A change there schedules a refresh, and readViewModel then
 * updates the list model first and the labels, buttons and visible page after it. The list model
 * flattens the report's groups into header and item rows, and the delegate paints those rows and
 * turns clicks on their parts into calls on the view model. Rows remember positions in the report,
 * so each lookup checks them against the current one.
 */
#include "SorvikApp/Views/Applications/AppLeftoverUninstallerView.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Applications/ApplicationIconView.h"
#include "SorvikApp/Views/Shared/FocusPlace.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "VornKit/Utilities/PathText.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace sorvik {
namespace {

namespace S = PanelStyle;
namespace P = ApplicationsPresenter;
using Tokens = vorn::VornGlassTokens;
using shellWidgets::fontLabel;
using shellWidgets::qs;

}  // namespace

// ---- Model ----

LeftoverListModel::LeftoverListModel(CleanWorkspaceViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel) {
  // The first fill. Without a report the new rows equal the empty starting state, so this returns
  // without a reset.
  refresh();
}

// The list is flat: a valid parent is a row, and rows have no children.
int LeftoverListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

// Builds the rows afresh, then decides whether the view has to be told of a new list. Each group
// gives a header followed by its items: groups holding leftovers {0, 2} and {1} give five rows,
// namely header 0, leftover 0, leftover 2, header 1 and leftover 1.
void LeftoverListModel::refresh() {
  const std::optional<AppBundleReport>& report = viewModel_.appReport.get();
  std::vector<std::string> ids;
  std::vector<P::LeftoverGroup> groups;
  std::vector<Entry> entries;
  if (report) {
    groups = P::leftoverGroups(*report);
    for (size_t g = 0; g < groups.size(); ++g) {
      // An entry without a leftover index is what marks a header.
      entries.push_back({g, std::nullopt});
      // A header gets an empty id so that ids and entries stay parallel; item() looks up both with
      // the same row number.
      ids.emplace_back();
      for (const size_t leftover : groups[g].items) {
        entries.push_back({g, leftover});
        ids.push_back(report->leftovers[leftover].id);
      }
    }
  }
  // The ids alone would miss a change in a group, so the groups are compared too. When both are
  // unchanged the rows are only announced for repainting, which spares the view a reset and with
  // it the loss of its place.
  if (ids == ids_ && groups == groups_) {
    // With no rows the last index would be index(-1), which is invalid, so nothing is announced.
    if (!entries_.empty()) {
      Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }
    return;
  }
  // The three members change together between the begin and end calls, so no view asks for a row
  // while they disagree.
  beginResetModel();
  groups_ = std::move(groups);
  entries_ = std::move(entries);
  ids_ = std::move(ids);
  // Another application's leftovers are another list.
  setProperty(RowActionDelegate::listPlaceProperty,
              report ? QByteArray::fromStdString(report->appURL) : QByteArray());
  // Comes after the property is set: whatever answers the reset already finds the new
  // application's path.
  endResetModel();
}

// False for an item and for a row out of range alike, so false does not promise that item() finds
// something.
bool LeftoverListModel::isHeader(int row) const {
  return row >= 0 && static_cast<size_t>(row) < entries_.size() && !entries_[static_cast<size_t>(row)].leftover;
}

// Answers for headers and items, since each entry carries the index of its group. The pointer
// leads into groups_ and must not be kept across a refresh.
const ApplicationsPresenter::LeftoverGroup* LeftoverListModel::group(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= entries_.size()) {
    return nullptr;
  }
  return &groups_[entries_[static_cast<size_t>(row)].group];
}

// Null for a header, a row out of range, and an item that the current report no longer has in that
// position. The pointer leads into the view model's report, so callers copy what they need later.
const AppLeftoverItem* LeftoverListModel::item(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= entries_.size()) {
    return nullptr;
  }
  const std::optional<size_t> leftover = entries_[static_cast<size_t>(row)].leftover;
  const std::optional<AppBundleReport>& report = viewModel_.appReport.get();
  // The report can be replaced before refresh() has run, and the view may ask for rows in between.
  // A row that remembers index 2 is turned down if the new report has only two leftovers, or if
  // another id now stands at index 2.
  if (!leftover || !report || *leftover >= report->leftovers.size() ||
      report->leftovers[*leftover].id != ids_[static_cast<size_t>(row)]) {
    return nullptr;
  }
  return &report->leftovers[*leftover];
}

// Text for display and screen readers only; what is seen in a row is painted by the delegate from
// item() and group().
QVariant LeftoverListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
    return {};
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  if (const AppLeftoverItem* leftover = item(index.row())) {
    return qs(displayName(leftover->category, language)) + QStringLiteral(": ") + qs(leftover->url) +
           QStringLiteral(", ") + qs(vorn::VornByteFormatter::format(leftover->sizeBytes, language));
  }
  // Reached by headers, but also by an item row whose leftover has gone from the report: until the
  // next refresh it reads as the title of its group.
  if (const P::LeftoverGroup* owner = group(index.row())) {
    return P::groupTitle(*owner, language);
  }
  return {};
}

// ---- Delegate ----

LeftoverDelegate::LeftoverDelegate(CleanWorkspaceViewModel& viewModel, LeftoverListModel& model, QObject* parent)
    : RowActionDelegate({checkBox(static_cast<int>(Part::checkBox)), previewButton(static_cast<int>(Part::preview)),
                         ignoreButton(static_cast<int>(Part::ignore)), revealButton(static_cast<int>(Part::reveal))},
                        parent),
      viewModel_(viewModel),
      model_(model) {}

vorn::VornLanguage LeftoverDelegate::language() const { return viewModel_.language.get(); }

// An item's height includes the gap below it, which rowLayout takes off again. The width is at
// least 400, so the fixed columns and a little text fit.
QSize LeftoverDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int width = std::max(option.rect.width(), 400);
  return {width, static_cast<int>(model_.isHeader(index.row()) ? headerHeight : rowHeight + rowSpacing)};
}

// The one source of a row's geometry: paintRow draws by it and targets() gives the clickable
// places from it, so a part is hit where it is seen. For a row 600 wide starting at 0, the inner
// area runs from 8 to 578, the check box from 8 to 23, the chip slot from 33 to 165, the buttons
// from 504 to 578, the size from 414 to 494, and the texts take the 229 from 175 to 404.
LeftoverDelegate::RowLayout LeftoverDelegate::rowLayout(const QRect& rect) {
  RowLayout layout;
  layout.row = QRectF(rect).adjusted(0, 0, -14, -rowSpacing);
  const QRectF inner = layout.row.adjusted(8, 6, -8, -6);
  const double middle = inner.center().y();
  layout.checkBox = QRectF(inner.left(), middle - 7.5, 15, 15);
  layout.chip = QRectF(layout.checkBox.right() + 10, middle - 9, 132, 18);
  double right = inner.right();
  // Hands out slots from the right edge inwards, moving the edge by the width and a gap of 10. The
  // calls below therefore run in the reverse of the order on screen: reveal is taken first and
  // stands outermost.
  const auto take = [&](double width) {
    const QRectF slot(right - width, middle - 9, width, 18);
    right -= width + 10;
    return slot;
  };
  layout.reveal = take(18);
  layout.ignore = take(18);
  layout.preview = take(18);
  layout.size = QRectF(right - 80, inner.top(), 80, inner.height());
  right -= 80 + 10;
  const double left = layout.chip.right() + 10;
  // What is left between the chip and the size. A row 400 wide leaves 29; below 371 the difference
  // would be negative, so it is held at zero.
  const double width = std::max(0.0, right - left);
  layout.name = QRectF(left, inner.top() - 1, width, 16);
  layout.path = QRectF(left, inner.top() + 16, width, 14);
  return layout;
}

// A header, or an item gone from the report, has nothing to click. The check box also carries its
// state, read from the same set that paintRow reads.
std::vector<RowActionDelegate::Target> LeftoverDelegate::targets(const QRect& rowRect, const QModelIndex& index) const {
  const auto* leftover = model_.item(index.row());
  if (leftover == nullptr) {
    return {};
  }
  const RowLayout layout = rowLayout(rowRect);
  return {{static_cast<int>(Part::checkBox), layout.checkBox, 4,
           viewModel_.selectedLeftoverIDs.get().contains(leftover->id)},
          {static_cast<int>(Part::preview), layout.preview, 3},
          {static_cast<int>(Part::ignore), layout.ignore, 3},
          {static_cast<int>(Part::reveal), layout.reveal, 3}};
}

// Paints a header or an item, and for an item works from the outside in: background, check box,
// chip, name, path, size. Everything is read from the view model at the time of painting, so a
// repaint is enough to show a changed tick.
void LeftoverDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int row = index.row();
  const vorn::VornLanguage language = viewModel_.language.get();
  if (model_.isHeader(row)) {
    if (const P::LeftoverGroup* group = model_.group(row)) {
      const QRectF rect = QRectF(option.rect).adjusted(4, 6, -18, -2);
      const QString total = qs(vorn::VornByteFormatter::format(group->totalBytes, language));
      const QFont totalFont = S::mono(S::caption, QFont::DemiBold);
      painter.setFont(totalFont);
      painter.setPen(S::accent());
      painter.drawText(rect, Qt::AlignVCenter | Qt::AlignRight, total);
      painter.setFont(S::font(12, QFont::DemiBold));
      painter.setPen(S::token(Tokens::textSecondary));
      // The total is measured first and the title's rectangle ends 10 before it: a total 50 wide
      // takes 60 off the title's right side.
      painter.drawText(rect.adjusted(0, 0, -QFontMetricsF(totalFont).horizontalAdvance(total) - 10, 0),
                       Qt::AlignVCenter | Qt::AlignLeft, P::groupTitle(*group, language));
    }
    return;
  }
  const AppLeftoverItem* leftover = model_.item(row);
  // The row outlived its leftover; it stays blank until the next refresh removes it.
  if (leftover == nullptr) {
    return;
  }
  const RowLayout layout = rowLayout(option.rect);
  // Selected means ticked in the view model. The list's own selection is switched off, so the
  // option's state says nothing here.
  const bool selected = viewModel_.selectedLeftoverIDs.get().contains(leftover->id);
  if (selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(S::token(Tokens::surface2));
    painter.drawRoundedRect(layout.row, 8, 8);
  }
  paintCheckBox(painter, layout.checkBox, selected);
  // The place chip, at the start of a fixed slot so that the columns line up.
  const QFont chipFont = S::font(S::caption2, QFont::DemiBold);
  const QString place = qs(displayName(leftover->category, language));
  // The capsule fits its text plus 16, up to the slot's 132. A text 60 wide gives a chip of 76;
  // one 130 wide would need 146, is held at 132 and has its text shortened to 124.
  const double chipWidth = std::min(layout.chip.width(), QFontMetricsF(chipFont).horizontalAdvance(place) + 16);
  const QRectF chip(layout.chip.left(), layout.chip.top(), chipWidth, layout.chip.height());
  painter.setPen(Qt::NoPen);
  painter.setBrush(S::token(Tokens::surface2));
  painter.drawPath(vorn::glassShape::capsule(chip));
  painter.setFont(chipFont);
  painter.setPen(S::accent());
  painter.drawText(chip, Qt::AlignCenter, QFontMetricsF(chipFont).elidedText(place, Qt::ElideRight, chipWidth - 8));
  const QFont nameFont = S::font(12.5, QFont::Medium);
  painter.setFont(nameFont);
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(
      layout.name, Qt::AlignVCenter | Qt::AlignLeft,
      QFontMetricsF(nameFont).elidedText(sorvik::displayText(vorn::lastPathComponent(leftover->url)), Qt::ElideRight,
                                         layout.name.width()));
  // A place others use too says so before its path.
  const QFont pathFont = S::font(S::caption2);
  painter.setFont(pathFont);
  painter.setPen(S::token(leftover->sharedWith ? Tokens::warning : Tokens::textMuted));
  // Shortened in the middle, so that both the note at the start and the end of the path stay
  // readable.
  ListRowPainting::paintTextLine(painter, layout.path, Qt::AlignVCenter | Qt::AlignLeft,
                                 QFontMetricsF(pathFont).elidedText(P::leftoverDetailLine(*leftover, language),
                                                                    Qt::ElideMiddle, layout.path.width()));
  painter.setFont(S::mono(12.5, QFont::DemiBold));
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(layout.size, Qt::AlignVCenter | Qt::AlignRight,
                   qs(vorn::VornByteFormatter::format(leftover->sizeBytes, language)));
}

// No path for a header or for an item the report no longer has.
std::optional<std::string> LeftoverDelegate::itemPath(const QModelIndex& index) const {
  const AppLeftoverItem* item = model_.item(index.row());
  return item != nullptr ? std::optional<std::string>(item->url) : std::nullopt;
}

// Carries out a click on one part of a row. The lambdas take copies of the id or path instead of
// the pointer, because that leads into the report, which may have been replaced by the time they
// run. False means there was nothing to act on.
bool LeftoverDelegate::activate(int row, Part part) {
  const AppLeftoverItem* leftover = model_.item(row);
  if (leftover == nullptr || part == Part::none) {
    return false;
  }
  switch (part) {
    case Part::checkBox:
      // The selection is kept by id, while the other actions work on the path.
      return runAfterEvent([this, id = leftover->id] { toggleMember(viewModel_.selectedLeftoverIDs, id); });
    case Part::preview:
      return runAfterEvent([this, url = leftover->url] {
        // The focused path is set before the preview is asked for, so the two already agree when
        // it opens.
        viewModel_.focusedPreviewURL.set(url);
        viewModel_.previewWithQuickLook(url);
      });
    case Part::ignore:
      return runAfterEvent([this, url = leftover->url] { viewModel_.ignorePath(url, std::string(vorn::lastPathComponent(url))); });
    case Part::reveal:
      return runAfterEvent([this, url = leftover->url] { viewModel_.revealInFinder(url); });
    // Already turned away above; it is named here so that the switch covers it.
    case Part::none:
      break;
  }
  return false;
}

// ---- Inspector ----

AppLeftoverUninstallerView::AppLeftoverUninstallerView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  // Buttons and labels are made without texts. readViewModel writes them, so a change of language
  // needs a refresh and no rebuilding.
  setObjectName(QStringLiteral("applicationInspector"));
  setAttribute(Qt::WA_TranslucentBackground);
  // Set on the whole inspector and not only on the drop zone, so another application can be
  // dropped while a report is showing.
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_);

  // ---- Drop zone ----
  auto* dropBody = new QWidget;
  auto* dropColumn = new QVBoxLayout(dropBody);
  dropColumn->setSpacing(16);
  dropColumn->addStretch(1);
  auto* box = new QLabel(dropBody);
  box->setPixmap(vorn::VornSymbolIcon::pixmap("shippingbox.fill", 46, S::accent(), devicePixelRatioF()));
  dropColumn->addWidget(box, 0, Qt::AlignHCenter);
  dropTitle_ = fontLabel(S::font(20, QFont::DemiBold), S::token(Tokens::textPrimary), dropBody);
  dropTitle_->setAlignment(Qt::AlignCenter);
  dropTitle_->setWordWrap(true);
  shellWidgets::addCentredLabel(*dropColumn, dropTitle_);
  dropText_ = fontLabel(S::font(S::callout), S::token(Tokens::textSecondary), dropBody);
  dropText_->setAlignment(Qt::AlignCenter);
  dropText_->setWordWrap(true);
  dropText_->setMaximumWidth(480);
  shellWidgets::addCentredLabel(*dropColumn, dropText_);
  choose_ = new vorn::VornPrimaryButton(QString(), dropBody);
  choose_->setSymbolName("app.badge.checkmark");
  connect(choose_, &QAbstractButton::clicked, this, [this] {
    viewModel_.pickAppForUninstaller();
    // A choice made here inspects the leftovers alone.
  });
  dropColumn->addWidget(choose_, 0, Qt::AlignHCenter);
  dropColumn->addStretch(1);
  // The accent colour and a heavier line while files hover over the
  // inspector.
  dropZone_ = new shellWidgets::DropZoneCard(dropBody, 36, 18, [this] {
    return isDropTargeted() ? shellWidgets::DropZoneCard::Border{S::accent(), 2.5}
                            : shellWidgets::DropZoneCard::Border{S::token(Tokens::borderSubtle), 1};
  });
  pages_->addWidget(dropZone_);

  // ---- Report ----
  reportPage_ = new QWidget;
  auto* reportColumn = shellWidgets::column(reportPage_, 14);
  // The commands stand beside the application's name and identifier where
  // those are whole beside them, else on a line of their own below (a
  // narrow window, a long Flatpak identifier).
  auto* textsBody = new QWidget;
  auto* actionsBody = new QWidget;
  auto* header = shellWidgets::row(textsBody, 14);
  QWidget* headerBody = textsBody;
  appIcon_ = new ApplicationIconView(44, headerBody);
  header->addWidget(appIcon_);
  auto* identity = new QVBoxLayout;
  identity->setSpacing(3);
  appName_ = fontLabel(S::font(16, QFont::DemiBold), S::token(Tokens::textPrimary), headerBody);
  appName_->setWordWrap(true);
  identifier_ = fontLabel(S::mono(S::caption), S::accent(), headerBody);
  identifier_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  kind_ = fontLabel(S::font(S::caption2), S::token(Tokens::textMuted), headerBody);
  include_ = new QCheckBox(headerBody);
  include_->setFont(S::font(S::caption));
  QPalette includePalette = include_->palette();
  includePalette.setColor(QPalette::WindowText, S::token(Tokens::textSecondary));
  include_->setPalette(includePalette);
  // toggled also fires when readViewModel sets the box from the view model. The comparison stops
  // that from writing the same value back and announcing another change.
  connect(include_, &QCheckBox::toggled, this, [this](bool on) {
    if (viewModel_.includeAppBundleInTrash.get() != on) {
      viewModel_.includeAppBundleInTrash.set(on);
    }
  });
  identity->addWidget(appName_);
  auto* identifierRow = new QHBoxLayout;
  identifierRow->setSpacing(8);
  identifierRow->addWidget(identifier_);
  identifierRow->addWidget(kind_);
  identifierRow->addStretch(1);
  identity->addLayout(identifierRow);
  identity->addWidget(include_);
  header->addLayout(identity, 1);
  // From here on, new widgets belong to the second half of the header, which the stacking row can
  // move below the first.
  headerBody = actionsBody;
  auto* actions = shellWidgets::row(actionsBody, 14);
  inspectAnother_ = new vorn::VornGlassButton(QString(), headerBody);
  connect(inspectAnother_, &QAbstractButton::clicked, this, [this] { viewModel_.pickAppForUninstaller(); });
  actions->addWidget(inspectAnother_);
  trash_ = new vorn::VornPrimaryButton(QString(), headerBody);
  trash_->setSymbolName("trash.fill");
  // The request is worked out again from the state at the moment of the click, not taken from the
  // last refresh. If the report has gone or nothing is left to move, the click does nothing.
  connect(trash_, &QAbstractButton::clicked, this, [this] {
    const std::optional<AppBundleReport>& report = viewModel_.appReport.get();
    if (!report) {
      return;
    }
    const P::TrashRequest request = P::inspectorTrashRequest(*report, viewModel_.selectedLeftoverIDs.get(),
                                                             viewModel_.includeAppBundleInTrash.get(),
                                                             viewModel_.language.get());
    if (!request.urls.empty()) {
      viewModel_.requestTrash(request.urls, request.estimatedBytes, request.title);
    }
  });
  actions->addWidget(trash_);
  reportColumn->addWidget(
      new vorn::VornGlassCard(14, 14, new shellWidgets::StackingRow(textsBody, actionsBody, textsBody, 14)));
  unreadable_ = new UnreadablePlacesNotice(reportPage_);
  reportColumn->addWidget(unreadable_);

  auto* listBody = new QWidget;
  auto* listColumn = shellWidgets::column(listBody, 10);
  auto* heading = new QHBoxLayout;
  heading_ = fontLabel(S::font(13.5, QFont::DemiBold), S::token(Tokens::textPrimary), listBody);
  summary_ = fontLabel(S::mono(S::caption), S::accent(), listBody);
  heading->addWidget(heading_);
  heading->addStretch(1);
  heading->addWidget(summary_);
  listColumn->addLayout(heading);
  listStack_ = new QStackedWidget(listBody);
  list_ = new QListView;
  // Made before the delegate, which holds a reference to it and asks it for every row.
  model_ = new LeftoverListModel(viewModel_, this);
  delegate_ = new LeftoverDelegate(viewModel_, *model_, list_);
  list_->setModel(model_);
  delegate_->install(*list_);
  // Ticks in the view model are the selection; a second one in the list would only compete with
  // them.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  // The viewport is a widget of its own and would otherwise fill its background, hiding the card
  // behind the list.
  list_->viewport()->setAutoFillBackground(false);
  listStack_->addWidget(list_);
  // Made without a parent; the stack below takes ownership when it is added.
  emptyMessage_ = fontLabel(S::font(S::callout), S::token(Tokens::textSecondary), nullptr);
  emptyMessage_->setAlignment(Qt::AlignCenter);
  emptyMessage_->setWordWrap(true);
  listStack_->addWidget(emptyMessage_);
  listColumn->addWidget(listStack_, 1);
  reportColumn->addWidget(new vorn::VornGlassCard(14, 16, listBody), 1);
  pages_->addWidget(reportPage_);
  // The leftovers right after the header, what moves the selection to the
  // Trash the stop after them, and beside it the switch that adds the
  // application itself to the move.
  focusPlace::chainInOrder({list_, trash_, include_, inspectAnother_});

  // Comes last because readViewModel touches nearly every widget made above. Changes go through
  // schedule, while the first fill runs at once so that the view never appears without its texts.
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
}

AppLeftoverUninstallerView::~AppLeftoverUninstallerView() = default;

// For callers that cannot wait for the scheduled refresh.
void AppLeftoverUninstallerView::refreshNow() { refresh_->runNow(); }

// Copies the view model's state into the widgets, one way. It may run any number of times, and
// each run writes the texts again in the current language.
void AppLeftoverUninstallerView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const auto text = [language](std::string_view en, std::string_view tr) {
    return shellWidgets::localized(en, tr, language);
  };
  // First, so that the rows fit the report that the rest of this method reads.
  model_->refresh();

  dropTitle_->setText(text("App Leftover Scanner", "Uygulama Artığı Tarayıcısı"));
  dropText_->setText(P::inspectorDropText(language));
  S::setButtonText(choose_, text("Choose Application", "Uygulama Seç"));

  const std::optional<AppBundleReport>& report = vm.appReport.get();
  pages_->setCurrentWidget(report ? reportPage_ : dropZone_);
  S::setButtonText(inspectAnother_, text("Inspect Another App", "Başka Uygulama Seç"));
  heading_->setText(text("Discovered Leftovers (Non-Destructive Preview)", "Bulunan Artıklar (Güvenli Önizleme)"));
  list_->setAccessibleName(text("Leftovers", "Artıklar"));
  // Without a report the notice gets an empty list, which clears the places of the previous
  // application.
  unreadable_->setPlaces(report ? report->unreadablePlaces : std::vector<UnreadablePlace>{}, language);
  // The drop zone is in front now. The report page keeps the last application's name and sizes
  // behind it, so only the Trash button is put back to a neutral, disabled state.
  if (!report) {
    S::setButtonText(trash_, text("Move Selected to Trash", "Seçilenleri Çöpe Taşı"));
    trash_->setEnabled(false);
    return;
  }
  appIcon_->setApplication(QString::fromStdString(report->appURL), QString::fromStdString(report->icon),
                           qs(report->appName));
  appName_->setText(qs(report->appName));
  identifier_->setText(qs(report->bundleIdentifier));
  // Derived from the path and the installed applications at each refresh, so the label can change
  // when that list does.
  kind_->setText(P::kindLabel(P::reportKind(report->appURL, vm.installedApps.get()), language));
  const QString includeLabel = P::includeApplicationLabel(report->appSizeBytes, language);
  include_->setText(includeLabel);
  include_->setAccessibleName(includeLabel);
  if (include_->isChecked() != vm.includeAppBundleInTrash.get()) {
    include_->setChecked(vm.includeAppBundleInTrash.get());
  }
  // The same function, fed the same state, as in the click handler: the label, the enabled state
  // and what the click asks for cannot drift apart.
  const P::TrashRequest request =
      P::inspectorTrashRequest(*report, vm.selectedLeftoverIDs.get(), vm.includeAppBundleInTrash.get(), language);
  S::setButtonText(trash_, P::inspectorTrashLabel(request, language));
  // Off when there is nothing to move, and while a move is already under way.
  trash_->setEnabled(!request.urls.empty() && !vm.isTrashing.get());
  summary_->setText(P::leftoverSummary(*report, language));
  emptyMessage_->setText(P::emptyReportMessage(report->bundleIdentifier, language));
  // The cast gives both branches one type, as a label and a list view pointer do not convert to
  // each other.
  listStack_->setCurrentWidget(report->leftovers.empty() ? static_cast<QWidget*>(emptyMessage_) : list_);
}

// Repaints only on a real change, so repeated calls with the same value cost nothing.
void AppLeftoverUninstallerView::setDropTargeted(bool targeted) {
  if (dropTargeted_ != targeted) {
    dropTargeted_ = targeted;
    // The drop zone's border comes from a lambda that reads this flag, so a repaint is what makes
    // the new border appear.
    dropZone_->update();
  }
}

// Qt sends the later move and drop events only if the entry is accepted. Any drag with URLs is let
// in here; whether the first is a local file is settled at the drop.
void AppLeftoverUninstallerView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
    setDropTargeted(true);
  }
}

void AppLeftoverUninstallerView::dragLeaveEvent(QDragLeaveEvent* event) {
  setDropTargeted(false);
  QWidget::dragLeaveEvent(event);
}

void AppLeftoverUninstallerView::dropEvent(QDropEvent* event) {
  // A drop ends the drag without a leave event, so the highlight is cleared here, and before the
  // early return below, or it would stay on after a drop that is ignored.
  setDropTargeted(false);
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first item counts; one that is no local file is ignored.
  const std::optional<std::string> path = urls.isEmpty() ? std::nullopt : localPathBytes(urls.front());
  if (!path) {
    return;
  }
  // Accepted only once there is a path to hand over.
  event->acceptProposedAction();
  // Runs after the drop event has returned, so the drag's source is not kept waiting. The path is
  // copied because the event and its data do not outlive this method, and with this as context the
  // call is dropped if the view is destroyed first.
  QTimer::singleShot(0, this, [this, path = *path] { viewModel_.handleDroppedURLs({path}); });
}

}  // namespace sorvik

#include "moc_AppLeftoverUninstallerView.cpp"
