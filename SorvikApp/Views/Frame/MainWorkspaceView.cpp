#include "SorvikApp/Views/Frame/MainWorkspaceView.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Applications/ApplicationsPresenter.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Frame/ScanOverlayView.h"
#include "SorvikApp/Views/Frame/SuiteStatusChrome.h"
#include "SorvikApp/Views/Frame/ToastLayer.h"
#include "SorvikApp/Views/Frame/TrashConfirmationItems.h"
#include "SorvikApp/Views/Frame/TrashGuardBanner.h"
#include "SorvikApp/Views/Frame/TrashPresenter.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikApp/Views/Shared/FocusPlace.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornTitlebarMetricsObserver.h"
#include "VornKit/Design/VornViewParts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace sorvik {
namespace {

using shellWidgets::accent;
using shellWidgets::qs;

}  // namespace

// The dashed accent outline while a drag of files hovers over the window;
// it takes no pointer events, so the drag and the drop reach the window.
class MainWorkspaceView::DropHighlight : public QWidget {
 public:
  explicit DropHighlight(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(12 + 1.5, 12 + 1.5, -12 - 1.5, -12 - 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent(0.08));
    painter.drawRoundedRect(shape, 16, 16);
    QPen dashed(accent(), 3, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setDashPattern({10.0 / 3, 6.0 / 3});  // in line widths
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape, 16, 16);
  }
};

