/*
 * Walks a folder tree once, in the constructor, and answers each later question from the tables
 * that walk filled: regular files by device and inode, the names that lead to them, and the blocks
 * of each folder. The queries read only these tables, so they describe the disk at the moment of
 * the walk. Because hard links meet in one table entry, a file's blocks enter a sum once however
 * many names match. Paths are compared as text, so a query must spell a path the way the walk
 * built it: the normalised root, then entry names joined by single slashes.
 */
#include "support/DiskOracle.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace sorvik::testing {
namespace {

// The prefix must end at a slash or at the end of the path: "/a/b" and "/a/b/c" lie at or under
// "/a/b", but "/a/bc" does not.
bool liesAtOrUnder(const std::string& path, const std::string& folder) {
  // The root already ends in its slash, so the check of the next character below would turn "/usr"
  // away.
  if (folder == "/") {
    return true;
  }
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool liesInAny(const std::string& path, const std::vector<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& folder) { return liesAtOrUnder(path, folder); });
}

// Where the data of the file at `path` that its file system marks shared
// lies, asked extent by extent.
std::vector<std::pair<uint64_t, uint64_t>> sharedExtentsOf(const std::string& path) {
  std::vector<std::pair<uint64_t, uint64_t>> shared;
  // O_NOFOLLOW and O_NONBLOCK matter if the name changed since lstat: a link is refused, and a
  // FIFO does not block the open.
  const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    return shared;
  }
  constexpr unsigned count = 32;
  // The kernel writes the extents straight behind the fiemap header, so one buffer must hold the
  // header and all 32 of them.
  std::vector<char> room(sizeof(fiemap) + count * sizeof(fiemap_extent));
  uint64_t start = 0;
  for (bool last = false; !last;) {
    std::fill(room.begin(), room.end(), 0);
    auto* map = reinterpret_cast<fiemap*>(room.data());
    map->fm_start = start;
    map->fm_length = FIEMAP_MAX_OFFSET - start;
    map->fm_extent_count = count;
    // A file system that does not answer FIEMAP ends the loop as well, and the ranges gathered so
    // far are returned.
    if (::ioctl(file, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) {
      break;
    }
    for (unsigned index = 0; index < map->fm_mapped_extents; ++index) {
      const fiemap_extent& extent = map->fm_extents[index];
      if ((extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0) {
        shared.emplace_back(extent.fe_physical, extent.fe_physical + extent.fe_length);
      }
      // The next request starts where this extent ends, so a file of more than 32 extents is read
      // in several rounds.
      start = extent.fe_logical + extent.fe_length;
      last = last || (extent.fe_flags & FIEMAP_EXTENT_LAST) != 0;
    }
    last = last || map->fm_mapped_extents < count;
  }
  ::close(file);
  return shared;
}

}  // namespace

DiskOracle::DiskOracle(const std::filesystem::path& root, std::vector<std::filesystem::path> excluded) {
  for (const std::filesystem::path& folder : excluded) {
    excluded_.insert(folder.lexically_normal().string());
  }
  struct stat info {};
  const std::string top = root.lexically_normal().string();
  // A root that is missing or no folder leaves every table empty, and the sums are then 0.
  if (::lstat(top.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    walk(top, info.st_dev);
  }
}

void DiskOracle::walk(const std::string& folder, dev_t device) {
  struct stat own {};
  if (::lstat(folder.c_str(), &own) == 0) {
    // st_blocks counts units of 512 bytes whatever the block size of the file system: 8 means 4096
    // bytes. This is noted before opendir, so an unreadable folder still counts with its own
    // blocks.
    folders_[folder] = static_cast<int64_t>(own.st_blocks) * 512;
  }
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    unreadable_.push_back(folder);
    return;
  }
  std::vector<std::string> folders;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
    if (excluded_.contains(path)) {
      continue;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      if (info.st_dev == device) {
        folders.push_back(path);
      }
    } else if (S_ISREG(info.st_mode)) {
      File& file = files_[{info.st_dev, info.st_ino}];
      // Only the first name met asks for the extents; further hard links lead to the same data.
      if (file.names.empty() && info.st_blocks > 0) {
        file.shared = sharedExtentsOf(path);
      }
      file.bytes = static_cast<int64_t>(info.st_blocks) * 512;
      file.length = info.st_size;
      file.links = info.st_nlink;
      file.names.push_back(path);
      byName_[path] = {info.st_dev, info.st_ino};
      ++names_;
    }
  }
  ::closedir(listing);
  // The inner folders wait until the listing is closed, so a deep tree does not hold one
  // descriptor per level. Sorting them keeps the order of folders independent of readdir.
  std::sort(folders.begin(), folders.end());
  for (const std::string& inner : folders) {
    walk(inner, device);
  }
}

int64_t DiskOracle::bytes() const {
  int64_t total = 0;
  for (const auto& [key, file] : files_) {
    total += file.bytes;
  }
  return total;
}

int64_t DiskOracle::bytesUnder(const std::string& path) const {
  int64_t total = 0;
  for (const auto& [key, file] : files_) {
    if (std::any_of(file.names.begin(), file.names.end(),
                    [&](const std::string& name) { return liesAtOrUnder(name, path); })) {
      total += file.bytes;
    }
  }
  return total;
}

int64_t DiskOracle::bytesUnder(const std::vector<std::string>& paths) const {
  int64_t total = 0;
  for (const auto& [key, file] : files_) {
    if (std::any_of(file.names.begin(), file.names.end(),
                    [&](const std::string& name) { return liesInAny(name, paths); })) {
      total += file.bytes;
    }
  }
  return total;
}

