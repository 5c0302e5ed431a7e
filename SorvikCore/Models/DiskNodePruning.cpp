// DiskNode::removingPaths: the removed paths are looked up from the root down
// through the folders on their way, and only those folders are made anew,
// in a small arena of the pruned tree's own; every other subtree stays where
// it is, shared by both trees.

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/DiskNodePaths.h"

#include <algorithm>

namespace sorvik {
namespace {

// Many targets in a wide folder are matched through the children's names
// sorted once instead of a look at every child for each target.
constexpr size_t directComparisonLimit = 256;

class Pruner {
 public:
  explicit Pruner(DiskTreeArena& arena) : arena_(arena) {}

  // The folder made anew without the removed paths among `targets` (those
  // that may lie below it), or nothing when none of them does.
  std::optional<DiskNodeRecord> prune(const DiskNodeRecord& folder, std::string_view folderPath,
                const std::vector<std::string_view>& targets) {
    const uint32_t count = folder.childCount();
    std::vector<bool> removed(count);
    std::vector<std::pair<uint32_t, std::string_view>> below;  // child, target
    bool anyMatch = false;
    const auto consider = [&](uint32_t index, std::string_view target) {
      const DiskNodeRecord& child = folder.children[index];
      const ChildPathMatch match = matchChildPath(target, folderPath, child);
      if (match.relation == PathRelation::same) {
        removed[index] = true;
        anyMatch = true;
      } else if (child.isDirectory() && child.childCount() > 0 &&
                 (match.relation == PathRelation::below || child.has(DiskNodeRecord::foreignBelow))) {
        // A child with a path of its own somewhere below may hold any target.
        below.emplace_back(index, target);
      }
    };
    if (static_cast<size_t>(count) * targets.size() <= directComparisonLimit * 4 || count < 8) {
      for (const std::string_view target : targets) {
        for (uint32_t index = 0; index < count; ++index) {
          consider(index, target);
        }
      }
    } else {
      matchThroughNames(folder, folderPath, targets, consider);
    }
    if (!anyMatch && below.empty()) {
      return std::nullopt;
    }

    std::vector<std::pair<uint32_t, DiskNodeRecord>> changed;  // by child, in order
    bool anyChange = anyMatch;
    std::stable_sort(below.begin(), below.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<std::string_view> childTargets;
    for (size_t start = 0; start < below.size();) {
      const uint32_t index = below[start].first;
      size_t end = start;
      childTargets.clear();
      for (; end < below.size() && below[end].first == index; ++end) {
        childTargets.push_back(below[end].second);
      }
      start = end;
      if (removed[index]) {
        continue;
      }
      const DiskNodeRecord& child = folder.children[index];
      std::string ownPath;
      std::string_view childPath;
      if (const std::optional<std::string_view> own = child.ownPath()) {
        childPath = *own;
      } else {
        assignChildPath(ownPath, folderPath, child);
        childPath = ownPath;
      }
      if (const std::optional<DiskNodeRecord> outcome = prune(child, childPath, childTargets)) {
        changed.emplace_back(index, *outcome);
        anyChange = true;
      }
    }
    if (!anyChange) {
      return std::nullopt;
    }
    return rebuilt(folder, removed, changed);
  }

 private:
  template <typename Consider>
  void matchThroughNames(const DiskNodeRecord& folder, std::string_view folderPath,
                         const std::vector<std::string_view>& targets, const Consider& consider) {
    // Children whose name can stand for one path component; the others
    // (a path of their own, an empty name or one holding "/") are compared
    // with every target.
    std::vector<std::pair<std::string_view, uint32_t>> named;
    std::vector<uint32_t> others;
    for (uint32_t index = 0; index < folder.childCount(); ++index) {
      const DiskNodeRecord& child = folder.children[index];
      const std::string_view name = child.name();
      if (child.has(DiskNodeRecord::hasOwnPath) || child.has(DiskNodeRecord::foreignBelow) || name.empty() ||
          name.find('/') != std::string_view::npos) {
        others.push_back(index);
      } else {
        named.emplace_back(name, index);
      }
    }
    std::sort(named.begin(), named.end());
    const size_t nameOffset = childNameOffset(folderPath);
    for (const std::string_view target : targets) {
      if (liesStrictlyUnder(target, folderPath) && target.size() >= nameOffset) {
        std::string_view component = target.substr(nameOffset);
        component = component.substr(0, component.find('/'));
        const auto first = std::lower_bound(named.begin(), named.end(), std::pair(component, uint32_t{0}));
        for (auto at = first; at != named.end() && at->first == component; ++at) {
          consider(at->second, target);
        }
      }
      for (const uint32_t index : others) {
        consider(index, target);
      }
    }
  }

  DiskNodeRecord rebuilt(const DiskNodeRecord& folder, const std::vector<bool>& removed,
                         const std::vector<std::pair<uint32_t, DiskNodeRecord>>& changed) {
    DiskNodeRecord result = folder;
    std::vector<DiskNodeRecord> kept;
    kept.reserve(folder.childCount());
    // What a child gave up comes off the folder's totals (saturating: an
    // absurd figure must not wrap a total around).
    const auto dropBy = [&](const DiskNodeRecord& before, const DiskNodeRecord* after) {
      const auto drop = [](int64_t& total, int64_t was, int64_t is) {
        total = saturatingSubtract(total, saturatingSubtract(was, is));
      };
      drop(result.allocatedSize, before.allocatedSize, after ? after->allocatedSize : 0);
      drop(result.logicalSize, before.logicalSize, after ? after->logicalSize : 0);
      drop(result.fileCount, before.fileCount, after ? after->fileCount : 0);
    };
    auto nextChange = changed.begin();
    for (uint32_t index = 0; index < folder.childCount(); ++index) {
      const DiskNodeRecord& child = folder.children[index];
      const DiskNodeRecord* remade = nullptr;
      if (nextChange != changed.end() && nextChange->first == index) {
        remade = &(nextChange++)->second;
      }
      if (removed[index]) {
        dropBy(child, nullptr);
      } else if (remade) {
        dropBy(child, remade);
        kept.push_back(*remade);
      } else {
        kept.push_back(child);
      }
    }
    const auto order = &recordSortsBefore;
    // A list still in order stays as it is; stable sorting it would too.
    if (!std::is_sorted(kept.begin(), kept.end(), order)) {
      sortRecords(kept);
    }
    result.setChildren(arena_.storeRun(kept), static_cast<uint32_t>(kept.size()));
    return result;
  }

  DiskTreeArena& arena_;
};

}  // namespace

std::optional<DiskNode> DiskNode::removingPaths(const std::unordered_set<std::string>& removed) const {
  if (removed.contains(path_)) {
    return std::nullopt;
  }
  if (removed.empty() || !isDirectory() || childCount() == 0) {
    return *this;
  }
  const std::vector<std::string_view> targets(removed.begin(), removed.end());
  auto arena = std::make_shared<DiskTreeArena>();
  Pruner pruner(*arena);
  const std::optional<DiskNodeRecord> outcome = pruner.prune(*record_, path_, targets);
  if (!outcome) {
    return *this;
  }
  DiskNodeRecord& root = arena->allocateRecords(1)[0];
  root = *outcome;
  const DiskTreeStorage* parts[] = {storage_.get()};
  return DiskNode(DiskTreeStorage::joining(parts, std::move(arena)), &root, path_);
}

}  // namespace sorvik
