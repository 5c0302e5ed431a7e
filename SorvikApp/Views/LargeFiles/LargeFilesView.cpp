/*
 * Shows the large files of the view model's scan result as a painted list and turns clicks into
 * view model calls. State flows one way: a change in the view model queues a ViewRefresh,
 * readViewModel() refreshes the list model first and then fills the header, notice and cards from
 * it, while clicks and typing write back to the view model rather than to the widgets. The rows
 * are pointers into the scan result, so the model remembers which write of that result they came
 * from, and its item() gives null once a newer write exists. Painting, hit areas and actions go
 * through item() and treat null as no row.
 */
#include "SorvikApp/Views/LargeFiles/LargeFilesView.h"

#include "SorvikApp/Support/FileIconCache.h"
#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/LargeFiles/LargeFilesPresenter.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"
#include "VornKit/Design/VornFlowLayout.h"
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
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvik {
namespace {

namespace S = PanelStyle;
namespace P = LargeFilesPresenter;
using Tokens = vorn::VornGlassTokens;
using shellWidgets::fontLabel;
using shellWidgets::qs;

// Used both for the icon's square in rowLayout() and for the size asked of the icon cache, so the
// two stay equal. It fills the inner height of a row: 38 less a margin of 7 above and below is 24.
constexpr int iconSide = 24;

// The scan's large files, which tell what the rows' data shared by
// reference stays with; none without a scan.
const std::vector<LargeFileItem>* scannedLargeFiles(const CleanWorkspaceViewModel& viewModel) {
  // The returned pointer reaches into the view model's own result and holds until that result is
  // written again. Callers here use it at once and do not store it.
  const std::optional<DiskScanResult>& result = viewModel.diskScanResult.get();
  return result ? &result->largeFiles : nullptr;
}

// What a row says beside its folder: how many names its file has, and
// what moving it frees where the file shares its data with other files.
QString rowNote(const CleanWorkspaceViewModel& viewModel, const LargeFileItem& file, vorn::VornLanguage language) {
  // A non-empty list of unreadable places makes the note say that names the scan did not meet may
  // lie in those places.
  const QString names = P::namesNote(file, language, !viewModel.largeFileUnreadablePlaces().empty());
  // The freed bytes are worked out for this file alone, as if no other file were moved with it.
  // The check on sharedExtents spares files that share nothing this calculation, which otherwise
  // would run on each paint of the row.
  const QString shared =
      file.sharedExtents.empty()
          ? QString()
          : P::sharedDataNote(file,
                              CleanWorkspaceViewModel::freedByTrashingLargeFiles({&file}, scannedLargeFiles(viewModel)),
                              language);
  // At least one of the two is empty here, so joining them gives the other one, or an empty string
  // when the row has nothing to add. The separator is needed just when both are present.
  if (names.isEmpty() || shared.isEmpty()) {
    return names + shared;
  }
  return names + QStringLiteral(" · ") + shared;
}

}  // namespace

// ---- Model ----

LargeFileListModel::LargeFileListModel(CleanWorkspaceViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel) {
  // inputs_ is still empty at this point, so this first refresh cannot take the unchanged path and
  // fills the rows.
  refresh();
}

// Qt asks for the children of a row by passing it as the parent. A flat list must answer 0 there,
// or views that walk the tree would find the whole list again under each row.
int LargeFileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(listed_.size());
}

// Takes a snapshot of what decides which rows are listed and in what order. A new setting that
// filteredLargeFiles() depends on has to be added here too, or refresh() would see equal inputs
// and keep the old rows. The selection and the language are left out because they change how rows
// look, not which rows there are.
LargeFileListModel::Inputs LargeFileListModel::currentInputs() const {
  Inputs inputs;
  // The write count stands for the whole scan result, so two snapshots compare without walking its
  // files.
  inputs.resultWrites = viewModel_.diskScanResult.writes();
  inputs.minSizeMB = viewModel_.largeFileMinSizeMB.get();
  inputs.searchText = viewModel_.largeFileSearchText.get();
  inputs.order = static_cast<int>(viewModel_.largeFileSortOrder.get());
  inputs.ignored = viewModel_.ignoredPaths.get();
  return inputs;
}

