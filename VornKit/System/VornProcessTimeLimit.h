#pragma once
// Runs an external tool as VornProcessRunner::run does, but waits for it at
// most a given time: a tool that has not ended by then is ended with its
// whole process group, and the call reports that it did not finish. Blocks
// the calling thread for at most the limit plus the runner's termination
// grace; the tool runs on a thread of its own meanwhile.

#include "VornKit/System/VornProcessRunner.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn::VornProcessRunner {

// The tool's result, or nothing when it was still running when `limit`
// passed (it has been ended by the time this returns). `options.cancellation`
// is not used: the limit owns the run's token. Throws std::system_error when
// the tool cannot be started.
std::optional<VornProcessResult> runWithin(const std::filesystem::path& executable,
                                           const std::vector<std::string>& arguments,
                                           std::chrono::milliseconds limit, Options options = {});

}  // namespace vorn::VornProcessRunner
