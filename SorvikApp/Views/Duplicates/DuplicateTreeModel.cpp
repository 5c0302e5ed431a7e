/*
 * Serves the flattened duplicate tree to a list view and slips the open lists of other copies in
 * between its rows. The tree rows stay in state_.visibleRows; openLists_ holds just the inserted
 * blocks, sorted by tree row, and entry() turns a view row into a tree row plus a copy index.
 * Changes of root, search or folders flatten again in state_ and then pass through
 * rebuildEntries(), while toggleCopies() inserts or removes a single block. Painting records each
 * row's marks through marksToPaint(), and refresh() compares them with the view model to repaint
 * just the rows that differ. Nothing is flattened for a new root or search text until appear() has
 * run.
 */
#include "SorvikApp/Views/Duplicates/DuplicateTreeModel.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreePresenter.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspacePresenter.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeUIState.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

namespace sorvik {

DuplicateTreeModel::DuplicateTreeModel(CleanWorkspaceViewModel& viewModel, DuplicateTreeUIState& state,
                                       QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel), state_(state) {}

// The list is flat, so a valid parent has no children.
int DuplicateTreeModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rowCount_;
}

// Finds the answer by binary search over the blocks. With a file at tree row 1 showing 3 copies,
// the block is {1, 2, 3}: view row 3 gives {1, 1}, the file's second copy, and view row 5 gives
// tree row 5 - (2 + 3 - 1 - 1) = 2. A sibling of -1 marks a row of the tree itself.
DuplicateTreeModel::Entry DuplicateTreeModel::entry(int row) const {
  // The last list whose file comes before the row.
  const auto after = std::upper_bound(openLists_.begin(), openLists_.end(), row,
                                      [](int at, const OpenList& list) { return at < list.firstLine; });
  if (after == openLists_.begin()) {
    return {row, -1};
  }
  // Subtracting this one block is enough for rows behind it, because its firstLine already counts
  // the lines of the blocks before it.
  const OpenList& list = *(after - 1);
  if (row < list.firstLine + list.lines) {
    return {list.treeRow, row - list.firstLine};
  }
  // The lines up to and with this list come before the row.
  return {row - (list.firstLine + list.lines - 1 - list.treeRow), -1};
}

QVariant DuplicateTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const int row = index.row();
  // For a copy's line this is the node of the file that owns the list, so the copy's own text has
  // to come from copyURL().
  const DuplicateTreeNode& node = *treeRow(row).node;
  if (role == Qt::DisplayRole) {
    return kind(row) == Kind::copy ? sorvik::displayText(copyURL(row)) : sorvik::displayText(node.name());
  }
  if (role == Qt::AccessibleTextRole) {
    const vorn::VornLanguage language = viewModel_.language.get();
    switch (kind(row)) {
      case Kind::folder:
        return sorvik::displayText(node.name()) + QStringLiteral(", ") +
               DuplicateTreePresenter::duplicateCountText(node.duplicateFileCount(), language);
      case Kind::file: {
        QString text = sorvik::displayText(node.name()) + QStringLiteral(", ") +
                       DuplicateTreePresenter::hashBadge(node.hash().value_or(""), node.groupCopyCount());
        const QString note =
            DuplicatesWorkspacePresenter::sharedDataNote(node.totalBytes(), node.contentLength(), language);
        return note.isEmpty() ? text : text + QStringLiteral(", ") + note;
      }
      case Kind::copy:
        return QString::fromStdString(copyURL(row));
    }
  }
  return {};
}

DuplicateTreeModel::Kind DuplicateTreeModel::kind(int row) const {
  const Entry shown = entry(row);
  if (shown.sibling >= 0) {
    return Kind::copy;
  }
  return state_.visibleRows.get()[static_cast<size_t>(shown.row)].node->isDirectory() ? Kind::folder : Kind::file;
}

// A copy's line yields the row of its file. The reference points into visibleRows, so don't hold
// it across a new flattening.
const FlattenedDuplicateRow& DuplicateTreeModel::treeRow(int row) const {
  return state_.visibleRows.get()[static_cast<size_t>(entry(row).row)];
}

