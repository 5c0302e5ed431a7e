/*
 * Builds, compares, searches, walks and sorts nodes of a size tree whose records are kept apart
 * from their paths. A node is a record, the storage behind it and its path; a child's path is
 * joined from its folder's path and its name unless the record keeps its own. Comparing, hashing
 * and walking therefore pass one path string down and put it back on the way up, while searches
 * cut paths out of the target. Making a node copies its children's records into a new arena and
 * joins their storages, so deeper records are shared.
 */
#include "SorvikCore/Models/DiskNode.h"

#include "SorvikCore/Models/DiskNodePaths.h"
#include "SorvikCore/Models/DiskTreeBuilder.h"
#include "SorvikCore/Models/SizeOrdering.h"
#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <stdexcept>

namespace sorvik {
namespace {

std::optional<Date> dateOf(const DiskNodeRecord& record) {
  if (!record.has(DiskNodeRecord::hasDate)) {
    return std::nullopt;
  }
  return Date(Date::duration(record.modificationTicks));
}

// The folder's path while its children are visited one by one: the path of
// each child is written after the folder's own, and the folder's path is put
// back before the next child. A child with a path of its own overwrites the
// whole string, so a folder that has one keeps a copy of its own path.
class ChildPathCursor {
 public:
  ChildPathCursor(std::string& path, const DiskNodeRecord& folder)
      : path_(path), folderLength_(path.size()) {
    if (folder.has(DiskNodeRecord::foreignBelow)) {
      saved_ = path;
    }
  }
  // Puts the child's path into the string.
  void enter(const DiskNodeRecord& child) {
    restore();
    assignChildPath(path_, folderPath(), child);
  }
  void restore() {
    if (saved_) {
      path_.assign(*saved_);
    } else {
      // With no foreign path below, the string still begins with the folder's path, so cutting is
      // enough: "/a/bc" back to length 2 is "/a".
      path_.resize(folderLength_);
    }
  }

 private:
  std::string_view folderPath() const {
    return saved_ ? std::string_view(*saved_) : std::string_view(path_).substr(0, folderLength_);
  }

