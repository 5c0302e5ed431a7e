// sorvik-scan [--concurrency N] [--tree-json FILE] FOLDER: the disk scanner
// as a command-line tool (see the description below).

#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "VornKit/Platform/HugePageHeap.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "ToolArguments.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using sorvik::tools::ToolValue;

// Scans one folder into an in-memory tree, prints the totals, and on request turns the tree into
// JSON and writes it to a file. An incomplete scan or a failed write does not stop the run: the
// problem is reported, the status becomes 1 and the remaining steps still happen. The process ends
// without running destructors, so all output has to be flushed or closed beforehand.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-scan",
    .usage = "[--concurrency N] [--tree-json FILE] FOLDER",
    .description =
        "Scans FOLDER with the disk scanner and the workspace's settings (50 MiB large files, at most 500\n"
        "of them, build-folder compaction, 64 file nodes per folder, duplicate candidates from 4096 bytes)\n"
        "and prints one line:\n"
        "  files=… allocated=… logical=… skipped=… nodes=… large=… candidates=… seconds=… treeBytes=…\n"
        "(treeBytes: what the size tree's arenas took from the system). --tree-json writes the tree to\n"
        "FILE as JSON. Exits 1 when FOLDER cannot be listed, when entries inside it could not be read\n"
        "(their count goes to standard error as well) or FILE cannot be written; 2 on a usage error.\n",
    .options = {{"--concurrency", ToolValue::count}, {"--tree-json", ToolValue::text}},
    .minimumOperands = 1,
    .maximumOperands = 1,
};

// Visits the tree once more rather than reading a stored total, so its cost grows with the number
// of nodes.
int64_t countNodes(const sorvik::DiskNode& root) {
  int64_t count = 0;
  root.walk([&](const sorvik::DiskNode&) {
    ++count;
    return true;
  });
  return count;
}

// Builds the JSON of a node and, by recursion, of everything below it; the call depth follows the
// folder depth, and the whole document is held in memory beside the tree. Names and paths pass
// through displayText because JSON text must be Unicode, while Linux file names may hold arbitrary
// bytes.
nlohmann::json treeJson(const sorvik::DiskNode& node) {
  nlohmann::json object{{"name", vorn::unicode::displayText(node.name())},
                        {"path", vorn::unicode::displayText(node.path())},
                        {"isDirectory", node.isDirectory()},
                        {"allocatedSize", node.allocatedSize()},
                        {"logicalSize", node.logicalSize()},
                        {"fileCount", node.fileCount()}};
  if (node.isDirectory()) {
    // Made an array explicitly because a default json value is null: an empty folder gets
    // "children": [], while a file has no such key at all.
    nlohmann::json children = nlohmann::json::array();
    for (const auto& child : node.children()) {
      children.push_back(treeJson(child));
    }
    // Moved, not copied; otherwise each level would duplicate the whole subtree below it.
    object["children"] = std::move(children);
  }
  return object;
}

}  // namespace

int main(int argc, char** argv) {
  // The scan builds its whole tree in memory: see HugePageHeap.h.
  vorn::useHugePageHeap(argv);
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const auto concurrency =
      static_cast<int>(arguments.integer("--concurrency", sorvik::FastBulkDiskScanner::defaultConcurrency()));
  const std::string treeFile = arguments.text("--tree-json");
  const std::string& folder = arguments.operands()[0];
  if (!arguments.checkFolder(folder)) {
    return 1;
  }

  // 52'428'800 is 50 × 1024 × 1024 bytes. These values are also spelled out in the description
  // above, so the two must change together.
  const sorvik::FastBulkDiskScanner scanner(52'428'800, 500, concurrency, true, 64, true, 4096);
  const sorvik::DiskScanResult result = scanner.scan(folder);
  std::printf("files=%lld allocated=%lld logical=%lld skipped=%lld nodes=%lld large=%zu candidates=%zu seconds=%.3f "
              "treeBytes=%zu\n",
              static_cast<long long>(result.root.fileCount()), static_cast<long long>(result.root.allocatedSize()),
              static_cast<long long>(result.root.logicalSize()), static_cast<long long>(result.skippedEntries),
              static_cast<long long>(countNodes(result.root)), result.largeFiles.size(),
              result.duplicateCandidates.size(), result.durationSeconds, result.root.storage()->reservedBytes());
  int status = 0;
  if (!treeFile.empty()) {
    std::ofstream tree(treeFile);
    tree << vorn::json::encode(treeJson(result.root)) << "\n";
    // Closed before the test because buffered text may reach the disk only now, so a full disk can
    // show up this late. A file that could not be opened is caught by the same test, as the stream
    // stays failed.
    tree.close();
    if (!tree) {
      arguments.report(treeFile, "cannot be written");
      status = 1;
    }
  }
  if (result.skippedEntries > 0) {
    arguments.report(folder, std::to_string(result.skippedEntries) + " entries could not be read");
    status = 1;
  }
  // The tree dies with the process: freeing its nodes one by one would only
  // delay the exit.
  if (std::fflush(stdout) != 0) {
    std::perror("sorvik-scan: standard output");
    status = 1;
  }
  // _Exit neither flushes stdio buffers nor runs destructors, so the fflush above and the explicit
  // close of the JSON file are what get the output written.
  std::_Exit(status);
}
