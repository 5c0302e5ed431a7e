#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include "SorvikCore/Duplicates/DuplicateFilePaths.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ParallelIndices.h"
#include "VornKit/Platform/HugePageHeap.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace sorvik::DuplicateTreeBuilder {
namespace {

using duplicates_detail::standardizedFilePath;

// A folder while the tree is being built; frozen into a node at the end.
// Every folder of a large tree has one at once, beside the copies' nodes:
// it holds its path alone (its name is the path's last component) and its
// subfolders in a list kept in the order of their names.
struct MutableDirNode {
  MutableDirNode(std::string path, MutableDirNode* parent) : path(std::move(path)), parent(parent) {}

  std::string path;
  MutableDirNode* parent = nullptr;
  std::vector<std::unique_ptr<MutableDirNode>> subdirs;  // by name, in byte order
  std::vector<DuplicateTreeNodeRef> leaves;              // in the order added
  // The distinct hashes beneath, counted as the copies of each hash in turn
  // are added (the last hash counted here stops a count that reached it).
  int64_t hashCount = 0;
  uint32_t lastHash = UINT32_MAX;

  std::string_view name() const { return vorn::lastPathComponent(path); }

  // The subfolder of that name, made (at `pathOfNew()`) when there is none.
  template <typename PathOfNew>
  MutableDirNode* subdir(std::string_view subdirName, const PathOfNew& pathOfNew) {
    const auto at = std::lower_bound(
        subdirs.begin(), subdirs.end(), subdirName,
        [](const std::unique_ptr<MutableDirNode>& subdir, std::string_view name) { return subdir->name() < name; });
    if (at != subdirs.end() && (*at)->name() == subdirName) {
      return at->get();
    }
    return subdirs.insert(at, std::make_unique<MutableDirNode>(pathOfNew(), this))->get();
  }

  // Counts `hash` here and in every folder above that has not counted it.
  void countHash(uint32_t hash) {
    for (MutableDirNode* folder = this; folder != nullptr && folder->lastHash != hash; folder = folder->parent) {
      folder->lastHash = hash;
      ++folder->hashCount;
    }
  }

  // The folder's node, named `name`; what it was built from goes as it is frozen.
  DuplicateTreeNodeRef freeze(std::string name);
};

DuplicateTreeNodeRef makeFolder(std::string name, std::string path, std::vector<DuplicateTreeNodeRef> children,
                                int64_t uniqueGroupCount);

// Folders before copies, then more bytes first, then names in the user's
// order. Every node the builder makes is named by the last component of its
// path, read here without making the name (or the path) where it can be.
class ChildOrder {
 public:
  bool operator()(const DuplicateTreeNodeRef& left, const DuplicateTreeNodeRef& right) {
    if (left->isDirectory() != right->isDirectory()) {
      return left->isDirectory();
    }
    if (left->totalBytes() != right->totalBytes()) {
      return left->totalBytes() > right->totalBytes();
    }
    return vorn::unicode::localizedStandardCompare(left->lastPathComponent(leftBuffer_),
                                                   right->lastPathComponent(rightBuffer_)) < 0;
  }

