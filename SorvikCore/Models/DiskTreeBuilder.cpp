#include "SorvikCore/Models/DiskTreeBuilder.h"

#include <tbb/enumerable_thread_specific.h>

#include <stdexcept>

namespace sorvik {

struct DiskTreeBuilder::ThreadArenas {
  tbb::enumerable_thread_specific<DiskTreeArena> perThread;
};

DiskTreeBuilder::DiskTreeBuilder() : arenas_(std::make_unique<ThreadArenas>()) {}

DiskTreeBuilder::~DiskTreeBuilder() = default;

DiskTreeArena& DiskTreeBuilder::localArena() { return arenas_->perThread.local(); }

void setRecordFields(DiskNodeRecord& record, bool isDirectory, int64_t allocatedSize, int64_t logicalSize,
                     int64_t fileCount, std::optional<Date> modificationDate) {
  record.allocatedSize = allocatedSize;
  record.logicalSize = logicalSize;
  record.fileCount = fileCount;
  record.modificationTicks = modificationDate ? modificationDate->time_since_epoch().count() : 0;
  record.set(DiskNodeRecord::directory, isDirectory);
  record.set(DiskNodeRecord::hasDate, modificationDate.has_value());
}

bool hasForeignPathBelow(std::span<const DiskNodeRecord> children) {
  for (const DiskNodeRecord& child : children) {
    if (child.has(DiskNodeRecord::hasOwnPath) || child.has(DiskNodeRecord::foreignBelow)) {
      return true;
    }
  }
  return false;
}

bool holdsLinkedFileBelow(std::span<const DiskNodeRecord> children) {
  for (const DiskNodeRecord& child : children) {
    if (child.has(DiskNodeRecord::linkedFileBelow)) {
      return true;
    }
  }
  return false;
}

DiskNodeRecord DiskTreeBuilder::pendingFile(std::string_view name, int64_t allocatedSize, int64_t logicalSize,
                                            std::optional<Date> modificationDate) {
  DiskNodeRecord record;
  setRecordFields(record, false, allocatedSize, logicalSize, 1, modificationDate);
  record.text = name.data();
  record.nameLength = static_cast<uint32_t>(name.size());
  record.set(DiskNodeRecord::pendingName, true);
  return record;
}

DiskNodeRecord DiskTreeBuilder::file(std::string_view name, int64_t allocatedSize, int64_t logicalSize,
                                     std::optional<Date> modificationDate) {
  DiskNodeRecord record;
  setRecordFields(record, false, allocatedSize, logicalSize, 1, modificationDate);
  localArena().storeNodeText(record, name, std::nullopt, std::nullopt);
  return record;
}

DiskNodeRecord DiskTreeBuilder::folder(std::string_view name, int64_t allocatedSize, int64_t logicalSize,
                                       int64_t fileCount, std::optional<Date> modificationDate,
                                       std::span<const DiskNodeRecord> children) {
  if (children.size() > DiskNodeRecord::maxChildCount) {
    throw std::length_error("a folder of the size tree holds too many children");
  }
  DiskTreeArena& arena = localArena();
  DiskNodeRecord record;
  setRecordFields(record, true, allocatedSize, logicalSize, fileCount, modificationDate);
  record.setChildren(arena.storeRun(children), static_cast<uint32_t>(children.size()));
  record.set(DiskNodeRecord::foreignBelow, hasForeignPathBelow(children));
  record.set(DiskNodeRecord::linkedFileBelow, holdsLinkedFileBelow(children));
  arena.storeNodeText(record, name, std::nullopt, std::nullopt);
  return record;
}

DiskNodeRecord DiskTreeBuilder::atOwnPath(const DiskNodeRecord& node, std::string_view path) {
  DiskNodeRecord record = node;
  localArena().storeNodeText(record, node.name(), node.customId(), path);
  return record;
}

DiskNode DiskTreeBuilder::finish(const DiskNodeRecord& root, std::string path, std::optional<std::string_view> id) {
  DiskTreeArena& arena = localArena();
  DiskNodeRecord& stored = arena.allocateRecords(1)[0];
  stored = root;
  // A root's path is the handle's; only an id of its own needs storing.
  arena.storeNodeText(stored, root.name(), id ? id : root.customId(), std::nullopt);
  DiskTreeStorage::ArenaList arenas;
  for (DiskTreeArena& each : arenas_->perThread) {
    if (each.reservedBytes() > 0) {
      arenas.push_back(std::make_shared<const DiskTreeArena>(std::move(each)));
    }
  }
  arenas_ = std::make_unique<ThreadArenas>();
  return DiskNode(std::make_shared<const DiskTreeStorage>(std::move(arenas)), &stored, std::move(path));
}

size_t DiskTreeBuilder::reservedBytes() const {
  size_t bytes = 0;
  for (const DiskTreeArena& each : arenas_->perThread) {
    bytes += each.reservedBytes();
  }
  return bytes;
}

}  // namespace sorvik
