// DiskNode::removingPaths: the removed paths are looked up from the root down
// through the folders on their way, and only those folders are made anew;
// every other subtree stays where it is, shared by both trees.
//
// Two passes: the first finds the folders to make anew and what changes in
// each (children removed, children made anew), children before their
// folder; the second copies their child runs, one after the other, into
// room reserved for exactly them, so that a large pruning lands in one block
// of whole huge pages. With many removed paths, the children of a folder
// that have many of them below are pruned as tasks of their own on oneTBB's
// threads, recursively; each task plans its subtree and writes it at once
// into room shared by all tasks, and its folder's runs follow. A folder with
// very many of them (the root) matches them with its children in parts.

#include "SorvikCore/Models/DiskNodePruning.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/DiskNodePaths.h"
#include "SorvikCore/Models/ParallelIndices.h"
#include "SorvikCore/Models/SizeOrdering.h"

#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <span>

namespace sorvik {
namespace {

// Many targets in a wide folder are matched through the children's names
// sorted once instead of a look at every child for each target.
constexpr size_t directComparisonLimit = 256;
// From this many removed paths on, subtrees are pruned on oneTBB's threads;
// for fewer, handing them out costs more than it saves.
constexpr size_t parallelTargets = 512;
// On oneTBB's threads, a folder with this many targets or more (the root of
// a large pruning) matches them with its children in parts at once.
constexpr size_t parallelMatchTargets = 2048;
// On oneTBB's threads, a child with at least this many targets below it is
// pruned as a task of its own; smaller ones are pruned with their folder.
constexpr size_t smallestTaskTargets = 32;
// The most room the tasks' shared block reserves up front (a tree pruned
// many times reads many arenas); runs beyond it go to the room's overflow.
constexpr size_t largestSharedRoomBytes = size_t{256} << 20;

constexpr uint32_t removedChild = std::numeric_limits<uint32_t>::max();

// One change to a folder's children: the child goes, or the job `job` makes
// it anew.
struct Mark {
  uint32_t child = 0;
  uint32_t job = removedChild;
};

// A folder to make anew, with its marks in child order. A job without a
// folder stands for a subtree handed out to a task, which fills its outcome.
struct Job {
  const DiskNodeRecord* folder = nullptr;
  uint32_t firstMark = 0;
  uint32_t markCount = 0;
  uint32_t removedCount = 0;
};

// A subtree handed out whole: the folder at `path`, the targets that may lie
// below it, and the job of the plan above that stands for it.
struct Task {
  const DiskNodeRecord* folder = nullptr;
  std::string path;
  size_t firstTarget = 0;
  size_t targetCount = 0;
  uint32_t job = 0;
};

// Whether every target handed down to `child` lies below it: those of a
// folder with a path of its own somewhere below are all the folder's.
inline bool targetsAllBelow(const DiskNodeRecord& child) { return !child.has(DiskNodeRecord::foreignBelow); }

// Whether a child's stored name is `component`, whose length it has: most
// names in a folder have the same few lengths, so the bytes are compared
// here, eight at a time, rather than through a call.
inline bool sameName(const char* name, std::string_view component) {
  const size_t length = component.size();
  if (length < sizeof(uint64_t)) {
    return std::memcmp(name, component.data(), length) == 0;
  }
  const auto word = [](const char* at) {
    uint64_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
  };
  // The first and the last eight bytes (overlapping below sixteen), then
  // the bytes between them.
  const size_t last = length - sizeof(uint64_t);
  return word(name) == word(component.data()) && word(name + last) == word(component.data() + last) &&
         (length <= 2 * sizeof(uint64_t) ||
          std::memcmp(name + sizeof(uint64_t), component.data() + sizeof(uint64_t), last - sizeof(uint64_t)) == 0);
}

// Whether `left` belongs before `right`; sizes are compared here, names only
// where sizes tie (recordSortsBefore in full).
inline bool sortsBefore(const DiskNodeRecord& left, const DiskNodeRecord& right) {
  if (const int bySize = compareBySize(left.allocatedSize, left.logicalSize, right.allocatedSize, right.logicalSize)) {
    return bySize < 0;
  }
  return recordSortsBefore(left, right);
}

class Pruner {
 public:
  // With `handOut`, a child with smallestTaskTargets or more targets below
  // it is set aside as a task instead of being planned.
  explicit Pruner(bool handOut = false) : handOut_(handOut) {}

