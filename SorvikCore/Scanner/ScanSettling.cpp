/*
 * Corrects a finished scan result for cleanups that moved items while the walk was reading.
 * Cleanups are settled one after another, and the tree left by one is what the next is judged
 * against, so `taken` must keep its order. Within a cleanup, items are sorted into those to take
 * out or move inside the tree and those to measure anew, and follow applies the two lists in turn.
 * Unreadable places and large files are put right at the end.
 */
#include "SorvikCore/Scanner/ScanSettling.h"

#include "VornKit/Utilities/PathText.h"

#include <algorithm>

namespace sorvik {
namespace {

// Follows `moves` and `appeared` in the result's tree and table of names.
bool follow(DiskScanResult& result, const std::vector<MovedItem>& moves, const std::vector<AppearedFile>& appeared,
            const TrashPathRule& liesInTrash) {
  if (moves.empty() && appeared.empty()) {
    return true;
  }
  std::optional<FollowedTree> followed = followingMoves(result.root, result.linkedFiles, moves, appeared, liesInTrash);
  if (!followed) {
    return false;
  }
  result.root = std::move(followed->root);
  result.linkedFiles = std::move(followed->linkedFiles);
  return true;
}

}  // namespace

void settleCleanups(DiskScanResult& result, const std::unordered_set<std::string>& listedWhole,
                    const std::vector<FolderChangeWatch::TakenCleanup>& taken, const TrashPathRule& liesInTrash,
                    const ItemMeasure& measure, int maxLargeFiles) {
  bool largeFilesGrew = false;
  std::vector<std::string> leftWhileRead;
  for (const FolderChangeWatch::TakenCleanup& cleanup : taken) {
    std::vector<MovedItem> moves;
    std::vector<MovedItem> arrivals;
    for (const MovedItem& move : cleanup.changes.moves) {
      // The moves of one cleanup are judged against the same tree: result.root changes only in
      // follow, after this loop.
      const DiskNode& root = result.root;
      const std::optional<DiskNode> there = root.node(move.from);
      const std::string folder(vorn::deletingLastPathComponent(move.from));
      // Counted where it lay: as a node, or among the files its folder,
      // listed before the cleanup began, lists no node for.
      const bool unlisted = !there && !listedWhole.contains(folder) && move.unlistedFile &&
                            treeHoldsPlaceFor(root, move.from);
      // A folder that moved after its parent was listed and before it was
      // opened holds nothing.
      const bool goneBeforeOpened = there && there->isDirectory() && there->isUnreadable();
      // Take an item moved from /a/x to /t/x. With a node only at /a/x it is moved, with nodes at
      // both it is taken out of /a/x, with one only at /t/x nothing is done, and when counted at
      // neither it is measured at /t/x.
      const bool countedThere = there || unlisted;
      const bool countedWhereItWent = move.to && root.node(*move.to);
      if (countedThere) {
        MovedItem left{move.from, std::nullopt, std::nullopt, nullptr,
                       unlisted ? move.unlistedFile : std::nullopt};
        // Left without a destination, the item is only taken out; so is one that a cleanup moved
        // nowhere (`to` empty).
        if (move.to && !countedWhereItWent && !goneBeforeOpened) {
          left.to = move.to;
        }
        moves.push_back(std::move(left));
        if (goneBeforeOpened) {
          leftWhileRead.push_back(move.from);
        }
      }
      if (move.to && !countedWhereItWent && (!countedThere || goneBeforeOpened)) {
        // Without a measure function, or when it finds nothing, the item stays out of the tree.
        if (std::optional<MeasuredItem> measured = measure ? measure(*move.to) : std::nullopt) {
          MovedItem arrival{move.from, move.to, std::move(measured->node), std::move(measured->linkedFiles),
                            std::nullopt};
          arrivals.push_back(std::move(arrival));
          for (LargeFileItem& file : measured->largeFiles) {
            result.largeFiles.push_back(std::move(file));
            largeFilesGrew = true;
          }
        }
      }
    }
    if (!follow(result, moves, cleanup.changes.appeared, liesInTrash) ||
        !follow(result, arrivals, {}, liesInTrash)) {
      return;
    }
  }
  // Notes below a folder that had left before it was opened speak of a place that is no longer
  // there.
  if (!leftWhileRead.empty()) {
    std::erase_if(result.unreadablePlaces, [&](const UnreadablePlace& place) {
      return std::any_of(leftWhileRead.begin(), leftWhileRead.end(),
                         [&](const std::string& from) { return vorn::pathLiesUnder(place.path, from); });
    });
  }
  if (largeFilesGrew) {
    // std::unique drops only neighbours, so the sort by path must come first. A file can be listed
    // twice when both the walk and the measuring met it. Gathering and ordering then give the list
    // the same form as in ScanContext's snapshots.
    std::sort(result.largeFiles.begin(), result.largeFiles.end(),
              [](const LargeFileItem& left, const LargeFileItem& right) { return left.url < right.url; });
    result.largeFiles.erase(std::unique(result.largeFiles.begin(), result.largeFiles.end(),
                                        [](const LargeFileItem& left, const LargeFileItem& right) {
                                          return left.url == right.url;
                                        }),
                            result.largeFiles.end());
    gatherNamesOfOneFile(result.largeFiles, result.linkedFiles.get());
    orderAndCapLargeFiles(result.largeFiles, maxLargeFiles);
  }
}

}  // namespace sorvik
