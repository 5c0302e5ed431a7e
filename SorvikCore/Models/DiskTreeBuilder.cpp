/*
 * Assembles a tree of records from the leaves up, with each thread appending to an arena of its
 * own. A folder copies its children's records into one run and takes over their flags, while the
 * runs further down stay where they are. Once building has ended, charging may add bytes along the
 * paths of the tree, changing the stored runs in place, and finish then moves the arenas into
 * shared read-only storage. Charging therefore has to come before finish.
 */
#include "SorvikCore/Models/DiskTreeBuilder.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/DiskNodePaths.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace sorvik {

struct DiskTreeBuilder::ThreadArenas {
  tbb::enumerable_thread_specific<DiskTreeArena> perThread;
};

DiskTreeBuilder::DiskTreeBuilder() : arenas_(std::make_unique<ThreadArenas>()) {}

DiskTreeBuilder::~DiskTreeBuilder() = default;

// The first call on a thread makes its arena; later calls there return the same one until finish
// replaces the set.
DiskTreeArena& DiskTreeBuilder::localArena() { return arenas_->perThread.local(); }

void setRecordFields(DiskNodeRecord& record, bool isDirectory, int64_t allocatedSize, int64_t logicalSize,
                     int64_t fileCount, std::optional<Date> modificationDate) {
  record.allocatedSize = allocatedSize;
  record.logicalSize = logicalSize;
  record.fileCount = fileCount;
  // A missing date is stored as 0 ticks, which is also the epoch itself, so hasDate tells the two
  // apart.
  record.modificationTicks = modificationDate ? modificationDate->time_since_epoch().count() : 0;
  record.set(DiskNodeRecord::directory, isDirectory);
  record.set(DiskNodeRecord::hasDate, modificationDate.has_value());
}

// Looking one level down is enough, because folder has already gathered the flags of the deeper
// levels into each child's foreignBelow.
bool hasForeignPathBelow(std::span<const DiskNodeRecord> children) {
  for (const DiskNodeRecord& child : children) {
    if (child.has(DiskNodeRecord::hasOwnPath) || child.has(DiskNodeRecord::foreignBelow)) {
      return true;
    }
  }
  return false;
}

bool holdsLinkedFileBelow(std::span<const DiskNodeRecord> children) {
  for (const DiskNodeRecord& child : children) {
    if (child.has(DiskNodeRecord::linkedFileBelow)) {
      return true;
    }
  }
  return false;
}

DiskNodeRecord DiskTreeBuilder::pendingFile(std::string_view name, int64_t allocatedSize, int64_t logicalSize,
                                            std::optional<Date> modificationDate) {
  DiskNodeRecord record;
  setRecordFields(record, false, allocatedSize, logicalSize, 1, modificationDate);
  record.text = name.data();
  record.nameLength = static_cast<uint32_t>(name.size());
  record.set(DiskNodeRecord::pendingName, true);
  return record;
}

DiskNodeRecord DiskTreeBuilder::file(std::string_view name, int64_t allocatedSize, int64_t logicalSize,
                                     std::optional<Date> modificationDate) {
  DiskNodeRecord record;
  setRecordFields(record, false, allocatedSize, logicalSize, 1, modificationDate);
  localArena().storeNodeText(record, name, std::nullopt, std::nullopt);
  return record;
}

DiskNodeRecord DiskTreeBuilder::folder(std::string_view name, int64_t allocatedSize, int64_t logicalSize,
                                       int64_t fileCount, std::optional<Date> modificationDate,
                                       std::span<const DiskNodeRecord> children) {
  if (children.size() > DiskNodeRecord::maxChildCount) {
    throw std::length_error("a folder of the size tree holds too many children");
  }
  DiskTreeArena& arena = localArena();
  DiskNodeRecord record;
  setRecordFields(record, true, allocatedSize, logicalSize, fileCount, modificationDate);
  record.setChildren(arena.storeRun(children), static_cast<uint32_t>(children.size()));
  record.set(DiskNodeRecord::foreignBelow, hasForeignPathBelow(children));
  record.set(DiskNodeRecord::linkedFileBelow, holdsLinkedFileBelow(children));
  arena.storeNodeText(record, name, std::nullopt, std::nullopt);
  return record;
}

