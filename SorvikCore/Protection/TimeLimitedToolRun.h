#pragma once
// Runs an external tool through the kit's runner and waits at most a given
// time for it; a tool still running then is ended with its process group.
// Never throws: a tool that cannot be started, or that had to be ended,
// gives nothing. Blocks the calling thread.

#include "VornKit/System/VornProcessResult.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

std::optional<vorn::VornProcessResult> runToolWithin(const std::string& tool, const std::vector<std::string>& arguments,
                                                     std::chrono::milliseconds timeLimit);

}  // namespace sorvik
