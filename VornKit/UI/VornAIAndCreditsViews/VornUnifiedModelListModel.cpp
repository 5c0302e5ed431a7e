/*
 * Serves the rows to Qt views through a list of the positions that pass the filter. setRows and
 * setFilter rebuild that list inside a model reset, while setConfig changes only which row counts
 * as selected and therefore just announces changed data. Row numbers asked for from outside go
 * through visibleRow, which turns a visible position into a row or null.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedModelListModel.h"

#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogPresenter.h"

#include <QString>

namespace vorn {

VornUnifiedModelListModel::VornUnifiedModelListModel(VornLanguage language, QObject* parent)
    : QAbstractListModel(parent), language_(language) {}

void VornUnifiedModelListModel::setRows(std::vector<VornUnifiedModelRowItem> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  searchTexts_.clear();
  searchTexts_.reserve(rows_.size());
  for (const VornUnifiedModelRowItem& row : rows_) {
    searchTexts_.emplace_back(row);
  }
  // This must come before endResetModel, when views ask for the rows again: positions left from
  // the old rows could lie past the end of the new ones.
  refilter();
  endResetModel();
}

void VornUnifiedModelListModel::setFilter(VornAIModelFilterCategory category, std::string_view query) {
  std::string prepared = VornUnifiedModelRowSearchText::preparedQuery(query);
  // Comparing the prepared text avoids a reset when only case or outer blanks changed: "Gpt "
  // typed after "gpt" returns here.
  if (category == category_ && prepared == preparedQuery_) {
    return;
  }
  beginResetModel();
  category_ = category;
  preparedQuery_ = std::move(prepared);
  refilter();
  endResetModel();
}

void VornUnifiedModelListModel::setConfig(VornAIConfig config) {
  config_ = std::move(config);
  // An empty list has no first and last index to announce.
  if (!visible_.empty()) {
    Q_EMIT dataChanged(index(0), index(static_cast<int>(visible_.size()) - 1), {selectedRole});
  }
}

void VornUnifiedModelListModel::refilter() {
  visible_.clear();
  for (size_t position = 0; position < rows_.size(); ++position) {
    if (rows_[position].passes(category_) && searchTexts_[position].contains(preparedQuery_)) {
      visible_.push_back(position);
    }
  }
}

// The pointer leads into rows_ and is stale after the next setRows.
const VornUnifiedModelRowItem* VornUnifiedModelListModel::visibleRow(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= visible_.size()) {
    return nullptr;
  }
  return &rows_[visible_[static_cast<size_t>(index)]];
}

bool VornUnifiedModelListModel::isSelected(int index) const {
  const VornUnifiedModelRowItem* row = visibleRow(index);
  return row != nullptr && VornModelCatalogPresenter::isRowSelected(*row, config_);
}

int VornUnifiedModelListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent asks for the children of a row, and a flat list has none.
  return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

QVariant VornUnifiedModelListModel::data(const QModelIndex& index, int role) const {
  const VornUnifiedModelRowItem* row = visibleRow(index.row());
  if (row == nullptr) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(row->displayName);
    case Qt::ToolTipRole:
      return QString::fromStdString(row->summaryText);
    case Qt::AccessibleTextRole: {
      // A screen reader gets one sentence: name, vendor, then each chip's text, parted by commas.
      std::string text = row->displayName + ", " + row->vendor;
      for (const VornModelChip& chip : VornModelCatalogPresenter::detailChips(*row, language_)) {
        text += ", " + chip.text;
      }
      return QString::fromStdString(text);
    }
    case selectedRole:
      return isSelected(index.row());
    case rowIdRole:
      return QString::fromStdString(row->id);
    default:
      return {};
  }
}

}  // namespace vorn

#include "moc_VornUnifiedModelListModel.cpp"
