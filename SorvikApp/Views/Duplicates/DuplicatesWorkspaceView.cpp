#include "SorvikApp/Views/Duplicates/DuplicatesWorkspaceView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Duplicates/DuplicateGroupList.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeView.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspacePresenter.h"
#include "SorvikApp/Views/Duplicates/PhotoThumbnailView.h"
#include "SorvikApp/Views/Duplicates/SimilarPhotosView.h"
#include "SorvikApp/Views/Shared/FocusPlace.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

namespace sorvik {
namespace {

namespace S = PanelStyle;
namespace W = DuplicatesWorkspacePresenter;
using Tokens = vorn::VornGlassTokens;
using shellWidgets::fontLabel;
using shellWidgets::qs;
using shellWidgets::symbolLabel;

// A centred card of a symbol or progress, a title and an explanation.
shellWidgets::StateCard makeStateCard(QWidget* top) {
  return shellWidgets::stateCard(top, true, nullptr, S::font(S::title3, QFont::DemiBold), 480);
}

}  // namespace

DuplicatesWorkspaceView::DuplicatesWorkspaceView(CleanWorkspaceViewModel& viewModel, QWidget* parent,
                                                 ThumbnailRequests* thumbnails)
    : QWidget(parent),
      viewModel_(viewModel),
      thumbnails_(thumbnails != nullptr ? *thumbnails : ThumbnailRequests::shared()) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = shellWidgets::column(this, 14);

  // ---- The mode header ----
  auto* headerBody = new QWidget;
  auto* headerColumn = shellWidgets::column(headerBody, 10);
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  headerColumn->addLayout(header);
  headerRow_ = header;
  // Where the panel is too narrow for one line (long Turkish labels beside
  // the sidebar), the actions move to a second line, still at the right.
  wrappedRow_ = new QHBoxLayout;
  wrappedRow_->setSpacing(12);
  wrappedRow_->addStretch(1);
  headerColumn->addLayout(wrappedRow_);
  auto* modes = new QHBoxLayout;
  modes->setSpacing(6);
  exactMode_ = new vorn::VornGlassButton("checkmark.seal.fill", QString(), headerBody);
  similarMode_ = new vorn::VornGlassButton("photo.on.rectangle.angled", QString(), headerBody);
  modes->addWidget(exactMode_);
  modes->addWidget(similarMode_);
  header->addLayout(modes);
  header->addStretch(1);

  // Each group of actions wraps within itself too when even a line of its
  // own is too narrow for it (the smallest window).
  exactActions_ = new QWidget(headerBody);
  auto* exactRow = new vorn::VornFlowLayout(12, 8, exactActions_);
  exactRow->setContentsMargins(0, 0, 0, 0);
  buildArtifacts_ = new QCheckBox(exactActions_);
  buildArtifacts_->setFont(S::font(S::caption2));
  QPalette checkPalette = buildArtifacts_->palette();
  checkPalette.setColor(QPalette::WindowText, S::token(Tokens::textSecondary));
  buildArtifacts_->setPalette(checkPalette);
  keepOldest_ = new vorn::VornGlassButton(QString(), exactActions_);
  keepNewest_ = new vorn::VornGlassButton(QString(), exactActions_);
  scanDuplicates_ = new vorn::VornGlassButton("magnifyingglass", QString(), exactActions_);
  trash_ = new vorn::VornPrimaryButton(QString(), exactActions_);
  for (vorn::VornGlassButton* button : {keepOldest_, keepNewest_}) {
    button->setLabelFont(S::font(S::caption, QFont::Medium));
  }
  exactRow->addWidget(buildArtifacts_);
  exactRow->addWidget(keepOldest_);
  exactRow->addWidget(keepNewest_);
  exactRow->addWidget(scanDuplicates_);
  exactRow->addWidget(trash_);
  header->addWidget(exactActions_);

  similarActions_ = new QWidget(headerBody);
  auto* similarRow = new vorn::VornFlowLayout(12, 8, similarActions_);
  similarRow->setContentsMargins(0, 0, 0, 0);
  keepLargest_ = new vorn::VornGlassButton(QString(), similarActions_);
  keepLargest_->setLabelFont(S::font(S::caption, QFont::Medium));
  findSimilar_ = new vorn::VornGlassButton("sparkles", QString(), similarActions_);
  similarTrash_ = new vorn::VornPrimaryButton(QString(), similarActions_);
  similarRow->addWidget(keepLargest_);
  similarRow->addWidget(findSimilar_);
  similarRow->addWidget(similarTrash_);
  header->addWidget(similarActions_);
  column->addWidget(new vorn::VornGlassCard(14, 14, headerBody));