// The row must be a copy's line: for other rows the sibling is -1, which is no index into
// siblingURLs().
std::string DuplicateTreeModel::copyURL(int row) const {
  const Entry shown = entry(row);
  const DuplicateTreeNode& file = *state_.visibleRows.get()[static_cast<size_t>(shown.row)].node;
  return file.siblingURLs()[static_cast<size_t>(shown.sibling)];
}

// The key under which a file is selected. isSelected() and setFileSelected() both go through it,
// so a file without a URL is stored and looked up by the same path.
std::string DuplicateTreeModel::fileURL(const DuplicateTreeNode& node) {
  std::optional<std::string> url = node.fileURL();
  return url ? std::move(*url) : node.path();
}

bool DuplicateTreeModel::isSelected(const DuplicateTreeNode& file) const {
  return viewModel_.selectedDuplicateURLs.get().contains(fileURL(file));
}

bool DuplicateTreeModel::isWarned(const DuplicateTreeNode& file) const {
  const std::optional<std::string> hash = file.hash();
  const std::unordered_set<std::string>& warned = warningHashes();
  return !warned.empty() && warned.contains(hash ? *hash : std::string());
}

const std::unordered_set<std::string>& DuplicateTreeModel::warningHashes() const {
  return viewModel_.fullySelectedDuplicateHashes();
}

DuplicateTreeModel::Marks DuplicateTreeModel::marks(const DuplicateTreeNode& file) const {
  return {isSelected(file), isWarned(file)};
}

// Besides returning the marks, this remembers them as what the row shows on screen; a row not
// recorded here is never reported by refresh().
DuplicateTreeModel::Marks DuplicateTreeModel::marksToPaint(int row) {
  // Scrolling through the list paints rows without a refresh between: the
  // rows far from the one painted now are off screen and are forgotten
  // (a screen holds far fewer rows than the distance kept).
  constexpr size_t keptRows = 1024;
  // Forgetting starts at 2048 entries, so the sweep doesn't run for every painted row. When row
  // 5000 is painted then, rows 3976 to 6024 are kept.
  if (paintedMarks_.size() >= 2 * keptRows) {
    std::erase_if(paintedMarks_, [row](const auto& painted) {
      return std::abs(painted.first - row) > static_cast<int>(keptRows);
    });
  }
  const Marks shown = marks(*treeRow(row).node);
  paintedMarks_[row] = shown;
  return shown;
}

bool DuplicateTreeModel::areCopiesOpen(const DuplicateTreeNode& file) const {
  return state_.expandedSiblingFileIDs.get().contains(file.id());
}

// Returns true when the rows were made again. Before appear() the root is just stored, and a root
// with the same id and file count leaves the rows as they are.
bool DuplicateTreeModel::setRoot(const DuplicateTreeNode& root) {
  const bool first = !root_.has_value();
  const bool newTree = first || root_->id() != root.id();
  const bool newCount = !first && root_->duplicateFileCount() != root.duplicateFileCount();
  root_ = root;
  if (!appeared_ || (!newTree && !newCount)) {
    return false;
  }
  // A new id forces the reset; a pruned tree (same id, fewer copies) keeps
  // the open folders. The groups arrive with their tree, so the rows and the
  // warnings are made again in every case.
  if (newTree || newCount) {
    state_.syncAndFlatten(*root_, newTree);
  }
  rebuildEntries();
  return true;
}

void DuplicateTreeModel::appear() {
  appeared_ = true;
  if (root_) {
    // Starts afresh only when there are no rows yet; otherwise the state from an earlier
    // appearance is kept.
    state_.syncAndFlatten(*root_, state_.visibleRows.get().empty());
  }
  rebuildEntries();
}

void DuplicateTreeModel::setSearchText(const std::string& text) {
  if (state_.searchText.get() == text) {
    return;
  }
  // The text is kept even without a root or before appear(), whose flattening works on the same
  // state.
  state_.searchText.set(text);
  if (root_ && appeared_) {
    state_.syncAndFlatten(*root_, false);
    rebuildEntries();
  }
}

void DuplicateTreeModel::toggleDirectory(int row) {
  if (!root_ || row < 0 || row >= rowCount() || kind(row) != Kind::folder) {
    return;
  }
  // The id is copied first, since the toggle works on the state whose rows treeRow() refers to.
  const std::string id = treeRow(row).id();
  state_.toggleDirectory(id, *root_);
  rebuildEntries();
}

