#pragma once
// The traversal behind FastBulkDiskScanner's two entry points: the parallel
// folder walk of the upper levels, the synchronous walk of deeper levels and
// the opaque summary of build folders. Each walk returns its folder's record,
// built into the scan's tree builder. Internal to the scanner.

#include "SorvikCore/Models/DiskTreeBuilder.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "SorvikCore/Scanner/ScanContext.h"

#include <sys/types.h>

#include <optional>
#include <string>

namespace sorvik {

class ScanTraversal {
 public:
  ScanTraversal(const FastBulkDiskScanner& scanner, ScanContext& context, DiskTreeBuilder& builder)
      : scanner_(scanner), context_(context), builder_(builder) {}

  // Walks one folder, fanning out over its subfolders where the budget allows.
  // `boundaryDevice` is the volume the walk stays on; `parent`, when given,
  // is the open parent folder, through which this one is opened. A folder's
  // totals count its own blocks (`ownBytes`, as its parent's listing or the
  // caller examined it), as disk-usage tools count them; a file of several
  // names counts no blocks where the walk meets it: the scan charges it to
  // one of its names once every name is met (LinkedFileCharge).
  DiskNodeRecord scanDirectoryParallel(const std::string& path, std::string_view name,
                                       std::optional<Date> modificationDate, int64_t ownBytes, int depth,
                                       int concurrencyBudget,
                                       bool insideBuildArtifact, std::optional<dev_t> boundaryDevice,
                                       const OpenDirectory* parent = nullptr);

  // Walks one folder and everything below it on the calling thread. `level`
  // is the folder's distance from the scan root; folders deeper than
  // `deepestWalkedLevel` are summarised instead of walked.
  DiskNodeRecord scanDirectorySync(const std::string& path, std::string_view name,
                                   std::optional<Date> modificationDate, int64_t ownBytes, bool insideBuildArtifact,
                                   BulkReadBuffer& scratch, WorkerBatchAccumulator& batch,
                                   std::optional<dev_t> boundaryDevice, const OpenDirectory* parent, int level);

  // The synchronous walk recurses once per level and holds each level's
  // folder open: a pathological nesting (any user can make one with relative
  // opens, and archives unpack them) must not exhaust the thread's stack or
  // the descriptors. Real trees stay far above this.
  static constexpr int deepestWalkedLevel = 256;

  // Summarises a whole subtree into one childless folder node.
  DiskNodeRecord scanOpaqueFolderFast(const std::string& path, std::string_view name,
                                      std::optional<Date> fallbackModificationDate, int64_t ownBytes,
                                      BulkReadBuffer* scratch,
                                      std::optional<dev_t> boundaryDevice, const OpenDirectory* parent);

 private:
  struct Subfolder {
    RawBulkEntry entry;
    bool isCompact = false;
    bool insideBuildArtifact = false;
  };
  struct FolderListing {
    std::vector<RawBulkEntry> entries;  // the file records' names lie here
    std::vector<DiskNodeRecord> files;
    std::vector<Subfolder> subfolders;
    int64_t fileAllocated = 0;
    int64_t fileLogical = 0;
    int64_t fileCount = 0;
    // The blocks of its entries that are neither files nor folders: links
    // (whose targets are never followed), pipes, sockets and devices.
    int64_t otherBytes = 0;
    int64_t skipped = 0;
    bool holdsLinkedFile = false;  // a file of several names
    bool listedWhole = false;      // a node for every file: a cleanup changes the folder
    std::vector<LargeFileItem> largeFiles;
    std::vector<IndexedDuplicateCandidate> dupCandidates;
    std::vector<MetLinkedName> linkedNames;  // every name of a file of several names
  };

  // Lists the folder, leaving it open in `opened` for the walk below it.
  FolderListing readFolder(const std::string& path, std::string_view name, bool insideBuildArtifact,
                           BulkReadBuffer& buffer, std::optional<dev_t> boundaryDevice,
                           const OpenDirectory* parent, OpenDirectory& opened) const;
  DiskNodeRecord childJob(const Subfolder& subfolder, int childBudget, int parentDepth,
                          std::optional<dev_t> boundaryDevice, const OpenDirectory* parent);
  DiskNodeRecord assemble(std::string_view name, std::optional<Date> modificationDate, int64_t ownBytes,
                          FolderListing& listing, std::vector<DiskNodeRecord> subfolderNodes) const;

  const FastBulkDiskScanner& scanner_;
  ScanContext& context_;
  DiskTreeBuilder& builder_;
};

std::optional<Date> dateFromInterval(const std::optional<double>& secondsSince1970);

}  // namespace sorvik