  // ---- The exact side: funnel over content ----
  sides_ = new QStackedWidget(this);
  exactSide_ = new QWidget;
  auto* exactColumn = shellWidgets::column(exactSide_, 14);
  funnel_ = new QWidget(exactSide_);
  auto* funnelRow = shellWidgets::row(funnel_, 10);
  // The stages wrap onto a second line in a narrow window; the style
  // switch stays at the right.
  auto* stages = new QWidget(funnel_);
  auto* stageRow = new vorn::VornFlowLayout(10, 8, stages);
  stageRow->setContentsMargins(0, 0, 0, 0);
  for (int pill = 0; pill < 4; ++pill) {
    auto* panel = new shellWidgets::ShapeBackground(S::token(Tokens::surface1), S::token(Tokens::borderSubtle), 9, stages);
    if (pill > 0) {
      // The arrow goes with the stage it points to.
      auto* step = new QWidget(stages);
      auto* stepRow = shellWidgets::row(step, 10);
      stepRow->addWidget(symbolLabel("arrow.right", 10, S::token(Tokens::textMuted), step), 0, Qt::AlignVCenter);
      stepRow->addWidget(panel);
      stageRow->addWidget(step);
    } else {
      stageRow->addWidget(panel);
    }
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(10, 6, 10, 6);
    stack->setSpacing(2);
    funnelLabels_[pill] = fontLabel(S::font(S::caption2), S::token(Tokens::textMuted), panel);
    funnelValues_[pill] =
        fontLabel(S::mono(S::caption, QFont::DemiBold), pill == 3 ? S::accent() : S::token(Tokens::textPrimary), panel);
    stack->addWidget(funnelLabels_[pill]);
    stack->addWidget(funnelValues_[pill]);
  }
  funnelRow->addWidget(stages, 1);
  auto* styles = new QHBoxLayout;
  styles->setSpacing(3);
  folderTree_ = new vorn::VornGlassButton("list.bullet.indent", QString(), funnel_);
  hashGroups_ = new vorn::VornGlassButton("rectangle.stack", QString(), funnel_);
  for (vorn::VornGlassButton* button : {folderTree_, hashGroups_}) {
    button->setLabelFont(S::font(S::caption2, QFont::DemiBold));
    styles->addWidget(button);
  }
  funnelRow->addLayout(styles);
  funnelRow->setAlignment(styles, Qt::AlignTop);
  exactColumn->addWidget(funnel_);
  // What the search leaves out, before a pass and after it.
  minimumNote_ = fontLabel(S::font(S::caption), S::token(Tokens::textMuted), exactSide_);
  minimumNote_->setWordWrap(true);
  exactColumn->addWidget(minimumNote_);
  unreadable_ = new UnreadablePlacesNotice(exactSide_);
  exactColumn->addWidget(unreadable_);

  exactContent_ = new QStackedWidget(exactSide_);
  auto* progress = new QProgressBar;
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedWidth(220);
  QPalette progressPalette = progress->palette();
  progressPalette.setColor(QPalette::Highlight, QColor(0x38, 0xBD, 0xF8));
  progress->setPalette(progressPalette);
  const shellWidgets::StateCard analysis = makeStateCard(progress);
  analysisCard_ = analysis.card;
  focusPlace::takesKeysWhileBusy(*analysisCard_);
  analysisTitle_ = analysis.title;
  analysisText_ = analysis.text;
  auto* emptySymbol = new QLabel;
  emptySymbol->setPixmap(vorn::VornSymbolIcon::pixmap("doc.on.doc.fill", 40, S::accent(), devicePixelRatioF()));
  const shellWidgets::StateCard empty = makeStateCard(emptySymbol);
  emptyCard_ = empty.card;
  emptyTitle_ = empty.title;
  emptyText_ = empty.text;
  treeHolder_ = new QWidget;
  auto* treeColumn = new QVBoxLayout(treeHolder_);
  treeColumn->setContentsMargins(0, 0, 0, 0);
  exactContent_->addWidget(analysisCard_);
  exactContent_->addWidget(emptyCard_);
  exactContent_->addWidget(treeHolder_);
  exactColumn->addWidget(exactContent_, 1);
  sides_->addWidget(exactSide_);

  column->addWidget(sides_, 1);