void DuplicateTreeModel::expandAll() {
  if (root_) {
    state_.expandAll(*root_);
    rebuildEntries();
  }
}

void DuplicateTreeModel::collapseAll() {
  if (root_) {
    state_.collapseAll(*root_);
    rebuildEntries();
  }
}

// Sends no dataChanged itself: the row is repainted once refresh() sees that the selection was
// written.
void DuplicateTreeModel::setFileSelected(int row, bool selected) {
  if (row < 0 || row >= rowCount() || kind(row) != Kind::file) {
    return;
  }
  const std::string url = fileURL(*treeRow(row).node);
  viewModel_.selectedDuplicateURLs.mutate([&](std::set<std::string>& chosen) {
    if (selected) {
      chosen.insert(url);
    } else {
      chosen.erase(url);
    }
  });
}

// Opens or closes one file's list without a model reset. openLists_, rowCount_ and the announced
// rows must change by the same number, or entry() would map the later rows wrongly.
void DuplicateTreeModel::toggleCopies(int row) {
  if (row < 0 || row >= rowCount() || kind(row) != Kind::file) {
    return;
  }
  const FlattenedDuplicateRow& fileRow = treeRow(row);
  const DuplicateTreeNode& node = *fileRow.node;
  const int shown = static_cast<int>(std::min(node.siblingURLs().size(), DuplicateTreePresenter::shownSiblingLimit));
  const bool wasOpen = areCopiesOpen(node);
  const int32_t treeIndex = entry(row).row;
  // Finds the file's own block when it is open, or the place that keeps openLists_ sorted when it
  // isn't.
  const auto at = std::lower_bound(openLists_.begin(), openLists_.end(), treeIndex,
                                   [](const OpenList& list, int32_t index) { return list.treeRow < index; });
  // The lines of the lists after this one move by this one's.
  const auto moveLater = [&](std::vector<OpenList>::iterator from, int32_t by) {
    for (auto later = from; later != openLists_.end(); ++later) {
      later->firstLine += by;
    }
  };
  if (wasOpen && shown > 0) {
    beginRemoveRows({}, row + 1, row + shown);
    state_.toggleSiblingList(node.id());
    if (at != openLists_.end() && at->treeRow == treeIndex) {
      // erase() returns the block that followed, where the shift starts. Closing 3 lines moves a
      // later block from firstLine 7 to 4.
      moveLater(openLists_.erase(at), -shown);
      rowCount_ -= shown;
    }
    // The marks are keyed by view row, and the rows below have just moved.
    paintedMarks_.clear();
    endRemoveRows();
  } else if (!wasOpen && shown > 0) {
    beginInsertRows({}, row + 1, row + shown);
    state_.toggleSiblingList(node.id());
    // row + 1 already includes the lines of earlier blocks, as row is a view row. Only blocks
    // after the new one move, hence the + 1.
    moveLater(openLists_.insert(at, OpenList{treeIndex, row + 1, shown}) + 1, shown);
    rowCount_ += shown;
    paintedMarks_.clear();
    endInsertRows();
  } else {
    // A file with no copies to show has no lines to add or remove, so only its open state flips.
    state_.toggleSiblingList(node.id());
  }
  // The button's look changes with the list.
  Q_EMIT dataChanged(index(row), index(row));
}

// Makes openLists_ and rowCount_ anew from the state, so call it after visibleRows has changed.
void DuplicateTreeModel::rebuildEntries() {
  beginResetModel();
  // Swapping with an empty vector also gives back the capacity, which clear() would keep.
  std::vector<OpenList>().swap(openLists_);
  const FlattenedDuplicateRows& rows = state_.visibleRows.get();
  const std::unordered_set<std::string>& openCopies = state_.expandedSiblingFileIDs.get();
  int32_t lines = 0;
  if (!openCopies.empty()) {
    std::string id;
    for (size_t index = 0; index < rows.size(); ++index) {
      const DuplicateTreeNode& node = *rows[index].node;
      if (!node.isDirectory() && openCopies.contains(node.id(id))) {
        const auto shown = static_cast<int32_t>(
            std::min(node.siblingURLs().size(), DuplicateTreePresenter::shownSiblingLimit));
        if (shown > 0) {
          const auto treeRow = static_cast<int32_t>(index);
          // lines counts what earlier blocks added. After a block of 3, a file at tree row 3
          // stands at view row 6 and its first copy at 3 + 3 + 1 = 7.
          openLists_.push_back({treeRow, treeRow + lines + 1, shown});
          lines += shown;
        }
      }
    }
  }
  rowCount_ = static_cast<int>(rows.size()) + lines;
  // Every row is painted afresh after a reset.
  paintedMarks_.clear();
  // The reset covers all writes up to now, so refresh() needn't report them again.
  seenSelectionWrites_ = viewModel_.selectedDuplicateURLs.writes();
  seenGroupWrites_ = viewModel_.duplicateGroups.writes();
  // -1 tells a full reset from a refresh that reported 0 rows.
  lastReportedRows_ = -1;
  endResetModel();
}

