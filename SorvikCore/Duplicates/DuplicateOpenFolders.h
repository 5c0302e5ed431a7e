#pragma once
// The folders of the duplicate tree shown open, by id ("dir:" + path): a
// set of ids, or every folder of one tree (Expand All) with those closed
// since and those opened beyond it. Opened whole, the tree of a large scan
// has tens of thousands of folders: the set holds the tree (shared, as the
// rows do), not a text of each folder's id. Either way it answers as the
// set of ids would, and follows a newer tree of the same root (copies gone
// or come) without changing which ids it holds. Not thread-safe; a value.

#include "SorvikCore/Duplicates/DuplicateTreeNode.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_set>

namespace sorvik {

class DuplicateOpenFolders {
 public:
  DuplicateOpenFolders() = default;
  // The folders of these ids (a set of ids reads as its folders).
  DuplicateOpenFolders(std::unordered_set<std::string> ids) : listed_(std::move(ids)) {}
  DuplicateOpenFolders(std::initializer_list<std::string> ids) : listed_(ids) {}
  // Every folder of `tree`, the tree's own root included.
  static DuplicateOpenFolders everyFolderOf(const DuplicateTreeNode& tree);

  bool contains(const std::string& id) const;
  // Whether `folder`, a folder of `tree`, is open: for a reader of every
  // folder of a tree (its rows made), which reads no id at all while every
  // folder of that same tree is open. `buffer` is reused for the ids.
  bool isOpen(const DuplicateTreeNode& folder, const DuplicateTreeNode& tree, std::string& buffer) const;
  void insert(const std::string& id);
  void erase(const std::string& id);
  // The same ids, held for `tree`, a newer tree of the same root: every
  // folder of it opened whole stays open but those that were not in the
  // tree opened whole (they come closed, as a set of that tree's ids would
  // leave them); an id of a folder no longer there stays as it was.
  void follow(const DuplicateTreeNode& tree);
  // Whether nothing is to follow for `tree`: no tree is opened whole, or
  // that tree is `tree`.
  bool isHeldFor(const DuplicateTreeNode& tree) const { return !whole_ || whole_->isSameNode(tree); }

  // Every id, made.
  std::unordered_set<std::string> ids() const;
  size_t size() const;
  bool empty() const { return size() == 0; }

  friend bool operator==(const DuplicateOpenFolders& left, const DuplicateOpenFolders& right) {
    return left.ids() == right.ids();
  }

 private:
  // Whether `id` names a folder of the tree opened whole.
  bool isFolderOfWhole(const std::string& id) const;

  // The tree opened whole, when it is; of its folders, those closed since.
  // Besides them, the open ids of no folder of that tree (all of them while
  // no tree is opened whole).
  std::optional<DuplicateTreeNode> whole_;
  std::unordered_set<std::string> closed_;
  std::unordered_set<std::string> listed_;
};

}  // namespace sorvik
