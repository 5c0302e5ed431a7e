// sorvik-junk [--profile linux|macos] [--concurrency N] [--list] HOME: the
// system-junk scan as a read-only command-line tool (see the description
// below).

#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "ToolArguments.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using sorvik::tools::ToolValue;

// The two choices for --profile are tied to main, which compares only with "linux" and takes the
// macOS branch for anything else. A third choice added here would silently run as macOS until main
// handles it.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-junk",
    .usage = "[--profile linux|macos] [--concurrency N] [--list] HOME",
    .description =
        "Runs the system-junk scan of HOME (the Linux profile by default, which is what runs on this\n"
        "system) with the user's running applications, and prints one line per category,\n"
        "\"category=… items=… bytes=…\", then a total line \"items=… bytes=… seconds=…\". With --list it\n"
        "prints one line per item instead: category, the engine's safety level (\"safe\", \"review\" or\n"
        "\"caution\"), the allocated bytes and the path, separated by tabs. Places the scan could not read\n"
        "are named on standard error. It only reads: nothing is ever deleted. Exits 1 when HOME cannot be\n"
        "listed or a place could not be read, 2 on a usage error.\n",
    .options = {{"--profile", ToolValue::choice, {"linux", "macos"}},
                {"--concurrency", ToolValue::count},
                {"--list"}},
    .minimumOperands = 1,
    .maximumOperands = 1,
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const std::string profileName = arguments.text("--profile", "linux");
  // The fallback follows the processor count within 2 to 8: 6 threads give 6, 32 give 8, and a
  // count of 0, which the library returns when it can't tell, gives 2. A number given by the user
  // is passed on without this clamp.
  const int64_t concurrency =
      arguments.integer("--concurrency", std::clamp<int64_t>(std::thread::hardware_concurrency(), 2, 8));
  const bool list = arguments.has("--list");
  const std::string& home = arguments.operands()[0];
  if (!arguments.checkFolder(home)) {
    return 1;
  }

  const sorvik::JunkLocationProfile profile = profileName == "linux"
                                                  ? sorvik::JunkLocationProfile::forThisSystem(home)
                                                  : sorvik::JunkLocationProfile::macOSHome(home);
  const sorvik::SystemJunkScanner scanner(profile, concurrency);
  const sorvik::SystemJunkScanReport report = scanner.scan(sorvik::SystemJunkScanner::currentRunningBundleIDs());

  // Unreadable places don't stop the output: they are named first, then whatever the scan did find
  // is printed in either mode, and only the exit status shows that the result is partial.
  for (const sorvik::UnreadablePlace& place : report.unreadablePlaces) {
    arguments.report(place.path, place.reason);
  }
  const int status = report.unreadablePlaces.empty() ? 0 : 1;

  if (list) {
    for (const sorvik::SystemJunkItem& item : report.items) {
      // The std::string temporaries give printf a terminated string and live until the whole call
      // is done, so the c_str() pointers stay valid. The casts to long long match %lld whatever
      // the width of the size type.
      std::printf("%s\t%s\t%lld\t%s\n", std::string(sorvik::rawValue(item.category)).c_str(),
                  std::string(sorvik::rawValue(item.safetyLevel)).c_str(), static_cast<long long>(item.sizeBytes),
                  item.url.c_str());
    }
    return status;
  }
  // Goes through the full list of categories rather than the items found, so a category without
  // items still gets its line, with items=0. That keeps the set of lines the same from run to run.
  // Each category takes its own pass over the items to count them.
  for (const sorvik::SystemJunkCategory category : sorvik::allSystemJunkCategories()) {
    const auto count = std::count_if(report.items.begin(), report.items.end(),
                                     [&](const sorvik::SystemJunkItem& item) { return item.category == category; });
    std::printf("category=%s items=%lld bytes=%lld\n", std::string(sorvik::rawValue(category)).c_str(),
                static_cast<long long>(count), static_cast<long long>(report.bytes(category)));
  }
  std::printf("items=%zu bytes=%lld seconds=%.3f\n", report.items.size(),
              static_cast<long long>(report.totalBytes()), report.durationSeconds);
  return status;
}
