#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikApp/ViewModels/EngineError.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Performance/MaintenanceTaskKind.h"
#include "SorvikCore/Performance/MaintenanceTaskResult.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/SystemJunk/TrashEmptyingSummary.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/Uuid.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <utility>

// The system-junk panel: the scan with its safe pre-selection, the display
// caches the panel reads (rebuilt once per change of their inputs, never on
// a redraw), selection, cloud eviction and the permanent emptying of the
// user's Trash.

namespace sorvik {

void CleanWorkspaceViewModel::systemJunkReportDidSet() {
  // A scan's report comes with the index its worker built for it; any other
  // write starts an empty one.
  std::optional<JunkReportIndex> prepared = std::exchange(preparedJunkReportIndex_, std::nullopt);
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  if (prepared && report && prepared->indexes(*report)) {
    junkReportIndex_ = std::move(*prepared);
  } else {
    junkReportIndex_.reset();
  }
  rebuildJunkDisplayCaches();
}

void CleanWorkspaceViewModel::publishSystemJunkReport(PreparedJunkReport prepared) {
  preparedJunkReportIndex_ = std::move(prepared.index);
  systemJunkReport.set(std::move(prepared.report));
  // Smart Care's storage pillar and its safe clean take this scan's junk.
  followResultsInSmartCareReport();
  // The worker's pre-selection stands while the ignore list is the one it
  // was worked out for; an edit during the scan means working it out here.
  if (ignoredPaths.get() != prepared.ignoredPaths) {
    selectSafeSystemJunk();
    return;
  }
  selectedJunkIDs.set(std::move(prepared.safeIDs));
  junkReportIndex_.selectionAdopted(selectedJunkIDs.writes());
}

// The caches name the report's items (ItemRefs) instead of copying them: at
// 100,000 listed items the copies' strings cost more than the filtering. The
// items' ignore flags come from the report's index, so a keystroke matches
// no path against the ignore list; the tallies by category are kept in
// arrays indexed by the category, not looked up in maps per item; and the
// lists are written into the storage of the caches last replaced.
void CleanWorkspaceViewModel::rebuildJunkDisplayCaches() {
  constexpr size_t categoryCount = std::tuple_size_v<std::decay_t<decltype(allSystemJunkCategories())>>;
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  const std::optional<SystemJunkCategory> filter = activeJunkCategoryFilter.get();
  const std::string query = vorn::unicode::lowercased(vorn::unicode::trimmingWhitespace(junkSearchText.get()));

  std::array<int64_t, categoryCount> counts{};
  std::array<RemovalTally, categoryCount> bytes{};
  std::array<RemovalTally, categoryCount> listedBytes{};  // the sections' totals
  RemovalTally homeTrashBytes;
  RemovalTally shownBytes;
  RemovalTally shownSafeBytes;
  int64_t shownCount = 0;
  std::vector<const SystemJunkItem*> listed = std::move(junkCacheSpares_.listed);
  listed.clear();
  // Every total is what removing its items together frees (RemovalFigure):
  // a file two rows hold names of counts once both are in it.
  // The listed items by category, in list order: the sections' contents.
  std::array<std::vector<const SystemJunkItem*>, categoryCount> grouped = std::move(junkCacheSpares_.sections);
  for (std::vector<const SystemJunkItem*>& items : grouped) {
    items.clear();
  }
  // A keystroke that only lengthens the search keeps a subset of what is
  // listed (text holding the longer query holds the shorter one): only the
  // listed items are matched again, and the tallies by category, which no
  // search changes, stay as they are.
  const JunkCacheInputs inputs{systemJunkReport.writes(), ignoredPaths.writes(), filter, query};
  const bool narrowing = report && junkCacheInputs_ && junkCacheInputs_->reportWrites == inputs.reportWrites &&
                         junkCacheInputs_->ignoredWrites == inputs.ignoredWrites &&
                         junkCacheInputs_->filter == inputs.filter &&
                         query.find(junkCacheInputs_->query) != std::string::npos;
  junkCacheInputs_ = inputs;
  if (narrowing) {
    const ItemRefs<SystemJunkItem>& before = cachedFilteredJunkItems.get();
    listed.reserve(before.size());
    for (const SystemJunkItem* item : before.pointers()) {
      if (junkReportIndex_.matchesSearch(*report, static_cast<size_t>(item - report->items.data()), query)) {
        const auto category = static_cast<size_t>(item->category);
        listed.push_back(item);
        grouped[category].push_back(item);
        listedBytes[category].add(item->blocks);
      }
    }
  } else if (report) {
    const std::vector<bool>& ignored = junkReportIndex_.ignoredItems(*report, ignoredPaths.get());
    listed.reserve(report->items.size());
    for (size_t index = 0; index < report->items.size(); ++index) {
      if (ignored[index]) {
        continue;
      }
      const SystemJunkItem& item = report->items[index];
      const auto category = static_cast<size_t>(item.category);
      counts[category] += 1;
      bytes[category].add(item.blocks);
      shownCount += 1;
      shownBytes.add(item.blocks);
      if (item.safetyLevel == JunkSafetyLevel::safe) {
        shownSafeBytes.add(item.blocks);
      }
      if (item.category == SystemJunkCategory::trashBins && !item.isInVolumeTrash()) {
        homeTrashBytes.add(item.blocks);
      }
      const bool inCategory = !filter || *filter == item.category;
      if (inCategory && junkReportIndex_.matchesSearch(*report, index, query)) {
        listed.push_back(&item);
        grouped[category].push_back(&item);
        listedBytes[category].add(item.blocks);
      }
    }
  }

  // Categories in declaration order; sections largest first, the stable
  // sort leaving sections of equal totals in category order.
  JunkCategoryStats stats;
  std::vector<JunkCategorySection> sections;
  for (const SystemJunkCategory category : allSystemJunkCategories()) {
    const auto at = static_cast<size_t>(category);
    if (!narrowing && counts[at] > 0) {
      stats[category] = JunkCategoryStat{counts[at], bytes[at].bytes()};
    }
    if (!grouped[at].empty()) {
      // The total as JunkCategorySection::make sums it, added up in the pass.
      sections.push_back({category, ItemRefs<SystemJunkItem>(std::move(grouped[at])), listedBytes[at].bytes()});
    }
  }
  std::stable_sort(sections.begin(), sections.end(),
                   [](const JunkCategorySection& left, const JunkCategorySection& right) {
                     return left.totalBytes > right.totalBytes;
                   });

  if (narrowing) {
    cachedJunkCategoryStats.mutate([](JunkCategoryStats&) {});
  } else {
    homeTrashBinBytes_ = homeTrashBytes.bytes();
    shownJunkTotals_ = {shownCount, shownBytes.bytes(), shownSafeBytes.bytes()};
    cachedJunkCategoryStats.set(std::move(stats));
  }
  cachedFilteredJunkItems.mutate([&](ItemRefs<SystemJunkItem>& items) { items.pointers().swap(listed); });
  junkCacheSpares_.listed = std::move(listed);
  cachedJunkSections.mutate([&](std::vector<JunkCategorySection>& published) {
    for (JunkCategorySection& section : published) {
      junkCacheSpares_.sections[static_cast<size_t>(section.category)] = std::move(section.items.pointers());
    }
    published = std::move(sections);
  });
}

std::vector<UnreadablePlace> CleanWorkspaceViewModel::unreadableTrashPlaces(bool homeOnly) const {
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  if (!report) {
    return {};
  }
  std::vector<UnreadablePlace> places = report->unreadableTrashPlaces;
  if (homeOnly) {
    std::erase_if(places,
                  [](const UnreadablePlace& place) { return FreedesktopTrash::liesInVolumeTrash(place.path); });
  }
  return places;
}

std::vector<const SystemJunkItem*> CleanWorkspaceViewModel::safeJunk(const SystemJunkScanReport& report) const {
  const IgnoredPathMatcher ignored(ignoredPaths.get());
  std::vector<const SystemJunkItem*> safe;
  for (const SystemJunkItem& item : report.items) {
    if (isPreselectedJunk(item) && !ignored.isIgnored(item.url)) {
      safe.push_back(&item);
    }
  }
  return safe;
}

void CleanWorkspaceViewModel::showEngineFailure(const std::exception_ptr& failure) {
  showEngineFailure(failure, t("The operation failed.", "İşlem başarısız oldu."));
}

void CleanWorkspaceViewModel::showEngineFailure(const std::exception_ptr& failure,
                                                const vorn::VornBilingualText& unknownFailure) {
  if (!failure) {
    return;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const vorn::CancellationError&) {
    // Silent.
  } catch (const EngineError& error) {
    showToast(error.text(), true);
  } catch (const std::exception& error) {
    showToast(vorn::VornBilingualText::untranslated(error.what()), true);
  } catch (...) {
    showToast(unknownFailure, true);
  }
}

void CleanWorkspaceViewModel::scanSystemJunk() {
  if (isScanningSystemJunk.get()) {
    return;
  }
  const std::shared_ptr<const SystemJunkEngine> engine =
      services_.engines->makeSystemJunkEngine(homeDirectory(), flowWorkerCount());
  if (!engine) {
    refuseUnavailableOperation("scanSystemJunk");
    return;
  }
  isScanningSystemJunk.set(true);
  forgetTrashRequestBeingScreened();
  // Only a quit cancels a junk scan: its busy flag is the only guard.
  // The report's index and safe pre-selection are worked out here too, for
  // the ignore list as it stands now: the GUI thread only moves them in.
  const TaskHandle run = makeTaskHandle();
  services_.workQueues->startUserInitiated([engine, run, ignored = ignoredPaths.get(), back = wayBack(),
                                            watch = passRemovals_.start()] {
    WorkOutcome<PreparedJunkReport> outcome = WorkOutcome<PreparedJunkReport>::capture(
        [&] { return PreparedJunkReport(engine->scan(run.cancellation()), ignored); });
    back.post([outcome = std::move(outcome), watch](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishSystemJunkScan(std::move(outcome));
      viewModel.takeOutWhatWentDuring(*watch);
    });
  });
}

void CleanWorkspaceViewModel::finishSystemJunkScan(WorkOutcome<PreparedJunkReport> outcome) {
  if (!outcome.value) {
    isScanningSystemJunk.set(false);
    showEngineFailure(outcome.failure);
    return;
  }
  const SystemJunkScanReport& scanned = outcome.value->report;
  const std::string count = std::to_string(scanned.items.size());
  const vorn::VornBilingualText total = vorn::VornByteFormatter::formatBilingual(scanned.totalBytes());
  const vorn::VornBilingualText safe = vorn::VornByteFormatter::formatBilingual(scanned.safeBytes());
  publishSystemJunkReport(std::move(*outcome.value));
  isScanningSystemJunk.set(false);
  refreshVolumes();
  showToast(t("Found " + count + " system/AI " +
                  vorn::englishNoun(static_cast<int64_t>(scanned.items.size()), "item", "items") + " (" +
                  total.english + " total · " + safe.english + " safe).",
              count + " sistem/AI öğesi bulundu (" + total.turkish + " toplam · " + safe.turkish + " güvenli)."),
            false);
}

std::vector<SystemJunkItem> CleanWorkspaceViewModel::selectedSystemJunkItems() const {
  std::vector<SystemJunkItem> selected;
  visitSelectedSystemJunkItems([&](const SystemJunkItem& item) { selected.push_back(item); });
  return selected;
}

namespace {

// The items of `ids` that the ignore list does not ignore, in report order.
void visitSelectedJunk(const std::vector<SystemJunkItem>& items, const std::set<std::string>& ids,
                       const std::set<std::string>& ignoredPaths,
                       const std::function<void(const SystemJunkItem&)>& visit) {
  if (ids.empty()) {
    return;
  }
  const IgnoredPathMatcher ignored(ignoredPaths);
  for (const SystemJunkItem& item : items) {
    if (ids.contains(item.id) && !ignored.isIgnored(item.url)) {
      visit(item);
    }
  }
}

}  // namespace

bool CleanWorkspaceViewModel::junkListIsFiltered() const {
  return activeJunkCategoryFilter.get().has_value() ||
         !vorn::unicode::trimmingWhitespace(junkSearchText.get()).empty();
}

namespace {

// The ids of the selected rows the list shows.
std::set<std::string> shownSelection(const ItemRefs<SystemJunkItem>& listed, const std::set<std::string>& selected) {
  std::set<std::string> shown;
  for (const SystemJunkItem& item : listed) {
    if (selected.contains(item.id)) {
      shown.insert(item.id);
    }
  }
  return shown;
}

}  // namespace

int64_t CleanWorkspaceViewModel::hiddenSelectedSystemJunkCount() const {
  if (!junkListIsFiltered()) {
    return 0;
  }
  const int64_t shown =
      static_cast<int64_t>(shownSelection(cachedFilteredJunkItems.get(), selectedJunkIDs.get()).size());
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  if (!report) {
    return 0;
  }
  const int64_t all =
      junkReportIndex_.selection(*report, ignoredPaths.get(), selectedJunkIDs.get(), selectedJunkIDs.writes()).count;
  return std::max<int64_t>(0, all - shown);
}

void CleanWorkspaceViewModel::visitSelectedSystemJunkItems(
    const std::function<void(const SystemJunkItem&)>& visit) const {
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  if (!report) {
    return;
  }
  if (junkListIsFiltered()) {
    visitSelectedJunk(report->items, shownSelection(cachedFilteredJunkItems.get(), selectedJunkIDs.get()),
                      ignoredPaths.get(), visit);
    return;
  }
  visitSelectedJunk(report->items, selectedJunkIDs.get(), ignoredPaths.get(), visit);
}

CleanWorkspaceViewModel::SelectedJunk CleanWorkspaceViewModel::selectedSystemJunk() const {
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  if (!report) {
    return {};
  }
  if (junkListIsFiltered()) {
    return {report->items, shownSelection(cachedFilteredJunkItems.get(), selectedJunkIDs.get()), ignoredPaths.get()};
  }
  return {report->items, selectedJunkIDs.get(), ignoredPaths.get()};
}

namespace {

// What removing the selected rows the list shows frees, and how many.
std::pair<int64_t, int64_t> shownSelectionFigure(const ItemRefs<SystemJunkItem>& listed,
                                                 const std::set<std::string>& selected) {
  RemovalTally tally;
  int64_t count = 0;
  for (const SystemJunkItem& item : listed) {
    if (selected.contains(item.id)) {
      tally.add(item.blocks);
      ++count;
    }
  }
  return {tally.bytes(), count};
}

}  // namespace

void CleanWorkspaceViewModel::SelectedJunk::visit(const std::function<void(const SystemJunkItem&)>& visit) const {
  visitSelectedJunk(items, ids, ignoredPaths, visit);
}

int64_t CleanWorkspaceViewModel::selectedSystemJunkBytes() const {
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  if (!report) {
    return 0;
  }
  if (junkListIsFiltered()) {
    return shownSelectionFigure(cachedFilteredJunkItems.get(), selectedJunkIDs.get()).first;
  }
  return junkReportIndex_.selection(*report, ignoredPaths.get(), selectedJunkIDs.get(), selectedJunkIDs.writes())
      .bytes;
}

int64_t CleanWorkspaceViewModel::selectedSystemJunkCount() const {
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  if (!report) {
    return 0;
  }
  if (junkListIsFiltered()) {
    return shownSelectionFigure(cachedFilteredJunkItems.get(), selectedJunkIDs.get()).second;
  }
  return junkReportIndex_.selection(*report, ignoredPaths.get(), selectedJunkIDs.get(), selectedJunkIDs.writes())
      .count;
}

void CleanWorkspaceViewModel::selectSafeSystemJunk() {
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  if (!report) {
    return;
  }
  // safeJunk()'s items by the index's ignore flags: no path is matched again.
  std::set<std::string> ids = junkReportIndex_.safeSelection(*report, ignoredPaths.get());
  selectedJunkIDs.set(std::move(ids));
  junkReportIndex_.selectionAdopted(selectedJunkIDs.writes());
}

void CleanWorkspaceViewModel::setSystemJunkSelection(const std::vector<std::string>& ids, bool selected) {
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  const uint64_t before = selectedJunkIDs.writes();
  const bool kept = report && junkReportIndex_.keepsSelection(before);
  selectedJunkIDs.mutate([&](std::set<std::string>& selection) {
    // Ids given in order go in beside the one before.
    auto hint = selection.end();
    for (const std::string& id : ids) {
      bool changed = false;
      if (selected) {
        const size_t held = selection.size();
        hint = std::next(selection.insert(hint, id));
        changed = selection.size() != held;
      } else {
        changed = selection.erase(id) == 1;
      }
      if (changed && kept) {
        junkReportIndex_.noteSelectionChange(*report, ignoredPaths.get(), id, selected);
      }
    }
  });
  junkReportIndex_.selectionWritten(before, selectedJunkIDs.writes());
}

void CleanWorkspaceViewModel::toggleVisibleSystemJunkSelection() {
  std::vector<std::string> visible;
  for (const SystemJunkItem& item : cachedFilteredJunkItems.get()) {
    if (isSelectableJunk(item)) {
      visible.push_back(item.id);
    }
  }
  if (visible.empty()) {
    return;
  }
  const std::set<std::string>& selected = selectedJunkIDs.get();
  const bool allSelected =
      std::all_of(visible.begin(), visible.end(), [&](const std::string& id) { return selected.contains(id); });
  setSystemJunkSelection(visible, !allSelected);
}

void CleanWorkspaceViewModel::evictCloudJunkItem(const SystemJunkItem& item) {
  if (!item.isEvictableCloudItem || isEvictingCloudItem.get()) {
    return;
  }
  const std::shared_ptr<const SystemJunkEngine> engine =
      services_.engines->makeSystemJunkEngine(homeDirectory(), flowWorkerCount());
  if (!engine) {
    refuseUnavailableOperation("evictCloudJunkItem");
    return;
  }
  isEvictingCloudItem.set(true);
  services_.workQueues->startUserInitiated([engine, item, back = wayBack()] {
    std::exception_ptr failure;
    try {
      engine->evictCloudFile(item.url);
    } catch (...) {
      failure = std::current_exception();
    }
    back.post([item, failure](CleanWorkspaceViewModel& viewModel) { viewModel.finishCloudEviction(item, failure); });
  });
}

void CleanWorkspaceViewModel::finishCloudEviction(const SystemJunkItem& item, const std::exception_ptr& failure) {
  isEvictingCloudItem.set(false);
  if (failure) {
    showEngineFailure(failure);
    return;
  }
  reconcileRemovedPaths({vorn::standardizedPath(item.url)});
  refreshVolumes();
  showToast(t("Evicted the local copy of '" + item.name + "' — the file remains safely in the cloud.",
              "'" + item.name + "' yerel kopyası kaldırıldı — dosya bulutta güvenle saklanıyor."),
            false);
}

namespace {

bool isTrashRow(const SystemJunkItem& item) { return item.category == SystemJunkCategory::trashBins; }

}  // namespace

void CleanWorkspaceViewModel::refreshTrashBins(std::optional<RowsBesideTrash> rowsBesideTrash) {
  resettleSharedRows();
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  if (!report) {
    return;
  }
  const TaskHandle run = makeTaskHandle();
  trashBinsRun_ = run.runId;
  // The worker's list has room for the report's other rows, which are
  // merged into it here (counted here unless they were, for these rows).
  const auto otherRows = rowsBesideTrash && rowsBesideTrash->items == report->items.data()
                             ? rowsBesideTrash->count
                             : static_cast<size_t>(std::ranges::count_if(report->items, std::not_fn(isTrashRow)));
  // The engine is made on the worker too: making it reads where this
  // system keeps its junk.
  services_.workQueues->startUtility([engines = services_.engines, home = homeDirectory(),
                                      workers = flowWorkerCount(), run, back = wayBack(), otherRows] {
    const std::shared_ptr<const SystemJunkEngine> engine = engines->makeSystemJunkEngine(home, workers);
    if (!engine) {
      return;
    }
    TrashBinScan scan;
    try {
      scan = engine->scanTrashBins(run.cancellation());
    } catch (const vorn::CancellationError&) {
      return;  // stopped: the application quits
    }
    // In the report's order here: a Trash of many items takes long to sort
    // (names are compared as the user reads them), and the GUI thread only
    // merges them in.
    std::stable_sort(scan.rows.begin(), scan.rows.end(), SystemJunkScanner::listsBefore);
    scan.rows.reserve(scan.rows.size() + otherRows);
    back.post([runId = run.runId, scan = std::move(scan)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishTrashBinsRefresh(runId, std::move(scan));
    });
  });
}

void CleanWorkspaceViewModel::finishTrashBinsRefresh(uint64_t runId, TrashBinScan scan) {
  std::vector<SystemJunkItem>& rows = scan.rows;
  // Only the latest measuring counts: an earlier one saw the Trash before
  // a later change. Its rows (as many as the Trash holds) are freed on a
  // worker.
  if (trashBinsRun_ != runId) {
    services_.workQueues->destroyOnWorker(std::move(rows));
    return;
  }
  trashBinsRun_.reset();
  if (!systemJunkReport.get()) {
    return;
  }
  // The report's other rows join the worker's list of the new Trash rows,
  // in the room the worker made, and the two parts, each in the report's
  // order already, are merged (the buffer no longer than the smaller part;
  // where two rows list alike, the report's own first, as they stood). The
  // old list, with the Trash rows that leave (50,000 after a cleanup is
  // undone), is freed on a worker whole. The selection loses the rows that
  // left the Trash.
  const std::set<std::string>& selection = selectedJunkIDs.get();
  SharedList<SystemJunkItem> before;
  std::vector<std::string> leavingSelected;
  ++junkReportTrashWrites_;
  systemJunkReport.mutate([&](std::optional<SystemJunkScanReport>& report) {
    std::vector<SystemJunkItem> merged =
        withTrashRows(std::move(rows), report->items, [&](const SystemJunkItem& item) {
          if (selection.contains(item.id)) {
            leavingSelected.push_back(item.id);
          }
        });
    before = std::exchange(report->items, std::move(merged));
    // What could not be read of the Trash is what this measuring met: a
    // Trash readable again is no longer named, one that became unreadable
    // is, beside the report's other places.
    if (report->unreadableTrashPlaces != scan.unreadablePlaces) {
      std::erase_if(report->unreadablePlaces, [&](const UnreadablePlace& place) {
        return std::ranges::find(report->unreadableTrashPlaces, place) != report->unreadableTrashPlaces.end();
      });
      report->unreadablePlaces.insert(report->unreadablePlaces.end(), scan.unreadablePlaces.begin(),
                                      scan.unreadablePlaces.end());
      UnreadablePlaceNotes::sortAndMerge(report->unreadablePlaces);
      report->unreadableTrashPlaces = std::move(scan.unreadablePlaces);
    }
  });
  std::unordered_set<std::string_view> stillThere;
  if (!leavingSelected.empty()) {
    for (const SystemJunkItem& item : systemJunkReport.get()->items) {
      if (isTrashRow(item)) {
        stillThere.insert(item.id);
      }
    }
  }
  selectedJunkIDs.mutate([&](SharedSet<std::string>& selected) {
    if (leavingSelected.empty()) {
      return;
    }
    selected.mutate([&](std::set<std::string>& own) {
      for (const std::string& id : leavingSelected) {
        if (!stillThere.contains(id)) {
          own.erase(id);
        }
      }
    });
  });
  services_.workQueues->destroyOnWorker(std::move(before));
  followResultsInSmartCareReport();
}

std::vector<SystemJunkItem> CleanWorkspaceViewModel::withTrashRows(
    std::vector<SystemJunkItem> rows, SharedList<SystemJunkItem>& items,
    const std::function<void(const SystemJunkItem&)>& leaving) {
  // The other rows join the Trash's rows in the room made for them, and the
  // two parts, each in the report's order already, are merged (the buffer
  // no longer than the smaller part). They move over when `items` alone
  // holds its list; a list another holder reads (the smart-care report's, a
  // move's that prunes it) is copied from.
  const auto fresh = static_cast<ptrdiff_t>(rows.size());
  const auto gather = [&](auto& list) {
    for (auto& item : list) {
      if (!isTrashRow(item)) {
        rows.push_back(std::move(item));
      } else {
        leaving(item);
      }
    }
  };
  if (items.holdsAlone()) {
    items.mutate(gather);
  } else {
    gather(items.items());
  }
  std::inplace_merge(rows.begin(), rows.begin() + fresh, rows.end(),
                     [](const SystemJunkItem& left, const SystemJunkItem& right) {
                       if (SystemJunkScanner::listsBefore(left, right)) {
                         return true;
                       }
                       return !SystemJunkScanner::listsBefore(right, left) && !isTrashRow(left) && isTrashRow(right);
                     });
  return rows;
}

void CleanWorkspaceViewModel::requestEmptyTrash() {
  if (isEmptyingTrash.get()) {
    return;
  }
  showEmptyTrashConfirmation.set(true);
}

void CleanWorkspaceViewModel::confirmEmptyTrashNow() {
  if (isEmptyingTrash.get()) {
    return;
  }
  const std::shared_ptr<const SystemJunkEngine> engine =
      services_.engines->makeSystemJunkEngine(homeDirectory(), flowWorkerCount());
  if (!engine) {
    showEmptyTrashConfirmation.set(false);
    refuseUnavailableOperation("confirmEmptyTrashNow");
    return;
  }
  showEmptyTrashConfirmation.set(false);
  isEmptyingTrash.set(true);
  const TaskHandle run = makeTaskHandle();
  services_.workQueues->startUserInitiated([engine, run, back = wayBack(), queues = services_.workQueues.get(),
                                            store = historyStore, language = language.get()] {
    CleanupOutcome outcome = engine->emptyUserTrash(run.cancellation());
    // Recorded here, not on the way back, which a quit during the emptying
    // never delivers: what left the Trash for good is in the history.
    if (outcome.succeededCount() >= 1) {
      std::vector<std::string> notRemoved;
      for (const CleanupFailure& failure : outcome.failures) {
        notRemoved.push_back(failure.url);
      }
      // What a move to the Trash counted is not counted again: the entry
      // holds the rest, and says how many were counted before. Which were is
      // read from the history where the record is written, after the moves'
      // records asked before it.
      recordInHistory(*queues, store, back,
                      [items = outcome.trashedItems, notRemoved = std::move(notRemoved),
                       language](const CleanupHistoryStore& history) {
                        std::string entry = cleanupSummary::text(cleanupSummary::Form::emptiedTrash, {}, language);
                        const int64_t countedBefore =
                            CleanupHistoryStore::countOfEmptying(history.load(), items).countedBefore;
                        if (countedBefore > 0) {
                          const std::string counted = std::to_string(countedBefore);
                          entry += cleanupSummary::text(cleanupSummary::Tail::countedWhenMoved, {counted}, language);
                        }
                        return history.recordTrashEmptied("trash", items, notRemoved, entry);
                      });
    }
    back.post([outcome = std::move(outcome)](CleanWorkspaceViewModel& viewModel) {
      viewModel.finishEmptyTrash(outcome);
    });
  });
}

void CleanWorkspaceViewModel::finishEmptyTrash(const CleanupOutcome& outcome) {
  isEmptyingTrash.set(false);
  // Each entry went with its record of where it came from: the map (of a
  // home that holds the Trash) loses both.
  std::unordered_set<std::string> removed;
  for (const TrashedItemRecord& record : outcome.trashedItems) {
    std::string entry = vorn::standardizedPath(record.originalURL);
    if (std::optional<std::string> info = FreedesktopTrash::infoFileForTrashedItem(entry)) {
      removed.insert(std::move(*info));
    }
    removed.insert(std::move(entry));
  }
  reconcileRemovedPaths(removed);
  refreshVolumes();
  refreshTrashBins();

  const TrashEmptyingSummary summary = TrashEmptyingSummary::of(outcome);
  vorn::VornBilingualText text;
  if (outcome.succeededCount() >= 1) {
    const std::string count = std::to_string(outcome.succeededCount());
    const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(outcome.reclaimedBytes);
    lastRestorableCleanup.set(std::nullopt);
    services_.workQueues->destroyOnWorker(
        std::make_tuple(std::exchange(prunedByLastCleanup_, nullptr), std::exchange(restorableRecords_, nullptr)));
    // (The emptying's worker recorded it in the history.)
    text = t("Emptied Trash (" + count + " " + vorn::englishNoun(outcome.succeededCount(), "item", "items") + " · " +
                 size.english + " freed).",
             "Çöp Sepeti boşaltıldı (" + count + " öğe · " + size.turkish + " açıldı).") +
           summary.leftOver;
  } else {
    // Nothing held, or nothing removable: the summary says which. A run in
    // which every entry failed is a failure with its count and first reason,
    // and leaves no history entry.
    text = summary.summary;
  }
  auto result = std::make_shared<MaintenanceTaskResult>();
  result->id = vorn::uuid::randomUppercase();
  result->kind = MaintenanceTaskKind::emptyUserTrash;
  result->succeeded = summary.succeeded;
  result->summary = text;
  result->detailOutput = summary.detailOutput;
  result->executedAt = services_.clock->now();
  maintenanceResults.mutate([&](MaintenanceResults& results) {
    results[MaintenanceTaskKind::emptyUserTrash] = std::move(result);
  });
  // Items left behind are said as a failure, also beside those removed:
  // the toast, its log line and the tile's mark alike.
  showToast(text, !summary.succeeded);
}

}  // namespace sorvik
