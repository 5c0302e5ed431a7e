/*
 * Works out how many bytes removing a set of places frees when files have several names or share
 * data extents. The measuring functions turn a path into a PlaceBlocks, the Trash helpers add what
 * already lies in a Trash, and RemovalTally takes places in and out and sums plain bytes, files of
 * several names that are freed, and shared data whose holders go. Names are tallied as they come;
 * shared data is swept only when asked for, and the result is kept until a change touches names or
 * extents.
 */
#include "SorvikCore/Scanner/RemovalFigure.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Platform/SharedExtents.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <set>
#include <unordered_set>

namespace sorvik {
namespace {

// Sums are kept in 128 bits so that adding and taking away cannot overflow on the way; only the
// final figure is cut to the range 0 to the largest int64_t.
int64_t clamped(__int128 value) {
  constexpr __int128 largest = std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(std::clamp<__int128>(value, 0, largest));
}

}  // namespace

// Negative sizes become 0 here. No holders in a Trash are known yet: countNamesInTrash fills those
// in.
PlaceBlocks PlaceBlocks::of(const DirectorySizeSummary& measured,
                            std::vector<BulkDirectoryReader::LinkedFileName> names) {
  return {std::max<int64_t>(0, measured.allocatedSize), std::move(names), std::max<int64_t>(0, measured.folderBytes),
          measured.sharedExtents, {}};
}

// The lists are joined with duplicates left in; the tally is what counts a file or a holder met
// twice only once.
void PlaceBlocks::add(const PlaceBlocks& other) {
  ownBytes = saturatingAdd(ownBytes, other.ownBytes);
  folderBytes = saturatingAdd(folderBytes, other.folderBytes);
  linkedNames.insert(linkedNames.end(), other.linkedNames.begin(), other.linkedNames.end());
  sharedExtents.insert(sharedExtents.end(), other.sharedExtents.begin(), other.sharedExtents.end());
  sharedExtentsGone.insert(sharedExtentsGone.end(), other.sharedExtentsGone.begin(), other.sharedExtentsGone.end());
}

// Adds a place (`sign` 1) or takes it away again (-1). The linked bytes change only when a file
// crosses between freed and not freed, so the cost depends on the place and not on the size of the
// tally. A place must be taken away with the same `inTrash` marks it was added with, or the wrong
// counter goes down.
void RemovalTally::change(const PlaceBlocks& place, int sign) {
  ownBytes_ += sign * (static_cast<__int128>(place.ownBytes) + place.folderBytes);
  if (!place.linkedNames.empty() || !place.sharedExtents.empty() || !place.sharedExtentsGone.empty()) {
    // Whether a file of several names is freed decides whether its shared
    // extents are held or kept.
    sharedData_.reset();
  }
  hold(place.sharedExtents, Holding::held, sign);
  hold(place.sharedExtentsGone, Holding::gone, sign);
  for (const BulkDirectoryReader::LinkedFileName& name : place.linkedNames) {
    const auto key = std::pair(name.deviceID, name.inode);
    auto found = files_.find(key);
    if (found == files_.end()) {
      if (sign < 0) {
        continue;  // never added: nothing to take away
      }
      // The link count and the blocks come from the first name added; later names of the file only
      // move its counters.
      found = files_.emplace(key, File{0, 0, 0, name.linkCount, name.allocatedSize}).first;
    }
    File& file = found->second;
    // A file counts only while some place holds a name of it: names gone to a Trash are not enough
    // by themselves.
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
      // For a file of 8192 bytes, the name that tips it to freed adds 8192, and taking that name
      // away again subtracts the same 8192; names in between change nothing.
      linkedBytes_ += (isFreed ? 1 : -1) * static_cast<__int128>(file.blocks);
    }
    // Dropping the file also forgets the Trash count noted for it, so a later add starts from
    // fresh figures.
    if (file.held() == 0) {
      files_.erase(found);
    }
  }
}

void RemovalTally::changeKept(const std::vector<SharedExtent>& extents, int sign) {
  if (!extents.empty()) {
    sharedData_.reset();
    hold(extents, Holding::staying, sign);
  }
}

