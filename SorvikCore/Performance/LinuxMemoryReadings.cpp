/*
 * Turns the kernel's memory texts into the byte figures and stall averages of one sample. `read`
 * draws on three independent sources, and one that fails leaves the others' figures in place. A
 * meminfo text first becomes a fixed table of optional values, from which the statistics and the
 * swap are worked out separately, so a missing line stays distinct from a zero. The public parse
 * functions run the same steps on a text alone.
 */
#include "SorvikCore/Performance/LinuxMemoryReadings.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Utilities/FileText.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>

namespace sorvik::LinuxMemoryReadings {
namespace {

// The fields of /proc/meminfo that a sample reads, in bytes.
struct MeminfoFields {
  // Each enumerator indexes both `names` and `values`, so the order here must match `names`
  // exactly; `fieldCount` stays last because it sizes both arrays.
  enum Field {
    active, activeAnon, inactiveAnon, kernelStack, pageTables, secPageTables, slabUnreclaimable, hugetlb,
    unevictable, zswap, swapTotal, swapFree, fieldCount,
  };
  static constexpr std::array<std::string_view, fieldCount> names{
      "Active",     "Active(anon)", "Inactive(anon)", "KernelStack", "PageTables", "SecPageTables",
      "SUnreclaim", "Hugetlb",      "Unevictable",    "Zswap",       "SwapTotal",  "SwapFree",
  };
  std::array<std::optional<int64_t>, fieldCount> values;

  int64_t valueOr0(Field field) const { return values[field].value_or(0); }
  bool has(Field field) const { return values[field].has_value(); }
};

// "Name:   1234 kB" lines; a value without the "kB" unit is a count, not a
// size, and is passed over.
MeminfoFields parseMeminfo(std::string_view text) {
  MeminfoFields fields;
  size_t start = 0;
  while (start < text.size()) {
    // The last line may lack its newline: `find` then gives npos, which the minimum turns into the
    // end of the text.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    const std::string_view name = line.substr(0, colon);
    size_t field = 0;
    // The whole name must match, so "Active(anon)" is not taken for "Active". A name outside the
    // table ends at `fieldCount` and is skipped.
    while (field < MeminfoFields::fieldCount && MeminfoFields::names[field] != name) {
      ++field;
    }
    if (field == MeminfoFields::fieldCount) {
      continue;
    }
    std::string_view rest = line.substr(colon + 1);
    // `from_chars` does not skip leading blanks, so the padding has to go first.
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
      rest.remove_prefix(1);
    }
    int64_t kibibytes = 0;
    const auto [after, error] = std::from_chars(rest.data(), rest.data() + rest.size(), kibibytes);
    // A number too large for 64 bits also lands here, and its field stays unset.
    if (error != std::errc() || kibibytes < 0) {
      continue;
    }
    std::string_view unit(after, static_cast<size_t>(rest.data() + rest.size() - after));
    // Trims blanks at both ends and a carriage return at the end, so " kB\r" still compares equal
    // to "kB".
    while (!unit.empty() && (unit.front() == ' ' || unit.back() == ' ' || unit.back() == '\r')) {
      unit = unit.front() == ' ' ? unit.substr(1) : unit.substr(0, unit.size() - 1);
    }
    if (unit != "kB") {
      continue;
    }
    // "1234 kB" is stored as 1,263,616 bytes. If a name appears twice, the later valid line wins.
    fields.values[field] = saturatingMultiply(kibibytes, 1024);
  }
  return fields;
}

// The number after "avg10=" in a line of a pressure file.
std::optional<double> average10(std::string_view line) {
  constexpr std::string_view key = "avg10=";
  const size_t at = line.find(key);
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view rest = line.substr(at + key.size());
  double value = 0;
  const auto [after, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // Written as a negated comparison so that NaN, which `from_chars` accepts as "nan", is rejected
  // along with negative numbers.
  if (error != std::errc() || !(value >= 0)) {
    return std::nullopt;
  }
  return value;
}

std::optional<VirtualMemoryFigures> statisticsOf(const MeminfoFields& fields) {
  using Field = MeminfoFields::Field;
  // Both anonymous figures are required, because their sum would be too low with one missing; the
  // other lines count as 0 when absent.
  if (!fields.has(Field::activeAnon) || !fields.has(Field::inactiveAnon)) {
    return std::nullopt;
  }
  VirtualMemoryFigures figures;
  figures.activeBytes = fields.valueOr0(Field::active);
  for (const Field field : {Field::kernelStack, Field::pageTables, Field::secPageTables, Field::slabUnreclaimable,
                            Field::hugetlb, Field::unevictable}) {
    figures.wiredBytes = saturatingAdd(figures.wiredBytes, fields.valueOr0(field));
  }
  figures.compressedBytes = fields.valueOr0(Field::zswap);
  figures.anonymousBytes = saturatingAdd(fields.valueOr0(Field::activeAnon), fields.valueOr0(Field::inactiveAnon));
  return figures;
}

std::optional<SwapFigures> swapOf(const MeminfoFields& fields) {
  using Field = MeminfoFields::Field;
  if (!fields.has(Field::swapTotal) || !fields.has(Field::swapFree)) {
    return std::nullopt;
  }
  const int64_t total = fields.valueOr0(Field::swapTotal);
  // A total of 0 is a valid answer, meaning no swap. The floor of 0 covers a free figure above the
  // total.
  return SwapFigures{std::max<int64_t>(total - fields.valueOr0(Field::swapFree), 0), total};
}

}  // namespace

std::optional<VirtualMemoryFigures> parseStatistics(std::string_view meminfo) {
  return statisticsOf(parseMeminfo(meminfo));
}

std::optional<SwapFigures> parseSwap(std::string_view meminfo) { return swapOf(parseMeminfo(meminfo)); }

// Lines may come in either order. "some avg10=1.50" with "full avg10=0.25" gives 1.5 and 0.25. A
// "some" line without a readable average voids the result, while such a "full" line counts as 0.
std::optional<PressureStallFigures> parsePressureStall(std::string_view pressure) {
  std::optional<double> some;
  std::optional<double> full;
  size_t start = 0;
  while (start < pressure.size()) {
    const size_t end = std::min(pressure.find('\n', start), pressure.size());
    const std::string_view line = pressure.substr(start, end - start);
    start = end + 1;
    if (line.starts_with("some ")) {
      some = average10(line);
    } else if (line.starts_with("full ")) {
      full = average10(line);
    }
  }
  if (!some) {
    return std::nullopt;
  }
  return PressureStallFigures{*some, full.value_or(0)};
}

MemoryReadings read(const std::filesystem::path& procRoot) {
  MemoryReadings readings;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // `sysconf` answers -1 on failure, so only positive figures are multiplied: 4,194,304 pages of
  // 4,096 bytes make 16 GiB.
  if (pages > 0 && pageSize > 0) {
    readings.physicalMemoryBytes = saturatingMultiply(pages, pageSize);
  }
  if (const std::optional<std::string> meminfo = vorn::readWholeFile(procRoot / "meminfo")) {
    // Parsed once for both, so the statistics and the swap come from the same reading of the file.
    const MeminfoFields fields = parseMeminfo(*meminfo);
    readings.statistics = statisticsOf(fields);
    readings.swap = swapOf(fields);
  }
  if (const std::optional<std::string> pressure = vorn::readWholeFile(procRoot / "pressure/memory")) {
    readings.stall = parsePressureStall(*pressure);
  }
  return readings;
}

}  // namespace sorvik::LinuxMemoryReadings
