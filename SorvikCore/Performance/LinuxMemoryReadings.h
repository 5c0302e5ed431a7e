#pragma once
// Reads the figures of a memory sample from the kernel: physical memory
// from sysconf, the kinds of memory and the swap from /proc/meminfo, the
// pressure stall information from /proc/pressure/memory. Two small file
// reads and no process launch, so a view may take a sample while drawing.
// Stateless; safe from any thread.
//
// Where the figures come from (kB in /proc/meminfo):
//   active      Active
//   wired       KernelStack + PageTables + SecPageTables + SUnreclaim + Hugetlb + Unevictable
//   compressed  Zswap (the compressed pool; zram devices count as swap)
//   anonymous   Active(anon) + Inactive(anon) (programs' memory, shared memory and tmpfs)
//   purgeable   0 (Linux drops no anonymous page without swapping it)
//   swap        SwapTotal, and SwapTotal − SwapFree in use

#include "SorvikCore/Performance/MemoryReadings.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace sorvik::LinuxMemoryReadings {

// `procRoot` stands for /proc (tests point it at a fixture folder).
MemoryReadings read(const std::filesystem::path& procRoot = "/proc");

// The statistics of a /proc/meminfo text; nothing when it lacks the
// anonymous-memory lines.
std::optional<VirtualMemoryFigures> parseStatistics(std::string_view meminfo);
// The swap of a /proc/meminfo text; nothing when it lacks SwapTotal or
// SwapFree.
std::optional<SwapFigures> parseSwap(std::string_view meminfo);
// The "avg10" figures of the "some" and "full" lines of a pressure file;
// nothing when the "some" line is missing; a missing "full" line counts
// as 0.
std::optional<PressureStallFigures> parsePressureStall(std::string_view pressure);

}  // namespace sorvik::LinuxMemoryReadings
