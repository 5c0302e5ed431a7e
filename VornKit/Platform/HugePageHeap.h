#pragma once
// Backs the heap with transparent huge pages. A program that builds a large
// tree in memory pays one page fault for every fresh 4 KiB page of heap, and
// in a virtual machine one fault costs as much as ten system calls; a 2 MiB
// huge page costs one fault for 512 such pages. glibc's allocator can ask
// the kernel for huge pages, but reads that wish only from GLIBC_TUNABLES
// when the program starts. `useHugePageHeap` therefore starts the program
// once more with the wish added to its environment; the restarted program
// puts the environment back as it was, so programs it runs inherit nothing.

#include <string>
#include <string_view>

namespace vorn {

// Call first thing in main(), before any thread starts, with main's argv.
// Returns at once when the heap is already set up, when the user's own
// GLIBC_TUNABLES decides about huge pages, or when the kernel offers none;
// otherwise does not return, unless the restart fails (then nothing
// changed). The restart runs the file that holds this program's code, with
// the same arguments, and keeps the process name the program was started
// with.
void useHugePageHeap(char** argv);

// True when the kernel's transparent huge page mode (the text of
// /sys/kernel/mm/transparent_hugepage/enabled, such as
// "always [madvise] never") lets a program ask for huge pages.
bool hugePagesOffered(std::string_view enabledSetting);

// The GLIBC_TUNABLES value for the restart: the user's own tunables, kept
// first, then huge pages for the heap and, unless the user chose one (in
// `userTunables`, or through MALLOC_TOP_PAD_: `topPadChosen`), a top pad that
// grows the heap in steps large enough for whole huge pages.
std::string tunablesWithHugePages(std::string_view userTunables, bool topPadChosen = false);

// Lets the threads share one heap arena per two processors, two at least.
// glibc gives each new thread an arena of its own up to eight per
// processor, and every arena keeps what its thread freed: a program whose
// pools start dozens of threads (a scan's readers, the hashing, Qt's pools)
// holds the freed room of each beside its live data. Threads beyond the
// count share arenas, which does not slow a scan measurably as long as its
// readers allocate little for each entry; fewer still would, and would
// have the window's thread share its arena with more of them (see
// docs/benchmarks.md). Call first thing in main(), before any thread
// starts; a limit the user set through GLIBC_TUNABLES or MALLOC_ARENA_MAX
// stands.
void limitHeapArenas();

// Small freed blocks are joined with their free neighbours as they are
// freed, not gathered in the allocator's fast lists: those are joined all
// at once by the next larger request of whichever thread asks, and after a
// cleanup of tens of thousands of items freed hundreds of thousands of
// small blocks, the window's thread paid for that join in one event (70 ms
// of the processor). The cost stays with each free. Leaves a setting made
// in GLIBC_TUNABLES (glibc.malloc.mxfast) alone.
void joinFreedBlocksAtOnce();

// Gives the kernel back the pages of the heap that hold only freed memory,
// in every thread's arena. A thread's arena keeps what it freed for that
// thread's next allocations, so the room of a large pass that ended (a
// scan's worker threads, a duplicate pass) stays resident until then, and a
// program with many worker threads keeps many such arenas. Walks every
// arena's free lists: call it on a worker thread once a large pass has
// handed its result over, not on a thread that must stay responsive. Does
// nothing where the C library has no such call.
void releaseFreedHeap();

}  // namespace vorn
