/*
 * Builds a fixed-size sheet where clusters are picked and scanned, and keeps it in step with a
 * view model. Data flows one way: clicks call the view model, its change signal schedules a
 * refresh, and readViewModel rewrites texts, button states and lists from the current values. The
 * list models keep only the ids they last announced and look clusters up in the view model's live
 * lists; the row delegate paints and handles clicks through that lookup. The sheet's own state is
 * the mode, so changing it refreshes directly.
 */
#include "SorvikApp/Views/Tools/ClusterPlannerSheetView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik {
namespace {

namespace S = PanelStyle;
namespace C = ClusterPlannerPresenter;
using Tokens = vorn::VornGlassTokens;
using shellWidgets::fontLabel;
using shellWidgets::qs;
using Mode = ClusterPlannerPresenter::ClusterPlannerMode;

// Unpacks a colour stored as 0xRRGGBB: 0x336699 gives red 51, green 102 and blue 153. Bits above
// the lowest 24 are ignored, so transparency comes from `opacity` alone.
QColor rowAccent(uint32_t hex, double opacity = 1) {
  QColor colour(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                static_cast<int>(hex & 0xFF));
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

// Qt's own selection is off because a row's selected state is the cluster's isSelected, which the
// delegate paints. Uniform item sizes let the view measure one row for all, which holds only while
// sizeHint returns the same height for each row. The scroll bar policy keeps the vertical bar
// shown whether or not the rows overflow, so the row width does not depend on their number.
QListView* makeClusterList(QWidget* parent) {
  auto* list = new QListView(parent);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setFrameShape(QFrame::NoFrame);
  list->setUniformItemSizes(true);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  list->viewport()->setAutoFillBackground(false);
  return list;
}

// One source for the label that rowLayout measures and paintRow draws, so the button is as wide as
// the text needs in either language.
QString scanNowText(vorn::VornLanguage language) { return qs(vorn::vornText("Scan Now", "Hemen Tara", language)); }

}  // namespace

// ---- Model ----

ClusterListModel::ClusterListModel(CleanWorkspaceViewModel& viewModel, bool smart, QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel), smart_(smart) {
  // Takes the first ids now, so a view attached afterwards finds the right row count without
  // waiting for a change.
  refresh();
}

// A reference to the view model's live list, not a copy: it may already differ from the ids the
// views were told about, which is why cluster() compares the two.
const std::vector<ScanCluster>& ClusterListModel::clusters() const {
  return smart_ ? viewModel_.smartClusters.get() : viewModel_.subfolderClusters.get();
}

// Counts the announced ids rather than the live list. A view must not see the row count move
// outside a model reset, and the live list can change before refresh() runs. Rows have no
// children, so a valid parent has none.
int ClusterListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shownIds_.size());
}

// Gives the cluster only when the live list still holds the announced id at that row. With a, b, c
// announced and a, c live, row 0 gives a, row 1 gives null because c is not b, and row 2 is past
// the end. Callers must handle null, and must not keep the pointer beyond a change of the list it
// points into.
const ScanCluster* ClusterListModel::cluster(int row) const {
  const std::vector<ScanCluster>& list = clusters();
  if (row < 0 || static_cast<size_t>(row) >= list.size() || static_cast<size_t>(row) >= shownIds_.size() ||
      list[static_cast<size_t>(row)].id != shownIds_[static_cast<size_t>(row)]) {
    return nullptr;
  }
  return &list[static_cast<size_t>(row)];
}

// The delegate paints from the cluster itself, so this text serves whoever asks the model, such as
// assistive technology: title and subtitle joined by a comma. A row whose cluster no longer
// matches gives an empty value.
QVariant ClusterListModel::data(const QModelIndex& index, int role) const {
  const ScanCluster* found = cluster(index.row());
  if (found == nullptr || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
    return {};
  }
  return qs(found->title) + QStringLiteral(", ") + qs(found->subtitle);
}

