#include "SorvikApp/Views/DiskMap/SunburstDiskMapView.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/DiskMap/DiskBreakdownList.h"
#include "SorvikApp/Views/DiskMap/DiskMapParts.h"
#include "SorvikApp/Views/DiskMap/DiskMapTexts.h"
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/DiskMap/TreemapDiskMapView.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Utilities/TimelineMarks.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace sorvik {

namespace {

using shellWidgets::fontLabel;
using shellWidgets::qs;
using shellWidgets::symbolLabel;

QColor accent() { return vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)); }

// One entry of the breadcrumb chain: the folder's name on a small rounded
// plate; the last entry (the folder shown) semibold in the accent colour.
class CrumbButton : public QAbstractButton {
 public:
  CrumbButton(const QString& name, bool isLast, QWidget* parent = nullptr) : QAbstractButton(parent), last_(isLast) {
    setText(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFont(vorn::VornFonts::system(12, isLast ? QFont::DemiBold : QFont::Normal));
  }
  bool isLast() const { return last_; }
  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 12,
                 static_cast<int>(std::ceil(metrics.height())) + 6);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (last_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(vorn::qColor(vorn::VornGlassTokens::surface2));
      painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    painter.setPen(last_ ? accent() : vorn::qColor(vorn::VornGlassTokens::textPrimary));
    painter.setFont(font());
    painter.drawText(QRectF(rect()).adjusted(6, 3, -6, -3), Qt::AlignCenter, text());
  }

 private:
  bool last_;
};

// A one-click smart cluster: its symbol in its accent colour and its title,
// in a capsule.
class ClusterChip : public QAbstractButton {
 public:
  ClusterChip(const ScanCluster& cluster, QWidget* parent = nullptr)
      : QAbstractButton(parent), symbol_(cluster.symbolName), accent_(vorn::qColor(vorn::vornColor(cluster.accentHex))) {
    setText(qs(cluster.title));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFont(vorn::VornFonts::system(12, QFont::Medium));
  }
  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    return QSize(10 + 12 + 6 + static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 10,
                 static_cast<int>(std::ceil(metrics.height())) + 12);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(vorn::qColor(vorn::VornGlassTokens::surface2));
    painter.setPen(QPen(vorn::qColor(vorn::VornGlassTokens::borderSubtle), 1));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    double x = 10;
    const QPixmap symbol = vorn::VornSymbolIcon::pixmap(symbol_, 12, accent_, devicePixelRatioF());
    if (!symbol.isNull()) {
      painter.drawPixmap(QPointF(x, (height() - 12) / 2.0), symbol);
    }
    x += 12 + 6;
    painter.setFont(font());
    painter.setPen(vorn::qColor(vorn::VornGlassTokens::textPrimary));
    painter.drawText(QRectF(x, 0, width() - x - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
  }

 private:
  std::string symbol_;
  QColor accent_;
};

}  // namespace

SunburstDiskMapView::SunburstDiskMapView(CleanWorkspaceViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  setObjectName("diskMapPanel");
  pages_ = new QStackedLayout(this);
  pages_->setContentsMargins(0, 0, 0, 0);
  emptyState_ = makeEmptyState();
  content_ = makeContent();
  pages_->addWidget(emptyState_);
  pages_->addWidget(content_);
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  // A refresh repaints what it changed: the canvas and the list ask for
  // their own repaints, and the hover reaches them without the panel.
  refresh_->setRepaintsWholeView(false);
  connect(&vm_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // A scan's result handed over while this map is shown (its window may
  // not be exposed yet) and drawn as a sunburst is laid down by it soon:
  // the background duplicate pass waits for that.
  vm_.setResultShowingMap(this, [this] {
    return isVisible() && !window()->isMinimized() && vm_.diskMapStyle.get() != DiskMapVisualStyle::treemap;
  });
  refresh_->runNow();
}

SunburstDiskMapView::~SunburstDiskMapView() { vm_.forgetResultShowingMap(this); }

void SunburstDiskMapView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Gone from the screen (another module, the window minimised): what
  // waited for this map to show the result waits no longer.
  if (vm_.resultAwaitsShowing()) {
    vm_.resultShown();
  }
}

