// sorvik-devsweep [--concurrency N] [--list] FOLDER
//
// Runs the developer-artefact detector's folder walk over FOLDER, as the
// developer-sweep tab does (processors clamped to 2...8 folders measured at
// once unless given), without the user's tool caches, and prints one line
// per artefact kind found, in the kinds' order, then the totals:
//   kind=<kind> items=<n> bytes=<reclaimable bytes>
//   items=<n> bytes=<reclaimable bytes> seconds=<wall>
// --list first prints each artefact's path on a line of its own.

#include "SorvikCore/VadUdara/DevArtifactDetector.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {

int usage() {
  std::fputs("usage: sorvik-devsweep [--concurrency N] [--list] FOLDER\n", stderr);
  return 2;
}

std::optional<int64_t> parseCount(const char* text) {
  int64_t value = 0;
  const char* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, value);
  if (error != std::errc() || rest != end || value <= 0) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t concurrency = std::clamp<int64_t>(std::thread::hardware_concurrency(), 2, 8);
  bool list = false;
  const char* folder = nullptr;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--concurrency" && index + 1 < argc) {
      const std::optional<int64_t> value = parseCount(argv[++index]);
      if (!value) {
        return usage();
      }
      concurrency = *value;
    } else if (argument == "--list") {
      list = true;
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
  const sorvik::DevArtifactDetector detector(concurrency);
  const std::vector<sorvik::DevArtifactItem> items =
      detector.detect({std::string(folder)}, sorvik::DevArtifactCacheSelection::none());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  struct Totals {
    int64_t items = 0;
    int64_t bytes = 0;
  };
  std::map<sorvik::DevArtifactKind, Totals> byKind;
  Totals total;
  for (const sorvik::DevArtifactItem& item : items) {
    if (list) {
      std::fwrite(item.url.data(), 1, item.url.size(), stdout);
      std::fputc('\n', stdout);
    }
    Totals& kind = byKind[item.kind];
    kind.items += 1;
    kind.bytes += item.reclaimableBytes;
    total.items += 1;
    total.bytes += item.reclaimableBytes;
  }
  // The C locale is never changed here, so the number formats are fixed.
  for (const sorvik::DevArtifactKind kind : sorvik::allDevArtifactKinds()) {
    if (const auto found = byKind.find(kind); found != byKind.end()) {
      std::printf("kind=%s items=%lld bytes=%lld\n", std::string(sorvik::rawValue(kind)).c_str(),
                  static_cast<long long>(found->second.items), static_cast<long long>(found->second.bytes));
    }
  }
  std::printf("items=%lld bytes=%lld seconds=%.3f\n", static_cast<long long>(total.items),
              static_cast<long long>(total.bytes), seconds);
  if (std::fflush(stdout) != 0) {
    std::perror("sorvik-devsweep: standard output");
    return 1;
  }
  return 0;
}