  // Plans `folder` without the removed paths among `targets` (those that may
  // lie below it; with `allBelow`, those that do): the job that makes it
  // anew, or nothing when none of the targets lies below it.
  std::optional<uint32_t> plan(const DiskNodeRecord& folder, std::string_view folderPath,
                               std::span<const std::string_view> targets, bool allBelow = false, size_t depth = 0) {
    Level& level = levelAt(depth);
    const uint32_t count = folder.childCount();
    level.below.clear();
    level.marks.clear();
    level.removed.assign(count, 0);
    if (handOut_ && targets.size() >= parallelMatchTargets) {
      matchInParts(folder, folderPath, targets, allBelow, level);
    } else {
      match(folder, folderPath, targets, allBelow, level);
    }
    if (level.marks.empty() && level.below.empty()) {
      return std::nullopt;
    }
    const uint32_t removedCount = static_cast<uint32_t>(level.marks.size());

    groupByChild(count, level);
    for (size_t group = 0; group + 1 < level.groupStarts.size(); ++group) {
      const uint32_t index = level.groupChildren[group];
      if (level.removed[index]) {
        continue;
      }
      const std::span<const std::string_view> childTargets(level.grouped.data() + level.groupStarts[group],
                                                           level.groupStarts[group + 1] - level.groupStarts[group]);
      const DiskNodeRecord& child = folder.children[index];
      std::string_view childPath;
      if (const std::optional<std::string_view> own = child.ownPath()) {
        childPath = *own;
      } else {
        assignChildPath(level.childPath, folderPath, child);
        childPath = level.childPath;
      }
      if (handOut_ && childTargets.size() >= smallestTaskTargets) {
        level.marks.push_back({index, setAside(child, childPath, childTargets)});
      } else if (const std::optional<uint32_t> job =
                     plan(child, childPath, childTargets, targetsAllBelow(child), depth + 1)) {
        level.marks.push_back({index, *job});
      }
    }
    if (level.marks.empty()) {
      return std::nullopt;
    }
    std::sort(level.marks.begin(), level.marks.end(),
              [](const Mark& left, const Mark& right) { return left.child < right.child; });
    jobs_.push_back({&folder, static_cast<uint32_t>(marks_.size()), static_cast<uint32_t>(level.marks.size()),
                     removedCount});
    outcomes_.emplace_back();
    marks_.insert(marks_.end(), level.marks.begin(), level.marks.end());
    return static_cast<uint32_t>(jobs_.size() - 1);
  }

  // How many records the planned folders' child runs hold at most.
  size_t plannedRecords() const {
    size_t records = 0;
    for (const Job& job : jobs_) {
      if (job.folder != nullptr) {
        records += job.folder->childCount() - job.removedCount;
      }
    }
    return records;
  }

  // Makes every planned folder anew (children first), their child runs one
  // after the other in `room`, which holds plannedRecords() records not yet
  // made. The outcomes of set-aside subtrees must be in by then.
  void write(std::span<DiskNodeRecord> room) {
    DiskNodeRecord* cursor = room.data();
    for (size_t job = 0; job < jobs_.size(); ++job) {
      if (jobs_[job].folder != nullptr) {
        outcomes_[job] = rebuilt(jobs_[job], cursor);
      }
    }
  }

  // The folder that `job` makes, or nothing when nothing below it changed
  // after all (only set-aside subtrees that kept every node were on its way).
  std::optional<DiskNodeRecord>& outcome(uint32_t job) { return outcomes_[job]; }

  const std::vector<Task>& tasks() const { return tasks_; }
  std::span<const std::string_view> targetsOf(const Task& task) const {
    return {taskTargets_.data() + task.firstTarget, task.targetCount};
  }

 private:
  // Scratch of one depth of the walk, kept from folder to folder.
  struct Level {
    std::vector<std::pair<uint32_t, std::string_view>> below;  // child, target
    std::vector<uint8_t> removed;                               // by child
    std::vector<Mark> marks;
    std::vector<std::string_view> grouped;  // the targets of `below`, by child
    std::vector<uint32_t> groupChildren;    // the child of each group
    std::vector<size_t> groupStarts;        // where each group begins in `grouped`, and the end
    std::vector<uint32_t> counts;
    std::vector<std::pair<std::string_view, uint32_t>> named;
    std::vector<uint32_t> others;
    std::string childPath;
  };