QWidget* SunburstDiskMapView::makeEmptyState() {
  auto* inner = new QWidget;
  auto* column = shellWidgets::column(inner, 16);
  column->addStretch(1);
  auto* symbol = symbolLabel("chart.pie.fill", 46, accent());
  column->addWidget(symbol, 0, Qt::AlignHCenter);
  emptyTitle_ = fontLabel(vorn::VornFonts::system(22, QFont::DemiBold), vorn::qColor(vorn::VornGlassTokens::textPrimary));
  emptyTitle_->setAlignment(Qt::AlignCenter);
  column->addWidget(emptyTitle_, 0, Qt::AlignHCenter);
  emptyText_ = fontLabel(vorn::VornFonts::system(13), vorn::qColor(vorn::VornGlassTokens::textSecondary));
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  // A wrapped label placed by alignment gets the width of its size hint,
  // far narrower than its lines, and a height for a wider box: the text was
  // cut. It keeps its full width; its height follows its text.
  emptyText_->setFixedWidth(460);
  column->addWidget(emptyText_, 0, Qt::AlignHCenter);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->setContentsMargins(0, 4, 0, 0);
  choose_ = new vorn::VornPrimaryButton(QString());
  choose_->setSymbolName("folder.badge.plus");
  split_ = new vorn::VornGlassButton("square.stack.3d.up.fill", QString());
  connect(choose_, &QAbstractButton::clicked, this, [this] { vm_.pickFolderAndScan(); });
  connect(split_, &QAbstractButton::clicked, this, [this] { vm_.pickFolderForClusterSplit(); });
  buttons->addStretch(1);
  buttons->addWidget(choose_);
  buttons->addWidget(split_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  chipBlock_ = new QWidget;
  auto* chipColumn = new QVBoxLayout(chipBlock_);
  chipColumn->setContentsMargins(0, 10, 0, 0);
  chipColumn->setSpacing(8);
  chipCaption_ = fontLabel(PanelStyle::font(PanelStyle::caption), vorn::qColor(vorn::VornGlassTokens::textMuted));
  chipCaption_->setAlignment(Qt::AlignCenter);
  chipColumn->addWidget(chipCaption_, 0, Qt::AlignHCenter);
  // The chips wrap onto more lines rather than run out of a narrow window
  // (an 800 x 600 screen): a line of them as wide as the panel asked the
  // panel for that width even while a scan's map stood in their place, and
  // the map and its list scrolled sideways.
  auto* chipHolder = new QWidget;
  chipRow_ = new vorn::VornFlowLayout(8, 8, chipHolder);
  chipRow_->setContentsMargins(0, 0, 0, 0);
  chipColumn->addWidget(chipHolder);
  column->addWidget(chipBlock_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return new vorn::VornGlassCard(36, 18, inner);
}

QWidget* SunburstDiskMapView::makeContent() {
  auto* content = new QWidget;
  auto* column = shellWidgets::column(content, 14);

  // Breadcrumb bar.
  auto* bar = new QWidget;
  auto* barRow = shellWidgets::row(bar, 8);
  up_ = new vorn::VornGlassButton("arrow.up.left", QString());
  connect(up_, &QAbstractButton::clicked, this, [this] { vm_.drillUp(); });
  barRow->addWidget(up_);
  auto* crumbHolder = new QWidget;
  crumbRow_ = new QHBoxLayout(crumbHolder);
  crumbRow_->setContentsMargins(0, 0, 0, 0);
  crumbRow_->setSpacing(4);
  crumbRow_->addStretch(1);
  auto* crumbScroll = new QScrollArea;
  shellWidgets::setGlassWidget(*crumbScroll, crumbHolder);
  crumbScroll->setWidgetResizable(true);
  crumbScroll->setFrameShape(QFrame::NoFrame);
  crumbScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  crumbScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  crumbScroll->setFixedHeight(26);
  // The crumbs are the keyboard's stops, not the strip that holds them.
  crumbScroll->setFocusPolicy(Qt::NoFocus);
  barRow->addWidget(crumbScroll, 1);
  barRow->addSpacing(8);
  auto* styles = new QHBoxLayout;
  styles->setSpacing(3);
  sunburstStyle_ = new vorn::VornGlassButton("chart.pie.fill", QString());
  treemapStyle_ = new vorn::VornGlassButton("square.grid.3x2.fill", QString());
  for (vorn::VornGlassButton* button : {sunburstStyle_, treemapStyle_}) {
    button->setLabelFont(PanelStyle::font(PanelStyle::caption2, QFont::DemiBold));
    styles->addWidget(button);
  }
  connect(sunburstStyle_, &QAbstractButton::clicked, this, [this] { vm_.diskMapStyle.set(DiskMapVisualStyle::sunburst); });
  connect(treemapStyle_, &QAbstractButton::clicked, this, [this] { vm_.diskMapStyle.set(DiskMapVisualStyle::treemap); });
  barRow->addLayout(styles);
  auto* summary = new QHBoxLayout;
  summary->setSpacing(12);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->setSpacing(5);
  sizeRow->addWidget(symbolLabel("internaldrive.fill", 12, accent()));
  size_ = fontLabel(vorn::VornFonts::system(12, QFont::DemiBold), accent());
  sizeRow->addWidget(size_);
  summary->addLayout(sizeRow);
  files_ = fontLabel(PanelStyle::font(PanelStyle::caption), vorn::qColor(vorn::VornGlassTokens::textSecondary));
  summary->addWidget(files_);
  barRow->addLayout(summary);
  column->addWidget(new vorn::VornGlassCard(10, 12, bar));

  // Map and list.
  auto* body = new QHBoxLayout;
  body->setSpacing(16);
  maps_ = new QStackedWidget;
  // Beside the list at its least in the least window (an 800 x 600
  // screen): the map draws smaller there rather than the panel scrolling
  // sideways.
  maps_->setMinimumWidth(260);
  sunburst_ = new SunburstInteractiveCanvas(vm_.hoverMonitor);
  sunburst_->onDrillUp = [this] { vm_.drillUp(); };
  sunburst_->onDrillInto = [this](const DiskNode& node) { vm_.drillInto(node); };
  // The frame that laid a scan's result down has ended once the events
  // queued behind it run: the pass that waits for it starts then.
  sunburst_->onPictureLaidDown = [this] {
    if (vm_.resultAwaitsShowing()) {
      QMetaObject::invokeMethod(this, [this] { vm_.resultShown(); }, Qt::QueuedConnection);
    }
  };
  maps_->addWidget(sunburst_);
  body->addWidget(maps_, 1);

  auto* listInner = new QWidget;
  auto* listColumn = shellWidgets::column(listInner, 10);
  auto* header = new QHBoxLayout;
  listTitle_ = fontLabel(vorn::VornFonts::system(13.5, QFont::DemiBold), vorn::qColor(vorn::VornGlassTokens::textPrimary));
  listCount_ = fontLabel(PanelStyle::font(PanelStyle::caption), vorn::qColor(vorn::VornGlassTokens::textSecondary));
  header->addWidget(listTitle_);
  header->addStretch(1);
  header->addWidget(listCount_);
  listColumn->addLayout(header);
  listModel_ = new DiskBreakdownListModel(this);
  list_ = new DiskBreakdownListView(*listModel_, vm_.hoverMonitor);
  connect(list_, &DiskBreakdownListView::drillRequested, this, [this](const DiskNode& child) { rowOpened(child); });
  connect(list_, &DiskBreakdownListView::actionRequested, this,
          [this](const DiskNode& child, DiskBreakdownAction action) { rowAction(child, action); });
  listColumn->addWidget(list_, 1);
  emptyFolder_ = fontLabel(vorn::VornFonts::system(13), vorn::qColor(vorn::VornGlassTokens::textMuted));
  emptyFolder_->setAlignment(Qt::AlignCenter);
  emptyFolder_->setWordWrap(true);
  listColumn->addWidget(emptyFolder_, 1);
  auto* listCard = new vorn::VornGlassCard(14, 16, listInner);
  listCard->setMinimumWidth(340);
  listCard->setMaximumWidth(460);
  // The map and the list share the row alike, so that the list reaches its
  // widest as soon as the window allows and the names are read whole.
  body->addWidget(listCard, 1);
  column->addLayout(body, 1);

  // Up a level from the keys as the Up button goes: wherever the focus is
  // in the map's content (the list, the map, the bar).
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::ALT | Qt::Key_Up)}) {
    auto* shortcut = new QShortcut(keys, content, [this] { vm_.drillUp(); });
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
  }
  // The list comes right after the Up button, before the breadcrumbs and
  // the map: a few Tabs from the panel's start whatever the depth.
  QWidget::setTabOrder(up_, list_);
  return content;
}

