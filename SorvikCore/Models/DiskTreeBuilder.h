#pragma once
// Builds a size tree bottom-up into arenas, as a scan finds it: a folder is
// made once its children are known, and its children are stored then as one
// run. Any number of threads may build parts of one tree at once: each
// appends to an arena of its own. `finish` hands every arena to the tree;
// records made by the builder stay valid until then and afterwards as part
// of the tree.

#include "SorvikCore/Models/DiskNode.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// Bytes to add to a tree being built: to the node at `path`, or, where the
// tree has no node there (a file a crowded folder leaves out, anything
// inside a folder measured whole), to the deepest folder on its way; and to
// every folder above it.
struct SizeCharge {
  std::string path;
  int64_t allocatedSize = 0;
};

class DiskTreeBuilder {
 public:
  DiskTreeBuilder();
  ~DiskTreeBuilder();
  DiskTreeBuilder(const DiskTreeBuilder&) = delete;
  DiskTreeBuilder& operator=(const DiskTreeBuilder&) = delete;

  // A file whose name stays in the caller's memory until the folder that
  // takes it in is made (only that folder's name run copies it).
  static DiskNodeRecord pendingFile(std::string_view name, int64_t allocatedSize, int64_t logicalSize,
                                    std::optional<Date> modificationDate);
  // A file with its name stored.
  DiskNodeRecord file(std::string_view name, int64_t allocatedSize, int64_t logicalSize,
                      std::optional<Date> modificationDate);
  // A folder holding `children`, in the order given (callers sort them).
  DiskNodeRecord folder(std::string_view name, int64_t allocatedSize, int64_t logicalSize, int64_t fileCount,
                        std::optional<Date> modificationDate, std::span<const DiskNodeRecord> children);
  // The same node at `path`, which is not its parent's path and its name
  // (a folder of its own below a synthetic root).
  DiskNodeRecord atOwnPath(const DiskNodeRecord& node, std::string_view path);

  // The tree below `root` (which lies at `rootPath`) with `charges` added,
  // made by this builder since its last finish: its runs are still its own,
  // so they change in place, and each run whose sizes change is sorted
  // again. Returns the root with its new totals. A charge outside the root
  // is left out. Called once every thread has finished building.
  DiskNodeRecord charging(const DiskNodeRecord& root, std::string_view rootPath, std::vector<SizeCharge> charges);

  // The tree rooted at `root`, which lies at `path`, with an id of its own
  // when `id` is given. Called once every thread has finished building; the
  // builder is empty afterwards.
  DiskNode finish(const DiskNodeRecord& root, std::string path, std::optional<std::string_view> id = std::nullopt);

  // Bytes the arenas took from the system so far.
  size_t reservedBytes() const;

 private:
  struct ThreadArenas;
  DiskTreeArena& localArena();

  std::unique_ptr<ThreadArenas> arenas_;
};

// Sets the fields every record carries; the text is left to the caller.
void setRecordFields(DiskNodeRecord& record, bool isDirectory, int64_t allocatedSize, int64_t logicalSize,
                     int64_t fileCount, std::optional<Date> modificationDate);
// Whether a folder holding `children` has a node with a path of its own
// somewhere below it.
bool hasForeignPathBelow(std::span<const DiskNodeRecord> children);
// Whether one of `children` is, or holds, a file of several names.
bool holdsLinkedFileBelow(std::span<const DiskNodeRecord> children);

}  // namespace sorvik
