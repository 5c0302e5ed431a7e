#pragma once
// The machine's physical memory as the kernel reports it: "MemTotal" of
// /proc/meminfo (the memory the kernel manages, in bytes), or, when that file
// cannot be read or lacks the line, the page count times the page size from
// sysconf. One small file read; safe from any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vorn::VornPhysicalMemory {

// `procRoot` stands for /proc (tests point it at a fixture folder).
uint64_t bytes(const std::filesystem::path& procRoot = "/proc");

// The "MemTotal:" line of a /proc/meminfo text, in bytes (the file counts in
// kB of 1024 bytes); nothing when the line is missing or not a number.
std::optional<uint64_t> parseMemTotal(std::string_view meminfo);

}  // namespace vorn::VornPhysicalMemory
