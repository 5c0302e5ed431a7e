#pragma once
// A move to the Trash that waits for the user's confirmation: the items in
// the order given, their estimated size (shown on the confirming button) and
// a short title the confirmation message begins with. Identified by a fresh
// random id; requests have no equality of their own.

#include "SorvikCore/Models/UnreadablePlace.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {

struct TrashConfirmationRequest {
  std::string id;  // a random UUID
  std::vector<std::string> urls;
  int64_t estimatedBytes = 0;
  std::string title;
  // Those of `urls` that lie in the Trash of another volume: there is no
  // Trash for them, so they are deleted for good, not moved.
  std::vector<std::string> removedForGood;
  // The places inside the items that could not be read: what they hold
  // goes with the items, but is not in `estimatedBytes`.
  std::vector<UnreadablePlace> unreadable;
  // Why `estimatedBytes` departs from what the items take (a map's row
  // shows what they take): files whose blocks or shared data stay for a
  // name or copy elsewhere, and files sharing data with another of the
  // items, which counts once.
  int64_t filesKeptElsewhere = 0;
  int64_t filesSharingDataCountedOnce = 0;

  static TrashConfirmationRequest make(std::vector<std::string> urls, int64_t estimatedBytes, std::string title);
};

}  // namespace sorvik
