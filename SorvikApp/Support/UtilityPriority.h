#pragma once
// Background work that the user did not start and does not wait for (icon
// look-ups, thumbnails, preview reads) runs on one small pool whose threads
// yield the processor and the disk to everything else.

#include <functional>

namespace sorvik {

// Runs `work` on the utility pool. Any thread may call it; `work` must not
// touch widgets or pixmaps.
void runAtUtilityPriority(std::function<void()> work);

// Lowers the calling thread to nice 10 and the lowest best-effort I/O level.
void lowerCurrentThreadToUtilityPriority();

}  // namespace sorvik
