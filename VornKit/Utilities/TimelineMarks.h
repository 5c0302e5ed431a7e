#pragma once
// Marks of the moments a run passes (a scan begun and walked, its result
// handed to the window, a picture asked for, drawn and laid down), for a
// benchmark that splits the time between a launch and what it waits for.
// Off until a program turns them on; then each mark is one line (on standard
// output unless told otherwise), tab-separated:
//
//   <prefix>\t<µs>\t<what>
//
// <µs> is the monotonic clock (CLOCK_MONOTONIC, the clock of
// std::chrono::steady_clock), so another process can set the marks beside
// its own times. While off, a mark is one atomic load. Safe from any thread;
// lines never interleave.

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace vorn::timelineMarks {

// From now on, marks are printed with `prefix` ("sorvik: mark") to `to`,
// each line flushed as it is written.
void turnOn(std::string prefix, std::FILE* to = stdout);
// No mark is printed once this returns.
void turnOff();
bool areOn();

void mark(std::string_view what, std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());

}  // namespace vorn::timelineMarks