  Level& levelAt(size_t depth) {
    // A deque: deeper levels are added while shallower ones are in use.
    while (levels_.size() <= depth) {
      levels_.emplace_back();
    }
    return levels_[depth];
  }

  // Whether the child's name stands for one whole path component, so that
  // the child is found by comparing its name with the target's component.
  // A child with a path of its own, one with such a child somewhere below
  // it (which may hold any target) and one without a name are compared
  // through their paths.
  static bool comparedByName(const DiskNodeRecord& child) {
    return (child.packed & (DiskNodeRecord::hasOwnPath | DiskNodeRecord::foreignBelow)) == 0 &&
           child.nameLength > 0;
  }

  static void considerPath(const DiskNodeRecord& folder, uint32_t index, std::string_view folderPath,
                           std::string_view target, Level& level) {
    const DiskNodeRecord& child = folder.children[index];
    const ChildPathMatch match = matchChildPath(target, folderPath, child);
    if (match.relation == PathRelation::same) {
      markRemoved(index, level);
    } else if (child.isDirectory() && child.childCount() > 0 &&
               (match.relation == PathRelation::below || child.has(DiskNodeRecord::foreignBelow))) {
      level.below.emplace_back(index, target);
    }
  }

  // A child whose name is the target's next component: the target itself,
  // or (with `rest`, more of the target after the name) a path below it.
  static void considerName(const DiskNodeRecord& folder, uint32_t index, std::string_view target, bool rest,
                           Level& level) {
    const DiskNodeRecord& child = folder.children[index];
    if (!rest) {
      markRemoved(index, level);
    } else if (child.isDirectory() && child.childCount() > 0) {
      level.below.emplace_back(index, target);
    }
  }

  static void markRemoved(uint32_t index, Level& level) {
    if (!level.removed[index]) {
      level.removed[index] = 1;
      level.marks.push_back({index, removedChild});
    }
  }

  // Finds, for each target, the children it names or lies below: into
  // `level`'s marks (removed children) and `below`.
  static void match(const DiskNodeRecord& folder, std::string_view folderPath,
                    std::span<const std::string_view> targets, bool allBelow, Level& level) {
    if (static_cast<size_t>(folder.childCount()) * targets.size() <= directComparisonLimit * 4 ||
        folder.childCount() < 8) {
      matchDirectly(folder, folderPath, targets, allBelow, level);
    } else {
      matchThroughNames(folder, folderPath, targets, allBelow, level);
    }
  }

  // The same on oneTBB's threads, a part of the targets each.
  static void matchInParts(const DiskNodeRecord& folder, std::string_view folderPath,
                           std::span<const std::string_view> targets, bool allBelow, Level& level) {
    const auto threads = static_cast<size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
    const size_t partCount = std::min(threads * 4, targets.size() / (parallelMatchTargets / 8));
    std::vector<Level> parts(partCount);
    forEachIndex(partCount, [&](size_t index) {
      Level& part = parts[index];
      part.removed.assign(folder.childCount(), 0);
      const size_t first = targets.size() * index / partCount;
      const size_t end = targets.size() * (index + 1) / partCount;
      match(folder, folderPath, targets.subspan(first, end - first), allBelow, part);
    });
    for (const Level& part : parts) {
      for (const Mark& mark : part.marks) {
        markRemoved(mark.child, level);
      }
      level.below.insert(level.below.end(), part.below.begin(), part.below.end());
    }
  }

  static void matchDirectly(const DiskNodeRecord& folder, std::string_view folderPath,
                            std::span<const std::string_view> targets, bool allBelow, Level& level) {
    const uint32_t count = folder.childCount();
    const size_t nameOffset = childNameOffset(folderPath);
    for (const std::string_view target : targets) {
      std::string_view component;
      const bool under = allBelow || (liesStrictlyUnder(target, folderPath) && target.size() >= nameOffset);
      if (under) {
        component = target.substr(nameOffset);
        component = component.substr(0, component.find('/'));
      }
      const bool rest = under && target.size() > nameOffset + component.size();
      for (uint32_t index = 0; index < count; ++index) {
        const DiskNodeRecord& child = folder.children[index];
        if (!comparedByName(child)) {
          considerPath(folder, index, folderPath, target, level);
        } else if (!under) {
          continue;
        } else if (child.nameLength == component.size()) {
          if (sameName(child.text, component)) {
            considerName(folder, index, target, rest, level);
          }
        } else if (child.nameLength > component.size() && child.text[component.size()] == '/') {
          // A name holding "/" may still match more than one component.
          considerPath(folder, index, folderPath, target, level);
        }
      }
    }
  }

