#pragma once
// Gives the window's thread the processors while it draws a frame. A long
// pass that keeps every processor busy (a scan's sixteen readers) makes a
// frame of 2 ms of work wait 10 to 20 ms for a processor, for itself and
// for the display server it hands the picture to. While a frame is drawn
// the window closes the gate; such a pass waits at its next pause point
// (`waitWhileClosed`, between two folders) until the gate opens again, and
// at most `longestWait` in any case, so a window that stops answering never
// stops the pass. Process-wide; safe from any thread.

#include <chrono>

namespace vorn::foregroundGate {

inline constexpr std::chrono::milliseconds longestWait{50};

// Closes the gate until as many `open` calls follow; closings nest.
void close();
void open();
bool isClosed();

// Returns at once while the gate is open (one atomic load); otherwise when
// it opens, or after `longest`.
void waitWhileClosed(std::chrono::milliseconds longest = longestWait);

// The gate closed for the guard's lifetime.
class Closed {
 public:
  Closed() { close(); }
  ~Closed() { open(); }
  Closed(const Closed&) = delete;
  Closed& operator=(const Closed&) = delete;
};

}  // namespace vorn::foregroundGate