void SunburstDiskMapView::readEmptyState(vorn::VornLanguage language) {
  const std::vector<ScanCluster>& clusters = vm_.smartClusters.get();
  if (emptyLanguage_ != language) {
    emptyLanguage_ = language;
    emptyTitle_->setText(qs(std::string(vm_.t("Visual Disk Space Map", "Görsel Disk Alanı Haritası"))));
    emptyText_->setText(qs(std::string(vm_.t(
        "Choose or drop any folder to scan once and populate Disk Map, VadUdara, Large Files, and Duplicate Tree "
        "simultaneously.",
        "Tek taramayla Disk Haritası, VadUdara, Büyük Dosyalar ve Kopya Ağacını eşzamanlı doldurmak için bir klasör "
        "seçin veya sürükleyip bırakın."))));
    emptyText_->setMinimumHeight(emptyText_->heightForWidth(emptyText_->width()));
    choose_->setLabel(qs(std::string(vm_.t("Choose Folder to Scan", "Taranacak Klasörü Seç"))));
    choose_->setAccessibleName(choose_->label());
    split_->setLabel(qs(std::string(vm_.t("Split Folder into Clusters", "Kümelere Bölerek Tara"))));
    split_->setAccessibleName(split_->label());
    chipCaption_->setText(
        qs(std::string(vm_.t("Or launch a 1-click Smart Cluster:", "Veya tek tıkla Akıllı Küme tarayın:"))));
  }
  if (clusters == shownClusters_ && (!chips_.empty() || clusters.empty())) {
    chipBlock_->setVisible(!clusters.empty());
    return;
  }
  shownClusters_ = clusters;
  for (QAbstractButton* chip : chips_) {
    delete chip;
  }
  chips_.clear();
  while (QLayoutItem* item = chipRow_->takeAt(0)) {
    delete item;
  }
  for (const ScanCluster& cluster : clusters) {
    auto* chip = new ClusterChip(cluster);
    connect(chip, &QAbstractButton::clicked, this, [this, cluster] { vm_.scanSingleSmartCluster(cluster); });
    chipRow_->addWidget(chip);
    chips_.push_back(chip);
  }
  chipBlock_->setVisible(!clusters.empty());
}

