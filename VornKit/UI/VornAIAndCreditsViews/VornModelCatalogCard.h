#pragma once
// The model catalogue section of the AI settings: the title with the count
// of models and local installs, "Update Catalog", the search field, the
// filter chips, the unified model list (a model view over the builder's rows)
// and the manual endpoint and model fields. Choosing a row writes provider,
// endpoint and model into the configuration binding in one value; the two
// fields replace the endpoint or the model on every keystroke.
//
// The rows are rebuilt whenever the catalogue store publishes; the
// machine's memory is read once, when the card is made. The card observes
// the store for its life and holds it. GUI thread only.

#include "VornKit/Cloud/VornAI/VornAIModelCatalogStore.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIConfigBinding.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIModelFilterCategory.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedModelRowItem.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListView;

namespace vorn {

class VornUnifiedModelListModel;
class VornActivitySpinner;

class VornModelCatalogCard : public QWidget {
  Q_OBJECT

 public:
  // `physicalMemoryBytes`: the machine's memory; nothing reads it now.
  VornModelCatalogCard(std::shared_ptr<VornAIModelCatalogStore> store, VornAIConfigBinding& config, QColor accent,
                       VornLanguage language, std::optional<uint64_t> physicalMemoryBytes = std::nullopt,
                       QWidget* parent = nullptr);
  ~VornModelCatalogCard() override;

  VornAIModelFilterCategory selectedCategory() const { return category_; }
  void setSelectedCategory(VornAIModelFilterCategory category);
  const std::string& searchQuery() const { return query_; }
  void setSearchQuery(std::string query);

  // Chooses a row of the list as a click on it does.
  void applyModelSelection(const VornUnifiedModelRowItem& row);

  // The parts, for tests.
  VornUnifiedModelListModel& listModel() const { return *model_; }
  QListView* listView() const { return list_; }
  QLabel* subtitleLabel() const { return subtitle_; }
  QLabel* emptyLabel() const { return empty_; }
  QLabel* unreachableLabel() const { return unreachable_; }
  QAbstractButton* updateButton() const { return update_; }
  QLineEdit* searchField() const { return search_; }
  QAbstractButton* clearSearchButton() const { return clearSearch_; }
  const std::vector<QAbstractButton*>& categoryChips() const { return chips_; }
  QLineEdit* endpointField() const { return endpoint_; }
  QLineEdit* modelField() const { return modelId_; }

 private:
  void rebuildRows();
  void showConfig();
  void showFilter();

  std::shared_ptr<VornAIModelCatalogStore> store_;
  VornAIConfigBinding& config_;
  QColor accent_;
  VornLanguage language_;
  uint64_t memoryBytes_;
  int observer_ = 0;
  VornAIModelFilterCategory category_ = VornAIModelFilterCategory::all;
  std::string query_;

  VornUnifiedModelListModel* model_ = nullptr;
  QListView* list_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* unreachable_ = nullptr;
  QLabel* empty_ = nullptr;
  QAbstractButton* update_ = nullptr;
  VornActivitySpinner* updateSpinner_ = nullptr;
  QLineEdit* search_ = nullptr;
  QAbstractButton* clearSearch_ = nullptr;
  std::vector<QAbstractButton*> chips_;
  QLineEdit* endpoint_ = nullptr;
  QLineEdit* modelId_ = nullptr;
};

}  // namespace vorn