const LargeFileItem* LargeFileListModel::item(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= listed_.size() || !inputs_) {
    return nullptr;
  }
  // The rows name items of the scan result read at the last refresh; a
  // result written since (a new scan, a prune) may have moved or freed them.
  if (viewModel_.diskScanResult.writes() != inputs_->resultWrites) {
    // The comparison comes before listed_ is touched, because the pointers held there may already
    // be dangling. Between a new scan result and the queued refresh, rowCount() still reports the
    // old rows, but each of them gives null here.
    return nullptr;
  }
  // The address is taken from the list's element, which refers to the item inside the scan result.
  // Do not keep it past the current event; copy the fields that are needed later, as activate()
  // does.
  return &listed_[static_cast<size_t>(row)];
}

QVariant LargeFileListModel::data(const QModelIndex& index, int role) const {
  const LargeFileItem* file = item(index.row());
  if (file == nullptr) {
    return {};
  }
  if (role == Qt::DisplayRole) {
    return sorvik::displayText(file->name);
  }
  // Screen readers get in one string what paintRow() spreads over the row: name, folder, the note
  // if there is one, age and size. The note brings its own separator, so a row without one has no
  // doubled comma.
  if (role == Qt::AccessibleTextRole) {
    const vorn::VornLanguage language = viewModel_.language.get();
    const QString names = rowNote(viewModel_, *file, language);
    return sorvik::displayText(file->name) + QStringLiteral(", ") +
           sorvik::displayText(P::containingFolder(file->url)) + QStringLiteral(", ") +
           (names.isEmpty() ? QString() : names + QStringLiteral(", ")) +
           P::ageBadge(file->daysSinceModified(), language).text + QStringLiteral(", ") +
           qs(vorn::VornByteFormatter::format(file->effectiveSize(), language));
  }
  return {};
}

void LargeFileListModel::refresh() {
  Inputs inputs = currentInputs();
  // Equal inputs include an equal write count, so the pointers in listed_ are still good and the
  // rows can stay. With 5 rows the signal covers rows 0 to 4; an empty list is skipped because its
  // last row would be -1.
  if (inputs_ && *inputs_ == inputs) {
    if (!listed_.empty()) {
      Q_EMIT dataChanged(index(0), index(static_cast<int>(listed_.size()) - 1));
    }
    return;
  }
  // New results: a file listed before may have been rewritten since its
  // icon was found.
  FileIconCache::shared().recheck();
  // Qt requires this call before the rows change, so that views drop their indexes to the old rows
  // first.
  beginResetModel();
  listed_ = viewModel_.filteredLargeFiles();
  // The keys are views of id strings inside the scan result, and the values point at the old rows.
  // Clearing the index here makes selectedTotals() build a new one when it is next needed.
  index_.clear();
  // Must be set before endResetModel(): views may ask for data as soon as the reset ends, and
  // item() would compare the new result with the old write count and answer null for every row.
  inputs_ = std::move(inputs);
  ++resets_;
  endResetModel();
}

// Needs rows that are up to date with the scan result, as after the refresh() at the start of
// readViewModel(): unlike item(), it follows the row pointers without comparing write counts.
LargeFileListModel::SelectedTotals LargeFileListModel::selectedTotals(const std::set<std::string>& selected) {
  SelectedTotals totals;
  if (selected.empty() || listed_.empty()) {
    return totals;
  }
  // listed_ is not empty here, so an empty index means that it has not been built since the last
  // reset.
  if (index_.empty()) {
    index_.reserve(listed_.size());
    for (const LargeFileItem& file : listed_) {
      index_.emplace(file.id, &file);
    }
  }
  std::vector<const LargeFileItem*> rows;
  // Walks the selection and looks each id up among the rows. An id that is selected but not listed
  // is passed over: with three ids selected and one of them hidden by the threshold, the count is
  // 2.
  for (const std::string& id : selected) {
    if (const auto found = index_.find(id); found != index_.end()) {
      ++totals.count;
      rows.push_back(found->second);
    }
  }
  // What the move of them frees, as its confirmation counts it.
  totals.bytes = CleanWorkspaceViewModel::freedByTrashingLargeFiles(rows, scannedLargeFiles(viewModel_));
  return totals;
}

// ---- Delegate ----

