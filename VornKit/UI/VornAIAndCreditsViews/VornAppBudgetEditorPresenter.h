#pragma once
// What the spending-cap editor shows for its state and the account's: the
// header's chevron, title and hint, the panel's labels, the feedback line
// (input error in danger, notice in success), the Save Caps spinner and
// enablement, and whether Clear is offered. Also the input check of Save
// Caps and the editor's fixed texts. Pure functions.

#include "VornKit/Cloud/VornCreditsAccount/VornAppBudgetStatus.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornBudgetEditorUIState.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn::appBudgetEditor {

struct FeedbackLine {
  std::string text;
  VornColor color;
};

struct Look {
  std::string_view chevron;
  std::string title;
  std::string hint;
  bool showsPanel = false;
  std::string dailyLabel;
  std::string monthlyLabel;
  std::string placeholder;
  std::optional<FeedbackLine> feedback;
  std::string saveText;
  bool saveShowsSpinner = false;
  bool saveEnabled = true;
  bool showsClear = false;
  std::string clearText;
  bool clearEnabled = true;
};

Look present(const VornBudgetEditorUIValues& state, bool isSavingBudget,
             const std::optional<VornAppBudgetStatus>& currentBudget, VornLanguage language);

// Clear is offered while the account (not the fields) holds a daily or a
// monthly cap above 0.
bool showsClear(const std::optional<VornAppBudgetStatus>& currentBudget);

// The caps Save Caps sends: none for a blank or zero field. Nothing when
// either field is not a valid non-negative number.
struct Caps {
  std::optional<double> daily;
  std::optional<double> monthly;

  friend bool operator==(const Caps&, const Caps&) = default;
};
std::optional<Caps> capsToSave(std::string_view dailyText, std::string_view monthlyText);

std::string validationErrorText(VornLanguage language);
std::string savedNoticeText(VornLanguage language);
std::string removedNoticeText(VornLanguage language);

}  // namespace vorn::appBudgetEditor
