#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/LiveScanPill.h"
#include "SorvikApp/Views/Shared/FocusPlace.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Shared/YieldingRowLayout.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornFeedbackButton.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornLanguagePackLookup.h"
#include "VornKit/Design/VornLanguagePicker.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Design/VornTitlebarHeader.h"
#include "VornKit/Design/VornVersionBadge.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace sorvik {
namespace {

namespace present = toolbarPresenter;
using shellWidgets::accent;
using shellWidgets::color;
using shellWidgets::qs;
using vorn::VornGlassTokens;

constexpr int subtitleWidth = 320;

constexpr ToolbarControl allControls[] = {ToolbarControl::undo,       ToolbarControl::smartCare,
                                          ToolbarControl::clusters,   ToolbarControl::scanFolder,
                                          ToolbarControl::rescan,     ToolbarControl::exportMenu,
                                          ToolbarControl::preferences};

// The version badge as a plain button: the badge is its whole face.
class BadgeButton : public QAbstractButton {
 public:
  explicit BadgeButton(QWidget* badge) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(badge);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {}
};

// The room a button's label takes beside its symbol.
int labelWidth(const QAbstractButton& button, const QString& text) {
  if (text.isEmpty()) {
    return 0;
  }
  const double spacing =
      qobject_cast<const vorn::VornGlassButton*>(&button) != nullptr ? vorn::VornGlassButton::symbolSpacing : 6;
  return static_cast<int>(std::ceil(QFontMetricsF(button.font()).horizontalAdvance(text) + spacing));
}

// `bare`: the symbol alone, the label read from the tooltip.
void label(QAbstractButton& button, const std::string& text, const std::string& help, const std::string& name,
           bool bare) {
  const QString shown = bare ? QString() : qs(text);
  if (auto* glass = qobject_cast<vorn::VornGlassButton*>(&button)) {
    if (glass->label() != shown) {
      glass->setLabel(shown);
    }
  } else if (auto* primary = qobject_cast<vorn::VornPrimaryButton*>(&button)) {
    if (primary->label() != shown) {
      primary->setLabel(shown);
    }
  }
  button.setToolTip(bare && help.empty() ? qs(text) : qs(help));
  button.setAccessibleName(qs(name));
}

// A one-line text of the title row: whole where there is room, else
// shortened at its end, to the ellipsis alone at the least.
shellWidgets::ElidedLabel* shortenedText(const QString& text, const QFont& font, const QColor& textColor) {
  auto* label = new shellWidgets::ElidedLabel(Qt::ElideRight);
  label->setFont(font);
  shellWidgets::setTextColor(*label, textColor);
  label->setFullText(text);
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QChar(0x2026)) + 1);
  label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  return label;
}

}  // namespace

