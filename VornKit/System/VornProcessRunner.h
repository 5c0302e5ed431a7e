#pragma once
// The one road by which the system runs external tools: an argument array
// passed as it is (never through a shell), standard input at its end,
// standard output and error captured with a bounded tail, output streamed as
// it arrives, cancellation from another thread. `run` blocks the calling
// thread until the tool has exited; call it from a worker thread.

#include "VornKit/System/VornProcessCancellation.h"
#include "VornKit/System/VornProcessResult.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::VornProcessRunner {

// Bytes of standard error (and of standard output without full capture) kept.
inline constexpr size_t tailLimit = 32'768;

struct Options {
  // Nothing: the caller's current folder.
  std::optional<std::filesystem::path> workingDirectory;
  // Variables set over a copy of the process environment (others inherited);
  // nothing: the environment unchanged.
  std::optional<std::map<std::string, std::string>> environment;
  // True keeps all standard output up to `stdoutLimit` bytes (its last ones
  // beyond that); false its last 32 KiB.
  bool captureFullStdout = true;
  size_t stdoutLimit = std::numeric_limits<size_t>::max();
  VornProcessCancellation* cancellation = nullptr;
  // Receives each block of output (both streams, in arrival order) that is
  // valid UTF-8 by itself; called on the running thread, outside any lock.
  std::function<void(std::string_view text)> onOutput;
};

// Runs the tool to its end. A non-zero exit status is returned, not thrown.
// Throws VornProcessError::cancelled when the token, or the stop of the job
// running on this thread (VornToolStop), was cancelled before the start or
// by the time the tool ended, and std::system_error when the tool cannot be
// started.
VornProcessResult run(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                      const Options& options = {});

}  // namespace vorn::VornProcessRunner