  static void matchThroughNames(const DiskNodeRecord& folder, std::string_view folderPath,
                                std::span<const std::string_view> targets, bool allBelow, Level& level) {
    // Children whose name can stand for one path component; the others
    // (a path of their own, an empty name or one holding "/") are compared
    // with every target.
    level.named.clear();
    level.others.clear();
    for (uint32_t index = 0; index < folder.childCount(); ++index) {
      const DiskNodeRecord& child = folder.children[index];
      const std::string_view name = child.name();
      if (!comparedByName(child) || name.find('/') != std::string_view::npos) {
        level.others.push_back(index);
      } else {
        level.named.emplace_back(name, index);
      }
    }
    std::sort(level.named.begin(), level.named.end());
    const size_t nameOffset = childNameOffset(folderPath);
    for (const std::string_view target : targets) {
      if (allBelow || (liesStrictlyUnder(target, folderPath) && target.size() >= nameOffset)) {
        std::string_view component = target.substr(nameOffset);
        component = component.substr(0, component.find('/'));
        const bool rest = target.size() > nameOffset + component.size();
        const auto first =
            std::lower_bound(level.named.begin(), level.named.end(), std::pair(component, uint32_t{0}));
        for (auto at = first; at != level.named.end() && at->first == component; ++at) {
          considerName(folder, at->second, target, rest, level);
        }
      }
      for (const uint32_t index : level.others) {
        considerPath(folder, index, folderPath, target, level);
      }
    }
  }

  // Puts the targets of `below` into groups by child, the groups in child
  // order, with one counting pass.
  static void groupByChild(uint32_t count, Level& level) {
    level.grouped.resize(level.below.size());
    level.groupChildren.clear();
    level.groupStarts.clear();
    if (level.below.empty()) {
      level.groupStarts.push_back(0);
      return;
    }
    if (level.below.size() == 1) {
      level.grouped[0] = level.below[0].second;
      level.groupChildren.push_back(level.below[0].first);
      level.groupStarts.assign({0, 1});
      return;
    }
    level.counts.assign(count, 0);
    for (const auto& [index, target] : level.below) {
      ++level.counts[index];
    }
    size_t start = 0;
    for (uint32_t index = 0; index < count; ++index) {
      if (const uint32_t many = level.counts[index]; many > 0) {
        level.groupChildren.push_back(index);
        level.groupStarts.push_back(start);
        level.counts[index] = static_cast<uint32_t>(start);  // from here on: where the next one goes
        start += many;
      }
    }
    level.groupStarts.push_back(start);
    for (const auto& [index, target] : level.below) {
      level.grouped[level.counts[index]++] = target;
    }
  }

  uint32_t setAside(const DiskNodeRecord& child, std::string_view childPath,
                    std::span<const std::string_view> targets) {
    const auto job = static_cast<uint32_t>(jobs_.size());
    jobs_.emplace_back();
    outcomes_.emplace_back();
    tasks_.push_back({&child, std::string(childPath), taskTargets_.size(), targets.size(), job});
    taskTargets_.insert(taskTargets_.end(), targets.begin(), targets.end());
    return job;
  }

