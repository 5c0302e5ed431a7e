#pragma once
// One node of the duplicate folder tree: a folder with the totals of the
// copies beneath it (copies, their bytes, distinct groups), or one copy of a
// duplicate file with its group's hash and its sibling copies. Nodes are
// immutable and share their children, so a row or a filtered tree can hold
// a subtree without copying it; equality compares whole subtrees.
//
// A tree of a large scan holds hundreds of thousands of copies, so a copy
// made from a group stores only one reference to its group's shared record
// and its place in it: its path, name, id, hash, siblings, date and counts
// are read from the record on access, and the group's files are held once
// for all its copies.

#include "SorvikCore/Duplicates/DuplicateSiblingURLs.h"
#include "SorvikCore/Models/DuplicateGroup.h"
#include "VornKit/Utilities/Date.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvik {

using vorn::Date;

struct DuplicateTreeNode;
using DuplicateTreeNodeRef = std::shared_ptr<const DuplicateTreeNode>;

// What the copies of one group read, held once for all of them: the group's
// hash and size, its files as listed, the date of each and the standardised
// path of each (kept only where one differs from its listing). The files
// and dates are the group's own stored lists; the hash is kept as its 32
// bytes when it is a SHA-256 in lower-case hex, as the finder gives it, so
// that its text is held once, by the group.
struct DuplicateGroupCopies {
  // `standardized`: the standardised form of each of `group.files`, in
  // order, or nothing when every file is listed standardised.
  DuplicateGroupCopies(const DuplicateGroup& group, std::vector<std::string> standardized);

  // What only a group whose files are listed in other spellings needs (a
  // finder lists them standardised, each path once), or whose hash is no
  // SHA-256 in hex: held apart, so that the record of every other group
  // (tens of thousands on a large home) carries one empty reference for all.
  struct Spellings {
    std::vector<std::string> standardized;  // of each file; empty when every file is listed standardised
    // Of each file: the first file at its standardised path; empty when no
    // two files share one (each file is its own first).
    std::vector<uint32_t> firstAtSamePath;
    std::optional<std::string> hashText;  // the hash when it is kept as text
  };

  int64_t fileSize = 0;
  CompactPathList files;  // as listed; the copies' sibling lists read it
  // What removing each copy alone frees: one figure for all, or the group's
  // own list of each copy's (DuplicateGroup::freedBytes).
  int64_t freedBytesEach = 0;
  std::shared_ptr<const std::vector<int64_t>> copyFreedBytes;
  // Of each file: its date; the group's own list, nothing when none is known.
  std::shared_ptr<const std::vector<std::optional<Date>>> dates;
  std::unique_ptr<const Spellings> spellings;  // nothing when none of its fields holds anything
  std::array<uint8_t, 32> digest{};  // the hash's bytes, when it is kept so
  bool hashIsDigest = false;

  size_t fileCount() const { return files.size(); }
  std::string hash() const;
  // An order of the records in which those of one hash come together, and
  // whether two records have one hash: read without making the texts.
  bool hashPrecedes(const DuplicateGroupCopies& other) const;
  bool hasSameHash(const DuplicateGroupCopies& other) const;

  std::string pathOf(uint32_t fileIndex) const {
    return spellings && !spellings->standardized.empty() ? spellings->standardized[fileIndex] : files[fileIndex];
  }
  // The same into `buffer`, whose room is reused.
  const std::string& readPath(uint32_t fileIndex, std::string& buffer) const;
  // The last component of the path, read in place where it can be (else
  // made in `buffer`).
  std::string_view lastComponentOf(uint32_t fileIndex, std::string& buffer) const;
  int64_t freedBytesOf(uint32_t fileIndex) const {
    return copyFreedBytes && fileIndex < copyFreedBytes->size() ? (*copyFreedBytes)[fileIndex] : freedBytesEach;
  }
  std::optional<Date> dateOf(uint32_t fileIndex) const {
    return dates && fileIndex < dates->size() ? (*dates)[fileIndex] : std::nullopt;
  }
  // The group's other files for the file at `fileIndex`: every entry at
  // another standardised path, as listed.
  DuplicateSiblingURLs siblingsOf(uint32_t fileIndex) const;
};

struct DuplicateTreeNode {
  // Every value given: a folder, or a copy made on its own. Without an
  // `id`, a folder gets "dir:" + path and a copy "file:" + path.
  DuplicateTreeNode(std::optional<std::string> id, std::string name, std::string path, bool isDirectory,
                    int64_t duplicateFileCount, int64_t totalBytes, int64_t uniqueGroupCount,
                    std::vector<DuplicateTreeNodeRef> children, std::optional<std::string> fileURL,
                    std::optional<std::string> hash, int64_t groupCopyCount, DuplicateSiblingURLs siblingURLs,
                    std::optional<Date> modificationDate);
  // The copy at `fileIndex` of a group's shared record (one copy, what
  // removing it frees, one group; id "file:" + its standardised path).
  DuplicateTreeNode(std::shared_ptr<const DuplicateGroupCopies> group, uint32_t fileIndex);

