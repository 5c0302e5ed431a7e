/*
 * Reads memory, swap and pressure figures from the kernel's text files, and finds mounted disk
 * images by matching pool entries to mount points by name. Text is cut into lines and fields as
 * views, and byte sums go through the saturating helpers. A source that cannot be read leaves
 * default figures or an empty list, so callers cannot tell it from a system without swap, pressure
 * or images. The two public methods share only `sources_` and need no order between them.
 */
#include "VornKit/System/VornVirtualMemoryProbe.h"

#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/SaturatingArithmetic.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <set>
#include <string_view>

namespace vorn {
namespace {

// The kernel's files are small; a larger one is not the kernel's.
constexpr size_t largestProcFile = size_t{1} << 20;
constexpr size_t largestConfiguration = size_t{1} << 20;
constexpr int64_t kibibyte = 1024;
// Percent of the last ten seconds in which tasks waited for memory.
constexpr double stallThreshold = 10.0;
// Bounds the walk down the layers of stacked block devices.
constexpr int deepestDeviceStack = 8;

// Splits at runs of blanks, so no field is empty: " a  b" gives "a" and "b". The views point into
// the caller's text, which must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  size_t start = 0;
  while (start < line.size()) {
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) {
      ++start;
    }
    size_t end = start;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') {
      ++end;
    }
    if (end > start) {
      result.push_back(line.substr(start, end - start));
    }
    start = end;
  }
  return result;
}

// Blank lines stay as empty views, but a final line feed adds none: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  size_t start = 0;
  while (start < text.size()) {
    // Without another line feed find returns npos, the largest size_t, so min picks the end of the
    // text.
    const size_t end = std::min(text.find('\n', start), text.size());
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// The text must be a number to its last character: "12" passes, while "12kB", "+12", an empty text
// or a value beyond int64_t gives nothing. A minus sign passes, so callers rule out negatives
// themselves.
std::optional<int64_t> integer(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// The kernel writes " ", tab, line feed and backslash in paths as "\ooo".
std::string unescapedKernelPath(std::string_view text) {
  std::string result;
  for (size_t index = 0; index < text.size(); ++index) {
    // An escape needs three octal digits after the backslash; any other backslash is copied as it
    // is. "\040" gives 0 × 64 + 4 × 8 + 0 = 32, a space.
    if (text[index] == '\\' && index + 4 <= text.size() &&
        std::all_of(text.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                    text.begin() + static_cast<std::ptrdiff_t>(index) + 4,
                    [](char digit) { return digit >= '0' && digit <= '7'; })) {
      result.push_back(static_cast<char>((text[index + 1] - '0') * 64 + (text[index + 2] - '0') * 8 + (text[index + 3] - '0')));
      // Skips the digits; the loop's own increment then moves past the last one.
      index += 3;
    } else {
      result.push_back(text[index]);
    }
  }
  return result;
}

// "Name:   1234 kB" lines, in bytes; lines without the kB unit are counts and left out.
std::map<std::string, int64_t, std::less<>> meminfoBytes(std::string_view text) {
  std::map<std::string, int64_t, std::less<>> values;
  for (const auto line : lines(text)) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    const auto parts = fields(line.substr(colon + 1));
    if (parts.size() == 2 && parts[1] == "kB") {
      if (const auto value = integer(parts[0]); value && *value >= 0) {
        // 2048 kB becomes 2048 × 1024 = 2097152 bytes. The name is copied because the map outlives
        // the text, and emplace keeps the first line of a repeated name.
        values.emplace(std::string(line.substr(0, colon)), saturatingMultiply(*value, kibibyte));
      }
    }
  }
  return values;
}

// Goes by the effective user. An empty result makes the disk-image search leave out the per-user
// volume folders.
std::string userName() {
  passwd entry{};
  passwd* found = nullptr;
  std::array<char, 4096> buffer{};
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    return found->pw_name;
  }
  return {};
}

