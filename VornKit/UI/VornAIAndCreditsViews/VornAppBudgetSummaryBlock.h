#pragma once
// One application's spend against its caps, as the wallet and the AI
// settings card show it: a title with the application's name and a status
// badge, today's and this month's spend (with a bar where a cap is set) or
// the message that no cap is set, and the gateway's warnings. A passive view
// of the values it is given: it reads no store and calls nothing; its host
// hands it new values with setInputs(). GUI thread only.

#include "VornKit/Cloud/VornCreditsAccount/VornAppBudgetStatus.h"
#include "VornKit/Cloud/VornCreditsAccount/VornBudgetWarning.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetSummaryPresenter.h"

#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace vorn {

class VornCompactProgressBar;
class VornTintedBox;

class VornAppBudgetSummaryBlock : public QWidget {
  Q_OBJECT

 public:
  VornAppBudgetSummaryBlock(std::string appName, std::optional<VornAppBudgetStatus> budget,
                            std::vector<VornBudgetWarning> warnings, VornLanguage language,
                            QWidget* parent = nullptr);

  void setInputs(std::string appName, std::optional<VornAppBudgetStatus> budget,
                 std::vector<VornBudgetWarning> warnings, VornLanguage language);

  // What is shown now.
  const appBudgetSummary::Look& look() const { return look_; }

  // The parts, for tests and hosts.
  QLabel* titleLabel() const { return title_; }
  VornTintedBox* badge() const { return badge_; }
  QLabel* badgeLabel() const { return badgeText_; }
  QWidget* spendRow(int index) const { return rows_[static_cast<size_t>(index)].row; }
  QLabel* spendLabel(int index) const { return rows_[static_cast<size_t>(index)].label; }
  QLabel* spendValue(int index) const { return rows_[static_cast<size_t>(index)].value; }
  VornCompactProgressBar* spendBar(int index) const { return rows_[static_cast<size_t>(index)].bar; }
  QLabel* noBudgetLabel() const { return noBudget_; }
  QWidget* warningsBox() const { return warningsBox_; }

 private:
  struct RowParts {
    QWidget* row = nullptr;
    QLabel* label = nullptr;
    QLabel* value = nullptr;
    VornCompactProgressBar* bar = nullptr;
  };

  void refresh();

  appBudgetSummary::Look look_;
  QLabel* title_;
  VornTintedBox* badge_;
  QLabel* badgeText_;
  std::array<RowParts, 2> rows_;
  QLabel* noBudget_;
  QWidget* warningsBox_;
  QVBoxLayout* warningsLayout_;
};

}  // namespace vorn
