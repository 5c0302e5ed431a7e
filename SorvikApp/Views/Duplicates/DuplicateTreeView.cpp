#include "SorvikApp/Views/Duplicates/DuplicateTreeView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeDelegate.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeModel.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreePresenter.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace sorvik {
namespace {

namespace S = PanelStyle;
using shellWidgets::fontLabel;
using shellWidgets::symbolLabel;
namespace P = DuplicateTreePresenter;

// The list of the tree's rows. Every row has the same height and a change of
// one row never changes its size, so a changed row is repainted alone: the
// list view's own handling repaints the whole visible list for any change.
class RowList : public QListView {
 public:
  using QListView::QListView;

 protected:
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
    if (topLeft == bottomRight) {
      QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
      return;
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
  }
};

}  // namespace

DuplicateTreeView::DuplicateTreeView(CleanWorkspaceViewModel& viewModel, const DuplicateTreeNode& root,
                                     QWidget* parent)
    : QWidget(parent),
      viewModel_(viewModel),
      model_(std::make_unique<DuplicateTreeModel>(viewModel, state_)) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = shellWidgets::column(this, 10);

  // The controls bar.
  auto* bar = new QHBoxLayout;
  bar->setSpacing(8);
  auto* filterBox = new shellWidgets::ShapeBackground(S::token(vorn::VornGlassTokens::surface1),
                                    S::token(vorn::VornGlassTokens::borderSubtle), 8, this);
  filterBox->setMaximumWidth(320);
  auto* filterRow = new QHBoxLayout(filterBox);
  filterRow->setContentsMargins(10, 6, 10, 6);
  filterRow->setSpacing(6);
  filterSymbol_ = symbolLabel("magnifyingglass", 12, S::token(vorn::VornGlassTokens::textMuted), filterBox);
  filter_ = new QLineEdit(filterBox);
  filter_->setFrame(false);
  filter_->setFont(S::font(S::caption));
  filter_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
  clearFilter_ = new QToolButton(filterBox);
  clearFilter_->setAutoRaise(true);
  clearFilter_->setIcon(vorn::VornSymbolIcon::icon("xmark.circle.fill", S::token(vorn::VornGlassTokens::textMuted), 12));
  clearFilter_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  clearFilter_->setVisible(false);
  filterRow->addWidget(filterSymbol_);
  filterRow->addWidget(filter_, 1);
  filterRow->addWidget(clearFilter_);
  bar->addWidget(filterBox, 1);
  rowCount_ = fontLabel(S::mono(S::caption2), S::token(vorn::VornGlassTokens::textMuted), this);
  bar->addWidget(rowCount_);
  bar->addStretch(0);
  expandAll_ = new vorn::VornGlassButton("chevron.down.circle", QString(), this);
  collapse_ = new vorn::VornGlassButton("chevron.right.circle", QString(), this);
  clearSelection_ = new vorn::VornGlassButton(QString(), this);
  for (vorn::VornGlassButton* button : {expandAll_, collapse_, clearSelection_}) {
    button->setLabelFont(S::font(S::caption, QFont::Medium));
    bar->addWidget(button);
  }
  column->addLayout(bar);

  // The over-selection banner.
  auto* banner = new shellWidgets::ShapeBackground(S::token(vorn::VornGlassTokens::warning, 0.16),
                                 S::token(vorn::VornGlassTokens::warning, 0.45), 10, this);
  banner_ = banner;
  auto* bannerRow = new QHBoxLayout(banner);
  bannerRow->setContentsMargins(12, 8, 12, 8);
  bannerRow->setSpacing(10);
  bannerRow->addWidget(
      symbolLabel("exclamationmark.triangle.fill", 14, S::token(vorn::VornGlassTokens::warning), banner));
  bannerMessage_ = fontLabel(S::font(S::caption), Qt::white, banner);
  bannerMessage_->setWordWrap(true);
  bannerRow->addWidget(bannerMessage_, 1);
  keepOne_ = new vorn::VornGlassButton(QString(), banner);
  keepOne_->setActive(true);
  keepOne_->setLabelFont(S::font(S::caption, QFont::Medium));
  bannerRow->addWidget(keepOne_);
  banner_->setVisible(false);
  column->addWidget(banner_);

  // The rows, or the card that says nothing matches.
  content_ = new QStackedWidget(this);
  list_ = new RowList;
  list_->setModel(model_.get());
  delegate_ = new DuplicateTreeDelegate(viewModel_, *model_, list_);
  delegate_->install(*list_);
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Transparent through the palette: a style sheet would make every update
  // of a row repaint the whole list.
  QPalette listPalette = list_->palette();
  listPalette.setColor(QPalette::Base, Qt::transparent);
  list_->setPalette(listPalette);
  list_->viewport()->setAutoFillBackground(false);
  listCard_ = new vorn::VornGlassCard(10, 14, list_);
  auto* noMatch = new QWidget;
  auto* noMatchColumn = new QVBoxLayout(noMatch);
  noMatchColumn->setSpacing(8);
  noMatchColumn->addStretch(1);
  QLabel* glass = symbolLabel("magnifyingglass", 28, S::token(vorn::VornGlassTokens::textMuted), noMatch);
  noMatchColumn->addWidget(glass, 0, Qt::AlignHCenter);
  noMatchMessage_ = fontLabel(S::font(S::callout), S::token(vorn::VornGlassTokens::textSecondary), noMatch);
  noMatchMessage_->setAlignment(Qt::AlignCenter);
  noMatchColumn->addWidget(noMatchMessage_, 0, Qt::AlignHCenter);
  noMatchColumn->addStretch(1);
  noMatchCard_ = new vorn::VornGlassCard(28, 14, noMatch);
  content_->addWidget(listCard_);
  content_->addWidget(noMatchCard_);
  column->addWidget(content_, 1);
  // The rows are the next stop after the filter that narrows them; the
  // bar's buttons follow them.
  QWidget::setTabOrder(clearFilter_, list_);

  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_->setSearchText(text.toStdString());
    refreshNow();
  });
  connect(clearFilter_, &QToolButton::clicked, filter_, &QLineEdit::clear);
  connect(expandAll_, &QAbstractButton::clicked, this, [this] {
    model_->expandAll();
    refreshNow();
  });
  connect(collapse_, &QAbstractButton::clicked, this, [this] {
    model_->collapseAll();
    refreshNow();
  });
  connect(clearSelection_, &QAbstractButton::clicked, this, [this] { viewModel_.selectedDuplicateURLs.set({}); });
  connect(keepOne_, &QAbstractButton::clicked, this, [this] { viewModel_.preserveAtLeastOneOriginalPerGroup(); });
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  // A refresh repaints what it changed: a selection, only the rows it
  // touches.
  refresh_->setRepaintsWholeView(false);
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  connect(model_.get(), &QAbstractItemModel::modelReset, refresh_, &ViewRefresh::schedule);

  model_->setRoot(root);
  // The view comes on screen with its first rows.
  model_->appear();
  refreshNow();
}