  std::optional<DiskNodeRecord> rebuilt(const Job& job, DiskNodeRecord*& cursor) const {
    const DiskNodeRecord& folder = *job.folder;
    const std::span<const Mark> marks(marks_.data() + job.firstMark, job.markCount);
    const bool anyChange = job.removedCount > 0 || std::any_of(marks.begin(), marks.end(), [&](const Mark& mark) {
                             return mark.job != removedChild && outcomes_[mark.job];
                           });
    if (!anyChange) {
      return std::nullopt;
    }
    DiskNodeRecord result = folder;
    // What a child gave up comes off the folder's totals (saturating: an
    // absurd figure must not wrap a total around), child by child in order.
    const auto dropBy = [&](const DiskNodeRecord& before, const DiskNodeRecord* after) {
      const auto drop = [](int64_t& total, int64_t was, int64_t is) {
        total = saturatingSubtract(total, saturatingSubtract(was, is));
      };
      drop(result.allocatedSize, before.allocatedSize, after ? after->allocatedSize : 0);
      drop(result.logicalSize, before.logicalSize, after ? after->logicalSize : 0);
      drop(result.fileCount, before.fileCount, after ? after->fileCount : 0);
    };
    DiskNodeRecord* const first = cursor;
    DiskNodeRecord* out = first;
    uint32_t next = 0;
    for (const Mark& mark : marks) {
      out = std::uninitialized_copy(folder.children + next, folder.children + mark.child, out);
      next = mark.child + 1;
      const DiskNodeRecord& child = folder.children[mark.child];
      if (mark.job == removedChild) {
        dropBy(child, nullptr);
      } else if (const std::optional<DiskNodeRecord>& remade = outcomes_[mark.job]) {
        dropBy(child, &*remade);
        std::construct_at(out++, *remade);
      } else {
        std::construct_at(out++, child);
      }
    }
    out = std::uninitialized_copy(folder.children + next, folder.children + folder.childCount(), out);
    cursor = out;
    const std::span<DiskNodeRecord> run(first, out);
    // A list still in order stays as it is; stable sorting it would too.
    if (!std::is_sorted(run.begin(), run.end(), sortsBefore)) {
      sortRecords(run);
    }
    result.setChildren(run.empty() ? nullptr : run.data(), static_cast<uint32_t>(run.size()));
    return result;
  }

  bool handOut_ = false;
  std::deque<Level> levels_;
  std::vector<Job> jobs_;  // children before their folder
  std::vector<std::optional<DiskNodeRecord>> outcomes_;
  std::vector<Mark> marks_;
  std::vector<Task> tasks_;
  std::vector<std::string_view> taskTargets_;  // of every task, one after the other
};

DiskNode prunedOnCallingThread(const DiskNode& tree, std::span<const std::string_view> targets) {
  Pruner pruner;
  const std::optional<uint32_t> rootJob = pruner.plan(tree.record(), tree.path(), targets);
  if (!rootJob) {
    return tree;
  }
  // One block holds the new runs and the root.
  const size_t records = pruner.plannedRecords();
  auto arena = std::make_shared<DiskTreeArena>(DiskTreeArena::recordBytes(records + 1));
  pruner.write(arena->reserveRecords(records));
  DiskNodeRecord& root = arena->allocateRecords(1)[0];
  root = *pruner.outcome(*rootJob);  // planned without tasks: every planned folder changes
  const DiskTreeStorage* parts[] = {tree.storage().get()};
  return DiskNode(DiskTreeStorage::joining(parts, std::move(arena)), &root, tree.path());
}

// Where tasks on many threads take their runs from: one block reserved up
// front, or, should it run out, an arena of its own taken in turns.
class SharedRoom {
 public:
  explicit SharedRoom(std::span<DiskNodeRecord> records) : records_(records) {}

  std::span<DiskNodeRecord> take(size_t count) {
    const size_t start = taken_.fetch_add(count);
    if (start + count <= records_.size()) {
      return records_.subspan(start, count);
    }
    std::lock_guard lock(overflowMutex_);
    if (!overflow_) {
      overflow_ = std::make_shared<DiskTreeArena>();
    }
    return overflow_->reserveRecords(count);
  }
  // Of the block, the records no task took.
  size_t untaken() const { return records_.size() - std::min(records_.size(), taken_.load()); }
  std::shared_ptr<DiskTreeArena> overflow() const { return overflow_; }

