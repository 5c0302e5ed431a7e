/*
 * Shows the store's catalogue and the discovered local models as one searchable list, with two
 * fields below for setting the endpoint and model by hand. A store notification leads to
 * rebuildRows, which refills the list model and reapplies the filter. Choosing a row or typing in
 * a field only writes a new value to the config binding; its changed signal then brings showConfig
 * to update the list and both fields. The category and query are kept in the card and take effect
 * through showFilter. The binding is held by reference and must outlive the card.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogCard.h"

#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/System/VornPhysicalMemory.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIViewParts.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornModelRowDelegate.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedCatalogBuilder.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedModelListModel.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>

namespace vorn {
namespace {

using namespace aiViewParts;

// The list grows with its rows from 160 to 260 pixels, then scrolls.
// A row's tooltip (its model's summary) goes when the rows are made anew
// with another model in its row (a catalogue update, a filter).
class ModelListView : public QListView {
 public:
  using QListView::QListView;
  // Adds up row heights plus spacing above and below, starting from 4. With spacing 3 and rows 40
  // high, each row adds 46: three rows make 142 and are raised to 160, five make 234, and six make
  // 280 and are cut to 260.
  QSize sizeHint() const override {
    int height = 4;
    if (model() != nullptr) {
      // Stops once 260 is reached, so a long catalogue costs only a few row measurements.
      for (int row = 0; row < model()->rowCount() && height < 260; ++row) {
        height += sizeHintForRow(row) + 2 * spacing();
      }
    }
    return {QListView::sizeHint().width(), std::clamp(height, 160, 260)};
  }
  // Hooks the model's reset, the moment at which a row number may come to mean another model.
  void setModel(QAbstractItemModel* model) override {
    QListView::setModel(model);
    if (model != nullptr) {
      connect(model, &QAbstractItemModel::modelReset, this, &ModelListView::forgetTipOfAnotherRow);
    }
  }

 protected:
  bool viewportEvent(QEvent* event) override {
    // The base class goes first because it shows the tooltip; only afterwards does
    // QToolTip::text() hold this row's text.
    const bool handled = QListView::viewportEvent(event);
    if (event->type() == QEvent::ToolTip) {
      const QModelIndex index = indexAt(static_cast<QHelpEvent*>(event)->pos());
      const std::optional<std::string> item = idAt(index.row());
      // Cleared first, so a tooltip event that shows nothing leaves no stale record behind.
      tip_.reset();
      if (QToolTip::isVisible() && item) {
        tip_ = Tip{QToolTip::text(), index.row(), *item};
      }
    }
    return handled;
  }

 private:
  // The tooltip last shown by this list: its text, the row it was shown for and the id of the
  // model then in that row.
  struct Tip {
    QString text;
    int row = -1;
    std::string item;
  };

  // The id of the model now in the given visible row; none when there is no such row or the view
  // has a different kind of model.
  std::optional<std::string> idAt(int row) const {
    const auto* rows = dynamic_cast<const VornUnifiedModelListModel*>(model());
    const VornUnifiedModelRowItem* shown = rows != nullptr ? rows->visibleRow(row) : nullptr;
    return shown != nullptr ? std::optional<std::string>(shown->id) : std::nullopt;
  }

  void forgetTipOfAnotherRow() {
    // Qt has one tooltip for the whole application, so the text is compared first to leave another
    // widget's tip alone. If the tip was shown for row 2 with id "a", it stays while row 2 still
    // holds "a" and is hidden when the row holds "b" or no longer exists.
    if (tip_ && QToolTip::isVisible() && QToolTip::text() == tip_->text && idAt(tip_->row) != tip_->item) {
      QToolTip::hideText();
    }
    tip_.reset();
  }

  std::optional<Tip> tip_;
};

// Paints just the icon, without the frame and background a style would draw for a tool button.
class SearchClearButton : public QToolButton {
 public:
  using QToolButton::QToolButton;

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    // Centres the 12 pixel icon: in the 16 pixel button it starts at (16 - 12) / 2 = 2. The device
    // pixel ratio keeps it sharp on scaled displays.
    painter.drawPixmap(QRect((width() - 12) / 2, (height() - 12) / 2, 12, 12),
                       VornSymbolIcon::pixmap("xmark.circle.fill", 12, token(VornGlassTokens::textMuted),
                                              devicePixelRatioF()));
  }
};

}  // namespace

// Builds the card from top to bottom, connects it to the binding and the store, and fills it last.
// A missing memory size is replaced by this machine's own; a given size is taken as it is, even
// zero.
VornModelCatalogCard::VornModelCatalogCard(std::shared_ptr<VornAIModelCatalogStore> store, VornAIConfigBinding& config,
                                           QColor accent, VornLanguage language,
                                           std::optional<uint64_t> physicalMemoryBytes, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      config_(config),
      accent_(std::move(accent)),
      language_(language),
      memoryBytes_(physicalMemoryBytes ? *physicalMemoryBytes : VornPhysicalMemory::bytes()) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = column(this, 0);
  auto* content = transparentWidget();
  auto* stack = column(content, 12);
  outer->addWidget(new VornGlassCard(16, 14, content, this));

  // Header.
  auto* header = row(nullptr, 8);
  auto* titles = transparentWidget();
  auto* titleColumn = column(titles, 2);
  auto* titleRow = row(nullptr, 6);
  titleRow->addWidget(symbolLabel("square.stack.3d.up.fill", 14, token(VornGlassTokens::textPrimary)));
  titleRow->addWidget(textLabel(qs(VornModelCatalogPresenter::title(language_)), VornFonts::system(13.5, QFont::Bold),
                                token(VornGlassTokens::textPrimary)));
  titleRow->addStretch(1);
  titleColumn->addLayout(titleRow);
  subtitle_ = textLabel({}, VornFonts::system(10.5), token(VornGlassTokens::textMuted));
  titleColumn->addWidget(subtitle_);
  header->addWidget(titles, 1);
  updateSpinner_ = new VornActivitySpinner(12, token(VornGlassTokens::textSecondary));
  header->addWidget(updateSpinner_);
  auto* update = new VornGlassButton("arrow.triangle.2.circlepath",
                                     qs(VornModelCatalogPresenter::updateButtonText(language_)));
  update->setAccessibleName(update->label());
  update_ = update;
  header->addWidget(update_);
  stack->addLayout(header);
  connect(update_, &QAbstractButton::clicked, this, [this] { store_->refresh(true, true); });
  unreachable_ = textLabel(qs(VornModelCatalogPresenter::unreachableText(language_)), VornFonts::system(11),
                           token(VornGlassTokens::warning));
  unreachable_->setWordWrap(true);
  // Hidden until rebuildRows finds that the catalogue could not be reached.
  unreachable_->hide();
  stack->addWidget(unreachable_);

  // Search field.
  auto* searchPanel = new RoundedPanel(token(VornGlassTokens::surface2), 9, token(VornGlassTokens::borderSubtle));
  auto* searchRow = row(nullptr, 6);
  searchRow->setContentsMargins(10, 7, 10, 7);
  searchRow->addWidget(symbolLabel("magnifyingglass", 12, token(VornGlassTokens::textMuted)));
  search_ = new QLineEdit;
  search_->setFrame(false);
  search_->setFont(VornFonts::system(12));
  search_->setPlaceholderText(qs(VornModelCatalogPresenter::searchPlaceholder(language_)));
  search_->setAccessibleName(search_->placeholderText());
  search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                             .arg(token(VornGlassTokens::textPrimary).name(QColor::HexArgb)));
  searchRow->addWidget(search_, 1);
  auto* clear = new SearchClearButton;
  clear->setFixedSize(16, 16);
  clear->setCursor(Qt::PointingHandCursor);
  clear->setAccessibleName(qs(VornModelCatalogPresenter::clearSearchText(language_)));
  clear->setToolTip(clear->accessibleName());
  clearSearch_ = clear;
  searchRow->addWidget(clearSearch_);
  searchPanel->setLayout(searchRow);
  stack->addWidget(searchPanel);
  // textEdited fires for the user's typing but not for setText, so showFilter can write the query
  // back into the field without starting a loop.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { setSearchQuery(text.toStdString()); });
  connect(clearSearch_, &QAbstractButton::clicked, this, [this] { setSearchQuery({}); });

  // Filter chips.
  auto* chipHolder = transparentWidget();
  auto* flow = new VornFlowLayout(6, 6, chipHolder);
  for (const VornAIModelFilterCategory category : aiModelFilterCategory::allCases()) {
    auto* chip = new FilterChip(qs(aiModelFilterCategory::title(category, language_)), accent_, chipHolder);
    // showFilter compares this name with the selected category's raw value to decide which chip is
    // checked.
    chip->setObjectName(qs(aiModelFilterCategory::rawValue(category)));
    connect(chip, &QAbstractButton::clicked, this, [this, category] { setSelectedCategory(category); });
    flow->addWidget(chip);
    chips_.push_back(chip);
  }
  stack->addWidget(chipHolder);

  // The list, or the empty text.
  model_ = new VornUnifiedModelListModel(language_, this);
  list_ = new ModelListView;
  list_->setModel(model_);
  list_->setItemDelegate(new VornModelRowDelegate(accent_, language_, list_));
  list_->setSpacing(3);
  list_->setResizeMode(QListView::Adjust);
  // Rows may differ in height, so each is measured on its own, as ModelListView::sizeHint also
  // does.
  list_->setUniformItemSizes(false);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setAttribute(Qt::WA_TranslucentBackground);
  list_->viewport()->setAutoFillBackground(false);
  list_->setAccessibleName(qs(VornModelCatalogPresenter::title(language_)));
  // The fixed vertical policy makes the layout use exactly the height from sizeHint, with no
  // stretching or squeezing.
  list_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  stack->addWidget(list_);
  const auto choose = [this](const QModelIndex& index) {
    // The index counts filtered rows, so the lookup goes through the visible rows; a row that is
    // gone gives null and is ignored.
    if (const VornUnifiedModelRowItem* row = model_->visibleRow(index.row())) {
      applyModelSelection(*row);
    }
  };
  connect(list_, &QListView::clicked, this, choose);
  // Lets the keyboard choose a row too, with the view's activation key.
  connect(list_, &QListView::activated, this, choose);
  empty_ = textLabel(qs(VornModelCatalogPresenter::emptyListText(language_)), VornFonts::system(11.5),
                     token(VornGlassTokens::textMuted));
  empty_->setContentsMargins(0, 12, 0, 12);
  stack->addWidget(empty_);

  stack->addWidget(divider());

  // Manual override.
  auto* overrideBox = transparentWidget();
  auto* overrideColumn = column(overrideBox, 8);
  overrideColumn->addWidget(textLabel(qs(VornModelCatalogPresenter::overrideHeading(language_)),
                                      VornFonts::system(11, QFont::DemiBold), token(VornGlassTokens::textSecondary)));
  // The captions share one width: 72 pixels, or the longer caption's when a
  // language needs more ("Model Kimliği").
  const QFont captionFont = VornFonts::system(11.5, QFont::Medium);
  const int captionWidth =
      std::max({72, QFontMetrics(captionFont).horizontalAdvance(qs(VornModelCatalogPresenter::endpointCaption(language_))),
                QFontMetrics(captionFont).horizontalAdvance(qs(VornModelCatalogPresenter::modelCaption(language_)))});
  const auto fieldRow = [&](const std::string& caption) {
    auto* line = row(nullptr, 10);
    auto* label = textLabel(qs(caption), captionFont, token(VornGlassTokens::textSecondary));
    // Two spare pixels are added to the shared width: captions of 58 and 91 give labels of 93, and
    // two captions under 72 give 74.
    label->setFixedWidth(captionWidth + 2);
    line->addWidget(label);
    auto* field = new QLineEdit;
    applyGlassInputField(*field, 8, 9, 6);
    field->setFont(VornFonts::monospaced(12));
    field->setAccessibleName(qs(caption));
    line->addWidget(field, 1);
    overrideColumn->addLayout(line);
    return field;
  };
  endpoint_ = fieldRow(VornModelCatalogPresenter::endpointCaption(language_));
  modelId_ = fieldRow(VornModelCatalogPresenter::modelCaption(language_));
  stack->addWidget(overrideBox);
  connect(endpoint_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Copies the whole config and changes one member, so the provider and the other settings
    // survive the edit. The write comes back through showConfig, which finds the field already
    // equal and leaves the cursor alone.
    VornAIConfig next = config_.value();
    next.endpointURL = text.toStdString();
    config_.setValue(std::move(next));
  });
  connect(modelId_, &QLineEdit::textEdited, this, [this](const QString& text) {
    VornAIConfig next = config_.value();
    next.model = text.toStdString();
    config_.setValue(std::move(next));
  });

  connect(&config_, &VornAIConfigBinding::changed, this, [this] { showConfig(); });
  // The store's callback holds the card weakly, so a call that comes after the card is gone does
  // nothing.
  QPointer<VornModelCatalogCard> self(this);
  observer_ = store_->addObserver([self] {
    if (!self.isNull()) {
      self->rebuildRows();
    }
  });
  // These first calls come last because they use the list, chips, labels and fields created above.
  rebuildRows();
  showFilter();
  showConfig();
}

// The store is shared and may outlive the card, so the observer must not stay registered.
VornModelCatalogCard::~VornModelCatalogCard() { store_->removeObserver(observer_); }

// Builds all rows anew from the store's present state, then brings the header and the filter into
// line with them.
void VornModelCatalogCard::rebuildRows() {
  model_->setRows(VornUnifiedCatalogBuilder::buildRows(store_->document(), store_->discoveredLocalModels(), language_,
                                                       memoryBytes_));
  // Must follow setRows, since the subtitle includes the model's count.
  subtitle_->setText(qs(VornModelCatalogPresenter::headerSubtitle(store_->document().catalogVersion,
                                                                  model_->totalCount(),
                                                                  store_->discoveredLocalModels().size(), language_)));
  const bool syncing = store_->isSyncing();
  update_->setEnabled(!syncing);
  updateSpinner_->setVisible(syncing);
  // An earlier failure is not shown while a new attempt is running.
  unreachable_->setVisible(!syncing && store_->catalogUnreachable());
  // New rows can change whether anything matches, and with it the list's visibility and height.
  showFilter();
}

// Runs showFilter even for the category already selected, which checks its chip again if the click
// has switched it off.
void VornModelCatalogCard::setSelectedCategory(VornAIModelFilterCategory category) {
  category_ = category;
  showFilter();
}

// Serves both typing and the clear button; for the latter, showFilter empties the field.
void VornModelCatalogCard::setSearchQuery(std::string query) {
  query_ = std::move(query);
  showFilter();
}

// Applies the stored category and query to the list model and sets every control that depends on
// them. It derives everything from those two values, so repeated calls do no harm.
void VornModelCatalogCard::showFilter() {
  model_->setFilter(category_, query_);
  for (QAbstractButton* chip : chips_) {
    chip->setChecked(chip->objectName().toStdString() == aiModelFilterCategory::rawValue(category_));
  }
  // setText moves the cursor to the end, so it is skipped when the text already matches; otherwise
  // typing in the middle of a word would make the cursor jump.
  if (search_->text().toStdString() != query_) {
    search_->setText(qs(query_));
  }
  clearSearch_->setVisible(!query_.empty());
  // Read after setFilter, so it counts the rows that match; either the list or the empty text is
  // visible, never both.
  const bool hasRows = model_->rowCount() > 0;
  list_->setVisible(hasRows);
  empty_->setVisible(!hasRows);
  // The layout does not notice that sizeHint depends on the row count, so it has to be told to ask
  // again.
  list_->updateGeometry();
}

// Copies the binding's value into the list model and the fields, whether the change came from a
// row, a field or elsewhere.
void VornModelCatalogCard::showConfig() {
  const VornAIConfig& config = config_.value();
  model_->setConfig(config);
  if (endpoint_->text().toStdString() != config.endpointURL) {
    endpoint_->setText(qs(config.endpointURL));
  }
  if (modelId_->text().toStdString() != config.model) {
    modelId_->setText(qs(config.model));
  }
  // The placeholders depend on the provider, so they are set again at each change; they show only
  // while a field is empty.
  endpoint_->setPlaceholderText(qs(aiProvider::defaultEndpoint(config.provider)));
  modelId_->setPlaceholderText(qs(VornModelCatalogPresenter::modelPlaceholder(config.provider)));
  // The delegate paints the rows, so a repaint is requested to bring them up to date with the new
  // config.
  list_->viewport()->update();
}

// Derives the next config from the chosen row, the present config and the catalogue document. It
// touches no widget itself; the binding's changed signal updates them through showConfig.
void VornModelCatalogCard::applyModelSelection(const VornUnifiedModelRowItem& row) {
  config_.setValue(VornModelCatalogPresenter::applyModelSelection(row, config_.value(), store_->document()));
}

}  // namespace vorn

#include "moc_VornModelCatalogCard.cpp"
