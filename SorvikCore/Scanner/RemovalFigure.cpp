#include "SorvikCore/Scanner/RemovalFigure.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_set>

namespace sorvik {
namespace {

int64_t clamped(__int128 value) {
  constexpr __int128 largest = std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(std::clamp<__int128>(value, 0, largest));
}

}  // namespace

PlaceBlocks PlaceBlocks::of(const DirectorySizeSummary& measured,
                            std::vector<BulkDirectoryReader::LinkedFileName> names) {
  return {std::max<int64_t>(0, measured.allocatedSize), std::move(names), std::max<int64_t>(0, measured.folderBytes)};
}

void PlaceBlocks::add(const PlaceBlocks& other) {
  ownBytes = saturatingAdd(ownBytes, other.ownBytes);
  folderBytes = saturatingAdd(folderBytes, other.folderBytes);
  linkedNames.insert(linkedNames.end(), other.linkedNames.begin(), other.linkedNames.end());
}

void RemovalTally::change(const PlaceBlocks& place, int sign) {
  ownBytes_ += sign * (static_cast<__int128>(place.ownBytes) + place.folderBytes);
  for (const BulkDirectoryReader::LinkedFileName& name : place.linkedNames) {
    const auto key = std::pair(name.deviceID, name.inode);
    auto found = files_.find(key);
    if (found == files_.end()) {
      if (sign < 0) {
        continue;  // never added: nothing to take away
      }
      found = files_.emplace(key, File{0, 0, 0, name.linkCount, name.allocatedSize}).first;
    }
    File& file = found->second;
    const bool wasFreed = file.held() > 0 && file.freed();
    uint64_t& held = name.inTrash ? file.namesHeldInTrash : file.namesHeld;
    if (sign > 0) {
      ++held;
      // Names counted at different moments: the latest count of the Trash
      // is the larger one for a Trash that only filled since.
      file.namesGone = std::max(file.namesGone, name.namesGone);
    } else if (held > 0) {
      --held;
    }
    const bool isFreed = file.held() > 0 && file.freed();
    if (isFreed != wasFreed) {
      linkedBytes_ += (isFreed ? 1 : -1) * static_cast<__int128>(file.blocks);
    }
    if (file.held() == 0) {
      files_.erase(found);
    }
  }
}

int64_t RemovalTally::bytes() const { return clamped(ownBytes_ + linkedBytes_); }

int64_t RemovalTally::filesKeptByOtherNames() const {
  return static_cast<int64_t>(
      std::count_if(files_.begin(), files_.end(), [](const auto& entry) { return !entry.second.freed(); }));
}

int64_t RemovalTally::bytesKeptByOtherNames() const {
  __int128 kept = 0;
  for (const auto& [key, file] : files_) {
    if (!file.freed()) {
      kept += file.blocks;
    }
  }
  return clamped(kept);
}

int64_t RemovalTally::freedWith(const PlaceBlocks& place) const {
  __int128 freed = static_cast<__int128>(place.ownBytes) + place.folderBytes;
  std::set<std::pair<dev_t, ino_t>> counted;
  for (const BulkDirectoryReader::LinkedFileName& name : place.linkedNames) {
    const auto key = std::pair(name.deviceID, name.inode);
    const auto found = files_.find(key);
    if (found != files_.end() && found->second.freed() && counted.insert(key).second) {
      freed += found->second.blocks;
    }
  }
  return clamped(freed);
}

namespace RemovalFigure {

int64_t freedAlone(const PlaceBlocks& place) {
  if (place.linkedNames.empty()) {
    return clamped(static_cast<__int128>(std::max<int64_t>(0, place.ownBytes)) + std::max<int64_t>(0, place.folderBytes));
  }
  RemovalTally tally;
  tally.add(place);
  return tally.bytes();
}

int64_t freedTogether(std::span<const Place> places) {
  // Outer places first (shorter paths), so that every folder a place may
  // lie in is known when the place comes.
  std::vector<const Place*> ordered;
  ordered.reserve(places.size());
  for (const Place& place : places) {
    if (place.blocks != nullptr) {
      ordered.push_back(&place);
    }
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Place* left, const Place* right) { return left->path.size() < right->path.size(); });
  RemovalTally tally;
  std::unordered_set<std::string_view> taken;
  for (const Place* place : ordered) {
    bool inside = false;
    for (std::string_view path = place->path; !inside;) {
      inside = taken.contains(path);
      const std::string_view parent = vorn::deletingLastPathComponent(path);
      if (parent.empty() || parent == path) {
        break;
      }
      path = parent;
    }
    if (!inside) {
      taken.insert(place->path);
      tally.add(*place->blocks);
    }
  }
  return tally.bytes();
}

void countNamesInTrash(PlaceBlocks& place, const TrashedNameCount& namesInTrash) {
  if (!namesInTrash) {
    return;
  }
  std::map<dev_t, std::map<ino_t, uint64_t>> byDevice;
  for (BulkDirectoryReader::LinkedFileName& name : place.linkedNames) {
    auto known = byDevice.find(name.deviceID);
    if (known == byDevice.end()) {
      known = byDevice.emplace(name.deviceID, namesInTrash(name.deviceID)).first;
    }
    const auto found = known->second.find(name.inode);
    name.namesGone = found == known->second.end() ? 0 : found->second;
  }
}

void markNamesInTrash(PlaceBlocks& place) {
  for (BulkDirectoryReader::LinkedFileName& name : place.linkedNames) {
    name.inTrash = true;
    name.namesGone = 0;
  }
}

PlaceBlocks measure(const std::string& path, const vorn::CancellationToken& cancellation,
                    DirectorySizeSummary* summary) {
  std::vector<BulkDirectoryReader::LinkedFileName> names;
  const DirectorySizeSummary measured = BulkDirectoryReader::measureSize(path, names, cancellation);
  if (summary != nullptr) {
    *summary = measured;
  }
  return PlaceBlocks::of(measured, std::move(names));
}

PlaceBlocks measure(const std::string& path, const struct stat& info, const vorn::CancellationToken& cancellation,
                    DirectorySizeSummary* summary) {
  std::vector<BulkDirectoryReader::LinkedFileName> names;
  const DirectorySizeSummary measured = BulkDirectoryReader::measureSize(path, info, names, cancellation);
  if (summary != nullptr) {
    *summary = measured;
  }
  return PlaceBlocks::of(measured, std::move(names));
}

PlaceBlocks measureFileAt(int directory, const char* name, const struct stat& info) {
  const int64_t allocated = BulkDirectoryReader::allocatedSizeAt(directory, name, info);
  if (S_ISREG(info.st_mode) && info.st_nlink > 1) {
    return {0,
            {{info.st_dev, info.st_ino, static_cast<uint64_t>(info.st_nlink), allocated,
              std::max<int64_t>(0, info.st_size), 0}}};
  }
  return PlaceBlocks::ofOwnBytes(S_ISREG(info.st_mode) ? allocated : 0);
}

}  // namespace RemovalFigure

TrashedNames::TrashedNames() : homeTrashRoot_(TrashFolderRule().homeTrashRoot()) {}

RemovalFigure::TrashedNameCount TrashedNames::count() {
  return [this](dev_t device) {
    const std::lock_guard lock(lock_);
    const auto found = byDevice_.find(device);
    if (found != byDevice_.end()) {
      return found->second;
    }
    return byDevice_.emplace(device, LinkedFileRelease::namesInUsersTrashes(device, homeTrashRoot_)).first->second;
  };
}

}  // namespace sorvik
