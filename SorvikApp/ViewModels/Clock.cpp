/*
 * Answers the application's clock interface with the current system time.
 */
#include "SorvikApp/ViewModels/Clock.h"

#include <chrono>

namespace sorvik {

vorn::Date SystemClock::now() const { return std::chrono::system_clock::now(); }

}  // namespace sorvik
