#pragma once
// Measures one junk location. Most locations are measured by the directory
// reader's parallel size walk; a location that may hide downloaded model
// weights (a cache folder named after no known model store) is measured by
// a walk of the same rules (links never followed, other volumes never
// entered, folders opened relative to their parent, the upper levels read
// first and the subtrees below them walked side by side) that also looks
// at every name it lists, so finding the weights costs no second walk.
// Safe from any thread; never throws.

#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <string>

namespace sorvik::JunkLocationWalk {

struct Measurement {
  DirectorySizeSummary summary;
  bool holdsModelWeights = false;  // only looked for when asked
  bool holdsLargeFile = false;     // of ModelWeights::largeFileBytes or more; only looked for when asked
};

// The size of the file or folder at `path` (standardised) as
// BulkDirectoryReader::measureSizeParallel gives it, and, when
// `lookForModelWeights` is set, whether it holds model weights or a large
// file (ModelWeights). A cancelled walk returns what it has counted.
Measurement measure(const std::string& path, bool lookForModelWeights,
                    const vorn::CancellationToken& cancellation = {});

// The same of a file whose size its folder's listing already gave.
Measurement measureListedFile(const std::string& path, const DirectorySizeSummary& listed,
                              bool lookForModelWeights);

}  // namespace sorvik::JunkLocationWalk