  std::string& path_;
  size_t folderLength_;
  std::optional<std::string> saved_;
};

// A node without an id of its own counts as having its path for one, so it equals a node whose
// stored id is that path. Whether a path is stored or joined is not compared, only the path
// itself.
bool sameOwnFields(const DiskNodeRecord& left, std::string_view leftPath, const DiskNodeRecord& right,
                   std::string_view rightPath) {
  return left.customId().value_or(leftPath) == right.customId().value_or(rightPath) &&
         left.name() == right.name() && leftPath == rightPath && left.isDirectory() == right.isDirectory() &&
         left.allocatedSize == right.allocatedSize && left.logicalSize == right.logicalSize &&
         left.fileCount == right.fileCount && left.childCount() == right.childCount() &&
         left.has(DiskNodeRecord::unreadable) == right.has(DiskNodeRecord::unreadable) &&
         left.has(DiskNodeRecord::linkedFileBelow) == right.has(DiskNodeRecord::linkedFileBelow) &&
         dateOf(left) == dateOf(right);
}

// `leftPath` and `rightPath` hold the two nodes' paths and are given back so.
bool sameSubtree(const DiskNodeRecord& left, std::string& leftPath, const DiskNodeRecord& right,
                 std::string& rightPath) {
  if (!sameOwnFields(left, leftPath, right, rightPath)) {
    return false;
  }
  // The same stored children below the same path: the same subtree.
  if (left.children == right.children) {
    return true;
  }
  ChildPathCursor leftCursor(leftPath, left);
  ChildPathCursor rightCursor(rightPath, right);
  bool same = true;
  for (uint32_t index = 0; same && index < left.childCount(); ++index) {
    leftCursor.enter(left.children[index]);
    rightCursor.enter(right.children[index]);
    same = sameSubtree(left.children[index], leftPath, right.children[index], rightPath);
  }
  // Put back after a difference too, as the caller goes on with its strings.
  leftCursor.restore();
  rightCursor.restore();
  return same;
}

size_t subtreeHash(const DiskNodeRecord& record, std::string& path) {
  ValueHasher hasher;
  // The unreadable and linked-file flags that equality compares are left out: equal nodes still
  // hash alike, and those that differ only there collide. The id falls back to the path as it does
  // in equality.
  hasher.combine(record.customId().value_or(path), record.name(), std::string_view(path), record.isDirectory(),
                 record.allocatedSize, record.logicalSize, record.fileCount);
  ChildPathCursor cursor(path, record);
  for (uint32_t index = 0; index < record.childCount(); ++index) {
    cursor.enter(record.children[index]);
    hasher.combine(subtreeHash(record.children[index], path));
  }
  cursor.restore();
  hasher.combine(dateOf(record));
  return hasher.value();
}

// The child of `folder` that is the target or the first on the way to it.
const DiskNodeRecord* findBelow(const DiskNodeRecord& folder, std::string_view folderPath, std::string_view target) {
  for (uint32_t index = 0; index < folder.childCount(); ++index) {
    const DiskNodeRecord& child = folder.children[index];
    const ChildPathMatch match = matchChildPath(target, folderPath, child);
    if (match.relation == PathRelation::same) {
      return &child;
    }
    if (match.relation == PathRelation::below && child.isDirectory()) {
      // The child's path is the front of the target, so it is not built: for "/a/b/c" the child
      // "/a/b" is the first 4 bytes. What comes back is the target's own record, from whatever
      // depth; a miss goes on to the next child.
      if (const DiskNodeRecord* found = findBelow(child, target.substr(0, match.childPathLength), target)) {
        return found;
      }
    }
  }
  return nullptr;
}

}  // namespace

DiskNode::DiskNode(std::optional<std::string> id, std::string name, std::string path, bool isDirectory,
                   int64_t allocatedSize, int64_t logicalSize, int64_t fileCount, std::vector<DiskNode> children,
                   std::optional<Date> modificationDate, bool isUnreadable)
    : path_(std::move(path)) {
  if (children.size() > DiskNodeRecord::maxChildCount) {
    throw std::length_error("a folder of the size tree holds too many children");
  }
  const bool ownId = id && *id != path_;
  // A child lying elsewhere than this path and its name keeps its path.
  std::vector<bool> keepsOwnPath(children.size());
  // The text is added up before the arena is made, to give it its size. An id or path counts
  // sizeof(uint32_t) bytes besides its own: the name "docs" with an id of 10 bytes comes to 18.
  size_t textBytes = name.size() + (ownId ? sizeof(uint32_t) + id->size() : 0);
  for (size_t index = 0; index < children.size(); ++index) {
    const DiskNode& child = children[index];
    keepsOwnPath[index] = !isJoinedPath(child.path_, path_, child.name());
    if (keepsOwnPath[index]) {
      const std::optional<std::string_view> childId = child.record_->customId();
      textBytes += child.name().size() + (childId ? sizeof(uint32_t) + childId->size() : 0) + sizeof(uint32_t) +
                   child.path_.size();
    }
  }

  auto arena = std::make_shared<DiskTreeArena>(DiskTreeArena::recordBytes(children.size() + 1) + textBytes);
  const std::span<DiskNodeRecord> run = arena->allocateRecords(children.size());
  for (size_t index = 0; index < children.size(); ++index) {
    DiskNodeRecord& record = run[index];
    // Only the record is copied. Its own children stay in the child's storage, which is why the
    // storages are joined at the end.
    record = *children[index].record_;
    if (keepsOwnPath[index]) {
      arena->storeNodeText(record, record.name(), record.customId(), children[index].path_);
    } else {
      // The flag may come from the child's former place; here its path is what this folder's path
      // and its name give.
      record.set(DiskNodeRecord::hasOwnPath, false);
    }
  }
  DiskNodeRecord& self = arena->allocateRecords(1)[0];
  setRecordFields(self, isDirectory, allocatedSize, logicalSize, fileCount, modificationDate);
  self.setChildren(run.data(), static_cast<uint32_t>(run.size()));
  // Read from the run after the loop has settled each child's own-path flag. ChildPathCursor
  // relies on it to know when a folder's path needs a copy.
  self.set(DiskNodeRecord::foreignBelow, hasForeignPathBelow(run));
  self.set(DiskNodeRecord::unreadable, isUnreadable);
  self.set(DiskNodeRecord::linkedFileBelow, holdsLinkedFileBelow(run));
  arena->storeNodeText(self, name, ownId ? std::optional<std::string_view>(*id) : std::nullopt, std::nullopt);
  record_ = &self;

  std::vector<const DiskTreeStorage*> parts;
  parts.reserve(children.size());
  for (const DiskNode& child : children) {
    parts.push_back(child.storage_.get());
  }
  storage_ = DiskTreeStorage::joining(parts, std::move(arena));
}

std::optional<Date> DiskNode::modificationDate() const { return dateOf(*record_); }

DiskNode::ChildCoverage DiskNode::childCoverage() const {
  if (!isDirectory()) {
    return ChildCoverage::complete;
  }
  const std::span<const DiskNodeRecord> children(record_->children, record_->childCount());
  if (children.empty()) {
    return fileCount() > 0 || isUnreadable() ? ChildCoverage::none : ChildCoverage::complete;
  }
  // The folder's count holds every file below it; its subfolders' counts
  // theirs. What is left are its own files, which its file nodes may not
  // all be.
  int64_t ownFiles = fileCount();
  int64_t listedFiles = 0;
  for (const DiskNodeRecord& child : children) {
    if (child.isDirectory()) {
      ownFiles -= child.fileCount;
    } else {
      ++listedFiles;
    }
  }
  // With 10 files counted, subfolders holding 4 and 3, and 2 file nodes, 3 files are the folder's
  // own and one is not listed: partial. An unreadable folder is partial even when the numbers
  // agree.
  return listedFiles < ownFiles || isUnreadable() ? ChildCoverage::partial : ChildCoverage::complete;
}

bool DiskNode::hasChildNamed(std::string_view name) const {
  const std::span<const DiskNodeRecord> children(record_->children, record_->childCount());
  return std::any_of(children.begin(), children.end(),
                     [&](const DiskNodeRecord& child) { return child.name() == name; });
}

DiskNode DiskNodeChildren::operator[](size_t index) const {
  const DiskNodeRecord& child = records_[index];
  std::string path;
  assignChildPath(path, folderPath_, child);
  return DiskNode(storage_, &child, std::move(path));
}

// The byte after the folder's path must be a slash, so "/ab" is not under "/a", and neither is
// "/a" itself. The root already ends in its slash and would ask for a second one, so it is handled
// apart.
bool liesStrictlyUnder(std::string_view target, std::string_view folderPath) {
  if (folderPath == "/") {
    return target.size() > 1 && target[0] == '/';
  }
  return target.size() > folderPath.size() && target[folderPath.size()] == '/' &&
         target.compare(0, folderPath.size(), folderPath) == 0;
}

std::optional<DiskNode> DiskNode::node(std::string_view target) const {
  if (path_ == target) {
    return *this;
  }
  if (!isDirectory()) {
    return std::nullopt;
  }
  if (const DiskNodeRecord* found = findBelow(*record_, path_, target)) {
    return DiskNode(storage_, found, std::string(target));
  }
  return std::nullopt;
}

// A target that is not in the tree still gives the chain down to the deepest folder reached on the
// way, starting with this node. A node that is no folder and has another path gives an empty
// chain.
std::vector<DiskNode> DiskNode::breadcrumbPath(std::string_view target) const {
  if (path_ == target) {
    return {*this};
  }
  if (!isDirectory()) {
    return {};
  }
  std::vector<DiskNode> chain{*this};
  const DiskNodeRecord* folder = record_;
  std::string_view folderPath = path_;
  // Down through the first child that is the target or a folder on the way.
  for (bool descended = true; descended;) {
    descended = false;
    for (uint32_t index = 0; index < folder->childCount(); ++index) {
      const DiskNodeRecord& child = folder->children[index];
      const ChildPathMatch match = matchChildPath(target, folderPath, child);
      if (match.relation == PathRelation::same) {
        chain.emplace_back(storage_, &child, std::string(target));
        return chain;
      }
      if (match.relation == PathRelation::below && child.isDirectory()) {
        folderPath = target.substr(0, match.childPathLength);
        chain.emplace_back(storage_, &child, std::string(folderPath));
        folder = &child;
        descended = true;
        // The loop must end here, as `folder` has changed and `index` still counts in the old one.
        break;
      }
    }
  }
  return chain;
}

// Visits each folder before what is below it, with a stack of its own in place of recursion. A
// false answer skips what is below that node, not its siblings. The visitor gets the one `current`
// node each time, changed in place, so it must copy what it wants to keep.
void DiskNode::walk(const std::function<bool(const DiskNode&)>& visit) const {
  DiskNode current = *this;
  if (!visit(current) || !isDirectory()) {
    return;
  }
  struct Level {
    const DiskNodeRecord* folder;
    uint32_t next;
    ChildPathCursor cursor;
  };
  std::vector<Level> levels;
  levels.push_back({record_, 0, ChildPathCursor(current.path_, *record_)});
  while (!levels.empty()) {
    // Taken anew each round, as the push below may move the levels.
    Level& level = levels.back();
    if (level.next == level.folder->childCount()) {
      level.cursor.restore();
      levels.pop_back();
      continue;
    }
    const DiskNodeRecord& child = level.folder->children[level.next++];
    level.cursor.enter(child);
    current.record_ = &child;
    if (visit(current) && child.isDirectory() && child.childCount() > 0) {
      levels.push_back({&child, 0, ChildPathCursor(current.path_, child)});
    }
  }
}

bool recordSortsBefore(const DiskNodeRecord& left, const DiskNodeRecord& right) {
  return ordersBefore({left.allocatedSize, left.logicalSize, left.name()},
                      {right.allocatedSize, right.logicalSize, right.name()});
}

// Names cost more to compare than sizes, so they are looked at only inside runs of equal sizes.
// Sizes 9, 5, 5, 5, 2 leave one run of three to order by name.
void sortRecords(std::span<DiskNodeRecord> records) {
  const auto sizeLess = [](const DiskNodeRecord& left, const DiskNodeRecord& right) {
    return compareBySize(left.allocatedSize, left.logicalSize, right.allocatedSize, right.logicalSize) < 0;
  };
  std::stable_sort(records.begin(), records.end(), sizeLess);
  // Within each run of equal sizes, by name.
  constexpr size_t keyedRunLength = 8;
  std::vector<std::string> keys;
  std::vector<uint32_t> order;
  std::vector<DiskNodeRecord> sorted;
  for (size_t start = 0; start < records.size();) {
    size_t end = start + 1;
    while (end < records.size() && !sizeLess(records[start], records[end])) {
      ++end;
    }
    const std::span<DiskNodeRecord> run = records.subspan(start, end - start);
    // Moved on before the `continue` steps below, which would otherwise repeat this run.
    start = end;
    if (run.size() < 2) {
      continue;
    }
    const bool wellFormed = std::all_of(run.begin(), run.end(), [](const DiskNodeRecord& record) {
      return vorn::unicode::isValidUtf8(record.name());
    });
    // Short runs and runs with a malformed name compare the names directly; keys are made only for
    // runs of 8 or more where each name is valid UTF-8.
    if (run.size() < keyedRunLength || !wellFormed) {
      std::stable_sort(run.begin(), run.end(), [](const DiskNodeRecord& left, const DiskNodeRecord& right) {
        return vorn::unicode::localizedStandardLess(left.name(), right.name());
      });
      continue;
    }
    keys.clear();
    order.clear();
    for (uint32_t index = 0; index < run.size(); ++index) {
      keys.push_back(vorn::unicode::localizedStandardSortKey(run[index].name()));
      order.push_back(index);
    }
    // Places are sorted, not records, so keys[i] goes on belonging to run[i]. Equal keys fall back
    // to the names' bytes, and equal names keep their order.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t left, uint32_t right) {
      const int byKey = keys[left].compare(keys[right]);
      return byKey != 0 ? byKey < 0 : run[left].name() < run[right].name();
    });
    sorted.clear();
    for (const uint32_t index : order) {
      sorted.push_back(run[index]);
    }
    std::copy(sorted.begin(), sorted.end(), run.begin());
  }
}

bool DiskNode::sortDescending(const DiskNode& left, const DiskNode& right) {
  return recordSortsBefore(*left.record_, *right.record_);
}

void DiskNode::sortChildren(std::vector<DiskNode>& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const DiskNode& left, const DiskNode& right) { return sortDescending(left, right); });
}

bool operator==(const DiskNode& left, const DiskNode& right) {
  // The same record under another path is not equal, so both are asked.
  if (left.record_ == right.record_ && left.path_ == right.path_) {
    return true;
  }
  std::string leftPath = left.path_;
  std::string rightPath = right.path_;
  return sameSubtree(*left.record_, leftPath, *right.record_, rightPath);
}

}  // namespace sorvik

// Walks the whole subtree on each call, so the cost grows with the folder. The path is a copy
// because subtreeHash writes child paths into it.
size_t std::hash<sorvik::DiskNode>::operator()(const sorvik::DiskNode& node) const noexcept {
  std::string path = node.path();
  return sorvik::subtreeHash(node.record(), path);
}
