// sorvik-apps [--concurrency N] [HOME]
//
// Catalogues the applications installed for HOME (the current user's home
// folder unless given) as the applications tab does, with processors
// clamped to 2...8 applications inspected at once unless given, then looks
// for orphaned leftovers, and prints one line per application, largest
// first, one per orphan, largest first, then the totals:
//   name=<name> id=<identifier> arch=<architecture> bytes=<size> lastUsed=<date|none> kind=<kind>
//   orphan=<path> category=<category> bytes=<size>
//   apps=<n> orphans=<n> seconds=<wall>
// A last use read where the file system keeps no access times ("noatime")
// is the newest change inside the application and is marked so. Reads
// only: nothing is moved or deleted.

#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/Iso8601.h"
#include "VornKit/Utilities/UnicodeText.h"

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
  std::fputs("usage: sorvik-apps [--concurrency N] [HOME]\n", stderr);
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

void print(const std::string& text) { std::fputs(vorn::unicode::displayText(text).c_str(), stdout); }

}  // namespace

int main(int argc, char** argv) {
  int64_t concurrency = std::clamp<int64_t>(std::thread::hardware_concurrency(), 2, 8);
  std::optional<std::string> home;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--concurrency" && index + 1 < argc) {
      const std::optional<int64_t> value = parseCount(argv[++index]);
      if (!value) {
        return usage();
      }
      concurrency = *value;
    } else if (!home && !argument.starts_with("--")) {
      home = argument;
    } else {
      return usage();
    }
  }

  const auto start = std::chrono::steady_clock::now();
  const sorvik::InstalledAppCatalogScanner scanner =
      sorvik::InstalledAppCatalogScanner::forThisSystem(home.value_or(vorn::homeDirectory().native()), concurrency);
  const std::vector<sorvik::InstalledAppInfo> apps =
      scanner.scanInstalledApps(sorvik::SystemJunkScanner::currentRunningBundleIDs());
  const std::vector<sorvik::OrphanedLeftoverItem> orphans = scanner.scanOrphanedLeftovers(apps);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The C locale is never changed here, so the number formats are fixed.
  for (const sorvik::InstalledAppInfo& app : apps) {
    print("name=" + app.name + " id=" + app.bundleIdentifier + " arch=" + std::string(sorvik::rawValue(app.architecture)));
    std::printf(" bytes=%lld lastUsed=", static_cast<long long>(app.appSizeBytes));
    print(app.lastUsedDate ? vorn::iso8601::formatSeconds(*app.lastUsedDate) : "none");
    if (app.lastUseHiddenByNoatime) {
      print("(newest change: noatime keeps no access times)");
    }
    print(" kind=" + std::string(sorvik::rawValue(app.kind)) + (app.isRunning ? " running" : "") + "\n");
  }
  for (const sorvik::OrphanedLeftoverItem& orphan : orphans) {
    print("orphan=" + orphan.url + " category=" + std::string(sorvik::rawValue(orphan.category)));
    std::printf(" bytes=%lld\n", static_cast<long long>(orphan.sizeBytes));
  }
  std::printf("apps=%zu orphans=%zu seconds=%.3f\n", apps.size(), orphans.size(), seconds);
  if (std::fflush(stdout) != 0) {
    std::perror("sorvik-apps: standard output");
    return 1;
  }
  return 0;
}