  // ---- Actions: one view-model operation each ----
  connect(exactMode_, &QAbstractButton::clicked, this,
          [this] { viewModel_.duplicateSubMode.set(DuplicateSubMode::exactSHA256); });
  connect(similarMode_, &QAbstractButton::clicked, this,
          [this] { viewModel_.duplicateSubMode.set(DuplicateSubMode::similarPhotos); });
  connect(buildArtifacts_, &QCheckBox::toggled, this, [this](bool on) {
    if (viewModel_.includeBuildArtifactsInDuplicates.get() != on) {
      viewModel_.includeBuildArtifactsInDuplicates.set(on);
    }
  });
  connect(keepOldest_, &QAbstractButton::clicked, this, [this] { viewModel_.autoSelectDuplicates(true); });
  connect(keepNewest_, &QAbstractButton::clicked, this, [this] { viewModel_.autoSelectDuplicates(false); });
  connect(scanDuplicates_, &QAbstractButton::clicked, this, [this] {
    if (const std::optional<std::string> folder = viewModel_.selectedFolderURL.get()) {
      viewModel_.scanDuplicates(*folder);
    } else {
      viewModel_.pickFolderAndScan();
    }
  });
  connect(trash_, &QAbstractButton::clicked, this, &DuplicatesWorkspaceView::requestExactTrash);
  connect(folderTree_, &QAbstractButton::clicked, this,
          [this] { viewModel_.duplicateDisplayStyle.set(DuplicateDisplayStyle::tree); });
  connect(hashGroups_, &QAbstractButton::clicked, this,
          [this] { viewModel_.duplicateDisplayStyle.set(DuplicateDisplayStyle::groups); });
  connect(keepLargest_, &QAbstractButton::clicked, this,
          [this] { viewModel_.autoSelectSimilarPhotosKeepLargest(); });
  connect(findSimilar_, &QAbstractButton::clicked, this, [this] {
    if (const std::optional<std::string> folder = viewModel_.selectedFolderURL.get()) {
      viewModel_.scanSimilarPhotos(*folder);
    } else {
      viewModel_.pickFolderAndScan();
    }
  });
  connect(similarTrash_, &QAbstractButton::clicked, this, &DuplicatesWorkspaceView::requestSimilarTrash);
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  // A refresh repaints what it changed: the tree and the cards ask for the
  // repaints of their own rows.
  refresh_->setRepaintsWholeView(false);
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
  orderKeys();
}

DuplicatesWorkspaceView::~DuplicatesWorkspaceView() = default;

void DuplicatesWorkspaceView::orderKeys() {
  // Made after the panel, a list's controls would come after all of the
  // window's. The list comes right after the mode switch (and the filter
  // that narrows it), the Trash of its selection the stop after it, then
  // how it is shown (folders or groups); the rest of the tree's bar and the
  // header's other commands follow.
  std::vector<QWidget*> parts{exactMode_, similarMode_};
  const auto add = [&parts](std::initializer_list<QWidget*> more) { parts.insert(parts.end(), more); };
  if (treeView_ != nullptr) {
    add({treeView_->filterField(), treeView_->clearFilterButton(), treeView_->list()});
  }
  add({groupList_, trash_, folderTree_, hashGroups_});
  if (treeView_ != nullptr) {
    add({treeView_->expandAllButton(), treeView_->collapseButton(), treeView_->clearSelectionButton(),
         treeView_->keepOneButton()});
  }
  add({buildArtifacts_, keepOldest_, keepNewest_, scanDuplicates_, keepLargest_, findSimilar_, similarTrash_,
       similarPhotos_});
  focusPlace::chainInOrder(parts);
}

void DuplicatesWorkspaceView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeActions();
}

void DuplicatesWorkspaceView::placeActions() {
  // Measured from the buttons as the view model says they will be shown: the
  // layouts' cached hints still hold the old labels until the next pass.
  const CleanWorkspaceViewModel& vm = viewModel_;
  std::vector<const QWidget*> shown;
  if (vm.duplicateSubMode.get() == DuplicateSubMode::exactSHA256) {
    shown = {buildArtifacts_, scanDuplicates_, trash_};
    if (!vm.duplicateGroups.get().empty()) {
      shown.insert(shown.end(), {keepOldest_, keepNewest_});
    }
  } else {
    shown = {findSimilar_, similarTrash_};
    if (!vm.similarPhotoGroups.get().empty()) {
      shown.push_back(keepLargest_);
    }
  }
  int actionsWidth = 0;
  for (const QWidget* action : shown) {
    actionsWidth += action->sizeHint().width() + 12;
  }
  // The card's margins, the modes, the spacing and the actions on one line.
  const int needed = 2 * 14 + exactMode_->sizeHint().width() + 6 + similarMode_->sizeHint().width() + 24 + actionsWidth;
  const bool wrap = width() < needed;
  if (wrap == actionsWrapped_) {
    return;
  }
  actionsWrapped_ = wrap;
  QHBoxLayout* from = wrap ? headerRow_ : wrappedRow_;
  QHBoxLayout* to = wrap ? wrappedRow_ : headerRow_;
  for (QWidget* group : {exactActions_, similarActions_}) {
    from->removeWidget(group);
    to->addWidget(group);
  }
}

