/*
 * Holds the values of duplicate tree nodes and answers questions about them without each copy
 * carrying its own strings. A group's record is built first, then nodes refer to it by file index;
 * folders keep their own totals, children and path. Each accessor branches on the storage kind and
 * then reads or rebuilds the value asked for. Filtering, equality and hashing use those accessors,
 * so they work on values and not on how a node is stored. Nothing changes after construction,
 * which is what lets filtered trees share subtrees.
 */
#include "SorvikCore/Duplicates/DuplicateTreeNode.h"

#include "SorvikCore/Duplicates/HashDigest.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>

namespace sorvik {
namespace {

// Only `text` is lowered here, so the query must come in already lowered: "Report.PDF" is found by
// "pdf", but nothing is found by "PDF".
bool contains(std::string_view text, std::string_view loweredQuery) {
  return vorn::unicode::lowercased(text).find(loweredQuery) != std::string::npos;
}

// `node` filtered by a query that is already trimmed, lower-cased and not empty.
DuplicateTreeNodeRef filteredByPreparedQuery(const DuplicateTreeNodeRef& node, std::string_view query) {
  if (!node->isDirectory()) {
    const std::optional<std::string> hash = node->hash();
    const bool matches =
        contains(node->name(), query) || contains(node->path(), query) || (hash && contains(*hash, query));
    return matches ? node : nullptr;
  }
  // A folder is tested by name alone, not by path; otherwise a match high in the tree would also
  // match every folder beneath it. The node is returned as it is, with its full totals.
  if (contains(node->name(), query)) {
    return node;
  }
  std::vector<DuplicateTreeNodeRef> kept;
  int64_t copies = 0;
  int64_t bytes = 0;
  for (const DuplicateTreeNodeRef& child : node->children()) {
    if (DuplicateTreeNodeRef match = filteredByPreparedQuery(child, query)) {
      copies += match->duplicateFileCount();
      bytes = saturatingAdd(bytes, match->totalBytes());
      kept.push_back(std::move(match));
    }
  }
  // A folder left with no matching child disappears, so the result has no empty branches. At the
  // top node this makes the whole result null.
  if (kept.empty()) {
    return nullptr;
  }
  // The copies and bytes are the new sums, but the group count is carried over: a folder of 5
  // copies in 3 groups with 2 matches reports 2 copies and still 3 groups.
  return std::make_shared<const DuplicateTreeNode>(node->id(), node->name(), node->path(), true, copies, bytes,
                                                   node->uniqueGroupCount(), std::move(kept), std::nullopt,
                                                   std::nullopt, 0, DuplicateSiblingURLs{}, std::nullopt);
}

}  // namespace

DuplicateGroupCopies::DuplicateGroupCopies(const DuplicateGroup& group, std::vector<std::string> standardizedPaths)
    : fileSize(group.fileSize),
      // The group's own stored lists: its copies' paths and dates are held once.
      files(group.files),
      freedBytesEach(group.freedBytesEach),
      copyFreedBytes(group.copyFreedBytes.stored()),
      dates(group.fileDates.stored()) {
  std::optional<std::string> hashText;
  // The text is kept only when it cannot be turned into bytes; hash() later picks the form by
  // `hashIsDigest`.
  if (const auto bytes = digestOfHashText(group.hash)) {
    digest = *bytes;
    hashIsDigest = true;
  } else {
    hashText = group.hash;
  }
  // An emptied list means "as listed" to every reader below. The swap with a temporary also gives
  // back the list's memory, which clear() would not.
  if (standardizedPaths.size() == files.size() && files == standardizedPaths) {
    std::vector<std::string>().swap(standardizedPaths);
  }
  // Each file's first entry at the same path, found by one sort of the
  // group's paths rather than by comparing every pair. A listed path is
  // read as its pieces (equal paths have equal pieces), not made.
  struct PathKey {
    // Kept apart from the folder text so that an entry without a folder never equals one whose
    // folder is the empty string.
    bool hasFolder = false;
    std::string_view folder;
    std::string_view name;
    auto operator<=>(const PathKey&) const = default;
  };
  // The keys are views into `files` or `standardizedPaths`, so neither may be changed or moved
  // from until the grouping below is done. A list that is not empty needs one path for each file,
  // since it is read by file index.
  std::vector<PathKey> paths(files.size());
  for (size_t index = 0; index < paths.size(); ++index) {
    paths[index] = standardizedPaths.empty() ? PathKey{files.hasFolder(index), files.folderOf(index), files.nameOf(index)}
                                             : PathKey{false, {}, standardizedPaths[index]};
  }
  std::vector<uint32_t> firstAtSamePath(paths.size());
  std::vector<uint32_t> order(paths.size());
  for (uint32_t index = 0; index < order.size(); ++index) {
    order[index] = index;
  }
  // Indexes are sorted, not paths. For the paths A, B, A the order becomes 0, 2, 1, and the runs
  // below then give the first entries 0, 1, 0.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t left, uint32_t right) { return paths[left] < paths[right]; });
  bool sharedPath = false;
  for (size_t begin = 0; begin < order.size();) {
    size_t end = begin + 1;
    while (end < order.size() && paths[order[end]] == paths[order[begin]]) {
      ++end;
    }
    for (size_t at = begin; at < end; ++at) {
      firstAtSamePath[order[at]] = order[begin];  // the stable sort keeps the earliest first
    }
    sharedPath = sharedPath || end - begin > 1;
    begin = end;
  }
  // With no shared path each file would only point at itself, so the list is dropped and
  // siblingsOf() takes its short way.
  if (!sharedPath) {
    std::vector<uint32_t>().swap(firstAtSamePath);
  }
  if (!standardizedPaths.empty() || !firstAtSamePath.empty() || hashText) {
    spellings = std::make_unique<const Spellings>(
        Spellings{std::move(standardizedPaths), std::move(firstAtSamePath), std::move(hashText)});
  }
}

std::string DuplicateGroupCopies::hash() const {
  if (!hashIsDigest) {
    return spellings && spellings->hashText ? *spellings->hashText : std::string();
  }
  return hashTextOf(digest);
}

// Records with a digest come before those with a text, and each kind is ordered within itself.
// Without the first rule a mixed list would have no consistent order to sort by.
bool DuplicateGroupCopies::hashPrecedes(const DuplicateGroupCopies& other) const {
  if (hashIsDigest != other.hashIsDigest) {
    return hashIsDigest;
  }
  return hashIsDigest ? digest < other.digest : hash() < other.hash();
}

bool DuplicateGroupCopies::hasSameHash(const DuplicateGroupCopies& other) const {
  if (hashIsDigest != other.hashIsDigest) {
    return false;
  }
  return hashIsDigest ? digest == other.digest : hash() == other.hash();
}

// The result may refer to the record or to `buffer`, so use it before the buffer is written again
// and while the record lives.
const std::string& DuplicateGroupCopies::readPath(uint32_t fileIndex, std::string& buffer) const {
  if (spellings && !spellings->standardized.empty()) {
    return spellings->standardized[fileIndex];
  }
  return files.readPath(fileIndex, buffer);
}

std::string_view DuplicateGroupCopies::lastComponentOf(uint32_t fileIndex, std::string& buffer) const {
  if (spellings && !spellings->standardized.empty()) {
    return vorn::lastPathComponent(spellings->standardized[fileIndex]);
  }
  // A path that ends in no "/" ends in its last component: the name the
  // list keeps.
  if (const std::string_view name = files.nameOf(fileIndex); !name.empty()) {
    return name;
  }
  return vorn::lastPathComponent(files.readPath(fileIndex, buffer));
}

// The indexes handed over are the entries to leave out. With first entries 0, 1, 0, file 2 leaves
// out 0 and 2, so its only sibling is file 1.
DuplicateSiblingURLs DuplicateGroupCopies::siblingsOf(uint32_t fileIndex) const {
  if (!spellings || spellings->firstAtSamePath.empty()) {
    return DuplicateSiblingURLs(files, {fileIndex});
  }
  const std::vector<uint32_t>& firstAtSamePath = spellings->firstAtSamePath;
  std::vector<uint32_t> own;
  const uint32_t first = firstAtSamePath[fileIndex];
  // The scan can start at `first`, as no earlier entry can belong to the same path.
  for (uint32_t index = first; index < firstAtSamePath.size(); ++index) {
    if (firstAtSamePath[index] == first) {
      own.push_back(index);
    }
  }
  return DuplicateSiblingURLs(files, std::move(own));
}

namespace {

// The name the builder gives a folder at `path`.
std::string_view folderNameOf(std::string_view path) {
  const std::string_view name = vorn::lastPathComponent(path);
  // A path without a last component still needs a name to show. The result may be a view into
  // `path`, which must outlive it.
  return name.empty() ? std::string_view("/") : name;
}

}  // namespace

DuplicateTreeNode::DuplicateTreeNode(std::optional<std::string> id, std::string name, std::string path,
                                     bool isDirectory, int64_t duplicateFileCount, int64_t totalBytes,
                                     int64_t uniqueGroupCount, std::vector<DuplicateTreeNodeRef> children,
                                     std::optional<std::string> fileURL, std::optional<std::string> hash,
                                     int64_t groupCopyCount, DuplicateSiblingURLs siblingURLs,
                                     std::optional<Date> modificationDate) {
  // A folder whose name, id and other values are those its path and kind
  // give keeps only its counts, children and path.
  const bool plainFolder = isDirectory && name == folderNameOf(path) && (!id || *id == "dir:" + path) &&
                           !fileURL && !hash && groupCopyCount == 0 && siblingURLs == DuplicateSiblingURLs{} &&
                           !modificationDate;
  // The test above reads the arguments before any is moved. The name and id are not stored here,
  // because name() and id() make the same ones again from the path.
  if (plainFolder) {
    values_ = std::make_shared<const FolderValues>(
        FolderValues{duplicateFileCount, totalBytes, uniqueGroupCount, std::move(children), std::move(path)});
    // `kind_` must agree with what `values_` points to, since the accessors cast by it unchecked.
    // The general form below relies on the default, Kind::own.
    kind_ = Kind::folder;
    return;
  }
  values_ = std::make_shared<const OwnValues>(OwnValues{
      isDirectory, duplicateFileCount, totalBytes, uniqueGroupCount, std::move(children), groupCopyCount,
      std::move(id), std::move(name), std::move(path), std::move(fileURL), std::move(hash), std::move(siblingURLs),
      modificationDate});
}

// A large scan's tree holds hundreds of thousands of copies of groups: each
// is one reference and its place, nothing more.
static_assert(sizeof(DuplicateTreeNode) <= sizeof(std::shared_ptr<const DuplicateGroupCopies>) + 8);

// `group` must not be null and `fileIndex` must lie within its files; neither is checked here.
DuplicateTreeNode::DuplicateTreeNode(std::shared_ptr<const DuplicateGroupCopies> group, uint32_t fileIndex)
    : values_(std::move(group)), fileIndex_(fileIndex), kind_(Kind::group) {}

// One empty vector serves all copies, so children() can return a reference that stays valid.
const std::vector<DuplicateTreeNodeRef>& DuplicateTreeNode::noChildren() {
  static const std::vector<DuplicateTreeNodeRef> none;
  return none;
}

std::string DuplicateTreeNode::id() const {
  if (kind_ == Kind::folder) {
    return "dir:" + folder().path;
  }
  if (own() && own()->id) {
    return *own()->id;
  }
  return (isDirectory() ? "dir:" : "file:") + path();
}

// Must give the same text as id() above. The reference is either the stored id or `buffer`, so a
// second call with the same buffer can overwrite the first result.
const std::string& DuplicateTreeNode::id(std::string& buffer) const {
  if (kind_ == Kind::folder) {
    buffer.assign("dir:");
    buffer += folder().path;
    return buffer;
  }
  if (const OwnValues* values = own()) {
    if (values->id) {
      return *values->id;
    }
    buffer.assign(values->isDirectory ? "dir:" : "file:");
    buffer += values->path;
    return buffer;
  }
  // The path gets a string of its own: read into `buffer`, it would be lost when "file:" is
  // assigned.
  std::string path;
  const std::string& read = group().readPath(fileIndex_, path);
  buffer.assign("file:");
  buffer += read;
  return buffer;
}

std::string DuplicateTreeNode::name() const {
  if (kind_ == Kind::folder) {
    return std::string(folderNameOf(folder().path));
  }
  if (const OwnValues* values = own()) {
    return values->name;
  }
  std::string buffer;
  // Copied into a string because the view may point into the local buffer.
  return std::string(group().lastComponentOf(fileIndex_, buffer));
}

std::string DuplicateTreeNode::path() const {
  if (kind_ == Kind::folder) {
    return folder().path;
  }
  return own() ? own()->path : group().pathOf(fileIndex_);
}

// Unlike name(), this goes by the path alone: a given name is ignored, and a path without a last
// component gives an empty view, not "/".
std::string_view DuplicateTreeNode::lastPathComponent(std::string& buffer) const {
  if (kind_ == Kind::folder) {
    return vorn::lastPathComponent(folder().path);
  }
  if (const OwnValues* values = own()) {
    return vorn::lastPathComponent(values->path);
  }
  return group().lastComponentOf(fileIndex_, buffer);
}

std::optional<std::string> DuplicateTreeNode::fileURL() const {
  if (kind_ == Kind::folder) {
    return std::nullopt;
  }
  if (const OwnValues* values = own()) {
    return values->fileURL;
  }
  return group().pathOf(fileIndex_);
}

std::optional<std::string> DuplicateTreeNode::hash() const {
  if (kind_ == Kind::folder) {
    return std::nullopt;
  }
  if (const OwnValues* values = own()) {
    return values->hash;
  }
  return group().hash();
}

DuplicateSiblingURLs DuplicateTreeNode::siblingURLs() const {
  if (kind_ == Kind::folder) {
    return {};
  }
  return own() ? own()->siblingURLs : group().siblingsOf(fileIndex_);
}

std::optional<Date> DuplicateTreeNode::modificationDate() const {
  if (kind_ == Kind::folder) {
    return std::nullopt;
  }
  if (const OwnValues* values = own()) {
    return values->modificationDate;
  }
  return group().dateOf(fileIndex_);
}

std::unordered_set<std::string> DuplicateTreeNode::allDirectoryIDs() const {
  std::unordered_set<std::string> ids;
  if (!isDirectory()) {
    return ids;
  }
  // An explicit stack keeps deep trees off the call stack. Plain pointers are enough, since this
  // node holds its whole subtree while the loop runs.
  std::vector<const DuplicateTreeNode*> pending{this};
  while (!pending.empty()) {
    const DuplicateTreeNode* folder = pending.back();
    pending.pop_back();
    ids.insert(folder->id());
    for (const DuplicateTreeNodeRef& child : folder->children()) {
      if (child->isDirectory()) {
        pending.push_back(child.get());
      }
    }
  }
  return ids;
}

DuplicateTreeNodeRef DuplicateTreeNode::filtered(std::string_view query) const {
  const std::string prepared = vorn::unicode::lowercased(vorn::unicode::trimmingWhitespace(query));
  // The top node is copied once (its children stay shared) so that the
  // result can be held like any other subtree.
  const auto self = std::make_shared<const DuplicateTreeNode>(*this);
  // Tested after trimming, so a query of spaces alone also keeps the whole tree.
  if (prepared.empty()) {
    return self;
  }
  return filteredByPreparedQuery(self, prepared);
}

// Storage kinds are not compared, so a lone copy can equal a copy of a group when all their values
// agree. Counts come first, as they settle most differences without making any strings.
bool operator==(const DuplicateTreeNode& left, const DuplicateTreeNode& right) {
  if (left.isDirectory() != right.isDirectory() || left.duplicateFileCount() != right.duplicateFileCount() ||
      left.totalBytes() != right.totalBytes() || left.uniqueGroupCount() != right.uniqueGroupCount() ||
      left.children().size() != right.children().size() || left.groupCopyCount() != right.groupCopyCount() ||
      left.path() != right.path() || left.id() != right.id() || left.name() != right.name() ||
      left.hash() != right.hash() || left.modificationDate() != right.modificationDate()) {
    return false;
  }
  if (left.fileURL() != right.fileURL() || left.siblingURLs() != right.siblingURLs()) {
    return false;
  }
  for (size_t index = 0; index < left.children().size(); ++index) {
    const DuplicateTreeNodeRef& a = left.children()[index];
    const DuplicateTreeNodeRef& b = right.children()[index];
    // Children held by the same reference are equal without descending, which makes comparing
    // trees that share subtrees cheap. Two null children are equal; one null is not.
    if (a != b && (a == nullptr || b == nullptr || !(*a == *b))) {
      return false;
    }
  }
  return true;
}

}  // namespace sorvik

size_t std::hash<sorvik::DuplicateTreeNode>::operator()(const sorvik::DuplicateTreeNode& node) const noexcept {
  sorvik::ValueHasher hasher;
  const sorvik::DuplicateSiblingURLs siblings = node.siblingURLs();
  // Only values that operator== compares may go in here, or equal nodes could hash differently;
  // this is why the storage kind is left out.
  hasher.combine(node.id(), node.name(), node.path(), node.isDirectory(), node.duplicateFileCount(), node.totalBytes(),
                 node.uniqueGroupCount(), node.children().size(),
                 node.fileURL(), node.hash(), node.groupCopyCount(),
                 siblings.size(), node.modificationDate());
  for (const auto& child : node.children()) {
    // Recurses through the whole subtree, so the cost grows with the number of nodes beneath. A
    // null child counts as 0.
    hasher.combine(child ? (*this)(*child) : size_t{0});
  }
  for (const auto& sibling : siblings) {
    hasher.combine(sibling);
  }
  return hasher.value();
}
