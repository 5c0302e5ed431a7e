/*
 * Builds the Docker card once in the constructor; after that only its texts, visibility, enabled
 * states and tiles change. A change the view model announces goes through refresh_ to
 * readViewModel, which has DockerDiskPresenter work out a CardState and copies it into the
 * widgets. A prune takes two steps: askToPrune stores the target and presents the dialog under a
 * new number, and an answer counts only if it carries that number. Inspecting has no such step,
 * since its button calls the view model directly.
 */
#include "SorvikApp/Views/Tools/DockerDiskPanelView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Tools/DockerDiskPresenter.h"
#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sorvik {
namespace {

namespace S = PanelStyle;
namespace D = DockerDiskPresenter;
using Tokens = vorn::VornGlassTokens;
using shellWidgets::fontLabel;

const QColor dockerBlue(0x38, 0xBD, 0xF8);

}  // namespace

DockerDiskPanelView::DockerDiskPanelView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("dockerCard"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget;
  auto* column = shellWidgets::column(body, 10);
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* symbol = new QLabel(body);
  symbol->setPixmap(vorn::VornSymbolIcon::pixmap("shippingbox.and.arrow.backward.fill", 16, dockerBlue,
                                                 devicePixelRatioF()));
  header->addWidget(symbol);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(1);
  title_ = fontLabel(S::font(13, QFont::DemiBold), S::token(Tokens::textPrimary), body);
  subtitle_ = fontLabel(S::font(S::caption2), S::token(Tokens::textSecondary), body);
  subtitle_->setWordWrap(true);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  header->addLayout(titles, 1);
  reclaimableCapsule_ = new shellWidgets::ShapeBackground(S::token(Tokens::surface2), Qt::transparent, vorn::glassShape::capsuleRadius, body);
  auto* capsuleRow = new QHBoxLayout(reclaimableCapsule_);
  capsuleRow->setContentsMargins(8, 4, 8, 4);
  reclaimable_ = fontLabel(S::mono(S::caption, QFont::DemiBold), S::accent(), reclaimableCapsule_);
  capsuleRow->addWidget(reclaimable_);
  header->addWidget(reclaimableCapsule_);
  // The buttons start with empty labels; readViewModel fills them in, so a language change needs
  // no new widgets.
  pruneBuildCache_ = new vorn::VornGlassButton("flame.fill", QString(), body);
  pruneDangling_ = new vorn::VornGlassButton("trash", QString(), body);
  inspect_ = new vorn::VornGlassButton("magnifyingglass", QString(), body);
  for (vorn::VornGlassButton* button : {pruneBuildCache_, pruneDangling_, inspect_}) {
    button->setLabelFont(S::font(S::caption));
    header->addWidget(button);
  }
  // The spinner is a child of the inspect button and sits in no layout, so readViewModel places it
  // by hand in the button's own coordinates.
  spinner_ = new vorn::VornActivitySpinner(vorn::VornActivitySpinner::smallSide, S::token(Tokens::textPrimary), inspect_);
  spinner_->hide();
  connect(pruneBuildCache_, &QAbstractButton::clicked, this, [this] { askToPrune(DockerPruneTarget::buildCache); });
  connect(pruneDangling_, &QAbstractButton::clicked, this, [this] { askToPrune(DockerPruneTarget::danglingImages); });
  connect(inspect_, &QAbstractButton::clicked, this, [this] { viewModel_.inspectDockerDisk(); });
  column->addLayout(header);
  tileRow_ = new QWidget(body);
  tileLayout_ = new QHBoxLayout(tileRow_);
  tileLayout_->setContentsMargins(0, 0, 0, 0);
  tileLayout_->setSpacing(10);
  column->addWidget(tileRow_);
  outer->addWidget(new vorn::VornGlassCard(12, 12, body));

  confirmation_ = new ConfirmationDialog(viewModel_.scheduler(), this);
  confirmation_->setObjectName(QStringLiteral("dockerPruneConfirmation"));
  connect(confirmation_, &ConfirmationDialog::confirmed, this, [this](const QString& id) {
    // After two asks the dialog stands at number 2, so an answer carrying "1" is dropped and
    // cannot start the prune the second ask stored.
    if (id == QString::number(presentation_) && pendingPrune_) {
      // Copied out and cleared before the call, so a repeated answer with the same number finds
      // nothing pending and does not prune twice.
      const DockerPruneTarget target = *pendingPrune_;
      pendingPrune_.reset();
      viewModel_.pruneDocker(target);
    }
  });
  connect(confirmation_, &ConfirmationDialog::cancelled, this, [this](const QString& id) {
    // A late cancel of an earlier presentation must not clear the target that a newer one is
    // waiting on.
    if (id == QString::number(presentation_)) {
      pendingPrune_.reset();
    }
  });

  // Made after the widgets, because readViewModel writes to them without checking for null.
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
}

DockerDiskPanelView::~DockerDiskPanelView() = default;