std::optional<VornVolumeCapacity> statvfsCapacity(const std::filesystem::path& mountPoint) {
  struct statvfs status {};
  if (::statvfs(mountPoint.c_str(), &status) != 0) {
    return std::nullopt;
  }
  // Block counts are unsigned; capping them at INT64_MAX before the cast keeps a huge one from
  // turning negative.
  const auto bytes = [&](fsblkcnt_t blocks) {
    return saturatingMultiply(static_cast<int64_t>(std::min<uint64_t>(blocks, INT64_MAX)),
                             static_cast<int64_t>(status.f_frsize));
  };
  // f_bavail leaves out blocks reserved for the superuser, so those later count as used.
  return VornVolumeCapacity{bytes(status.f_blocks), bytes(status.f_bavail)};
}

// Names come in directory order, unsorted. The dot test drops "." and ".." and hidden entries as
// well; a folder that cannot be opened gives an empty list.
std::vector<std::string> listNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] != '.') {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(listing);
  return names;
}

}  // namespace

VornKernelMemoryFigures VornVirtualMemoryProbe::readKernelMemoryAndSwap() const {
  VornKernelMemoryFigures figures;
  // An unreadable file gives an empty map, which leads to the fallbacks below.
  const auto meminfo = meminfoBytes(readWholeFile(sources_.procRoot / "meminfo", largestProcFile).value_or(""));
  const auto value = [&](std::string_view name) -> std::optional<int64_t> {
    const auto found = meminfo.find(name);
    return found == meminfo.end() ? std::nullopt : std::optional<int64_t>(found->second);
  };
  if (const auto total = value("MemTotal")) {
    figures.physicalTotal = *total;
  } else {
    // sysconf returns -1 for a figure it cannot give, so both are checked before they are
    // multiplied.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    figures.physicalTotal = pages > 0 && pageSize > 0 ? saturatingMultiply(pages, pageSize) : 0;
  }
  const auto activeAnonymous = value("Active(anon)");
  const auto inactiveAnonymous = value("Inactive(anon)");
  // Both figures are needed; if either is missing, physicalUsed and compressed stay 0.
  if (activeAnonymous && inactiveAnonymous) {
    // Linux drops no anonymous page without swapping it: nothing is purgeable.
    const int64_t application = saturatingAdd(*activeAnonymous, *inactiveAnonymous);
    int64_t wired = 0;
    for (const char* name : {"KernelStack", "PageTables", "SecPageTables", "SUnreclaim", "Hugetlb", "Unevictable"}) {
      wired = saturatingAdd(wired, value(name).value_or(0));
    }
    figures.compressed = value("Zswap").value_or(0);
    // The cap keeps use within the total: parts adding up to 17 GiB on a 16 GiB machine are
    // reported as 16 GiB.
    figures.physicalUsed =
        std::min(saturatingAdd(saturatingAdd(application, wired), figures.compressed), figures.physicalTotal);
  }

  // An unreadable table leaves the swap sizes at 0 and swapEncrypted true, the same result as a
  // table without areas.
  if (const auto swaps = readWholeFile(sources_.procRoot / "swaps", largestProcFile)) {
    const auto sysBlock = sources_.sysRoot / "class" / "block";
    const auto deviceName = [&](const std::filesystem::path& area, bool isFile) -> std::string {
      // The block device under the area: its own node for a partition, the
      // file system's device for a file; the name in the path when /sys
      // does not know the number.
      struct stat status {};
      if (::stat(area.c_str(), &status) == 0) {
        // st_rdev is the device a node stands for, st_dev the device that holds the file.
        const dev_t device = isFile ? status.st_dev : status.st_rdev;
        const auto link = sources_.sysRoot / "dev" / "block" /
                          (std::to_string(major(device)) + ":" + std::to_string(minor(device)));
        std::error_code error;
        // The link's target ends in the kernel's name for the device, such as "dm-0", which is the
        // name /sys/class/block goes by.
        const auto target = std::filesystem::read_symlink(link, error);
        if (!error) {
          return target.filename().string();
        }
      }
      // A swap file's path names no device; the empty name makes encryptedDevice answer false.
      return isFile ? std::string() : area.filename().string();
    };
    // A std::function, since the lambda has to call itself. It tests the device, then those
    // beneath it, and answers false below the depth limit, so the recursion ends.
    std::function<bool(const std::string&, int)> encryptedDevice = [&](const std::string& name, int depth) {
      if (name.empty() || depth > deepestDeviceStack) {
        return false;
      }
      if (name.starts_with("zram")) {
        return true;
      }
      // A dm-crypt mapping has a uuid starting with "CRYPT-". A device without that file reads as
      // empty text, and the devices beneath it decide.
      if (readWholeFile(sysBlock / name / "dm" / "uuid", largestProcFile).value_or("").starts_with("CRYPT-")) {
        return true;
      }
      const auto slaves = listNames(sysBlock / name / "slaves");
      return std::any_of(slaves.begin(), slaves.end(),
                         [&](const std::string& slave) { return encryptedDevice(slave, depth + 1); });
    };
    bool everyAreaEncrypted = true;
    bool header = true;
    for (const auto line : lines(*swaps)) {
      // True for the first line only.
      if (std::exchange(header, false)) {
        continue;  // "Filename Type Size Used Priority"
      }
      const auto parts = fields(line);
      if (parts.size() < 4) {
        continue;
      }
      const auto size = integer(parts[2]);
      const auto used = integer(parts[3]);
      // A size that does not parse or is negative adds 0, but its area still takes part in the
      // encryption test.
      figures.swapTotal = saturatingAdd(figures.swapTotal, saturatingMultiply(std::max<int64_t>(size.value_or(0), 0), kibibyte));
      figures.swapUsed = saturatingAdd(figures.swapUsed, saturatingMultiply(std::max<int64_t>(used.value_or(0), 0), kibibyte));
      const std::filesystem::path area = unescapedKernelPath(parts[0]);
      // One unencrypted area settles the answer; && then skips the device lookup for later areas,
      // whose sizes still add up.
      everyAreaEncrypted = everyAreaEncrypted && encryptedDevice(deviceName(area, parts[1] == "file"), 0);
    }
    figures.swapEncrypted = everyAreaEncrypted;
  }

  if (const auto pressure = readWholeFile(sources_.procRoot / "pressure" / "memory", largestProcFile)) {
    double some = 0;
    double full = 0;
    for (const auto line : lines(*pressure)) {
      const auto parts = fields(line);
      // A line reads like "some avg10=12.50 avg60=...", and the number starts after the six
      // characters of "avg10=".
      if (parts.size() < 2 || !parts[1].starts_with("avg10=")) {
        continue;
      }
      double average = 0;
      const auto number = parts[1].substr(6);
      std::from_chars(number.data(), number.data() + number.size(), average);
      if (parts[0] == "some") {
        some = average;
      } else if (parts[0] == "full") {
        full = average;
      }
    }
    // The full stall is judged first: some 25 with full 12 is "critical", some 12.5 with full 3 is
    // "warning".
    figures.pressureLevel = full >= stallThreshold ? "critical" : some >= stallThreshold ? "warning" : "normal";
  }
  return figures;
}

