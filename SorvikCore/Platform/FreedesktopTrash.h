#pragma once
// The freedesktop.org Trash: the home Trash "$XDG_DATA_HOME/Trash", the
// per-volume Trash "$topdir/.Trash/$uid" (only when ".Trash" is a real,
// sticky folder) or else "$topdir/.Trash-$uid", and the move of one item
// into one of them. A move first reserves its name by creating the item's
// ".trashinfo" exclusively, then renames the item without ever replacing
// anything; when the rename fails, the info file it wrote is removed again.
// A Trash found is used through its "files" and "info" folders opened then
// (neither a link): info files are made, read and removed, and items moved
// in, through those descriptors, never by resolving a Trash path again.
// Nothing here copies or deletes an item. Paths are raw bytes.

#include "VornKit/Utilities/Date.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace sorvik {

class RemovalFolder;

struct TrashFolder {
  std::string root;

  std::string filesFolder() const { return root + "/files"; }
  std::string infoFolder() const { return root + "/info"; }

  // The "files" and "info" folders, each opened once when the Trash was
  // found (homeTrash, volumeTrash): this user's own folders and no links,
  // used wherever their paths lead later. Shared by the copies; nothing in
  // a Trash that was not found that way, which takes nothing.
  std::shared_ptr<const RemovalFolder> files = {};
  std::shared_ptr<const RemovalFolder> info = {};
};

