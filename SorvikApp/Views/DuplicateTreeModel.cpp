/*
 * Presents the tree of duplicates as a flat list in which an opened file is followed by lines for
 * its copies. Each entry holds the index of a row in the shared state's visible rows and a copy
 * number, -1 for the tree row itself. Folding and searching change that state and then rebuild the
 * entries, while opening a file's copies inserts or removes just their lines. The selection
 * belongs to the view model: the rows show a snapshot of it, which refresh() brings up to date.
 * Rows are made from a tree once appear() has been called.
 */
#include "SorvikApp/Views/DuplicateTreeModel.h"

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/DuplicateTreePresenter.h"
#include "SorvikApp/Views/DuplicateTreeUIState.h"
#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include <algorithm>
#include <iterator>

namespace sorvik {
namespace {

// Beyond this many changed copies a selection change is a bulk one (keep
// oldest, clear): the warnings are computed whole and every row reported.
constexpr size_t smallChangeLimit = 64;

// Compares by whole path parts: "/a/b" lies under "/a", "/ab" does not, and a folder does not lie
// under itself. A folder that ends in a slash, such as "/", needs no further slash after it.
bool liesUnder(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) {
    return false;
  }
  return folder.back() == '/' || path[folder.size()] == '/';
}

}  // namespace

DuplicateTreeModel::DuplicateTreeModel(CleanWorkspaceViewModel& viewModel, DuplicateTreeUIState& state,
                                       QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel), state_(state) {}

int DuplicateTreeModel::rowCount(const QModelIndex& parent) const {
  // A list has no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant DuplicateTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const int row = index.row();
  const DuplicateTreeNode& node = *treeRow(row).node;
  if (role == Qt::DisplayRole) {
    return kind(row) == Kind::copy ? QString::fromStdString(copyURL(row)) : QString::fromStdString(node.name());
  }
  if (role == Qt::AccessibleTextRole) {
    const vorn::VornLanguage language = viewModel_.language.get();
    switch (kind(row)) {
      case Kind::folder:
        return QString::fromStdString(node.name()) + QStringLiteral(", ") +
               DuplicateTreePresenter::duplicateCountText(node.duplicateFileCount, language);
      case Kind::file:
        return QString::fromStdString(node.name()) + QStringLiteral(", ") +
               DuplicateTreePresenter::hashBadge(node.hash().value_or(""), node.groupCopyCount);
      case Kind::copy:
        return QString::fromStdString(copyURL(row));
    }
  }
  return {};
}

DuplicateTreeModel::Kind DuplicateTreeModel::kind(int row) const {
  const Entry& entry = entries_[static_cast<size_t>(row)];
  // The copy number is tested first because a copy line also carries its file's row index and
  // would otherwise pass for the file.
  if (entry.sibling >= 0) {
    return Kind::copy;
  }
  return state_.visibleRows.get()[static_cast<size_t>(entry.row)].node->isDirectory ? Kind::folder : Kind::file;
}

// For a copy line this is the row of the file it belongs to. The reference points into the state's
// visible rows, so take what is needed from it before a call that makes those rows again.
const FlattenedDuplicateRow& DuplicateTreeModel::treeRow(int row) const {
  return state_.visibleRows.get()[static_cast<size_t>(entries_[static_cast<size_t>(row)].row)];
}

// The row must be a copy line: for any other the copy number is -1 and would become a huge index.
const std::string& DuplicateTreeModel::copyURL(int row) const {
  const Entry& entry = entries_[static_cast<size_t>(row)];
  return treeRow(row).node->siblingURLs()[static_cast<size_t>(entry.sibling)];
}

const std::string& DuplicateTreeModel::fileURL(const DuplicateTreeNode& node) {
  const std::string* url = node.fileURL();
  return url ? *url : node.path();
}

// Looks in the snapshot, not in the view model's live selection, so that what a row shows changes
// together with the report refresh() makes.
bool DuplicateTreeModel::isSelected(const DuplicateTreeNode& file) const {
  return shownSelection_.contains(fileURL(file));
}

bool DuplicateTreeModel::isWarned(const DuplicateTreeNode& file) const {
  return warningHashes_.contains(file.hash().value_or(""));
}

bool DuplicateTreeModel::areCopiesOpen(const DuplicateTreeNode& file) const {
  return state_.expandedSiblingFileIDs.get().contains(file.id());
}

