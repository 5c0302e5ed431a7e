#pragma once
// An item asked for that lay inside another item of the same run and left
// with it: moved to the Trash inside that folder, or destroyed by the
// shredder's walk of it. It has no receipt of its own (putting the folder
// back brings it back) and its bytes count with the folder; it is neither
// a failure nor missing.

#include <string>

namespace sorvik {

struct RemovedWithFolder {
  std::string url;        // the item as asked for, standardised
  std::string folderURL;  // the item of the run it left inside

  friend bool operator==(const RemovedWithFolder&, const RemovedWithFolder&) = default;
};

}  // namespace sorvik
