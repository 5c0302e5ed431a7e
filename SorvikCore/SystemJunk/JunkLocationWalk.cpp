/*
 * Sizes one file or folder and, on request, notes whether it holds model weights or a large file.
 * A folder goes through the parallel size walk, which hands the entries it lists to a hook; the
 * hook judges them with a FolderLook and raises two flags shared by the whole walk. A single file
 * is judged by its name and length alone.
 */
#include "SorvikCore/SystemJunk/JunkLocationWalk.h"

#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/SystemJunk/ModelWeights.h"
#include "VornKit/Utilities/PathText.h"

#include <sys/stat.h>

#include <atomic>
#include <span>

namespace sorvik::JunkLocationWalk {
namespace {

// What one file, by its name and length, says of the location that is it.
void lookAtFile(const std::string& path, int64_t logicalSize, Measurement& measurement) {
  // One file cannot complete a pair, so a lone "model.bin" of 400 MB sets holdsLargeFile but not
  // holdsModelWeights.
  ModelWeights::FolderLook look;
  look.noteFile(vorn::lastPathComponent(path), logicalSize);
  measurement.holdsModelWeights = look.holdsWeights();
  measurement.holdsLargeFile = look.holdsLargeFile();
}

}  // namespace

Measurement measure(const std::string& path, bool lookForModelWeights, const vorn::CancellationToken& cancellation) {
  struct stat info {};
  // A failed stat gives a default Measurement; the caller gets no error.
  if (DirectorySystemCalls::current().statPath(path.c_str(), info) != 0) {
    return {};
  }
  Measurement measurement;
  if (!S_ISDIR(info.st_mode)) {
    measurement.summary = BulkDirectoryReader::measureSize(path, measurement.linkedNames, cancellation);
    if (lookForModelWeights && S_ISREG(info.st_mode)) {
      // A file of several names carries its length in its name, not in
      // the summary.
      lookAtFile(path,
                 measurement.linkedNames.empty() ? measurement.summary.logicalSize
                                                 : measurement.linkedNames.front().logicalSize,
                 measurement);
    }
    return measurement;
  }
  // Folders are looked at side by side: each look tells only whether its
  // folder holds weights or a large file.
  std::atomic<bool> holdsModelWeights = false;
  std::atomic<bool> holdsLargeFile = false;
  FolderHook lookAtFolder;
  if (lookForModelWeights) {
    // The hook captures locals by reference, so it must not be called after the walk returns. A
    // fresh look per call keeps a "config.json" in one folder from pairing with a ".bin" in
    // another.
    lookAtFolder = [&](std::span<const WalkedEntry> entries) {
      ModelWeights::FolderLook look;
      for (const WalkedEntry& entry : entries) {
        if (entry.isSymbolicLink) {
          look.noteLink(entry.name);
        } else if (entry.isRegularFile) {
          look.noteFile(entry.name, entry.logicalSize);
        } else if (entry.isDirectory) {
          look.noteFolder(entry.name);
        }
      }
      if (look.holdsWeights()) {
        // The flags are only raised, never cleared, so the order of stores from different threads
        // does not matter and relaxed order is enough.
        holdsModelWeights.store(true, std::memory_order_relaxed);
      }
      if (look.holdsLargeFile()) {
        holdsLargeFile.store(true, std::memory_order_relaxed);
      }
    };
  }
  measurement.summary =
      BulkDirectoryReader::measureSizeParallel(path, measurement.linkedNames, lookAtFolder, cancellation);
  measurement.holdsModelWeights = holdsModelWeights.load(std::memory_order_relaxed);
  measurement.holdsLargeFile = holdsLargeFile.load(std::memory_order_relaxed);
  return measurement;
}

Measurement measureListedFile(const std::string& path, const DirectorySizeSummary& listed, bool lookForModelWeights) {
  Measurement measurement;
  measurement.summary = listed;
  if (lookForModelWeights) {
    lookAtFile(path, listed.logicalSize, measurement);
  }
  return measurement;
}

}  // namespace sorvik::JunkLocationWalk