std::optional<std::set<std::string>> DuplicatesWorkspaceView::selectionTheFilterShows() const {
  if (treeView_ == nullptr || vorn::unicode::trimmingWhitespace(treeView_->state().searchText.get()).empty()) {
    return std::nullopt;
  }
  // A filter opens every folder it keeps: its rows are every copy it shows.
  const std::set<std::string>& selected = viewModel_.selectedDuplicateURLs.get();
  std::set<std::string> shown;
  for (const FlattenedDuplicateRow& row : treeView_->state().visibleRows.get()) {
    if (!row.node->isDirectory()) {
      if (std::string path = row.node->path(); selected.contains(path)) {
        shown.insert(std::move(path));
      }
    }
  }
  return shown;
}

void DuplicatesWorkspaceView::requestExactTrash() {
  if (viewModel_.selectedDuplicateURLs.get().empty()) {
    return;
  }
  // What the filter shows of the selection: a copy it hides stays.
  SharedSet<std::string> selection = viewModel_.selectedDuplicateURLs.get();
  if (std::optional<std::set<std::string>> shown = selectionTheFilterShows()) {
    if (shown->empty()) {
      return;
    }
    selection = std::move(*shown);
  }
  // Each selected copy is looked up among the groups on the worker that
  // screens the request, in the groups and the selection as they are now.
  viewModel_.requestTrash([source = std::make_shared<const W::DuplicateTrashSource>(viewModel_.duplicateGroups.get(),
                                                                                    std::move(selection)),
                           language = viewModel_.language.get()] {
    W::TrashRequest request = source->request(language);
    return CleanWorkspaceViewModel::TrashRequestDraft{std::move(request.urls), request.estimatedBytes,
                                                      std::move(request.itemBytes), std::move(request.title), {}};
  });
}

void DuplicatesWorkspaceView::requestSimilarTrash() {
  const W::TrashRequest request = W::similarPhotoTrashRequest(
      viewModel_.similarPhotoGroups.get(), viewModel_.selectedSimilarPhotoURLs.get(), viewModel_.language.get());
  viewModel_.requestTrash(request.urls, request.estimatedBytes, request.itemBytes, request.title);
}

bool DuplicatesWorkspaceView::confirmTrashRequest(const std::string& requestId) {
  const std::optional<TrashConfirmationRequest>& pending = viewModel_.pendingTrashRequest.get();
  if (!pending || pending->id != requestId) {
    return false;
  }
  viewModel_.confirmPendingTrash();
  return true;
}

void DuplicatesWorkspaceView::refreshNow() { refresh_->runNow(); }

