#pragma once
// One file or folder of a scan's size tree. A folder's sizes and file count
// are the totals measured on disk for its whole subtree and need not equal
// the sums over its children: a folder's allocated size counts its own
// blocks and those of the links in it, as disk-usage tools count them, a
// crowded folder lists only its largest files and an opaque folder (a build
// or package folder measured whole) lists none.
// A folder the scan could not read whole stays in the tree, marked so.
// Children are always in `sortDescending` order.
//
// A DiskNode is a small value that reads one node of an immutable tree held
// in shared arenas (DiskTreeStorage): copying it copies no subtree, and it
// keeps the whole tree alive while it lives. Safe to copy and share between
// threads. Names and ids are views into the tree; the path is the node's
// own string, made once when the handle is made from its parent's path.
// Equality and hashing walk the whole subtree. Paths are compared as byte
// strings, exactly as the scanner stored them. A large tree is built with
// DiskTreeBuilder; the constructor suits a few nodes.

#include "SorvikCore/Models/DiskNodeRecord.h"
#include "SorvikCore/Models/DiskTreeStorage.h"
#include "VornKit/Utilities/Date.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvik {

using vorn::Date;

class DiskNodeChildren;

class DiskNode {
 public:
  // `id` defaults to `path`; a synthetic root over several folders has its own.
  DiskNode(std::optional<std::string> id, std::string name, std::string path, bool isDirectory,
           int64_t allocatedSize, int64_t logicalSize, int64_t fileCount,
           std::vector<DiskNode> children = {}, std::optional<Date> modificationDate = std::nullopt,
           bool isUnreadable = false);

  // The node `record` of the tree held by `storage`, at `path`.
  DiskNode(std::shared_ptr<const DiskTreeStorage> storage, const DiskNodeRecord* record, std::string path)
      : storage_(std::move(storage)), record_(record), path_(std::move(path)) {}

  std::string_view id() const { return record_->customId().value_or(path_); }
  std::string_view name() const { return record_->name(); }
  const std::string& path() const { return path_; }
  bool isDirectory() const { return record_->isDirectory(); }
  int64_t allocatedSize() const { return record_->allocatedSize; }
  int64_t logicalSize() const { return record_->logicalSize; }
  int64_t fileCount() const { return record_->fileCount; }
  DiskNodeChildren children() const;
  size_t childCount() const { return record_->childCount(); }
  // Whether a child of this folder has exactly this name (no path is made).
  bool hasChildNamed(std::string_view name) const;
  std::optional<Date> modificationDate() const;
  // A folder the scan could not read whole (itself, or some of its
  // entries): its sizes, file count and children hold only what could be
  // read, which may be nothing at all.
  bool isUnreadable() const { return record_->has(DiskNodeRecord::unreadable); }
  // A file of several names (hard links), or a folder holding one in it or
  // below. The tree counts such a file's blocks once, with the first name
  // the scan met, which says nothing of what removing this node frees: that
  // depends on where the file's other names lie (RemovalFigure).
  bool holdsLinkedFile() const { return record_->has(DiskNodeRecord::linkedFileBelow); }

  // How much of a folder's content its children show. A pass that needs
  // every file (the duplicate and photo finders) reads the rest from disk.
  enum class ChildCoverage {
    complete,  // every file and folder below it is a node (and so for a file)
    partial,   // some of its own files, or entries it could not read, are no
               // node: a crowded folder keeps only its largest files; its
               // subfolders that were read are all there
    none,      // nothing below it is a node, yet it holds files: a folder
               // measured whole, or one the scan could not read
  };
  ChildCoverage childCoverage() const;

  // The allocated size: what the node takes on its disk, and removing it
  // frees (see SizeOrdering.h). A file of no blocks measures 0.
  int64_t effectiveSize() const { return record_->effectiveSize(); }

  // The node whose path equals `target`, searching only folders it lies under.
  std::optional<DiskNode> node(std::string_view target) const;
  // The chain from this node to `target`, or to the deepest folder on its way.
  std::vector<DiskNode> breadcrumbPath(std::string_view target) const;
  // The tree without the removed paths; each folder's totals drop by exactly
  // what was removed beneath it. Nothing when this node itself is removed.
  // Only the folders above removed nodes are made anew; every other subtree
  // is shared with this tree, which stays as it was.
  std::optional<DiskNode> removingPaths(const std::unordered_set<std::string>& removed) const;
  // The reverse: the tree with `nodes` put in, each under the folder of this
  // tree at its parent's path, whose totals, and those of every folder above
  // it, grow by exactly the node's. A node is left out when the tree holds
  // its path already, holds no folder at its parent's path, holds that
  // folder summarised (no children, yet files: measured whole, nothing below
  // it was ever a node to remove), or when it lies below another node
  // given. Only the folders on the way are made anew; every other subtree,
  // and each node put in, is shared with the tree it comes from.
  DiskNode insertingNodes(std::span<const DiskNode> nodes) const;

