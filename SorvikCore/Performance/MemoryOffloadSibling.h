#pragma once
// The suite's memory application as the memory-relief chore sees it: is it
// there, and will it free memory when asked. The request is the suite
// command `tindleSmartOffload` from `sorvik` to `tindle`, with no target
// process, name or payload, without launching it or bringing it to the
// front, no extra folders for its command-line tool, and the given
// time-out. Until the suite's command bus is built no sibling is ever
// present, and the chore reports memory telemetry instead.

#include <chrono>
#include <memory>
#include <string>

namespace sorvik {

struct MemoryOffloadOutcome {
  bool succeeded = false;
  std::string stdout;   // the sibling's tool's output
  std::string summary;  // one line on what happened; may be empty
};

class MemoryOffloadSibling {
 public:
  virtual ~MemoryOffloadSibling() = default;
  // Its command-line tool can be found or its application is installed.
  virtual bool isPresent() const = 0;
  // Never throws: a request that fails or times out is an outcome that did
  // not succeed.
  virtual MemoryOffloadOutcome requestSmartOffload(std::chrono::seconds timeout) const = 0;
};

// The sibling of a system without the suite's command bus: never present.
std::shared_ptr<const MemoryOffloadSibling> absentMemoryOffloadSibling();

}  // namespace sorvik
