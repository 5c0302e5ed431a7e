#pragma once
// What a finished tool left behind: its exit status and the output the run
// kept (all of standard output or its last 32 KiB, the last 32 KiB of
// standard error).

#include <cstdint>
#include <string>

namespace vorn {

struct VornProcessResult {
  int32_t exitCode = 0;
  std::string stdout;  // raw bytes
  std::string stderr;  // raw bytes

  // The bytes as UTF-8, every ill-formed sequence replaced by U+FFFD.
  std::string stdoutString() const;
  std::string stderrString() const;

  friend bool operator==(const VornProcessResult&, const VornProcessResult&) = default;
};

}  // namespace vorn