// The texts are worked out from the report and language of this moment; readViewModel does not
// touch the dialog, so a later refresh leaves them as asked. Asking again replaces the pending
// target and raises the number, which makes answers to the earlier question stale. The target and
// number are set before the dialog is presented, so both are in place for whatever answer comes.
void DockerDiskPanelView::askToPrune(DockerPruneTarget target) {
  const D::PruneConfirmation texts =
      D::pruneConfirmation(target, viewModel_.dockerReport.get(), viewModel_.language.get());
  pendingPrune_ = target;
  ++presentation_;
  confirmation_->present(QString::number(presentation_), texts.title, texts.message, texts.confirm, texts.cancel);
}

void DockerDiskPanelView::refreshNow() { refresh_->runNow(); }

// Can run any number of times: texts and flags are simply written again, while the tile widgets
// are rebuilt only when their contents differ from those shown.
void DockerDiskPanelView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const auto text = [language](std::string_view en, std::string_view tr) {
    return QString::fromStdString(vorn::vornText(en, tr, language));
  };
  const D::CardState state =
      D::cardState(vm.dockerReport.get(), vm.isCheckingDocker.get(), vm.isPruningDocker.get(), language);
  title_->setText(text("Docker Disk Inspector", "Docker Disk Denetleyici"));
  subtitle_->setText(state.subtitle);
  reclaimableCapsule_->setVisible(state.showsPrune);
  reclaimable_->setText(state.reclaimable);
  pruneBuildCache_->setVisible(state.showsPrune);
  pruneDangling_->setVisible(state.showsPrune);
  S::setButtonText(pruneBuildCache_, text("Prune Build Cache", "Build Önbelleği Temizle"));
  S::setButtonText(pruneDangling_, text("Prune Dangling", "Atıl İmajları Temizle"));
  pruneBuildCache_->setEnabled(state.pruneEnabled);
  pruneDangling_->setEnabled(state.pruneEnabled);

  // While inspecting, the button keeps its size and shows the spinner.
  const QString inspectText = text("Inspect Docker", "Docker'ı Tara");
  if (state.inspectBusy) {
    // The width is pinned before the label and symbol are taken away; the other way round, the
    // layout could shrink the button to its empty size. Later refreshes while busy find the label
    // already empty and leave it alone.
    inspect_->setMinimumWidth(inspect_->width());
    if (!inspect_->label().isEmpty()) {
      inspect_->setLabel(QString());
      inspect_->setSymbolName({});
    }
    // The visible label is gone while busy, so the accessible name keeps telling assistive tools
    // what the button is.
    inspect_->setAccessibleName(inspectText);
    // Centres the spinner: in a button 120 wide, a spinner 16 wide goes to x = (120 - 16) / 2 =
    // 52.
    spinner_->move((inspect_->width() - spinner_->width()) / 2, (inspect_->height() - spinner_->height()) / 2);
    spinner_->show();
  } else {
    spinner_->hide();
    // Drops the pinned width, so the button is again sized by its label, which may have changed
    // language meanwhile.
    inspect_->setMinimumWidth(0);
    inspect_->setSymbolName("magnifyingglass");
    S::setButtonText(inspect_, inspectText);
  }
  inspect_->setEnabled(state.inspectEnabled);

  // Each tile is flattened into one string of its three texts, such as "Images", "4 GB" and
  // "Reclaim: 1 GB" joined by line breaks, so one vector comparison finds any change in content,
  // order or number. The reclaim text is localized, so a language change rebuilds the tiles too.
  std::vector<QString> shown;
  for (const D::Tile& tile : state.tiles) {
    shown.push_back(tile.type + QChar('\n') + tile.size + QChar('\n') + tile.reclaim);
  }
  // Set before the early return: on a first run without tiles both lists are empty and the
  // function leaves below, yet the row must still be hidden.
  tileRow_->setVisible(!state.tiles.empty());
  if (shown == shownTiles_) {
    return;
  }
  shownTiles_ = shown;
  // deleteLater puts the deletion off until control is back in the event loop, and Qt takes a
  // panel out of the layout when it is destroyed. The list is cleared at once, so tiles() does not
  // hand out panels that are about to go.
  for (QWidget* tile : tiles_) {
    tile->deleteLater();
  }
  tiles_.clear();
  for (const D::Tile& tile : state.tiles) {
    auto* panel = new shellWidgets::ShapeBackground(S::token(Tokens::surface2), Qt::transparent, 8, tileRow_);
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(3);
    QLabel* type = fontLabel(S::font(S::caption2, QFont::Bold), S::token(Tokens::textSecondary), panel);
    type->setText(tile.type);
    QLabel* size = fontLabel(S::mono(13, QFont::Bold), Qt::white, panel);
    size->setText(tile.size);
    QLabel* reclaim = fontLabel(S::mono(S::caption2), S::accent(), panel);
    reclaim->setText(tile.reclaim);
    stack->addWidget(type);
    stack->addWidget(size);
    stack->addWidget(reclaim);
    // The same stretch for each tile lets them share the row's width.
    tileLayout_->addWidget(panel, 1);
    tiles_.push_back(panel);
  }
}

}  // namespace sorvik

#include "moc_DockerDiskPanelView.cpp"
