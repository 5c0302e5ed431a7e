#include "SorvikApp/Views/Junk/SystemJunkView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Junk/SystemJunkItemList.h"
#include "SorvikApp/Views/Junk/SystemJunkPresenter.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/FocusPlace.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"
#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <utility>

namespace sorvik {
namespace {

using shellWidgets::qs;

namespace S = PanelStyle;
namespace JunkP = SystemJunkPresenter;
using Tokens = vorn::VornGlassTokens;
using shellWidgets::fontLabel;
using shellWidgets::setTextIfChanged;
using shellWidgets::stateCard;
using shellWidgets::StateCard;

}  // namespace

SystemJunkView::SystemJunkView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("systemJunkPanel"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = shellWidgets::column(this, 12);

  // ---- The header card ----
  // The search and the commands stand beside the title where it is whole
  // beside them, else on a line of their own below it (a narrow window,
  // the longer Turkish title).
  auto* textsBody = new QWidget;
  auto* actionsBody = new QWidget;
  // Below the title, they flow on to a second line in a narrow panel.
  auto* header = new vorn::VornFlowLayout(12, 8, actionsBody);
  header->setContentsMargins(0, 0, 0, 0);
  auto* titles = new QVBoxLayout(textsBody);
  titles->setContentsMargins(0, 0, 0, 0);
  titles->setSpacing(3);
  QWidget* headerBody = textsBody;
  auto* title = new shellWidgets::ElidedLabel(Qt::ElideRight, headerBody);
  title->setFont(S::font(15, QFont::DemiBold));
  shellWidgets::setTextColor(*title, S::token(Tokens::textPrimary));
  title_ = title;
  titles->addWidget(title_);
  auto* secondLine = new QHBoxLayout;
  secondLine->setSpacing(8);
  // Longer than the header leaves it beside the search and the commands:
  // shortened to its width, whole in its tooltip.
  subtitle_ = new shellWidgets::ElidedLabel(Qt::ElideRight, headerBody);
  subtitle_->setFont(S::font(S::caption));
  subtitle_->setTextFormat(Qt::PlainText);
  shellWidgets::setTextColor(*subtitle_, S::token(Tokens::textSecondary));
  count_ = fontLabel(S::font(S::caption), S::token(Tokens::textSecondary), headerBody);
  // The pill paints its own capsule: a style sheet would send the label
  // through the style-sheet style, the longest part of the panel's build
  // (up to 70 ms of a switch).
  purgeableBox_ = new shellWidgets::ShapeBackground(QColor(56, 189, 248, 36), Qt::transparent, 8, headerBody);
  purgeable_ = fontLabel(S::font(S::caption2, QFont::DemiBold), QColor(0x38, 0xBD, 0xF8), purgeableBox_);
  auto* purgeableRow = new QHBoxLayout(purgeableBox_);
  purgeableRow->setContentsMargins(7, 2, 7, 2);
  purgeableRow->addWidget(purgeable_);
  secondLine->addWidget(subtitle_);
  secondLine->addWidget(count_);
  secondLine->addWidget(purgeableBox_);
  secondLine->addStretch(1);
  titles->addLayout(secondLine);
  headerBody = actionsBody;
  search_ = new QLineEdit(headerBody);
  vorn::applyGlassInputField(*search_, 8, 10, 6);
  search_->setFont(S::font(S::caption));
  search_->setFixedWidth(150);
  header->addWidget(search_);
  scan_ = new vorn::VornGlassButton("magnifyingglass", QString(), headerBody);
  emptyTrash_ = new vorn::VornGlassButton("trash.slash", QString(), headerBody);
  clean_ = new vorn::VornPrimaryButton(QString(), headerBody);
  clean_->setSymbolName("trash.fill");
  header->addWidget(scan_);
  header->addWidget(emptyTrash_);
  header->addWidget(clean_);
  column->addWidget(new vorn::VornGlassCard(14, 14, new shellWidgets::StackingRow(textsBody, actionsBody, title_, 12)));

  // ---- The chip strip ----
  // The chips wrap onto a second line rather than run out of the window.
  auto* strip = new QHBoxLayout;
  strip->setSpacing(8);
  auto* chipHolder = new QWidget;
  chipHolder->setObjectName(QStringLiteral("junkChips"));
  chipHolder->setAttribute(Qt::WA_TranslucentBackground);
  chipRow_ = new vorn::VornFlowLayout(6, 6, chipHolder);
  chipRow_->setContentsMargins(0, 0, 0, 0);
  strip->addWidget(chipHolder, 1, Qt::AlignTop);
  safeOnly_ = new vorn::VornGlassButton(QString());
  toggleVisible_ = new vorn::VornGlassButton(QString());
  for (vorn::VornGlassButton* button : {safeOnly_, toggleVisible_}) {
    button->setLabelFont(S::font(S::caption));
    strip->addWidget(button, 0, Qt::AlignTop);
  }
  column->addLayout(strip);
  // An unreadable Trash is no empty one: said on its own line, in the
  // notice's colour, above the list of every place not read.
  trashNote_ = fontLabel(S::font(S::caption, QFont::Medium), S::token(Tokens::warning));
  trashNote_->setObjectName(QStringLiteral("junkTrashNote"));
  trashNote_->setWordWrap(true);
  trashNote_->setTextFormat(Qt::PlainText);
  column->addWidget(trashNote_);
  unreadable_ = new UnreadablePlacesNotice;
  column->addWidget(unreadable_);

  // ---- The lower area ----
  lower_ = new QStackedWidget;
  auto* spinner = new vorn::VornActivitySpinner(32, S::accent());
  const StateCard scanning = stateCard(spinner, false, nullptr, S::font(13, QFont::DemiBold));
  scanningCard_ = scanning.card;
  focusPlace::takesKeysWhileBusy(*scanningCard_);
  scanningText_ = scanning.title;
  auto* emptySymbol = new QLabel;
  emptySymbol->setPixmap(vorn::VornSymbolIcon::pixmap("wand.and.stars", 42, S::accent(), devicePixelRatioF()));
  emptyScan_ = new vorn::VornPrimaryButton(QString());
  emptyScan_->setSymbolName("magnifyingglass");
  const StateCard empty = stateCard(emptySymbol, true, emptyScan_, S::font(S::title3, QFont::DemiBold));
  emptyCard_ = empty.card;
  emptyTitle_ = empty.title;
  emptyText_ = empty.text;
  list_ = new SystemJunkItemListView(viewModel_);
  lower_->addWidget(scanningCard_);
  lower_->addWidget(list_);
  lower_->addWidget(emptyCard_);
  column->addWidget(lower_, 1);
  orderKeys();

  // ---- Commands ----
  connect(search_, &QLineEdit::textEdited, this,
          [this](const QString& text) { viewModel_.junkSearchText.set(text.toStdString()); });
  connect(scan_, &QAbstractButton::clicked, this, [this] { viewModel_.scanSystemJunk(); });
  connect(emptyScan_, &QAbstractButton::clicked, this, [this] { viewModel_.scanSystemJunk(); });
  connect(emptyTrash_, &QAbstractButton::clicked, this, [this] {
    if (!viewModel_.isEmptyingTrash.get()) {
      viewModel_.requestEmptyTrash();
    }
  });
  connect(clean_, &QAbstractButton::clicked, this, &SystemJunkView::cleanSelected);
  connect(safeOnly_, &QAbstractButton::clicked, this, [this] { viewModel_.selectSafeSystemJunk(); });
  connect(toggleVisible_, &QAbstractButton::clicked, this, [this] { viewModel_.toggleVisibleSystemJunkSelection(); });

  refresh_ = new ViewRefresh(*this, [this] { refreshNow(); });
  // A keystroke in the search changes the list and nothing else: the list
  // lays out its new rows within the refresh and repaints the rows in view,
  // the other widgets repaint themselves when what they show changes, and
  // the header and the chips are not painted again at every key.
  refresh_->setRepaintsWholeView(false);
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refreshNow();
}

SystemJunkView::~SystemJunkView() = default;

void SystemJunkView::cleanSelected() {
  // What the list shows of the selection: a row the filter hides stays.
  if (viewModel_.selectedSystemJunkCount() == 0 || viewModel_.isTrashing.get()) {
    return;
  }
  // The selected items are looked up and their paths packed on the worker
  // that screens the request, in the report, the selection and the ignore
  // list as they are now (the report's items and the selection are shared:
  // nothing is copied here).
  viewModel_.requestTrash([selected = viewModel_.selectedSystemJunk(), language = viewModel_.language.get()] {
    JunkP::CleanSource source;
    selected.visit([&source](const SystemJunkItem& item) { source.add(item); });
    std::optional<JunkP::TrashRequest> request = source.request(language);
    if (!request) {
      return CleanWorkspaceViewModel::TrashRequestDraft{};
    }
    return CleanWorkspaceViewModel::TrashRequestDraft{std::move(request->urls), request->estimatedBytes,
                                                      std::move(request->itemBytes), std::move(request->title),
                                                      std::move(request->removedForGood)};
  });
}

void SystemJunkView::tapChip(std::optional<SystemJunkCategory> category) {
  viewModel_.activeJunkCategoryFilter.set(category ? JunkP::filterAfterTap(viewModel_.activeJunkCategoryFilter.get(),
                                                                       *category)
                                                   : std::nullopt);
}

void SystemJunkView::rebuildChips() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const std::vector<JunkP::Chip> chips =
      JunkP::chips(vm.cachedJunkCategoryStats.get(), vm.activeJunkCategoryFilter.get(), vm.language.get());
  std::vector<std::string> texts;
  for (const JunkP::Chip& chip : chips) {
    texts.push_back(chip.text + (chip.category ? std::string(rawValue(*chip.category)) : std::string()));
  }
  if (texts != chipTexts_) {
    for (vorn::VornGlassButton* button : chips_) {
      chipRow_->removeWidget(button);
      button->deleteLater();
    }
    chips_.clear();
    for (const JunkP::Chip& chip : chips) {
      auto* button = chip.category ? new vorn::VornGlassButton(std::string(symbolName(*chip.category)), qs(chip.text))
                                   : new vorn::VornGlassButton(qs(chip.text));
      button->setLabelFont(S::font(S::caption, QFont::Medium));
      button->setAccessibleName(qs(chip.text));
      const std::optional<SystemJunkCategory> category = chip.category;
      connect(button, &QAbstractButton::clicked, this, [this, category] { tapChip(category); });
      chipRow_->addWidget(button);
      chips_.push_back(button);
    }
    chipTexts_ = std::move(texts);
    orderKeys();
  }
  for (size_t index = 0; index < chips.size(); ++index) {
    chips_[index]->setActive(chips[index].active);
  }
}