DuplicateTreeView::~DuplicateTreeView() {
  // The list goes before the model it shows.
  delete content_;
  // The tree this view held may be the last hold on it (the view model
  // moved on to a tree of other groups, or to none), and its rows' texts
  // and references number in the hundreds of thousands: all of it, tree
  // and rows together, is let go of on a worker. Only the widgets and the
  // model's and state's empty shells are freed here.
  viewModel_.releaseOnWorker(model_->takeStorage());
}

void DuplicateTreeView::setRoot(const DuplicateTreeNode& root) {
  if (model_->setRoot(root)) {
    refreshNow();
  }
}

void DuplicateTreeView::refreshNow() { refresh_->runNow(); }

void DuplicateTreeView::readViewModel() {
  const QModelIndex top = list_->indexAt(QPoint(1, 0));
  const QModelIndex bottom = list_->indexAt(QPoint(1, list_->viewport()->height() - 1));
  model_->refresh(top.isValid() ? top.row() : 0,
                  bottom.isValid() ? bottom.row() : std::numeric_limits<int>::max());
  const vorn::VornLanguage language = viewModel_.language.get();
  // The rows draw their texts themselves: each one on screen in the new
  // language, not only those whose marks changed.
  if (language != shownLanguage_) {
    shownLanguage_ = language;
    list_->viewport()->update();
  }
  const P::Texts texts = P::texts(language);
  filter_->setPlaceholderText(texts.filterPlaceholder);
  filter_->setAccessibleName(texts.filterName);
  clearFilter_->setAccessibleName(texts.clearFilter);
  clearFilter_->setToolTip(texts.clearFilter);
  clearFilter_->setVisible(!filter_->text().isEmpty());
  rowCount_->setText(P::rowCountText(static_cast<int64_t>(state_.visibleRows.get().size()), language));
  S::setButtonText(expandAll_, texts.expandAll);
  S::setButtonText(collapse_, texts.collapse);
  S::setButtonText(clearSelection_, texts.clearSelection);
  clearSelection_->setVisible(!viewModel_.selectedDuplicateURLs.get().empty());
  const size_t warned = model_->warningHashes().size();
  banner_->setVisible(warned > 0);
  bannerMessage_->setText(P::overSelectionWarning(static_cast<int64_t>(warned), language));
  S::setButtonText(keepOne_, texts.keepOneEach);
  list_->setAccessibleName(texts.listName);
  noMatchMessage_->setText(texts.noMatch);
  content_->setCurrentWidget(state_.visibleRows.get().empty() ? noMatchCard_ : listCard_);
}

}  // namespace sorvik

#include "moc_DuplicateTreeView.cpp"