WorkspaceToolbar::WorkspaceToolbar(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), shownLanguage_(viewModel.language.get()) {
  setObjectName(QStringLiteral("workspaceToolbar"));
  setAttribute(Qt::WA_TranslucentBackground);
  CleanWorkspaceViewModel& vm = viewModel_;

  // Where the actions leave the title row less room than it asks for (a
  // narrow window once Undo Trash shows), its texts end in an ellipsis
  // rather than being cut.
  auto* name = shortenedText(qs(present::productName), vorn::VornFonts::system(16, QFont::Bold),
                             color(VornGlassTokens::textPrimary));
  auto* tagline = new shellWidgets::ShapeBackground(accent(0.16), Qt::transparent, vorn::glassShape::capsuleRadius);
  tagline_ = tagline;
  auto* taglineText = shortenedText(qs(present::editionTagline), vorn::VornFonts::system(11, QFont::DemiBold),
                                    accent());
  auto* taglineRow = new QHBoxLayout(tagline);
  taglineRow->setContentsMargins(6, 2, 6, 2);
  taglineRow->addWidget(taglineText);
  tagline->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  version_ = new BadgeButton(new vorn::VornVersionBadge(vm.appVersion, false));
  version_->setObjectName(QStringLiteral("versionBadge"));
  // Short of room, the tagline gives way (altogether: a decoration, whole
  // or not there), within the title row and, before anything of the header
  // shortens, in the whole row (fitTagline); the name and the version
  // never: shortened to "…" they say nothing. What the row is then short
  // of, the texts beside it give (the subtitle, the memory sibling's pill).
  name->setMinimumWidth(name->sizeHint().width());
  taglineText->setMinimumWidth(taglineText->sizeHint().width());
  version_->setMinimumWidth(version_->sizeHint().width());
  titleRow_ = new YieldingRowLayout(6);
  titleRow_->addWidget(name, 0);
  titleRow_->addWidget(tagline, 2, YieldingRowLayout::GivingWay::vanishes);
  titleRow_->addWidget(version_, 1);
  subtitle_ = new shellWidgets::MiddleElidedLabel;
  subtitle_->setFont(vorn::VornFonts::system(11));
  shellWidgets::setTextColor(*subtitle_, color(VornGlassTokens::textSecondary));
  subtitle_->setMaximumWidth(subtitleWidth);
  subtitle_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto* titles = new QVBoxLayout;
  titles_ = titles;
  titles->setSpacing(1);
  titles->addLayout(titleRow_);
  titles->addWidget(subtitle_);
  auto* brand = new QHBoxLayout;
  brand->setSpacing(10);
  brand->addWidget(new vorn::VornBrandMark(26, vorn::VornBrandMarkStyle::currentApp()));
  brand->addLayout(titles);

  pill_ = new LiveScanPill(
      vm.progressMonitor, vm.language.get(), [this] { viewModel_.selectedTab.set(CleanModuleTab::duplicates); },
      [this] { viewModel_.cancelActiveScan(); });

  undo_ = new vorn::VornGlassButton(std::string(present::symbol(ToolbarControl::undo)), QString());
  smartCare_ = new vorn::VornGlassButton(std::string(present::symbol(ToolbarControl::smartCare)), QString());
  clusters_ = new vorn::VornGlassButton(std::string(present::symbol(ToolbarControl::clusters)), QString());
  scanFolder_ = new vorn::VornPrimaryButton(QString());
  scanFolder_->setSymbolName(std::string(present::symbol(ToolbarControl::scanFolder)));
  rescan_ = new vorn::VornGlassButton(std::string(present::symbol(ToolbarControl::rescan)), QString());
  export_ = new vorn::VornGlassButton(std::string(present::symbol(ToolbarControl::exportMenu)), QString());
  preferences_ = new vorn::VornGlassButton(std::string(present::symbol(ToolbarControl::preferences)), QString());
  exportMenu_ = new QMenu(this);
  exportCsv_ = exportMenu_->addAction(vorn::VornSymbolIcon::icon("tablecells", palette().color(QPalette::Text)),
                                      QString());
  exportJson_ = exportMenu_->addAction(vorn::VornSymbolIcon::icon("curlybraces", palette().color(QPalette::Text)),
                                       QString());
  language_ = new vorn::VornLanguageMenuButton(vm.language.get(), [this](vorn::VornLanguage chosen) {
    chooseLanguage(chosen);
  });
  // The view model stores the choice and has the settings file written on
  // a worker: the menu only keeps it in the settings' memory.
  language_->model().leaveWritingToHost();
  // Which languages have texts is read from the language-pack folders, off
  // the GUI thread and early, so that the menus opening later (this one and
  // Edit ▸ Language) find it known; one opened before shows what is known
  // and fills in when the answer comes.
  vorn::languagePackLookup::read();

  row_ = new QHBoxLayout(this);
  applyHeaderPadding();
  row_->setSpacing(12);
  row_->addLayout(brand);
  row_->addStretch(1);
  row_->addWidget(pill_);
  for (QWidget* control : std::initializer_list<QWidget*>{undo_, smartCare_, clusters_, scanFolder_, rescan_, export_,
                                                          preferences_, language_}) {
    row_->addWidget(control);
  }
  rebuildFeedbackButton();
  // As tall with the scan pill as without it: the window does not jump when
  // a scan goes to the background.
  setMinimumHeight(std::max(pill_->sizeHint().height() + 2 * static_cast<int>(verticalPadding),
                            static_cast<int>(vorn::VornUnifiedTitlebarMetrics::standardHeight)));
  // The row is the window's header: its empty background moves the window.
  new vorn::VornTitlebarHeader(*this);

  connect(version_, &QAbstractButton::clicked, this, [this] { viewModel_.showVersionLogsSheet.set(true); });
  connect(undo_, &QAbstractButton::clicked, this, [this] { viewModel_.undoLastCleanup(); });
  connect(smartCare_, &QAbstractButton::clicked, this, [this] {
    viewModel_.selectedTab.set(CleanModuleTab::smartCare);
    viewModel_.runSmartCareScan();
  });
  connect(clusters_, &QAbstractButton::clicked, this, [this] { viewModel_.openClusterPlanner(std::nullopt); });
  connect(scanFolder_, &QAbstractButton::clicked, this, [this] { viewModel_.pickFolderAndScan(); });
  connect(rescan_, &QAbstractButton::clicked, this, [this] { viewModel_.scanActiveTab(); });
  connect(export_, &QAbstractButton::clicked, this,
          [this] { exportMenu_->popup(export_->mapToGlobal(QPoint(0, export_->height()))); });
  connect(exportCsv_, &QAction::triggered, this,
          [this] { viewModel_.exportCurrentReport(CleanupReportFormat::csv); });
  connect(exportJson_, &QAction::triggered, this,
          [this] { viewModel_.exportCurrentReport(CleanupReportFormat::json); });
  connect(preferences_, &QAbstractButton::clicked, this, [this] { viewModel_.showSettingsSheet.set(true); });

  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  refresh_->setRepaintsWholeView(false);
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
}

