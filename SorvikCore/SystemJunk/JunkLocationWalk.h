#pragma once
// Measures one junk location by the directory reader's parallel size walk,
// on its rules. A location that may hide downloaded model weights (a cache
// folder named after no known model store) has every folder the walk lists
// looked at, so finding the weights costs no second walk. A file of several names (hard links) is named, not counted:
// what removing the location frees of it depends on where its other names
// lie (RemovalFigure). Safe from any thread; never throws.

#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <string>
#include <vector>

namespace sorvik::JunkLocationWalk {

struct Measurement {
  // Files of several names count as files, but not in the sizes.
  DirectorySizeSummary summary;
  bool holdsModelWeights = false;  // only looked for when asked
  bool holdsLargeFile = false;     // of ModelWeights::largeFileBytes or more; only looked for when asked
  // One per name met of a file of several names (the file itself when the
  // location is one), in no particular order.
  std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
};

// The size of the file or folder at `path` (standardised), and, when
// `lookForModelWeights` is set, whether it holds model weights or a large
// file (ModelWeights). A cancelled walk returns what it has counted.
Measurement measure(const std::string& path, bool lookForModelWeights,
                    const vorn::CancellationToken& cancellation = {});

// The same of a file of one name whose size its folder's listing already
// gave.
Measurement measureListedFile(const std::string& path, const DirectorySizeSummary& listed,
                              bool lookForModelWeights);

}  // namespace sorvik::JunkLocationWalk
