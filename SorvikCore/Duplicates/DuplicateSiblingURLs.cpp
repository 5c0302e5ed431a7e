/*
 * Presents a group's shared file list as one copy sees it, translating positions past that copy's
 * own entries; equality compares the paths that remain, not the indices left out.
 */
#include "SorvikCore/Duplicates/DuplicateSiblingURLs.h"

#include <algorithm>

namespace sorvik {

DuplicateSiblingURLs::DuplicateSiblingURLs(std::vector<std::string> files) : files_(files) {}

DuplicateSiblingURLs::DuplicateSiblingURLs(CompactPathList files, std::vector<uint32_t> ownIndices)
    : files_(std::move(files)) {
  if (!ownIndices.empty()) {
    hasOwn_ = true;
    firstOwn_ = ownIndices.front();
    moreOwn_.assign(ownIndices.begin() + 1, ownIndices.end());
  }
}

bool DuplicateSiblingURLs::isOwn(size_t fileIndex) const {
  if (!hasOwn_) {
    return false;
  }
  // The binary search relies on the ascending order the constructor was given.
  return fileIndex == firstOwn_ || std::binary_search(moreOwn_.begin(), moreOwn_.end(), fileIndex);
}

std::string DuplicateSiblingURLs::operator[](size_t index) const {
  // The own entries are ascending: each one at or before the position
  // reached so far moves it one further.
  size_t fileIndex = index;
  if (hasOwn_) {
    if (firstOwn_ <= fileIndex) {
      ++fileIndex;
    }
    // With own entries 1 and 2, index 1 moves to 2, then to 3, and reads files_[3]; index 0 stays.
    for (const uint32_t own : moreOwn_) {
      if (own <= fileIndex) {
        ++fileIndex;
      }
    }
  }
  return files_[fileIndex];
}

bool operator==(const DuplicateSiblingURLs& left, const DuplicateSiblingURLs& right) {
  // Equal sizes are checked first because std::equal reads the right side without an end.
  return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin());
}

bool operator==(const DuplicateSiblingURLs& left, const std::vector<std::string>& right) {
  return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin());
}

}  // namespace sorvik
