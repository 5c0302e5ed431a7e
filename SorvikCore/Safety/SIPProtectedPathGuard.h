#pragma once
// Decides whether an item may be deleted; every destructive road asks it
// first. It refuses the root, the top-level system folders, protected system
// subtrees, mounted volume roots, the home folder with its core folders, the
// home folder of every account with the folders above it and every item
// right beside it (a home no account names any more), the XDG base folders
// wherever XDG_* puts them, the home Trash and the Trash folders of every
// mounted volume, and credential folders; everything else is allowed. Both the item's path as
// given (standardised; a ".." taken from the folder really reached, as the
// kernel takes it) and its path with every existing symbolic link resolved
// are checked, so a link cannot lead around the guard; and so are the places
// the item and its folders occupy, by identity, so a bind mount (of a
// protected folder or of a folder inside one) or a second mount of a file
// system cannot either. A caller that acts
// through an opened parent folder asks once more for the place that folder
// really has, so a folder swapped meanwhile is noticed. An item whose way
// leaves this process's view of the file system (a magic link of /proc, a
// mount the process's mount table does not list) is refused: where it
// really lies is not known. An unreadable mount table refuses every path. The tables of the system this was first made for
// stand beside the Linux ones, so that either kind of home layout is
// protected. Pure apart from resolving links and reading the mount table and
// the password database (through AccountHomeTable); safe from any thread.

#include "SorvikCore/Platform/ItemPlaces.h"
#include "SorvikCore/Safety/PathSafetyResult.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {
class ItemParentFolder;
}

namespace sorvik::SIPProtectedPathGuard {

// Refused exactly (what lies below them is not).
const std::set<std::string>& blockedExactSystemPaths();
// Refused with everything below them; the reason names the first match in
// this order.
const std::vector<std::string>& blockedSubtreePrefixes();

// The Linux additions. "/lib*" stands for every top-level folder whose name
// begins with "lib"; "/run" leaves alone what lies inside a removable volume
// mounted at /run/media/<user>/<volume>.
const std::set<std::string>& linuxExactSystemPaths();
const std::vector<std::string>& linuxSubtreePrefixes();

// Home-relative entries refused exactly ("" is the home folder itself) and
// refused with everything below them (credentials).
const std::vector<std::string>& protectedHomeEntries();
const std::vector<std::string>& protectedHomeSubtreeEntries();

// `url` is an absolute path; anything else (a relative path, a URL of
// another kind) is refused as not a local file. `homeDirectory` is the
// user's home folder; when it is not absolute the current user's is used.
PathSafetyResult validate(std::string_view url, std::string_view homeDirectory);

// What a protected place is refused as when it is met by identity.
enum class ProtectedPlaceKind { root, systemFolder, homeFolder, credentials, systemSubtree, applicationOwn };

struct ProtectedPlace {
  ProtectedPlaceKind kind = ProtectedPlaceKind::homeFolder;
  std::string subtree = {};  // the protected subtree a systemSubtree refusal names
  // Refuses only what lies on the place's own volume: a volume mounted
  // inside it (removable media below /run/media) is not its content.
  bool ownVolumeOnly = false;
};

// The guard prepared for one request (a run of the Trash or the shredder, a
// screening before a confirmation): the home's protected paths (its forms
// with links resolved, its core and credential folders, the XDG base and
// user folders), and every protected place that exists, stat'ed once, by
// identity. `validate` with it judges as `validate` with the home itself
// would at the moment it was prepared, each item by its paths and by the
// places it occupies: an item that is a protected place, or lies inside a
// protected subtree, reached by another path (a bind mount, a second mount
// of the same file system) is refused as well.
struct PreparedGuard {
  std::string userHome;  // the account's home, for "~" and ".." in items
  std::set<std::string> exactPaths;
  std::vector<std::string> subtrees;
  // The application's own folders and files (vorn::allOwnFolders: its
  // settings, stores, logs, the suite's shared files, its runtime folder),
  // with the suite's folders that hold them, kept themselves: only the
  // application writes there.
  std::vector<std::string> ownSubtrees;
  std::set<std::string> ownExactPaths;
  // Refused themselves (what lies inside them is not).
  std::map<PlaceIdentity, ProtectedPlace> exactPlaces;
  // Refused with everything inside them.
  std::map<PlaceIdentity, ProtectedPlace> subtreePlaces;
  // Folders that hold homes: what lies right inside one may be a home.
  std::set<PlaceIdentity> homeHolders;
};

PreparedGuard prepare(std::string_view homeDirectory);

// The places of the item are learnt from its path (its folder opened, links
// followed); the second form takes them as already learnt.
PathSafetyResult validate(std::string_view url, const PreparedGuard& guard);
PathSafetyResult validate(std::string_view url, const ItemPlaces& places, const PreparedGuard& guard);

// The second look, after the item's parent folder has been opened: judges
// the path that folder really has now with the item's name (unless that is
// `judgedUrl` itself, already judged by `validate`), and the places the item
// occupies as reached through that folder. Refused when the real path cannot
// be learnt.
PathSafetyResult validateOpenedItem(std::string_view judgedUrl, const ItemParentFolder& parent,
                                    std::string_view homeDirectory);

PathSafetyResult validateOpenedItem(std::string_view judgedUrl, const ItemParentFolder& parent,
                                    const PreparedGuard& guard);
// With the places already learnt through `parent` (ItemPlaces::of its
// descriptor and the item's name).
PathSafetyResult validateOpenedItem(std::string_view judgedUrl, const ItemParentFolder& parent,
                                    const ItemPlaces& places, const PreparedGuard& guard);
// With the item's path through the opened parent already learnt as well
// (`resolvedItem`, the folder's real path with the item's name; nothing
// when it could not be learnt).
PathSafetyResult validateOpenedItem(std::string_view judgedUrl, const std::optional<std::string>& resolvedItem,
                                    const ItemPlaces& places, const PreparedGuard& guard);

// The one look at an item whose folder was opened earlier in the same run
// and is reached through that descriptor (a run that opens each folder once
// judges the first item of a folder with `validate` and then
// `validateOpenedItem`, every other item of it with this): the item's path
// as given, its path through the opened folder (`resolvedItem`, as above),
// that path with the item's own link resolved when `itemIsLink`, and the
// places learnt through the folder. Without a link on the way resolved
// again, it refuses what those two looks refuse while the folder lies where
// it was opened; a folder that has moved is judged where it lies now.
PathSafetyResult validateItemOfOpenedFolder(std::string_view url, const std::optional<std::string>& resolvedItem,
                                            bool itemIsLink, const ItemPlaces& places, const PreparedGuard& guard);

// Why an item is refused whose folder could not be opened with `error`
// (errno), where that is the guard's reason: a magic link of /proc on the
// way (ELOOP, as ItemParentFolder::open reports it) leads into a view of the
// file system this process does not share, where the item's real place is
// not known. Nothing for every other error.
std::optional<PathSafetyResult> refusalOfUnopenedFolder(int error);

bool isProtected(std::string_view url, std::string_view homeDirectory);

// Throws PathSafetyError::protectedPath with `url` as given and the reason.
void validateOrThrow(std::string_view url, std::string_view homeDirectory);

}  // namespace sorvik::SIPProtectedPathGuard
