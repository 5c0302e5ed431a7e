/*
 * Decides what the cap editor displays, without touching a widget or the store. present() combines
 * the editor's state with the account's budget and the saving flag into one Look, while
 * capsToSave() turns the typed texts into caps or refuses them. The message functions supply the
 * texts the editor puts into its state, which come back to present() as feedback.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetEditorPresenter.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsUIFormatter.h"

namespace vorn::appBudgetEditor {

// A cap of 0 counts as none: daily 0 with no monthly cap gives false, no daily cap with monthly
// 100 gives true.
bool showsClear(const std::optional<VornAppBudgetStatus>& currentBudget) {
  if (!currentBudget) {
    return false;
  }
  const auto above0 = [](const std::optional<double>& cap) { return cap && *cap > 0; };
  return above0(currentBudget->dailyLimitCredits) || above0(currentBudget->monthlyLimitCredits);
}

// Two levels of optional are kept apart: an empty result means invalid input, while Caps with
// empty members is a valid request for no caps. A blank daily field with "100" monthly gives no
// daily cap and 100 monthly.
std::optional<Caps> capsToSave(std::string_view dailyText, std::string_view monthlyText) {
  const auto daily = VornCreditsUIFormatter::parseLimitInput(dailyText);
  const auto monthly = VornCreditsUIFormatter::parseLimitInput(monthlyText);
  if (!daily.valid || !monthly.valid) {
    return std::nullopt;
  }
  return Caps{daily.value, monthly.value};
}

Look present(const VornBudgetEditorUIValues& state, bool isSavingBudget,
             const std::optional<VornAppBudgetStatus>& currentBudget, VornLanguage language) {
  Look look;
  look.chevron = state.isExpanded ? "chevron.down" : "chevron.right";
  look.title = vornText("App Spending Caps", "Uygulama Harcama Limitleri", language);
  look.hint = state.isExpanded ? vornText("Hide", "Gizle", language) : vornText("Edit", "Düzenle", language);
  look.showsPanel = state.isExpanded;
  look.dailyLabel = vornText("Daily Cap (cr)", "Günlük Limit (kr)", language);
  look.monthlyLabel = vornText("Monthly Cap (cr)", "Aylık Limit (kr)", language);
  look.placeholder = vornText("Unlimited", "Limitsiz", language);
  // There is one feedback line, and the error wins when both are set. Code that sets a notice must
  // therefore clear the error for it to be seen.
  if (state.validationError) {
    look.feedback = FeedbackLine{*state.validationError, VornGlassTokens::danger};
  } else if (state.savedNotice) {
    look.feedback = FeedbackLine{*state.savedNotice, VornGlassTokens::success};
  }
  look.saveText = vornText("Save Caps", "Limitleri Kaydet", language);
  look.saveShowsSpinner = isSavingBudget;
  // While a save is running both Save and Clear are disabled, so neither button can start a second
  // request on top of it.
  look.saveEnabled = !isSavingBudget;
  look.showsClear = showsClear(currentBudget);
  look.clearText = vornText("Clear", "Kaldır", language);
  look.clearEnabled = !isSavingBudget;
  return look;
}

std::string validationErrorText(VornLanguage language) {
  return vornText("Enter valid non-negative numbers (or leave blank for unlimited).",
                  "Geçerli, negatif olmayan sayılar girin (limitsiz için boş bırakın).", language);
}

std::string savedNoticeText(VornLanguage language) {
  return vornText("App limits updated.", "Uygulama limitleri güncellendi.", language);
}

std::string removedNoticeText(VornLanguage language) {
  return vornText("Caps removed.", "Limitler kaldırıldı.", language);
}

}  // namespace vorn::appBudgetEditor
