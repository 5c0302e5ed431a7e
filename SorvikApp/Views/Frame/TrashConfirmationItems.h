#pragma once
// The items of the pending move to the Trash as its confirmation lists
// them: a row per path of the request, in its order, each with its file's
// icon and, when it lies in another volume's Trash, the mark that it is
// deleted for good. The rows are read from the request the view model
// holds, never copied (a request may name a hundred thousand items): while
// the view model holds another request or none, the rows show nothing until
// the model is given the new one. GUI thread only.

#include "SorvikApp/ViewModels/TrashConfirmationRequest.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QAbstractListModel>
#include <QIcon>

#include <string>
#include <unordered_set>

namespace sorvik {

class CleanWorkspaceViewModel;

class TrashConfirmationItems : public QAbstractListModel {
 public:
  static constexpr int iconSize = 16;

  explicit TrashConfirmationItems(const CleanWorkspaceViewModel& viewModel, QObject* parent = nullptr);

  // The rows of `request`, which the view model holds as its pending one.
  void show(const TrashConfirmationRequest& request, vorn::VornLanguage language);
  void clear();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  // The row's path while the view model still holds the request shown.
  const std::string* pathAt(int row) const;

  const CleanWorkspaceViewModel& viewModel_;
  std::string requestId_;
  int count_ = 0;
  std::unordered_set<std::string> removedForGood_;
  vorn::VornLanguage language_ = vorn::VornLanguage::en;
  mutable QIcon placeholder_;  // drawn on first use
};

}  // namespace sorvik
