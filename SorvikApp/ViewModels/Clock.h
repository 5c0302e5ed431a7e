#pragma once
// The wall clock the workspace reads (a scan's start and elapsed time).
// Injected, so tests set the time instead of waiting for it.

#include "VornKit/Utilities/Date.h"

namespace sorvik {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual vorn::Date now() const = 0;
};

// The system's clock. Safe from any thread.
class SystemClock final : public Clock {
 public:
  vorn::Date now() const override;
};

}  // namespace sorvik
