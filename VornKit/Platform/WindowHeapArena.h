#pragma once
// The window's thread keeps a heap arena of its own.
//
// glibc gives a program's threads a few heap arenas (limitHeapArenas() in
// HugePageHeap.h keeps one per two processors) and hands them out in turns
// as threads start, the main thread's own arena among them. Each allocation
// and each free takes its arena's lock, so a worker that drew the main
// arena made the window's thread, which is the main thread, wait for it in
// the middle of its events: the App Trash watcher reading a Trash of
// 100,000 entries, or the junk scan's threads, held it off the processor
// for tens of milliseconds at a time.
//
// Once the main thread has reserved its arena, every thread the process
// starts afterwards (its own, Qt's, TBB's and the libraries') moves to
// another arena before it runs a line of its own: the program's
// pthread_create starts each one through a step that does so. The arenas
// the workers share are as many as before, so is the heap they hold.
//
// Only glibc's allocator has arenas: under the sanitizers, whose allocator
// replaces it, and on any other C library nothing is changed.

namespace vorn::windowHeapArena {

// Keeps the calling thread's arena for it alone from now on. Call on the
// main thread, first thing in main(), after limitHeapArenas() and before
// any thread starts.
void reserveForThisThread();

// Whether the calling thread allocates from the main thread's arena.
bool sharedByThisThread();

// Moves the calling thread to an arena other than the main thread's (the
// threads started after reserveForThisThread() do so themselves). Nothing
// changes for the main thread itself, or where arenas cannot be told apart.
void leave();

}  // namespace vorn::windowHeapArena
