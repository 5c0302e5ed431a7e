// DiskNode::insertingNodes, the reverse of the pruning: each node is carried
// from the root down through the folders on its way, and only those folders
// are made anew, each with its children's run copied once, the nodes that
// arrive in it added and the run sorted again. Every other subtree stays
// where it is, shared by both trees, and so does each node put in: its
// record is copied into its new folder's run, its children stay in the
// tree it came from, whose arenas the new tree keeps.

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/DiskNodePaths.h"
#include "SorvikCore/Models/DiskTreeBuilder.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sorvik {
namespace {

// A node on its way to the folder at its parent's path.
struct Arrival {
  std::string_view path;
  const DiskNode* node = nullptr;
};

// Beyond this many comparisons a folder's children are found by name
// through a table made once instead of a look at every child per arrival.
constexpr size_t directComparisonLimit = 256;

// A folder that lists nothing yet counts files was measured whole (a build
// folder, a summarised one): nothing below it was ever a node to remove,
// so nothing is put back below it either.
bool isSummarised(const DiskNodeRecord& folder) { return folder.childCount() == 0 && folder.fileCount > 0; }

// A child found by comparing its name with one component of a path: one
// without a path of its own (nor such a node below), whose name is one
// whole component.
bool comparedByName(const DiskNodeRecord& child) {
  return (child.packed & (DiskNodeRecord::hasOwnPath | DiskNodeRecord::foreignBelow)) == 0 &&
         child.nameLength > 0 && child.name().find('/') == std::string_view::npos;
}

bool placesPathsOfItsOwn(const DiskNodeRecord& record) {
  return (record.packed & (DiskNodeRecord::hasOwnPath | DiskNodeRecord::foreignBelow)) != 0;
}

class Inserter {
 public:
  explicit Inserter(DiskTreeArena& arena) : arena_(arena) {}