MainWorkspaceView::MainWorkspaceView(CleanWorkspaceViewModel& viewModel, ModulePanelRegistry panels,
                                     WorkspaceSheetRegistry sheets, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), panels_(std::move(panels)) {
  setObjectName(QStringLiteral("mainWorkspace"));
  setMinimumSize(minimumContentSize);
  setAcceptDrops(true);

  ground_ = new vorn::VornGroundBackground(vorn::VornProductPalette::deepEmerald, this);
  column_ = new QWidget(this);
  column_->setAttribute(Qt::WA_TranslucentBackground);
  toolbar_ = new WorkspaceToolbar(viewModel_);
  QWidget* divider = shellWidgets::divider();
  banner_ = new TrashGuardBanner(viewModel_);
  bannerRow_ = new QWidget;
  auto* bannerLayout = new QVBoxLayout(bannerRow_);
  bannerLayout->setContentsMargins(16, 10, 16, 0);
  bannerLayout->addWidget(banner_);
  sidebar_ = new ModuleSidebar(viewModel_);
  // A window smaller than what a panel needs (a small screen) scrolls the
  // panel rather than cutting it: every panel, in one place.
  panelScroll_ = new QScrollArea;
  panelScroll_->setObjectName(QStringLiteral("panelScroll"));
  panelScroll_->setFrameShape(QFrame::NoFrame);
  panelScroll_->setWidgetResizable(true);
  panelScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  panelScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  panelScroll_->setFocusPolicy(Qt::NoFocus);
  panelArea_ = new QWidget;
  auto* panelLayout = new QVBoxLayout(panelArea_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  vorn::viewParts::setGlassWidget(*panelScroll_, panelArea_);
  workspaceRow_ = new QHBoxLayout;
  workspaceRow_->setSpacing(16);
  workspaceRow_->addWidget(sidebar_);
  workspaceRow_->addWidget(panelScroll_, 1);
  auto* column = shellWidgets::column(column_, 0);
  column->addWidget(toolbar_);
  column->addWidget(divider);
  column->addWidget(bannerRow_);
  // The suite's live status: its pill in the header, the offload banner below.
  suiteStatus_ = &SuiteLiveStatus::shared();
  toolbar_->setStatusWidget(new SuiteMemoryPillSlot(viewModel_, *suiteStatus_));
  offloadBanner_ = new SuiteOffloadBannerSlot(viewModel_, *suiteStatus_);
  column->addWidget(offloadBanner_);
  column->addLayout(workspaceRow_, 1);
  setTitlebarMetrics(titlebarMetrics_);

  overlay_ = new ScanOverlayView(viewModel_.progressMonitor, viewModel_.language.get(),
                                 [this] { viewModel_.cancelActiveScan(); }, this);
  overlay_->setFocusArea([this] { return panel_; });
  // A scan's button, disabled while its scan runs, has the keys back after.
  new focusPlace::GoneControlKeeper(*this);
  // F6, in every module, puts the keys on the module's list: its first row,
  // however many controls the frame and the panel's header hold before it.
  auto* toList = new QShortcut(QKeySequence(Qt::Key_F6), this, [this] {
    QAbstractItemView* list = panel_ != nullptr ? focusPlace::firstList(*panel_) : nullptr;
    if (list != nullptr) {
      list->setFocus(Qt::ShortcutFocusReason);
    }
  });
  toList->setContext(Qt::WindowShortcut);
  highlight_ = new DropHighlight(this);
  toast_ = new ToastLayer(viewModel_, this);

  trashDialog_ = new ConfirmationDialog(viewModel_.scheduler(), this);
  trashDialog_->setObjectName(QStringLiteral("trashConfirmation"));
  trashItems_ = new TrashConfirmationItems(viewModel_, this);
  emptyTrashDialog_ = new ConfirmationDialog(viewModel_.scheduler(), this);
  emptyTrashDialog_->setObjectName(QStringLiteral("emptyTrashConfirmation"));
  // An answer acts only on the request the dialog showed: a newer request
  // that came in meanwhile is shown afresh, never confirmed by the old
  // answer.
  connect(trashDialog_, &ConfirmationDialog::confirmed, this, [this](const QString& id) {
    const std::optional<TrashConfirmationRequest>& pending = viewModel_.pendingTrashRequest.get();
    if (pending && !id.isEmpty() && qs(pending->id) == id) {
      viewModel_.confirmPendingTrash();
    }
  });
  connect(trashDialog_, &ConfirmationDialog::cancelled, this, [this](const QString& id) {
    const std::optional<TrashConfirmationRequest>& pending = viewModel_.pendingTrashRequest.get();
    if (pending && !id.isEmpty() && qs(pending->id) == id) {
      viewModel_.pendingTrashRequest.set(std::nullopt);
    }
  });
  quitDialog_ = new ConfirmationDialog(viewModel_.scheduler(), this);
  quitDialog_->setObjectName(QStringLiteral("quitConfirmation"));
  // The view model acts only on the request whose id it is given.
  connect(quitDialog_, &ConfirmationDialog::confirmed, this,
          [this](const QString& id) { viewModel_.confirmPendingQuit(id.toStdString()); });
  connect(quitDialog_, &ConfirmationDialog::cancelled, this,
          [this](const QString& id) { viewModel_.cancelPendingQuit(id.toStdString()); });
  connect(emptyTrashDialog_, &ConfirmationDialog::confirmed, this, [this](const QString& id) {
    if (!id.isEmpty() && viewModel_.showEmptyTrashConfirmation.get()) {
      viewModel_.confirmEmptyTrashNow();
      viewModel_.showEmptyTrashConfirmation.set(false);
    }
  });
  connect(emptyTrashDialog_, &ConfirmationDialog::cancelled, this, [this](const QString& id) {
    if (!id.isEmpty() && viewModel_.showEmptyTrashConfirmation.get()) {
      viewModel_.showEmptyTrashConfirmation.set(false);
    }
  });
  sheets_ = new WorkspaceSheetHost(viewModel_, std::move(sheets), *this);

  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  refresh_->setRepaintsWholeView(false);
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // The overlay reads its monitor at most once a frame while progress floods
  // in. Once the scan has ended it goes in the next turn, not when that
  // interval has passed: kept for it, it was drawn once more over a window
  // that had the scan's result (the whole overlay, at the first exposure of
  // a window whose scan ended before it showed), and what lies under it,
  // the scan's map, came a whole-window frame later.
  connect(&viewModel_.progressMonitor, &ObservableObject::objectWillChange, this, [this] {
    if (overlayLookPending_) {
      return;
    }
    overlayLookPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          overlayLookPending_ = false;
          if (!overlay_->isHidden() && !overlay_->wantsToShow()) {
            overlay_->refresh();
          }
        },
        Qt::QueuedConnection);
  });
  refresh_->runNow();
  layoutLayers();
}

