#pragma once
// The duplicate candidates of one disk scan, as one list its copies share. A
// scan of a large home notes a few hundred thousand of them (tens of MiB),
// and copies of a result are made on its way (the hand-over to the window,
// a duplicate scan that reuses a kept result).

#include "SorvikCore/Models/IndexedDuplicateCandidate.h"
#include "SorvikCore/Models/SharedList.h"

namespace sorvik {

using DuplicateCandidateList = SharedList<IndexedDuplicateCandidate>;

}  // namespace sorvik
