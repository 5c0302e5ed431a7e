#include "SorvikCore/Models/DuplicateGroup.h"

#include "SorvikCore/Duplicates/DuplicateFilePaths.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ValueHashing.h"

#include <algorithm>
#include <limits>

namespace sorvik {

DuplicateGroup::DuplicateGroup(std::string hash, int64_t fileSize, CompactPathList files,
                               const std::map<std::string, Date>& modificationDates)
    : hash(std::move(hash)), fileSize(fileSize), files(std::move(files)), freedBytesEach(fileSize) {
  if (modificationDates.empty()) {
    return;
  }
  std::vector<std::optional<Date>> dates(this->files.size());
  std::string path;
  for (size_t index = 0; index < this->files.size(); ++index) {
    // A copy listed under another spelling takes the date given under its
    // standardised path.
    auto found = modificationDates.find(this->files.readPath(index, path));
    if (found == modificationDates.end()) {
      found = modificationDates.find(duplicates_detail::standardizedFilePath(path));
    }
    if (found != modificationDates.end()) {
      dates[index] = found->second;
    }
  }
  keepDates(std::move(dates));
}

DuplicateGroup DuplicateGroup::withDates(std::string hash, int64_t fileSize, CompactPathList files,
                                         std::vector<std::optional<Date>> fileDates) {
  DuplicateGroup group(std::move(hash), fileSize, std::move(files));
  group.keepDates(std::move(fileDates));
  return group;
}

DuplicateGroup DuplicateGroup::withCopies(std::string hash, int64_t fileSize, CompactPathList files,
                                          std::vector<std::optional<Date>> fileDates,
                                          std::vector<int64_t> freedBytes) {
  DuplicateGroup group = withDates(std::move(hash), fileSize, std::move(files), std::move(fileDates));
  group.keepFreedBytes(std::move(freedBytes));
  return group;
}

void DuplicateGroup::keepFreedBytes(std::vector<int64_t> freed) {
  freed.resize(files.size(), freed.empty() ? fileSize : freed.back());
  copyFreedBytes = {};
  if (freed.empty()) {
    return;
  }
  freedBytesEach = freed.front();
  // One figure for a group whose copies agree: most groups, whose list would
  // be one block more each (tens of thousands on a large home).
  if (std::any_of(freed.begin(), freed.end(), [&](int64_t bytes) { return bytes != freedBytesEach; })) {
    copyFreedBytes = std::move(freed);
  }
}

int64_t DuplicateGroup::freedBytes(std::string_view file) const {
  for (size_t index = 0; index < files.size(); ++index) {
    if (files.isPath(index, file)) {
      return freedBytes(index);
    }
  }
  return 0;
}

std::pair<int64_t, int64_t> DuplicateGroup::freedBytesRange() const {
  if (files.empty()) {
    return {0, 0};
  }
  if (copyFreedBytes.empty()) {
    return {freedBytesEach, freedBytesEach};
  }
  const auto [least, most] = std::minmax_element(copyFreedBytes.begin(), copyFreedBytes.end());
  return {*least, *most};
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
    if (files.isPath(index, file)) {
      return fileDates[index];
    }
  }
  return std::nullopt;
}

int64_t DuplicateGroup::reclaimableBytes() const {
  if (files.size() < 2) {
    return 0;
  }
  if (copyFreedBytes.empty()) {
    return saturatingMultiply(freedBytesEach, static_cast<int64_t>(files.size() - 1));
  }
  ByteCountTotal total;
  int64_t most = 0;
  for (const int64_t bytes : copyFreedBytes) {
    total.add(bytes);
    most = std::max(most, bytes);
  }
  // The copy kept may be the one that frees most: its figure is not promised.
  return total.value() == std::numeric_limits<int64_t>::max() ? total.value() : total.value() - most;
}

void DuplicateGroup::removeMarkedFiles(std::span<const char> goes) {
  if (std::find_if(goes.begin(), goes.end(), [](char mark) { return mark != 0; }) == goes.end()) {
    return;  // the shared list stays shared
  }
  // The copies kept are copied into a list of their own (over the same
  // folders): a list shared with others (the tree's, an undo's memory) is
  // not copied whole to lose most of it.
  const std::vector<std::optional<Date>>& dates = fileDates.items();
  const bool dated = !dates.empty();
  const bool ownFigures = !copyFreedBytes.empty();
  std::vector<std::optional<Date>> keptDates;
  std::vector<int64_t> keptFreed;
  for (size_t index = 0; index < files.size(); ++index) {
    if (index >= goes.size() || goes[index] == 0) {
      if (dated) {
        keptDates.push_back(index < dates.size() ? dates[index] : std::nullopt);
      }
      if (ownFigures) {
        keptFreed.push_back(freedBytes(index));
      }
    }
  }
  files = files.without(goes);
  if (dated) {
    fileDates = std::move(keptDates);
  }
  if (ownFigures) {
    keepFreedBytes(std::move(keptFreed));
  }
}

}  // namespace sorvik

size_t std::hash<sorvik::DuplicateGroup>::operator()(const sorvik::DuplicateGroup& group) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(group.hash, group.fileSize, group.files, group.fileDates.items(), group.freedBytesEach,
                 group.copyFreedBytes.items());
  return hasher.value();
}
