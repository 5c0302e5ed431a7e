#pragma once
// The unified model list as a Qt item model: every row the builder made, in
// its order, of which the model exposes those that pass the selected filter
// chip and the search text. Each row's search text is lower-cased once when
// the rows arrive, so typing filters long lists without lower-casing them
// again. A role tells whether a row is the configured model. GUI thread only.

#include "VornKit/Cloud/VornAI/VornAIConfig.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIModelFilterCategory.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedModelRowItem.h"

#include <QAbstractListModel>

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class VornUnifiedModelListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { selectedRole = Qt::UserRole + 1, rowIdRole };

  explicit VornUnifiedModelListModel(VornLanguage language, QObject* parent = nullptr);

  // Replaces the rows (already sorted); the filter and selection stay.
  void setRows(std::vector<VornUnifiedModelRowItem> rows);
  void setFilter(VornAIModelFilterCategory category, std::string_view query);
  void setConfig(VornAIConfig config);

  size_t totalCount() const { return rows_.size(); }
  const std::vector<VornUnifiedModelRowItem>& allRows() const { return rows_; }
  // The visible row at `index`; null outside the list.
  const VornUnifiedModelRowItem* visibleRow(int index) const;
  bool isSelected(int index) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void refilter();

  VornLanguage language_;
  std::vector<VornUnifiedModelRowItem> rows_;
  std::vector<VornUnifiedModelRowSearchText> searchTexts_;
  std::vector<size_t> visible_;
  VornAIModelFilterCategory category_ = VornAIModelFilterCategory::all;
  std::string preparedQuery_;
  VornAIConfig config_;
};

}  // namespace vorn