void MainWorkspaceView::refresh() {
  refresh_->runNow();
  toolbar_->refresh();
  sidebar_->refresh();
  banner_->refresh();
  overlay_->refresh();
}

void MainWorkspaceView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  if (panelTab_ != vm.selectedTab.get()) {
    showPanel(vm.selectedTab.get());
  }
  overlay_->setLanguage(vm.language.get());
  bannerRow_->setVisible(vm.trashedAppAlert.get() != nullptr);
  toast_->sync();
  syncTrashDialog();
  syncEmptyTrashDialog();
  syncQuitDialog();
  sheets_->sync();
}

void MainWorkspaceView::showPanel(CleanModuleTab tab) {
  // The keys that were in the old panel (a menu's shortcut, a card that
  // opens another module) go on in the new one, not on the window's first
  // control, where hiding the old one leaves them.
  const QWidget* focused = QApplication::focusWidget();
  const bool keysInPanel = panel_ != nullptr && focused != nullptr && panel_->isAncestorOf(focused);
  // The old panel goes and the new one comes: only the selected tab's
  // panel exists.
  if (panel_ != nullptr) {
    panel_->hide();
    panel_->deleteLater();
    panel_ = nullptr;
  }
  panel_ = panels_.makePanel(tab, viewModel_);
  panelTab_ = tab;
  // A label whose text is set while its panel is still hidden does not tell
  // the layouts above it, and a layout that measured it during the build (a
  // scroll area measures its content when it receives it) keeps the sizes
  // of its empty containers: the show laid them out at those sizes, and the
  // first frame painted their labels cut short ("Fi" for "Files Scanned")
  // until the layout requests of the show came, after it. Every widget and
  // layout of the panel is measured again when it is shown.
  for (QWidget* widget : panel_->findChildren<QWidget*>()) {
    widget->updateGeometry();
  }
  for (QLayout* layout : panel_->findChildren<QLayout*>()) {
    layout->invalidate();
  }
  panelArea_->layout()->addWidget(panel_);
  if (keysInPanel) {
    // Once it is laid out and shown; a panel built in portions has its
    // first control by then or soon after.
    QTimer::singleShot(0, panel_, [panel = panel_] {
      if (QWidget* place = focusPlace::replacement(nullptr, panel)) {
        place->setFocus(focusPlace::movedFocusReason());
      }
    });
  }
}

void MainWorkspaceView::syncTrashDialog() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const std::optional<TrashConfirmationRequest>& pending = vm.pendingTrashRequest.get();
  if (!pending) {
    if (trashDialog_->isVisible()) {
      trashDialog_->withdraw();
    }
    trashItems_->clear();
    return;
  }
  const QString id = qs(pending->id);
  if (trashDialog_->isVisible() && trashDialog_->requestId() == id) {
    return;
  }
  const vorn::VornLanguage lang = vm.language.get();
  const size_t count = pending->urls.size();
  const size_t forGood = pending->removedForGood.size();
  const bool allForGood = forGood > 0 && forGood >= count;
  // Every path the button counts, named before anything moves: a panel may
  // add paths beside those ticked (a file's other names, a whole category).
  trashItems_->show(*pending, lang);
  trashDialog_->setItemList(trashItems_, qs(trashPresenter::itemListCaption(count, forGood, lang)),
                            qs(trashPresenter::itemListName(lang)));
  trashDialog_->present(
      id, qs(allForGood ? trashPresenter::deleteForGoodTitle(lang) : trashPresenter::moveTitle(lang)),
      qs(trashPresenter::moveMessage(pending->title, count, forGood, lang) +
         trashPresenter::unreadableNote(pending->unreadable, lang) +
         trashPresenter::sharedFilesNote(pending->filesKeptElsewhere, pending->filesSharingDataCountedOnce, lang)),
      qs(allForGood ? trashPresenter::deleteForGoodButton(static_cast<int64_t>(count), pending->estimatedBytes, lang)
                    : trashPresenter::moveButton(static_cast<int64_t>(count), pending->estimatedBytes, lang)),
      qs(trashPresenter::cancelButton(lang)));
}

