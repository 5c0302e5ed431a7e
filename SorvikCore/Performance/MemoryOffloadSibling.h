#pragma once
// The suite's memory application as the memory-relief chore sees it: is it
// there, and will it free memory when asked. The request is the suite
// command `tindleSmartOffload` from `sorvik` to `tindle`, with no target
// process, name or payload, without launching it or bringing it to the
// front, no extra folders for its command-line tool, and the given
// time-out. Without the sibling the chore reports memory telemetry instead.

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

// A sibling that is never present (for another user's home, and tests).
std::shared_ptr<const MemoryOffloadSibling> absentMemoryOffloadSibling();

// The suite's memory application reached through the kit's command bus:
// present when its command-line tool is found or its desktop entry is
// installed; the request is the bus's `execute`, so a found tool runs (and
// is ended at the time-out), else a running sibling gets the command
// silently, else the outcome does not succeed.
std::shared_ptr<const MemoryOffloadSibling> suiteMemoryOffloadSibling();

}  // namespace sorvik
