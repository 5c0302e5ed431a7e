/*
 * Serves the confirmation list's rows by looking each path up, at the moment a view asks, in the
 * view model's pending request. Showing a request stores its id, its row count and the set of
 * paths deleted for good; each lookup checks that id first, and a refused lookup becomes an empty
 * value. The pending request therefore has to be in place before the reset makes views ask for
 * rows.
 */
#include "SorvikApp/Views/Frame/TrashConfirmationItems.h"

#include "SorvikApp/Support/CachedFileIconView.h"
#include "SorvikApp/Support/FileIconCache.h"
#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/TrashPresenter.h"

#include <QIcon>

#include <algorithm>
#include <climits>

namespace sorvik {

TrashConfirmationItems::TrashConfirmationItems(const CleanWorkspaceViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel) {
  // Icons arrive one by one; only the rows in view are drawn again.
  connect(&FileIconCache::shared(), &FileIconCache::iconLoaded, this, [this](const QString&, const QPixmap&) {
    if (count_ > 0) {
      // The whole range is reported, since the icon's path is not matched to a row; with no rows,
      // index(0) would be invalid.
      Q_EMIT dataChanged(index(0), index(count_ - 1), {Qt::DecorationRole});
    }
  });
}

void TrashConfirmationItems::show(const TrashConfirmationRequest& request, vorn::VornLanguage language) {
  beginResetModel();
  requestId_ = request.id;
  // Rows are counted in int, so a request longer than INT_MAX is cut there instead of overflowing.
  count_ = static_cast<int>(std::min<size_t>(request.urls.size(), INT_MAX));
  // A set, because data() asks for each row's path whenever the row is drawn.
  removedForGood_ = std::unordered_set<std::string>(request.removedForGood.begin(), request.removedForGood.end());
  language_ = language;
  endResetModel();
}

void TrashConfirmationItems::clear() {
  beginResetModel();
  requestId_.clear();
  count_ = 0;
  removedForGood_.clear();
  endResetModel();
}

int TrashConfirmationItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

const std::string* TrashConfirmationItems::pathAt(int row) const {
  const std::optional<TrashConfirmationRequest>& pending = viewModel_.pendingTrashRequest.get();
  // The id is compared because a row number alone could name another request's path: row 2 of the
  // old list is not row 2 of the new one.
  if (!pending || pending->id != requestId_ || row < 0 || static_cast<size_t>(row) >= pending->urls.size()) {
    return nullptr;
  }
  // Points into the request's own vector, so use it at once and don't keep it.
  return &pending->urls[static_cast<size_t>(row)];
}

QVariant TrashConfirmationItems::data(const QModelIndex& index, int role) const {
  const std::string* path = index.isValid() ? pathAt(index.row()) : nullptr;
  if (path == nullptr) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return displayText(trashPresenter::itemListRow(*path, removedForGood_.contains(*path), language_));
    case Qt::ToolTipRole:
      return displayText(*path);
    case Qt::DecorationRole: {
      // An icon, not a pixmap: the row keeps the view's icon size whether
      // the file's icon (drawn larger, for sharpness) is there yet or not.
      const QPixmap icon =
          FileIconCache::shared().iconToShow(displayText(*path), CachedFileIconView::loadSizeFor(iconSize));
      if (!icon.isNull()) {
        return QIcon(icon);
      }
      // Drawn once and then shared by every row still waiting for its icon.
      if (placeholder_.isNull()) {
        placeholder_ = QIcon(CachedFileIconView::placeholder(iconSize));
      }
      return placeholder_;
    }
    default:
      return {};
  }
}

}  // namespace sorvik
