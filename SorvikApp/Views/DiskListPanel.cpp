/*
 * Builds the panel's widgets once and afterwards only rewrites their contents from the view model.
 * The view model's change signal goes to the ViewRefresh, which runs readViewModel; that fills
 * labels, buttons and rows in one pass. Input goes the other way: buttons, row activation and row
 * selection call or set the view model and leave the widgets alone, so what they change shows up
 * through the next refresh. Rows carry only a path and a folder flag, and the path ties them back
 * to the nodes of the folder on display.
 */
#include "SorvikApp/Views/DiskListPanel.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/ShellWidgets.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace sorvik {
namespace {

using shellWidgets::color;
using shellWidgets::qs;
using vorn::VornGlassTokens;

// The rows shown of the folder on display, largest first.
constexpr size_t shownRows = 200;
// Both roles are stored on column 0, so a row can be read back without knowing which column was
// clicked.
constexpr int pathRole = Qt::UserRole;
constexpr int folderRole = Qt::UserRole + 1;

QString bytes(int64_t count) { return qs(vorn::VornByteFormatter::format(count)); }
// Paths travel as their bytes, so a name that is not UTF-8 is still found.
QByteArray rawPath(std::string_view path) { return {path.data(), static_cast<qsizetype>(path.size())}; }
// A row without stored data gives an empty string, since an invalid QVariant turns into an empty
// QByteArray.
std::string rawPath(const QTreeWidgetItem& item) { return item.data(0, pathRole).toByteArray().toStdString(); }

// Sets the label and the accessible name together, so a screen reader hears what is drawn. The
// comparison leaves a button alone when a refresh brings the same text.
void setButtonText(vorn::VornGlassButton& button, const QString& text) {
  if (button.label() != text) {
    button.setLabel(text);
    button.setAccessibleName(text);
  }
}

}  // namespace

// Makes every widget first, then arranges them, then connects them, and reads the view model last.
DiskListPanel::DiskListPanel(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("diskListPanel"));
  setAttribute(Qt::WA_TranslucentBackground);
  title_ = shellWidgets::textLabel(20, QFont::Bold, Qt::white);
  totals_ = shellWidgets::textLabel(13, QFont::DemiBold, color(VornGlassTokens::textPrimary));
  totals_->setWordWrap(true);
  totals_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  location_ = shellWidgets::textLabel(12, QFont::Normal, color(VornGlassTokens::textSecondary));
  location_->setWordWrap(true);
  items_ = new QTreeWidget;
  items_->setObjectName(QStringLiteral("scanItems"));
  // The list is flat, so no space is kept for expand marks.
  items_->setRootIsDecorated(false);
  // All rows have one height, which lets Qt measure a single row instead of each one.
  items_->setUniformRowHeights(true);
  items_->setColumnCount(3);
  // With this left on, the Files column would take the spare width; off, the Name column stretches
  // and the two number columns stay as wide as their contents.
  items_->header()->setStretchLastSection(false);
  items_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  items_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  items_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  choose_ = new vorn::VornGlassButton("folder", QString());
  scan_ = new vorn::VornGlassButton("arrow.clockwise", QString());
  up_ = new vorn::VornGlassButton(QString());

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(title_);
  buttons->addStretch(1);
  buttons->addWidget(choose_);
  buttons->addWidget(scan_);
  auto* place = new QHBoxLayout;
  place->addWidget(location_, 1);
  place->addWidget(up_);
  // The two row layouts are filled before they have a parent widget; adding them to this widget's
  // layout makes their labels and buttons its children.
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(10);
  layout->addLayout(buttons);
  layout->addWidget(totals_);
  layout->addLayout(place);
  layout->addWidget(items_, 1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new vorn::VornGlassCard(16, 16, content));

  connect(choose_, &QAbstractButton::clicked, this, [this] { viewModel_.pickFolderAndScan(); });
  connect(scan_, &QAbstractButton::clicked, this, [this] { viewModel_.scanActiveTab(); });
  connect(up_, &QAbstractButton::clicked, this, [this] { viewModel_.drillUp(); });
  connect(items_, &QTreeWidget::itemActivated, this, &DiskListPanel::rowActivated);
  connect(items_, &QTreeWidget::currentItemChanged, this, &DiskListPanel::rowSelected);
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // Fills the panel before it is first shown. It has to follow the creation of all the widgets,
  // because readViewModel uses them without null checks.
  refresh_->runNow();
}

void DiskListPanel::refresh() { refresh_->runNow(); }

