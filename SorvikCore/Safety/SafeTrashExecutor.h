#pragma once
// Every move to the Trash that the user confirms, and the undo of the last
// one. An item nested in another chosen item goes with it and is reported
// as gone with that folder; where the outer item stays, the item is judged
// on its own. Each item is checked again by the protected-path guard,
// measured, and moved into the freedesktop.org Trash of its volume (the
// home Trash, or the volume's own Trash), with one receipt per moved item. An item's parent folder is opened
// right after the check of the first item in it (once per run), each item is
// judged again by the place that folder really has, and moved through it, so
// a parent swapped for a link meanwhile cannot redirect the move; the places
// a folder occupies are learnt once per run, and again when it has moved or
// the mount table has changed. A folder with another volume mounted anywhere inside it
// is refused, and so is an item on the user's ignore list. The ".trashinfo"
// records where the item really lay (links resolved). The bytes of a file
// with several names (hard links), named itself or lying in a folder, count
// with the move of its last name still outside a Trash, whichever run
// moves it. An item on the home Trash's volume goes to the home Trash or stays;
// no Trash is made at the root of the system; an item whose path restore
// could not reach again (PATH_MAX bytes or more, or a name too long) stays
// where it is; and a damaged Trash is named
// in the failure with what is wrong with it. Each item's ".trashinfo" reaches the disk before
// the item is moved; the info files of up to 1,024 items are flushed together,
// and right before its move each item is looked at again: one that no longer
// lies where it was judged (carried away by an earlier move, say) stays put.
// Nothing is ever copied, replaced or deleted here: a move that cannot be
// done as a rename without replacing is reported as a failure. Restore moves
// back only an item that lies inside a Trash (the home Trash, or this user's
// Trash at the top of a mounted volume) and whose info file still names the
// receipt's original place (read, and removed once the item is back, in the
// Trash's own "info" folder, no link), only after the guard has judged that place, and
// only into the very folder the item was moved from, reached without
// following a link (missing folders are made on that way, unless the path is
// too long to reach: then nothing is made); it never replaces what has
// appeared there since. A plain value holding its roots; safe to
// use from any thread, one call at a time per item set.

#include "SorvikCore/Models/CleanupOutcome.h"
#include "SorvikCore/Models/RestoreOutcome.h"
#include "SorvikCore/Models/TrashedItemRecord.h"
#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace sorvik {

struct SafeTrashExecutor {
  // Position counted from 1, total, the item; may be called from any thread.
  using ProgressCallback = std::function<void(int position, int total, const std::string& url)>;
  // The receipts of the items a batch of moves has just moved, in order
  // (the last batch is the one a cancellation lets end): a caller records a
  // long run as it goes. Called on the calling thread.
  using MovedCallback = std::function<void(std::span<const TrashedItemRecord> moved)>;

  // `homeDirectory` is passed to the guard; `homeTrashDirectory` is the home
  // Trash (by default "$XDG_DATA_HOME/Trash").
  explicit SafeTrashExecutor(std::string homeDirectory);
  SafeTrashExecutor(std::string homeDirectory, std::string homeTrashDirectory);

  // Never throws. Every item asked for is reported once: a receipt, a
  // failure, or gone inside another item that was moved (repeats of one
  // item are one item). The progress total counts the items judged on
  // their own; it grows when items inside an item that stayed are judged
  // after it. Cancellation is consulted before each item: the item at
  // which it is noticed gets a "Cancelled before processing." failure and
  // the items after it are not reported.
  // `staying`: files known to hold data the items may share by reference
  // (RemovalFigure); those the items do not hold keep it.
  CleanupOutcome trashItems(const std::vector<std::string>& urls, const vorn::CancellationToken& cancellation = {},
                            const ProgressCallback& onProgress = {}, const MovedCallback& onMoved = {},
                            const std::vector<KnownHolder>& staying = {}) const;

  // What moving `urls` would free, by the very rule a move counts with: each
  // item's blocks, nested items once, a file of several names only with the
  // last of its names still outside a Trash. An item that is missing, or
  // lies in a Trash already, frees nothing (the move refuses it); the
  // guard's and the ignore list's refusals are the caller's to screen out.
  // Reads the disk; never throws; 0 once cancelled.
  int64_t bytesFreedByMoving(const std::vector<std::string>& urls,
                             const vorn::CancellationToken& cancellation = {}) const;
  // The same figure (RemovalFigure's rule) with the places inside the items
  // that could not be read whole: what they hold is not in it.
  struct MoveFigure {
    int64_t bytes = 0;
    std::vector<UnreadablePlace> unreadable;
    // The files inside the items whose blocks, or data they share by
    // reference, stay for a name or a copy outside them: why the figure is
    // less than the items take.
    int64_t filesKeptElsewhere = 0;
    // The files inside the items that share data with another of them:
    // that data counts once.
    int64_t filesSharingDataCountedOnce = 0;
  };
  MoveFigure figureOfMoving(const std::vector<std::string>& urls,
                            const vorn::CancellationToken& cancellation = {}) const;
  // The figure of a request that moves `moved` and deletes for good
  // `removedForGood` (items of another volume's Trash, which have no Trash
  // to go to), asked of the rule as one removal: a name an item deleted for
  // good holds is one of the names in a Trash that the moved items count as
  // gone already, never a further one.
  MoveFigure figureOfRemoving(const std::vector<std::string>& moved, const std::vector<std::string>& removedForGood,
                              const vorn::CancellationToken& cancellation = {},
                              const std::vector<KnownHolder>& staying = {}) const;

  // Never throws. Cancellation ends a restore silently.
  RestoreOutcome restoreItems(const std::vector<TrashedItemRecord>& receipts,
                              const vorn::CancellationToken& cancellation = {}) const;

  std::string homeDirectory;
  std::string homeTrashDirectory;
  // The user's ignore list ("ignore-list.json" in the data folder by
  // default), read at the start of every run and again whenever its file
  // changes during it (one look at the file right before the move of each
  // item): listed items, and items in a listed place however they are
  // reached, are refused.
  std::string ignoreListFile;
};

}  // namespace sorvik
