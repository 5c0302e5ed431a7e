/*
 * Answers repeated questions about one junk report from tables built on first use: ignore flags, a
 * hash table of ids, the ids in order, and lower-cased search text. Methods that take a report
 * first go through follow(), directly or by ignoredItems(), because that call may throw the tables
 * away; only then do they read or build one. Selection tallies sit on top: tallyID() sums an id's
 * items from the table and the flags, and a write number says which selection a tally stands for.
 * A change of report or ignore list drops the tallies, so the next selection() counts again.
 */
#include "SorvikApp/ViewModels/JunkReportIndex.h"

#include "SorvikApp/ViewModels/SearchText.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>

namespace sorvik {

// The flags and their tables go together: firstItemOf() computes its mask from the size of
// `slots_`, so an empty table must never be marked as indexed.
void JunkReportIndex::reset() {
  items_ = nullptr;
  itemCount_ = 0;
  ignoredFor_.reset();
  ignored_.clear();
  indexedIDs_ = false;
  sharedIDs_ = false;
  slots_.clear();
  nextOfID_.clear();
  indexedIDsInOrder_ = false;
  idText_.clear();
  idsInOrder_.clear();
  tally_.reset();
  safeTally_.reset();
  indexedSearchText_ = false;
  searchText_.clear();
  searchStarts_.clear();
}

void JunkReportIndex::build(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths) {
  // Comes first because its follow() may reset the index; the flags tested below would otherwise
  // speak for another report's items.
  ignoredItems(report, ignoredPaths);
  if (!indexedIDs_) {
    indexIDs(report);
  }
  if (!indexedSearchText_) {
    indexSearchText(report);
  }
}

// Compares only the storage address and the count, so a moved report still matches, since moving a
// vector keeps its storage.
void JunkReportIndex::follow(const SystemJunkScanReport& report) {
  if (items_ != report.items.data() || itemCount_ != report.items.size()) {
    reset();
    items_ = report.items.data();
    itemCount_ = report.items.size();
  }
}

// The returned reference is to the member itself, so a later call with another list or report
// changes what the caller sees.
const std::vector<bool>& JunkReportIndex::ignoredItems(const SystemJunkScanReport& report,
                                                       const std::set<std::string>& ignoredPaths) {
  follow(report);
  // Comparing the lists (a few hundred paths at most) is far cheaper than
  // matching every item's path again. An item is ignored when some path of
  // the list lies at or above it, so after an edit that only added paths
  // only the items not ignored yet are matched, and against the added paths
  // alone; after one that only removed paths, only the items ignored so far.
  if (ignoredFor_ && *ignoredFor_ == ignoredPaths) {
    return ignored_;
  }
  // The kept tallies counted the items the old list let through.
  tally_.reset();
  // The set-aside safe tally goes too, so selectionAdopted() cannot install figures counted under
  // the old list.
  safeTally_.reset();
  // Matches the items whose flag is `flagged` against `matcher`.
  const auto matchAgain = [&](const IgnoredPathMatcher& matcher, bool flagged) {
    for (size_t index = 0; index < report.items.size(); ++index) {
      if (ignored_[index] == flagged) {
        ignored_[index] = matcher.isIgnored(report.items[index].url);
      }
    }
  };
  // std::includes and std::set_difference need sorted ranges, which std::set provides. Going from
  // {/a} to {/a, /b} leaves {/b} in `added`, and items already ignored through /a keep their flag
  // unmatched.
  if (ignoredFor_ &&
      std::includes(ignoredPaths.begin(), ignoredPaths.end(), ignoredFor_->begin(), ignoredFor_->end())) {
    std::set<std::string> added;
    std::set_difference(ignoredPaths.begin(), ignoredPaths.end(), ignoredFor_->begin(), ignoredFor_->end(),
                        std::inserter(added, added.end()));
    matchAgain(IgnoredPathMatcher(added), false);
  } else if (ignoredFor_ &&
             std::includes(ignoredFor_->begin(), ignoredFor_->end(), ignoredPaths.begin(), ignoredPaths.end())) {
    // Matched against the whole remaining list, since another path may still cover the item: going
    // from {/a, /a/b} to {/a}, an item at /a/b/c stays ignored through /a.
    matchAgain(IgnoredPathMatcher(ignoredPaths), true);
  } else {
    // Reached when no list was applied yet, or when an edit both added and removed paths. All
    // flags start false, so matchAgain() with false visits each item once.
    const IgnoredPathMatcher matcher(ignoredPaths);
    ignored_.assign(report.items.size(), false);
    if (!matcher.ignoresNothing()) {
      matchAgain(matcher, false);
    }
  }
  // Recorded last, because the branches above compare the new list with the old one.
  ignoredFor_ = ignoredPaths;
  return ignored_;
}

void JunkReportIndex::indexIDs(const SystemJunkScanReport& report) {
  const size_t count = report.items.size();
  // At most half full, so that a probe ends after a slot or two.
  slots_.assign(std::bit_ceil(std::max<size_t>(count * 2, 16)), 0);
  nextOfID_.clear();
  const size_t mask = slots_.size() - 1;
  const std::hash<std::string_view> hash;
  for (size_t index = 0; index < count; ++index) {
    const std::string& id = report.items[index].id;
    // Linear probing: a slot taken by a different id moves the search on to the next one, wrapping
    // at the end of the table.
    for (size_t slot = hash(id) & mask;; slot = (slot + 1) & mask) {
      if (slots_[slot] == 0) {
        slots_[slot] = index + 1;
        break;
      }
      const size_t first = slots_[slot] - 1;
      if (report.items[first].id == id) {
        // The first item found stays the id's first; the others hang
        // after it (in any order: they are only ever summed).
        if (nextOfID_.empty()) {
          nextOfID_.assign(count, 0);
        }
        // Inserts right behind the first item. If items 0, 3 and 7 share an id, entry 0 becomes 4
        // and then 8, entry 7 takes over the 4 and entry 3 stays 0, so the chain runs 0, 7, 3.
        nextOfID_[index] = nextOfID_[first];
        nextOfID_[first] = index + 1;
        sharedIDs_ = true;
        break;
      }
    }
  }
  indexedIDs_ = true;
}

bool JunkReportIndex::listsUnignored(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths,
                                     std::string_view id) {
  // Has to precede firstItemOf(), which does not check the report itself and would probe a table
  // left from another one.
  const std::vector<bool>& ignored = ignoredItems(report, ignoredPaths);
  const std::optional<size_t> first = firstItemOf(report, id);
  return first && !ignored[*first];
}

std::optional<size_t> JunkReportIndex::firstItemOf(const SystemJunkScanReport& report, std::string_view id) {
  if (!indexedIDs_) {
    indexIDs(report);
  }
  const size_t mask = slots_.size() - 1;
  for (size_t slot = std::hash<std::string_view>()(id) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    if (report.items[slots_[slot] - 1].id == id) {
      return slots_[slot] - 1;
    }
  }
  return std::nullopt;
}

// For ids "b", "a", "b" the sorted order is 1, 0, 2; the repeated "b" is skipped, leaving
// `idText_` as "ab" with entries for items 1 and 0.
void JunkReportIndex::indexIDsInOrder(const SystemJunkScanReport& report) {
  std::vector<size_t> order(report.items.size());
  for (size_t index = 0; index < order.size(); ++index) {
    order[index] = index;
  }
  // Stable: among the items of one id, the first in report order leads.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t left, size_t right) { return report.items[left].id < report.items[right].id; });
  size_t textSize = 0;
  for (const SystemJunkItem& item : report.items) {
    textSize += item.id.size();
  }
  idText_.clear();
  idText_.reserve(textSize);
  idsInOrder_.clear();
  idsInOrder_.reserve(order.size());
  for (const size_t index : order) {
    const std::string& id = report.items[index].id;
    if (!idsInOrder_.empty() && id == report.items[idsInOrder_.back().item].id) {
      continue;
    }
    // An offset, unlike a view, stays valid when `idText_` grows or is moved along with the index.
    idsInOrder_.push_back({idText_.size(), id.size(), index});
    idText_ += id;
  }
  indexedIDsInOrder_ = true;
}

void JunkReportIndex::pruneSelection(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths,
                                     std::set<std::string>& ids) {
  const std::vector<bool>& ignoredItems = this->ignoredItems(report, ignoredPaths);
  if (!indexedIDsInOrder_) {
    indexIDsInOrder(report);
  }
  const std::string_view text = idText_;
  auto cursor = idsInOrder_.begin();
  const auto idAt = [&](const IDEntry& entry) { return text.substr(entry.offset, entry.length); };
  // Both sides ascend in the same byte order, so the cursor never goes back. With {a, c, d}
  // selected and report ids {b, c, e}, a is erased at b, c is matched, and d is erased at e.
  std::erase_if(ids, [&](const std::string& id) {
    while (cursor != idsInOrder_.end() && idAt(*cursor) < id) {
      ++cursor;
    }
    return cursor == idsInOrder_.end() || idAt(*cursor) != id || ignoredItems[cursor->item];
  });
}

void JunkReportIndex::indexSearchText(const SystemJunkScanReport& report) {
  size_t textSize = 0;
  for (const SystemJunkItem& item : report.items) {
    // Only an estimate for the reservation: lower-casing text outside ASCII can change its length
    // in bytes.
    textSize += item.name.size() + item.detail.size();
  }
  searchText_.clear();
  searchText_.reserve(textSize);
  searchStarts_.clear();
  searchStarts_.reserve(2 * report.items.size() + 1);
  // ASCII lowers by folding A-Z, the mapping containsLoweredQuery() relies
  // on; anything else goes through the full mapping.
  const auto append = [&](const std::string& text) {
    searchStarts_.push_back(searchText_.size());
    if (searchtext_detail::isASCII(text)) {
      for (const char character : text) {
        searchText_.push_back(searchtext_detail::foldedASCII(character));
      }
    } else {
      searchText_ += vorn::unicode::lowercased(text);
    }
  };
  for (const SystemJunkItem& item : report.items) {
    append(item.name);
    append(item.detail);
  }
  // The closing entry gives the last detail an end. One item "Log" with detail "x" yields starts
  // 0, 3 and 4.
  searchStarts_.push_back(searchText_.size());
  indexedSearchText_ = true;
}

// `item` must be a valid index into the report's items; it is not checked. An empty query matches
// without touching the index.
bool JunkReportIndex::matchesSearch(const SystemJunkScanReport& report, size_t item, std::string_view loweredQuery) {
  if (loweredQuery.empty()) {
    return true;
  }
  follow(report);
  if (!indexedSearchText_) {
    indexSearchText(report);
  }
  const std::string_view text = searchText_;
  const size_t nameStart = searchStarts_[2 * item];
  const size_t detailStart = searchStarts_[2 * item + 1];
  const size_t detailEnd = searchStarts_[2 * item + 2];
  // Apart, so that no match runs from the name into the detail.
  return text.substr(nameStart, detailStart - nameStart).find(loweredQuery) != std::string_view::npos ||
         text.substr(detailStart, detailEnd - detailStart).find(loweredQuery) != std::string_view::npos;
}

JunkReportIndex::SelectionTally JunkReportIndex::KeptTally::value() const { return {count, removal.bytes()}; }

// Reads `ignored_` as it stands, so callers run ignoredItems() first. `at` is one more than an
// item's index and 0 ends the walk: the chain 0, 7, 3 is visited as 1, 8, 4, 0. An unknown id
// changes nothing.
void JunkReportIndex::tallyID(const SystemJunkScanReport& report, std::string_view id, int sign, KeptTally& tally) {
  const std::optional<size_t> first = firstItemOf(report, id);
  for (size_t at = first ? *first + 1 : 0; at != 0; at = nextOfID_.empty() ? 0 : nextOfID_[at - 1]) {
    if (!ignored_[at - 1]) {
      tally.count += sign;
      if (sign > 0) {
        tally.removal.add(report.items[at - 1].blocks);
      } else {
        tally.removal.remove(report.items[at - 1].blocks);
      }
    }
  }
}

JunkReportIndex::SelectionTally JunkReportIndex::selection(const SystemJunkScanReport& report,
                                                           const std::set<std::string>& ignoredPaths,
                                                           const std::set<std::string>& ids, uint64_t writes) {
  // Runs before the check for a kept tally, because a changed ignore list drops that tally here.
  ignoredItems(report, ignoredPaths);
  if (!keepsSelection(writes)) {
    KeptTally counted;
    counted.writes = writes;
    for (const std::string& id : ids) {
      tallyID(report, id, 1, counted);
    }
    tally_ = counted;
  }
  return tally_->value();
}

// Adjusts the figures but leaves the write number alone; selectionWritten() moves it on. Without a
// kept tally there is nothing to follow, and the next selection() counts afresh.
void JunkReportIndex::noteSelectionChange(const SystemJunkScanReport& report,
                                          const std::set<std::string>& ignoredPaths, std::string_view id,
                                          bool selected) {
  ignoredItems(report, ignoredPaths);
  if (tally_) {
    tallyID(report, id, selected ? 1 : -1, *tally_);
  }
}

// With a tally kept for write 5, selectionWritten(5, 6) relabels it 6. A tally of any other write
// missed some change and is dropped.
void JunkReportIndex::selectionWritten(uint64_t before, uint64_t after) {
  if (keepsSelection(before)) {
    tally_->writes = after;
  } else {
    tally_.reset();
  }
}

void JunkReportIndex::selectionReplaced(const SystemJunkScanReport& report,
                                        const std::set<std::string>& ignoredPaths,
                                        const std::vector<const SystemJunkItem*>& items,
                                        const std::set<std::string>& ids, uint64_t writes) {
  ignoredItems(report, ignoredPaths);
  // `sharedIDs_` means something only once the table is built; before that it is false even if ids
  // repeat.
  if (!indexedIDs_) {
    indexIDs(report);
  }
  KeptTally counted;
  counted.writes = writes;
  if (sharedIDs_) {
    // Items left out of `items` may share a listed id.
    for (const std::string& id : ids) {
      tallyID(report, id, 1, counted);
    }
  } else {
    for (const SystemJunkItem* item : items) {
      counted.count += 1;
      counted.removal.add(item->blocks);
    }
  }
  tally_ = counted;
}

std::set<std::string> JunkReportIndex::safeSelection(const SystemJunkScanReport& report,
                                                     const std::set<std::string>& ignoredPaths) {
  const std::vector<bool>& ignored = ignoredItems(report, ignoredPaths);
  if (!indexedIDs_) {
    indexIDs(report);
  }
  std::vector<const SystemJunkItem*> safe;
  safe.reserve(report.items.size());
  for (size_t index = 0; index < report.items.size(); ++index) {
    const SystemJunkItem& item = report.items[index];
    if (isPreselectedJunk(item) && !ignored[index]) {
      safe.push_back(&item);
    }
  }
  // In order, so that each id goes in beside the one before it.
  std::vector<std::string_view> sorted;
  sorted.reserve(safe.size());
  for (const SystemJunkItem* item : safe) {
    sorted.emplace_back(item->id);
  }
  std::sort(sorted.begin(), sorted.end());
  std::set<std::string> ids;
  // With sorted input the end is the right hint, making each insertion constant time on average; a
  // repeated id is simply not inserted again.
  for (const std::string_view id : sorted) {
    ids.emplace_hint(ids.end(), id);
  }
  // Counted as for any replaced selection, then kept aside: `ids` is not
  // the selection yet.
  selectionReplaced(report, ignoredPaths, safe, ids, 0);
  // Leaves `tally_` empty, so the current selection is counted again if asked for before the safe
  // one is adopted. The 0 passed above is replaced by selectionAdopted().
  safeTally_ = std::exchange(tally_, std::nullopt);
  return ids;
}

// Uses up the set-aside tally, so a second call without a new safeSelection() keeps none.
void JunkReportIndex::selectionAdopted(uint64_t writes) {
  if (safeTally_) {
    tally_ = *safeTally_;
    tally_->writes = writes;
    safeTally_.reset();
  } else {
    tally_.reset();
  }
}

PreparedJunkReport::PreparedJunkReport(SystemJunkScanReport scanned, std::set<std::string> ignored)
    : report(std::move(scanned)), ignoredPaths(std::move(ignored)) {
  // Built from the member, not the parameter, so the index holds the address of the storage that
  // later moves carry along.
  index.build(report, ignoredPaths);
  safeIDs = index.safeSelection(report, ignoredPaths);
}

}  // namespace sorvik