VornMountedDiskImages VornVirtualMemoryProbe::detectMountedTindleSparseDisks() const {
  const auto cacheHome = sources_.cacheHome.value_or(cacheHomeDirectory());
  const auto support = sources_.applicationSupport.value_or(applicationSupportDirectory());
  std::vector<std::filesystem::path> pools{cacheHome / "Tindle" / "Pools"};
  // A configuration that is missing, undecodable or not an object, or whose folder is blank or no
  // string, leaves just the default pool.
  if (const auto text = readWholeFile(support / "Tindle" / "config.json", largestConfiguration)) {
    if (const auto configuration = json::decode(*text); configuration && configuration->is_object()) {
      const auto custom = configuration->find("customPoolDirectory");
      if (custom != configuration->end() && custom->is_string()) {
        const auto folder = unicode::trimmingWhitespace(custom->get_ref<const std::string&>());
        if (!folder.empty()) {
          pools.emplace_back(std::string(folder));
        }
      }
    }
  }

  std::vector<std::filesystem::path> volumeFolders = sources_.volumeFolders;
  // Injected folders replace the default ones instead of adding to them.
  if (volumeFolders.empty()) {
    const std::string user = userName();
    if (!user.empty()) {
      volumeFolders.push_back(std::filesystem::path("/media") / user);
      volumeFolders.push_back(std::filesystem::path("/run/media") / user);
    }
    volumeFolders.emplace_back("/media");
    volumeFolders.emplace_back("/mnt");
  }
  // The mount points in the volume folders by their last component, read
  // once and only when a disk image is there to look for.
  std::optional<std::map<std::string, std::filesystem::path>> mountPoints;
  const auto mountPointOf = [&](const std::string& name) -> std::optional<std::filesystem::path> {
    // The optional tells "not read yet" from "read, nothing found", so the table is read at most
    // once per call.
    if (!mountPoints) {
      mountPoints.emplace();
      const std::string table = readWholeFile(sources_.mountInfo, largestProcFile).value_or("");
      for (const auto line : lines(table)) {
        const auto parts = fields(line);
        if (parts.size() < 5) {
          continue;
        }
        // The fifth field of a mountinfo line is the mount point.
        const std::filesystem::path point = unescapedKernelPath(parts[4]);
        const auto parent = point.parent_path();
        // Only direct children count, with paths compared as written: under "/mnt", "/mnt/Work"
        // matches but "/mnt/a/Work" does not.
        if (std::find(volumeFolders.begin(), volumeFolders.end(), parent) != volumeFolders.end()) {
          mountPoints->emplace(point.filename().string(), point);  // the first mount of a name counts
        }
      }
    }
    const auto found = mountPoints->find(name);
    return found == mountPoints->end() ? std::nullopt : std::optional<std::filesystem::path>(found->second);
  };
  const auto capacityOf = sources_.volumeCapacity ? sources_.volumeCapacity : statvfsCapacity;

  VornMountedDiskImages images;
  std::set<std::string> seen;
  for (const auto& pool : pools) {
    for (const auto& entry : listNames(pool)) {
      const size_t dot = entry.rfind('.');
      // Only the last extension is cut off, in any letter case: "Work.v2.SparseBundle" looks for a
      // mount named "Work.v2".
      if (dot == std::string::npos || ascii::lowercased(std::string_view(entry).substr(dot + 1)) != "sparsebundle") {
        continue;
      }
      const std::string name = entry.substr(0, dot);
      // Noted before the mount is looked up, so a name present in both pools is counted once at
      // most.
      if (!seen.insert(name).second) {
        continue;
      }
      const auto point = mountPointOf(name);
      if (!point) {
        continue;
      }
      const auto capacity = capacityOf(*point);
      if (!capacity) {
        continue;
      }
      const int64_t total = capacity->totalBytes.value_or(0);
      // Every check comes before the first addition, so the count, the names and the sums describe
      // the same images.
      if (total <= 0) {
        continue;
      }
      images.count += 1;
      images.totalCapacityBytes = saturatingAdd(images.totalCapacityBytes, total);
      // A total of 500 with 120 available gives 380 used. A missing available figure counts as 0,
      // so the whole volume is used; max covers an available figure above the total.
      images.usedBytes = saturatingAdd(images.usedBytes, std::max<int64_t>(total - capacity->availableBytes.value_or(0), 0));
      images.names.push_back(name);
    }
  }
  return images;
}

}  // namespace vorn
