/*
 * Shows a CleanWorkspaceViewModel as labels, a progress bar and a tree of the displayed folder's
 * largest children. Data flows one way on a refresh: announcements from the view model or its
 * progress monitor schedule the shared ViewRefresh, which runs readViewModel() to rewrite the
 * widgets. Buttons and rows flow the other way, calling the view model or setting its selected
 * node, and the widgets follow on a later refresh. The tree is costlier than the texts, so it is
 * rebuilt only when a key made from folder and scan differs from the remembered one.
 */
#include "SorvikApp/App/WorkspaceStatusView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/Scanner/VolumeTelemetryService.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QTreeWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace sorvik {
namespace {

// The rows shown of the folder on display, largest first.
constexpr size_t shownRows = 200;
// Both roles sit on column 0 of a row: the path's raw bytes, and whether it is a folder. The
// visible name is decoded text and cannot stand in for the path.
constexpr int pathRole = Qt::UserRole;
constexpr int folderRole = Qt::UserRole + 1;

QString qs(const std::string& text) { return QString::fromStdString(text); }
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString bytes(int64_t count) { return qs(vorn::VornByteFormatter::format(count)); }
// Paths travel as their bytes, so a name that is not UTF-8 is still found.
QByteArray rawPath(std::string_view path) { return {path.data(), static_cast<qsizetype>(path.size())}; }
std::string rawPath(const QTreeWidgetItem& item) { return item.data(0, pathRole).toByteArray().toStdString(); }

// The text can be marked with the mouse, so paths and totals can be copied.
QLabel* wrappingLabel() {
  auto* label = new QLabel;
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// The widgets and layout come first, then the connections, then the first read, since
// readViewModel() uses nearly all of these members without checking them.
WorkspaceStatusView::WorkspaceStatusView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("workspaceStatus"));
  heading_ = new QLabel;
  QFont big = heading_->font();
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  heading_->setFont(big);
  tab_ = new QLabel;
  folder_ = wrappingLabel();
  volumes_ = wrappingLabel();
  stage_ = wrappingLabel();
  progress_ = new QProgressBar;
  // Thousandths of the scan, so that the bar moves in finer steps than whole percents.
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  totals_ = wrappingLabel();
  QFont bold = totals_->font();
  bold.setBold(true);
  totals_->setFont(bold);
  location_ = wrappingLabel();
  items_ = new QTreeWidget;
  items_->setObjectName(QStringLiteral("scanItems"));
  items_->setRootIsDecorated(false);
  // The rows hold one line each, so Qt can measure one and need not ask every row for its height.
  items_->setUniformRowHeights(true);
  items_->setColumnCount(3);
  // With this on, the last column would take spare width too; off, the name column alone stretches
  // and the two number columns stay as wide as their content.
  items_->header()->setStretchLastSection(false);
  items_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  items_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  items_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  toast_ = wrappingLabel();
  choose_ = new QPushButton;
  scan_ = new QPushButton;
  scan_->setDefault(true);
  cancel_ = new QPushButton;
  up_ = new QPushButton;

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(choose_);
  buttons->addWidget(scan_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  auto* place = new QHBoxLayout;
  place->addWidget(location_, 1);
  place->addWidget(up_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 24, 28, 24);
  layout->setSpacing(10);
  layout->addWidget(heading_);
  layout->addWidget(tab_);
  layout->addWidget(folder_);
  layout->addWidget(volumes_);
  layout->addLayout(buttons);
  layout->addWidget(stage_);
  layout->addWidget(progress_);
  layout->addWidget(totals_);
  layout->addLayout(place);
  layout->addWidget(items_, 1);
  layout->addWidget(toast_);

  connect(choose_, &QPushButton::clicked, this, [this] { viewModel_.pickFolderAndScan(); });
  connect(scan_, &QPushButton::clicked, this, [this] { viewModel_.scanActiveTab(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { viewModel_.cancelActiveScan(); });
  connect(up_, &QPushButton::clicked, this, [this] { viewModel_.drillUp(); });
  connect(items_, &QTreeWidget::itemActivated, this, &WorkspaceStatusView::rowActivated);
  // The signal's two items are dropped; rowSelected() asks the tree for its current one.
  connect(items_, &QTreeWidget::currentItemChanged, this, &WorkspaceStatusView::rowSelected);
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // The progress monitor announces its changes itself, so it needs its own connection. Both lead
  // to the same ViewRefresh.
  connect(&viewModel_.progressMonitor, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // The first read is made at once, so the view has its texts before any change is announced.
  refresh_->runNow();
}

void WorkspaceStatusView::refresh() { refresh_->runNow(); }

// Reads the whole state on each run and depends on no earlier run except for shownKey_. The button
// and header texts are set here as well, so a language change needs no separate path.
void WorkspaceStatusView::readViewModel() {
  CleanWorkspaceViewModel& vm = viewModel_;
  const auto t = [&vm](std::string_view en, std::string_view tr) { return qs(vm.t(en, tr)); };
  heading_->setText(QStringLiteral("Sorvik"));
  tab_->setText(t("Tab: ", "Sekme: ") + qs(title(vm.selectedTab.get(), vm.language.get())));
  const std::optional<std::string>& folder = vm.selectedFolderURL.get();
  folder_->setText(folder ? t("Folder: ", "Klasör: ") + qs(*folder)
                          : t("No folder chosen yet: choose one, or drop it on this window.",
                              "Henüz klasör seçilmedi: birini seçin ya da bu pencereye bırakın."));

  QStringList volumeLines;
  for (const VolumeTelemetry& volume : vm.volumes.get()) {
    // arg() applies to the translated part alone, so a "%1" in a volume's name stays as it is. The
    // Turkish text uses the two values in the opposite order, which the numbered places allow.
    volumeLines.append(qs(VolumeTelemetryService::displayName(volume, vm.language.get())) + QStringLiteral(": ") +
                       t("%1 free of %2", "%2 alanın %1 kadarı boş").arg(bytes(volume.availableBytes),
                                                                         bytes(volume.totalBytes)));
  }
  volumes_->setText(volumeLines.isEmpty() ? t("No volume is known yet.", "Henüz bilinen birim yok.")
                                          : volumeLines.join(QStringLiteral("   ·   ")));

  const ScanProgressMonitor& monitor = vm.progressMonitor;
  const bool scanning = vm.isScanning.get();
  choose_->setText(t("Choose Folder…", "Klasör Seç…"));
  scan_->setText(t("Scan", "Tara"));
  cancel_->setText(t("Cancel", "İptal"));
  up_->setText(t("Up", "Yukarı"));
  items_->setHeaderLabels({t("Name", "Ad"), t("Size", "Boyut"), t("Files", "Dosya")});
  // Choose and Scan are off exactly while Cancel is on, so these buttons cannot start a second
  // scan during a running one.
  choose_->setEnabled(!scanning);
  scan_->setEnabled(!scanning);
  cancel_->setEnabled(scanning);
  progress_->setVisible(scanning);
  if (scanning) {
    // The line grows by what is known: the stage, or a general text without one, then the target's
    // name if it is not empty, then the counts once progress is reported.
    QString line = qs(monitor.stageText.get().value_or(vm.t("Scanning…", "Taranıyor…")));
    if (!monitor.targetName.get().empty()) {
      line += QStringLiteral(" — ") + qs(monitor.targetName.get());
    }
    if (const std::optional<ScanProgress>& progress = monitor.scanProgress.get()) {
      line += QStringLiteral(" — ") + t("%1 items, %2", "%1 öğe, %2")
                                           .arg(QString::number(progress->scannedItems), bytes(progress->scannedBytes));
    }
    stage_->setText(line);
    // Clamped first, so a fraction outside 0 to 1 stays within the bar's range; then cut to a
    // whole number: 0.4256 becomes 425, and 1.3 becomes 1000.
    progress_->setValue(static_cast<int>(std::clamp(monitor.overallFraction.get(), 0.0, 1.0) * 1000));
  } else {
    stage_->clear();
  }

  const std::optional<DiskScanResult>& result = vm.diskScanResult.get();
  if (!result) {
    items_->clear();
    // Forgotten together with the rows. Otherwise a later result with the same key would count as
    // already shown and the tree would stay empty.
    shownKey_.clear();
    totals_->setText(t("No scan yet.", "Henüz tarama yok."));
    location_->clear();
    up_->setEnabled(false);
  } else {
    const DiskNode& root = result->root;
    // The six values are filled in by a single arg() call, which does not look into text already
    // inserted: a folder named "%2" appears as such. Chained calls would replace it.
    totals_->setText(t("Last scan: %1 — %2 in %3 files; %4 large files; %5 duplicate groups; %6 s",
                       "Son tarama: %1 — %3 dosyada %2; %4 büyük dosya; %5 kopya grubu; %6 sn")
                         .arg(qs(root.path()), bytes(root.effectiveSize()), QString::number(root.fileCount()),
                              QString::number(result->largeFiles.size()),
                              QString::number(vm.duplicateGroups.get().size()),
                              QString::number(result->durationSeconds, 'f', 2)));
    // The folder drilled into, which need not be the scan's root. The duration is part of the key
    // so that a new scan of a folder with the same totals normally still counts as new; the NULs
    // keep the parts apart, as a path cannot contain one.
    const std::optional<DiskNode> shown = vm.activeDiskNode();
    // The rows are made again only when the folder shown or its content
    // changed, not on every progress report.
    const QByteArray key = shown ? rawPath(shown->path()) + '\0' + QByteArray::number(shown->effectiveSize()) + '\0' +
                                       QByteArray::number(shown->fileCount()) + '\0' +
                                       QByteArray::number(result->durationSeconds)
                                 : QByteArray();
    location_->setText(shown ? qs(shown->path()) : QString());
    // Up ends at the folder that was scanned, as the result holds nothing above it.
    up_->setEnabled(shown && shown->path() != root.path());
    if (shown && key != shownKey_) {
      shownKey_ = key;
      // Copied before clear() deletes the item it is read from.
      const std::string selected = items_->currentItem() != nullptr ? rawPath(*items_->currentItem()) : std::string();
      // Keeps the refill from reaching rowSelected(): setCurrentItem() below would otherwise
      // report a selection the user did not make. The block ends with this scope.
      const QSignalBlocker quiet(items_);
      items_->clear();
      std::vector<DiskNode> children = shown->children().toVector();
      // Sorted before the cut, so the rows kept are the largest: of 1350 children the first 200
      // stay and 1150 are dropped. Children of equal size keep their order, so they do not change
      // places between fills.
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
        // The selection survives a rescan if its path is still among the rows. After drilling into
        // another folder the old path is normally not found, and no row is made current.
        if (child.path() == selected) {
          items_->setCurrentItem(item);
        }
      }
    }
  }

  const std::optional<ToastMessage>& toast = vm.toast.get();
  toast_->setText(toast ? qs(toast->text) : QString());
  // An empty style sheet takes the error colour away again when a plain message, or none, follows
  // an error.
  toast_->setStyleSheet(toast && toast->isError ? QStringLiteral("color: #ff6b6b;") : QString());
}

// Opens a folder row; a file row does nothing. The row holds only a path, so the node is looked up
// in the folder the view model shows now. If that has changed since the rows were made and the
// path is not found, the activation is ignored.
void WorkspaceStatusView::rowActivated(QTreeWidgetItem* item) {
  if (item == nullptr || !item->data(0, folderRole).toBool()) {
    return;
  }
  const std::optional<DiskNode> shown = viewModel_.activeDiskNode();
  if (!shown) {
    return;
  }
  if (const std::optional<DiskNode> node = shown->node(rawPath(*item))) {
    viewModel_.drillInto(*node);
  }
}

// Passes the current row's path on to the view model as its selected node. Without a current row
// the view model keeps the selection it has.
void WorkspaceStatusView::rowSelected() {
  QTreeWidgetItem* item = items_->currentItem();
  if (item == nullptr) {
    return;
  }
  const std::string path = rawPath(*item);
  // Written only when it differs, so making the already selected node's row current again does not
  // touch the view model.
  if (viewModel_.selectedDiskNodeID.get() != path) {
    viewModel_.selectedDiskNodeID.set(path);
  }
}

// These read the labels and not the view model: after a change they give the old text until the
// scheduled refresh has run, or refresh() is called.
QString WorkspaceStatusView::tabText() const { return tab_->text(); }
QString WorkspaceStatusView::folderText() const { return folder_->text(); }
QString WorkspaceStatusView::volumesText() const { return volumes_->text(); }
QString WorkspaceStatusView::totalsText() const { return totals_->text(); }
QString WorkspaceStatusView::stageText() const { return stage_->text(); }
QString WorkspaceStatusView::toastText() const { return toast_->text(); }

}  // namespace sorvik