void SystemJunkView::orderKeys() {
  // The list is the next stop after the search that narrows it (or, while
  // it is empty, the card in its place), and what cleans its selection the
  // stop after it; the other commands and the chips follow.
  focusPlace::chainInOrder({search_, list_, emptyCard_, clean_, scan_, emptyTrash_, chipRow_->parentWidget(),
                            safeOnly_, toggleVisible_});
}

void SystemJunkView::refreshNow() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const std::optional<SystemJunkScanReport>& report = vm.systemJunkReport.get();

  static_cast<shellWidgets::ElidedLabel*>(title_)->setFullText(qs(JunkP::headerTitle(language)));
  subtitle_->setVisible(!report);
  count_->setVisible(report.has_value());
  if (report) {
    setTextIfChanged(*count_, qs(JunkP::countLine(vm.shownJunkTotals(), language)));
  } else {
    const QString subtitle = qs(JunkP::headerSubtitle(language));
    static_cast<shellWidgets::ElidedLabel*>(subtitle_)->setFullText(subtitle);
  }
  const std::optional<std::string> pill = report ? JunkP::purgeablePill(*report) : std::nullopt;
  purgeableBox_->setVisible(pill.has_value());
  if (pill) {
    setTextIfChanged(*purgeable_, qs(*pill));
  }

  const QString placeholder = qs(JunkP::searchPlaceholder(language));
  search_->setPlaceholderText(placeholder);
  search_->setAccessibleName(placeholder);
  if (search_->text().toStdString() != vm.junkSearchText.get()) {
    search_->setText(qs(vm.junkSearchText.get()));
  }
  S::setButtonText(scan_, qs(JunkP::scanButton(language)));
  scan_->setEnabled(!vm.isScanningSystemJunk.get());
  S::setButtonText(emptyTrash_, qs(JunkP::emptyTrashButton(language)));
  emptyTrash_->setVisible(JunkP::showsEmptyTrash(vm.trashBinBytes()));
  emptyTrash_->setEnabled(!vm.isEmptyingTrash.get());
  const bool hasSelection = vm.selectedSystemJunkCount() > 0;
  S::setButtonText(clean_,
                   qs(JunkP::cleanButton(hasSelection, hasSelection ? vm.selectedSystemJunkBytes() : 0, language)));
  const QString hidden = qs(JunkP::hiddenSelectionNote(vm.hiddenSelectedSystemJunkCount(), language));
  if (clean_->toolTip() != hidden) {
    clean_->setToolTip(hidden);
    clean_->setAccessibleDescription(hidden);
  }
  clean_->setEnabled(JunkP::cleanButtonEnabled(hasSelection, vm.isTrashing.get()));

  rebuildChips();
  const bool listed = !vm.cachedFilteredJunkItems.get().empty();
  S::setButtonText(safeOnly_, qs(JunkP::safeOnlyButton(language)));
  S::setButtonText(toggleVisible_, qs(JunkP::toggleVisibleButton(language)));
  safeOnly_->setVisible(listed);
  toggleVisible_->setVisible(listed);
  // Not while a new scan runs: its places are not known yet.
  const QString trashNote =
      report && !vm.isScanningSystemJunk.get() ? qs(JunkP::trashNote(vm.unreadableTrashPlaces(), language)) : QString();
  setTextIfChanged(*trashNote_, trashNote);
  if (trashNote_->accessibleName() != trashNote) {
    trashNote_->setAccessibleName(trashNote);
  }
  trashNote_->setVisible(!trashNote.isEmpty());
  unreadable_->setPlaces(report && !vm.isScanningSystemJunk.get() ? report->unreadablePlaces
                                                                  : std::vector<UnreadablePlace>{},
                         language);

  // Keys in the list stay on the card in its place while a scan runs.
  const focusPlace::KeysInStack keysInLower(*lower_);
  switch (JunkP::lowerArea(vm.isScanningSystemJunk.get(), report.has_value(), listed)) {
    case JunkP::LowerArea::scanning:
      setTextIfChanged(*scanningText_, qs(JunkP::scanningText(language)));
      scanningCard_->setAccessibleName(scanningText_->text());
      lower_->setCurrentWidget(scanningCard_);
      break;
    case JunkP::LowerArea::list:
      list_->refresh();
      lower_->setCurrentWidget(list_);
      break;
    case JunkP::LowerArea::firstRunEmpty:
    case JunkP::LowerArea::noMatchEmpty:
      setTextIfChanged(*emptyTitle_, qs(JunkP::emptyTitle(report.has_value(), language)));
      setTextIfChanged(*emptyText_, qs(JunkP::emptyDescription(language)));
      S::setButtonText(emptyScan_, qs(JunkP::emptyScanButton(language)));
      lower_->setCurrentWidget(emptyCard_);
      break;
  }
  if (lower_->currentWidget() != list_) {
    // The list follows even while hidden, so it never holds rows of a
    // report that is gone.
    list_->refresh();
  }
}

}  // namespace sorvik

#include "moc_SystemJunkView.cpp"
