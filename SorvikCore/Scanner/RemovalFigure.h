#pragma once
// What removing places frees: the one rule behind every figure the
// application offers, adds up, confirms and records. A file's blocks are
// freed when its last name goes: a file of one name with the place that
// holds it; a file of several names (hard links) once, and only when every
// one of its names lies in the places removed together or is gone from the
// user's view already (a name in a Trash, for a move into one); a sparse
// file by its blocks; a folder's own blocks with the folder. A row offers what removing it alone frees; a total is
// what removing the whole selection frees, which is more than the sum of
// its rows where two of them hold names of one file. Data a file shares
// with other files by reference (a copy by reference, FIEMAP's shared
// extents) is freed once, when the places removed together hold a second
// holder of it besides the file (or one lies in a Trash, for a move into
// one), and none of its holders stays for another name of it: the file
// system says only that an extent is shared, not how often, so a holder
// neither the removal nor a Trash holds is one no measurement meets.
//
// A place is measured once, by the walk that finds it, into PlaceBlocks,
// which its row keeps: any selection of rows is figured again without a
// walk (RemovalTally), also on the GUI thread, which must not read the
// disk. The names already in a Trash are counted into those blocks on the
// worker that measured them (countNamesInTrash). Plain values; TrashedNames
// may be shared between threads.

#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace sorvik {

// What one place holds, as its removal counts it.
struct PlaceBlocks {
  // The blocks of the files of one name it holds.
  int64_t ownBytes = 0;
  // One per name it holds of a file of several names, with how many names
  // of that file lay in a Trash when it was measured (`namesGone`).
  std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
  // The blocks of the folders it holds, its own where it is one: freed with
  // it, but no file's.
  int64_t folderBytes = 0;
  // The extents its files share with other files (copies by reference),
  // one for each name it holds of such a file; not in `ownBytes` nor in a
  // name's blocks.
  std::vector<SharedExtent> sharedExtents = {};
  // The holders of those extents that lay in a Trash when it was measured
  // (countNamesInTrash): gone from the user's view already.
  std::vector<SharedExtent> sharedExtentsGone = {};

  // A size walk's summary that left the files of several names to the
  // caller (BulkDirectoryReader::measureSize with `linkedNames`).
  static PlaceBlocks of(const DirectorySizeSummary& measured, std::vector<BulkDirectoryReader::LinkedFileName> names);
  // A file of one name measured on its own, or a place whose every file
  // has one name.
  static PlaceBlocks ofOwnBytes(int64_t bytes) { return {bytes, {}, 0, {}, {}}; }

  // Adds what `other` holds (a place that lies beside this one, never in it).
  void add(const PlaceBlocks& other);

  friend bool operator==(const PlaceBlocks&, const PlaceBlocks&) = default;
};

// A file known to hold data it shares by reference, with where it lies: a
// removal that does not take it leaves that data with it (RemovalTally::keep).
struct KnownHolder {
  std::string path;
  std::vector<SharedExtent> extents;

  friend bool operator==(const KnownHolder&, const KnownHolder&) = default;
};

// The places of one removal, added and taken away one at a time (a
// selection as the user ticks it): what removing those it holds frees, kept
// exactly, so that a place taken away again leaves no trace. The places
// must not lie inside one another (RemovalFigure::freedTogether drops the
// inner ones first).
class RemovalTally {
 public:
  void add(const PlaceBlocks& place) { change(place, 1); }
  void remove(const PlaceBlocks& place) { change(place, -1); }
  // A place known to stay (a copy the user keeps): the data its files
  // share with the places removed stays with it. Only its shared extents
  // count; taken back by unkeep.
  void keep(const PlaceBlocks& place) { changeKept(place.sharedExtents, 1); }
  void unkeep(const PlaceBlocks& place) { changeKept(place.sharedExtents, -1); }
  void keep(const std::vector<SharedExtent>& extents) { changeKept(extents, 1); }

  // What removing the places it holds frees.
  int64_t bytes() const;
  // The files of several names the places hold some, not all, names of:
  // removing the places keeps them, because a name of each lies elsewhere.
  int64_t filesKeptByOtherNames() const;
  int64_t bytesKeptByOtherNames() const;
  // What of `place` (one of the places it holds) removing them all frees:
  // its own blocks, and those of each file it holds a name of that the
  // removal frees. What a place offers as a share of a larger removal.
  int64_t freedWith(const PlaceBlocks& place) const;
  // The files the places hold whose data, or part of it, another file
  // outside keeps (a copy by reference): removing them frees less than
  // they take.
  int64_t filesSharingDataKeptElsewhere() const;
  // The files the places hold that share their data with another file the
  // places hold too: what they share is freed once, not with each.
  int64_t filesSharingDataCountedOnce() const;

 private:
  // A name the removal holds in a Trash is one of the names a place outside
  // counted as gone already: it is counted once, as the larger of the two.
  struct File {
    uint64_t namesHeld = 0;         // outside a Trash
    uint64_t namesHeldInTrash = 0;  // inside one
    uint64_t namesGone = 0;
    uint64_t linkCount = 0;
    int64_t blocks = 0;
    uint64_t held() const { return namesHeld + namesHeldInTrash; }
    bool freed() const { return namesHeld + std::max(namesGone, namesHeldInTrash) >= linkCount; }
  };
  void change(const PlaceBlocks& place, int sign);
  void changeKept(const std::vector<SharedExtent>& extents, int sign);

