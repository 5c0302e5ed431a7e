#pragma once
// A debug check of the end-to-end test: once a thread is watched (the GUI
// thread, after the main window is shown), every file write, lock and
// fsync it makes is recorded with its stack, for the test to fail on. What
// is watched: fsync, fdatasync, flock, fcntl's waiting locks (F_SETLKW,
// F_OFD_SETLKW), write and pwrite to a regular file, and an open that
// creates or truncates a file for writing. Reads are not watched: a small
// file read at start-up is fine.
//
// How: the test executable itself defines those functions (GuiThreadFileWatch
// .cpp is built into the end-to-end test only, never into the application),
// so the program's own calls and those of the shared libraries it loads
// (Qt's, which the linker binds to the executable's definitions) come here
// first; each passes the call on to the next definition (dlsym RTLD_NEXT),
// which under AddressSanitizer is the sanitizer's own interceptor, so the
// sanitizer still sees every call. No LD_PRELOAD: the sanitizer runtime
// must stay the first library loaded. Calls the C library makes inside
// itself (fopen's open, for one) are not seen; the fsync or lock that makes a
// write slow is.

#include <string>

namespace sorvik::testing::guiThreadFileWatch {

// Watches the calling thread from now on (one thread at a time).
void watchThisThread();
// Stops watching.
void stop();
// What the watched thread did, one report a call with its stack; empty when
// it did nothing watched. Clears the record.
std::string takeReports();

}  // namespace sorvik::testing::guiThreadFileWatch