int64_t DiskOracle::bytesOnlyUnder(const std::string& path) const {
  int64_t total = 0;
  for (const auto& [key, file] : files_) {
    // Fewer names met than the link count means that another name exists outside the walk and
    // keeps the data. With 3 links and 2 names met, the file is left out.
    if (file.names.size() == file.links && std::all_of(file.names.begin(), file.names.end(), [&](const std::string& name) {
          return liesAtOrUnder(name, path);
        })) {
      total += file.bytes;
    }
  }
  for (const auto& [folder, blocks] : folders_) {
    // The folder at `path` itself is left out because emptying it does not remove it.
    if (folder != path && liesAtOrUnder(folder, path)) {
      total += blocks;
    }
  }
  return total;
}

int64_t DiskOracle::freedByRemoving(const std::vector<std::string>& paths, const std::vector<std::string>& gone) const {
  int64_t total = 0;
  // Each piece of shared data, by device: the files holding it, whether
  // each goes (or is gone) and whether one of them goes.
  struct Holder {
    // One end of a shared range. The sweep below counts a file in at the start of its range and
    // out at the end.
    uint64_t at;
    bool opens;
    const File* file;
  };
  std::map<dev_t, std::vector<Holder>> holders;
  std::map<const File*, std::pair<bool, bool>> verdicts;  // touched, every name goes or is gone
  for (const auto& [key, file] : files_) {
    const bool touched = std::any_of(file.names.begin(), file.names.end(),
                                     [&](const std::string& name) { return liesInAny(name, paths); });
    const bool allNamesGo = file.names.size() == file.links &&
                            std::all_of(file.names.begin(), file.names.end(), [&](const std::string& name) {
                              return liesInAny(name, paths) || liesInAny(name, gone);
                            });
    int64_t shared = 0;
    for (const auto& [start, end] : file.shared) {
      shared += static_cast<int64_t>(end - start);
      holders[key.first].push_back({start, true, &file});
      holders[key.first].push_back({end, false, &file});
    }
    verdicts[&file] = {touched, allNamesGo};
    if (touched && allNamesGo) {
      // The shared part is taken off here and added by the sweep below, once for all its holders:
      // 12288 bytes with 8192 shared add 4096 now. The lower bound of 0 covers files whose extents
      // add up to more than their blocks.
      total += std::max<int64_t>(0, file.bytes - shared);
    }
  }
  for (auto& [device, ends] : holders) {
    std::sort(ends.begin(), ends.end(), [](const Holder& left, const Holder& right) {
      return left.at != right.at ? left.at < right.at : left.opens < right.opens;
    });
    std::map<const File*, int> open;
    // Sweeps from one offset to the next. With A holding 0 to 100 and B holding 50 to 100, the
    // stretch from 0 to 50 has one holder and is skipped; the stretch from 50 to 100 has two and
    // adds 50 bytes if both go.
    for (size_t index = 0; index < ends.size();) {
      const uint64_t at = ends[index].at;
      for (; index < ends.size() && ends[index].at == at; ++index) {
        // A count, not a flag, since one file may refer to the same data twice and holds it until
        // its last range closes.
        if ((open[ends[index].file] += ends[index].opens ? 1 : -1) == 0) {
          open.erase(ends[index].file);
        }
      }
      if (index == ends.size() || open.size() < 2) {
        continue;  // one holder met: the other lies where the walk did not go
      }
      bool everyGoes = true;
      bool oneGoes = false;
      for (const auto& [file, count] : open) {
        everyGoes = everyGoes && verdicts[file].second;
        oneGoes = oneGoes || verdicts[file].first;
      }
      // Without `oneGoes`, data whose holders all lie in `gone` already would be credited to this
      // removal.
      if (everyGoes && oneGoes) {
        total += static_cast<int64_t>(ends[index].at - at);
      }
    }
  }
  for (const auto& [folder, blocks] : folders_) {
    if (liesInAny(folder, paths)) {
      total += blocks;
    }
  }
  return total;
}

int64_t DiskOracle::sharedBytes() const {
  std::map<dev_t, std::vector<std::pair<uint64_t, uint64_t>>> pieces;
  for (const auto& [key, file] : files_) {
    pieces[key.first].insert(pieces[key.first].end(), file.shared.begin(), file.shared.end());
  }
  int64_t total = 0;
  for (auto& [device, ranges] : pieces) {
    std::sort(ranges.begin(), ranges.end());
    // `reached` is the end of what has been counted on this device, so overlaps count once: 0 to
    // 100 and 50 to 150 add 100, then 50.
    uint64_t reached = 0;
    for (const auto& [start, end] : ranges) {
      const uint64_t from = std::max(start, reached);
      if (end > from) {
        total += static_cast<int64_t>(end - from);
        reached = end;
      }
    }
  }
  return total;
}

const DiskOracle::File* DiskOracle::fileNamed(const std::string& path) const {
  const auto key = byName_.find(path);
  // The walk fills both tables together, so `at` finds every key kept in `byName_`. The pointer is
  // good as long as the oracle lives.
  return key != byName_.end() ? &files_.at(key->second) : nullptr;
}

int64_t DiskOracle::blocksOf(const std::string& path) const {
  const File* file = fileNamed(path);
  return file != nullptr ? file->bytes : 0;
}

std::vector<std::string> DiskOracle::namesOf(const std::string& path) const {
  const File* file = fileNamed(path);
  return file != nullptr ? file->names : std::vector<std::string>{};
}

}  // namespace sorvik::testing
