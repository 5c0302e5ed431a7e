#include "SorvikCore/Duplicates/DuplicateOpenFolders.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvik {
namespace {

constexpr std::string_view folderPrefix = "dir:";

// Every folder of `tree`, itself included.
template <typename Visit>
void forEachFolder(const DuplicateTreeNode& tree, Visit&& visit) {
  if (!tree.isDirectory()) {
    return;
  }
  std::vector<const DuplicateTreeNode*> pending{&tree};
  while (!pending.empty()) {
    const DuplicateTreeNode* folder = pending.back();
    pending.pop_back();
    visit(*folder);
    for (const DuplicateTreeNodeRef& child : folder->children()) {
      if (child->isDirectory()) {
        pending.push_back(child.get());
      }
    }
  }
}

// Whether the folder of `tree` whose id is `id` is there: down from the
// root, through the folder whose path leads to it at each level.
bool hasFolder(const DuplicateTreeNode& tree, std::string_view id) {
  if (!tree.isDirectory() || !id.starts_with(folderPrefix)) {
    return false;
  }
  std::string buffer;
  const DuplicateTreeNode* folder = &tree;
  while (true) {
    const std::string_view at = folder->id(buffer);
    if (at == id) {
      return true;
    }
    // A folder holds only what lies under its path.
    if (!id.starts_with(at) || (!at.ends_with('/') && id[at.size()] != '/')) {
      return false;
    }
    const DuplicateTreeNode* next = nullptr;
    for (const DuplicateTreeNodeRef& child : folder->children()) {
      if (!child->isDirectory()) {
        continue;
      }
      const std::string_view path = child->id(buffer);
      if (id.starts_with(path) && (id.size() == path.size() || id[path.size()] == '/' || path.ends_with('/'))) {
        next = child.get();
        break;
      }
    }
    if (next == nullptr) {
      return false;
    }
    folder = next;
  }
}

}  // namespace

DuplicateOpenFolders DuplicateOpenFolders::everyFolderOf(const DuplicateTreeNode& tree) {
  DuplicateOpenFolders open;
  if (tree.isDirectory()) {
    open.whole_ = tree;
  }
  return open;
}

bool DuplicateOpenFolders::isFolderOfWhole(const std::string& id) const { return whole_ && hasFolder(*whole_, id); }

bool DuplicateOpenFolders::contains(const std::string& id) const {
  return listed_.contains(id) || (whole_ && !closed_.contains(id) && isFolderOfWhole(id));
}

bool DuplicateOpenFolders::isOpen(const DuplicateTreeNode& folder, const DuplicateTreeNode& tree,
                                  std::string& buffer) const {
  if (whole_ && whole_->isSameNode(tree)) {
    // A folder of the tree opened whole: open unless closed since (no id
    // listed besides is one of its folders).
    return closed_.empty() || !closed_.contains(folder.id(buffer));
  }
  if (!whole_ && listed_.empty()) {
    return false;
  }
  return contains(folder.id(buffer));
}

void DuplicateOpenFolders::insert(const std::string& id) {
  if (whole_ && (closed_.erase(id) > 0 || isFolderOfWhole(id))) {
    return;
  }
  listed_.insert(id);
}

void DuplicateOpenFolders::erase(const std::string& id) {
  if (listed_.erase(id) > 0) {
    return;
  }
  if (isFolderOfWhole(id)) {
    closed_.insert(id);
  }
}

void DuplicateOpenFolders::follow(const DuplicateTreeNode& tree) {
  if (!whole_ || whole_->isSameNode(tree)) {
    return;
  }
  // A folder that comes with the newer tree was no folder of the tree
  // opened whole: closed, unless its id was opened besides. One that went
  // keeps its id as it was: open (listed) unless it had been closed.
  const auto came = [this](const DuplicateTreeNode& root) {
    forEachFolder(root, [this](const DuplicateTreeNode& folder) {
      std::string id = folder.id();
      if (listed_.erase(id) == 0) {
        closed_.insert(std::move(id));
      }
    });
  };
  const auto went = [this](const DuplicateTreeNode& root) {
    forEachFolder(root, [this](const DuplicateTreeNode& folder) {
      std::string id = folder.id();
      if (closed_.erase(id) == 0) {
        listed_.insert(std::move(id));
      }
    });
  };
  // Both trees side by side, folder by folder of one path; a subtree they
  // share is the same on both sides and not looked into.
  const auto compare = [&](auto& self, const DuplicateTreeNode& before, const DuplicateTreeNode& now) -> void {
    if (before.isSameNode(now)) {
      return;
    }
    std::unordered_map<std::string, const DuplicateTreeNode*> beforeFolders;
    for (const DuplicateTreeNodeRef& child : before.children()) {
      if (child->isDirectory()) {
        beforeFolders.emplace(child->id(), child.get());
      }
    }
    for (const DuplicateTreeNodeRef& child : now.children()) {
      if (!child->isDirectory()) {
        continue;
      }
      if (const auto found = beforeFolders.find(child->id()); found != beforeFolders.end()) {
        self(self, *found->second, *child);
        beforeFolders.erase(found);
      } else {
        came(*child);
      }
    }
    for (const auto& [id, folder] : beforeFolders) {
      went(*folder);
    }
  };
  if (tree.isDirectory() && tree.id() == whole_->id()) {
    compare(compare, *whole_, tree);
  } else {
    went(*whole_);
    came(tree);
  }
  if (tree.isDirectory()) {
    whole_ = tree;
  } else {
    whole_.reset();
  }
}

std::unordered_set<std::string> DuplicateOpenFolders::ids() const {
  std::unordered_set<std::string> all = listed_;
  if (whole_) {
    forEachFolder(*whole_, [&](const DuplicateTreeNode& folder) {
      if (std::string id = folder.id(); !closed_.contains(id)) {
        all.insert(std::move(id));
      }
    });
  }
  return all;
}

size_t DuplicateOpenFolders::size() const {
  size_t folders = 0;
  if (whole_) {
    forEachFolder(*whole_, [&](const DuplicateTreeNode&) { ++folders; });
  }
  return listed_.size() + folders - closed_.size();
}

}  // namespace sorvik