  // `folder` made anew with the arrivals that find their place below it, or
  // nothing when none does. An arrival finds its place in the folder whose
  // path is its parent's, unless a node of its path is there already.
  std::optional<DiskNodeRecord> insert(const DiskNodeRecord& folder, std::string_view folderPath,
                                       std::span<const Arrival> arrivals) {
    const uint32_t count = folder.childCount();
    std::vector<std::pair<uint32_t, Arrival>> below;  // child on the way, arrival
    std::vector<Arrival> here;
    const bool byTable = static_cast<size_t>(count) * arrivals.size() > directComparisonLimit;
    std::unordered_map<std::string_view, uint32_t> named;
    std::vector<uint32_t> others;
    for (uint32_t index = 0; index < count; ++index) {
      const DiskNodeRecord& child = folder.children[index];
      if (!comparedByName(child)) {
        others.push_back(index);
      } else if (byTable) {
        named.emplace(child.name(), index);
      }
    }
    const size_t nameOffset = childNameOffset(folderPath);
    for (const Arrival& arrival : arrivals) {
      std::optional<uint32_t> way;
      bool taken = false;
      // Children with paths of their own may hold anything.
      for (const uint32_t index : others) {
        const ChildPathMatch match = matchChildPath(arrival.path, folderPath, folder.children[index]);
        if (match.relation == PathRelation::same) {
          taken = true;
        } else if (match.relation == PathRelation::below) {
          way = index;
        }
      }
      const bool under = liesStrictlyUnder(arrival.path, folderPath) && arrival.path.size() > nameOffset;
      std::string_view component;
      bool rest = false;
      if (under) {
        component = arrival.path.substr(nameOffset);
        component = component.substr(0, component.find('/'));
        rest = arrival.path.size() > nameOffset + component.size();
      }
      if (!taken && !way && under) {
        std::optional<uint32_t> byName;
        if (byTable) {
          if (const auto found = named.find(component); found != named.end()) {
            byName = found->second;
          }
        } else {
          for (uint32_t index = 0; index < count && !byName; ++index) {
            const DiskNodeRecord& child = folder.children[index];
            if (comparedByName(child) && child.name() == component) {
              byName = index;
            }
          }
        }
        if (byName) {
          if (rest) {
            way = byName;
          } else {
            taken = true;
          }
        }
      }
      if (taken) {
        continue;  // the tree holds it already
      }
      if (way) {
        if (folder.children[*way].isDirectory()) {
          below.emplace_back(*way, arrival);
        }
      } else if (under && !rest && !isSummarised(folder)) {
        here.push_back(arrival);
      }
    }
    if (below.empty() && here.empty()) {
      return std::nullopt;
    }

    // The children on the way, made anew, in child order.
    std::stable_sort(below.begin(), below.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<std::pair<uint32_t, DiskNodeRecord>> remade;
    std::string childPath;
    for (size_t start = 0; start < below.size();) {
      size_t end = start;
      std::vector<Arrival> group;
      while (end < below.size() && below[end].first == below[start].first) {
        group.push_back(below[end].second);
        ++end;
      }
      const DiskNodeRecord& child = folder.children[below[start].first];
      std::string_view path;
      if (const std::optional<std::string_view> own = child.ownPath()) {
        path = *own;
      } else {
        assignChildPath(childPath, folderPath, child);
        path = childPath;
      }
      const std::string kept(path);  // the recursion reuses childPath's buffer
      if (std::optional<DiskNodeRecord> made = insert(child, kept, group)) {
        remade.emplace_back(below[start].first, *made);
      }
      start = end;
    }
    if (remade.empty() && here.empty()) {
      return std::nullopt;
    }

    DiskNodeRecord result = folder;
    const auto grow = [&result](int64_t allocated, int64_t logical, int64_t files) {
      result.allocatedSize = saturatingAdd(result.allocatedSize, allocated);
      result.logicalSize = saturatingAdd(result.logicalSize, logical);
      result.fileCount = saturatingAdd(result.fileCount, files);
    };
    std::vector<DiskNodeRecord> run(folder.children, folder.children + count);
    for (const auto& [index, made] : remade) {
      const DiskNodeRecord& before = run[index];
      grow(saturatingSubtract(made.allocatedSize, before.allocatedSize),
           saturatingSubtract(made.logicalSize, before.logicalSize),
           saturatingSubtract(made.fileCount, before.fileCount));
      run[index] = made;
    }
    for (const Arrival& arrival : here) {
      if (run.size() >= DiskNodeRecord::maxChildCount) {
        break;
      }
      DiskNodeRecord record = arrival.node->record();
      // Its path is its folder's and its name unless the name says less.
      if (!isJoinedPath(arrival.path, folderPath, record.name())) {
        arena_.storeNodeText(record, record.name(), record.customId(), arrival.path);
      }
      grow(record.allocatedSize, record.logicalSize, record.fileCount);
      run.push_back(record);
      placed.push_back(arrival.node->storage().get());
    }
    if (std::any_of(run.begin(), run.end(), placesPathsOfItsOwn)) {
      result.set(DiskNodeRecord::foreignBelow, true);
    }
    if (holdsLinkedFileBelow(run)) {
      result.set(DiskNodeRecord::linkedFileBelow, true);
    }
    sortRecords(run);
    result.setChildren(arena_.storeRun(run), static_cast<uint32_t>(run.size()));
    return result;
  }

  // The trees of the nodes put in, whose arenas the new tree reads.
  std::vector<const DiskTreeStorage*> placed;

 private:
  DiskTreeArena& arena_;
};

}  // namespace

DiskNode DiskNode::insertingNodes(std::span<const DiskNode> nodes) const {
  if (!isDirectory() || nodes.empty()) {
    return *this;
  }
  // In path order, each path once, and none below another: a node carries
  // what lies below it.
  std::vector<Arrival> arrivals;
  arrivals.reserve(nodes.size());
  for (const DiskNode& node : nodes) {
    arrivals.push_back({node.path(), &node});
  }
  std::stable_sort(arrivals.begin(), arrivals.end(),
                   [](const Arrival& left, const Arrival& right) { return left.path < right.path; });
  std::vector<Arrival> kept;
  std::unordered_set<std::string_view> keptPaths;
  for (const Arrival& arrival : arrivals) {
    // A shorter path sorts first, so whatever could cover it is kept by now.
    bool covered = arrival.path == path_ || keptPaths.contains(arrival.path);
    for (size_t slash = arrival.path.find('/', 1); !covered && slash != std::string_view::npos;
         slash = arrival.path.find('/', slash + 1)) {
      covered = keptPaths.contains(arrival.path.substr(0, slash));
    }
    if (!covered) {
      kept.push_back(arrival);
      keptPaths.insert(arrival.path);
    }
  }
  auto arena = std::make_shared<DiskTreeArena>();
  Inserter inserter(*arena);
  const std::optional<DiskNodeRecord> root = inserter.insert(*record_, path_, kept);
  if (!root) {
    return *this;
  }
  DiskNodeRecord& stored = arena->allocateRecords(1)[0];
  stored = *root;
  std::vector<const DiskTreeStorage*> parts{storage_.get()};
  parts.insert(parts.end(), inserter.placed.begin(), inserter.placed.end());
  return DiskNode(DiskTreeStorage::joining(parts, std::move(arena)), &stored, path_);
}

}  // namespace sorvik