 private:
  std::string leftBuffer_;
  std::string rightBuffer_;
};

DuplicateTreeNodeRef MutableDirNode::freeze(std::string name) {
  // The folders, then the copies, in a list made at its size: the copies'
  // list grew by doubling as they were added, and the tree keeps its
  // children for as long as it is shown.
  std::vector<DuplicateTreeNodeRef> children;
  children.reserve(subdirs.size() + leaves.size());
  for (std::unique_ptr<MutableDirNode>& subdir : subdirs) {
    children.push_back(subdir->freeze(std::string(subdir->name())));
    subdir.reset();
  }
  std::vector<std::unique_ptr<MutableDirNode>>().swap(subdirs);
  std::move(leaves.begin(), leaves.end(), std::back_inserter(children));
  std::vector<DuplicateTreeNodeRef>().swap(leaves);
  return makeFolder(std::move(name), std::move(path), std::move(children), hashCount);
}

// The components of the path's parent folder, the first being "/" for an
// absolute path.
std::vector<std::string_view> parentComponents(std::string_view path) {
  std::vector<std::string_view> components;
  const std::string_view parent = vorn::deletingLastPathComponent(path);
  if (parent.starts_with('/')) {
    components.push_back("/");
  }
  size_t start = 0;
  while (start < parent.size()) {
    size_t end = parent.find('/', start);
    if (end == std::string_view::npos) {
      end = parent.size();
    }
    if (end > start) {
      components.push_back(parent.substr(start, end - start));
    }
    start = end + 1;
  }
  return components;
}

// The paths of every copy of the records, each read in turn into one
// buffer: `visit` returns false to stop.
using CopyRecords = std::vector<std::shared_ptr<const DuplicateGroupCopies>>;
template <typename Visit>
void visitCopyPaths(const CopyRecords& records, Visit&& visit) {
  std::string buffer;
  for (const std::shared_ptr<const DuplicateGroupCopies>& record : records) {
    for (uint32_t fileIndex = 0; fileIndex < record->fileCount(); ++fileIndex) {
      if (!visit(std::string_view(record->readPath(fileIndex, buffer)))) {
        return;
      }
    }
  }
}

// The deepest folder that holds every copy's path: "/" when they share nothing.
std::string commonParentPath(const CopyRecords& records) {
  // The first path's components, kept as text of their own: the paths are
  // read into one buffer.
  std::vector<std::string> common;
  bool first = true;
  visitCopyPaths(records, [&](std::string_view path) {
    const std::vector<std::string_view> components = parentComponents(path);
    if (first) {
      first = false;
      common.assign(components.begin(), components.end());
    } else {
      const auto mismatch = std::mismatch(common.begin(), common.end(), components.begin(), components.end());
      common.erase(mismatch.first, common.end());
    }
    return !common.empty();
  });
  if (common.empty()) {
    return "/";
  }
  std::string joined;
  for (const std::string_view component : common) {
    if (component == "/") {
      joined = "/";
    } else {
      joined = vorn::appendingPathComponent(joined, component);
    }
  }
  return joined;
}

// The components of `fullPath` below `rootPath`, or of the whole path when
// it does not lie strictly below, into `components` (views into `fullPath`).
void relativePathComponents(std::string_view fullPath, std::string_view rootPath,
                            std::vector<std::string_view>& components) {
  std::string_view rest = fullPath;
  if (rootPath != "/" && fullPath.size() > rootPath.size() && fullPath.starts_with(rootPath) &&
      fullPath[rootPath.size()] == '/') {
    rest = fullPath.substr(rootPath.size() + 1);
  } else if (fullPath.starts_with('/')) {
    rest = fullPath.substr(1);
  }
  components.clear();
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string_view::npos) {
      end = rest.size();
    }
    if (end > start) {
      components.push_back(rest.substr(start, end - start));
    }
    start = end + 1;
  }
}

// The record the copies of `group` share. A finder lists its files
// standardised: their standardised forms are listed only when one differs.
std::shared_ptr<const DuplicateGroupCopies> groupCopies(const DuplicateGroup& group) {
  std::vector<std::string> standardized;
  std::string path;
  const auto listedStandardised = [&](size_t index) {
    const std::string& file = group.files.readPath(index, path);
    return vorn::isStandardizedPath(file) || standardizedFilePath(file) == file;
  };
  bool everyOneStandardised = true;
  for (size_t index = 0; index < group.files.size() && everyOneStandardised; ++index) {
    everyOneStandardised = listedStandardised(index);
  }
  if (!everyOneStandardised) {
    standardized.reserve(group.files.size());
    for (const std::string& file : group.files) {
      standardized.push_back(standardizedFilePath(file));
    }
  }
  return std::make_shared<const DuplicateGroupCopies>(group, std::move(standardized));
}