void SunburstDiskMapView::readBreadcrumbs(const std::vector<DiskNode>& chain, vorn::VornLanguage) {
  for (QWidget* part : crumbParts_) {
    delete part;
  }
  crumbParts_.clear();
  crumbs_.clear();
  while (QLayoutItem* item = crumbRow_->takeAt(0)) {
    delete item;
  }
  for (size_t index = 0; index < chain.size(); ++index) {
    if (index >= 1) {
      QLabel* chevron = symbolLabel("chevron.right", 11, vorn::qColor(vorn::VornGlassTokens::textMuted));
      crumbRow_->addWidget(chevron);
      crumbParts_.push_back(chevron);
    }
    auto* crumb = new CrumbButton(sorvik::displayText(chain[index].name()), index + 1 == chain.size());
    const DiskNode node = chain[index];
    connect(crumb, &QAbstractButton::clicked, this, [this, node] { vm_.jumpToBreadcrumb(node); });
    crumbRow_->addWidget(crumb);
    crumbParts_.push_back(crumb);
    crumbs_.push_back(crumb);
  }
  crumbRow_->addStretch(1);
}

void SunburstDiskMapView::refresh() { refresh_->runNow(); }

void SunburstDiskMapView::readViewModel() {
  ++refreshCount_;
  const vorn::VornLanguage language = vm_.language.get();
  const std::optional<DiskNode> active = vm_.activeDiskNode();
  if (!active) {
    shownNode_.reset();
    shownKey_.clear();
    listModel_->setFolder(std::nullopt);
    readEmptyState(language);
    pages_->setCurrentWidget(emptyState_);
    return;
  }
  pages_->setCurrentWidget(content_);

  const std::vector<DiskNode> chain = vm_.diskBreadcrumbs();
  std::string key = SunburstLayoutCache::cacheKey(*active);
  const bool sameNode = shownNode_ && &shownNode_->record() == &active->record() &&
                        shownNode_->path() == active->path() && key == shownKey_;
  const bool sameLanguage = shownLanguage_ == language;
  if (!sameNode || !sameLanguage || chain.size() != shownChain_) {
    readBreadcrumbs(chain, language);
    up_->setLabel(qs(std::string(vm_.t("Up", "Yukarı"))));
    PanelStyle::setButtonText(sunburstStyle_, qs(DiskMapTexts::styleName(DiskMapVisualStyle::sunburst, language)));
    PanelStyle::setButtonText(treemapStyle_, qs(DiskMapTexts::styleName(DiskMapVisualStyle::treemap, language)));
    up_->setAccessibleName(up_->label());
    size_->setText(qs(vorn::VornByteFormatter::format(active->effectiveSize(), language)));
    files_->setText(qs(DiskMapTexts::fileCount(active->fileCount(), language)));
    listTitle_->setText(qs(std::string(vm_.t("Largest Items", "En Büyük Öğeler"))));
    listCount_->setText(qs(DiskMapTexts::entryCount(static_cast<int64_t>(active->childCount()), language)));
    // A folder without listed children says why: it could not be read, or
    // the scan summarised what it holds, or it is empty.
    emptyFolder_->setText(qs(DiskMapParts::childlessFolderText(*active, language)));
    list_->setAccessibleName(listTitle_->text());
    listModel_->setLanguage(language);
    // The names of files of several names follow the result (a move takes
    // one of them away), whether the folder shown changed or not.
    const std::optional<DiskScanResult>& scanned = vm_.diskScanResult.get();
    listModel_->setLinkedFiles(scanned ? scanned->linkedFiles : nullptr);
    if (!sameNode) {
      listModel_->setFolder(active);
      list_->scrollToTop();
    }
    const bool hasChildren = active->childCount() > 0;
    list_->setVisible(hasChildren);
    emptyFolder_->setVisible(!hasChildren);
    layoutCache_.segments(*active);
    vorn::timelineMarks::mark("map laid out");
    sunburst_->setContent(*active, layoutCache_.sharedSegments(), chain.size() > 1, language);
    // A screen reader hears what the map shows first.
    mapDescription_ = qs(DiskMapTexts::largestItems(*active, language));
    sunburst_->setAccessibleDescription(mapDescription_);
    if (treemap_ != nullptr) {
      treemap_->setActiveNode(*active);
      treemap_->setLanguage(language);
    }
    shownNode_ = active;
    shownKey_ = std::move(key);
    shownChain_ = chain.size();
    shownLanguage_ = language;
    // Every row in full after the new layout (see ViewRefresh).
    list_->viewport()->update();
  }
  up_->setEnabled(chain.size() >= 2);
  listModel_->setSelectedID(vm_.selectedDiskNodeID.get());

  const bool treemapShown = vm_.diskMapStyle.get() == DiskMapVisualStyle::treemap;
  if (treemapShown && treemap_ == nullptr) {
    // Made when first asked for: most sessions never leave the sunburst.
    treemap_ = new TreemapDiskMapView(vm_, *active);
    maps_->addWidget(treemap_);
  }
  maps_->setCurrentWidget(treemapShown ? static_cast<QWidget*>(treemap_) : sunburst_);
  if (treemap_ != nullptr) {
    treemap_->canvas()->setAccessibleDescription(mapDescription_);
  }
  sunburstStyle_->setActive(!treemapShown);
  treemapStyle_->setActive(treemapShown);
}

void SunburstDiskMapView::rowOpened(const DiskNode& child) {
  if (child.isDirectory()) {
    vm_.drillInto(child);
    return;
  }
  vm_.selectedDiskNodeID.set(std::string(child.id()));
  vm_.focusedPreviewURL.set(child.path());
}

void SunburstDiskMapView::rowAction(const DiskNode& child, DiskBreakdownAction action) {
  switch (action) {
    case DiskBreakdownAction::quickLook:
      vm_.previewWithQuickLook(child.path());
      return;
    case DiskBreakdownAction::reveal:
      vm_.revealInFinder(child.path());
      return;
    case DiskBreakdownAction::trash:
      vm_.requestTrash({child.path()}, child.effectiveSize(), std::string(child.name()));
      return;
  }
}

}  // namespace sorvik

#include "moc_SunburstDiskMapView.cpp"
