/*
 * Builds and reads lists of paths stored as numbered folders in a table plus a block of 32-bit
 * words. A folder builder gives each distinct folder a number; a list builder then writes folder
 * numbers, name ends and name bytes into the block and hands it over when finished. Readers find
 * the pieces by counting from the block's path count, so a finished block must have no spare room
 * between its parts. Comparing and hashing go by the pieces, as folder numbers may differ between
 * tables.
 */
#include "SorvikCore/Models/CompactPathList.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <unordered_map>

namespace sorvik {

// The folders added so far: each one's bytes kept where they do not move,
// so that the lookup can key on views of them.
struct PathFolderTable::Builder::Index {
  // A deque leaves its elements in place when it grows at the end. In a vector a short string's
  // bytes would move with the string object, and the keys below would dangle.
  std::deque<std::string> folders;
  std::unordered_map<std::string_view, uint32_t> numbers;
};

PathFolderTable::Builder::Builder() : index_(std::make_unique<Index>()) {}
PathFolderTable::Builder::~Builder() = default;
PathFolderTable::Builder::Builder(Builder&&) noexcept = default;
PathFolderTable::Builder& PathFolderTable::Builder::operator=(Builder&&) noexcept = default;

uint32_t PathFolderTable::Builder::add(std::string_view folder) {
  if (const auto found = index_->numbers.find(folder); found != index_->numbers.end()) {
    return found->second;
  }
  // noFolder is reserved for paths without a slash, so the highest number given out is one below
  // it.
  if (index_->folders.size() >= CompactPathList::noFolder) {
    throw std::length_error("too many folders for one table");
  }
  const auto number = static_cast<uint32_t>(index_->folders.size());
  const std::string& kept = index_->folders.emplace_back(folder);
  index_->numbers.emplace(kept, number);
  return number;
}

std::shared_ptr<const PathFolderTable> PathFolderTable::Builder::finish() {
  auto table = std::make_shared<PathFolderTable>();
  size_t bytes = 0;
  for (const std::string& folder : index_->folders) {
    bytes += folder.size();
  }
  if (bytes > UINT32_MAX) {
    throw std::length_error("too many folder bytes for one table");
  }
  table->text_.reserve(bytes);
  table->ends_.reserve(index_->folders.size());
  for (const std::string& folder : index_->folders) {
    table->text_ += folder;
    // For "ab" and "cde" the text is "abcde" and the ends are 2 and 5, so folder 1 is bytes 2 up
    // to 5.
    table->ends_.push_back(static_cast<uint32_t>(table->text_.size()));
  }
  index_ = std::make_unique<Index>();
  return table;
}

CompactPathList::Builder::Builder(std::shared_ptr<const PathFolderTable> folders, size_t paths, size_t nameBytes)
    : table_(std::move(folders)) {
  reserve(paths, nameBytes);
}

namespace {

// The 32-bit words of a block laid out for `paths` paths and `nameBytes`
// bytes of names.
size_t blockWords(size_t paths, size_t nameBytes) {
  return 2 * paths + (nameBytes + sizeof(uint32_t) - 1) / sizeof(uint32_t);
}

}  // namespace

void CompactPathList::Builder::reserve(size_t paths, size_t nameBytes) {
  if (paths <= pathRoom_ && nameBytes <= nameRoom_) {
    return;
  }
  // Counts and name ends are cast to 32 bits in add and finish; as both rooms pass this check,
  // those casts lose nothing.
  if (paths > UINT32_MAX || nameBytes > UINT32_MAX) {
    throw std::length_error("too many paths for one list");
  }
  const size_t pathRoom = std::max(paths, pathRoom_);
  const size_t nameRoom = std::max(nameBytes, nameRoom_);
  auto block = std::make_unique_for_overwrite<uint32_t[]>(blockWords(pathRoom, nameRoom));
  if (count_ > 0) {
    // The ends and the names start at places that depend on the path room, so the three parts are
    // copied separately. Growing from 4 to 10 paths takes the ends from word 4 to 10 and the names
    // from word 8 to 20.
    std::copy_n(block_.get(), count_, block.get());
    std::copy_n(block_.get() + pathRoom_, count_, block.get() + pathRoom);
    std::memcpy(block.get() + 2 * pathRoom, block_.get() + 2 * pathRoom_, nameBytes_);
  }
  block_ = std::move(block);
  pathRoom_ = pathRoom;
  nameRoom_ = nameRoom;
}

void CompactPathList::Builder::add(uint32_t folder, std::string_view name) {
  if (count_ == pathRoom_ || nameBytes_ + name.size() > nameRoom_) {
    // Grown by half again: a list whose size was not given.
    reserve(std::max<size_t>(count_ + 1, pathRoom_ + pathRoom_ / 2 + 4),
            std::max(nameBytes_ + name.size(), nameRoom_ + nameRoom_ / 2 + 64));
  }
  block_[count_] = folder;
  // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
  if (!name.empty()) {
    std::memcpy(reinterpret_cast<char*>(block_.get() + 2 * pathRoom_) + nameBytes_, name.data(), name.size());
  }
  nameBytes_ += name.size();
  block_[pathRoom_ + count_] = static_cast<uint32_t>(nameBytes_);
  ++count_;
}

CompactPathList CompactPathList::Builder::finish() {
  CompactPathList list;
  if (count_ == 0) {
    return list;
  }
  // Room left over for paths: the name ends and the names move down, in
  // place, to where a block of this many paths has them.
  if (count_ < pathRoom_) {
    // The ends go first, as the names may land on their old place. With 3 paths in room for 4, the
    // ends move from word 4 to 3 and the names from word 8 to 6, where the last end was.
    std::memmove(block_.get() + count_, block_.get() + pathRoom_, count_ * sizeof(uint32_t));
    std::memmove(block_.get() + 2 * count_, block_.get() + 2 * pathRoom_, nameBytes_);
  }
  auto storage = std::make_shared<Storage>();
  // The table leaves with the list, so a builder that has finished a list with paths is not for
  // another one.
  storage->folders = std::move(table_);
  storage->count = static_cast<uint32_t>(count_);
  storage->nameBytes = static_cast<uint32_t>(nameBytes_);
  storage->block = std::move(block_);
  list.count_ = storage->count;
  list.storage_ = std::move(storage);
  pathRoom_ = nameRoom_ = count_ = nameBytes_ = 0;
  return list;
}

namespace {

template <typename Paths>
CompactPathList listOf(const Paths& paths) {
  PathFolderTable::Builder folders;
  std::vector<uint32_t> numbers;
  numbers.reserve(paths.size());
  size_t nameBytes = 0;
  for (const std::string_view path : paths) {
    const size_t end = CompactPathList::folderEnd(path);
    // "/x" has an empty folder, which gets a number like any other text; a path with no slash at
    // all gets noFolder. So "/a/x", "/a/y" and "z" give 0, 0 and noFolder.
    numbers.push_back(end == std::string_view::npos ? CompactPathList::noFolder : folders.add(path.substr(0, end)));
    nameBytes += CompactPathList::nameIn(path).size();
  }
  CompactPathList::Builder list(folders.finish(), paths.size(), nameBytes);
  size_t index = 0;
  for (const std::string_view path : paths) {
    list.add(numbers[index++], CompactPathList::nameIn(path));
  }
  return list.finish();
}

}  // namespace

CompactPathList::CompactPathList(const std::vector<std::string>& paths) : CompactPathList(listOf(paths)) {}

CompactPathList::CompactPathList(std::initializer_list<const char*> paths) {
  std::vector<std::string_view> views(paths.begin(), paths.end());
  *this = listOf(views);
}

std::string_view CompactPathList::folderOf(size_t index) const {
  const uint32_t folder = folderNumber(index);
  return folder == noFolder ? std::string_view() : (*storage_->folders)[folder];
}

std::string_view CompactPathList::nameOf(size_t index) const {
  const uint32_t* ends = storage_->block.get() + storage_->count;
  const size_t at = stored(index);
  // The place is counted in the whole block, so a slice's first name begins where the path before
  // the slice ends. With ends 2, 5, 6 and a slice from path 1, its first name is bytes 2 up to 5.
  const uint32_t begin = at == 0 ? 0 : ends[at - 1];
  return std::string_view(names() + begin, ends[at] - begin);
}

const std::string& CompactPathList::readPath(size_t index, std::string& buffer) const {
  buffer.clear();
  if (hasFolder(index)) {
    buffer += folderOf(index);
    buffer += '/';
  }
  buffer += nameOf(index);
  return buffer;
}

std::string CompactPathList::operator[](size_t index) const {
  std::string path;
  const std::string_view name = nameOf(index);
  if (!hasFolder(index)) {
    path.assign(name);
    return path;
  }
  const std::string_view folder = folderOf(index);
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  path += '/';
  path += name;
  return path;
}

bool CompactPathList::isPath(size_t index, std::string_view path) const {
  const std::string_view name = nameOf(index);
  if (!hasFolder(index)) {
    return path == name;
  }
  const std::string_view folder = folderOf(index);
  // The length comes first: it keeps the index of the slash in range, and makes folder, slash and
  // name cover the whole path with no gap or overlap.
  return path.size() == folder.size() + 1 + name.size() && path.starts_with(folder) && path[folder.size()] == '/' &&
         path.ends_with(name);
}

CompactPathList CompactPathList::slice(size_t first, size_t count) const {
  // Checked by subtraction, as first + count could wrap round; the first test keeps size() - first
  // from doing so.
  if (first > size() || count > size() - first) {
    throw std::out_of_range("a slice beyond the list");
  }
  CompactPathList part;
  if (count > 0) {
    part.storage_ = storage_;
    // Counted from this list's own start, so a slice from 2 of a slice from 10 begins at path 12.
    part.first_ = static_cast<uint32_t>(first_ + first);
    part.count_ = static_cast<uint32_t>(count);
  }
  return part;
}

CompactPathList CompactPathList::without(std::span<const char> goes) const {
  if (std::none_of(goes.begin(), goes.end(), [](char mark) { return mark != 0; })) {
    return *this;
  }
  // Counted first so that the block is allocated once. Where `goes` is shorter than the list, the
  // paths past its end stay.
  size_t kept = 0;
  size_t nameBytes = 0;
  for (size_t index = 0; index < size(); ++index) {
    if (index >= goes.size() || goes[index] == 0) {
      ++kept;
      nameBytes += nameOf(index).size();
    }
  }
  Builder list(storage_->folders, kept, nameBytes);
  for (size_t index = 0; index < size(); ++index) {
    if (index >= goes.size() || goes[index] == 0) {
      list.add(folderNumber(index), nameOf(index));
    }
  }
  return list.finish();
}

const std::shared_ptr<const PathFolderTable>& CompactPathList::folders() const {
  static const std::shared_ptr<const PathFolderTable> none;
  return storage_ ? storage_->folders : none;
}

bool operator==(const CompactPathList& left, const CompactPathList& right) {
  if (left.sharesStorageWith(right)) {
    return true;
  }
  if (left.size() != right.size()) {
    return false;
  }
  // The split is the path's own (its last "/"): equal paths have equal pieces.
  for (size_t index = 0; index < left.size(); ++index) {
    // Folder numbers are not compared, as two tables may number the same folder differently.
    // hasFolder is, since "x" and "/x" have equal pieces.
    if (left.hasFolder(index) != right.hasFolder(index) || left.nameOf(index) != right.nameOf(index) ||
        left.folderOf(index) != right.folderOf(index)) {
      return false;
    }
  }
  return true;
}

bool operator==(const CompactPathList& left, const std::vector<std::string>& right) {
  if (left.size() != right.size()) {
    return false;
  }
  for (size_t index = 0; index < left.size(); ++index) {
    if (!left.isPath(index, right[index])) {
      return false;
    }
  }
  return true;
}

}  // namespace sorvik

size_t std::hash<sorvik::CompactPathList>::operator()(const sorvik::CompactPathList& list) const noexcept {
  // As a list of the paths: its count, then each path's pieces.
  size_t seed = list.size();
  const auto mix = [&seed](size_t hash) { seed ^= hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  for (size_t index = 0; index < list.size(); ++index) {
    mix(list.hasFolder(index) ? 1 : 0);
    // The folder's text and not its number: equal lists over different tables must hash alike.
    mix(std::hash<std::string_view>{}(list.folderOf(index)));
    mix(std::hash<std::string_view>{}(list.nameOf(index)));
  }
  return seed;
}
