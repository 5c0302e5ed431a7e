#pragma once
// A list of paths kept as folder and name, read like a list of strings. The
// folders live in a table that many lists share (a duplicate search's groups
// all read one: a large home's copies lie in a few thousand folders), each
// once; a list reads, in one stored block, each path's folder number and the
// bytes of its name. Many lists may read parts of one block (`slice`): the
// groups of one search are one block, not tens of thousands of small ones
// spread between what the search freed. A path is split at its last "/" and
// read back as folder, "/" and name, byte for byte: names need not be UTF-8,
// and a path without a "/" is kept whole as its name.
//
// Copying a list costs a reference, as SharedList's does; a list never
// changes once made (a list with fewer paths is a new list that shares the
// folders). Copies may be made, read and dropped on different threads at
// once.
//
// A path is made when it is read: readers that only compare or look a path
// up read its pieces (`folderOf`, `nameOf`, `isPath`) or one buffer of
// their own (`readPath`).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// The folders of some paths, each once, in the order they were first added.
// Immutable once made.
class PathFolderTable {
 public:
  class Builder {
   public:
    Builder();
    ~Builder();
    Builder(Builder&&) noexcept;
    Builder& operator=(Builder&&) noexcept;

    // The folder's number in the table (the same for the same bytes).
    uint32_t add(std::string_view folder);
    // The table of every folder added; the builder is empty afterwards.
    std::shared_ptr<const PathFolderTable> finish();

   private:
    struct Index;
    std::unique_ptr<Index> index_;
  };

  size_t size() const { return ends_.size(); }
  std::string_view operator[](uint32_t folder) const {
    const uint32_t begin = folder == 0 ? 0 : ends_[folder - 1];
    return std::string_view(text_).substr(begin, ends_[folder] - begin);
  }

 private:
  std::string text_;            // every folder's bytes, one after another
  std::vector<uint32_t> ends_;  // where each folder ends in text_
};

class CompactPathList {
 public:
  // A path's folder number when it has no "/" at all.
  static constexpr uint32_t noFolder = UINT32_MAX;

  // Paths read as they are made: each one a new string.
  class const_iterator {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using reference = std::string;
    using pointer = void;

    const_iterator() = default;
    const_iterator(const CompactPathList* list, size_t index) : list_(list), index_(index) {}
    std::string operator*() const { return (*list_)[index_]; }
    std::string operator[](difference_type offset) const {
      return (*list_)[static_cast<size_t>(static_cast<difference_type>(index_) + offset)];
    }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    const_iterator& operator--() {
      --index_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator before = *this;
      --index_;
      return before;
    }
    const_iterator& operator+=(difference_type offset) {
      index_ = static_cast<size_t>(static_cast<difference_type>(index_) + offset);
      return *this;
    }
    const_iterator& operator-=(difference_type offset) { return *this += -offset; }
    friend const_iterator operator+(const_iterator at, difference_type offset) { return at += offset; }
    friend const_iterator operator+(difference_type offset, const_iterator at) { return at += offset; }
    friend const_iterator operator-(const_iterator at, difference_type offset) { return at -= offset; }
    friend difference_type operator-(const const_iterator& left, const const_iterator& right) {
      return static_cast<difference_type>(left.index_) - static_cast<difference_type>(right.index_);
    }
    friend bool operator==(const const_iterator& left, const const_iterator& right) {
      return left.index_ == right.index_;
    }
    friend auto operator<=>(const const_iterator& left, const const_iterator& right) {
      return left.index_ <=> right.index_;
    }
    // The place of the path this iterator reads.
    size_t index() const { return index_; }

   private:
    const CompactPathList* list_ = nullptr;
    size_t index_ = 0;
  };
  using iterator = const_iterator;
  using value_type = std::string;
  using size_type = size_t;

  // Makes a list over one table: the paths' folders numbered in it, their
  // names copied in one block (which slices of the list share). The paths
  // are written into the block itself: given what will be added, it is
  // taken once, at its size, and handed on as it is.
  class Builder {
   public:
    // `paths` and `nameBytes`: what will be added, when known.
    explicit Builder(std::shared_ptr<const PathFolderTable> folders, size_t paths = 0, size_t nameBytes = 0);
    // `folder`: a number of the table, or noFolder for a path without "/".
    void add(uint32_t folder, std::string_view name);
    size_t size() const { return count_; }
    CompactPathList finish();