  // One holder of a shared extent: a file the places hold, one that lay in
  // a Trash, or one known to stay.
  enum class Holding : uint8_t { held, gone, staying };
  struct ExtentHolder {
    dev_t device = 0;
    uint64_t physical = 0;
    uint64_t length = 0;
    ino_t inode = 0;
    Holding holding = Holding::held;
    friend auto operator<=>(const ExtentHolder&, const ExtentHolder&) = default;
  };
  void hold(const std::vector<SharedExtent>& extents, Holding holding, int sign);
  // What the shared extents give, worked out from every holder at once
  // (the extents of two holders may overlap in part).
  struct SharedData {
    __int128 freedBytes = 0;
    // The parts freed, by device, in order.
    std::vector<std::tuple<dev_t, uint64_t, uint64_t>> freedParts;
    int64_t keptElsewhere = 0;  // files
    int64_t countedOnce = 0;    // files
  };
  const SharedData& sharedData() const;

  __int128 ownBytes_ = 0;
  __int128 linkedBytes_ = 0;  // of the files it frees
  std::map<std::pair<dev_t, ino_t>, File> files_;
  std::map<ExtentHolder, uint64_t> extents_;  // how often each holder is held
  mutable std::optional<SharedData> sharedData_;  // worked out when first asked after a change
};

namespace RemovalFigure {

// What removing the place alone frees.
int64_t freedAlone(const PlaceBlocks& place);

// A place of a removal: its standardised path and what it holds.
struct Place {
  std::string_view path;
  const PlaceBlocks* blocks = nullptr;
};
// What removing the places together frees; a place lying in another one
// (or named twice) counts with it, once.
int64_t freedTogether(std::span<const Place> places);

// What a Trash holds on one file system at the moment of asking: how many
// names of each file of several names (by inode), and the extents its files
// share with other files (ordered by their place on the disk).
struct TrashedHolders {
  std::map<ino_t, uint64_t> names;
  std::vector<SharedExtent> sharedExtents;
};
using TrashedNameCount = std::function<TrashedHolders(dev_t device)>;

// Notes in each name of a file of several names the place holds how many
// names of that file lie in a Trash (asked once a file system), and which
// files in a Trash hold the extents its files share: a move of the place
// into a Trash need not take those. Not for a place inside a Trash, whose
// names are the place's own.
void countNamesInTrash(PlaceBlocks& place, const TrashedNameCount& namesInTrash);
// A place inside a Trash (an entry of one, or a folder of it): each name it
// holds is one of the names in a Trash that the places outside count as
// gone, never a further one.
void markNamesInTrash(PlaceBlocks& place);
// The holders in `trashed` (of one device, ordered by place, as
// TrashedHolders keeps them) of any part of `extents`, each once.
std::vector<SharedExtent> holdersAmong(const std::vector<SharedExtent>& trashed,
                                       const std::vector<SharedExtent>& extents);

// Measures the file or folder at `path` as a row keeps it (links not
// followed, no other volume entered); `summary`, when given, receives the
// walk's summary (files, date, entries skipped).
PlaceBlocks measure(const std::string& path, const vorn::CancellationToken& cancellation = {},
                    DirectorySizeSummary* summary = nullptr);
// The same for an item already examined (its lstat `info`).
PlaceBlocks measure(const std::string& path, const struct stat& info, const vorn::CancellationToken& cancellation = {},
                    DirectorySizeSummary* summary = nullptr);
// A regular file `name` of the open folder `directory`, examined as `info`
// (its lstat), without looking at its path: what removing that name frees.
PlaceBlocks measureFileAt(int directory, const char* name, const struct stat& info);
// The extents the regular file at `path` (its last link not followed)
// shares with other files; none on a file system that shares none.
std::vector<SharedExtent> sharedExtentsAt(const std::string& path);
// What each of `items` (places lying in a Trash, in their order) frees
// from the user's view as things stand: a file of several names once every
// name of it lies in a Trash, data shared by reference once no holder of it
// lies outside one; each counted with the first item that holds it.
std::vector<int64_t> freedInTrash(const std::vector<std::string>& items, const TrashedNameCount& namesInTrash);
// Notes in `tally` that the holders of `known` outside the places `removed`
// (standardised paths) stay.
void keepHoldersOutside(RemovalTally& tally, const std::vector<KnownHolder>& known,
                        const std::vector<std::string>& removed);

}  // namespace RemovalFigure

// The names in this user's Trashes of each file system, counted once per
// run when a place holding a file of several names on it is first settled
// (a walk of the Trash's "files" folders on that file system). Any thread.
class TrashedNames {
 public:
  // This user's Trashes (the home Trash at FreedesktopTrash's default place).
  TrashedNames();
  explicit TrashedNames(std::string homeTrashRoot) : homeTrashRoot_(std::move(homeTrashRoot)) {}
  TrashedNames(const TrashedNames&) = delete;
  TrashedNames& operator=(const TrashedNames&) = delete;

  // The count of each file system's trashed names; it refers to this object.
  RemovalFigure::TrashedNameCount count();

 private:
  std::string homeTrashRoot_;
  std::mutex lock_;  // guards the map
  std::map<dev_t, RemovalFigure::TrashedHolders> byDevice_;
};

}  // namespace sorvik
