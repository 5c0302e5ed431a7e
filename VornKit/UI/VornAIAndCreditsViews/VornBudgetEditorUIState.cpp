/*
 * Holds the editor's values and announces each write with changed. The setters store first and
 * emit afterwards, because a directly connected slot reads values() during the emit. They do not
 * compare with the old value, so setting the same text again emits too.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornBudgetEditorUIState.h"

#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsUIFormatter.h"

namespace vorn {

// Emits three times through the setters, so a listener briefly sees the new daily text beside the
// old monthly one. A missing budget empties both fields.
void VornBudgetEditorUIState::hydrate(const std::optional<VornAppBudgetStatus>& budget) {
  setDailyLimitText(VornCreditsUIFormatter::editableNumberText(budget ? budget->dailyLimitCredits : std::nullopt));
  setMonthlyLimitText(
      VornCreditsUIFormatter::editableNumberText(budget ? budget->monthlyLimitCredits : std::nullopt));
  setValidationError(std::nullopt);
}

void VornBudgetEditorUIState::setExpanded(bool expanded) {
  values_.isExpanded = expanded;
  Q_EMIT changed();
}

void VornBudgetEditorUIState::setDailyLimitText(std::string text) {
  values_.dailyLimitText = std::move(text);
  Q_EMIT changed();
}

void VornBudgetEditorUIState::setMonthlyLimitText(std::string text) {
  values_.monthlyLimitText = std::move(text);
  Q_EMIT changed();
}

// Error and notice are independent: setting one does not clear the other.
void VornBudgetEditorUIState::setValidationError(std::optional<std::string> text) {
  values_.validationError = std::move(text);
  Q_EMIT changed();
}

void VornBudgetEditorUIState::setSavedNotice(std::optional<std::string> text) {
  values_.savedNotice = std::move(text);
  Q_EMIT changed();
}

}  // namespace vorn

#include "moc_VornBudgetEditorUIState.cpp"