namespace FreedesktopTrash {

// "$XDG_DATA_HOME/Trash" (by default "~/.local/share/Trash").
std::string defaultHomeTrashDirectory();

// The home Trash at `root`, its "files" and "info" folders created (0700)
// when missing. When a folder of the Trash is a symbolic link, no folder or
// another user's, when "files" or "info" cannot be written to (or cannot be
// made), or when the Trash itself is another user's or a link to nothing,
// the Trash is damaged: `damage`, when given, receives a text for the user
// naming the Trash and what is wrong with it (else it is left empty), and
// `error` is EACCES (or the error met). A Trash that is missing and cannot
// be made is named the same way, with the folder it would be made in that
// this user cannot add to. The Trash itself may be a link to a folder of
// the user's own. Its "files" and "info" folders are opened before it is
// given.
std::optional<TrashFolder> homeTrash(const std::string& root, std::error_code& error,
                                     std::string* damage = nullptr);

// The Trash of the volume mounted at `topDirectory` for user `uid`, created
// when missing. A folder that is a symbolic link or belongs to another user
// is never used; `damage` as for the home Trash, about "<top>/.Trash-<uid>"
// (when it cannot be made, naming the volume's top folder that this user
// cannot add to). Its "files" and "info" folders are opened before it is
// given.
std::optional<TrashFolder> volumeTrash(const std::string& topDirectory, uid_t uid, std::error_code& error,
                                       std::string* damage = nullptr);

// Where a folder lies when its path alone names a Trash at the top of a
// volume: "<top>/.Trash-<uid>", or "<top>/.Trash/<uid>" (`shared`).
struct VolumeTrashPlace {
  std::string_view top;
  uid_t uid = 0;
  bool shared = false;
};
std::optional<VolumeTrashPlace> volumeTrashPlace(std::string_view root);

// Whether `folder` may hold the users' Trashes of its volume: a real folder
// (no link) with the sticky bit, so that no user can empty another's.
bool isSharedTrashFolder(const std::string& folder);

// The user whose Trash the folder `root` (links resolved) is, by the
// freedesktop.org Trash rules: the home Trash at `homeTrashRoot` (resolved
// too; this user's), or a volume Trash (volumeTrashPlace) at the top of a
// volume mounted now. A Trash folder that exists is a real folder, no link,
// owned by its user, and a shared ".Trash" above it isSharedTrashFolder; a
// place where nothing is yet is judged by its path. Nothing for any other
// folder, and for a volume Trash when the mount table cannot be read.
std::optional<uid_t> trashOwner(std::string_view root, std::string_view homeTrashRoot);

// "[Trash Info]", "Path=" with the percent-encoded absolute path and
// "DeletionDate=" in local time (YYYY-MM-DDThh:mm:ss), each line ending in
// a newline.
std::string trashInfoText(std::string_view originalPath, vorn::Date deletionDate);

// Every byte except letters, digits, "-_.!~*'()" and "/" as %XX.
std::string percentEncodedPath(std::string_view path);

// The ".trashinfo" that belongs to an item at `trashedPath` inside a Trash's
// "files" folder; nothing for a path that is not inside one.
std::optional<std::string> infoFileForTrashedItem(std::string_view trashedPath);

// True when `resolvedPath` (links resolved) lies inside the "files" or
// "info" folder of a Trash of any user (trashOwner).
bool liesInsideATrash(std::string_view resolvedPath, std::string_view homeTrashRoot);

// True when `resolvedPath` (links resolved) is an item right inside the
// "files" folder of one of this user's Trashes (trashOwner). A folder merely
// named like a Trash anywhere else is none (an unreadable mount table knows
// no volume Trash).
bool isTrashedItem(std::string_view resolvedPath, std::string_view homeTrashRoot);

// The "files" folders of this user's Trashes that lie on the file system
// `device`: the home Trash's (at `homeTrashRoot`, resolved) when it does,
// and those of the Trashes at the top of every mount of that file system,
// as isTrashedItem knows them; each folder once, however many mounts show
// it. Links are not followed.
std::vector<std::string> userTrashItemFoldersOn(dev_t device, std::string_view homeTrashRoot);

// True when `trashedPath` names an item right inside the "files" folder of
// a Trash at the top of a volume ("<top>/.Trash-<uid>" or
// "<top>/.Trash/<uid>", any uid), by its path alone; false for the home
// Trash and anything else.
bool isInVolumeTrash(std::string_view trashedPath);
// True when `path` (standardised) is the "files" or "info" folder of a Trash
// at the top of a volume, or lies inside one, by its path alone.
bool liesInVolumeTrash(std::string_view path);
// The top of the volume whose Trash `trashedPath` names an item of (by its
// path alone) when no volume is mounted there now: the item may still lie on
// it. Nothing for the home Trash, anything else, a mounted volume, or a
// mount table that cannot be read.
std::optional<std::string> unmountedVolumeOfTrashedItem(std::string_view trashedPath);

// The original path that the info file of the item at `trashedPath` records
// (its "Path=" in the "[Trash Info]" group, percent-decoded; a relative path
// in a volume Trash is taken from the volume's top); nothing when the info
// file is missing, unreadable or has no such entry, or a relative path
// climbs out of its volume or stands in the home Trash. The info folder is
// reached as its path names it, but is no link itself, and nor is the file.
std::optional<std::string> recordedOriginalPath(std::string_view trashedPath);
// The same with the info file read from the Trash's "info" folder, open as
// `infoFolder`; `readError`, where given, says why the file could not be
// read (a link or a file of another kind than a plain one among them).
std::optional<std::string> recordedOriginalPath(const RemovalFolder& infoFolder, std::string_view trashedPath,
                                                std::error_code* readError = nullptr);

// The name of the info file of the item `trashName` of a Trash's "files".
std::string infoFileName(std::string_view trashName);

// The name a user knows the item at `trashedPath` by: the last component of
// the original path its info file records (recordedOriginalPath, read from
// the open `infoFolder`), or its name in the Trash ("Report.3") when there
// is no folder, no readable record or no name in it.
std::string originalName(const RemovalFolder* infoFolder, std::string_view trashedPath);

// The "info" folder of the Trash whose "files" folder is open as
// `filesFolder` (any descriptor of it) at `filesPath`: beside it in the
// folder that really holds it, opened without following a link. Nothing,
// with errno set, when it cannot be opened (missing, a link, no folder).
std::optional<RemovalFolder> infoFolderBeside(int filesFolder, std::string_view filesPath);

// How old a record without its item must be before it is taken for one
// that its move left behind (killed between writing the record and renaming
// the item in). A move of this process is known by its records until it
// ends, however long the rest of its batch takes to measure; another
// program renames its item in right after writing the record, or copies a
// large item across volumes for some minutes. An hour outlasts those, and a
// record a killed move left goes at the first emptying an hour later.
inline constexpr std::chrono::hours orphanedRecordAge{1};

// Removes the records of a Trash that have no item, as other Trash programs
// do: a plain file "<name>.trashinfo" of the open "info" folder whose
// "<name>" in the open "files" folder is missing (nothing there, not even a
// link), whose last write lies at least orphanedRecordAge before `now`, and
// that no move of this process has reserved and not yet ended. A record
// whose item exists or cannot be looked at, a link, a folder and any other
// name stay; the item is looked at again right before its record goes, and
// `mayRemove`, when given, is asked then with the record's name in `info`
// (the road's judgement of what it may delete). Gives the names of the
// records removed; `skippedEntries`, when given, receives how many entries
// of "info" could not be listed or examined (their records stay).
std::vector<std::string> removeOrphanedRecords(const RemovalFolder& files, const RemovalFolder& info,
                                               vorn::Date now,
                                               const std::function<bool(const std::string&)>& mayRemove = {},
                                               int64_t* skippedEntries = nullptr);

struct MoveResult {
  std::optional<std::string> trashedPath;  // where the item now is
  std::error_code error;                   // why it was not moved
};

// A name reserved for one item in one Trash: its info file has been created
// exclusively and written, but not yet flushed to the disk. Until the move
// is completed or given up (completeMove, releaseReservation) the info file
// is a record in flight, which removeOrphanedRecords leaves.
struct TrashReservation {
  TrashFolder folder;
  std::string name;
  int infoDescriptor = -1;  // open until flushed
  int nextAttempt = 2;      // where a retry goes on numbering names
};

// Reserves the item's own name, or "<name>.2", "<name>.3" ... from
// `firstAttempt` on when the name is taken, by creating its info file
// exclusively in the Trash's opened "info" folder (EBADF for a Trash that
// was not found by homeTrash or volumeTrash). An over-long name is
// shortened for the Trash; the info file keeps the full original path.
std::optional<TrashReservation> reserveName(const std::string& itemPath, const TrashFolder& folder,
                                            vorn::Date deletionDate, int firstAttempt, std::error_code& error);

// Flushes and closes the info files of all reservations: with one flush of
// each file system that holds several of them (their entries in the info
// folder included), with the file's own flush for a single one. An info
// file counts as durable only when its flush, its own write-back and its
// close succeeded. One error per reservation.
std::vector<std::error_code> flushReservations(const std::vector<TrashReservation*>& reservations);

// Renames the item `itemName` of the open folder `itemFolder` onto its
// flushed reservation (into the Trash's opened "files" folder) without
// replacing anything; when that fails the reservation's info file is
// removed again. EEXIST means an item without an
// info file holds the name; EXDEV that the item lies on another volume than
// the Trash.
MoveResult completeMove(int itemFolder, const std::string& itemName, const TrashReservation& reservation);

// Gives up a reservation: closes and removes its info file (from the
// Trash's opened "info" folder).
void releaseReservation(TrashReservation& reservation);

// The whole move of one item into `folder`: reserve, flush, rename, and the
// next name when the rename finds the name taken. The item is `itemName` in
// the open folder `itemFolder`; `itemPath` is what its info file records.
MoveResult moveIntoTrash(int itemFolder, const std::string& itemName, const std::string& itemPath,
                         const TrashFolder& folder, vorn::Date deletionDate);

}  // namespace FreedesktopTrash

// The Trash folders that the walks of the user's folders for duplicates and
// similar photos, and the disk scan's gathering of duplicate candidates,
// leave out: what lies in a Trash was removed already (the junk module
// offers to empty it), so it is no copy to remove again, nor a figure to
// offer twice. One rule for all of them: a folder is a Trash when
// FreedesktopTrash::trashOwner says so. Made once per walk (it resolves the
// home Trash's folder then); asked of every folder the walk meets, it
// touches the disk only for a folder named like a Trash. Safe to share
// between threads.
class TrashFolderRule {
 public:
  // This user's home Trash (FreedesktopTrash::defaultHomeTrashDirectory),
  // its folder's links resolved, as a walk that follows no link meets it.
  TrashFolderRule();
  explicit TrashFolderRule(std::string homeTrashRoot) : homeTrashRoot_(std::move(homeTrashRoot)) {}

  // Whether the folder at `path` (standardised and absolute) is a Trash:
  // the home Trash, or one at the top of a mounted volume, of any user.
  bool isTrash(std::string_view path) const;
  const std::string& homeTrashRoot() const { return homeTrashRoot_; }

 private:
  std::string homeTrashRoot_;
};

}  // namespace sorvik
