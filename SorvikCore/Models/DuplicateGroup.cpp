#include "SorvikCore/Models/DuplicateGroup.h"

#include "SorvikCore/Duplicates/DuplicateFilePaths.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ValueHashing.h"

#include <algorithm>

namespace sorvik {

DuplicateGroup::DuplicateGroup(std::string hash, int64_t fileSize, std::vector<std::string> files,
                               const std::map<std::string, Date>& modificationDates)
    : hash(std::move(hash)), fileSize(fileSize), files(std::move(files)) {
  if (modificationDates.empty()) {
    return;
  }
  std::vector<std::optional<Date>> dates(this->files.size());
  for (size_t index = 0; index < this->files.size(); ++index) {
    // A copy listed under another spelling takes the date given under its
    // standardised path.
    auto found = modificationDates.find(this->files[index]);
    if (found == modificationDates.end()) {
      found = modificationDates.find(duplicates_detail::standardizedFilePath(this->files[index]));
    }
    if (found != modificationDates.end()) {
      dates[index] = found->second;
    }
  }
  keepDates(std::move(dates));
}

DuplicateGroup DuplicateGroup::withDates(std::string hash, int64_t fileSize, std::vector<std::string> files,
                                         std::vector<std::optional<Date>> fileDates) {
  DuplicateGroup group(std::move(hash), fileSize, std::move(files));
  group.keepDates(std::move(fileDates));
  return group;
}

void DuplicateGroup::keepDates(std::vector<std::optional<Date>> dates) {
  const auto known = [](const std::optional<Date>& date) { return date.has_value(); };
  if (std::any_of(dates.begin(), dates.end(), known)) {
    dates.resize(files.size());
    fileDates = std::move(dates);
  }
}

std::optional<Date> DuplicateGroup::modificationDate(std::string_view file) const {
  for (size_t index = 0; index < fileDates.size() && index < files.size(); ++index) {
    if (files[index] == file) {
      return fileDates[index];
    }
  }
  return std::nullopt;
}

int64_t DuplicateGroup::reclaimableBytes() const {
  if (files.size() < 2) {
    return 0;
  }
  return saturatingMultiply(fileSize, static_cast<int64_t>(files.size() - 1));
}

void DuplicateGroup::removeMarkedFiles(std::span<const char> goes) {
  if (std::find_if(goes.begin(), goes.end(), [](char mark) { return mark != 0; }) == goes.end()) {
    return;  // the shared list stays shared
  }
  // The copies kept are copied into a list of their own: a list shared
  // with others (the tree's, an undo's memory) is not copied whole to lose
  // most of it.
  const std::vector<std::string>& paths = files.items();
  const std::vector<std::optional<Date>>& dates = fileDates.items();
  const bool dated = !dates.empty();
  std::vector<std::string> keptPaths;
  std::vector<std::optional<Date>> keptDates;
  for (size_t index = 0; index < paths.size(); ++index) {
    if (index < goes.size() && goes[index] != 0) {
      continue;
    }
    keptPaths.push_back(paths[index]);
    if (dated) {
      keptDates.push_back(index < dates.size() ? dates[index] : std::nullopt);
    }
  }
  files = std::move(keptPaths);
  if (dated) {
    fileDates = std::move(keptDates);
  }
}

}  // namespace sorvik

size_t std::hash<sorvik::DuplicateGroup>::operator()(const sorvik::DuplicateGroup& group) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(group.hash, group.fileSize, group.files.items(), group.fileDates.items());
  return hasher.value();
}