// Counts how often each holder was handed in, so that an extent held through two places stays
// until both are taken away. Taking away one that was never added does nothing. Entries leave at
// 0, which lets `extents_.empty()` stand for no shared data at all.
void RemovalTally::hold(const std::vector<SharedExtent>& extents, Holding holding, int sign) {
  for (const SharedExtent& extent : extents) {
    const ExtentHolder holder{extent.deviceID, extent.physical, extent.length, extent.inode, holding};
    if (sign > 0) {
      ++extents_[holder];
    } else if (const auto found = extents_.find(holder); found != extents_.end() && --found->second == 0) {
      extents_.erase(found);
    }
  }
}

int64_t RemovalTally::bytes() const {
  // The sweep is skipped when no extents are held, and the sum is clamped only once, after all
  // three parts are in.
  return clamped(ownBytes_ + linkedBytes_ + (extents_.empty() ? 0 : sharedData().freedBytes));
}

// Sweeps each device's extents from low to high offsets and judges every stretch between two
// neighbouring ends. Say files A and B are both held, A over 0 to 100 and B over 50 to 150: only
// 50 to 100 has two holders, so 50 bytes are freed. The rest is shared with a holder not known
// here and stays. The result is cached although the method is const, so two threads must not ask
// one tally at once.
const RemovalTally::SharedData& RemovalTally::sharedData() const {
  if (sharedData_) {
    return *sharedData_;
  }
  SharedData data;
  // Each part of a device's data between two ends of holders' extents is
  // held by the same holders throughout: it is freed when no file that
  // stays holds it (a name of a file of several names outside), a file the
  // places hold is among its holders, and a second holder lies in them or
  // in a Trash. Holders are files, by inode: one met twice (two names of
  // it, or a holder in a Trash that the places hold too) is one holder.
  enum Role : uint8_t { held = 0, kept = 1, gone = 2 };
  struct End {
    uint64_t at;
    bool opens;
    ino_t inode;
    Role role;
  };
  std::set<std::pair<dev_t, ino_t>> keptElsewhere;
  std::set<std::pair<dev_t, ino_t>> countedOnce;
  // Relies on the map keeping the holders of one device together: offsets of different devices
  // must never meet in one sweep.
  for (auto first = extents_.begin(); first != extents_.end();) {
    const dev_t device = first->first.device;
    std::vector<End> ends;
    for (; first != extents_.end() && first->first.device == device; ++first) {
      const ExtentHolder& holder = first->first;
      Role role = holder.holding == Holding::gone ? gone : holder.holding == Holding::staying ? kept : held;
      if (role == held) {
        // Only files of several names are in `files_`; a held file not found there has no other
        // name to keep it and stays `held`.
        const auto file = files_.find({device, holder.inode});
        if (file != files_.end() && !file->second.freed()) {
          role = kept;
        }
      }
      // The end stops at the largest uint64_t instead of wrapping to a low offset, which would
      // close the extent before it opens.
      const uint64_t end = holder.physical + std::min(holder.length, ~uint64_t{0} - holder.physical);
      ends.push_back({holder.physical, true, holder.inode, role});
      ends.push_back({end, false, holder.inode, role});
    }
    std::sort(ends.begin(), ends.end(), [](const End& left, const End& right) {
      return left.at != right.at ? left.at < right.at : left.opens < right.opens;
    });
    // Each holder's extents over the part, by role.
    std::map<ino_t, std::array<uint32_t, 3>> active;
    for (size_t index = 0; index < ends.size();) {
      const uint64_t at = ends[index].at;
      // Every end at this offset is applied before the stretch after it is judged, so extents that
      // merely touch never count as overlapping.
      for (; index < ends.size() && ends[index].at == at; ++index) {
        std::array<uint32_t, 3>& counts = active[ends[index].inode];
        // Adding the unsigned form of -1 wraps round and takes one off; the counter is back at 0
        // once each opening has met its closing.
        counts[ends[index].role] += ends[index].opens ? 1 : static_cast<uint32_t>(-1);
        if (counts == std::array<uint32_t, 3>{}) {
          active.erase(ends[index].inode);
        }
      }
      // Nothing follows the last offset, and a gap between extents has no holders to judge.
      if (index == ends.size() || active.empty()) {
        continue;
      }
      const uint64_t length = ends[index].at - at;
      bool anyKept = false;
      size_t holders = 0;
      size_t heldHere = 0;
      for (const auto& [inode, counts] : active) {
        // A file the places hold goes, also where it is known to stay
        // under another row.
        anyKept = anyKept || (counts[kept] > 0 && counts[held] == 0);
        heldHere += counts[held] > 0 ? 1 : 0;
        // A file held by the places and also found in a Trash is one holder here, since both roles
        // sit under its inode.
        holders += counts[held] > 0 || counts[gone] > 0 ? 1 : 0;
      }
      // The extents are known to be shared, so a lone known holder means another one elsewhere
      // that keeps the data. One file from the places and one in a Trash are enough for freeing;
      // holders in a Trash alone are not.
      const bool freed = !anyKept && heldHere >= 1 && holders >= 2;
      if (freed) {
        data.freedBytes += length;
        // A freed stretch that starts where the last one ended extends it, which keeps the parts
        // few, ascending and free of overlaps, as the binary search in `freedWith` needs.
        if (!data.freedParts.empty() && std::get<0>(data.freedParts.back()) == device &&
            std::get<2>(data.freedParts.back()) == at) {
          std::get<2>(data.freedParts.back()) = at + length;
        } else {
          data.freedParts.emplace_back(device, at, at + length);
        }
      }
      for (const auto& [inode, counts] : active) {
        if (counts[held] > 0) {
          if (!freed) {
            // One file can land in both sets, when part of its data is freed with another held
            // file and another part stays.
            keptElsewhere.insert({device, inode});
          } else if (heldHere >= 2) {
            countedOnce.insert({device, inode});
          }
        }
      }
    }
  }
  data.keptElsewhere = static_cast<int64_t>(keptElsewhere.size());
  data.countedOnce = static_cast<int64_t>(countedOnce.size());
  return sharedData_.emplace(std::move(data));
}