// Returns whether the rows were made again. Before appear() the tree is just stored; later a tree
// with the same id and the same number of duplicates leaves the rows as they are.
bool DuplicateTreeModel::setRoot(const DuplicateTreeNode& root) {
  const bool first = !root_.has_value();
  const bool newTree = first || root_->id() != root.id();
  const bool newCount = !first && root_->duplicateFileCount != root.duplicateFileCount;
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

// Makes the rows for a tree that setRoot() stored earlier. The reset is forced when no rows are
// visible yet; coming back to a filled list keeps the folders as they were.
void DuplicateTreeModel::appear() {
  appeared_ = true;
  if (root_) {
    state_.syncAndFlatten(*root_, state_.visibleRows.get().empty());
  }
  rebuildEntries();
}

void DuplicateTreeModel::setSearchText(const std::string& text) {
  if (state_.searchText.get() == text) {
    return;
  }
  // The text is stored even when there is no tree or the list has not appeared, so that a later
  // flattening can use it.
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
  // Copied, not referenced: the row it comes from is in the visible rows, which the toggle may
  // replace.
  const std::string id = treeRow(row).id;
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

// Changes the view model's selection and nothing here. The row keeps its old look until refresh()
// finds the difference.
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

// Adds or removes the copy lines right below the file instead of resetting the model. With row 4
// and three copies shown, rows 5 to 7 come or go.
void DuplicateTreeModel::toggleCopies(int row) {
  if (row < 0 || row >= rowCount() || kind(row) != Kind::file) {
    return;
  }
  const FlattenedDuplicateRow& fileRow = treeRow(row);
  const DuplicateTreeNode& node = *fileRow.node;
  const int shown = static_cast<int>(std::min(node.siblingURLs().size(), DuplicateTreePresenter::shownSiblingLimit));
  const bool wasOpen = areCopiesOpen(node);
  // Read before the entries change, as inserting or erasing moves them.
  const int32_t treeIndex = entries_[static_cast<size_t>(row)].row;
  if (wasOpen && shown > 0) {
    // The range announced must match the entries erased, and both the state and the entries have
    // to change between the begin and end calls, or the views count rows wrongly.
    beginRemoveRows({}, row + 1, row + shown);
    state_.toggleSiblingList(node.id());
    entries_.erase(entries_.begin() + row + 1, entries_.begin() + row + 1 + shown);
    endRemoveRows();
  } else if (!wasOpen && shown > 0) {
    beginInsertRows({}, row + 1, row + shown);
    state_.toggleSiblingList(node.id());
    std::vector<Entry> lines;
    for (int32_t sibling = 0; sibling < shown; ++sibling) {
      lines.push_back({treeIndex, sibling});
    }
    entries_.insert(entries_.begin() + row + 1, lines.begin(), lines.end());
    endInsertRows();
  } else {
    // A file without copies to show has no lines to insert or remove, but its open state still
    // flips.
    state_.toggleSiblingList(node.id());
  }
  // The button's look changes with the list.
  Q_EMIT dataChanged(index(row), index(row));
}

// Makes the entries from the visible rows. A folder followed by a file with two open copies gives
// {0, -1}, {1, -1}, {1, 0}, {1, 1}. Files whose copies are open get at most shownSiblingLimit
// lines, the same limit toggleCopies() uses; the two must agree for its row ranges to hold.
void DuplicateTreeModel::rebuildEntries() {
  beginResetModel();
  entries_.clear();
  const std::vector<FlattenedDuplicateRow>& rows = state_.visibleRows.get();
  const std::unordered_set<std::string>& openCopies = state_.expandedSiblingFileIDs.get();
  entries_.reserve(rows.size());
  for (size_t index = 0; index < rows.size(); ++index) {
    entries_.push_back({static_cast<int32_t>(index), -1});
    const DuplicateTreeNode& node = *rows[index].node;
    if (!node.isDirectory && !openCopies.empty() && openCopies.contains(node.id())) {
      const size_t shown = std::min(node.siblingURLs().size(), DuplicateTreePresenter::shownSiblingLimit);
      for (size_t sibling = 0; sibling < shown; ++sibling) {
        entries_.push_back({static_cast<int32_t>(index), static_cast<int32_t>(sibling)});
      }
    }
  }
  entries_.shrink_to_fit();
  // The snapshot, its write count and the warnings are taken together inside the reset, so the
  // next refresh() starts from what the views are about to read.
  shownSelection_ = viewModel_.selectedDuplicateURLs.get();
  shownSelectionWrites_ = viewModel_.selectedDuplicateURLs.writes();
  warningHashes_ = viewModel_.fullySelectedDuplicateHashes();
  // -1 tells a reset apart from a refresh that reported no row.
  lastReportedRows_ = -1;
  endResetModel();
}

// Finds the group of one file by going down the tree, one folder a level, instead of searching it
// whole. The result holds the url itself first and then its copies. An empty result means the tree
// does not hold the url, and `hash` is then left untouched.
std::vector<std::string> DuplicateTreeModel::groupFilesOf(const std::string& url, std::string* hash) const {
  if (!root_) {
    return {};
  }
  const DuplicateTreeNode* folder = &*root_;
  while (folder != nullptr) {
    const DuplicateTreeNode* next = nullptr;
    for (const DuplicateTreeNodeRef& child : folder->children) {
      if (child->isDirectory) {
        if (liesUnder(url, child->path())) {
          next = child.get();
          break;
        }
      } else if (fileURL(*child) == url || child->path() == url) {
        std::vector<std::string> files{url};
        const DuplicateSiblingURLs siblings = child->siblingURLs();
        files.insert(files.end(), siblings.begin(), siblings.end());
        *hash = child->hash().value_or("");
        return files;
      }
    }
    folder = next;
  }
  return {};
}

// Brings the snapshot up to the live selection and reports the rows that look different between
// firstRow and lastRow. The update itself is not limited to that range: rows outside it read the
// new state when they are next asked for.
void DuplicateTreeModel::refresh(int firstRow, int lastRow) {
  const std::set<std::string>& selection = viewModel_.selectedDuplicateURLs.get();
  const uint64_t selectionWrites = viewModel_.selectedDuplicateURLs.writes();
  // The write count is compared first because comparing the two sets costs time in step with their
  // size.
  if (selectionWrites == shownSelectionWrites_) {
    return;
  }
  shownSelectionWrites_ = selectionWrites;
  if (selection == shownSelection_) {
    return;
  }
  std::vector<std::string> changed;
  // Needs both ranges sorted, which std::set provides; the result holds the urls added and those
  // removed.
  std::set_symmetric_difference(selection.begin(), selection.end(), shownSelection_.begin(), shownSelection_.end(),
                                std::back_inserter(changed));
  // The copies whose row looks different now: the changed ones, and every
  // copy of a group whose warning came or went.
  std::unordered_set<std::string> dirty(changed.begin(), changed.end());
  bool whole = changed.size() > smallChangeLimit;
  // Worked on as a copy, so that giving up halfway for the whole computation leaves the shown
  // warnings as they were.
  std::unordered_set<std::string> warnings = warningHashes_;
  if (!whole) {
    for (const std::string& url : changed) {
      std::string hash;
      const std::vector<std::string> files = groupFilesOf(url, &hash);
      if (files.empty()) {
        // A copy the tree does not hold (another spelling, a stale
        // selection): work the warnings out whole.
        whole = true;
        break;
      }
      // A group is warned when all its files are selected. With a and b of a, b, c chosen, adding
      // c turns the warning on, and all three become dirty although one changed.
      const bool warned = std::all_of(files.begin(), files.end(),
                                      [&](const std::string& file) { return selection.contains(file); });
      const bool wasWarned = warnings.contains(hash);
      if (warned != wasWarned) {
        if (warned) {
          warnings.insert(hash);
        } else {
          warnings.erase(hash);
        }
        dirty.insert(files.begin(), files.end());
      }
    }
  }
  if (whole) {
    shownSelection_ = selection;
    warningHashes_ = viewModel_.fullySelectedDuplicateHashes();
    const int first = std::max(firstRow, 0);
    const int last = std::min(lastRow, rowCount() - 1);
    lastReportedRows_ = std::max(0, last - first + 1);
    // An empty list or a range past its end leaves first above last, for which there is no index
    // range to report.
    if (first <= last) {
      Q_EMIT dataChanged(index(first), index(last));
    }
    return;
  }
  // Applies the few differences instead of copying the whole selection. This comes before the
  // reports below, since a view may read isSelected() and isWarned() while it handles them.
  for (const std::string& url : changed) {
    if (selection.contains(url)) {
      shownSelection_.insert(url);
    } else {
      shownSelection_.erase(url);
    }
  }
  warningHashes_ = std::move(warnings);
  int64_t reported = 0;
  const int last = std::min(lastRow, rowCount() - 1);
  for (int row = std::max(firstRow, 0); row <= last; ++row) {
    // treeRow() of a copy line is its file's row, so without this a dirty file would have its open
    // copy lines reported as well.
    if (entries_[static_cast<size_t>(row)].sibling >= 0) {
      continue;
    }
    const DuplicateTreeNode& node = *treeRow(row).node;
    if (!node.isDirectory && dirty.contains(fileURL(node))) {
      ++reported;
      Q_EMIT dataChanged(index(row), index(row));
    }
  }
  lastReportedRows_ = reported;
}

// An estimate: for each url in the snapshot it allows four pointers of set overhead besides the
// string and its capacity. The warnings are not counted.
size_t DuplicateTreeModel::memoryBytes() const {
  size_t bytes = sizeof(*this) + entries_.capacity() * sizeof(Entry);
  for (const std::string& url : shownSelection_) {
    bytes += sizeof(std::string) + 4 * sizeof(void*) + url.capacity();
  }
  return bytes;
}

}  // namespace sorvik