DiskNodeRecord DiskTreeBuilder::atOwnPath(const DiskNodeRecord& node, std::string_view path) {
  // The copy shares the children's run with node, so only the text is written again; the record
  // passed in keeps its old text.
  DiskNodeRecord record = node;
  localArena().storeNodeText(record, node.name(), node.customId(), path);
  return record;
}

namespace {

// Beyond this many children a folder's children are found by name through a
// table made once, instead of a look at each child per charge.
constexpr size_t directLookupChildren = 16;

// Adds `charges` (in byte order of their paths, each lying strictly below
// `folderPath`) to the folder, to the children they lie at or below, and so
// on down; the folder's own total grows by all of them.
void chargeFolder(DiskNodeRecord& folder, std::string_view folderPath, std::span<const SizeCharge> charges) {
  if (charges.empty()) {
    return;
  }
  int64_t added = 0;
  for (const SizeCharge& charge : charges) {
    added = saturatingAdd(added, charge.allocatedSize);
  }
  // The folder takes the sum before the charges are matched to children, so bytes that find no
  // node below still count here and in the folders above.
  folder.allocatedSize = saturatingAdd(folder.allocatedSize, added);
  const uint32_t count = folder.childCount();
  if (count == 0) {
    return;  // measured whole: the folder counts them itself
  }
  // The run was stored by this builder and is not shared before finish.
  const std::span<DiskNodeRecord> children(const_cast<DiskNodeRecord*>(folder.children), count);
  // The indices kept here hold through the loop because this run is sorted only after it; the
  // recursion sorts runs further down.
  std::unordered_map<std::string_view, uint32_t> named;
  std::vector<uint32_t> ownPaths;  // children with a path of their own (a cluster's folders)
  for (uint32_t index = 0; index < count; ++index) {
    if (children[index].ownPath()) {
      ownPaths.push_back(index);
    } else if (count > directLookupChildren) {
      named.emplace(children[index].name(), index);
    }
  }
  const size_t nameOffset = childNameOffset(folderPath);
  const auto childOf = [&](std::string_view path) -> std::optional<std::pair<uint32_t, bool>> {
    // Own paths are tried first, since such a child may lie outside folderPath, where cutting a
    // name out of the charge's path would mislead.
    for (const uint32_t index : ownPaths) {
      const ChildPathMatch match = matchChildPath(path, folderPath, children[index]);
      if (match.relation != PathRelation::unrelated) {
        return std::pair(index, match.relation == PathRelation::same);
      }
    }
    if (path.size() <= nameOffset) {
      return std::nullopt;
    }
    // With a nameOffset of 6, /data/a/b gives the component a, which ends at 7 of 9 characters, so
    // the charge goes deeper. In /data/a it ends the path, and the charge is for a itself.
    std::string_view component = path.substr(nameOffset);
    component = component.substr(0, component.find('/'));
    const bool same = path.size() == nameOffset + component.size();
    if (count > directLookupChildren) {
      // The table kept the first of equal names, so it chooses the same child as the scan below
      // would.
      const auto found = named.find(component);
      return found != named.end() ? std::optional(std::pair(found->second, same)) : std::nullopt;
    }
    for (uint32_t index = 0; index < count; ++index) {
      if (!children[index].ownPath() && children[index].name() == component) {
        return std::pair(index, same);
      }
    }
    return std::nullopt;
  };
  bool changed = false;
  std::string childPath;
  for (size_t start = 0; start < charges.size();) {
    const std::optional<std::pair<uint32_t, bool>> way = childOf(charges[start].path);
    if (!way) {
      ++start;  // a file the folder lists no node for: counted in its total alone
      continue;
    }
    DiskNodeRecord& child = children[way->first];
    changed = true;
    // A charge at the child and those below it need not be neighbours: /d/a, /d/a-x, /d/a/b is
    // byte order, as the hyphen sorts before the slash. So the one at the node is taken alone, and
    // those below form a group of their own.
    if (way->second) {
      child.allocatedSize = saturatingAdd(child.allocatedSize, charges[start].allocatedSize);
      ++start;
      continue;
    }
    // The charges below one child follow each other in byte order.
    assignChildPath(childPath, folderPath, child);
    size_t end = start + 1;
    while (end < charges.size() && liesStrictlyUnder(charges[end].path, childPath)) {
      ++end;
    }
    // Charges below a child that is a file have no node to go to; they remain in this folder's
    // total.
    if (child.isDirectory()) {
      const std::string path = childPath;  // the recursion reuses childPath
      chargeFolder(child, path, charges.subspan(start, end - start));
    }
    start = end;
  }
  // The new sizes may have upset the order of the run. A run in which no charge found a child is
  // left as it was.
  if (changed) {
    sortRecords(children);
  }
}

}  // namespace

