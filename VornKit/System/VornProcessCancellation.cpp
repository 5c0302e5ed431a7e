#include "VornKit/System/VornProcessCancellation.h"

#include "VornKit/Platform/ChildProcess.h"

namespace vorn {

bool VornProcessCancellation::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void VornProcessCancellation::attach(const std::shared_ptr<ChildProcess>& process) {
  std::lock_guard lock(mutex_);
  process_ = process;
  if (cancelled_ && process) {
    process->requestTermination();
  }
}

void VornProcessCancellation::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  // Also before the launch: the process then refuses to start, so a
  // cancelled tool never runs to its end.
  if (const auto process = process_.lock()) {
    process->requestTermination();
  }
}

}  // namespace vorn
