#pragma once
// Background work that the user did not start and does not wait for (icon
// look-ups, thumbnails, preview reads) runs on one small pool whose threads
// yield the processor and the disk to everything else.

#include <functional>

namespace sorvik {

// Starts every thread of the pools below and of Qt's global pool, and keeps
// them: a pool that grows or starts again an expired thread does it on the
// thread that hands it work, the window's. At launch, once; the threads
// after the first of each pool are started by the pools' own threads. The
// process's launcher of normal-priority threads and its reaper of detached
// programs are started here too.
void keepPoolThreads();

// Runs `work` on the utility pool. Any thread may call it; `work` must not
// touch widgets or pixmaps.
void runAtUtilityPriority(std::function<void()> work);
// Runs `work` on Qt's shared pool at normal priority: work the user waits
// for (a preview). The same rules as above.
void runForUser(std::function<void()> work);
// Runs `body` on the GUI thread as one queued call, from any thread (the
// way back from the work above). The application object must exist.
//
// All three hand `work` and `body` over as objects of their own, marked for
// ThreadSanitizer, which cannot see the locks inside Qt: a plain lambda
// given to Qt would look unordered between the two threads.
void postToGuiThread(std::function<void()> body);

// Drops the work not yet started and waits for the running work, of the
// utility pool and of Qt's shared pool: before the process ends, so no job
// runs into the destruction of Qt's global objects.
void finishBackgroundWork();

// Lowers the calling thread to nice 10 and the lowest best-effort I/O level.
void lowerCurrentThreadToUtilityPriority();

}  // namespace sorvik
