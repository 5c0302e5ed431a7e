#pragma once
// What the workspace asks of the published system-junk report again and
// again, worked out once per report: whether the ignore list ignores each
// item (worked out again only when the list itself changes), where each id
// lies among the items, and the size of the selection. The keystrokes of
// the junk search then match no path, pruning a 100,000-id selection is one
// walk beside the report's ids in order, and the clean button's size is
// read, not added up, at every click.
//
// The index points into the report it was made from: the report's did-set
// hook resets it on every write, so it never outlives those items. It
// belongs to the GUI thread, like the report, once published; a scan's
// worker builds one for its own report before handing both over
// (PreparedJunkReport), so that the first paint after a scan builds none of
// it. Moving the report moves its items' storage, which the index follows.

#include "SorvikCore/SystemJunk/SystemJunkItem.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class JunkReportIndex {
 public:
  // What a selection of ids holds of a report: the items whose id it holds
  // and whose path the ignore list does not ignore (every item of an id
  // that names several), their number and what removing them together
  // frees (RemovalFigure: a file two of them hold names of counts when both
  // are selected, which neither row's own figure shows).
  struct SelectionTally {
    int64_t count = 0;
    int64_t bytes = 0;
  };

  // Forgets everything: the report was written.
  void reset();
  // Whether the index was made for `report`'s items (nothing is assumed
  // about a report changed in place).
  bool indexes(const SystemJunkScanReport& report) const {
    return items_ != nullptr && items_ == report.items.data() && itemCount_ == report.items.size();
  }

  // Works out everything a first paint asks of `report`: the ignore flags
  // for `ignoredPaths`, the ids' table and the lower-cased search text.
  void build(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths);

  // Whether the item at `item` of `report` is found by `loweredQuery`
  // (trimmed and lower-cased): whether its name or its detail, lower-cased,
  // holds it, as containsLoweredQuery() answers. The lower-cased texts are
  // made once per report, so a keystroke folds nothing.
  bool matchesSearch(const SystemJunkScanReport& report, size_t item, std::string_view loweredQuery);

  // One flag per item of `report`, in report order: whether `ignoredPaths`
  // ignores the item's path (IgnoredPathMatcher's answer). Worked out again
  // only for the items an edit of the list can change.
  const std::vector<bool>& ignoredItems(const SystemJunkScanReport& report,
                                        const std::set<std::string>& ignoredPaths);

  // Whether an item of `report` has the id `id` and `ignoredPaths` lets
  // the first of them (in report order) through, as pruneSelection() keeps
  // an id: one probe of the index.
  bool listsUnignored(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths,
                      std::string_view id);

  // Erases from `ids` every id that no item of `report` has, and every id
  // whose first item (in report order) `ignoredPaths` ignores. The set loses
  // those nodes in place; the rest are not touched.
  void pruneSelection(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths,
                      std::set<std::string>& ids);

  // The tally of `ids`, the selection after `writes` writes: the one kept
  // when it was counted or followed up to that write and nothing it
  // depends on changed since (the report, the ignore list), else counted
  // afresh (one lookup per id) and kept.
  SelectionTally selection(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths,
                           const std::set<std::string>& ids, uint64_t writes);

  // Whether a tally is kept for the selection after `writes` writes: only
  // then is a change worth telling of.
  bool keepsSelection(uint64_t writes) const { return tally_ && tally_->writes == writes; }
  // The selection gains (`selected`) or loses `id`, which it did not or did
  // hold: the kept tally follows. Then selectionWritten() with the writes.
  void noteSelectionChange(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths,
                           std::string_view id, bool selected);
  // The selection went from `before` writes to `after` with every change
  // told of: the kept tally, if it was the one of `before`, is now of
  // `after`; otherwise none is kept.
  void selectionWritten(uint64_t before, uint64_t after);
  // The selection, after `writes` writes, became exactly `ids`, the ids of
  // `items` (items of `report` that the ignore list lets through): their
  // tally is summed from the items when no id of the report names several
  // items, else each id is looked up.
  void selectionReplaced(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths,
                         const std::vector<const SystemJunkItem*>& items, const std::set<std::string>& ids,
                         uint64_t writes);

  // The safe pre-selection of `report`: the ids of its safe items that are
  // neither in the Trash nor cloud copies, and that `ignoredPaths` does not
  // ignore. Their tally is kept aside until selectionAdopted().
  std::set<std::string> safeSelection(const SystemJunkScanReport& report,
                                      const std::set<std::string>& ignoredPaths);
  // The ids safeSelection() returned became the selection, after `writes`
  // writes: their tally is kept for it. Nothing is kept when the index was
  // reset or the ignore list changed since.
  void selectionAdopted(uint64_t writes);

 private:
  // Starts over when `report`'s items are not the ones indexed (another
  // report altogether). A report changed in place is caught only by reset().
  void follow(const SystemJunkScanReport& report);
  // The index of the first item (in report order) whose id is `id`, or
  // none; the next ones of that id follow through `nextOfID_`.
  std::optional<size_t> firstItemOf(const SystemJunkScanReport& report, std::string_view id);
  void indexIDs(const SystemJunkScanReport& report);
  // What the items of `id` add to a tally.
  struct KeptTally {
    uint64_t writes = 0;  // the selection's writes it stands for
    int64_t count = 0;
    RemovalTally removal;  // exact, so that an item taken away again leaves no trace
    SelectionTally value() const;
  };
  // What the items of `id` add to (`sign` 1) or take from (-1) `tally`.
  void tallyID(const SystemJunkScanReport& report, std::string_view id, int sign, KeptTally& tally);

  const SystemJunkItem* items_ = nullptr;  // the indexed report's items
  size_t itemCount_ = 0;
  std::optional<std::set<std::string>> ignoredFor_;  // the list `ignored_` answers for
  std::vector<bool> ignored_;
  // An open-addressed table of the ids: each slot holds one more than the
  // index of an id's first item (0: empty). A lookup hashes the id once and
  // compares a few items' ids, whatever the report's size; no sort of
  // 100,000 strings is needed to build it.
  bool indexedIDs_ = false;
  bool sharedIDs_ = false;  // some id names more than one item
  std::vector<size_t> slots_;
  // Per item: one more than the next item of its id (0: none); empty while
  // no id names two items.
  std::vector<size_t> nextOfID_;
  std::optional<KeptTally> tally_;
  std::optional<KeptTally> safeTally_;  // of the ids safeSelection() returned last
  // The search text: per item its name, then its detail, lower-cased, one
  // after another in `searchText_`; item i's name runs from
  // searchStarts_[2i] to searchStarts_[2i + 1], its detail on to
  // searchStarts_[2i + 2]. One buffer, not 200,000 strings, so that it is
  // made and freed at once.
  void indexSearchText(const SystemJunkScanReport& report);
  bool indexedSearchText_ = false;
  std::string searchText_;
  std::vector<size_t> searchStarts_;
  // For pruning, which meets every selected id in order: one entry per
  // distinct id, in ascending order, for the id's first item, the ids' text
  // side by side in `idText_`, so that the walk beside the selection reads
  // memory in order rather than looking up 100,000 ids one by one. Sorted
  // only when first needed (an edit of the ignore list), never for a paint.
  struct IDEntry {
    size_t offset = 0;
    size_t length = 0;
    size_t item = 0;  // the index in the report's items
  };
  void indexIDsInOrder(const SystemJunkScanReport& report);
  bool indexedIDsInOrder_ = false;
  std::string idText_;
  std::vector<IDEntry> idsInOrder_;
};

// A scan's report with its index and its safe pre-selection, worked out on
// the scan's worker for the ignore list the scan began with, so that the
// GUI thread only moves them in (CleanWorkspaceViewModel::
// publishSystemJunkReport). Moved, never copied: a copy's items would lie
// elsewhere than the index's.
struct PreparedJunkReport {
  PreparedJunkReport(SystemJunkScanReport scanned, std::set<std::string> ignored);
  PreparedJunkReport(PreparedJunkReport&&) = default;
  PreparedJunkReport& operator=(PreparedJunkReport&&) = default;
  PreparedJunkReport(const PreparedJunkReport&) = delete;
  PreparedJunkReport& operator=(const PreparedJunkReport&) = delete;

  SystemJunkScanReport report;
  std::set<std::string> ignoredPaths;  // what `index` and `safeIDs` were worked out for
  JunkReportIndex index;
  std::set<std::string> safeIDs;  // JunkReportIndex::safeSelection()
};

}  // namespace sorvik
