/*
 * Finds the newest access time below a path and tells whether its mount keeps access times at all.
 * The walk goes depth first through open folder descriptors, each entry looked up relative to its
 * parent's, and folds each regular file's time into one shared maximum. Entries it cannot read are
 * passed over, so a result may rest on part of the tree. The mount check is separate: the walk
 * does not consult it.
 */
#include "SorvikCore/Uninstaller/LastUseTimes.h"

#include "SorvikCore/Platform/MountTable.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace sorvik::LastUseTimes {
namespace {

// The root is level 1, so the deepest folder listed lies 63 below it. Each level keeps two
// descriptors open while its subfolders are walked, which this bounds too.
constexpr int deepestLevel = 64;

Date accessDate(const struct stat& info) {
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(info.st_atim.tv_sec) +
                                                         std::chrono::nanoseconds(info.st_atim.tv_nsec)));
}

struct Walk {
  const std::set<std::string>& excluded;
  const vorn::CancellationToken& cancellation;
  dev_t device;
  std::optional<Date> newest;
  bool cancelled = false;

  void note(const struct stat& info) {
    const Date accessed = accessDate(info);
    if (!newest || *newest < accessed) {
      newest = accessed;
    }
  }

  // `folder` is open; `relative` its path below the walk's root ("" for it).
  void walk(int folder, const std::string& relative, int level) {
    if (cancellation.isCancelled()) {
      cancelled = true;
      return;
    }
    // closedir() closes the descriptor its stream was made from. The stream gets a duplicate, so
    // `folder` stays open for the lookups below and remains the caller's to close.
    const int listing = ::dup(folder);
    if (listing < 0) {
      return;
    }
    const auto closeStream = [](DIR* stream) { ::closedir(stream); };
    std::unique_ptr<DIR, decltype(closeStream)> stream(::fdopendir(listing), closeStream);
    if (!stream) {
      ::close(listing);
      return;
    }
    while (const dirent* entry = ::readdir(stream.get())) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      const std::string below = relative.empty() ? std::string(name) : relative + "/" + std::string(name);
      // Compared as a whole relative path: "a/b" leaves out b inside a, not a "b" elsewhere. A
      // folder skipped here is never opened, which drops everything below it.
      if (excluded.contains(below)) {
        continue;
      }
      struct stat info {};
      if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        continue;
      }
      // A symbolic link is neither a regular file nor a folder here, so it falls through both
      // branches.
      if (S_ISREG(info.st_mode)) {
        note(info);
      } else if (S_ISDIR(info.st_mode) && info.st_dev == device && level < deepestLevel) {
        const vorn::UniqueDescriptor child(
            ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (child.get() >= 0) {
          walk(child.get(), below, level + 1);
        }
      }
      // Set by a call further down; each level returns in turn, closing its stream and descriptor.
      if (cancelled) {
        return;
      }
    }
  }
};

}  // namespace

std::optional<Date> newestAccessTime(const std::string& path, const std::set<std::string>& excluded,
                                     const vorn::CancellationToken& cancellation) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  Walk walk{excluded, cancellation, info.st_dev, std::nullopt};
  if (S_ISREG(info.st_mode)) {
    walk.note(info);
    return walk.newest;
  }
  if (!S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  const vorn::UniqueDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) {
    return std::nullopt;
  }
  walk.walk(folder.get(), "", 1);
  // A cancelled walk may have missed the newest file, so its partial maximum is dropped.
  return walk.cancelled ? std::nullopt : walk.newest;
}

bool recordsAccessTimes(const std::string& path) {
  // Mount points are matched by path, so links are resolved first; otherwise a link would be
  // judged by the volume it lies on, not the one it leads to.
  const std::string real = vorn::realPath(path).value_or(path);
  const MountTable& table = MountTable::current();
  const auto entries = table.entries();
  if (!entries) {
    return true;
  }
  const std::string mountPoint = table.mountPointHolding(real);
  // The last mount at a point is the one in sight.
  for (auto entry = entries->rbegin(); entry != entries->rend(); ++entry) {
    if (entry->mountPoint != mountPoint) {
      continue;
    }
    // Whole options are compared: "rw,noatime" is cut into "rw", then "noatime", which matches,
    // while "nodiratime" does not. Without a comma left, the rest is the last option.
    std::string_view options = entry->mountOptions;
    while (!options.empty()) {
      const size_t comma = options.find(',');
      if (options.substr(0, comma) == "noatime") {
        return false;
      }
      options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    }
    return true;
  }
  return true;
}

}  // namespace sorvik::LastUseTimes
