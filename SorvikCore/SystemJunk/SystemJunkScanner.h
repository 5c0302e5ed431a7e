#pragma once
// Finds reclaimable junk in a home folder: application and browser caches,
// logs, chat media, installer files, device backups, Trash items, AI model
// caches, local copies of cloud files and broken preference files. A scan
// gathers candidate locations from nine collectors (first claim wins),
// measures them with the kit's parallel size walk under a sliding window of
// `maxConcurrency` walks, keeps those that reach their category's minimum
// size, adds the broken preference files found by a parallel sweep, and
// returns one report sorted by size. A location's size is what removing it
// frees: a file of several names (hard links) counts once, with the
// location (in the collectors' order) that holds its last name, and not at
// all while a name of it lies outside every location. A scan only reads; `emptyUserTrash`,
// `removeVolumeTrashItems` and `evictCloudFile` change the disk. A plain
// value holding its configuration: scans on the same value may run at the
// same time on different threads.

#include "SorvikCore/Models/CleanupOutcome.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "SorvikCore/SystemJunk/JunkCandidate.h"
#include "SorvikCore/SystemJunk/JunkLocationProfile.h"
#include "SorvikCore/SystemJunk/SystemJunkItem.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct SystemJunkScanner {
  // May be called from any thread, one call at a time.
  using ProgressCallback = std::function<void(const ScanProgress&)>;
  // The monotonic clock that times the scan and throttles its progress.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // The running system's profile (Linux here) for `homeDirectory`; a
  // relative home is taken against the current folder.
  SystemJunkScanner(const std::string& homeDirectory, int64_t maxConcurrency);
  SystemJunkScanner(JunkLocationProfile profile, int64_t maxConcurrency);

  // `runningBundleIDs` are lower-cased identifiers of running applications
  // (compared as they are). The places that could not be read are listed
  // in the report with the reason. Throws vorn::CancellationError when
  // `cancellation` is set before the report is made; nothing else.
  SystemJunkScanReport scan(const std::set<std::string>& runningBundleIDs, const ProgressCallback& onProgress = {},
                            const vorn::CancellationToken& cancellation = {}) const;

  // The order of a report's items: larger first, equal sizes by name in the
  // file browser's order.
  static bool listsBefore(const SystemJunkItem& left, const SystemJunkItem& right);

  // The identifiers of the applications the user is running, lower-cased:
  // the program names of the user's processes and the identifiers the Linux
  // program aliases give them.
  static std::set<std::string> currentRunningBundleIDs();

  // Removes every item of the user's own Trash for good (on Linux the home
  // Trash, each item with its ".trashinfo"; the user's Trash on another
  // volume stays), one after another, each judged by the protected-path
  // guard and the ignore list first (an item on the list, or an entry
  // inside one, stays), through the Trash's folders opened once (see
  // ForGoodRemoval). An item's bytes are what its removal frees: a file of
  // several names counts once, with the item that removes its last name,
  // and not at all while a name of it stays outside. Never throws:
  // refusals and failures are per item. A Trash that is not there holds
  // nothing; a folder of it ("files", "info") that is there and cannot be
  // read, or not wholly, is one of the outcome's unreadable places, never
  // an empty Trash. Cancellation is consulted before each item: the run
  // stops there, and what went before is reported.
  CleanupOutcome emptyUserTrash(const vorn::CancellationToken& cancellation = {}) const;
  // Removes the given items of the user's Trash on other volumes for good
  // (there is no Trash for a Trash), each with its ".trashinfo", judged and
  // removed and counted as emptyUserTrash does. A
  // path that is no entry of such a Trash (the home Trash's included) is
  // refused and left as it is; one of a Trash that cannot be read fails
  // with that reason (and the Trash is an unreadable place of the
  // outcome). Never throws.
  CleanupOutcome removeVolumeTrashItems(const std::vector<std::string>& paths) const;

  // Drops the local copy of a synchronised cloud file through the system's
  // cloud tool, and returns the tool's output. Linux has no such tool:
  // this throws vorn::VornProcessError::binaryNotFound("brctl") and starts
  // nothing. Also throws nonZeroExit when the tool fails, and
  // std::system_error when it cannot be started.
  static std::string evictCloudFile(std::string_view url, const std::filesystem::path& tool = "/usr/bin/brctl");

  // The Trash category alone, as `scan` would list it now: the rows of the
  // user's Trashes (home and other volumes) and the places of them that
  // could not be read. Throws vorn::CancellationError as `scan` does.
  TrashBinScan scanTrashBins(const vorn::CancellationToken& cancellation = {}) const;
  // The places of `places` that are a folder of one of the profile's Trashes
  // or lie inside one, in their order.
  std::vector<UnreadablePlace> trashPlacesAmong(const std::vector<UnreadablePlace>& places) const;

  // The measuring window alone (in list order; a candidate the guard refuses
  // or that stays below its minimum gives no item; a cache holding model
  // weights is reported as a model store for review). A candidate that
  // could not be read wholly is for review, and is appended to `unreadable`
  // when given, in list order. Throws vorn::CancellationError as `scan` does.
  std::vector<SystemJunkItem> measureCandidates(const std::vector<JunkCandidate>& candidates,
                                                const ProgressCallback& onProgress,
                                                const vorn::CancellationToken& cancellation,
                                                std::vector<UnreadablePlace>* unreadable = nullptr) const;

  // The broken preference files of the profile's preferences folder. A file
  // that cannot be read is not broken; it is appended to `unreadable` when
  // given (as is the folder when it cannot be listed).
  std::vector<SystemJunkItem> scanBrokenPreferencesParallel(std::vector<UnreadablePlace>* unreadable = nullptr) const;

  JunkLocationProfile profile;
  std::string homeDirectory;  // standardised
  int64_t maxConcurrency = 1;  // at least 1
  // The user's ignore list ("ignore-list.json" in the data folder by
  // default), read when a removal for good starts and again whenever its
  // file changes during it.
  std::string ignoreListFile;
  Clock clock = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace sorvik