// Compares ids in order to choose between a light update and a reset. Equal ids mean the same
// rows, though their selection or texts may have changed, so the rows are only announced as
// changed and the view keeps its scroll position. An added, removed or reordered id resets the
// model.
void ClusterListModel::refresh() {
  std::vector<std::string> ids;
  for (const ScanCluster& found : clusters()) {
    ids.push_back(found.id);
  }
  if (ids == shownIds_) {
    // With no rows, rowCount() - 1 would be -1 and give an invalid index, so an empty list
    // announces nothing.
    if (!shownIds_.empty()) {
      Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }
    return;
  }
  // The ids are swapped between the begin and end calls: views are warned before rowCount()
  // changes and read the rows anew after it.
  beginResetModel();
  shownIds_ = std::move(ids);
  endResetModel();
}

// ---- Rows ----

ClusterRowDelegate::ClusterRowDelegate(CleanWorkspaceViewModel& viewModel, ClusterListModel& model, QObject* parent)
    // The row draws its check and its "Scan Now" in its own look.
    : RowActionDelegate({checkBox(select),
                         {.id = scanNow,
                          .look = Look::painted,
                          .englishLabel = "Scan Now",
                          .turkishLabel = "Hemen Tara"}},
                        parent),
      viewModel_(viewModel),
      model_(model) {}

vorn::VornLanguage ClusterRowDelegate::language() const { return viewModel_.language.get(); }

// Uses the same rowLayout as paintRow, so the areas that react are the ones drawn. The two areas
// overlap: selecting covers the whole row, with the scan button inside it. A row whose cluster no
// longer matches offers no target at all.
std::vector<RowActionDelegate::Target> ClusterRowDelegate::targets(const QRect& rowRect,
                                                                 const QModelIndex& index) const {
  const ScanCluster* cluster = model_.cluster(index.row());
  if (cluster == nullptr) {
    return {};
  }
  const RowLayout layout = rowLayout(rowRect, viewModel_.language.get());
  return {{.id = select, .rect = layout.row, .checked = cluster->isSelected, .wholeRow = true},
          {.id = scanNow, .rect = layout.scanNow}};
}

// The key is the cluster's id, not its row number, so it still names the same cluster after the
// list is reordered.
std::optional<std::string> ClusterRowDelegate::itemKey(const QModelIndex& index) const {
  const ScanCluster* cluster = model_.cluster(index.row());
  return cluster != nullptr ? std::optional<std::string>(cluster->id) : std::nullopt;
}

// The height includes the gap below the row, which rowLayout takes off again before anything is
// drawn. It depends on no cluster, as the list's uniform item sizes require.
QSize ClusterRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {std::max(option.rect.width(), 300), static_cast<int>(rowHeight + rowSpacing)};
}

// Fixed parts are placed from the left, the button from the right, and the texts get what remains.
// For a rect 400 wide starting at 0, the row ends at 396 and its content runs from 10 to 386; the
// check takes 10 to 26, the symbol 36 to 64, and the texts start at 74. A button 80 wide starts at
// 306, which leaves the texts 306 - 10 - 74 = 222.
ClusterRowDelegate::RowLayout ClusterRowDelegate::rowLayout(const QRect& rect, vorn::VornLanguage language) const {
  RowLayout layout;
  layout.row = QRectF(rect).adjusted(0, 0, -4, -rowSpacing);
  const QRectF inner = layout.row.adjusted(10, 8, -10, -8);
  const double middle = inner.center().y();
  layout.check = QRectF(inner.left(), middle - 8, 16, 16);
  layout.symbol = QRectF(layout.check.right() + 10, middle - 14, 28, 28);
  // paintRow must draw the label in this same font, or the measured width no longer fits the text.
  // The extra 22 leaves 11 on each side of the centred label.
  const QFont buttonFont = S::font(S::caption2, QFont::DemiBold);
  const double buttonWidth = QFontMetricsF(buttonFont).horizontalAdvance(scanNowText(language)) + 22;
  layout.scanNow = QRectF(inner.right() - buttonWidth, middle - 12, buttonWidth, 24);
  const double left = layout.symbol.right() + 10;
  // In a very narrow row the button would start left of the texts; the width then stops at zero
  // instead of going negative.
  const double width = std::max(0.0, layout.scanNow.left() - 10 - left);
  layout.title = QRectF(left, inner.top(), width, 17);
  layout.subtitle = QRectF(left, inner.top() + 18, width, 14);
  return layout;
}