void WorkspaceToolbar::setAccountWidget(QWidget* widget) {
  if (account_ == widget) {
    return;
  }
  delete account_;
  account_ = widget;
  if (account_ != nullptr) {
    row_->insertWidget(row_->indexOf(pill_), account_);
  }
  orderKeys();
}

void WorkspaceToolbar::setStatusWidget(QWidget* widget) {
  if (status_ == widget) {
    return;
  }
  delete status_;
  status_ = widget;
  if (status_ != nullptr) {
    row_->insertWidget(row_->indexOf(pill_), status_);
  }
  orderKeys();
}

void WorkspaceToolbar::orderKeys() {
  // Tab walks the row as it reads, whenever a control joined it: one given
  // or made anew after the window was (the account pill, the status pill,
  // the feedback button of a new language) would otherwise come after
  // everything of the window, the sidebar and the panel included.
  focusPlace::chainInOrder({version_, feedback_, account_, status_, pill_, undo_, smartCare_, clusters_, scanFolder_,
                            rescan_, export_, preferences_, language_});
}

void WorkspaceToolbar::refresh() { refresh_->runNow(); }

void WorkspaceToolbar::setTitlebarMetrics(const vorn::VornUnifiedTitlebarMetrics& metrics) {
  titlebarMetrics_ = metrics;
  applyHeaderPadding();
}

void WorkspaceToolbar::applyHeaderPadding() {
  const vorn::VornHeaderBarPadding padding =
      vorn::headerBarPadding(titlebarMetrics_, trailingPadding, verticalPadding);
  const auto px = [](double value) { return static_cast<int>(std::lround(value)); };
  // A layout's margins are not mirrored: the leading edge is the right one
  // in a right-to-left language.
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  row_->setContentsMargins(px(rightToLeft ? padding.trailing : padding.leading), px(padding.top),
                           px(rightToLeft ? padding.leading : padding.trailing), px(padding.bottom));
}

void WorkspaceToolbar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) {
    applyHeaderPadding();
  }
}

bool WorkspaceToolbar::event(QEvent* event) {
  // A text of the row changed its width (the memory sibling's pill, the
  // subtitle): what the row asks for changed with it.
  if (event->type() == QEvent::LayoutRequest) {
    fitTagline();
    fitLabels();
  }
  return QWidget::event(event);
}

void WorkspaceToolbar::resizeEvent(QResizeEvent* event) {
  fitTagline();
  fitLabels();
  QWidget::resizeEvent(event);
}

void WorkspaceToolbar::fitTagline() {
  // The room the row asks for with the tagline shown: the title row's with
  // it, and the column of titles as wide as the wider of that and the
  // subtitle. Counted so whether the tagline shows or not, the answer does
  // not change by hiding it.
  const int titleRow =
      titleRow_->sizeHint().width() + (tagline_->isHidden() ? tagline_->sizeHint().width() + titleRow_->spacing() : 0);
  const int subtitle = std::min(subtitle_->sizeHint().width(), subtitle_->maximumWidth());
  const int asked = row_->sizeHint().width() - titles_->sizeHint().width() + std::max(titleRow, subtitle);
  // The actions shed their labels only after the tagline has given way.
  const bool fits = asked <= width() && !labelsShed_;
  if (tagline_->isHidden() == fits) {
    tagline_->setVisible(fits);
  }
}

void WorkspaceToolbar::applyLabels() {
  const vorn::VornLanguage lang = viewModel_.language.get();
  for (const ToolbarControl which : allControls) {
    label(*control(which), present::title(which, lang), present::helpText(which, lang),
          present::accessibleName(which, lang), labelsShed_);
  }
}

