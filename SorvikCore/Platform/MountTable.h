#pragma once
// Where volumes are mounted, as /proc/self/mountinfo lists them. The deletion
// road refuses every mount point as a volume root and finds the volume that
// holds an item (for its per-volume Trash) here. `current()` is the live
// table unless a test installs a fake with `Override`. The live table is
// re-read only when the kernel signals a change of the mount table, so
// asking it once per item stays cheap. Safe to use from any thread.

#include "SorvikCore/Platform/MountInfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class MountTable {
 public:
  virtual ~MountTable() = default;

  // Every mount point, decoded, in table order; nullptr when the table
  // cannot be read (never an empty list in its place).
  virtual std::shared_ptr<const std::vector<std::string>> mountPoints() const;

  // Every mount with its file system's device and the folder it shows, mount
  // points decoded and standardised, in table order; nullptr when the table
  // cannot be read. The live table's unless a table overrides it.
  virtual std::shared_ptr<const std::vector<MountInfoEntry>> entries() const;

  // The deepest mount point that `path` (absolute, standardised, links
  // already resolved) lies under; "/" when the table names none or cannot
  // be read.
  std::string mountPointHolding(std::string_view path) const;

  static const MountTable& current();

  // A table read from `file` in the mountinfo form, the way the live table
  // reads /proc/self/mountinfo (tests).
  static std::unique_ptr<MountTable> readingFile(std::string file);

  // Installs a table for the lifetime of this object (tests only).
  class Override {
   public:
    explicit Override(const MountTable& table);
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;
    ~Override();

   private:
    const MountTable* previous_;
  };
};

}  // namespace sorvik