// A row whose cluster no longer matches is left unpainted rather than drawn with another cluster's
// data; the next refresh of the model brings the rows back in line.
void ClusterRowDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const ScanCluster* cluster = model_.cluster(index.row());
  if (cluster == nullptr) {
    return;
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  const RowLayout layout = rowLayout(option.rect, language);
  const QColor accent = rowAccent(cluster->accentHex);
  // Selection shows in the fill and the border as well as in the check: a selected row gets the
  // stronger surface and its own accent at 0.6 opacity.
  vorn::glassShape::fillAndStrokeInside(
      painter, layout.row, 10, S::token(cluster->isSelected ? Tokens::surface3 : Tokens::surface1),
      cluster->isSelected ? rowAccent(cluster->accentHex, 0.6) : S::token(Tokens::borderSubtle));
  // The check: a filled square with a tick in the sheet accent, else an empty square.
  const QRectF box = layout.check.adjusted(1, 1, -1, -1);
  if (cluster->isSelected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(S::accent());
    painter.drawRoundedRect(box, 3, 3);
    symbols().draw(painter, box, "checkmark", QColor(0, 0, 0, 220));
  } else {
    painter.setPen(QPen(S::token(Tokens::textMuted), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 3, 3);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(rowAccent(cluster->accentHex, 0.16));
  painter.drawRoundedRect(layout.symbol, 8, 8);
  // The symbol sits inside its tinted 28 by 28 tile with 7 taken off each side, which leaves 14 by
  // 14.
  symbols().draw(painter, layout.symbol.adjusted(7, 7, -7, -7), cluster->symbolName, accent);
  const QFont titleFont = S::font(13, QFont::DemiBold);
  painter.setFont(titleFont);
  painter.setPen(Qt::white);
  // Shortened with the metrics of the font just set, so that a long title ends in an ellipsis
  // before the scan button instead of running beneath it.
  painter.drawText(layout.title, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(titleFont).elidedText(qs(cluster->title), Qt::ElideRight, layout.title.width()));
  const QFont subtitleFont = S::font(S::caption2);
  painter.setFont(subtitleFont);
  painter.setPen(S::token(Tokens::textSecondary));
  ListRowPainting::paintTextLine(
      painter, layout.subtitle, Qt::AlignVCenter | Qt::AlignLeft,
      QFontMetricsF(subtitleFont).elidedText(qs(cluster->subtitle), Qt::ElideRight, layout.subtitle.width()));
  // "Scan Now" drawn as the glass button draws itself.
  vorn::glassShape::fillAndStrokeInside(painter, layout.scanNow, vorn::VornGlassButton::cornerRadius,
                                        S::token(Tokens::surface2), S::token(Tokens::borderSubtle));
  painter.setFont(S::font(S::caption2, QFont::DemiBold));
  painter.setPen(S::token(Tokens::textPrimary));
  painter.drawText(layout.scanNow, Qt::AlignCenter, scanNowText(language));
}

// Carries out a click on a row: the scan button scans that cluster alone, anywhere else flips its
// selection. Returns false when the row no longer matches its cluster, so a click on an outdated
// row changes nothing; otherwise returns what runAfterEvent gives.
bool ClusterRowDelegate::activate(int row, bool onScanNow) {
  const ScanCluster* cluster = model_.cluster(row);
  if (cluster == nullptr) {
    return false;
  }
  // The action must not depend on the pointer or the row number: both refer to a list that may
  // have changed by the time the action runs. It therefore captures a copy of the cluster, or just
  // its id.
  const ScanCluster copy = *cluster;
  const bool smart = model_.isSmart();
  std::function<void()> action;
  if (onScanNow) {
    action = [this, copy, smart] {
      // The parent folder is read when the action runs, not when the row was clicked. For a smart
      // row rowScan ignores it and uses the cluster's first folder.
      const C::ScanArguments scan = C::rowScan(copy, smart, viewModel_.clusterParentURL.get());
      viewModel_.scanClusters(scan.clusters, scan.root, scan.sequential);
    };
  } else if (smart) {
    action = [this, id = copy.id] { viewModel_.toggleSmartClusterSelection(id); };
  } else {
    action = [this, id = copy.id] { viewModel_.toggleSubfolderClusterSelection(id); };
  }
  return runAfterEvent(std::move(action));
}

// ---- Sheet ----

ClusterPlannerSheetView::ClusterPlannerSheetView(CleanWorkspaceViewModel& viewModel, std::function<void()> close,
                                                 QWidget* parent)
    : QWidget(parent),
      viewModel_(viewModel),
      closeSheet_(std::move(close)),
      mode_(C::modeOnAppearance(!viewModel.subfolderClusters.get().empty(), viewModel.clusterParentURL.get().has_value())) {
  setObjectName(QStringLiteral("clusterPlanner"));
  setFixedSize(fixedSize);
  // Kept out of the column layout because it lies behind everything; resizeEvent gives it its
  // size.
  ground_ = new vorn::VornGroundBackground(vorn::VornProductPalette::deepEmerald, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);

  // ---- Header ----
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* badge = new QLabel(this);
  badge->setFixedSize(38, 38);
  badge->setAlignment(Qt::AlignCenter);
  {
    // A style sheet takes the colour as text, so the accent is written out channel by channel with
    // its opacity lowered to 0.16.
    QColor fill = S::accent();
    fill.setAlphaF(0.16F);
    badge->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4); border-radius: 10px;")
                             .arg(fill.red())
                             .arg(fill.green())
                             .arg(fill.blue())
                             .arg(fill.alphaF()));
  }
  badge->setPixmap(vorn::VornSymbolIcon::pixmap("square.stack.3d.up.fill", 22, S::accent(), devicePixelRatioF()));
  header->addWidget(badge);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  title_ = fontLabel(S::font(16, QFont::Bold), Qt::white, this);
  subtitle_ = fontLabel(S::font(S::caption), S::token(Tokens::textSecondary), this);
  subtitle_->setWordWrap(true);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  header->addLayout(titles, 1);
  close_ = new vorn::VornGlassButton("xmark.circle.fill", QString(), this);
  connect(close_, &QAbstractButton::clicked, this, [this] {
    // The view model's flag is cleared before the callback, so whoever closes the sheet already
    // finds it marked as not shown. The callback is tested first because calling an empty
    // std::function throws.
    viewModel_.showClusterPlannerSheet.set(false);
    if (closeSheet_) {
      closeSheet_();
    }
  });
  header->addWidget(close_);
  column->addLayout(header);

  // ---- Mode switcher ----
  auto* modes = new QHBoxLayout;
  modes->setSpacing(8);
  smartMode_ = new vorn::VornGlassButton("sparkles", QString(), this);
  splitMode_ = new vorn::VornGlassButton("square.grid.2x2.fill", QString(), this);
  // Both buttons expand with the same stretch, so the two modes share the width of the row.
  for (vorn::VornGlassButton* button : {smartMode_, splitMode_}) {
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    modes->addWidget(button, 1);
  }
  connect(smartMode_, &QAbstractButton::clicked, this, [this] { setMode(Mode::smart); });
  connect(splitMode_, &QAbstractButton::clicked, this, [this] { setMode(Mode::subfolderSplit); });
  column->addLayout(modes);

  // ---- Sections ----
  sections_ = new QStackedWidget(this);
  smartSection_ = new QWidget;
  auto* smartColumn = shellWidgets::column(smartSection_, 10);
  auto* smartHeader = new QHBoxLayout;
  smartHeading_ = fontLabel(S::font(13, QFont::DemiBold), Qt::white, smartSection_);
  smartHeader->addWidget(smartHeading_);
  smartHeader->addStretch(1);
  selectAll_ = new vorn::VornGlassButton(QString(), smartSection_);
  clear_ = new vorn::VornGlassButton(QString(), smartSection_);
  // These buttons only tell the view model; the checks, the summary and the footer follow when its
  // change signal brings a refresh.
  connect(selectAll_, &QAbstractButton::clicked, this, [this] { viewModel_.setAllSmartClustersSelected(true); });
  connect(clear_, &QAbstractButton::clicked, this, [this] { viewModel_.setAllSmartClustersSelected(false); });
  smartHeader->addWidget(selectAll_);
  smartHeader->addWidget(clear_);
  smartColumn->addLayout(smartHeader);
  smartList_ = makeClusterList(smartSection_);
  smartModel_ = new ClusterListModel(viewModel_, true, this);
  // The delegate looks clusters up by row number in the model it is given, so it must be the very
  // model the list shows. With the other model, rows would paint and scan the wrong clusters.
  smartDelegate_ = new ClusterRowDelegate(viewModel_, *smartModel_, smartList_);
  smartList_->setModel(smartModel_);
  smartDelegate_->install(*smartList_);
  smartColumn->addWidget(smartList_, 1);
  // Added first, hence page 0: readViewModel switches pages by number, so the smart section must
  // stay ahead of the split section.
  sections_->addWidget(new vorn::VornGlassCard(14, 14, smartSection_));

  splitSection_ = new QWidget;
  auto* splitColumn = shellWidgets::column(splitSection_, 10);
  auto* parentRow = new QHBoxLayout;
  parentRow->setSpacing(10);
  auto* parentTexts = new QVBoxLayout;
  parentTexts->setSpacing(2);
  parentName_ = fontLabel(S::font(13, QFont::DemiBold), Qt::white, splitSection_);
  parentPath_ = fontLabel(S::mono(S::caption2), S::token(Tokens::textSecondary), splitSection_);
  // A label normally asks for at least the width of its text, so a long path would push the folder
  // button aside or squeeze it. A minimum of 1 lets the label shrink; readViewModel shortens the
  // text to suit.
  parentPath_->setMinimumWidth(1);
  parentTexts->addWidget(parentName_);
  parentTexts->addWidget(parentPath_);
  parentRow->addLayout(parentTexts, 1);
  chooseFolder_ = new vorn::VornGlassButton("folder.badge.plus", QString(), splitSection_);
  connect(chooseFolder_, &QAbstractButton::clicked, this, [this] { viewModel_.pickFolderForClusterSplit(); });
  parentRow->addWidget(chooseFolder_);
  splitColumn->addLayout(parentRow);
  // The batch sizes and the All and None buttons are children of this one widget, so hiding it
  // while no parent folder is chosen hides them together.
  batchRow_ = new QWidget(splitSection_);
  auto* batches = shellWidgets::row(batchRow_, 8);
  batchLabel_ = fontLabel(S::font(S::caption), S::token(Tokens::textSecondary), batchRow_);
  batches->addWidget(batchLabel_);
  // Buttons and batchSizeOptions are paired by index here and again in readViewModel, so there
  // must not be more buttons than options. The size is captured by value because the loop variable
  // is gone when a click arrives.
  for (size_t index = 0; index < batchButtons_.size(); ++index) {
    const int64_t size = C::batchSizeOptions[index];
    auto* button = new vorn::VornGlassButton(QString::number(size), batchRow_);
    button->setAccessibleName(QString::number(size));
    connect(button, &QAbstractButton::clicked, this, [this, size] { viewModel_.updateClusterBatchSize(size); });
    batches->addWidget(button);
    batchButtons_[index] = button;
  }
  batches->addStretch(1);
  all_ = new vorn::VornGlassButton(QString(), batchRow_);
  none_ = new vorn::VornGlassButton(QString(), batchRow_);
  connect(all_, &QAbstractButton::clicked, this, [this] { viewModel_.setAllSubfolderClustersSelected(true); });
  connect(none_, &QAbstractButton::clicked, this, [this] { viewModel_.setAllSubfolderClustersSelected(false); });
  batches->addWidget(all_);
  batches->addWidget(none_);
  splitColumn->addWidget(batchRow_);
  splitContent_ = new QStackedWidget(splitSection_);
  emptyState_ = new QWidget;
  auto* emptyColumn = new QVBoxLayout(emptyState_);
  emptyColumn->setSpacing(10);
  emptyColumn->addStretch(1);
  auto* folderSymbol = new QLabel(emptyState_);
  folderSymbol->setPixmap(vorn::VornSymbolIcon::pixmap("folder", 32, S::token(Tokens::textMuted), devicePixelRatioF()));
  emptyColumn->addWidget(folderSymbol, 0, Qt::AlignHCenter);
  emptyText_ = fontLabel(S::font(S::callout), S::token(Tokens::textSecondary), emptyState_);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  // The whole width, its lines centred: a wrapped label aligned in its
  // column is given its hint's width and one line's height, and is cut.
  emptyColumn->addWidget(emptyText_);
  emptyColumn->addStretch(1);
  // Unlike the pages of `sections_`, these two are switched by widget, so the order in which they
  // are added does not matter.
  splitContent_->addWidget(emptyState_);
  subfolderList_ = makeClusterList(splitSection_);
  subfolderModel_ = new ClusterListModel(viewModel_, false, this);
  subfolderDelegate_ = new ClusterRowDelegate(viewModel_, *subfolderModel_, subfolderList_);
  subfolderList_->setModel(subfolderModel_);
  subfolderDelegate_->install(*subfolderList_);
  splitContent_->addWidget(subfolderList_);
  splitColumn->addWidget(splitContent_, 1);
  sections_->addWidget(new vorn::VornGlassCard(14, 14, splitSection_));
  column->addWidget(sections_, 1);

  // ---- Speed and module options ----
  auto* optionsBody = new QWidget;
  auto* optionsColumn = shellWidgets::column(optionsBody, 8);
  auto* optionsHeader = new QHBoxLayout;
  optionsHeader->setSpacing(6);
  auto* bolt = new QLabel(optionsBody);
  bolt->setPixmap(vorn::VornSymbolIcon::pixmap("bolt.fill", 11, S::accent(), devicePixelRatioF()));
  optionsHeader->addWidget(bolt);
  optionsHeading_ = fontLabel(S::font(S::caption, QFont::Bold), Qt::white, optionsBody);
  optionsHeader->addWidget(optionsHeading_);
  optionsHeader->addStretch(1);
  optionsColumn->addLayout(optionsHeader);
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(8);
  grid->setHorizontalSpacing(10);
  // The index ties each box to its option: the same order is used for the fields below and for the
  // labels and values in readViewModel, and all of them must change together. Two boxes go in a
  // row: index 2 lands in row 1, column 0. The last one, for external tool caches, is drawn in the
  // secondary text colour.
  for (size_t index = 0; index < switches_.size(); ++index) {
    auto* box = new QCheckBox(optionsBody);
    box->setFont(S::font(S::caption));
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, S::token(index == 3 ? Tokens::textSecondary : Tokens::textPrimary));
    box->setPalette(palette);
    connect(box, &QCheckBox::toggled, this, [this, index](bool on) {
      // Works on a copy so that one field changes and the whole set is handed back in one go; the
      // pointers refer to that copy.
      ScanModuleOptions options = viewModel_.scanOptions.get();
      bool* fields[] = {&options.compactBuildFolders, &options.includeDuplicatesInBackground, &options.includeVadUdara,
                        &options.includeExternalSystemCaches};
      // Qt emits toggled for setChecked as well as for clicks. When readViewModel sets a box, the
      // option already has that value, so nothing is written back and the refresh does not trigger
      // another.
      if (*fields[index] != on) {
        *fields[index] = on;
        viewModel_.scanOptions.set(options);
      }
    });
    grid->addWidget(box, static_cast<int>(index / 2), static_cast<int>(index % 2));
    switches_[index] = box;
  }
  optionsColumn->addLayout(grid);
  column->addWidget(new vorn::VornGlassCard(12, 12, optionsBody));

  // ---- Footer ----
  auto* footer = new QHBoxLayout;
  footer->setSpacing(10);
  auto* footerTexts = new QVBoxLayout;
  footerTexts->setSpacing(2);
  summary_ = fontLabel(S::font(S::caption, QFont::DemiBold), Qt::white, this);
  note_ = fontLabel(S::font(S::caption2), S::token(Tokens::textSecondary), this);
  // Beside both scan buttons (once Cluster-by-Cluster shows) the note has
  // room for half of itself: it goes on in a second line.
  note_->setWordWrap(true);
  footerTexts->addWidget(summary_);
  footerTexts->addWidget(note_);
  footer->addLayout(footerTexts, 1);
  sequential_ = new vorn::VornGlassButton("list.bullet.indent", QString(), this);
  parallel_ = new vorn::VornPrimaryButton(QString(), this);
  parallel_->setSymbolName("bolt.fill");
  connect(sequential_, &QAbstractButton::clicked, this, [this] { scanSelection(true); });
  connect(parallel_, &QAbstractButton::clicked, this, [this] { scanSelection(false); });
  footer->addWidget(sequential_);
  footer->addWidget(parallel_);
  column->addLayout(footer);

  // Must come after every widget, model and button above has been made, because runNow leads to
  // readViewModel, which touches all of them. That first run also supplies the texts, since most
  // labels and buttons were created empty.
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
}

