// sorvik-scan [--concurrency N] [--tree-json FILE] FOLDER
//
// Scans FOLDER with the disk scanner and the workspace's settings (50 MiB
// large files, at most 500 of them, build-folder compaction, 64 file nodes
// per folder, duplicate candidates from 4096 bytes) and prints one line:
// files=… allocated=… logical=… skipped=… nodes=… large=… candidates=… seconds=… treeBytes=…
// (treeBytes: what the size tree's arenas took from the system).

#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "VornKit/Platform/HugePageHeap.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int64_t countNodes(const sorvik::DiskNode& root) {
  int64_t count = 0;
  root.walk([&](const sorvik::DiskNode&) {
    ++count;
    return true;
  });
  return count;
}

nlohmann::json treeJson(const sorvik::DiskNode& node) {
  nlohmann::json object{{"name", vorn::unicode::displayText(node.name())},
                        {"path", vorn::unicode::displayText(node.path())},
                        {"isDirectory", node.isDirectory()},
                        {"allocatedSize", node.allocatedSize()},
                        {"logicalSize", node.logicalSize()},
                        {"fileCount", node.fileCount()}};
  if (node.isDirectory()) {
    nlohmann::json children = nlohmann::json::array();
    for (const auto& child : node.children()) {
      children.push_back(treeJson(child));
    }
    object["children"] = std::move(children);
  }
  return object;
}

int usage() {
  std::fprintf(stderr, "usage: sorvik-scan [--concurrency N] [--tree-json FILE] FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The scan builds its whole tree in memory: see HugePageHeap.h.
  vorn::useHugePageHeap(argv);
  int concurrency = sorvik::FastBulkDiskScanner::defaultConcurrency();
  std::string treeFile;
  std::string folder;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--concurrency" && index + 1 < argc) {
      concurrency = std::atoi(argv[++index]);
    } else if (argument == "--tree-json" && index + 1 < argc) {
      treeFile = argv[++index];
    } else if (folder.empty() && argument.rfind("--", 0) != 0) {
      folder = argument;
    } else {
      return usage();
    }
  }
  if (folder.empty()) {
    return usage();
  }

  const sorvik::FastBulkDiskScanner scanner(52'428'800, 500, concurrency, true, 64, true, 4096);
  const sorvik::DiskScanResult result = scanner.scan(folder);
  std::printf("files=%lld allocated=%lld logical=%lld skipped=%lld nodes=%lld large=%zu candidates=%zu seconds=%.3f "
              "treeBytes=%zu\n",
              static_cast<long long>(result.root.fileCount()), static_cast<long long>(result.root.allocatedSize()),
              static_cast<long long>(result.root.logicalSize()), static_cast<long long>(result.skippedEntries),
              static_cast<long long>(countNodes(result.root)), result.largeFiles.size(),
              result.duplicateCandidates.size(), result.durationSeconds, result.root.storage()->reservedBytes());
  if (!treeFile.empty()) {
    std::ofstream(treeFile) << vorn::json::encode(treeJson(result.root)) << "\n";
  }
  // The tree dies with the process: freeing its nodes one by one would only
  // delay the exit.
  std::fflush(stdout);
  std::_Exit(0);
}
