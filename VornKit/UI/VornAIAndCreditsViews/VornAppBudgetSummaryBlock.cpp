/*
 * Shows a budget summary in two steps: setInputs() has the presenter turn the raw values into
 * look_, and refresh() copies look_ into the widgets. The title, badge, two spend rows and
 * no-budget message are created once and then shown, hidden or restyled, while the warning rows
 * are rebuilt on each refresh. The constructor ends in setInputs(), so first and later values take
 * the same path.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetSummaryBlock.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCompactProgressBar.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsViewParts.h"
#include "VornKit/Design/VornViewParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vorn {
namespace {

// The row gets its final texts and colours here and is never updated; refresh() replaces it with a
// new one. Both box colours come from the warning's tone, at 14% and 32% opacity.
QWidget* warningRow(const appBudgetSummary::WarningRow& warning, QWidget* parent) {
  auto* row = new VornTintedBox(8, parent);
  row->setColors(withAlpha(qColor(warning.tone), 0.14), withAlpha(qColor(warning.tone), 0.32));
  row->setObjectName(QStringLiteral("budgetWarning"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(6);
  // The stretch below the symbol keeps it beside the first line when the message wraps, and the 1
  // pixel top margin lowers it slightly towards that line.
  auto* symbolColumn = new QVBoxLayout;
  symbolColumn->setContentsMargins(0, 1, 0, 0);
  symbolColumn->addWidget(symbolLabel(warning.symbol, 12, qColor(warning.tone), row));
  symbolColumn->addStretch(1);
  layout->addLayout(symbolColumn);
  QLabel* message = textLabel(11, QFont::Normal, qColor(VornGlassTokens::textPrimary), row);
  message->setText(qs(warning.message));
  message->setWordWrap(true);
  layout->addWidget(message, 1, Qt::AlignTop);
  return row;
}

}  // namespace

VornAppBudgetSummaryBlock::VornAppBudgetSummaryBlock(std::string appName, std::optional<VornAppBudgetStatus> budget,
                                                     std::vector<VornBudgetWarning> warnings, VornLanguage language,
                                                     QWidget* parent)
    : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = vorn::viewParts::column(this, 8);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(6);
  titleRow->addWidget(symbolLabel(appBudgetSummary::titleSymbol, 13, qColor(VornGlassTokens::textSecondary), this));
  title_ = textLabel(11.5, QFont::DemiBold, qColor(VornGlassTokens::textPrimary), this);
  titleRow->addWidget(title_);
  titleRow->addStretch(1);
  badge_ = new VornTintedBox(-1, this);
  auto* badgeLayout = new QHBoxLayout(badge_);
  badgeLayout->setContentsMargins(6, 2, 6, 2);
  badgeText_ = textLabel(10, QFont::DemiBold, qColor(VornGlassTokens::warning), badge_);
  badgeLayout->addWidget(badgeText_);
  titleRow->addWidget(badge_);
  column->addLayout(titleRow);

  // Iterates by reference so that the new widgets are stored in rows_. The slots have no meaning
  // of their own: the presenter's order makes the first one today and the second this month.
  for (RowParts& parts : rows_) {
    parts.row = new QWidget(this);
    auto* rowColumn = new QVBoxLayout(parts.row);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    parts.label = textLabel(11, QFont::Normal, qColor(VornGlassTokens::textSecondary), parts.row);
    line->addWidget(parts.label);
    line->addStretch(1);
    parts.value = textLabel(11, QFont::Normal, qColor(VornGlassTokens::textSecondary), parts.row);
    line->addWidget(parts.value);
    rowColumn->addLayout(line);
    parts.bar = new VornCompactProgressBar(0, qColor(VornGlassTokens::success), parts.row);
    rowColumn->addWidget(parts.bar);
    column->addWidget(parts.row);
  }

  noBudget_ = textLabel(11, QFont::Normal, qColor(VornGlassTokens::textMuted), this);
  noBudget_->setWordWrap(true);
  column->addWidget(noBudget_);

  // Holds the warning rows in a box of their own, so that they can be hidden together and cleared
  // without touching the rest of the column.
  warningsBox_ = new QWidget(this);
  warningsLayout_ = new QVBoxLayout(warningsBox_);
  warningsLayout_->setContentsMargins(0, 0, 0, 0);
  warningsLayout_->setSpacing(5);
  column->addWidget(warningsBox_);

  // Has to come last, since refresh() uses all the widget pointers set above, most of which have
  // no value before that.
  setInputs(std::move(appName), std::move(budget), std::move(warnings), language);
}

// The inputs themselves are not kept, only the look made from them. A change of language alone
// therefore still needs the name, budget and warnings passed again.
void VornAppBudgetSummaryBlock::setInputs(std::string appName, std::optional<VornAppBudgetStatus> budget,
                                          std::vector<VornBudgetWarning> warnings, VornLanguage language) {
  look_ = appBudgetSummary::present(appName, budget, warnings, language);
  refresh();
}

void VornAppBudgetSummaryBlock::refresh() {
  title_->setText(qs(look_.title));
  // The badge's colours and text are touched only when there is one; a hidden badge keeps its last
  // values.
  badge_->setVisible(look_.badge.has_value());
  if (look_.badge) {
    badge_->setColors(withAlpha(qColor(look_.badge->tone), 0.16));
    badgeText_->setText(qs(look_.badge->text));
    setTextColor(*badgeText_, qColor(look_.badge->tone));
  }
  // The look holds two rows with a budget and none without. The loop runs over the widgets, not
  // the look's rows, so rows left from an earlier budget are hidden when the new look has none.
  for (size_t index = 0; index < rows_.size(); ++index) {
    RowParts& parts = rows_[index];
    const bool shown = index < look_.rows.size();
    parts.row->setVisible(shown);
    if (!shown) {
      continue;
    }
    const appBudgetSummary::SpendRow& row = look_.rows[index];
    parts.label->setText(qs(row.label));
    parts.value->setText(qs(row.valueText));
    // The row widgets are reused, so font and colour are set both ways: a row that loses its cap
    // must go back from medium primary text to normal secondary text.
    parts.value->setFont(VornFonts::system(11, row.capCounts ? QFont::Medium : QFont::Normal));
    setTextColor(*parts.value, qColor(row.capCounts ? VornGlassTokens::textPrimary : VornGlassTokens::textSecondary));
    parts.bar->setVisible(row.capCounts);
    parts.bar->setRatio(row.ratio, qColor(row.tint));
  }
  noBudget_->setVisible(look_.noBudgetText.has_value());
  noBudget_->setText(qs(look_.noBudgetText.value_or(std::string())));
  // The old rows have to go first, or each call would append its warnings below the previous ones.
  clearLayout(*warningsLayout_);
  for (const auto& warning : look_.warnings) {
    warningsLayout_->addWidget(warningRow(warning, warningsBox_));
  }
  // An empty box is hidden so that it takes no room in the column.
  warningsBox_->setVisible(!look_.warnings.empty());
}

}  // namespace vorn

#include "moc_VornAppBudgetSummaryBlock.cpp"