DiskNodeRecord DiskTreeBuilder::charging(const DiskNodeRecord& root, std::string_view rootPath,
                                         std::vector<SizeCharge> charges) {
  // A synthetic root over several folders holds them at paths of their own.
  const auto liesInTree = [&](std::string_view path) {
    if (path == rootPath || liesStrictlyUnder(path, rootPath)) {
      return true;
    }
    for (uint32_t index = 0; index < root.childCount(); ++index) {
      if (root.children[index].ownPath() &&
          matchChildPath(path, rootPath, root.children[index]).relation != PathRelation::unrelated) {
        return true;
      }
    }
    return false;
  };
  // Charges outside the tree must go before chargeFolder runs, because it adds whatever it is
  // given to the folder's total, matched or not. Zero charges would change no size but still cause
  // runs to be sorted.
  std::erase_if(charges,
                [&](const SizeCharge& charge) { return charge.allocatedSize == 0 || !liesInTree(charge.path); });
  // The copy points at the same run as root, so the children change under both while the new total
  // is in the copy alone. The caller has to go on with the returned record; passing the same
  // charges again would add them twice.
  DiskNodeRecord charged = root;
  if (charges.empty()) {
    return charged;
  }
  tbb::parallel_sort(charges.begin(), charges.end(),
                     [](const SizeCharge& left, const SizeCharge& right) { return left.path < right.path; });
  // One at the root itself, the rest below it.
  const auto below = std::find_if(charges.begin(), charges.end(),
                                  [&](const SizeCharge& charge) { return charge.path != rootPath; });
  for (auto at = charges.begin(); at != below; ++at) {
    charged.allocatedSize = saturatingAdd(charged.allocatedSize, at->allocatedSize);
  }
  chargeFolder(charged, rootPath,
               std::span<const SizeCharge>(charges).subspan(static_cast<size_t>(below - charges.begin())));
  return charged;
}

DiskNode DiskTreeBuilder::finish(const DiskNodeRecord& root, std::string path, std::optional<std::string_view> id) {
  DiskTreeArena& arena = localArena();
  // The tree refers to its root by address, so the root needs a record in an arena too. Moving an
  // arena hands over its blocks without moving their bytes, so this address stays valid.
  DiskNodeRecord& stored = arena.allocateRecords(1)[0];
  stored = root;
  // A root's path is the handle's; only an id of its own needs storing.
  arena.storeNodeText(stored, root.name(), id ? id : root.customId(), std::nullopt);
  DiskTreeStorage::ArenaList arenas;
  for (DiskTreeArena& each : arenas_->perThread) {
    if (each.reservedBytes() > 0) {
      arenas.push_back(std::make_shared<const DiskTreeArena>(std::move(each)));
    }
  }
  // A moved-from arena keeps its old low_ and high_, which now point into the tree's memory, so
  // the set is replaced before the builder can append again.
  arenas_ = std::make_unique<ThreadArenas>();
  return DiskNode(std::make_shared<const DiskTreeStorage>(std::move(arenas)), &stored, std::move(path));
}

size_t DiskTreeBuilder::reservedBytes() const {
  size_t bytes = 0;
  for (const DiskTreeArena& each : arenas_->perThread) {
    bytes += each.reservedBytes();
  }
  return bytes;
}

}  // namespace sorvik