// A folder over its children, in child order; `uniqueGroupCount` is the
// caller's count of the distinct hashes beneath.
DuplicateTreeNodeRef makeFolder(std::string name, std::string path, std::vector<DuplicateTreeNodeRef> children,
                                int64_t uniqueGroupCount) {
  int64_t copies = 0;
  int64_t bytes = 0;
  for (const DuplicateTreeNodeRef& child : children) {
    copies += child->duplicateFileCount();
    bytes = saturatingAdd(bytes, child->totalBytes());
  }
  std::stable_sort(children.begin(), children.end(), ChildOrder());
  return std::make_shared<const DuplicateTreeNode>(std::nullopt, std::move(name), std::move(path), true, copies,
                                                   bytes, uniqueGroupCount, std::move(children), std::nullopt,
                                                   std::nullopt, 0, DuplicateSiblingURLs{}, std::nullopt);
}

std::string chooseRootPath(const CopyRecords& records, const std::optional<std::string>& anchor) {
  if (anchor) {
    const std::string_view trimmed = vorn::unicode::trimmingWhitespace(*anchor);
    if (!trimmed.empty()) {
      const std::string anchorPath = standardizedFilePath(trimmed);
      bool holdsEveryCopy = true;
      visitCopyPaths(records, [&](std::string_view path) {
        holdsEveryCopy = path == anchorPath || (path.starts_with(anchorPath) && path.size() > anchorPath.size() &&
                                                path[anchorPath.size()] == '/');
        return holdsEveryCopy;
      });
      if (holdsEveryCopy) {
        return anchorPath;
      }
    }
  }
  return commonParentPath(records);
}

}  // namespace

namespace {

template <size_t... fileIndex>
DuplicateTreeNodeRef fixedCopyBlock(const std::shared_ptr<const DuplicateGroupCopies>& record,
                                    std::index_sequence<fileIndex...>) {
  using Block = std::array<DuplicateTreeNode, sizeof...(fileIndex)>;
  const auto block = std::make_shared<const Block>(Block{DuplicateTreeNode(record, fileIndex)...});
  return DuplicateTreeNodeRef(block, block->data());
}

// The copies of a record, one after the other in one block that each of
// them holds; the first is given. Most groups have two to four copies:
// theirs are made in one allocation with the block's count, the others'
// in a list.
DuplicateTreeNodeRef copyBlock(const std::shared_ptr<const DuplicateGroupCopies>& record) {
  switch (record->fileCount()) {
    case 1:
      return fixedCopyBlock(record, std::make_index_sequence<1>());
    case 2:
      return fixedCopyBlock(record, std::make_index_sequence<2>());
    case 3:
      return fixedCopyBlock(record, std::make_index_sequence<3>());
    case 4:
      return fixedCopyBlock(record, std::make_index_sequence<4>());
    default:
      break;
  }
  auto copies = std::make_shared<std::vector<DuplicateTreeNode>>();
  copies->reserve(record->fileCount());
  for (uint32_t fileIndex = 0; fileIndex < record->fileCount(); ++fileIndex) {
    copies->emplace_back(record, fileIndex);
  }
  return DuplicateTreeNodeRef(copies, copies->data());
}

// The tree of the records' copies (see build).
DuplicateTreeNodeRef buildOfRecords(const CopyRecords& records, size_t copyCount,
                                    const std::optional<std::string>& anchorRootPath);

CopyRecords recordsOf(const std::vector<DuplicateGroup>& groups, size_t& copyCount) {
  CopyRecords records;
  records.reserve(groups.size());
  copyCount = 0;
  for (const DuplicateGroup& group : groups) {
    records.push_back(groupCopies(group));
    copyCount += records.back()->fileCount();
  }
  return records;
}

}  // namespace

DuplicateTreeNodeRef build(const std::vector<DuplicateGroup>& groups, const std::optional<std::string>& anchorRootPath) {
  size_t copyCount = 0;
  const CopyRecords records = recordsOf(groups, copyCount);
  return buildOfRecords(records, copyCount, anchorRootPath);
}

DuplicateTreeNodeRef build(std::vector<DuplicateGroup>&& groups, const std::optional<std::string>& anchorRootPath) {
  size_t copyCount = 0;
  const CopyRecords records = recordsOf(groups, copyCount);
  // The records hold what the tree reads of the groups: the groups' shells
  // and hashes go before the tree's folders take their room. A copy made on
  // another thread lies in that thread's heap, which this one's folders
  // would not reuse: its room goes back to the system.
  std::vector<DuplicateGroup>().swap(groups);
  vorn::releaseFreedHeap();
  return buildOfRecords(records, copyCount, anchorRootPath);
}

