/*
 * Works out what removing copies of one file would free, and keeps the per-copy lists in step with
 * the paths. Dates and freed bytes go by a copy's index in the path list, while shared data is a
 * sparse list sorted by that index. As long as no copy shares data, figures are plain sums; once
 * one does, they go through a tally of the whole group, because blocks held by several copies
 * can't be added copy by copy. Lists are therefore set only after the paths they are sized by.
 */
#include "SorvikCore/Models/DuplicateGroup.h"

#include "SorvikCore/Duplicates/DuplicateFilePaths.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ValueHashing.h"
#include "SorvikCore/Scanner/RemovalFigure.h"

#include <algorithm>
#include <limits>

namespace sorvik {

DuplicateGroup::DuplicateGroup(std::string hash, int64_t fileSize, CompactPathList files,
                               const std::map<std::string, Date>& modificationDates)
    : hash(std::move(hash)), fileSize(fileSize), files(std::move(files)), freedBytesEach(fileSize) {
  if (modificationDates.empty()) {
    return;
  }
  // The member is read through this->files, because the parameter of the same name has already
  // been moved from.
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
                                          std::vector<std::optional<Date>> fileDates, std::vector<int64_t> freedBytes,
                                          std::vector<SharedCopy> shared) {
  DuplicateGroup group = withDates(std::move(hash), fileSize, std::move(files), std::move(fileDates));
  group.keepFreedBytes(std::move(freedBytes));
  // An entry for an index past the paths belongs to no copy and is dropped; the rest are sorted
  // because sharedCopy finds them by binary search.
  std::erase_if(shared, [&](const SharedCopy& copy) { return copy.copy >= group.files.size(); });
  std::sort(shared.begin(), shared.end(),
            [](const SharedCopy& left, const SharedCopy& right) { return left.copy < right.copy; });
  group.sharedCopies = std::move(shared);
  return group;
}

const DuplicateGroup::SharedCopy* DuplicateGroup::sharedCopy(size_t index) const {
  if (sharedCopies.empty()) {
    return nullptr;
  }
  const auto found = std::lower_bound(sharedCopies.begin(), sharedCopies.end(), index,
                                      [](const SharedCopy& copy, size_t wanted) { return copy.copy < wanted; });
  return found != sharedCopies.end() && found->copy == index ? &*found : nullptr;
}

int64_t DuplicateGroup::freedRemoving(std::span<const char> goes) const {
  // Marks beyond the last copy are ignored, and copies beyond the last mark stay.
  const size_t count = std::min(goes.size(), files.size());
  if (sharedCopies.empty()) {
    // No copy shares data with another: each frees its own.
    ByteCountTotal total;
    for (size_t index = 0; index < count; ++index) {
      if (goes[index] != 0) {
        total.add(freedBytes(index));
      }
    }
    return total.value();
  }
  RemovalTally tally;
  for (size_t index = 0; index < files.size(); ++index) {
    const bool going = index < count && goes[index] != 0;
    const SharedCopy* shared = sharedCopy(index);
    if (shared == nullptr) {
      if (going) {
        tally.add(PlaceBlocks::ofOwnBytes(freedBytes(index)));
      }
      // A staying copy without shared data has no bearing on what the others free, so the tally
      // needn't hear of it.
      continue;
    }
    PlaceBlocks place = PlaceBlocks::ofOwnBytes(shared->ownBytes);
    place.sharedExtents = shared->held;
    place.sharedExtentsGone = shared->gone;
    if (going) {
      tally.add(place);
    } else {
      // Copies that stay are tallied too: data they still hold is not freed when another copy that
      // shares it goes.
      tally.keep(place);
    }
  }
  return tally.bytes();
}

int64_t DuplicateGroup::freedKeeping(size_t kept) const {
  if (files.size() < 2) {
    return 0;
  }
  if (sharedCopies.empty() && copyFreedBytes.empty()) {
    // With one figure for all copies it doesn't matter which is kept: three copies at 4096 bytes
    // free 8192.
    return saturatingMultiply(freedBytesEach, static_cast<int64_t>(files.size() - 1));
  }
  if (sharedCopies.empty()) {
    ByteCountTotal total;
    for (size_t index = 0; index < files.size(); ++index) {
      total.add(index == kept ? 0 : freedBytes(index));
    }
    return total.value();
  }
  // With shared data, every copy but the kept one is marked and the whole group is tallied.
  std::vector<char> goes(files.size(), 1);
  if (kept < goes.size()) {
    goes[kept] = 0;
  }
  return freedRemoving(goes);
}

DuplicateGroup::SavingRange DuplicateGroup::savingRange() const {
  SavingRange range;
  if (files.size() < 2) {
    return range;
  }
  // Without shared data a keep frees every other copy's own figure.
  ByteCountTotal total;
  for (size_t index = 0; sharedCopies.empty() && index < files.size(); ++index) {
    total.add(freedBytes(index));
  }
  const auto keeping = [&](size_t kept) {
    // Subtracting from the sum spares a pass over the group for each keep. With shared data each
    // keep needs a full tally, so the work grows with the square of the number of copies.
    return sharedCopies.empty() ? saturatingSubtract(total.value(), freedBytes(kept)) : freedKeeping(kept);
  };
  range.least = range.most = keeping(0);
  for (size_t kept = 1; kept < files.size(); ++kept) {
    const int64_t freed = keeping(kept);
    // With own figures of 10, 30 and 20 the sum is 60, so keeping them in turn frees 50, 30 and
    // 40: the least is 30, keeping index 1, and the most is 50. The comparisons are strict, so on
    // a tie the lower index stays.
    if (freed < range.least) {
      range = {kept, freed, range.mostKept, range.most};
    }
    if (freed > range.most) {
      range.mostKept = kept;
      range.most = freed;
    }
  }
  return range;
}

void DuplicateGroup::keepFreedBytes(std::vector<int64_t> freed) {
  // A short list is filled up with its last figure, an empty one with the file size, and a long
  // one is cut: 4096, 0 for four copies becomes 4096, 0, 0, 0.
  freed.resize(files.size(), freed.empty() ? fileSize : freed.back());
  // Cleared first, so that a list from before doesn't outlive new figures that all agree.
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
  // A path that is not in the group frees nothing.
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
  // Dates are stored only if at least one is known; the list is then brought to one entry per
  // copy, with unknown ones left empty.
  if (std::any_of(dates.begin(), dates.end(), known)) {
    dates.resize(files.size());
    fileDates = std::move(dates);
  }
}

std::optional<Date> DuplicateGroup::modificationDate(std::string_view file) const {
  // Bounded by the dates as well, so a group without any ends at once with no date.
  for (size_t index = 0; index < fileDates.size() && index < files.size(); ++index) {
    if (files.isPath(index, file)) {
      return fileDates[index];
    }
  }
  return std::nullopt;
}

int64_t DuplicateGroup::reclaimableBytes() const { return freedKeeping(defaultKept); }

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
  std::vector<SharedCopy> keptShared;
  uint32_t keptCount = 0;
  // Reads dates, figures and shared entries by their old indexes, so the path list must not be
  // replaced until this loop is done.
  for (size_t index = 0; index < files.size(); ++index) {
    if (index >= goes.size() || goes[index] == 0) {
      if (dated) {
        keptDates.push_back(index < dates.size() ? dates[index] : std::nullopt);
      }
      if (ownFigures) {
        keptFreed.push_back(freedBytes(index));
      }
      if (const SharedCopy* shared = sharedCopy(index)) {
        keptShared.push_back(*shared);
        // The entry takes its index among the copies that stay: if only copy 1 goes, shared copy 2
        // becomes 1. Entries are met in rising order, so the list stays sorted for sharedCopy.
        keptShared.back().copy = keptCount;
      }
      ++keptCount;
    }
  }
  if (!sharedCopies.empty()) {
    sharedCopies = std::move(keptShared);
  }
  files = files.without(goes);
  if (dated) {
    fileDates = std::move(keptDates);
  }
  if (ownFigures) {
    // Must follow the change of the paths, since it sizes the list by their new count; it also
    // folds the list into one figure if the copies left agree.
    keepFreedBytes(std::move(keptFreed));
  }
}

}  // namespace sorvik

size_t std::hash<sorvik::DuplicateGroup>::operator()(const sorvik::DuplicateGroup& group) const noexcept {
  sorvik::ValueHasher hasher;
  // Shared data is not hashed, so groups that differ only there get the same value, which a hash
  // may do.
  hasher.combine(group.hash, group.fileSize, group.files, group.fileDates.items(), group.freedBytesEach,
                 group.copyFreedBytes.items());
  return hasher.value();
}
