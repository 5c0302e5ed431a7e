#pragma once
// The rows of the duplicate folder tree as an item model: the tree state's
// visible rows, each open list of a file's other copies spread over rows of
// its own (at most 20), so every row has the same height and the list view
// lays out 100,000 rows without measuring one. The model never copies the
// tree: a row names its node, and the selection and the group colours are
// read from the view model when a row is painted. It keeps nothing a row:
// only the open copy lists, where their lines fall among the tree's rows
// (a fully open tree of a large scan lists over 200,000 rows).
//
// What the rows show changes in two ways. The rows themselves (a new tree, a
// folder opened, the filter) reset the model. A change of the selection only
// reports the rows it touches: a file row remembers the check and warning it
// was last painted with, and a refresh reports the rows on screen whose
// marks are no longer those, so a click repaints one row, not the list. The
// selection and the fully selected groups are the view model's, read where
// they stand: a new panel copies nothing of a selection however large.
// GUI thread only.

#include "SorvikCore/Duplicates/DuplicateTreeNode.h"
#include "SorvikCore/Duplicates/FlattenedDuplicateRow.h"

#include <QAbstractListModel>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sorvik {

class CleanWorkspaceViewModel;
class DuplicateTreeUIState;

class DuplicateTreeModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum class Kind : uint8_t { folder, file, copy };

  DuplicateTreeModel(CleanWorkspaceViewModel& viewModel, DuplicateTreeUIState& state, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  // Display: a row's name (a copy line: its path); accessible text: what the
  // row says, with its state.
  QVariant data(const QModelIndex& index, int role) const override;

  // ---- What a row shows (row = the model's row) ----
  Kind kind(int row) const;
  // The tree row a row belongs to (a copy line: the file it lists copies of).
  const FlattenedDuplicateRow& treeRow(int row) const;
  // A copy line's path.
  std::string copyURL(int row) const;
  // The file's URL: its own, else a URL made of its path.
  static std::string fileURL(const DuplicateTreeNode& node);
  bool isSelected(const DuplicateTreeNode& file) const;
  bool isWarned(const DuplicateTreeNode& file) const;
  bool areCopiesOpen(const DuplicateTreeNode& file) const;
  // The hashes of the groups whose every copy is selected (the view model's).
  const std::unordered_set<std::string>& warningHashes() const;

  // What a file row shows of the selection.
  struct Marks {
    bool selected = false;
    bool warned = false;
    friend bool operator==(const Marks&, const Marks&) = default;
  };
  Marks marks(const DuplicateTreeNode& file) const;
  // The marks a file row is painted with now, remembered for the next
  // refresh (the delegate paints a file row from these).
  Marks marksToPaint(int row);

  // ---- The tree ----
  // The tree to show; a new id resets the open folders, a new copy count of
  // the same tree keeps them; rows are made again either way. The same tree
  // again changes nothing. Returns whether the rows were made again.
  bool setRoot(const DuplicateTreeNode& root);
  // The view comes on screen: rows are made (the open folders reset when
  // none are shown yet).
  void appear();
  const std::optional<DuplicateTreeNode>& root() const { return root_; }
  // Writes the filter text and makes the rows again.
  void setSearchText(const std::string& text);

  // ---- Actions of the rows and the controls ----
  void toggleDirectory(int row);
  void expandAll();
  void collapseAll();
  void setFileSelected(int row, bool selected);
  // Opens or closes the file's list of other copies (rows inserted or removed).
  void toggleCopies(int row);

  // After a write of the selection or the groups, reports the rows between
  // firstRow and lastRow (the ones on screen) painted with a check box or
  // warning they no longer have. Rows off screen need no report: they are
  // painted from the view model when they come into view, and looking
  // through 200,000 of them would cost a click more than a frame.
  void refresh(int firstRow = 0, int lastRow = std::numeric_limits<int>::max());

  // How many rows the last selection change reported (for the tests and the
  // benchmarks); -1 after a reset.
  int64_t lastReportedRowCount() const { return lastReportedRows_; }
  // The view layer's own bytes: the open copy lists and the painted marks.
  size_t memoryBytes() const;

  // Everything the model and its state hold beyond their own few bytes (the
  // tree, the state's rows and open folders, the row index, the painted
  // marks), moved out in one value for a worker to free: 100,000 rows'
  // texts and references take the GUI thread tens of milliseconds to free.
  // The model and the state are left empty without a word to their
  // observers, so only for a model no view shows any more (its view is
  // being destroyed).
  std::shared_ptr<const void> takeStorage();

 private:
  struct Entry {
    int32_t row;      // index into the state's visible rows
    int32_t sibling;  // -1 for the row itself, else the index of the copy it lists
  };
  // A file whose list of other copies is open: its index among the state's
  // rows, the model's row of its first copy line and how many lines follow.
  struct OpenList {
    int32_t treeRow;
    int32_t firstLine;
    int32_t lines;
  };
  // What the model's row shows: found among the open lists (few; none in
  // most sessions), not kept a row.
  Entry entry(int row) const;

  // The state's rows changed: the model is reset.
  void rebuildEntries();

  CleanWorkspaceViewModel& viewModel_;
  DuplicateTreeUIState& state_;
  std::optional<DuplicateTreeNode> root_;
  bool appeared_ = false;
  // By tree row; their lines in all, and the model's rows (the state's rows
  // and the lines).
  std::vector<OpenList> openLists_;
  int rowCount_ = 0;
  // The marks of the file rows painted since the last refresh (by row), and
  // the writes of the selection and of the groups that refresh saw: without
  // a write since, a refresh compares nothing. Only what is on screen is
  // kept, never a copy of the selection (146,000 selected copies took a new
  // panel 84 ms to copy).
  std::unordered_map<int, Marks> paintedMarks_;
  uint64_t seenSelectionWrites_ = 0;
  uint64_t seenGroupWrites_ = 0;
  int64_t lastReportedRows_ = -1;
};

}  // namespace sorvik