namespace {

DuplicateTreeNodeRef buildOfRecords(const CopyRecords& records, size_t copyCount,
                                    const std::optional<std::string>& anchorRootPath) {
  if (copyCount == 0) {
    return nullptr;
  }
  const std::string rootPath = chooseRootPath(records, anchorRootPath);
  std::string rootName(vorn::lastPathComponent(rootPath));
  if (rootName.empty()) {
    rootName = "/";
  }
  MutableDirNode root(rootPath, nullptr);
  const std::string prefix = rootPath == "/" ? std::string() : rootPath;

  // The tree's nodes outlive the build: the walk makes nothing else per
  // copy, so no room freed after it lies between them.
  std::vector<std::string_view> components;
  std::string buffer;
  std::vector<MutableDirNode*> folderOfCopy;  // of each copy, in the records' order; null for the root's path
  folderOfCopy.reserve(copyCount);
  for (const std::shared_ptr<const DuplicateGroupCopies>& record : records) {
    // A group's copies are made in one block, which each of them holds.
    const DuplicateTreeNodeRef copies = copyBlock(record);
    for (uint32_t fileIndex = 0; fileIndex < record->fileCount(); ++fileIndex) {
      const std::string& path = record->readPath(fileIndex, buffer);
      relativePathComponents(path, rootPath, components);
      if (components.empty()) {
        folderOfCopy.push_back(nullptr);
        continue;
      }
      MutableDirNode* folder = &root;
      for (size_t level = 0; level + 1 < components.size(); ++level) {
        folder = folder->subdir(components[level], [&] {
          // The folder's path: the root's, then the components so far.
          std::string folderPath = prefix;
          for (size_t upTo = 0; upTo <= level; ++upTo) {
            folderPath += '/';
            folderPath += components[upTo];
          }
          return folderPath;
        });
      }
      folder->leaves.push_back(DuplicateTreeNodeRef(copies, copies.get() + fileIndex));
      folderOfCopy.push_back(folder);
    }
  }

  // Each folder counts the distinct hashes beneath it: the records taken in
  // the order of their hashes, so that the copies of one hash come together.
  std::vector<size_t> firstCopy(records.size() + 1, 0);
  for (size_t index = 0; index < records.size(); ++index) {
    firstCopy[index + 1] = firstCopy[index] + records[index]->fileCount();
  }
  std::vector<uint32_t> byHash(records.size());
  std::iota(byHash.begin(), byHash.end(), 0U);
  std::sort(byHash.begin(), byHash.end(),
            [&](uint32_t left, uint32_t right) { return records[left]->hashPrecedes(*records[right]); });
  uint32_t hashNumber = 0;
  for (size_t at = 0; at < byHash.size(); ++at) {
    const DuplicateGroupCopies& record = *records[byHash[at]];
    if (at > 0 && !records[byHash[at - 1]]->hasSameHash(record)) {
      ++hashNumber;
    }
    for (size_t copy = firstCopy[byHash[at]]; copy < firstCopy[byHash[at] + 1]; ++copy) {
      if (folderOfCopy[copy] != nullptr) {
        folderOfCopy[copy]->countHash(hashNumber);
      }
    }
  }
  std::vector<MutableDirNode*>().swap(folderOfCopy);
  return root.freeze(std::move(rootName));
}

}  // namespace

namespace {

// What became of one group that lost copies: the group now, with the
// standardised form of each file it lists, or nothing when it broke up.
struct GroupChange {
  const DuplicateGroup* now = nullptr;
  std::shared_ptr<const DuplicateGroupCopies> copies;  // of now, shared by its copies
};

class InPlacePruner {
 public:
  // `affectedPaths`: the standardised paths of every copy the changed groups
  // had, sorted.
  InPlacePruner(const std::unordered_map<std::string_view, GroupChange>& changes,
                const std::vector<std::string>& affectedPaths)
      : changes_(changes), affectedPaths_(affectedPaths) {}

  struct Outcome {
    bool changed = false;
    DuplicateTreeNodeRef node;  // when changed: the node now, or nothing when it went
  };