void MainWorkspaceView::syncEmptyTrashDialog() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  if (!vm.showEmptyTrashConfirmation.get()) {
    if (emptyTrashDialog_->isVisible()) {
      emptyTrashDialog_->withdraw();
    }
    return;
  }
  if (emptyTrashDialog_->isVisible()) {
    return;  // the size stays as it was when the dialog was made
  }
  const vorn::VornLanguage lang = vm.language.get();
  emptyTrashDialog_->present(QStringLiteral("emptyTrash"), qs(trashPresenter::emptyTitle(lang)),
                             qs(trashPresenter::emptyMessage(lang, vm.unreadableTrashPlaces(true))),
                             qs(trashPresenter::emptyButton(vm.trashBinBytes(), lang)),
                             qs(trashPresenter::cancelButton(lang)));
}

void MainWorkspaceView::syncQuitDialog() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const std::optional<QuitConfirmationRequest>& pending = vm.pendingQuitRequest.get();
  if (!pending) {
    if (quitDialog_->isVisible()) {
      quitDialog_->withdraw();
    }
    return;
  }
  const QString id = qs(pending->id);
  if (quitDialog_->isVisible() && quitDialog_->requestId() == id) {
    return;
  }
  const vorn::VornLanguage lang = vm.language.get();
  quitDialog_->present(id, ApplicationsPresenter::quitTitle(*pending, lang),
                       ApplicationsPresenter::quitMessage(*pending, lang), ApplicationsPresenter::quitButton(lang),
                       qs(trashPresenter::cancelButton(lang)));
}

void MainWorkspaceView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followWindowTitlebar();
}

void MainWorkspaceView::followWindowTitlebar() {
  vorn::VornTitlebarMetricsObserver* observer = vorn::VornTitlebarMetricsObserver::of(*this);
  if (observer == followedTitlebar_) {
    return;
  }
  if (followedTitlebar_) {
    disconnect(followedTitlebar_, nullptr, this, nullptr);
  }
  followedTitlebar_ = observer;
  if (observer != nullptr) {
    connect(observer, &vorn::VornTitlebarMetricsObserver::metricsChanged, this,
            &MainWorkspaceView::setTitlebarMetrics);
    setTitlebarMetrics(observer->metrics());
  }
}

void MainWorkspaceView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutLayers();
}

void MainWorkspaceView::layoutLayers() {
  for (QWidget* layer : std::initializer_list<QWidget*>{ground_, column_, overlay_, highlight_}) {
    layer->setGeometry(rect());
  }
  toast_->place(rect());
  // Bottom to top.
  ground_->lower();
  column_->raise();
  overlay_->raise();
  highlight_->raise();
  toast_->raise();
}

QWidget* MainWorkspaceView::dropHighlight() const { return highlight_; }

void MainWorkspaceView::setTitlebarMetrics(const vorn::VornUnifiedTitlebarMetrics& metrics) {
  titlebarMetrics_ = metrics;
  toolbar_->setTitlebarMetrics(metrics);
  const int top = static_cast<int>(std::lround(vorn::sidebarTopPadding(metrics, 0)));
  workspaceRow_->setContentsMargins(workspaceMargin, top, workspaceMargin, workspaceMargin);
}

void MainWorkspaceView::setDropTargeted(bool targeted) {
  if (dropTargeted_ == targeted) {
    return;
  }
  dropTargeted_ = targeted;
  highlight_->setVisible(targeted);
  if (targeted) {
    highlight_->raise();
    toast_->raise();
  }
}

void MainWorkspaceView::dragEnterEvent(QDragEnterEvent* event) {
  if (droppedPaths(*event->mimeData()).empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  setDropTargeted(true);
}

void MainWorkspaceView::dragMoveEvent(QDragMoveEvent* event) {
  if (dropTargeted_) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void MainWorkspaceView::dragLeaveEvent(QDragLeaveEvent* /*event*/) { setDropTargeted(false); }

void MainWorkspaceView::dropEvent(QDropEvent* event) {
  setDropTargeted(false);
  std::vector<std::string> paths = droppedPaths(*event->mimeData());
  if (paths.empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // One call with every item: the view model decides what the drop means.
  viewModel_.handleDroppedURLs(paths);
}

}  // namespace sorvik

#include "moc_MainWorkspaceView.cpp"
