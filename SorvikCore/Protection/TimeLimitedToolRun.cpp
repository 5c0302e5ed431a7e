/*
 * Runs the tool on another thread while the caller waits on a future, and cancels the run through
 * a shared object when time is up.
 */
#include "SorvikCore/Protection/TimeLimitedToolRun.h"

#include "VornKit/System/VornProcessRunner.h"
#include "VornKit/System/VornToolStop.h"

#include <future>
#include <memory>

namespace sorvik {

std::optional<vorn::VornProcessResult> runToolWithin(const std::string& tool, const std::vector<std::string>& arguments,
                                                     std::chrono::milliseconds timeLimit) {
  // Shared with the lambda because the options hold only a raw pointer to it, which must stay
  // valid until the run ends.
  auto cancellation = std::make_shared<vorn::VornProcessCancellation>();
  try {
    std::future<vorn::VornProcessResult> running =
        vorn::toolStop::async([tool, arguments, cancellation] {
          vorn::VornProcessRunner::Options options;
          options.captureFullStdout = true;
          options.cancellation = cancellation.get();
          return vorn::VornProcessRunner::run(tool, arguments, options);
        });
    if (running.wait_for(timeLimit) != std::future_status::ready) {
      cancellation->cancel();
      running.wait();  // until the tool and its children are gone
      return std::nullopt;
    }
    // Rethrows here whatever the run threw, which the handler below turns into nothing.
    return running.get();
  } catch (const std::exception&) {  // could not be started, or was ended
    return std::nullopt;
  }
}

}  // namespace sorvik