  Outcome pruneRoot(const DuplicateTreeNode& root) {
    if (!root.isDirectory()) {
      return pruneCopy(root);
    }
    if (affectedPaths_.size() < parallelFromAffectedCopies || root.children().size() < 2) {
      return pruneFolder(root, 0, affectedPaths_.size());
    }
    // The root's children at once on oneTBB's threads, each by a pruner of
    // its own; the root is then made from what they gave.
    std::vector<Part> parts(root.children().size());
    forEachIndex(root.children().size(), [&](size_t index) {
      InPlacePruner pruner(changes_, affectedPaths_);
      parts[index].outcome = pruner.pruneChild(*root.children()[index], 0, affectedPaths_.size());
      parts[index].before = std::move(pruner.before_);
      parts[index].now = std::move(pruner.now_);
    });
    return finishFolder(root, [&](size_t index) {
      before_.insert(before_.end(), parts[index].before.begin(), parts[index].before.end());
      now_.insert(now_.end(), parts[index].now.begin(), parts[index].now.end());
      return std::move(parts[index].outcome);
    });
  }

 private:
  // Each changed node adds the changed groups with a copy beneath it to
  // these, before and now; its folder then sorts the part its children
  // added and keeps each group once. One pair of lists for the whole walk,
  // so a node costs no lists of its own.
  std::vector<const GroupChange*> before_;
  std::vector<const GroupChange*> now_;

  Outcome pruneCopy(const DuplicateTreeNode& copy) {
    Outcome outcome;
    const std::optional<std::string> hash = copy.hash();
    const auto change = hash ? changes_.find(*hash) : changes_.end();
    if (change == changes_.end()) {
      return outcome;
    }
    outcome.changed = true;
    before_.push_back(&change->second);
    const GroupChange& group = change->second;
    if (!group.now) {
      return outcome;
    }
    const std::string path = copy.path();
    std::string buffer;
    uint32_t fileIndex = 0;
    while (fileIndex < group.copies->fileCount() && group.copies->readPath(fileIndex, buffer) != path) {
      ++fileIndex;
    }
    if (fileIndex == group.copies->fileCount()) {
      return outcome;
    }
    outcome.node = std::make_shared<const DuplicateTreeNode>(group.copies, fileIndex);
    now_.push_back(&change->second);
    return outcome;
  }

  // From this many copies of changed groups on, the root's children are
  // pruned on several threads.
  static constexpr size_t parallelFromAffectedCopies = 512;

  // What one child of the root gave: its outcome and the changed groups with
  // a copy beneath it.
  struct Part {
    Outcome outcome;
    std::vector<const GroupChange*> before;
    std::vector<const GroupChange*> now;
  };

  // A child of a folder, given the affected paths [first, last) below the
  // folder: a copy is looked up by its hash; a folder is entered only when
  // an affected path lies below it.
  Outcome pruneChild(const DuplicateTreeNode& node, size_t first, size_t last) {
    if (!node.isDirectory()) {
      return pruneCopy(node);
    }
    if (const auto [below, end] = pathsBelow(node.path(), first, last); below != end) {
      return pruneFolder(node, below, end);
    }
    return {};
  }

  // [first, last): the affected paths that lie below the folder.
  Outcome pruneFolder(const DuplicateTreeNode& folder, size_t first, size_t last) {
    return finishFolder(folder, [&](size_t index) { return pruneChild(*folder.children()[index], first, last); });
  }

