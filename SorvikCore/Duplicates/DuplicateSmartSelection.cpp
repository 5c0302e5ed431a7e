#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include "SorvikCore/Duplicates/DuplicateFilePaths.h"

#include <algorithm>

namespace sorvik::DuplicateTreeBuilder {
namespace {

using duplicates_detail::standardizedFilePath;

// Whether a copy lies in the folder or anywhere below it (a sibling folder
// whose name merely starts with the folder's name does not count).
bool liesInside(const std::string& copyURL, const std::string& folder) {
  const std::string path = standardizedFilePath(copyURL);
  if (folder == "/") {
    return path.starts_with('/');
  }
  return path == folder ||
         (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

}  // namespace

std::unordered_set<std::string> selectCopiesOutsideMasterFolder(std::string_view masterFolderPath,
                                                                const std::vector<DuplicateGroup>& groups) {
  const std::string master = standardizedFilePath(masterFolderPath);
  std::unordered_set<std::string> selected;
  std::vector<const std::string*> outside;
  for (const DuplicateGroup& group : groups) {
    outside.clear();
    bool hasCopyInside = false;
    for (const std::string& file : group.files) {
      if (liesInside(file, master)) {
        hasCopyInside = true;
      } else {
        outside.push_back(&file);
      }
    }
    if (hasCopyInside) {
      for (const std::string* file : outside) {
        selected.insert(*file);
      }
    }
  }
  return selected;
}

std::unordered_set<std::string> selectSafeCopiesInsideFolder(std::string_view folderPath,
                                                             const std::vector<DuplicateGroup>& groups) {
  const std::string folder = standardizedFilePath(folderPath);
  std::unordered_set<std::string> selected;
  std::vector<const std::string*> inside;
  for (const DuplicateGroup& group : groups) {
    inside.clear();
    for (const std::string& file : group.files) {
      if (liesInside(file, folder)) {
        inside.push_back(&file);
      }
    }
    if (inside.empty()) {
      continue;
    }
    if (inside.size() < group.files.size()) {
      for (const std::string* file : inside) {
        selected.insert(*file);
      }
      continue;
    }
    if (inside.size() < 2) {
      continue;
    }
    // The whole group lies here: keep the oldest copy (undated counts as
    // the latest, ties by path) and select the rest.
    const auto dateOf = [&](const std::string* file) -> std::optional<Date> {
      const auto found = group.modificationDates.find(*file);
      return found == group.modificationDates.end() ? std::nullopt : std::optional<Date>(found->second);
    };
    std::stable_sort(inside.begin(), inside.end(), [&](const std::string* left, const std::string* right) {
      const std::optional<Date> leftDate = dateOf(left);
      const std::optional<Date> rightDate = dateOf(right);
      if (leftDate != rightDate) {
        if (!leftDate || !rightDate) {
          return leftDate.has_value();
        }
        return *leftDate < *rightDate;
      }
      return *left < *right;
    });
    for (size_t index = 1; index < inside.size(); ++index) {
      selected.insert(*inside[index]);
    }
  }
  return selected;
}

std::unordered_set<std::string> fullySelectedGroupHashes(const std::vector<DuplicateGroup>& groups,
                                                         const std::unordered_set<std::string>& selectedURLs) {
  std::unordered_set<std::string> hashes;
  for (const DuplicateGroup& group : groups) {
    if (!group.files.empty() && std::all_of(group.files.begin(), group.files.end(), [&](const std::string& file) {
          return selectedURLs.contains(file);
        })) {
      hashes.insert(group.hash);
    }
  }
  return hashes;
}

}  // namespace sorvik::DuplicateTreeBuilder
