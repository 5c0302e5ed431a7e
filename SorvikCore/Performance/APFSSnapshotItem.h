#pragma once
// One local snapshot of the start-up volume: its full name and the date part
// of it. Here a read-only btrfs snapshot, named by its path on the volume;
// the listing of the snapshot tool's output gives the same values. A plain
// value identified by its name; equality and hashing cover all three fields.

#include <cstddef>
#include <functional>
#include <string>

namespace sorvik {

struct APFSSnapshotItem {
  APFSSnapshotItem(std::string name, std::string dateStamp)
      : id(name), name(std::move(name)), dateStamp(std::move(dateStamp)) {}

  std::string id;
  std::string name;
  std::string dateStamp;  // "2024-05-01-101530"

  friend bool operator==(const APFSSnapshotItem&, const APFSSnapshotItem&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::APFSSnapshotItem> {
  size_t operator()(const sorvik::APFSSnapshotItem& item) const noexcept;
};