  // The folder made anew from its children's outcomes, which `outcomeOf`
  // gives child by child (adding their changed groups to before_ and now_),
  // or unchanged when none of them changed.
  template <typename OutcomeOf>
  Outcome finishFolder(const DuplicateTreeNode& folder, const OutcomeOf& outcomeOf) {
    Outcome outcome;
    const size_t beforeStart = before_.size();
    const size_t nowStart = now_.size();
    std::vector<DuplicateTreeNodeRef> children;
    for (size_t index = 0; index < folder.children().size(); ++index) {
      Outcome child = outcomeOf(index);
      if (!child.changed) {
        if (outcome.changed) {
          children.push_back(folder.children()[index]);
        }
        continue;
      }
      if (!outcome.changed) {
        outcome.changed = true;
        children.reserve(folder.children().size());
        children.assign(folder.children().begin(), folder.children().begin() + static_cast<ptrdiff_t>(index));
      }
      if (child.node) {
        children.push_back(std::move(child.node));
      }
    }
    if (!outcome.changed) {
      return outcome;
    }
    const size_t groupsBefore = keepEachOnce(before_, beforeStart);
    const size_t groupsNow = keepEachOnce(now_, nowStart);
    if (!children.empty()) {
      // The changed groups beneath are the only ones that can have left it.
      const auto lost = static_cast<int64_t>(groupsBefore - groupsNow);
      outcome.node = makeFolder(folder.name(), folder.path(), std::move(children), folder.uniqueGroupCount() - lost);
    }
    return outcome;
  }

  // The part of [first, last) that lies below `folderPath`: the paths that
  // start with it and a "/", which sort together.
  std::pair<size_t, size_t> pathsBelow(const std::string& folderPath, size_t first, size_t last) {
    const auto begin = affectedPaths_.begin();
    scratch_.assign(folderPath);
    scratch_ += '/';
    const auto below = std::lower_bound(begin + static_cast<ptrdiff_t>(first), begin + static_cast<ptrdiff_t>(last),
                                        scratch_);
    scratch_.back() = '/' + 1;  // the first text after every path below
    const auto end = std::lower_bound(below, begin + static_cast<ptrdiff_t>(last), scratch_);
    return {static_cast<size_t>(below - begin), static_cast<size_t>(end - begin)};
  }

  // Sorts the groups from `start` on, keeps each once and returns how many.
  static size_t keepEachOnce(std::vector<const GroupChange*>& groups, size_t start) {
    const auto from = groups.begin() + static_cast<ptrdiff_t>(start);
    std::sort(from, groups.end());
    groups.erase(std::unique(from, groups.end()), groups.end());
    return groups.size() - start;
  }

  const std::unordered_map<std::string_view, GroupChange>& changes_;
  const std::vector<std::string>& affectedPaths_;
  std::string scratch_;
};

}  // namespace

std::optional<DuplicateTreeNodeRef> prunedInPlace(const DuplicateTreeNode& tree,
                                                  const std::optional<std::string>& anchorRootPath,
                                                  const std::vector<GroupShrink>& shrinks) {
  // Only a root the anchor chose stays where it is whatever copies leave.
  const std::string_view anchor =
      anchorRootPath ? vorn::unicode::trimmingWhitespace(*anchorRootPath) : std::string_view();
  if (anchor.empty() || standardizedFilePath(anchor) != tree.path()) {
    return std::nullopt;
  }
  std::unordered_map<std::string_view, GroupChange> changes;
  std::vector<std::string> affectedPaths;
  for (const GroupShrink& shrink : shrinks) {
    GroupChange change{shrink.now, nullptr};
    if (shrink.now) {
      change.copies = groupCopies(*shrink.now);
      std::vector<std::string> distinct;
      for (uint32_t fileIndex = 0; fileIndex < change.copies->fileCount(); ++fileIndex) {
        distinct.push_back(change.copies->pathOf(fileIndex));
      }
      std::sort(distinct.begin(), distinct.end());
      if (std::adjacent_find(distinct.begin(), distinct.end()) != distinct.end()) {
        return std::nullopt;
      }
    }
    if (!changes.emplace(shrink.hash, std::move(change)).second) {
      return std::nullopt;
    }
    for (const std::string& file : shrink.filesBefore) {
      affectedPaths.push_back(standardizedFilePath(file));
    }
  }
  std::sort(affectedPaths.begin(), affectedPaths.end());
  InPlacePruner::Outcome outcome = InPlacePruner(changes, affectedPaths).pruneRoot(tree);
  if (!outcome.changed) {
    return std::make_shared<const DuplicateTreeNode>(tree);
  }
  if (!outcome.node) {
    return DuplicateTreeNodeRef{};
  }
  return std::move(outcome.node);
}

}  // namespace sorvik::DuplicateTreeBuilder
