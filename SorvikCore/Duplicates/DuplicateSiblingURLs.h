#pragma once
// The other files of one copy's group, as the group lists them, read like a
// vector of strings (each path made as it is read). Every copy of a group
// reads one shared list of the group's files and leaves out only its own
// entries (every spelling of its path), so a group of n copies holds its
// paths once rather than n − 1 times. Immutable once made; safe to read
// from any thread.

#include "SorvikCore/Models/CompactPathList.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace sorvik {

class DuplicateSiblingURLs {
 public:
  class const_iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string;

    const_iterator() = default;
    const_iterator(const DuplicateSiblingURLs* list, size_t fileIndex) : list_(list), fileIndex_(fileIndex) {
      skipOwn();
    }
    std::string operator*() const { return list_->files_[fileIndex_]; }
    const_iterator& operator++() {
      ++fileIndex_;
      skipOwn();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& left, const const_iterator& right) {
      return left.fileIndex_ == right.fileIndex_;
    }

   private:
    void skipOwn() {
      while (list_ && fileIndex_ < list_->fileCount() && list_->isOwn(fileIndex_)) {
        ++fileIndex_;
      }
    }
    const DuplicateSiblingURLs* list_ = nullptr;
    size_t fileIndex_ = 0;  // into the whole list
  };
  using iterator = const_iterator;
  using value_type = std::string;
  using size_type = size_t;
  using const_reference = std::string;

  DuplicateSiblingURLs() = default;
  // A list of its own, exactly these files.
  DuplicateSiblingURLs(std::vector<std::string> files);  // NOLINT: reads like the vector
  // The group's `files` less the entries at `ownIndices` (ascending, each
  // below files.size()).
  DuplicateSiblingURLs(CompactPathList files, std::vector<uint32_t> ownIndices);

  size_t size() const { return fileCount() - ownCount(); }
  bool empty() const { return size() == 0; }
  std::string operator[](size_t index) const;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, fileCount()}; }
  std::vector<std::string> toVector() const { return {begin(), end()}; }

  friend bool operator==(const DuplicateSiblingURLs& left, const DuplicateSiblingURLs& right);
  friend bool operator==(const DuplicateSiblingURLs& left, const std::vector<std::string>& right);

 private:
  size_t fileCount() const { return files_.size(); }
  size_t ownCount() const { return hasOwn_ ? 1 + moreOwn_.size() : 0; }
  bool isOwn(size_t fileIndex) const;

  CompactPathList files_;
  // The copy's own entries: nearly always one, kept inline; the rare further
  // spellings of the same path after it.
  uint32_t firstOwn_ = 0;
  bool hasOwn_ = false;
  std::vector<uint32_t> moreOwn_;
};

}  // namespace sorvik
