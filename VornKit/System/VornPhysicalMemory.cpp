/*
 * Finds the memory size in the meminfo text or, failing that, works it out from sysconf. An empty
 * result from parseMemTotal sends bytes on to the fallback, and 0 means that neither source gave a
 * figure.
 */
#include "VornKit/System/VornPhysicalMemory.h"

#include "VornKit/Utilities/FileText.h"

#include <unistd.h>

#include <charconv>
#include <limits>
#include <system_error>

namespace vorn::VornPhysicalMemory {

std::optional<uint64_t> parseMemTotal(std::string_view meminfo) {
  constexpr std::string_view label = "MemTotal:";
  size_t lineStart = 0;
  while (lineStart < meminfo.size()) {
    size_t lineEnd = meminfo.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) {
      lineEnd = meminfo.size();
    }
    std::string_view line = meminfo.substr(lineStart, lineEnd - lineStart);
    // Advanced before the label check, so that continue moves to the next line instead of
    // repeating this one.
    lineStart = lineEnd + 1;
    if (!line.starts_with(label)) {
      continue;
    }
    line.remove_prefix(label.size());
    // from_chars skips no white space, so the padding goes first.
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      line.remove_prefix(1);
    }
    uint64_t kilobytes = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), kilobytes);
    if (error != std::errc() || end == line.data()) {
      return std::nullopt;
    }
    std::string_view unit(end, static_cast<size_t>(line.data() + line.size() - end));
    while (!unit.empty() && (unit.front() == ' ' || unit.front() == '\t')) {
      unit.remove_prefix(1);
    }
    while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) {
      unit.remove_suffix(1);
    }
    // Tested before multiplying, since an unsigned overflow would wrap to a small size. "MemTotal:
    // 2048 kB" gives 2048 * 1024 = 2097152.
    if (unit != "kB" || kilobytes > std::numeric_limits<uint64_t>::max() / 1024) {
      return std::nullopt;
    }
    return kilobytes * 1024;
  }
  return std::nullopt;
}

uint64_t bytes(const std::filesystem::path& procRoot) {
  std::error_code error;
  if (const auto text = readWholeFile(procRoot / "meminfo", error, 1 << 20)) {
    if (const auto total = parseMemTotal(*text)) {
      return *total;
    }
  }
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf answers -1 when it has no value, which the casts below would turn into a huge number.
  if (pages <= 0 || pageSize <= 0) {
    return 0;
  }
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace vorn::VornPhysicalMemory