// Takes the visible rows, both ends included, and clamps them to the list. It returns at once when
// neither the selection nor the groups were written since the last look.
void DuplicateTreeModel::refresh(int firstRow, int lastRow) {
  const uint64_t selectionWrites = viewModel_.selectedDuplicateURLs.writes();
  const uint64_t groupWrites = viewModel_.duplicateGroups.writes();
  if (selectionWrites == seenSelectionWrites_ && groupWrites == seenGroupWrites_) {
    return;
  }
  seenSelectionWrites_ = selectionWrites;
  seenGroupWrites_ = groupWrites;
  const int first = std::max(firstRow, 0);
  const int last = std::min(lastRow, rowCount() - 1);
  int64_t reported = 0;
  for (auto at = paintedMarks_.begin(); at != paintedMarks_.end();) {
    const int row = at->first;
    // A row scrolled away is painted from the view model when it comes back.
    if (row < first || row > last) {
      // With rows 10 to 40 painted and 20 to 40 visible, 10 to 19 are dropped here. erase()
      // returns the next entry, so the loop doesn't advance itself.
      at = paintedMarks_.erase(at);
      continue;
    }
    const Marks now = marks(*treeRow(row).node);
    if (now != at->second) {
      at->second = now;
      ++reported;
      Q_EMIT dataChanged(index(row), index(row));
    }
    ++at;
  }
  lastReportedRows_ = reported;
}

// Moves the tree, rows and open lists into one object whose release frees them, so the caller
// chooses when that happens. The shared pointer still destroys it as a Storage despite the void
// type. No model signal announces the emptied list, so no view may still be reading it.
std::shared_ptr<const void> DuplicateTreeModel::takeStorage() {
  struct Storage {
    std::optional<DuplicateTreeNode> root;
    FlattenedDuplicateRows rows;
    DuplicateOpenFolders expandedDirIDs;
    std::unordered_set<std::string> expandedSiblingFileIDs;
    std::vector<OpenList> openLists;
    std::unordered_map<int, Marks> paintedMarks;
  };
  auto storage = std::make_shared<Storage>();
  storage->root = std::exchange(root_, std::nullopt);
  storage->openLists.swap(openLists_);
  rowCount_ = 0;
  storage->paintedMarks.swap(paintedMarks_);
  // The state's fields are written in place, unheard: nobody is to repaint
  // or read them again.
  const QSignalBlocker quiet(&state_);
  state_.visibleRows.mutate([&](FlattenedDuplicateRows& rows) { storage->rows = std::exchange(rows, {}); });
  state_.expandedDirIDs.mutate([&](DuplicateOpenFolders& ids) { storage->expandedDirIDs = std::exchange(ids, {}); });
  state_.expandedSiblingFileIDs.mutate(
      [&](std::unordered_set<std::string>& ids) { storage->expandedSiblingFileIDs.swap(ids); });
  return storage;
}

// An estimate: each map entry is counted with two extra pointers for its node, and what the tree
// nodes and state_ hold on the heap is left out.
size_t DuplicateTreeModel::memoryBytes() const {
  return sizeof(*this) + openLists_.capacity() * sizeof(OpenList) +
         paintedMarks_.bucket_count() * sizeof(void*) +
         paintedMarks_.size() * (sizeof(std::pair<const int, Marks>) + 2 * sizeof(void*));
}

}  // namespace sorvik

#include "moc_DuplicateTreeModel.cpp"