  bool isDirectory() const { return kind_ == Kind::folder || (own() != nullptr && own()->isDirectory); }
  int64_t duplicateFileCount() const {  // copies beneath (1 for a copy)
    return kind_ == Kind::folder ? folder().duplicateFileCount : own() ? own()->duplicateFileCount : 1;
  }
  // What removing each of them alone frees, summed, the copy that will be
  // kept included: a copy's blocks, nothing for a name of a file that keeps
  // another (DuplicateGroup::freedBytes).
  int64_t totalBytes() const {
    return kind_ == Kind::folder ? folder().totalBytes : own() ? own()->totalBytes : group().freedBytesOf(fileIndex_);
  }
  // A copy's length (its group's content); 0 for a folder.
  int64_t contentLength() const { return kind_ == Kind::group ? group().fileSize : 0; }
  // Distinct group hashes beneath (1 for a copy).
  int64_t uniqueGroupCount() const {
    return kind_ == Kind::folder ? folder().uniqueGroupCount : own() ? own()->uniqueGroupCount : 1;
  }
  // Folders first, then by bytes and name; empty for a copy.
  const std::vector<DuplicateTreeNodeRef>& children() const {
    return kind_ == Kind::folder ? folder().children : own() ? own()->children : noChildren();
  }
  // Copies only: files in the group, this one included.
  int64_t groupCopyCount() const {
    return kind_ == Kind::folder ? 0 : own() ? own()->groupCopyCount : static_cast<int64_t>(group().fileCount());
  }

  std::string id() const;
  // The same into `buffer`, whose room is reused (a folder's own id or a
  // copy's given id is read where it is): for a reader of many, as the
  // flattening of a tree's rows.
  const std::string& id(std::string& buffer) const;
  std::string name() const;
  // A copy's path is made as it is read.
  std::string path() const;
  // The last component of the path, read in place where it can be (else
  // made in `buffer`): for a reader of many, as a sort of a folder's children.
  std::string_view lastPathComponent(std::string& buffer) const;
  // Copies only: the standardised path the copy is read from; nothing for a folder.
  std::optional<std::string> fileURL() const;
  // Copies only: the group's content hash.
  std::optional<std::string> hash() const;
  // Copies only: the group's other files, as listed.
  DuplicateSiblingURLs siblingURLs() const;
  std::optional<Date> modificationDate() const;  // copies only

  // This folder's id and those of every folder beneath; empty for a copy.
  std::unordered_set<std::string> allDirectoryIDs() const;

  // This node reduced to what matches `query` (trimmed, compared in lower
  // case), or nothing. A folder matches by its name and then stays whole; a
  // copy by its name, its path or its hash. A folder kept for some of its
  // children counts only their copies and bytes but keeps its group count.
  // An empty query keeps everything. Matching subtrees are shared, not copied.
  DuplicateTreeNodeRef filtered(std::string_view query) const;

  // Whether `other` is this very node (a copy of it shares its values):
  // the same subtree, told without comparing it.
  bool isSameNode(const DuplicateTreeNode& other) const {
    return values_ == other.values_ && fileIndex_ == other.fileIndex_ && kind_ == other.kind_;
  }

  friend bool operator==(const DuplicateTreeNode& left, const DuplicateTreeNode& right);

 private:
  // A lone copy's values, or a folder's that FolderValues cannot hold, as
  // given. A copy of a group has none: it reads its group's record, and
  // holds only its reference and its place in the group.
  struct OwnValues {
    bool isDirectory = false;
    int64_t duplicateFileCount = 0;
    int64_t totalBytes = 0;
    int64_t uniqueGroupCount = 0;
    std::vector<DuplicateTreeNodeRef> children;
    int64_t groupCopyCount = 0;
    std::optional<std::string> id;
    std::string name;
    std::string path;
    std::optional<std::string> fileURL;
    std::optional<std::string> hash;
    DuplicateSiblingURLs siblingURLs;
    std::optional<Date> modificationDate;
  };

  // A folder as the builder makes it (named by its path's last component,
  // its id "dir:" + path, nothing of a copy's): only what a folder needs, as
  // a large scan's tree holds tens of thousands of them.
  struct FolderValues {
    int64_t duplicateFileCount = 0;
    int64_t totalBytes = 0;
    int64_t uniqueGroupCount = 0;
    std::vector<DuplicateTreeNodeRef> children;
    std::string path;
  };
  enum class Kind : uint8_t {
    own,     // OwnValues: a lone copy, or a folder with values of its own
    folder,  // FolderValues
    group,   // a copy of a group: DuplicateGroupCopies
  };

  static const std::vector<DuplicateTreeNodeRef>& noChildren();

  // A lone copy's or an unusual folder's values; nothing for the others.
  const OwnValues* own() const { return kind_ == Kind::own ? static_cast<const OwnValues*>(values_.get()) : nullptr; }
  const FolderValues& folder() const { return *static_cast<const FolderValues*>(values_.get()); }
  // A copy of a group: the group's record.
  const DuplicateGroupCopies& group() const { return *static_cast<const DuplicateGroupCopies*>(values_.get()); }

  // One reference for every kind, told apart by `kind_`.
  std::shared_ptr<const void> values_;
  uint32_t fileIndex_ = 0;  // into the group's files
  Kind kind_ = Kind::own;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::DuplicateTreeNode> {
  size_t operator()(const sorvik::DuplicateTreeNode& node) const noexcept;
};
