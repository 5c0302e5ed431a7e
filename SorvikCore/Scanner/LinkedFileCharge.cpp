#include "SorvikCore/Scanner/LinkedFileCharge.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"

#include <tbb/parallel_sort.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <tuple>

namespace sorvik {
namespace {

// One place a file may be charged to: a name met, or a folder measured
// whole that holds names of it.
struct Place {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool inTrash = false;
  // The name, or the folder's path with a "/" after it: it sorts where the
  // names below it would, before every later name and after every earlier
  // one.
  std::string_view key;
  size_t name = 0;  // into the names met; none for a folder
  const std::string* folder = nullptr;
  int64_t allocatedSize = 0;
};

bool ordersBefore(const Place& left, const Place& right) {
  return std::tie(left.device, left.inode, left.inTrash, left.key) <
         std::tie(right.device, right.inode, right.inTrash, right.key);
}

}  // namespace

LinkedFileCharges chargeLinkedFiles(std::vector<MetLinkedName> names, const std::vector<SummarisedLinks>& summarised,
                                    const TrashPathRule& liesInTrash) {
  LinkedFileCharges result;
  if (names.empty() && summarised.empty()) {
    return result;
  }
  const auto inTrash = [&liesInTrash](std::string_view path) { return liesInTrash && liesInTrash(path); };
  std::vector<std::string> folderKeys;
  folderKeys.reserve(summarised.size());
  size_t count = names.size();
  for (const SummarisedLinks& links : summarised) {
    folderKeys.push_back(links.folder + "/");
    count += links.files.size();
  }
  std::vector<Place> places;
  places.reserve(count);
  for (size_t index = 0; index < names.size(); ++index) {
    const MetLinkedName& name = names[index];
    places.push_back({static_cast<uint64_t>(name.device), static_cast<uint64_t>(name.inode), inTrash(name.path),
                      name.path, index, nullptr, name.allocatedSize});
  }
  for (size_t index = 0; index < summarised.size(); ++index) {
    const bool folderInTrash = inTrash(summarised[index].folder);
    for (const BulkDirectoryReader::LinkedFileName& file : summarised[index].files) {
      places.push_back({static_cast<uint64_t>(file.deviceID), static_cast<uint64_t>(file.inode), folderInTrash,
                        folderKeys[index], 0, &summarised[index].folder, file.allocatedSize});
    }
  }
  // A home of a package store holds hundreds of thousands of such names.
  tbb::parallel_sort(places.begin(), places.end(), ordersBefore);
  ByteCountTotal charged;
  // The files by device and inode, each file's names in the rule's order
  // (those outside every Trash first, each group in byte order), so that
  // the first name left after others go is the one the rule charges.
  std::vector<LinkedFile> files;
  for (size_t start = 0; start < places.size();) {
    const Place& first = places[start];
    size_t end = start + 1;
    while (end < places.size() && places[end].device == first.device && places[end].inode == first.inode) {
      ++end;
    }
    if (first.allocatedSize > 0) {
      result.charges.push_back({first.folder != nullptr ? *first.folder : names[first.name].path, first.allocatedSize});
      charged.add(first.allocatedSize);
    }
    LinkedFile* file = nullptr;
    for (size_t index = start; index < end; ++index) {
      if (places[index].folder != nullptr) {
        continue;  // not a name met
      }
      MetLinkedName& name = names[places[index].name];
      if (file == nullptr) {
        file = &files.emplace_back(LinkedFile{name.device, name.inode, name.linkCount, name.allocatedSize,
                                              name.logicalSize, {}, std::nullopt});
      }
      if (index == start) {
        file->counted = file->names.size();
      }
      file->names.push_back(std::move(name.path));
    }
    start = end;
  }
  result.chargedBytes = charged.value();
  if (!files.empty()) {
    result.linkedFiles = std::make_shared<const LinkedFileNames>(std::move(files));
  }
  return result;
}

}  // namespace sorvik