// Texts and button states are renewed on each call, so a language change reaches them; the rows
// are rebuilt only past the key check further down.
void DiskListPanel::readViewModel() {
  CleanWorkspaceViewModel& vm = viewModel_;
  const auto t = [&vm](std::string_view en, std::string_view tr) { return qs(vm.t(en, tr)); };
  shellWidgets::setTextIfChanged(*title_, qs(title(CleanModuleTab::diskMap, vm.language.get())));
  // The list is what the panel shows: a screen reader names it by the panel.
  if (items_->accessibleName() != title_->text()) {
    items_->setAccessibleName(title_->text());
  }
  setButtonText(*choose_, t("Choose Folder…", "Klasör Seç…"));
  setButtonText(*scan_, t("Scan", "Tara"));
  setButtonText(*up_, t("Up", "Yukarı"));
  items_->setHeaderLabels({t("Name", "Ad"), t("Size", "Boyut"), t("Files", "Dosya")});
  // Neither button can start a second scan while one is running.
  const bool scanning = vm.isScanning.get();
  choose_->setEnabled(!scanning);
  scan_->setEnabled(!scanning);

  const std::optional<DiskScanResult>& result = vm.diskScanResult.get();
  if (!result) {
    items_->clear();
    // Forgetting the key matters as much as clearing the rows: if the same key came back later,
    // the check below would take the emptied list for up to date.
    shownKey_.clear();
    totals_->setText(vm.selectedFolderURL.get()
                         ? t("No scan yet.", "Henüz tarama yok.")
                         : t("No folder chosen yet: choose one, or drop it on this window.",
                             "Henüz klasör seçilmedi: birini seçin ya da bu pencereye bırakın."));
    location_->clear();
    up_->setEnabled(false);
    return;
  }
  const DiskNode& root = result->root;
  // The arg call with several strings replaces all the places in one pass, so a path that itself
  // contains "%2" is left as it is. The numbered places also let the Turkish text put the file
  // count before the size.
  totals_->setText(t("Last scan: %1 — %2 in %3 files; %4 large files; %5 duplicate groups; %6 s",
                     "Son tarama: %1 — %3 dosyada %2; %4 büyük dosya; %5 kopya grubu; %6 sn")
                       .arg(qs(root.path()), bytes(root.effectiveSize()), QString::number(root.fileCount()),
                            QString::number(result->largeFiles.size()),
                            QString::number(vm.duplicateGroups.get().size()),
                            QString::number(result->durationSeconds, 'f', 2)));
  const std::optional<DiskNode> shown = vm.activeDiskNode();
  // The rows are made again only when the folder shown or its content
  // changed, not on every change of the workspace.
  const QByteArray key = shown ? rawPath(shown->path()) + '\0' + QByteArray::number(shown->effectiveSize()) + '\0' +
                                     QByteArray::number(shown->fileCount()) + '\0' +
                                     QByteArray::number(result->durationSeconds)
                               : QByteArray();
  // Location and Up are set before the early return, so they are right even when the rows stay. Up
  // is off at the scan's root, which has no parent within the result.
  location_->setText(shown ? qs(shown->path()) : QString());
  up_->setEnabled(shown && shown->path() != root.path());
  if (!shown || key == shownKey_) {
    return;
  }
  shownKey_ = key;
  // Kept as a path because clear() deletes the items, and a pointer to the current one would
  // dangle.
  const std::string selected = items_->currentItem() != nullptr ? rawPath(*items_->currentItem()) : std::string();
  // Without the blocker, clearing the list and restoring the current row would run rowSelected and
  // write to the view model in the middle of its own refresh.
  const QSignalBlocker quiet(items_);
  items_->clear();
  std::vector<DiskNode> children = shown->children().toVector();
  // Sorting comes before the cut, so with 250 children the 50 smallest are dropped. Children of
  // equal size keep their order.
  std::stable_sort(children.begin(), children.end(),
                   [](const DiskNode& a, const DiskNode& b) { return a.effectiveSize() > b.effectiveSize(); });
  if (children.size() > shownRows) {
    children.erase(children.begin() + shownRows, children.end());
  }
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
  for (const DiskNode& child : children) {
    auto* item = new QTreeWidgetItem(items_, {qs(child.name()), bytes(child.effectiveSize()),
                                              QString::number(child.fileCount())});
    item->setIcon(0, child.isDirectory() ? folderIcon : fileIcon);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, pathRole, rawPath(child.path()));
    item->setData(0, folderRole, child.isDirectory());
    // In another folder no path matches, and the list starts without a current row.
    if (child.path() == selected) {
      items_->setCurrentItem(item);
    }
  }
}

// Only folder rows act; activating a file row does nothing.
void DiskListPanel::rowActivated(QTreeWidgetItem* item) {
  if (item == nullptr || !item->data(0, folderRole).toBool()) {
    return;
  }
  const std::optional<DiskNode> shown = viewModel_.activeDiskNode();
  if (!shown) {
    return;
  }
  // The node is looked up by path in the folder shown now, so a row whose path is not found there
  // is ignored.
  if (const std::optional<DiskNode> node = shown->node(rawPath(*item))) {
    viewModel_.drillInto(*node);
  }
}

// Losing the current row leaves the last selection in the view model as it is.
void DiskListPanel::rowSelected() {
  QTreeWidgetItem* item = items_->currentItem();
  if (item == nullptr) {
    return;
  }
  const std::string path = rawPath(*item);
  // Written only when it differs, so selecting the same row again sets nothing.
  if (viewModel_.selectedDiskNodeID.get() != path) {
    viewModel_.selectedDiskNodeID.set(path);
  }
}

QString DiskListPanel::titleText() const { return title_->text(); }
QString DiskListPanel::totalsText() const { return totals_->text(); }
QString DiskListPanel::locationText() const { return location_->text(); }

}  // namespace sorvik