// A file stays in `files_` only while a place holds a name of it, so each one not freed is a file
// whose other names keep it.
int64_t RemovalTally::filesKeptByOtherNames() const {
  return static_cast<int64_t>(
      std::count_if(files_.begin(), files_.end(), [](const auto& entry) { return !entry.second.freed(); }));
}

int64_t RemovalTally::filesSharingDataKeptElsewhere() const {
  return extents_.empty() ? 0 : sharedData().keptElsewhere;
}

int64_t RemovalTally::filesSharingDataCountedOnce() const {
  return extents_.empty() ? 0 : sharedData().countedOnce;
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

// The bytes of `place` that go when everything in the tally goes. Two places holding one name each
// of a freed file both get its full blocks, so these figures may add up to more than `bytes()`.
// Its plain bytes count whether or not it was added to the tally.
int64_t RemovalTally::freedWith(const PlaceBlocks& place) const {
  __int128 freed = static_cast<__int128>(place.ownBytes) + place.folderBytes;
  std::set<std::pair<dev_t, ino_t>> counted;
  for (const BulkDirectoryReader::LinkedFileName& name : place.linkedNames) {
    const auto key = std::pair(name.deviceID, name.inode);
    const auto found = files_.find(key);
    // `counted` keeps a place that holds several names of one file from getting its blocks more
    // than once.
    if (found != files_.end() && found->second.freed() && counted.insert(key).second) {
      freed += found->second.blocks;
    }
  }
  if (!place.sharedExtents.empty() && !extents_.empty()) {
    // The parts of the place's extents the removal frees, each once.
    const std::vector<std::tuple<dev_t, uint64_t, uint64_t>>& parts = sharedData().freedParts;
    std::vector<std::tuple<dev_t, uint64_t, uint64_t>> own;
    for (const SharedExtent& extent : place.sharedExtents) {
      own.emplace_back(extent.deviceID, extent.physical, extent.physical + extent.length);
    }
    // The place's data once: its extents joined where they overlap.
    std::sort(own.begin(), own.end());
    std::vector<std::tuple<dev_t, uint64_t, uint64_t>> joined;
    // Sorted by device and start, each range needs comparing only with the last one joined: 0 to
    // 100 and 60 to 150 become 0 to 150, so the 40 bytes in common count once.
    for (const auto& extent : own) {
      if (!joined.empty() && std::get<0>(joined.back()) == std::get<0>(extent) &&
          std::get<2>(joined.back()) >= std::get<1>(extent)) {
        std::get<2>(joined.back()) = std::max(std::get<2>(joined.back()), std::get<2>(extent));
      } else {
        joined.push_back(extent);
      }
    }
    for (const auto& [device, start, end] : joined) {
      // The parts do not overlap: only the last one starting before the
      // extent may reach into it.
      auto part = std::upper_bound(parts.begin(), parts.end(), std::tuple<dev_t, uint64_t, uint64_t>{device, start, 0});
      if (part != parts.begin() && std::get<0>(*std::prev(part)) == device) {
        --part;
      }
      for (; part != parts.end() && std::get<0>(*part) == device && std::get<1>(*part) < end; ++part) {
        const uint64_t low = std::max(start, std::get<1>(*part));
        const uint64_t high = std::min(end, std::get<2>(*part));
        // The part stepped back to may end before the range starts; it then adds 0 instead of an
        // unsigned difference that wraps.
        freed += high > low ? high - low : 0;
      }
    }
  }
  return clamped(freed);
}

namespace RemovalFigure {

// Plain places skip the tally; the result is the same sum, with negative figures taken as 0.
int64_t freedAlone(const PlaceBlocks& place) {
  if (place.linkedNames.empty() && place.sharedExtents.empty()) {
    return clamped(static_cast<__int128>(std::max<int64_t>(0, place.ownBytes)) + std::max<int64_t>(0, place.folderBytes));
  }
  RemovalTally tally;
  tally.add(place);
  return tally.bytes();
}

// Counts a place only when neither it nor a folder above it was counted already, since the outer
// place's measure covers what lies below. Given /a, /a/b and /a again, the first alone is added.
// Paths are compared as spelled, so they must all be written in the same form. Places without
// blocks are passed over and do not cover anything.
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
    // Climbs from the place itself to the root, so an equal path is caught as well; /ab climbs to
    // / and never meets /a. The root ends the climb, being its own parent or having none.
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

// Fills in what already lies in a Trash for the place's files. Earlier figures are replaced, not
// added to, so it may be called again on the same place. Without a function to ask, the place is
// left as it is.
void countNamesInTrash(PlaceBlocks& place, const TrashedNameCount& namesInTrash) {
  if (!namesInTrash) {
    return;
  }
  std::map<dev_t, TrashedHolders> byDevice;
  const auto trashedOn = [&](dev_t device) -> const TrashedHolders& {
    auto known = byDevice.find(device);
    if (known == byDevice.end()) {
      // The walk of a Trash is asked for once per device. References into a std::map survive later
      // insertions, so the ones handed out stay valid.
      known = byDevice.emplace(device, namesInTrash(device)).first;
    }
    return known->second;
  };
  for (BulkDirectoryReader::LinkedFileName& name : place.linkedNames) {
    const std::map<ino_t, uint64_t>& names = trashedOn(name.deviceID).names;
    const auto found = names.find(name.inode);
    name.namesGone = found == names.end() ? 0 : found->second;
  }
  place.sharedExtentsGone.clear();
  std::set<dev_t> devices;
  for (const SharedExtent& extent : place.sharedExtents) {
    devices.insert(extent.deviceID);
  }
  for (const dev_t device : devices) {
    const std::vector<SharedExtent>& trashed = trashedOn(device).sharedExtents;
    if (trashed.empty()) {
      continue;
    }
    std::vector<SharedExtent> own;
    std::copy_if(place.sharedExtents.begin(), place.sharedExtents.end(), std::back_inserter(own),
                 [device](const SharedExtent& extent) { return extent.deviceID == device; });
    std::vector<SharedExtent> holders = holdersAmong(trashed, own);
    place.sharedExtentsGone.insert(place.sharedExtentsGone.end(), holders.begin(), holders.end());
  }
}

// For a place that lies in a Trash itself: its names are marked so, and figures from an earlier
// Trash count are dropped, leaving only the names the place holds.
void markNamesInTrash(PlaceBlocks& place) {
  for (BulkDirectoryReader::LinkedFileName& name : place.linkedNames) {
    name.inTrash = true;
    name.namesGone = 0;
  }
  place.sharedExtentsGone.clear();
}

// The holders in `trashed` that overlap any of `extents`, each once and with its full length.
// `trashed` must be sorted by device and physical start, or the binary search misses some;
// `extents` may come in any order.
std::vector<SharedExtent> holdersAmong(const std::vector<SharedExtent>& trashed,
                                       const std::vector<SharedExtent>& extents) {
  std::vector<SharedExtent> holders;
  if (trashed.empty() || extents.empty()) {
    return holders;
  }
  // A holder can reach into an extent only from at most this far before it. With a longest length
  // of 100 and an extent at 450, the search starts at 350.
  uint64_t longest = 0;
  for (const SharedExtent& extent : trashed) {
    longest = std::max(longest, extent.length);
  }
  for (const SharedExtent& extent : extents) {
    const uint64_t end = extent.physical + extent.length;
    // Every holder that starts early enough to reach into the extent.
    SharedExtent from{extent.deviceID, 0, extent.physical - std::min(extent.physical, longest), 0};
    for (auto holder = std::lower_bound(trashed.begin(), trashed.end(), from,
                                        [](const SharedExtent& left, const SharedExtent& right) {
                                          return std::pair(left.deviceID, left.physical) <
                                                 std::pair(right.deviceID, right.physical);
                                        });
         holder != trashed.end() && holder->deviceID == extent.deviceID && holder->physical < end; ++holder) {
      // Starting early enough is not yet overlapping: a holder at 360 with length 50 ends at 410
      // and does not reach 450.
      if (holder->physical + holder->length > extent.physical) {
        holders.push_back(*holder);
      }
    }
  }
  // A holder that overlaps two of the extents was added twice; sorting brings the copies together
  // for `unique`.
  std::sort(holders.begin(), holders.end());
  holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
  return holders;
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

// Splits a file's allocated bytes into those it has to itself and those it shares. With 100
// allocated and 30 of them shared, 70 are its own and the 30 travel as extents, to count only when
// their other holders go too. Anything but a regular file gives 0 bytes.
PlaceBlocks measureFileAt(int directory, const char* name, const struct stat& info) {
  int64_t allocated = BulkDirectoryReader::allocatedSizeAt(directory, name, info);
  std::vector<SharedExtent> shared;
  if (S_ISREG(info.st_mode) && allocated > 0 && mayShareExtents(directory)) {
    // Its data shared with other files is freed with the last of them.
    uint64_t sharedBytes = 0;
    for (const ExtentRange& extent : sharedExtentsOf(directory, name)) {
      shared.push_back({info.st_dev, info.st_ino, extent.physical, extent.length});
      sharedBytes += extent.length;
    }
    // The shared ranges may add up to more than the allocated size; the subtraction then stops at
    // 0 instead of wrapping.
    allocated = static_cast<int64_t>(static_cast<uint64_t>(allocated) -
                                     std::min(static_cast<uint64_t>(allocated), sharedBytes));
  }
  if (S_ISREG(info.st_mode) && info.st_nlink > 1) {
    // With several names nothing counts as plain bytes: the unshared part goes with the linked
    // name, so that the tally adds it only once the file is freed.
    return {0,
            {{info.st_dev, info.st_ino, static_cast<uint64_t>(info.st_nlink), allocated,
              std::max<int64_t>(0, info.st_size), 0}},
            0,
            std::move(shared),
            {}};
  }
  PlaceBlocks place = PlaceBlocks::ofOwnBytes(S_ISREG(info.st_mode) ? allocated : 0);
  place.sharedExtents = std::move(shared);
  return place;
}

// Gives one figure per item, in the order given: what the tally grows by when that item joins
// those before it. A file spread over several items is therefore credited to the one that
// completes it, and another order may move bytes between items.
std::vector<int64_t> freedInTrash(const std::vector<std::string>& items, const TrashedNameCount& namesInTrash) {
  std::vector<int64_t> freed;
  RemovalTally tally;
  std::map<dev_t, TrashedHolders> trashed;
  const auto trashedOn = [&](dev_t device) -> const TrashedHolders& {
    auto known = trashed.find(device);
    if (known == trashed.end()) {
      // An empty answer is stored first, so that without a function to ask every device simply has
      // no known holders.
      known = trashed.emplace(device, TrashedHolders{}).first;
      if (namesInTrash) {
        known->second = namesInTrash(device);
      }
    }
    return known->second;
  };
  for (const std::string& item : items) {
    PlaceBlocks place = measure(item);
    // Its own names lie in a Trash, and so may the others': a file goes
    // from the user's view once all of them do.
    for (BulkDirectoryReader::LinkedFileName& name : place.linkedNames) {
      const std::map<ino_t, uint64_t>& names = trashedOn(name.deviceID).names;
      const auto found = names.find(name.inode);
      name.inTrash = true;
      name.namesGone = found == names.end() ? 0 : found->second;
    }
    std::set<dev_t> devices;
    for (const SharedExtent& extent : place.sharedExtents) {
      devices.insert(extent.deviceID);
    }
    for (const dev_t device : devices) {
      std::vector<SharedExtent> own;
      std::copy_if(place.sharedExtents.begin(), place.sharedExtents.end(), std::back_inserter(own),
                   [device](const SharedExtent& extent) { return extent.deviceID == device; });
      std::vector<SharedExtent> holders = holdersAmong(trashedOn(device).sharedExtents, own);
      place.sharedExtentsGone.insert(place.sharedExtentsGone.end(), holders.begin(), holders.end());
    }
    const int64_t before = tally.bytes();
    tally.add(place);
    freed.push_back(std::max<int64_t>(0, tally.bytes() - before));
  }
  return freed;
}

// Tells the tally which known holders stay. Those under a removed place are left out, because they
// go with it and must not keep the data alive. Only the holder's path is standardised here, so
// `removed` must already be.
void keepHoldersOutside(RemovalTally& tally, const std::vector<KnownHolder>& known,
                        const std::vector<std::string>& removed) {
  for (const KnownHolder& holder : known) {
    const std::string path = vorn::standardizedPath(holder.path);
    if (std::none_of(removed.begin(), removed.end(),
                     [&](const std::string& place) { return vorn::pathLiesUnder(path, place); })) {
      tally.keep(holder.extents);
    }
  }
}

// The shared extents of the one regular file at `path`. An empty result may mean that nothing is
// shared, that the path is no regular file, or that it could not be read. A symbolic link is not
// followed, so its target's data is never taken for its own.
std::vector<SharedExtent> sharedExtentsAt(const std::string& path) {
  std::vector<SharedExtent> shared;
  const vorn::UniqueDescriptor folder(
      ::open(std::string(vorn::deletingLastPathComponent(path)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  const std::string name(vorn::lastPathComponent(path));
  struct stat info {};
  if (folder.get() < 0 || ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(info.st_mode) || !mayShareExtents(folder.get())) {
    return shared;
  }
  for (const ExtentRange& extent : sharedExtentsOf(folder.get(), name.c_str())) {
    shared.push_back({info.st_dev, info.st_ino, extent.physical, extent.length});
  }
  return shared;
}

}  // namespace RemovalFigure

TrashedNames::TrashedNames() : homeTrashRoot_(TrashFolderRule().homeTrashRoot()) {}

// The function returned uses this object, which must outlive it. Each device's Trashes are walked
// on the first question and the answer is kept, so later changes to a Trash do not show.
RemovalFigure::TrashedNameCount TrashedNames::count() {
  return [this](dev_t device) {
    // Held during the walk too: a second thread asking for the same device waits for the answer
    // instead of walking the Trash again.
    const std::lock_guard lock(lock_);
    const auto found = byDevice_.find(device);
    if (found != byDevice_.end()) {
      return found->second;
    }
    return byDevice_.emplace(device, LinkedFileRelease::holdersInUsersTrashes(device, homeTrashRoot_)).first->second;
  };
}

}  // namespace sorvik
