// sorvik-devsweep [--concurrency N] [--list] FOLDER: the developer-artefact
// detector's folder walk as a command-line tool (see the description below).

#include "SorvikCore/VadUdara/DevArtifactDetector.h"
#include "ToolArguments.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

using sorvik::tools::ToolValue;

// Exactly one operand is asked for, which is what lets main read operands()[0] without testing for
// an empty list. "--list" has no value type because main only asks whether it is there.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-devsweep",
    .usage = "[--concurrency N] [--list] FOLDER",
    .description =
        "Runs the developer-artefact detector's folder walk over FOLDER, as the developer-sweep tab does\n"
        "(processors clamped to 2...8 folders measured at once unless given), without the user's tool\n"
        "caches, and prints one line per artefact kind found, in the kinds' order, then the totals:\n"
        "  kind=<kind> items=<n> bytes=<reclaimable bytes>\n"
        "  items=<n> bytes=<reclaimable bytes> seconds=<wall>\n"
        "--list first prints each artefact's path on a line of its own. Places the sweep could not read\n"
        "are named on standard error. Exits 1 when FOLDER cannot be listed or a place could not be read, 2\n"
        "on a usage error.\n",
    .options = {{"--concurrency", ToolValue::count}, {"--list"}},
    .minimumOperands = 1,
    .maximumOperands = 1,
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  // An unknown processor count is reported as 0 and becomes 2 here; 6 stays 6 and 32 becomes 8.
  const int64_t concurrency =
      arguments.integer("--concurrency", std::clamp<int64_t>(std::thread::hardware_concurrency(), 2, 8));
  const bool list = arguments.has("--list");
  const std::string& folder = arguments.operands()[0];
  // The detector passes over a root that is not there: here that is a mistake.
  if (!arguments.checkFolder(folder)) {
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  const sorvik::DevArtifactDetector detector(concurrency);
  // detect takes a list of roots and gets just this one; none() is what keeps the tool caches out
  // of the figures.
  const sorvik::DevArtifactScanResult result = detector.detect({folder}, sorvik::DevArtifactCacheSelection::none());
  const std::vector<sorvik::DevArtifactItem>& items = result.items;
  // Taken before any output, so a slow terminal or a long --list does not count as sweep time.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const sorvik::UnreadablePlace& place : result.unreadablePlaces) {
    arguments.report(place.path, place.reason);
  }

  // The zero defaults matter: a map entry made on first use below starts from them.
  struct Totals {
    int64_t items = 0;
    int64_t bytes = 0;
  };
  std::map<sorvik::DevArtifactKind, Totals> byKind;
  Totals total;
  for (const sorvik::DevArtifactItem& item : items) {
    if (list) {
      // Writes the path's bytes as they are, by length and without displayText, so a script gets
      // the name the file system has.
      std::fwrite(item.url.data(), 1, item.url.size(), stdout);
      std::fputc('\n', stdout);
    }
    // The first item of a kind creates its entry. Two items of one kind with 300 and 200 bytes
    // leave items=2 and bytes=500 there, and add the same to the overall total.
    Totals& kind = byKind[item.kind];
    kind.items += 1;
    kind.bytes += item.reclaimableBytes;
    total.items += 1;
    total.bytes += item.reclaimableBytes;
  }
  // The C locale is never changed here, so the number formats are fixed.
  for (const sorvik::DevArtifactKind kind : sorvik::allDevArtifactKinds()) {
    // find, unlike operator[], adds no entry, so a kind without items prints no line. The order
    // comes from allDevArtifactKinds, not from the map.
    if (const auto found = byKind.find(kind); found != byKind.end()) {
      std::printf("kind=%s items=%lld bytes=%lld\n", std::string(sorvik::rawValue(kind)).c_str(),
                  static_cast<long long>(found->second.items), static_cast<long long>(found->second.bytes));
    }
  }
  std::printf("items=%lld bytes=%lld seconds=%.3f\n", static_cast<long long>(total.items),
              static_cast<long long>(total.bytes), seconds);
  // Buffered lines may fail to be written only at this point, and a script must not take cut-off
  // output for a full result.
  if (std::fflush(stdout) != 0) {
    std::perror("sorvik-devsweep: standard output");
    return 1;
  }
  return result.unreadablePlaces.empty() ? 0 : 1;
}