LargeFileRowDelegate::LargeFileRowDelegate(CleanWorkspaceViewModel& viewModel, LargeFileListModel& model,
                                           QObject* parent)
    // Reveal and Trash show no tooltip of their own in this list.
    : RowActionDelegate({checkBox(static_cast<int>(Part::checkBox)), previewButton(static_cast<int>(Part::quickLook)),
                         ignoreButton(static_cast<int>(Part::ignore)),
                         revealButton(static_cast<int>(Part::reveal)).withoutTip(),
                         trashButton(static_cast<int>(Part::trash)).withoutTip()},
                        parent),
      viewModel_(viewModel),
      model_(model) {
  // Icons arrive after the row was first painted with the fallback symbol. The whole viewport is
  // repainted rather than the row looked up by path. This relies on the delegate's parent being
  // the list view; with another parent nothing would be repainted.
  connect(&FileIconCache::shared(), &FileIconCache::iconLoaded, this, [this](const QString&, const QPixmap&) {
    if (auto* view = qobject_cast<QAbstractItemView*>(this->parent())) {
      view->viewport()->update();
    }
  });
}

// The one source of positions for both painting and hit areas, so a button is clicked where it is
// drawn. The check box and icon are placed from the left, the buttons, size and age from the
// right, and the text takes what remains. For a rectangle 800 wide at x 0, the inner part runs
// from 10 to 786, the text starts at 69 and ends at 494, and so is 425 wide.
LargeFileRowDelegate::RowLayout LargeFileRowDelegate::rowLayout(const QRect& rect) const {
  RowLayout layout;
  // The spacing is cut from the bottom of the item's rectangle, so an item 44 high shows a row 38
  // high and a gap of 6 below it.
  layout.row = QRectF(rect).adjusted(0, 0, -4, -rowSpacing);
  const QRectF inner = layout.row.adjusted(10, 7, -10, -7);
  const double middle = inner.center().y();
  const auto square = [middle](double left, double side) { return QRectF(left, middle - side / 2, side, side); };
  double x = inner.left();
  layout.checkBox = square(x, 15);
  x += 15 + 10;
  layout.icon = square(x, iconSide);
  x += iconSide + 10;
  double right = inner.right();
  layout.trash = square(right - buttonSide, buttonSide);
  right -= buttonSide + 10;
  layout.reveal = square(right - buttonSide, buttonSide);
  right -= buttonSide + 10;
  layout.ignore = square(right - buttonSide, buttonSide);
  right -= buttonSide + 10;
  layout.quickLook = square(right - buttonSide, buttonSide);
  right -= buttonSide + 10;
  layout.size = QRectF(right - sizeWidth, inner.top(), sizeWidth, inner.height());
  right -= sizeWidth + 10;
  layout.age = QRectF(right - 76, middle - 9, 76, 18);
  right -= 76 + 10;
  // Under a width of 375 the two sides would meet and the remainder turn negative; the text then
  // gets no width instead.
  const double textWidth = std::max(0.0, right - x);
  layout.name = QRectF(x, inner.top() - 1, textWidth, 17);
  layout.folder = QRectF(x, inner.top() + 17, textWidth, 14);
  return layout;
}

std::vector<RowActionDelegate::Target> LargeFileRowDelegate::targets(const QRect& rowRect,
                                                                   const QModelIndex& index) const {
  const auto* file = model_.item(index.row());
  if (file == nullptr) {
    return {};
  }
  // The same layout that paintRow() uses. The ids are the Part values, which trigger() casts back
  // when one of these areas is clicked. The check box also carries its present state, read from
  // the view model's selection.
  const RowLayout layout = rowLayout(rowRect);
  return {{static_cast<int>(Part::checkBox), layout.checkBox, 4, viewModel_.selectedLargeFileIDs.get().contains(file->id)},
          {static_cast<int>(Part::quickLook), layout.quickLook, 3},
          {static_cast<int>(Part::ignore), layout.ignore, 3},
          {static_cast<int>(Part::reveal), layout.reveal, 3},
          {static_cast<int>(Part::trash), layout.trash, 3}};
}

vorn::VornLanguage LargeFileRowDelegate::language() const { return viewModel_.language.get(); }

QSize LargeFileRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // The height is the same for all rows, 38 + 6 = 44, which setUniformItemSizes() in the panel
  // depends on.
  return {std::max(option.rect.width(), 400), static_cast<int>(rowHeight + rowSpacing)};
}

void LargeFileRowDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const LargeFileItem* file = model_.item(index.row());
  if (file == nullptr) {
    return;
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  const RowLayout layout = rowLayout(option.rect);
  // The view model's set of ids is what marks a row as selected; the list view's own selection
  // mode is off, so option.state would not tell.
  const bool selected = viewModel_.selectedLargeFileIDs.get().contains(file->id);
  if (selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(S::token(Tokens::surface2));
    painter.drawRoundedRect(layout.row, 9, 9);
  }
  paintCheckBox(painter, layout.checkBox, selected);
  // The icon: the theme's for the file's type once known, else a document.
  const QString path = qs(file->url);
  const QPixmap icon = FileIconCache::shared().iconToShow(path, iconSide);
  if (!icon.isNull()) {
    // The source rectangle is in the pixmap's own pixels, so an icon with more pixels than the
    // square is scaled down to fit it instead of being cropped.
    painter.drawPixmap(layout.icon, icon, QRectF(icon.rect()));
  } else {
    symbols().draw(painter, layout.icon.adjusted(3, 3, -3, -3), "doc.fill", S::token(Tokens::textMuted));
  }
  // Name over folder.
  const QFont nameFont = S::font(13, QFont::Medium);
  painter.setFont(nameFont);
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(layout.name, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(nameFont).elidedText(sorvik::displayText(file->name), Qt::ElideRight,
                                                      layout.name.width()));
  const QFont folderFont = S::font(S::caption2);
  painter.setFont(folderFont);
  painter.setPen(S::token(Tokens::textMuted));
  // A file of several names says so after its folder, whole where it can be.
  const QString names = rowNote(viewModel_, *file, language);
  const QFontMetricsF folderMetrics(folderFont);
  const QString namesText = names.isEmpty() ? QString() : QStringLiteral(" · ") + names;
  const double namesWidth = std::min(folderMetrics.horizontalAdvance(namesText), layout.folder.width() * 0.6);
  // Shortened in the middle, so that both the start of the path and the innermost folder stay
  // readable.
  const QString folderText = folderMetrics.elidedText(sorvik::displayText(P::containingFolder(file->url)),
                                                      Qt::ElideMiddle, layout.folder.width() - namesWidth);
  ListRowPainting::paintTextLine(
      painter, layout.folder, Qt::AlignVCenter | Qt::AlignLeft,
      folderText + folderMetrics.elidedText(namesText, Qt::ElideRight, namesWidth));
  // The age badge: a capsule as wide as its text, at the right of its slot.
  const P::AgeBadge badge = P::ageBadge(file->daysSinceModified(), language);
  const QFont badgeFont = S::mono(S::caption2);
  // The 16 is the padding of both ends together. Text 40 wide gives a capsule of 56, while text 70
  // wide would need 86 and is held to the slot's 76.
  const double badgeWidth = std::min(layout.age.width(), QFontMetricsF(badgeFont).horizontalAdvance(badge.text) + 16);
  const QRectF capsule(layout.age.right() - badgeWidth, layout.age.top(), badgeWidth, layout.age.height());
  painter.setPen(Qt::NoPen);
  painter.setBrush(S::token(Tokens::surface2));
  painter.drawPath(vorn::glassShape::capsule(capsule));
  painter.setFont(badgeFont);
  painter.setPen(S::token(badge.warning ? Tokens::warning : Tokens::textSecondary));
  painter.drawText(capsule, Qt::AlignCenter, badge.text);
  // The size.
  painter.setFont(S::mono(13, QFont::Bold));
  painter.setPen(S::accent());
  painter.drawText(layout.size, Qt::AlignVCenter | Qt::AlignRight,
                   qs(vorn::VornByteFormatter::format(file->effectiveSize(), language)));
}

std::optional<std::string> LargeFileRowDelegate::itemPath(const QModelIndex& index) const {
  const LargeFileItem* item = model_.item(index.row());
  return item != nullptr ? std::optional<std::string>(item->url) : std::nullopt;
}

// Returns false without acting for a row whose item is gone and for no part at all. Otherwise the
// result is that of queuing the action, which has not run yet when this returns.
bool LargeFileRowDelegate::activate(int row, Part part) {
  const LargeFileItem* file = model_.item(row);
  if (file == nullptr || part == Part::none) {
    return false;
  }
  // Copies: the action runs after the event, when the row may be gone.
  switch (part) {
    case Part::checkBox:
      return runAfterEvent([this, id = file->id] { toggleMember(viewModel_.selectedLargeFileIDs, id); });
    case Part::quickLook:
      return runAfterEvent([this, url = file->url] { viewModel_.previewWithQuickLook(url); });
    case Part::ignore:
      return runAfterEvent([this, url = file->url, name = file->name] { viewModel_.ignorePath(url, name); });
    case Part::reveal:
      return runAfterEvent([this, url = file->url] { viewModel_.revealInFinder(url); });
    case Part::trash:
      // The request is built in the capture, that is now, while the file and the scan's list can
      // still be read. The deferred part touches nothing but its own copies and the view model.
      return runAfterEvent([this, trash = P::rowTrashRequest(*file, viewModel_.language.get(), scannedLargeFiles(viewModel_))] {
        viewModel_.requestTrash(trash.urls, trash.estimatedBytes, trash.title);
      });
    case Part::none:
      break;
  }
  return false;
}