  // Visits this node and every node below it, depth first with children in
  // order, without a recursion or an allocation per node. `visit` sees a
  // handle that the walk reuses (copy it to keep it) and returns whether to
  // go below a folder.
  void walk(const std::function<bool(const DiskNode&)>& visit) const;

  // True when this folder and `other` read the same stored children: one of
  // the two trees took the folder's contents over from the other unchanged.
  bool sharesChildrenWith(const DiskNode& other) const {
    return childCount() > 0 && record_->children == other.record_->children;
  }
  // The tree's arenas, shared ones included, and the stored record this
  // handle reads (the same record for every handle of the same stored node).
  const std::shared_ptr<const DiskTreeStorage>& storage() const { return storage_; }
  const DiskNodeRecord& record() const { return *record_; }

  // The order of every child list: effective size, then logical size
  // descending, then name in the user's order of names.
  static bool sortDescending(const DiskNode& left, const DiskNode& right);
  // Sorts stably by sortDescending.
  static void sortChildren(std::vector<DiskNode>& nodes);

  friend bool operator==(const DiskNode& left, const DiskNode& right);

 private:
  friend class DiskNodeChildren;

  std::shared_ptr<const DiskTreeStorage> storage_;
  const DiskNodeRecord* record_ = nullptr;
  std::string path_;
};

// The children of one folder, in order, as a random-access range of
// DiskNode values made on access. Holds the tree alive on its own.
class DiskNodeChildren {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = DiskNode;
    using difference_type = std::ptrdiff_t;
    using reference = DiskNode;
    using pointer = void;

    iterator() = default;
    iterator(const DiskNodeChildren* range, size_t index) : range_(range), index_(index) {}
    DiskNode operator*() const { return (*range_)[index_]; }
    DiskNode operator[](difference_type offset) const { return (*range_)[shifted(offset)]; }
    iterator& operator++() { ++index_; return *this; }
    iterator operator++(int) { iterator before = *this; ++index_; return before; }
    iterator& operator--() { --index_; return *this; }
    iterator operator--(int) { iterator before = *this; --index_; return before; }
    iterator& operator+=(difference_type offset) { index_ = shifted(offset); return *this; }
    iterator& operator-=(difference_type offset) { index_ = shifted(-offset); return *this; }
    friend iterator operator+(iterator at, difference_type offset) { return at += offset; }
    friend iterator operator+(difference_type offset, iterator at) { return at += offset; }
    friend iterator operator-(iterator at, difference_type offset) { return at -= offset; }
    friend difference_type operator-(const iterator& left, const iterator& right) {
      return static_cast<difference_type>(left.index_) - static_cast<difference_type>(right.index_);
    }
    friend bool operator==(const iterator& left, const iterator& right) { return left.index_ == right.index_; }
    friend auto operator<=>(const iterator& left, const iterator& right) { return left.index_ <=> right.index_; }

   private:
    size_t shifted(difference_type offset) const {
      return static_cast<size_t>(static_cast<difference_type>(index_) + offset);
    }
    const DiskNodeChildren* range_ = nullptr;
    size_t index_ = 0;
  };
  using const_iterator = iterator;
  using reverse_iterator = std::reverse_iterator<iterator>;

  explicit DiskNodeChildren(const DiskNode& folder)
      : storage_(folder.storage_), records_(folder.record_->children), count_(folder.record_->childCount()),
        folderPath_(folder.path_) {}

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  DiskNode operator[](size_t index) const;
  DiskNode front() const { return (*this)[0]; }
  DiskNode back() const { return (*this)[count_ - 1]; }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count_}; }
  reverse_iterator rbegin() const { return reverse_iterator(end()); }
  reverse_iterator rend() const { return reverse_iterator(begin()); }
  // The children as values, for callers that keep or reorder them.
  std::vector<DiskNode> toVector() const { return {begin(), end()}; }

 private:
  std::shared_ptr<const DiskTreeStorage> storage_;
  const DiskNodeRecord* records_ = nullptr;
  size_t count_ = 0;
  std::string folderPath_;
};

inline DiskNodeChildren DiskNode::children() const { return DiskNodeChildren(*this); }

// DiskNode::sortDescending over stored records.
bool recordSortsBefore(const DiskNodeRecord& left, const DiskNodeRecord& right);
// Sorts stably by recordSortsBefore. Names are compared only among records
// of equal sizes, and through sort keys made once per name where many tie
// (a folder of empty files).
void sortRecords(std::span<DiskNodeRecord> records);

// True when `target` lies strictly below the folder at `folderPath`.
bool liesStrictlyUnder(std::string_view target, std::string_view folderPath);

}  // namespace sorvik

template <>
struct std::hash<sorvik::DiskNode> {
  size_t operator()(const sorvik::DiskNode& node) const noexcept;
};
