// sorvik-apps [--concurrency N] [HOME]: the application catalogue and the
// orphan scan as a read-only command-line tool (see the description below).

#include "SorvikCore/SystemJunk/RunningPrograms.h"
#include "SorvikCore/Uninstaller/InstalledAppCatalogScanner.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/Iso8601.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "ToolArguments.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using sorvik::tools::ToolValue;

// main asks for "--concurrency" by the name spelled here, so the two must change together. No
// minimum of operands is given, because main falls back to the home directory when there is none.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-apps",
    .usage = "[--concurrency N] [HOME]",
    .description =
        "Catalogues the applications installed for HOME (the current user's home folder unless given) as\n"
        "the applications tab does, with processors clamped to 2...8 applications inspected at once unless\n"
        "given, then looks for orphaned leftovers, and prints one line per application, largest first, one\n"
        "per orphan, largest first, then the totals:\n"
        "  name=<name> id=<identifier> arch=<architecture> bytes=<size> lastUsed=<date|none> kind=<kind>\n"
        "  orphan=<path> category=<category> bytes=<size>\n"
        "  apps=<n> orphans=<n> seconds=<wall>\n"
        "A last use read where the file system keeps no access times (\"noatime\") is the newest change\n"
        "inside the application and is marked so. Places the orphan scan could not read are named on\n"
        "standard error. Reads only: nothing is moved or deleted. Exits 1 when HOME cannot be listed or a\n"
        "place could not be read, 2 on a usage error.\n",
    .options = {{"--concurrency", ToolValue::count}},
    .maximumOperands = 1,
};

// Used for the pieces that hold names, paths and labels, which pass through displayText first; the
// numbers go straight to printf. Both write to the same stdout buffer, so the pieces of one line
// keep their order.
void print(const std::string& text) { std::fputs(vorn::unicode::displayText(text).c_str(), stdout); }

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into 2;
  // 4 stays 4 and 16 becomes 8. The explicit int64_t gives clamp one type for all three arguments.
  const int64_t concurrency =
      arguments.integer("--concurrency", std::clamp<int64_t>(std::thread::hardware_concurrency(), 2, 8));
  const std::string home =
      arguments.operands().empty() ? vorn::homeDirectory().native() : arguments.operands()[0];
  if (!arguments.checkFolder(home)) {
    return 1;
  }

  // The interval covers making the scanner, listing the processes and both scans, but none of the
  // printing. A steady clock keeps it right when the system time is changed meanwhile.
  const auto start = std::chrono::steady_clock::now();
  const sorvik::InstalledAppCatalogScanner scanner =
      sorvik::InstalledAppCatalogScanner::forThisSystem(home, concurrency);
  const std::vector<sorvik::InstalledAppInfo> apps =
      scanner.scanInstalledApps(sorvik::RunningPrograms::runningProcesses("/proc", ::getuid()));
  // The orphan scan takes the finished catalogue as its input, so it has to follow
  // scanInstalledApps.
  const sorvik::OrphanedLeftoverScanResult orphanScan = scanner.scanOrphanedLeftovers(apps);
  const std::vector<sorvik::OrphanedLeftoverItem>& orphans = orphanScan.items;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The C locale is never changed here, so the number formats are fixed.
  for (const sorvik::InstalledAppInfo& app : apps) {
    // One application's line is put together from several calls; only the last piece, with the
    // kind, ends it with a newline.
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
  // Output to a pipe or file may sit in the buffer until now, so a failed write, such as on a full
  // disk, can show up only here.
  if (std::fflush(stdout) != 0) {
    std::perror("sorvik-apps: standard output");
    return 1;
  }
  // Comes after the flush, so that where both streams go to one terminal these names follow the
  // totals.
  for (const sorvik::UnreadablePlace& place : orphanScan.unreadablePlaces) {
    arguments.report(place.path, place.reason);
  }
  return orphanScan.unreadablePlaces.empty() ? 0 : 1;
}