void DuplicatesWorkspaceView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const auto text = [language](std::string_view en, std::string_view tr) {
    return shellWidgets::localized(en, tr, language);
  };
  const bool exact = vm.duplicateSubMode.get() == DuplicateSubMode::exactSHA256;
  S::setButtonText(exactMode_, text("Exact SHA-256", "Birebir SHA-256"));
  // "Vision" names a facility this system does not have: the photos are
  // compared by the application's own perceptual prints.
  S::setButtonText(similarMode_, text("Similar Photos (Perceptual)", "Benzer Fotoğraflar (Görsel)"));
  exactMode_->setActive(exact);
  similarMode_->setActive(!exact);
  if (!exact && similarPhotos_ == nullptr) {
    similarPhotos_ = new SimilarPhotosView(viewModel_, nullptr, &thumbnails_);
    sides_->addWidget(similarPhotos_);
    orderKeys();
  }
  sides_->setCurrentWidget(exact ? exactSide_ : static_cast<QWidget*>(similarPhotos_));

  // Exact actions.
  const bool hasGroups = !vm.duplicateGroups.get().empty();
  buildArtifacts_->setText(text("Include node_modules/build", "node_modules/build dahil"));
  buildArtifacts_->setAccessibleName(buildArtifacts_->text());
  if (buildArtifacts_->isChecked() != vm.includeBuildArtifactsInDuplicates.get()) {
    buildArtifacts_->setChecked(vm.includeBuildArtifactsInDuplicates.get());
  }
  S::setButtonText(keepOldest_, text("Keep Oldest", "En Eskiyi Koru"));
  S::setButtonText(keepNewest_, text("Keep Newest", "En Yeniyi Koru"));
  S::setButtonText(scanDuplicates_, text("Scan Duplicates", "Kopyaları Tara"));
  scanDuplicates_->setEnabled(!vm.isScanning.get());
  // The button says what its move takes: never the copy a fully selected
  // group keeps, nor a selected path no group lists.
  CleanWorkspaceViewModel::DuplicateTrashFigure toMove =
      vm.selectedDuplicateURLs.get().empty() ? CleanWorkspaceViewModel::DuplicateTrashFigure{} : vm.duplicateTrashFigure();
  // A filter of the folder tree: only the selected copies it shows, which
  // the button says of the others.
  QString hidden;
  if (std::optional<std::set<std::string>> shown = selectionTheFilterShows(); shown && toMove.copies > 0) {
    const W::TrashRequest request = W::DuplicateTrashSource(vm.duplicateGroups.get(), *shown).request(language);
    hidden = W::hiddenCopiesNote(
        static_cast<int64_t>(toMove.copies) - static_cast<int64_t>(request.urls.size()), language);
    toMove = {request.estimatedBytes, request.urls.size()};
  }
  const bool hasSelection = toMove.copies > 0;
  S::setButtonText(trash_, W::trashButtonLabel(hasSelection, toMove.bytes, language));
  trash_->setEnabled(hasSelection && !vm.isTrashing.get());
  if (trash_->toolTip() != hidden) {
    trash_->setToolTip(hidden);
    trash_->setAccessibleDescription(hidden);
  }

  // Similar actions.
  S::setButtonText(keepLargest_, text("Keep Largest", "En Büyüğü Koru"));
  S::setButtonText(findSimilar_, text("Find Similar Photos", "Benzer Fotoğraf Ara"));
  findSimilar_->setEnabled(!vm.isScanning.get());
  const bool hasPhotos = !vm.selectedSimilarPhotoURLs.get().empty();
  S::setButtonText(similarTrash_,
          W::trashButtonLabel(hasPhotos, hasPhotos ? vm.selectedSimilarPhotoBytes() : 0, language));
  similarTrash_->setEnabled(hasPhotos && !vm.isTrashing.get());
  // Placed before anything is shown or hidden: showing a widget lays the
  // window out at once, and with the new labels on one line too wide for it
  // the window would grow.
  placeActions();
  // The group going away is hidden first: showing a widget lays the window
  // out at once, and with both groups on the line it would grow.
  (exact ? similarActions_ : exactActions_)->setVisible(false);
  (exact ? exactActions_ : similarActions_)->setVisible(true);
  keepOldest_->setVisible(hasGroups);
  keepNewest_->setVisible(hasGroups);
  keepLargest_->setVisible(!vm.similarPhotoGroups.get().empty());

  // The funnel, only after a pass.
  const std::optional<DuplicateScanStats>& stats = vm.duplicateStats.get();
  funnel_->setVisible(stats.has_value());
  if (stats) {
    const W::FunnelValues values = W::funnelValues(*stats, vm.duplicateGroups.get(), language);
    const QString labels[4] = {text("Files Scanned", "Taranan"), text("Stage 1: Size Match", "Aşama 1: Boyut"),
                               text("Stage 2: 4KB Print", "Aşama 2: 4KB İz"), text("Stage 3: SHA-256", "Aşama 3: SHA-256")};
    const QString numbers[4] = {values.filesScanned, values.sizeMatch, values.partialPrint, values.sha256};
    for (int pill = 0; pill < 4; ++pill) {
      funnelLabels_[pill]->setText(labels[pill]);
      funnelValues_[pill]->setText(numbers[pill]);
    }
  }
  const bool treeStyle = vm.duplicateDisplayStyle.get() == DuplicateDisplayStyle::tree;
  S::setButtonText(folderTree_, text("Folder Tree", "Klasör Ağacı"));
  S::setButtonText(hashGroups_, text("Hash Groups", "Hash Grupları"));
  folderTree_->setActive(treeStyle);
  hashGroups_->setActive(!treeStyle);
  minimumNote_->setText(W::minimumSizeNote(duplicateMinimumFileBytes, language));
  unreadable_->setPlaces(vm.duplicateUnreadablePlaces.get(), language);

  // The content. The groups' folder tree is built when the module first
  // shows it, and with every pass from then on. Keys in the content stay
  // in it while the tree is made anew (on the card that says so).
  const focusPlace::KeysInStack keysInContent(*exactContent_);
  if (exact && treeStyle) {
    viewModel_.requestDuplicateTree();
  }
  const std::optional<DuplicateTreeNode>& root = vm.duplicateTreeRoot.get();
  const W::ExactContent content = W::exactContent(vm.isAnalyzingDuplicatesInBackground.get(), hasGroups, treeStyle,
                                                  root.has_value(), vm.isDuplicateTreeDeferred());
  if (content == W::ExactContent::treeBeingBuilt) {
    analysisTitle_->setText(text("Arranging Duplicates by Folder…", "Kopyalar Klasörlere Göre Düzenleniyor…"));
    analysisText_->setText(text("The folder tree appears here in a moment; Hash Groups shows the groups now.",
                                "Klasör ağacı birazdan burada görünecek; gruplar Hash Grupları'nda şimdiden görülebilir."));
  } else {
    analysisTitle_->setText(
        text("Verifying SHA-256 Duplicates in Background…", "SHA-256 Kopyalar Arka Planda Doğrulanıyor…"));
    analysisText_->setText(text(
        "Disk Map, Large Files, and VadUdara are already interactive. Duplicate groups will appear automatically as "
        "soon as hashing completes.",
        "Disk Haritası, Büyük Dosyalar ve VadUdara şimdiden kullanıma hazır. Hash doğrulaması biter bitmez kopya "
        "grupları otomatik görünecektir."));
  }
  analysisCard_->setAccessibleName(analysisTitle_->text());
  analysisCard_->setAccessibleDescription(analysisText_->text());
  emptyTitle_->setText(W::emptyTitle(stats.has_value(), language));
  emptyText_->setText(text(
      "Automatically shares the single unified folder scan: eliminates unique sizes in O(N), filters via 4KB partial "
      "prints, and verifies identical copies with SHA-256.",
      "Tek birleşik klasör taramasını ortak kullanır: benzersiz boyutları O(N)'de eler, 4KB parmak iziyle süzer ve tam "
      "kopyaları SHA-256 ile doğrular."));
  if (content == W::ExactContent::folderTree) {
    if (treeView_ == nullptr) {
      treeView_ = new DuplicateTreeView(viewModel_, *root, treeHolder_);
      treeHolder_->layout()->addWidget(treeView_);
      // Its filter decides what the Trash button counts.
      connect(&treeView_->state(), &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
      orderKeys();
    } else {
      treeView_->setRoot(*root);
    }
  } else if (treeView_ != nullptr) {
    // The tree's own state ends with it: shown again, it starts afresh.
    delete treeView_;
    treeView_ = nullptr;
  }
  if (content == W::ExactContent::hashGroups && groupList_ == nullptr) {
    groupList_ = new DuplicateGroupListView(viewModel_, nullptr, &thumbnails_);
    exactContent_->addWidget(groupList_);
    orderKeys();
  }
  switch (content) {
    case W::ExactContent::backgroundAnalysis:
    case W::ExactContent::treeBeingBuilt:
      exactContent_->setCurrentWidget(analysisCard_);
      break;
    case W::ExactContent::empty:
      exactContent_->setCurrentWidget(emptyCard_);
      break;
    case W::ExactContent::folderTree:
      exactContent_->setCurrentWidget(treeHolder_);
      break;
    case W::ExactContent::hashGroups:
      exactContent_->setCurrentWidget(groupList_);
      break;
  }
  // The cards follow even while hidden, so they never hold groups that
  // are gone.
  if (groupList_ != nullptr) {
    groupList_->refresh();
  }
  if (similarPhotos_ != nullptr) {
    similarPhotos_->refresh();
  }

  // A new pending move to the Trash: the window asks for its confirmation.
  const std::optional<TrashConfirmationRequest>& pending = vm.pendingTrashRequest.get();
  const std::optional<std::string> pendingId = pending ? std::optional<std::string>(pending->id) : std::nullopt;
  if (pendingId != announcedRequest_) {
    announcedRequest_ = pendingId;
    if (pendingId) {
      Q_EMIT trashConfirmationRequested(qs(*pendingId));
    }
  }
}

}  // namespace sorvik

#include "moc_DuplicatesWorkspaceView.cpp"
