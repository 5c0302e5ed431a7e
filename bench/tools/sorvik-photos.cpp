// sorvik-photos [--max-photos N] [--threshold D] FOLDER: the similar-photo
// finder's folder walk as a command-line tool (see the description below).

#include "SorvikCore/Duplicates/SimilarPhotoFinder.h"
#include "ToolArguments.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using sorvik::tools::ToolValue;

// Checks the folder, runs the finder over it once with a progress callback, and prints the result
// when the walk has returned. The callback only keeps the highest item count in an atomic, which
// the summary line reads afterwards. Groups go to standard output and everything else to standard
// error, so a script can read the groups alone.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-photos",
    .usage = "[--max-photos N] [--threshold D] FOLDER",
    .description =
        "Runs the similar-photo finder's folder walk with the workspace's settings (distance threshold\n"
        "0.55, at most 600 photos, 512-pixel thumbnails; the cap and the threshold can be changed for a\n"
        "larger test set or a calibration run) and prints each group as one line: its paths, largest photo\n"
        "first, separated by tabs. Each folder or photo that could not be read goes to standard error with\n"
        "the reason, then one summary line:\n"
        "  photos=<analysed> groups=<n> seconds=<wall>\n"
        "Exits 1 when FOLDER cannot be listed or something could not be read (its photos may be missing\n"
        "from the groups), 2 on a usage error.\n",
    .options = {{"--max-photos", ToolValue::amount}, {"--threshold", ToolValue::decimal}},
    .minimumOperands = 1,
    .maximumOperands = 1,
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const int64_t maxPhotos = arguments.integer("--max-photos", 600);
  const auto threshold = static_cast<float>(arguments.decimal("--threshold", 0.55));
  const std::string& folder = arguments.operands()[0];
  if (!arguments.checkFolder(folder)) {
    return 1;
  }

  std::atomic<int64_t> analysed{0};
  const sorvik::SimilarPhotoFinder finder(threshold, maxPhotos, 512);
  const auto start = std::chrono::steady_clock::now();
  const auto found = finder.findSimilarPhotos(folder, [&](const sorvik::ScanProgress& progress) {
    // Reports arrive from several threads; the largest count is the last.
    int64_t seen = analysed.load();
    // A failed exchange reloads the stored value into seen, so the loop tests again and ends once
    // the stored count is at least as large. If 42 is stored when a late report of 41 arrives, 42
    // stays.
    while (progress.scannedItems > seen && !analysed.compare_exchange_weak(seen, progress.scannedItems)) {
    }
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto& groups = found.groups;

  for (const auto& group : groups) {
    for (size_t index = 0; index < group.files.size(); ++index) {
      std::fputs(group.files[index].c_str(), stdout);
      // A tab after each path but the last, which gets the newline: three paths give two tabs and
      // one line end.
      std::fputc(index + 1 < group.files.size() ? '\t' : '\n', stdout);
    }
  }
  // Standard output may be buffered while standard error is not; flushing here keeps the groups
  // ahead of the error and summary lines when both go to the same place.
  std::fflush(stdout);
  for (const sorvik::UnreadablePlace& place : found.unreadablePlaces) {
    arguments.report(place.path, place.reason);
  }
  std::fprintf(stderr, "photos=%lld groups=%zu seconds=%.3f\n", static_cast<long long>(analysed.load()),
               groups.size(), seconds);
  // Groups that were found do not affect the status; only unreadable places do.
  return found.unreadablePlaces.empty() ? 0 : 1;
}
