// sorvik-junk [--profile linux|macos] [--concurrency N] [--list] HOME
//
// Runs the system-junk scan of HOME (the Linux profile by default, which is
// what runs on this system) with the user's running applications, and
// prints one line per category, "category=… items=… bytes=…", then a total
// line "items=… bytes=… seconds=…". With --list it prints one line per item
// instead: category, "safe" (pre-selected for cleaning) or "review", the
// allocated bytes and the path, separated by tabs. It only reads: nothing
// is ever deleted.

#include "SorvikCore/SystemJunk/SystemJunkScanner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int usage() {
  std::fprintf(stderr, "usage: sorvik-junk [--profile linux|macos] [--concurrency N] [--list] HOME\n");
  return 2;
}

// The workspace pre-selects safe items, except Trash items and cloud copies.
bool isPreselected(const sorvik::SystemJunkItem& item) {
  return item.safetyLevel == sorvik::JunkSafetyLevel::safe && item.category != sorvik::SystemJunkCategory::trashBins &&
         !item.isEvictableCloudItem;
}

}  // namespace

int main(int argc, char** argv) {
  std::string profileName = "linux";
  int64_t concurrency = std::clamp<int64_t>(std::thread::hardware_concurrency(), 2, 8);
  bool list = false;
  std::string home;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--profile" && index + 1 < argc) {
      profileName = argv[++index];
    } else if (argument == "--concurrency" && index + 1 < argc) {
      concurrency = std::atoll(argv[++index]);
    } else if (argument == "--list") {
      list = true;
    } else if (home.empty() && argument.rfind("--", 0) != 0) {
      home = argument;
    } else {
      return usage();
    }
  }
  if (home.empty() || (profileName != "linux" && profileName != "macos")) {
    return usage();
  }

  const sorvik::JunkLocationProfile profile = profileName == "linux"
                                                  ? sorvik::JunkLocationProfile::forThisSystem(home)
                                                  : sorvik::JunkLocationProfile::macOSHome(home);
  const sorvik::SystemJunkScanner scanner(profile, concurrency);
  const sorvik::SystemJunkScanReport report = scanner.scan(sorvik::SystemJunkScanner::currentRunningBundleIDs());

  if (list) {
    for (const sorvik::SystemJunkItem& item : report.items) {
      std::printf("%s\t%s\t%lld\t%s\n", std::string(sorvik::rawValue(item.category)).c_str(),
                  isPreselected(item) ? "safe" : "review", static_cast<long long>(item.sizeBytes), item.url.c_str());
    }
    return 0;
  }
  for (const sorvik::SystemJunkCategory category : sorvik::allSystemJunkCategories()) {
    const auto count = std::count_if(report.items.begin(), report.items.end(),
                                     [&](const sorvik::SystemJunkItem& item) { return item.category == category; });
    std::printf("category=%s items=%lld bytes=%lld\n", std::string(sorvik::rawValue(category)).c_str(),
                static_cast<long long>(count), static_cast<long long>(report.bytes(category)));
  }
  std::printf("items=%zu bytes=%lld seconds=%.3f\n", report.items.size(),
              static_cast<long long>(report.totalBytes()), report.durationSeconds);
  return 0;
}
