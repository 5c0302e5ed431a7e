// sorvik-dupes [--concurrency N] [--min-size BYTES] FOLDER
//
// Runs the duplicate finder's folder walk with the workspace's settings
// (version-control folders, bundles and build folders skipped; minimum 4096
// bytes; processors clamped to 2...8 threads unless given) and prints the
// groups as fdupes and jdupes do: one path per line, a blank line after each
// group. One summary line goes to standard error:
//   groups=<n> copies=<n> reclaimable=<bytes> scanned=<n> seconds=<wall>

#include "SorvikCore/Duplicates/StagedDuplicateFinder.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

int usage() {
  std::fputs("usage: sorvik-dupes [--concurrency N] [--min-size BYTES] FOLDER\n", stderr);
  return 2;
}

std::optional<int64_t> parseCount(const char* text) {
  int64_t value = 0;
  const char* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, value);
  if (error != std::errc() || rest != end || value < 0) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t concurrency = std::clamp<int64_t>(std::thread::hardware_concurrency(), 2, 8);
  int64_t minimumSize = 4096;
  const char* folder = nullptr;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if ((argument == "--concurrency" || argument == "--min-size") && index + 1 < argc) {
      const std::optional<int64_t> value = parseCount(argv[++index]);
      if (!value || (argument == "--concurrency" && *value == 0)) {
        return usage();
      }
      (argument == "--concurrency" ? concurrency : minimumSize) = *value;
    } else if (folder == nullptr && !argument.starts_with("--")) {
      folder = argv[index];
    } else {
      return usage();
    }
  }
  if (folder == nullptr) {
    return usage();
  }

  const auto start = std::chrono::steady_clock::now();
  const sorvik::StagedDuplicateFinder finder(minimumSize, true, true, true, concurrency);
  const sorvik::DuplicateScanResult result = finder.findDuplicates(std::string(folder));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  static char outputBuffer[1 << 20];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  int64_t copies = 0;
  for (const sorvik::DuplicateGroup& group : result.groups) {
    for (const std::string& file : group.files) {
      std::fwrite(file.data(), 1, file.size(), stdout);
      std::fputc('\n', stdout);
    }
    std::fputc('\n', stdout);
    copies += static_cast<int64_t>(group.files.size());
  }
  if (std::fflush(stdout) != 0) {
    std::perror("sorvik-dupes: standard output");
    return 1;
  }
  // The C locale is never changed here, so the number formats are fixed.
  std::fprintf(stderr, "groups=%lld copies=%lld reclaimable=%lld scanned=%lld seconds=%.3f\n",
               static_cast<long long>(result.stats.duplicateGroupCount), static_cast<long long>(copies),
               static_cast<long long>(result.stats.totalReclaimableBytes),
               static_cast<long long>(result.stats.totalFilesScanned), seconds);
  return 0;
}