ClusterPlannerSheetView::~ClusterPlannerSheetView() = default;

// No layout manages the background, so it is fitted to the sheet here and then put below its
// siblings, where it cannot cover the controls.
void ClusterPlannerSheetView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ground_->setGeometry(rect());
  ground_->lower();
}

// The mode belongs to the sheet, not to the view model, so no change signal follows and the
// refresh is asked for here. Besides the page shown, it changes the summary and the footer, which
// count only the current mode's list.
void ClusterPlannerSheetView::setMode(Mode mode) {
  mode_ = mode;
  refreshNow();
}

// Gathers the selection afresh from the live lists at the time of the click, through the same
// helper that readViewModel counts with. Clusters selected in the other mode keep their checks but
// are not scanned.
void ClusterPlannerSheetView::scanSelection(bool sequential) {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const C::ScanArguments scan =
      C::footerScan(mode_, C::selectedActiveClusters(mode_, vm.smartClusters.get(), vm.subfolderClusters.get()),
                    vm.clusterParentURL.get(), vm.smartClustersRoot(), sequential);
  viewModel_.scanClusters(scan.clusters, scan.root, scan.sequential);
}

void ClusterPlannerSheetView::refreshNow() { refresh_->runNow(); }

// Rewrites the whole sheet from the view model's current values and the mode. It can run any
// number of times: it keeps nothing from the run before, and it changes no view model value
// itself. The texts are set here as well, so a change of language needs no separate path.
void ClusterPlannerSheetView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const auto text = [language](std::string_view en, std::string_view tr) {
    return shellWidgets::localized(en, tr, language);
  };
  // Both lists are refreshed whichever page is showing, so switching modes never reveals outdated
  // rows. They go first, because until then rows that no longer match the live lists give no
  // cluster.
  smartModel_->refresh();
  subfolderModel_->refresh();
  const QString title = text("Scan Clusters & Turbo Options", "Tarama Kümeleri ve Turbo Seçenekler");
  setWindowTitle(title);
  title_->setText(title);
  subtitle_->setText(text("Split huge workspaces into fast selectable clusters or launch 1-click Smart Clusters.",
                          "Büyük çalışma alanlarını hızlı seçilebilir kümelere bölün veya tek tıkla Akıllı Kümeleri "
                          "tarayın."));
  close_->setAccessibleName(text("Close", "Kapat"));
  S::setButtonText(smartMode_, text("Smart System Clusters", "Akıllı Sistem Kümeleri"));
  S::setButtonText(splitMode_, text("Split Folder into Clusters", "Klasörü Alt Kümelere Böl"));
  smartMode_->setActive(mode_ == Mode::smart);
  splitMode_->setActive(mode_ == Mode::subfolderSplit);
  sections_->setCurrentIndex(mode_ == Mode::smart ? 0 : 1);

  smartHeading_->setText(text("Instant Home Targets", "Hazır Ev Klasörü Hedefleri"));
  S::setButtonText(selectAll_, text("Select All", "Tümünü Seç"));
  S::setButtonText(clear_, text("Clear", "Temizle"));
  smartList_->setAccessibleName(text("Smart System Clusters", "Akıllı Sistem Kümeleri"));

  const std::optional<std::string>& parent = vm.clusterParentURL.get();
  const C::ParentRow row = C::parentRow(parent, language);
  parentName_->setText(row.name);
  // The label may not have its final width yet when this first runs, so at least 200 is assumed.
  // Cutting the middle keeps both the start of the path and the folder's own name in sight; the
  // tooltip holds the full path.
  parentPath_->setText(parentPath_->fontMetrics().elidedText(row.path, Qt::ElideMiddle, std::max(200, parentPath_->width())));
  parentPath_->setToolTip(row.path);
  S::setButtonText(chooseFolder_, text("Choose Folder…", "Klasör Seç…"));
  batchRow_->setVisible(parent.has_value());
  batchLabel_->setText(text("Folders / cluster:", "Küme boyutu:"));
  for (size_t index = 0; index < batchButtons_.size(); ++index) {
    // A stored size that is not among the options, such as 12, leaves all four buttons inactive.
    batchButtons_[index]->setActive(C::isBatchActive(C::batchSizeOptions[index], vm.clusterFoldersPerBatch.get()));
  }
  // Decides three things together: whether All and None are offered, and whether the list or the
  // empty page is shown. The empty page then tells a folder without visible subfolders apart from
  // no folder chosen.
  const bool hasSubfolders = !vm.subfolderClusters.get().empty();
  all_->setVisible(hasSubfolders);
  none_->setVisible(hasSubfolders);
  S::setButtonText(all_, text("All", "Tümü"));
  S::setButtonText(none_, text("None", "Hiçbiri"));
  splitContent_->setCurrentWidget(hasSubfolders ? static_cast<QWidget*>(subfolderList_) : emptyState_);
  emptyText_->setText(C::emptySplitText(parent.has_value(), language));
  subfolderList_->setAccessibleName(text("Split Folder into Clusters", "Klasörü Alt Kümelere Böl"));

  optionsHeading_->setText(text("Speed & Module Options", "Hız ve Modül Seçenekleri"));
  const ScanModuleOptions& options = vm.scanOptions.get();
  // Labels and values follow the order of the field pointers in the constructor's toggle handler;
  // a swap in one place alone would put a label on another option's switch.
  const QString labels[] = {text("Turbo build-folder mode (node_modules/.git)", "Turbo derleme modu (node_modules/.git)"),
                            text("SHA-256 duplicates in background", "SHA-256 kopyalar (arka planda)"),
                            text("Extract VadUdara caches", "VadUdara önbelleklerini çıkar"),
                            // Every tool cache the sweep knows, pip's as much as npm's.
                            text("Include tool caches (npm, pnpm, pip, Cargo…)",
                                 "Araç önbellekleri dahil (npm, pnpm, pip, Cargo…)")};
  const bool values[] = {options.compactBuildFolders, options.includeDuplicatesInBackground, options.includeVadUdara,
                         options.includeExternalSystemCaches};
  for (size_t index = 0; index < switches_.size(); ++index) {
    switches_[index]->setText(labels[index]);
    switches_[index]->setAccessibleName(labels[index]);
    if (switches_[index]->isChecked() != values[index]) {
      switches_[index]->setChecked(values[index]);
    }
  }

  // The same selection a footer button would scan, so the summary and the enabled states describe
  // what a click will do.
  const std::vector<ScanCluster> selected =
      C::selectedActiveClusters(mode_, vm.smartClusters.get(), vm.subfolderClusters.get());
  summary_->setText(C::selectionSummary(selected, language));
  note_->setText(text("Disk Map opens immediately; SHA-256 continues non-blocking.",
                      "Disk Haritası anında açılır; SHA-256 arayüzü kilitlemeden devam eder."));
  const C::Footer footer = C::footer(selected.size(), vm.isScanning.get());
  // With three clusters selected during a scan the sequential button stays in place but cannot be
  // pressed; with fewer than two it disappears, and the note beside it gains the room.
  sequential_->setVisible(footer.showsSequential);
  sequential_->setEnabled(footer.sequentialEnabled);
  parallel_->setEnabled(footer.parallelEnabled);
  S::setButtonText(sequential_, text("Scan Cluster-by-Cluster", "Küme Küme Sırayla Tara"));
  S::setButtonText(parallel_, text("Scan Selected Clusters", "Seçili Kümeleri Tara"));
}

}  // namespace sorvik

#include "moc_ClusterPlannerSheetView.cpp"
