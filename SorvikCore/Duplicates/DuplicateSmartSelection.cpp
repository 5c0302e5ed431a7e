#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include "SorvikCore/Duplicates/DuplicateFilePaths.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

namespace sorvik::DuplicateTreeBuilder {
namespace {

using duplicates_detail::standardizedFilePath;

// Whether a copy's standardised path lies in the folder or anywhere below
// it (a sibling folder whose name merely starts with the folder's name does
// not count). No folder named (an empty path) holds nothing: it must never
// stand for every path.
bool pathLiesInside(const std::string& path, const std::string& folder) {
  if (folder.empty() || folder.front() != '/') {
    return false;
  }
  if (folder == "/") {
    return path.starts_with('/');
  }
  return path == folder ||
         (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

bool liesInside(const std::string& copyURL, const std::string& folder) {
  return pathLiesInside(standardizedFilePath(copyURL), folder);
}

// The paths of a selection as views into it, in one open-addressed table:
// a lookup is a hash and, mostly, one probe, and filling it allocates once
// (a node per path made the table's filling cost more than its lookups).
// The views live as long as the selection they point into.
class PathViewSet {
 public:
  explicit PathViewSet(size_t count) {
    size_t slots = 16;
    while (slots < count * 2) {
      slots <<= 1;
    }
    slots_.resize(slots);
    mask_ = slots - 1;
  }

  void insert(std::string_view path) {
    for (size_t at = std::hash<std::string_view>{}(path) & mask_;; at = (at + 1) & mask_) {
      if (slots_[at].data() == nullptr) {
        slots_[at] = path;
        return;
      }
      if (slots_[at] == path) {
        return;
      }
    }
  }

  bool contains(std::string_view path) const {
    for (size_t at = std::hash<std::string_view>{}(path) & mask_;; at = (at + 1) & mask_) {
      if (slots_[at].data() == nullptr) {
        return false;
      }
      if (slots_[at] == path) {
        return true;
      }
    }
  }

 private:
  // An empty slot holds no data pointer; a path's view always has one.
  std::vector<std::string_view> slots_;
  size_t mask_ = 0;
};

}  // namespace

std::unordered_set<std::string> selectCopiesOutsideMasterFolder(std::string_view masterFolderPath,
                                                                const std::vector<DuplicateGroup>& groups) {
  const std::string master = standardizedFilePath(masterFolderPath);
  std::unordered_set<std::string> selected;
  std::vector<size_t> outside;  // of the group's files
  std::string file;
  for (const DuplicateGroup& group : groups) {
    outside.clear();
    bool hasCopyInside = false;
    for (size_t index = 0; index < group.files.size(); ++index) {
      if (liesInside(group.files.readPath(index, file), master)) {
        hasCopyInside = true;
      } else {
        outside.push_back(index);
      }
    }
    if (hasCopyInside) {
      for (const size_t index : outside) {
        selected.insert(group.files[index]);
      }
    }
  }
  return selected;
}

std::unordered_set<std::string> selectSafeCopiesInsideFolder(std::string_view folderPath,
                                                             const std::vector<DuplicateGroup>& groups) {
  const std::string folder = standardizedFilePath(folderPath);
  std::unordered_set<std::string> selected;
  struct Copy {
    std::string url;   // as the group lists it
    std::string path;  // standardised
    std::optional<Date> date;
  };
  std::vector<Copy> inside;
  for (const DuplicateGroup& group : groups) {
    inside.clear();
    for (size_t index = 0; index < group.files.size(); ++index) {
      std::string file = group.files[index];
      if (std::string path = standardizedFilePath(file); pathLiesInside(path, folder)) {
        // The date beside the file, read here once rather than looked up
        // by name at every comparison of the sort below.
        const std::optional<Date> date = index < group.fileDates.size() ? group.fileDates[index] : std::nullopt;
        inside.push_back({std::move(file), std::move(path), date});
      }
    }
    if (inside.empty()) {
      continue;
    }
    if (inside.size() < group.files.size()) {
      for (Copy& copy : inside) {
        selected.insert(std::move(copy.url));
      }
      continue;
    }
    // The whole group lies here: keep the oldest copy (undated counts as
    // the latest, ties by path) and select the rest. A group may list one
    // file under several spellings: none of the kept file's spellings is
    // selected, so a file listed twice is never taken for its own copy.
    std::stable_sort(inside.begin(), inside.end(), [](const Copy& left, const Copy& right) {
      const std::optional<Date>& leftDate = left.date;
      const std::optional<Date>& rightDate = right.date;
      if (leftDate != rightDate) {
        if (!leftDate || !rightDate) {
          return leftDate.has_value();
        }
        return *leftDate < *rightDate;
      }
      return left.url < right.url;
    });
    for (size_t index = 1; index < inside.size(); ++index) {
      if (inside[index].path != inside.front().path) {
        selected.insert(std::move(inside[index].url));
      }
    }
  }
  return selected;
}

std::unordered_set<std::string> fullySelectedGroupHashes(const std::vector<DuplicateGroup>& groups,
                                                         const std::set<std::string>& selectedURLs) {
  return summarizeSelection(groups, selectedURLs).fullySelectedHashes;
}

SelectionSummary summarizeSelection(const std::vector<DuplicateGroup>& groups,
                                    const std::set<std::string>& selectedURLs) {
  SelectionSummary summary;
  if (selectedURLs.empty()) {
    return summary;
  }
  // Every file of every group is looked up: in the ordered set each lookup
  // walks about twenty nodes spread over the heap and compares long paths
  // with long common heads (146,000 selected of 199,000 copies: 430 ms for
  // the bytes and the groups). A hash of views of the selection finds each
  // in about one probe.
  PathViewSet selected(selectedURLs.size());
  // A file counts as selected under any spelling of its path. Most files
  // are listed and selected in their standard form: a selected path that is
  // already standard is its own standard form, so only the other spellings
  // are standardised, and a listed file only when it is not standard (a
  // copy of every file's path took a duplicate panel 35 ms at 52,000 groups).
  std::unordered_set<std::string> otherSpellings;
  for (const std::string& url : selectedURLs) {
    selected.insert(url);
    if (!vorn::isStandardizedPath(url)) {
      otherSpellings.insert(standardizedFilePath(url));
    }
  }
  const auto selectedUnderAnotherSpelling = [&](const std::string& file) {
    if (vorn::isStandardizedPath(file)) {
      return otherSpellings.contains(file);
    }
    const std::string standard = standardizedFilePath(file);
    return selected.contains(standard) || otherSpellings.contains(standard);
  };
  ByteCountTotal bytes;
  ByteCountTotal trashed;
  std::string file;          // each path read in turn, into one buffer
  std::vector<char> chosen;  // each group's, in turn
  for (const DuplicateGroup& group : groups) {
    bool everyFile = !group.files.empty();
    size_t count = 0;
    chosen.assign(group.files.size(), 0);
    for (size_t index = 0; index < group.files.size(); ++index) {
      group.files.readPath(index, file);
      if (selected.contains(file)) {
        chosen[index] = 1;
        ++count;
      } else if (everyFile) {
        everyFile = selectedUnderAnotherSpelling(file);
      }
    }
    if (everyFile) {
      summary.fullySelectedHashes.insert(group.hash);
    }
    if (count == 0) {
      continue;
    }
    // By the one rule: data a chosen copy shares with one that stays stays.
    const int64_t freed = group.freedRemoving(chosen);
    bytes.add(freed);
    if (count == group.files.size()) {
      // The first copy stays.
      chosen[0] = 0;
      --count;
      trashed.add(group.freedRemoving(chosen));
    } else {
      trashed.add(freed);
    }
    summary.trashedCopies += count;
  }
  summary.selectedBytes = bytes.value();
  summary.trashedBytes = trashed.value();
  return summary;
}

}  // namespace sorvik::DuplicateTreeBuilder
