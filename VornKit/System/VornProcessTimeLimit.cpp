/*
 * Puts a deadline on run: the tool runs through a future while the caller waits, and a
 * cancellation token made here links the two.
 */
#include "VornKit/System/VornProcessTimeLimit.h"

#include "VornKit/System/VornProcessError.h"
#include "VornKit/System/VornToolStop.h"

#include <future>
#include <memory>

namespace vorn::VornProcessRunner {

std::optional<VornProcessResult> runWithin(const std::filesystem::path& executable,
                                           const std::vector<std::string>& arguments,
                                           std::chrono::milliseconds limit, Options options) {
  // Options holds only a raw pointer to the token, so the lambda below takes a shared copy that
  // keeps it alive for as long as run may use it.
  auto cancellation = std::make_shared<VornProcessCancellation>();
  options.cancellation = cancellation.get();
  std::future<VornProcessResult> running =
      toolStop::async([executable, arguments, options = std::move(options), cancellation] {
        return run(executable, arguments, options);
      });
  if (running.wait_for(limit) == std::future_status::ready) {
    return running.get();
  }
  cancellation->cancel();
  // A tool that ends just after the deadline still counts as late and its result is dropped. Only
  // VornProcessError is swallowed; a std::system_error from a failed start still reaches the
  // caller.
  try {
    running.get();  // waits until the tool and its process group are gone
  } catch (const VornProcessError&) {
    // The cancellation the limit asked for.
  }
  return std::nullopt;
}

}  // namespace vorn::VornProcessRunner