// ---- Panel ----

LargeFilesView::LargeFilesView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("largeFilesPanel"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = shellWidgets::column(this, 14);

  // ---- Header ----
  auto* headerBody = new QWidget;
  auto* header = shellWidgets::row(headerBody, 10);
  // The threshold chips wrap onto a second line in a narrow window rather
  // than squeeze the filter or the commands.
  auto* chips = new QWidget(headerBody);
  auto* chipRow = new vorn::VornFlowLayout(4, 4, chips);
  chipRow->setContentsMargins(0, 0, 0, 0);
  // chips_ and thresholdsMB are walked by one index, here and in readViewModel(), so they must
  // keep the same length.
  for (size_t index = 0; index < chips_.size(); ++index) {
    const int64_t megabytes = P::thresholdsMB[index];
    auto* chip = new vorn::VornGlassButton(P::chipLabel(megabytes), headerBody);
    chip->setLabelFont(S::font(S::caption, QFont::Medium));
    chip->setAccessibleName(chip->label());
    connect(chip, &QAbstractButton::clicked, this, [this, megabytes] { viewModel_.largeFileMinSizeMB.set(megabytes); });
    chipRow->addWidget(chip);
    chips_[index] = chip;
  }
  header->addWidget(chips);
  filter_ = new QLineEdit(headerBody);
  vorn::applyGlassInputField(*filter_, 8, 10, 6);
  filter_->setFont(S::font(S::callout));
  filter_->setMinimumWidth(120);
  filter_->setMaximumWidth(220);
  // textEdited is sent for the user's typing but not for setText(), so the text that
  // readViewModel() puts in the field does not come back as an edit.
  connect(filter_, &QLineEdit::textEdited, this,
          [this](const QString& text) { viewModel_.largeFileSearchText.set(text.toStdString()); });
  header->addWidget(filter_);
  header->addStretch(1);
  sort_ = new vorn::VornGlassButton("arrow.up.arrow.down", QString(), headerBody);
  sort_->setLabelFont(S::font(S::caption));
  connect(sort_, &QAbstractButton::clicked, this,
          [this] { viewModel_.largeFileSortOrder.set(P::flipped(viewModel_.largeFileSortOrder.get())); });
  header->addWidget(sort_);
  trash_ = new vorn::VornPrimaryButton(QString(), headerBody);
  trash_->setSymbolName("trash.fill");
  connect(trash_, &QAbstractButton::clicked, this, &LargeFilesView::requestSelectionTrash);
  header->addWidget(trash_);
  column->addWidget(new vorn::VornGlassCard(14, 14, headerBody));
  unreadable_ = new UnreadablePlacesNotice(this);
  column->addWidget(unreadable_);

  // ---- List or empty card ----
  content_ = new QStackedWidget(this);
  list_ = new QListView;
  model_ = new LargeFileListModel(viewModel_, this);
  // Made after the model, which it holds by reference, and parented to the list, which it repaints
  // when an icon arrives.
  delegate_ = new LargeFileRowDelegate(viewModel_, *model_, list_);
  list_->setModel(model_);
  delegate_->install(*list_);
  list_->setUniformItemSizes(true);
  // Selection is the set of ids in the view model, toggled by the check boxes. It therefore
  // outlives a reset of the model, which would clear a selection kept by Qt.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A bar that is there for short lists too keeps the row width, and with it the columns, from
  // shifting when the number of rows changes.
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  list_->viewport()->setAutoFillBackground(false);
  list_->setMouseTracking(true);
  listCard_ = new vorn::VornGlassCard(12, 16, list_);
  content_->addWidget(listCard_);

  auto* emptyBody = new QWidget;
  auto* emptyColumn = new QVBoxLayout(emptyBody);
  emptyColumn->setSpacing(12);
  emptyColumn->addStretch(1);
  auto* symbol = new QLabel(emptyBody);
  symbol->setPixmap(vorn::VornSymbolIcon::pixmap("externaldrive.fill.badge.exclamationmark", 40, S::accent(),
                                                 devicePixelRatioF()));
  emptyColumn->addWidget(symbol, 0, Qt::AlignHCenter);
  emptyTitle_ = fontLabel(S::font(S::title3, QFont::DemiBold), S::token(Tokens::textPrimary), emptyBody);
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyTitle_->setWordWrap(true);
  shellWidgets::addCentredLabel(*emptyColumn, emptyTitle_);
  chooseFolder_ = new vorn::VornPrimaryButton(QString(), emptyBody);
  chooseFolder_->setSymbolName("folder.badge.plus");
  connect(chooseFolder_, &QAbstractButton::clicked, this, [this] { viewModel_.pickFolderAndScan(); });
  emptyColumn->addWidget(chooseFolder_, 0, Qt::AlignHCenter);
  emptyColumn->addStretch(1);
  emptyCard_ = new vorn::VornGlassCard(36, 16, emptyBody);
  content_->addWidget(emptyCard_);
  column->addWidget(content_, 1);

  // Comes last because readViewModel() uses the widgets made above without null checks. Later
  // changes go through schedule(), while runNow() fills the texts and chooses the card before the
  // panel is first shown.
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
}

