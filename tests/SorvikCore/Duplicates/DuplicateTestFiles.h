#pragma once
// Fixture helpers of the duplicate tests: repeatable file contents and a
// progress recorder.

#include "SorvikCore/Models/ScanProgress.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace sorvik::testing {

// `size` bytes that differ for every seed.
inline std::string seededBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint64_t state = 0x9e3779b97f4a7c15ULL * (seed + 1);
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<char>(state);
  }
  return bytes;
}

// Records every report; callable from any thread.
class ProgressRecorder {
 public:
  void operator()(const ScanProgress& progress) {
    const std::lock_guard lock(mutex_);
    reports_.push_back(progress);
  }
  std::vector<ScanProgress> reports() const {
    const std::lock_guard lock(mutex_);
    return reports_;
  }
  std::vector<ScanProgress> reports(ScanPhase phase) const {
    std::vector<ScanProgress> matching;
    for (const ScanProgress& report : reports()) {
      if (report.phase == phase) {
        matching.push_back(report);
      }
    }
    return matching;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ScanProgress> reports_;
};

}  // namespace sorvik::testing
