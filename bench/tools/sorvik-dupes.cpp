// sorvik-dupes [--concurrency N] [--min-size BYTES] FOLDER: the duplicate
// finder's folder walk as a command-line tool (see the description below).

#include "SorvikCore/Duplicates/StagedDuplicateFinder.h"
#include "ToolArguments.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using sorvik::tools::ToolValue;

// Runs one duplicate search over a folder and reports it on two streams. The paths go to standard
// output, while unreadable places and the summary go to standard error, so the list can be piped
// on its own. The search finishes before the first path is printed, and its result supplies the
// groups, the statistics and the exit status.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-dupes",
    .usage = "[--concurrency N] [--min-size BYTES] FOLDER",
    .description =
        "Runs the duplicate finder's folder walk with the workspace's settings (version-control folders,\n"
        "bundles and build folders skipped; minimum 4096 bytes; processors clamped to 2...8 threads unless\n"
        "given) and prints the groups as fdupes and jdupes do: one path per line, a blank line after each\n"
        "group. Each folder or file that could not be read goes to standard error with the reason, then\n"
        "one summary line:\n"
        "  groups=<n> copies=<n> reclaimable=<bytes> scanned=<n> seconds=<wall>\n"
        "Exits 1 when something could not be read (its copies may be missing), 2 on a usage error.\n",
    .options = {{"--concurrency", ToolValue::count}, {"--min-size", ToolValue::amount}},
    .minimumOperands = 1,
    .maximumOperands = 1,
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  // hardware_concurrency may return 0 when the number is unknown, which the clamp turns into 2; 16
  // processors give 8. The clamp shapes the default only, not a value given on the command line.
  const int64_t concurrency =
      arguments.integer("--concurrency", std::clamp<int64_t>(std::thread::hardware_concurrency(), 2, 8));
  const int64_t minimumSize = arguments.integer("--min-size", 4096);
  // Index 0 relies on the syntax above, which asks for exactly one operand.
  const std::string& folder = arguments.operands()[0];

  const auto start = std::chrono::steady_clock::now();
  const sorvik::StagedDuplicateFinder finder(minimumSize, true, true, true, concurrency);
  const sorvik::DuplicateScanResult result = finder.findDuplicates(folder);
  // Taken before any output, so a slow terminal or pipe does not count towards the seconds.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Static because stdout goes on using the buffer until the program exits, after main's locals
  // are gone.
  static char outputBuffer[1 << 20];
  // setvbuf has to come before the first write to the stream.
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  int64_t copies = 0;
  for (const sorvik::DuplicateGroup& group : result.groups) {
    for (const std::string& file : group.files) {
      std::fwrite(file.data(), 1, file.size(), stdout);
      std::fputc('\n', stdout);
    }
    std::fputc('\n', stdout);
    // Every file of a group counts, not just the surplus ones: groups of 3 and 2 files give
    // copies=5.
    copies += static_cast<int64_t>(group.files.size());
  }
  // Flushing here instead of at exit lets a failed write still change the exit status.
  if (std::fflush(stdout) != 0) {
    std::perror("sorvik-dupes: standard output");
    return 1;
  }
  for (const sorvik::UnreadablePlace& place : result.unreadablePlaces) {
    arguments.report(place.path, place.reason);
  }
  // The C locale is never changed here, so the number formats are fixed.
  std::fprintf(stderr, "groups=%lld copies=%lld reclaimable=%lld scanned=%lld seconds=%.3f\n",
               static_cast<long long>(result.stats.duplicateGroupCount), static_cast<long long>(copies),
               static_cast<long long>(result.stats.totalReclaimableBytes),
               static_cast<long long>(result.stats.totalFilesScanned), seconds);
  // The groups found are printed even when this returns 1; the status only says the list may be
  // incomplete.
  return result.unreadablePlaces.empty() ? 0 : 1;
}