   private:
    // Room for at least `paths` paths and `nameBytes` bytes of names.
    void reserve(size_t paths, size_t nameBytes);

    std::shared_ptr<const PathFolderTable> table_;
    // As a stored block, laid out for `pathRoom_` paths and `nameRoom_`
    // bytes: the folder numbers, the name ends, then the names.
    std::unique_ptr<uint32_t[]> block_;
    size_t pathRoom_ = 0;
    size_t nameRoom_ = 0;
    size_t count_ = 0;
    size_t nameBytes_ = 0;
  };

  CompactPathList() = default;
  // Lists of their own, with a table of their own.
  CompactPathList(const std::vector<std::string>& paths);  // NOLINT(google-explicit-constructor): reads like it
  CompactPathList(std::initializer_list<std::string> paths) : CompactPathList(std::vector<std::string>(paths)) {}
  CompactPathList(std::initializer_list<const char*> paths);

  // A path split as the list keeps it: where its last "/" is (npos: none).
  static size_t folderEnd(std::string_view path) { return path.rfind('/'); }
  // The piece of `path` kept as its name.
  static std::string_view nameIn(std::string_view path) {
    const size_t end = folderEnd(path);
    return end == std::string_view::npos ? path : path.substr(end + 1);
  }

  size_t size() const { return count_; }
  bool empty() const { return size() == 0; }

  std::string operator[](size_t index) const;
  std::string front() const { return (*this)[0]; }
  std::string back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  std::vector<std::string> toVector() const { return {begin(), end()}; }

  // The path at `index` into `buffer` (its room is reused): for a reader of
  // many paths that keeps none.
  const std::string& readPath(size_t index, std::string& buffer) const;
  // The pieces of the path at `index`: its folder (empty when it has no "/"
  // at all) and its name.
  bool hasFolder(size_t index) const { return folderNumber(index) != noFolder; }
  std::string_view folderOf(size_t index) const;
  std::string_view nameOf(size_t index) const;
  // Whether the path at `index` is `path`, byte for byte.
  bool isPath(size_t index, std::string_view path) const;

  // The paths whose mark in `goes` (one beside each path) is zero, as a new
  // list over the same folders; this list unchanged when none goes.
  CompactPathList without(std::span<const char> goes) const;
  // The `count` paths from `first` on (within the list), reading this
  // list's stored block.
  CompactPathList slice(size_t first, size_t count) const;

  // How many lists read this one's stored block, this one included (0 for
  // an empty list).
  long holderCount() const { return storage_ ? storage_.use_count() : 0; }
  // Whether both read the same paths of one stored block (true for two
  // empty lists).
  bool sharesStorageWith(const CompactPathList& other) const {
    return storage_ == other.storage_ && first_ == other.first_ && count_ == other.count_;
  }
  // The folders the list reads (nothing for an empty list).
  const std::shared_ptr<const PathFolderTable>& folders() const;

  friend bool operator==(const CompactPathList& left, const CompactPathList& right);
  friend bool operator==(const CompactPathList& left, const std::vector<std::string>& right);

 private:
  struct Storage {
    std::shared_ptr<const PathFolderTable> folders;
    // For each path its folder number, then for each path where its name
    // ends in the names; the names' bytes follow.
    std::unique_ptr<uint32_t[]> block;
    uint32_t count = 0;
    uint32_t nameBytes = 0;
  };

  // Of the path at `index` of this list: its place in the block.
  size_t stored(size_t index) const { return first_ + index; }
  uint32_t folderNumber(size_t index) const { return storage_->block[stored(index)]; }
  const char* names() const { return reinterpret_cast<const char*>(storage_->block.get() + 2 * storage_->count); }

  std::shared_ptr<const Storage> storage_;  // nothing for an empty list
  uint32_t first_ = 0;                      // the list's first path in the block
  uint32_t count_ = 0;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::CompactPathList> {
  size_t operator()(const sorvik::CompactPathList& list) const noexcept;
};