 private:
  std::span<DiskNodeRecord> records_;
  std::atomic<size_t> taken_{0};
  std::mutex overflowMutex_;
  std::shared_ptr<DiskTreeArena> overflow_;
};

// The folder without the removed paths among `targets`, or nothing when
// none of them lies below it. The children with many targets below them are
// pruned as tasks of their own, recursively; each task writes its runs once
// it has planned them, while the folders it read are still in the cache,
// and the folder's own runs follow once its tasks are done.
std::optional<DiskNodeRecord> prunedSubtree(const DiskNodeRecord& folder, std::string_view folderPath,
                                            std::span<const std::string_view> targets, bool allBelow,
                                            SharedRoom& room) {
  Pruner pruner(true);
  const std::optional<uint32_t> job = pruner.plan(folder, folderPath, targets, allBelow);
  if (!job) {
    return std::nullopt;
  }
  const std::vector<Task>& tasks = pruner.tasks();
  forEachIndex(tasks.size(), [&](size_t index) {
    const Task& task = tasks[index];
    pruner.outcome(task.job) =
        prunedSubtree(*task.folder, task.path, pruner.targetsOf(task), targetsAllBelow(*task.folder), room);
  });
  pruner.write(room.take(pruner.plannedRecords()));
  return pruner.outcome(*job);
}

DiskNode prunedInParallel(const DiskNode& tree, std::span<const std::string_view> targets) {
  // The tasks take their runs from room shared by all of them. The new runs
  // hold no more records than the tree does (a tree that holds one stored
  // subtree at several places aside, which the room's overflow serves), so
  // the room is reserved for all its arenas could hold, up to a limit; what
  // the tasks leave goes back to the kernel untouched.
  const size_t bound = std::min(tree.storage()->usedBytes(), largestSharedRoomBytes) / sizeof(DiskNodeRecord);
  auto arena = std::make_shared<DiskTreeArena>(DiskTreeArena::recordBytes(bound + 1));
  DiskNodeRecord* const rootRoom = arena->reserveRecords(1).data();  // before the room, which shrinks after
  SharedRoom room(arena->reserveRecords(bound));
  const std::optional<DiskNodeRecord> outcome = prunedSubtree(tree.record(), tree.path(), targets, false, room);
  arena->giveBackRecords(room.untaken());
  if (!outcome) {
    return tree;
  }
  DiskNodeRecord& root = *std::construct_at(rootRoom, *outcome);
  DiskTreeStorage::ArenaList own{std::move(arena)};
  if (std::shared_ptr<DiskTreeArena> overflow = room.overflow()) {
    own.push_back(std::move(overflow));
  }
  const DiskTreeStorage* parts[] = {tree.storage().get()};
  return DiskNode(DiskTreeStorage::joining(parts, std::move(own)), &root, tree.path());
}

// The removed paths as views, gathered bucket by bucket on oneTBB's threads
// when there are many: walking the set's nodes waits on memory at every node.
std::vector<std::string_view> targetsOf(const std::unordered_set<std::string>& removed, bool parallel) {
  if (!parallel) {
    return {removed.begin(), removed.end()};
  }
  constexpr size_t bucketsAPart = 512;
  std::vector<std::vector<std::string_view>> parts((removed.bucket_count() + bucketsAPart - 1) / bucketsAPart);
  forEachIndex(parts.size(), [&](size_t index) {
    const size_t end = std::min(removed.bucket_count(), (index + 1) * bucketsAPart);
    for (size_t bucket = index * bucketsAPart; bucket < end; ++bucket) {
      for (auto at = removed.begin(bucket); at != removed.end(bucket); ++at) {
        parts[index].emplace_back(*at);
        // Into the shared cache for the walk from the root, which reads
        // every path on this thread's heels.
        __builtin_prefetch(at->data());
      }
    }
  });
  std::vector<std::string_view> targets;
  targets.reserve(removed.size());
  for (const std::vector<std::string_view>& part : parts) {
    targets.insert(targets.end(), part.begin(), part.end());
  }
  return targets;
}

}  // namespace

std::optional<DiskNode> removingPaths(const DiskNode& tree, const std::unordered_set<std::string>& removed,
                                      PruningRoad road) {
  if (removed.contains(tree.path())) {
    return std::nullopt;
  }
  if (removed.empty() || !tree.isDirectory() || tree.childCount() == 0) {
    return tree;
  }
  const bool parallel = road == PruningRoad::parallel ||
                        (road == PruningRoad::chosen && removed.size() >= parallelTargets &&
                         tbb::this_task_arena::max_concurrency() > 1);
  const std::vector<std::string_view> targets = targetsOf(removed, parallel);
  return parallel ? prunedInParallel(tree, targets) : prunedOnCallingThread(tree, targets);
}

std::optional<DiskNode> DiskNode::removingPaths(const std::unordered_set<std::string>& removed) const {
  return sorvik::removingPaths(*this, removed, PruningRoad::chosen);
}

}  // namespace sorvik