void WorkspaceToolbar::fitLabels() {
  const vorn::VornLanguage lang = viewModel_.language.get();
  int labels = 0;
  for (const ToolbarControl which : allControls) {
    QAbstractButton& button = *control(which);
    if (!button.isHidden()) {
      labels += labelWidth(button, qs(present::title(which, lang)));
    }
  }
  // The row at its least, its texts shortened as far as they go (the memory
  // sibling's pill to its ellipsis, though it asks the layout for all of its
  // width), with the labels counted whether shown or not: the answer does
  // not change by shedding them.
  const QMargins margins = row_->contentsMargins();
  int least = margins.left() + margins.right();
  int parts = 0;
  for (int index = 0; index < row_->count(); ++index) {
    QLayoutItem* item = row_->itemAt(index);
    if (item->isEmpty()) {
      continue;
    }
    const QWidget* widget = item->widget();
    if (widget != nullptr && widget == status_) {
      // The slot asks for its pill's whole width; the pill itself shortens.
      int pill = 0;
      for (const QWidget* part : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!part->isHidden()) {
          pill = std::max(pill, part->minimumSizeHint().width());
        }
      }
      least += pill;
    } else {
      least += widget != nullptr ? std::max(widget->minimumSizeHint().width(), widget->minimumWidth())
                                 : item->minimumSize().width();
    }
    ++parts;
  }
  least += std::max(parts - 1, 0) * row_->spacing();
  const int bare = least - (labelsShed_ ? 0 : labels);
  const bool shed = bare + labels > width();
  if (shed != labelsShed_) {
    labelsShed_ = shed;
    applyLabels();
  }
}

QAbstractButton* WorkspaceToolbar::control(ToolbarControl which) const {
  switch (which) {
    case ToolbarControl::undo:
      return undo_;
    case ToolbarControl::smartCare:
      return smartCare_;
    case ToolbarControl::clusters:
      return clusters_;
    case ToolbarControl::scanFolder:
      return scanFolder_;
    case ToolbarControl::rescan:
      return rescan_;
    case ToolbarControl::exportMenu:
      return export_;
    case ToolbarControl::preferences:
      return preferences_;
  }
  return nullptr;
}

QString WorkspaceToolbar::subtitleText() const { return subtitle_->fullText(); }

void WorkspaceToolbar::chooseLanguage(vorn::VornLanguage language) {
  // The field's did-set hook stores and announces the language (off the
  // GUI thread's disk) and relabels the clusters.
  viewModel_.language.set(language);
}

void WorkspaceToolbar::rebuildFeedbackButton() {
  auto* button = new vorn::VornFeedbackButton("Sorvik", viewModel_.appVersion, vorn::VornFeedbackKind::feature,
                                              viewModel_.language.get(), vorn::VornFeedbackButtonStyle::compactIcon);
  // The row's last item, before as after.
  delete feedback_;
  feedback_ = button;
  titleRow_->addWidget(feedback_, 0);
  orderKeys();
}

void WorkspaceToolbar::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage lang = vm.language.get();
  if (lang != shownLanguage_) {
    shownLanguage_ = lang;
    rebuildFeedbackButton();
    language_->setLanguage(lang);
  }
  pill_->setLanguage(lang);
  const ToolbarInput input = ToolbarInput::from(vm);
  const ToolbarState state = present::state(input);
  // A folder's path keeps its start and its last folder; the modules' line
  // and a cluster's name lose their last words whole.
  subtitle_->setElideMode(input.selectedFolder && !input.activeClusterLabel ? Qt::ElideMiddle : Qt::ElideRight);
  subtitle_->setFullText(qs(present::subtitle(input, lang)));
  version_->setToolTip(qs(present::versionBadgeHelp(lang)));
  version_->setAccessibleName(version_->toolTip());

  applyLabels();
  undo_->setVisible(state.undoVisible);
  undo_->setEnabled(state.undoEnabled);
  smartCare_->setActive(state.smartCareActive);
  smartCare_->setEnabled(state.smartCareEnabled);
  rescan_->setVisible(state.rescanVisible);
  rescan_->setEnabled(state.rescanEnabled);
  exportCsv_->setText(qs(present::exportCsvItem(lang)));
  exportJson_->setText(qs(present::exportJsonItem(lang)));
}

}  // namespace sorvik

#include "moc_WorkspaceToolbar.cpp"
