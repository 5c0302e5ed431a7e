#pragma once
// The spending-cap editor's own state: whether its panel is open, the two
// caps as typed, and the line under them (an input error or a notice). It
// belongs to one editor and starts afresh, collapsed and empty, with a new
// one. Every change emits `changed`. GUI thread only.

#include "VornKit/Cloud/VornCreditsAccount/VornAppBudgetStatus.h"

#include <QObject>

#include <optional>
#include <string>

namespace vorn {

struct VornBudgetEditorUIValues {
  bool isExpanded = false;
  std::string dailyLimitText;
  std::string monthlyLimitText;
  std::optional<std::string> validationError;
  std::optional<std::string> savedNotice;
};

class VornBudgetEditorUIState : public QObject {
  Q_OBJECT

 public:
  explicit VornBudgetEditorUIState(QObject* parent = nullptr) : QObject(parent) {}

  const VornBudgetEditorUIValues& values() const { return values_; }

  // The fields from the account's caps (empty for none), and no error; the
  // notice and the panel stay as they are.
  void hydrate(const std::optional<VornAppBudgetStatus>& budget);

  void setExpanded(bool expanded);
  void setDailyLimitText(std::string text);
  void setMonthlyLimitText(std::string text);
  void setValidationError(std::optional<std::string> text);
  void setSavedNotice(std::optional<std::string> text);

 signals:
  void changed();

 private:
  VornBudgetEditorUIValues values_;
};

}  // namespace vorn
