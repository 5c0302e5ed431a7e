#include "SorvikCore/Models/DiskTreeFollow.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_set>
#include <utility>

namespace sorvik {
namespace {

// A change of the figures counted at a path: of the node there, or of the
// deepest folder on its way that counts it without a node of its own.
struct SizeChange {
  std::string path;
  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  int64_t fileCount = 0;
};

bool isSummarised(const DiskNode& folder) { return folder.childCount() == 0 && folder.fileCount() > 0; }

// The deepest node on the way to `path` (the node at it, when there is one).
std::optional<DiskNode> deepestOnTheWay(const DiskNode& root, const std::string& path) {
  std::vector<DiskNode> chain = root.breadcrumbPath(path);
  if (chain.empty()) {
    return std::nullopt;
  }
  return std::move(chain.back());
}

// The folder `folderPath` made anew around the nodes `inside` (each at a path
// below it), with every folder between them: for items that arrive where
// the tree has no folder yet (a Trash made by the move).
DiskNode wrappedIn(const std::string& folderPath, std::vector<DiskNode> inside) {
  const size_t offset = folderPath == "/" ? 1 : folderPath.size() + 1;
  std::vector<DiskNode> children;
  std::map<std::string, std::vector<DiskNode>> deeper;
  for (DiskNode& node : inside) {
    const std::string& path = node.path();
    const size_t slash = path.find('/', offset);
    if (slash == std::string::npos) {
      children.push_back(std::move(node));
    } else {
      deeper[path.substr(0, slash)].push_back(std::move(node));
    }
  }
  for (auto& [path, nodes] : deeper) {
    children.push_back(wrappedIn(path, std::move(nodes)));
  }
  ByteCountTotal allocated;
  ByteCountTotal logical;
  int64_t files = 0;
  for (const DiskNode& child : children) {
    allocated.add(child.allocatedSize());
    logical.add(child.logicalSize());
    files += child.fileCount();
  }
  DiskNode::sortChildren(children);
  return DiskNode(std::nullopt, std::string(vorn::lastPathComponent(folderPath)), folderPath, true, allocated.value(),
                  logical.value(), files, std::move(children));
}

// Whether a file arriving in `folder` is one it lists no node for: a
// crowded folder lists only its largest files.
bool goesUnlisted(const DiskNode& folder, const DiskNode& file) {
  if (file.isDirectory() || folder.childCoverage() != DiskNode::ChildCoverage::partial) {
    return false;
  }
  std::optional<int64_t> smallest;
  for (const DiskNode& child : folder.children()) {
    if (!child.isDirectory() && (!smallest || child.allocatedSize() < *smallest)) {
      smallest = child.allocatedSize();
    }
  }
  return smallest && file.allocatedSize() < *smallest;
}

// The tree with `arrivals` put in, the folders on the way that the tree
// lacks made for them; a file a crowded folder would not list goes into
// that folder's figures alone (`changes`).
DiskNode withArrivals(const DiskNode& root, std::vector<DiskNode> arrivals, std::vector<SizeChange>& changes) {
  std::vector<DiskNode> direct;
  std::map<std::string, std::vector<DiskNode>> underMissing;
  for (DiskNode& arrival : arrivals) {
    const std::string parent(vorn::deletingLastPathComponent(arrival.path()));
    const std::optional<DiskNode> deepest = deepestOnTheWay(root, parent);
    if (!deepest || !deepest->isDirectory()) {
      continue;
    }
    if (deepest->path() == parent) {
      if (goesUnlisted(*deepest, arrival)) {
        changes.push_back({arrival.path(), arrival.allocatedSize(), arrival.logicalSize(), arrival.fileCount()});
      } else {
        direct.push_back(std::move(arrival));
      }
      continue;
    }
    const size_t offset = deepest->path() == "/" ? 1 : deepest->path().size() + 1;
    const size_t slash = arrival.path().find('/', offset);
    underMissing[arrival.path().substr(0, slash)].push_back(std::move(arrival));
  }
  for (auto& [folder, nodes] : underMissing) {
    direct.push_back(wrappedIn(folder, std::move(nodes)));
  }
  return direct.empty() ? root : root.insertingNodes(direct);
}

// The node `node` with its own figures changed by `change` and the same
// children.
DiskNode changed(const DiskNode& node, const SizeChange& change) {
  std::vector<DiskNode> children;
  children.reserve(node.childCount());
  for (const DiskNode& child : node.children()) {
    children.push_back(child);
  }
  std::optional<std::string> id;
  if (node.id() != node.path()) {
    id = std::string(node.id());
  }
  return DiskNode(std::move(id), std::string(node.name()), node.path(), node.isDirectory(),
                  std::max<int64_t>(0, saturatingAdd(node.allocatedSize(), change.allocatedSize)),
                  std::max<int64_t>(0, saturatingAdd(node.logicalSize(), change.logicalSize)),
                  std::max<int64_t>(0, node.fileCount() + change.fileCount), std::move(children),
                  node.modificationDate(), node.isUnreadable());
}

// The tree with each change made at the deepest node on its way, and the
// folders above that node changed by as much.
DiskNode withChanges(DiskNode root, const std::vector<SizeChange>& changes) {
  std::map<std::string, SizeChange> byNode;
  for (const SizeChange& change : changes) {
    const std::optional<DiskNode> deepest = deepestOnTheWay(root, change.path);
    if (!deepest) {
      continue;
    }
    SizeChange& total = byNode.try_emplace(deepest->path(), SizeChange{deepest->path()}).first->second;
    total.allocatedSize = saturatingAdd(total.allocatedSize, change.allocatedSize);
    total.logicalSize = saturatingAdd(total.logicalSize, change.logicalSize);
    total.fileCount += change.fileCount;
  }
  // A round changes nodes none of which lies inside another (a node taken
  // out and put back carries what lies below it); the root last, itself.
  while (!byNode.empty()) {
    std::vector<DiskNode> remade;
    std::unordered_set<std::string> taken;
    std::optional<SizeChange> ofRoot;
    for (auto entry = byNode.begin(); entry != byNode.end();) {
      const std::string& path = entry->first;
      const bool holdsAnother = std::any_of(byNode.begin(), byNode.end(), [&](const auto& other) {
        return other.first != path && vorn::pathLiesUnder(other.first, path);
      });
      if (holdsAnother) {
        ++entry;
        continue;
      }
      if (path == root.path()) {
        ofRoot = entry->second;
      } else if (const std::optional<DiskNode> node = root.node(path)) {
        remade.push_back(changed(*node, entry->second));
        taken.insert(path);
      }
      entry = byNode.erase(entry);
    }
    if (!taken.empty()) {
      if (std::optional<DiskNode> without = root.removingPaths(taken)) {
        root = without->insertingNodes(remade);
      }
    }
    if (ofRoot) {
      root = changed(root, *ofRoot);
    }
  }
  return root;
}

// The move that takes `path` along: the one whose item is it or holds it.
const MovedItem* moveTaking(std::span<const MovedItem> moves, const std::string& path) {
  for (const MovedItem& move : moves) {
    if (vorn::pathLiesUnder(path, move.from)) {
      return &move;
    }
  }
  return nullptr;
}

std::string movedPath(const MovedItem& move, const std::string& path) { return *move.to + path.substr(move.from.size()); }

// Counts each file of `files` with the name `recount` gives (an index into
// its names, or none), noting in `changes` the blocks that move from the
// name counted before to that one.
void recounting(std::vector<LinkedFile>& files,
                const std::function<std::optional<size_t>(const LinkedFile& file)>& recount,
                std::vector<SizeChange>& changes) {
  for (LinkedFile& file : files) {
    const std::optional<size_t> next = recount(file);
    if (next == file.counted) {
      continue;
    }
    if (file.counted) {
      changes.push_back({file.names[*file.counted], -file.allocatedSize, 0, 0});
    }
    if (next) {
      changes.push_back({file.names[*next], file.allocatedSize, 0, 0});
    }
    file.counted = next;
  }
}

// The name a scan charges a file counted with a name (LinkedFileCharge):
// the first in byte order of its names outside every Trash, or the first of
// all when every name lies in one. A file the tree counts with no name (a
// folder measured whole carries it) stays so.
std::optional<size_t> nameByTheRule(const LinkedFile& file, const TrashPathRule& liesInTrash) {
  if (!file.counted) {
    return std::nullopt;
  }
  const auto inTrash = [&](const std::string& name) { return liesInTrash && liesInTrash(name); };
  size_t chosen = 0;
  bool chosenInTrash = inTrash(file.names[0]);
  for (size_t index = 1; index < file.names.size(); ++index) {
    const bool nameInTrash = inTrash(file.names[index]);
    if (std::tie(nameInTrash, file.names[index]) < std::tie(chosenInTrash, file.names[chosen])) {
      chosen = index;
      chosenInTrash = nameInTrash;
    }
  }
  return chosen;
}

FollowedTree recounted(const DiskNode& root, const std::shared_ptr<const LinkedFileNames>& linked,
                       const std::function<std::optional<size_t>(const LinkedFile& file)>& recount) {
  // Most trees need no change: their files are looked at before any is
  // copied (a home of a package store holds a hundred thousand).
  if (!linked || std::all_of(linked->files().begin(), linked->files().end(),
                             [&](const LinkedFile& file) { return recount(file) == file.counted; })) {
    return {root, linked};
  }
  std::vector<LinkedFile> files = linked->files();
  std::vector<SizeChange> changes;
  recounting(files, recount, changes);
  if (changes.empty()) {
    return {root, linked};
  }
  return {withChanges(root, changes), std::make_shared<const LinkedFileNames>(std::move(files))};
}

}  // namespace

TrashPathRule trashPathRule(std::string homeTrashRoot) {
  return [home = std::move(homeTrashRoot)](std::string_view path) {
    if (!home.empty() && vorn::pathLiesUnder(path, home)) {
      return true;
    }
    // A volume's Trash is a folder named ".Trash-<user>" or ".Trash/<user>".
    if (path.find("/.Trash") == std::string_view::npos) {
      return false;
    }
    for (std::string_view folder = vorn::deletingLastPathComponent(path); folder.size() > 1;
         folder = vorn::deletingLastPathComponent(folder)) {
      if (FreedesktopTrash::volumeTrashPlace(folder)) {
        return true;
      }
    }
    return false;
  };
}

FollowedTree countingByTheRule(const DiskNode& root, const std::shared_ptr<const LinkedFileNames>& linked,
                               const TrashPathRule& liesInTrash) {
  return recounted(root, linked, [&](const LinkedFile& file) { return nameByTheRule(file, liesInTrash); });
}

FollowedTree uncountingFiles(const DiskNode& root, const std::shared_ptr<const LinkedFileNames>& linked,
                             const std::function<bool(const LinkedFile& file)>& countedElsewhere) {
  return recounted(root, linked, [&](const LinkedFile& file) {
    return file.counted && countedElsewhere(file) ? std::nullopt : file.counted;
  });
}

bool treeHoldsPlaceFor(const DiskNode& root, const std::string& path) {
  const std::optional<DiskNode> deepest = deepestOnTheWay(root, path);
  if (!deepest) {
    return false;
  }
  if (deepest->path() == path) {
    return true;
  }
  // A synthetic root over several folders holds nothing of its own.
  if (deepest->path() == root.path() && root.id() != root.path()) {
    return false;
  }
  return deepest->isDirectory() && !isSummarised(*deepest) && vorn::pathLiesUnder(path, deepest->path());
}

std::optional<FollowedTree> followingMoves(const DiskNode& root,
                                           const std::shared_ptr<const LinkedFileNames>& linked,
                                           std::span<const MovedItem> moves, std::span<const AppearedFile> appeared,
                                           const TrashPathRule& liesInTrash) {
  std::unordered_set<std::string> removed;
  std::vector<DiskNode> arrivals;
  std::vector<SizeChange> changes;
  const auto stays = [&](const MovedItem& move) { return move.to && treeHoldsPlaceFor(root, *move.to); };
  for (const MovedItem& move : moves) {
    removed.insert(move.from);
    if (const std::optional<DiskNode> node = root.node(move.from)) {
      if (stays(move)) {
        arrivals.emplace_back(node->storage(), &node->record(), *move.to);
      }
    } else if (move.unlistedFile && treeHoldsPlaceFor(root, move.from)) {
      // Counted in its folder with this name: its blocks, unless the file
      // has other names and the tree counts it with another.
      const MovedItem::File& file = *move.unlistedFile;
      const LinkedFile* several = linked ? linked->fileNamed(move.from) : nullptr;
      const bool countedHere = several == nullptr || (several->countedName() && *several->countedName() == move.from);
      const int64_t allocated = countedHere ? file.allocatedSize : 0;
      changes.push_back({move.from, -allocated, -file.logicalSize, -1});
      if (stays(move)) {
        arrivals.emplace_back(std::nullopt, std::string(vorn::lastPathComponent(*move.to)), *move.to, false, allocated,
                              file.logicalSize, 1);
      }
    }
    if (move.arrived && move.to && !root.node(*move.to)) {
      arrivals.push_back(*move.arrived);
    }
  }
  std::vector<DiskNode> madeFolders;
  for (const AppearedFile& file : appeared) {
    if (treeHoldsPlaceFor(root, file.path) && !root.node(file.path)) {
      (file.isFolder ? madeFolders : arrivals)
          .emplace_back(std::nullopt, std::string(vorn::lastPathComponent(file.path)), file.path, file.isFolder,
                        file.allocatedSize, file.isFolder ? 0 : file.logicalSize, file.isFolder ? 0 : 1);
    }
  }

  // The files of several names follow their names: a name that moved within
  // the tree is renamed, one that left goes, and a file whose counted name
  // left counts with a name that stays.
  std::vector<LinkedFile> files;
  // Those a move touched (a name of them moved, left or came back), by
  // index into `files`.
  std::vector<bool> touched;
  if (linked) {
    for (const LinkedFile& file : linked->files()) {
      LinkedFile followed = file;
      followed.names.clear();
      followed.counted.reset();
      bool countedLeft = false;
      bool moved = false;
      for (size_t index = 0; index < file.names.size(); ++index) {
        const std::string& name = file.names[index];
        const MovedItem* move = moveTaking(moves, name);
        const bool counted = file.counted == index;
        moved = moved || move != nullptr;
        if (move == nullptr) {
          followed.names.push_back(name);
        } else if (stays(*move)) {
          followed.names.push_back(movedPath(*move, name));
        } else {
          countedLeft = countedLeft || counted;
          continue;
        }
        if (counted) {
          followed.counted = followed.names.size() - 1;
        }
      }
      if (followed.names.empty()) {
        continue;  // no name of it is in the tree any more
      }
      if (countedLeft) {
        followed.counted = 0;
        changes.push_back({followed.names.front(), file.allocatedSize, 0, 0});
      }
      files.push_back(std::move(followed));
      touched.push_back(moved);
    }
  }
  // Names that came back: a file the tree counts already adds nothing.
  for (const MovedItem& move : moves) {
    if (!move.arrived || !move.arrivedLinks) {
      continue;
    }
    for (const LinkedFile& back : move.arrivedLinks->files()) {
      const auto known = std::find_if(files.begin(), files.end(), [&](const LinkedFile& file) {
        return file.device == back.device && file.inode == back.inode;
      });
      if (known == files.end()) {
        files.push_back(back);
        touched.push_back(true);
        continue;
      }
      if (const std::string* counted = back.countedName()) {
        changes.push_back({*counted, -back.allocatedSize, 0, 0});
      }
      known->names.insert(known->names.end(), back.names.begin(), back.names.end());
      touched[static_cast<size_t>(known - files.begin())] = true;
    }
  }

  // Each file a move touched counts with the name a new scan would charge:
  // a name that moved into a Trash is gone from the user's view, and one
  // that came back carries the file again where it did before it left.
  for (size_t index = 0; index < files.size(); ++index) {
    if (!touched[index]) {
      continue;
    }
    LinkedFile& file = files[index];
    const std::optional<size_t> next = nameByTheRule(file, liesInTrash);
    if (next == file.counted) {
      continue;
    }
    changes.push_back({file.names[*file.counted], -file.allocatedSize, 0, 0});
    changes.push_back({file.names[*next], file.allocatedSize, 0, 0});
    file.counted = next;
  }

  std::optional<DiskNode> followed = removed.empty() ? std::optional<DiskNode>(root) : root.removingPaths(removed);
  if (!followed) {
    return std::nullopt;
  }
  // The folders the moves made, each into the one above it (the shallowest
  // first), before what moved into them.
  std::sort(madeFolders.begin(), madeFolders.end(),
            [](const DiskNode& left, const DiskNode& right) { return left.path() < right.path(); });
  for (const DiskNode& made : madeFolders) {
    followed = followed->insertingNodes(std::span(&made, 1));
  }
  DiskNode arrived = withArrivals(*followed, std::move(arrivals), changes);
  DiskNode tree = withChanges(std::move(arrived), changes);
  return FollowedTree{std::move(tree),
                      files.empty() ? nullptr : std::make_shared<const LinkedFileNames>(std::move(files))};
}

}  // namespace sorvik
