#pragma once
// The duplicate candidates of one disk scan, as one list its copies share. A
// scan of a large home notes a few hundred thousand of them (tens of MiB);
// the scan's result is kept for a later duplicate scan while the background
// pass hashes from the same list, and copies of the result are made on the
// way (the hand-over, a duplicate scan that reuses it).

#include "SorvikCore/Models/IndexedDuplicateCandidate.h"
#include "SorvikCore/Models/SharedList.h"

namespace sorvik {

using DuplicateCandidateList = SharedList<IndexedDuplicateCandidate>;

}  // namespace sorvik
