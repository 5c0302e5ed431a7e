#pragma once
// What the application has cleaned, across launches, in
// "cleanup-history.json": lifetime totals, the last smart scan, the latest
// 100 cleanups, newest first, the items moves to the Trash counted that
// still lie there (so that their bytes count once, see CleanupLifetimeStats)
// and the receipts of the latest move, for its undo after a restart. Paths
// are written losslessly, also those that are not UTF-8 (StoredPathText.h),
// and matched by their bytes. Nothing is kept in memory: every operation reads
// the file, every change writes it back whole. An entry that cannot be read
// is skipped and a file that cannot be read at all counts as the zero state;
// either way the old file is kept aside before it is next written, so that
// earlier totals are never silently replaced. Keys of the document or of an
// entry that this version does not know are written back as they were. A
// change holds the file's lock from its read to its write, so records from
// several processes or threads (each with its own store value) all count;
// one is reported saved only when the file the history's name leads to
// holds it (see StoreFileLock). Through a link at its name the history is
// written only where a store may be (StoreDestination).

#include "SorvikCore/Models/CleanupLifetimeStats.h"
#include "SorvikCore/Models/TrashedItemRecord.h"
#include "SorvikCore/Safety/StoreDestination.h"
#include "SorvikCore/Safety/StoreUpdate.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class StoreFileLock;

class CleanupHistoryStore {
 public:
  // Without a file: "cleanup-history.json" in the application's data folder
  // ("$XDG_DATA_HOME/Velmora/Sorvik"). Nothing is read or created here.
  // `destinationRule`: where a link at the file's name may lead a write.
  explicit CleanupHistoryStore(std::optional<std::filesystem::path> fileURL = std::nullopt,
                               StoreDestinationRule destinationRule = StoreDestinationRule::ofThisUser());

  static std::filesystem::path defaultFileURL();

  const std::filesystem::path& fileURL() const { return fileURL_; }

  CleanupLifetimeStats load() const;

  // Adds the cleanup (negative counts taken as 0) to the totals, which stop
  // at the largest 64-bit value, and puts its entry first, keeping 100.
  StoreUpdate<CleanupLifetimeStats> recordCleanup(std::string_view module, int64_t itemCount,
                                                  int64_t reclaimedBytes, std::string_view summary) const;
  // A move to the Trash, counted as recordCleanup counts it (the items and
  // bytes of `moved`); each moved item whose place in the Trash is known is
  // remembered there as counted, and as the latest move's for its undo.
  StoreUpdate<CleanupLifetimeStats> recordTrashMove(std::string_view module,
                                                    const std::vector<TrashedItemRecord>& moved,
                                                    std::string_view summary) const;
  // The same for one part of a move recorded as it goes: the first part
  // makes the entry with the id `moveId` (a UUID) and becomes the latest
  // move; a later part with the same id adds its items and bytes to that
  // entry (and to the totals) and to the latest move's items, and its
  // `summary` becomes the entry's (told with the items taken so far).
  StoreUpdate<CleanupLifetimeStats> recordTrashMove(std::string_view moveId, std::string_view module,
                                                    const std::vector<TrashedItemRecord>& moved,
                                                    std::string_view summary) const;
  // An undo that brought `restored` back out of the Trash: those of them a
  // move counted come off the totals (never below 0) and are forgotten, by
  // the latest move too. `recounted`: items of the move left in the Trash,
  // each with what it frees now that the others came back (a name of one of
  // its files, or a copy sharing its data, may be outside again): what a
  // move counted of them becomes that, and the totals follow. Its entry
  // holds what came off, as negative counts.
  StoreUpdate<CleanupLifetimeStats> recordRestore(std::string_view module,
                                                  const std::vector<TrashedItemRecord>& restored,
                                                  std::string_view summary,
                                                  const std::vector<TrashedItemRecord>& recounted = {}) const;

  // What emptying the Trash adds to the totals: of the removed items (each
  // `originalURL` its path in the Trash, `reclaimedBytes` what its removal
  // freed), those no move counted, and of those a move counted what their
  // removal freed beyond what the moves counted of them together (the
  // blocks of their ".trashinfo", which no move counts, and of a file of
  // several names whose other name kept it when it moved), less what the
  // moves counted that the removal did not free (a file a move counted
  // with one item and the emptying with another counts once). Judged by
  // what each move counted, never by its path alone.
  struct EmptyingCount {
    int64_t items = 0;
    int64_t bytes = 0;
    int64_t countedBefore = 0;  // removed items a move had counted
  };
  static EmptyingCount countOfEmptying(const CleanupLifetimeStats& stats,
                                       const std::vector<TrashedItemRecord>& removed);
  // Emptying the Trash: counts what countOfEmptying says, and forgets every
  // counted item of the emptied folders (the folders of `removed` and
  // `notRemoved`) but those of `notRemoved`, which are still there; the
  // latest move's items likewise.
  StoreUpdate<CleanupLifetimeStats> recordTrashEmptied(std::string_view module,
                                                       const std::vector<TrashedItemRecord>& removed,
                                                       const std::vector<std::string>& notRemoved,
                                                       std::string_view summary) const;

  // Records the moment and the score (limited to 0...100); totals and
  // entries stay as they are.
  StoreUpdate<CleanupLifetimeStats> recordSmartScan(int healthScore) const;

 private:
  struct Reading;
  Reading read() const;
  Reading read(const StoreFileLock& lock) const;
  // Runs `change` on the history read under the file's lock and writes it
  // (again from a fresh read when the file changed meanwhile).
  template <typename Change>
  StoreUpdate<CleanupLifetimeStats> changed(Change&& change) const;
  // Puts a new entry first (keeping 100) with `items` and `bytes` as given.
  static void addEntry(Reading& reading, std::string_view module, int64_t items, int64_t bytes,
                       std::string_view summary, std::string id);
  StoreUpdate<CleanupLifetimeStats> save(Reading reading, const StoreFileLock& lock) const;

  std::filesystem::path fileURL_;
  StoreDestinationRule destinationRule_;
};

}  // namespace sorvik