LargeFilesView::~LargeFilesView() = default;

void LargeFilesView::requestSelectionTrash() {
  // Worked out again at the click from the selection as it stands then, not from the totals shown
  // on the button. If no listed file is selected, there are no paths and nothing is asked for.
  const P::TrashRequest request =
      P::selectionTrashRequest(model_->listed(), viewModel_.selectedLargeFileIDs.get(), viewModel_.language.get(),
                               scannedLargeFiles(viewModel_));
  if (!request.urls.empty()) {
    viewModel_.requestTrash(request.urls, request.estimatedBytes, request.title);
  }
}

void LargeFilesView::refreshNow() { refresh_->runNow(); }

void LargeFilesView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const auto text = [language](std::string_view en, std::string_view tr) {
    return shellWidgets::localized(en, tr, language);
  };
  // Has to precede the totals and the row count below, which both read the model's rows.
  model_->refresh();

  for (size_t index = 0; index < chips_.size(); ++index) {
    chips_[index]->setActive(P::isChipActive(P::thresholdsMB[index], vm.largeFileMinSizeMB.get()));
  }
  const QString placeholder = text("Filter files...", "Dosya filtrele...");
  filter_->setPlaceholderText(placeholder);
  filter_->setAccessibleName(placeholder);
  const QString search = qs(vm.largeFileSearchText.get());
  // Setting the text puts the cursor at the end and clears the undo history, so while the user
  // types, when both texts already agree, the field is left alone.
  if (filter_->text() != search) {
    filter_->setText(search);
  }
  S::setButtonText(sort_, P::sortLabel(vm.largeFileSortOrder.get(), language));

  const LargeFileListModel::SelectedTotals selection = model_->selectedTotals(vm.selectedLargeFileIDs.get());
  S::setButtonText(trash_, P::trashButtonLabel(selection.count, selection.bytes, language));
  // Stays disabled while a move is under way, even with files selected, so a second one cannot be
  // started from this button.
  trash_->setEnabled(selection.count > 0 && !vm.isTrashing.get());

  unreadable_->setPlaces(vm.largeFileUnreadablePlaces(), language);
  const bool hasRows = model_->rowCount() > 0;
  content_->setCurrentWidget(hasRows ? listCard_ : emptyCard_);
  list_->setAccessibleName(text("Large & Forgotten Files", "Büyük ve Unutulmuş Dosyalar"));
  // The empty card's texts are brought up to date just when it is shown. A change of language
  // while rows are listed does not reach them, but the refresh that empties the list writes them
  // before the card is seen.
  if (!hasRows) {
    const P::EmptyCard empty = P::emptyCard(vm.diskScanResult.get().has_value(), vm.largeFileMinSizeMB.get(), language);
    emptyTitle_->setText(empty.title);
    chooseFolder_->setVisible(empty.showsChooseFolder);
    S::setButtonText(chooseFolder_, text("Choose Folder", "Klasör Seç"));
  }
}

}  // namespace sorvik

#include "moc_LargeFilesView.cpp"
