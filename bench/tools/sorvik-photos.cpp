// sorvik-photos [--max-photos N] [--threshold D] FOLDER
//
// Runs the similar-photo finder's folder walk with the workspace's settings
// (distance threshold 0.55, at most 600 photos, 512-pixel thumbnails; the
// cap and the threshold can be changed for a larger test set or a
// calibration run) and prints each group as one line: its paths, largest
// photo first, separated by tabs. One summary line goes to standard error:
//   photos=<analysed> groups=<n> seconds=<wall>

#include "SorvikCore/Duplicates/SimilarPhotoFinder.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

int usage() {
  std::fputs("usage: sorvik-photos [--max-photos N] [--threshold D] FOLDER\n", stderr);
  return 2;
}

template <typename Number>
std::optional<Number> parseNumber(const char* text) {
  Number value{};
  const char* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, value);
  if (error != std::errc() || rest != end || value < 0) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t maxPhotos = 600;
  float threshold = 0.55f;
  std::string folder;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--max-photos" && index + 1 < argc) {
      const auto value = parseNumber<int64_t>(argv[++index]);
      if (!value) {
        return usage();
      }
      maxPhotos = *value;
    } else if (argument == "--threshold" && index + 1 < argc) {
      const auto value = parseNumber<float>(argv[++index]);
      if (!value) {
        return usage();
      }
      threshold = *value;
    } else if (folder.empty() && !argument.starts_with("-")) {
      folder = argument;
    } else {
      return usage();
    }
  }
  if (folder.empty()) {
    return usage();
  }

  std::atomic<int64_t> analysed{0};
  const sorvik::SimilarPhotoFinder finder(threshold, maxPhotos, 512);
  const auto start = std::chrono::steady_clock::now();
  const auto groups = finder.findSimilarPhotos(folder, [&](const sorvik::ScanProgress& progress) {
    // Reports arrive from several threads; the largest count is the last.
    int64_t seen = analysed.load();
    while (progress.scannedItems > seen && !analysed.compare_exchange_weak(seen, progress.scannedItems)) {
    }
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  for (const auto& group : groups) {
    for (size_t index = 0; index < group.files.size(); ++index) {
      std::fputs(group.files[index].c_str(), stdout);
      std::fputc(index + 1 < group.files.size() ? '\t' : '\n', stdout);
    }
  }
  std::fflush(stdout);
  std::fprintf(stderr, "photos=%lld groups=%zu seconds=%.3f\n", static_cast<long long>(analysed.load()),
               groups.size(), seconds);
  return 0;
}
