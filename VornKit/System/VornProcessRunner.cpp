/*
 * Runs an external tool to its end and returns its exit code with the output kept; a non-zero code
 * is returned, not thrown. A stop can come from the caller's token, attached before the launch, or
 * from the job's token, which a second thread polls while runToExit works. Both are checked before
 * the start and after the exit, so a stopped run throws cancelled and gives no partial result.
 */
#include "VornKit/System/VornProcessRunner.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/System/VornProcessError.h"
#include "VornKit/System/VornToolStop.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

extern char** environ;

namespace vorn::VornProcessRunner {
namespace {

// Drops the oldest bytes: with a limit of 5, "abcd" followed by "efg" leaves "cdefg".
void appendBounded(std::string& kept, std::string_view block, size_t limit) {
  kept.append(block);
  if (kept.size() > limit) {
    kept.erase(0, kept.size() - limit);
  }
}

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto name = text.substr(0, text.find('='));
    // An overridden variable is skipped here and added below, so its inherited value does not
    // appear beside the new one.
    if (!overrides.contains(std::string(name))) {
      entries.emplace_back(text);
    }
  }
  for (const auto& [name, value] : overrides) {
    entries.push_back(name + "=" + value);
  }
  return entries;
}

// Ends `process` once the job's stop token is cancelled, looking every
// tenth of a second until the run is over.
std::jthread stopWatch(const CancellationToken& stop, const std::shared_ptr<ChildProcess>& process) {
  if (!stop.canBeCancelled()) {
    return {};
  }
  return std::jthread([stop, process](std::stop_token over) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    while (!over.stop_requested()) {
      if (stop.isCancelled()) {
        process->requestTermination();
        return;
      }
      // The predicate is never true, so the wait ends after 100 ms, or early once the run is over.
      wake.wait_for(lock, over, std::chrono::milliseconds(100), [] { return false; });
    }
  });
}

}  // namespace

VornProcessResult run(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                      const Options& options) {
  VornProcessCancellation* token = options.cancellation;
  const CancellationToken jobStop = toolStop::current();
  if ((token != nullptr && token->isCancelled()) || jobStop.isCancelled()) {
    throw VornProcessError::cancelled();
  }

  ChildProcessOptions processOptions{executable, arguments, options.workingDirectory, std::nullopt,
                                     std::nullopt};
  if (options.environment) {
    processOptions.environment = mergedEnvironment(*options.environment);
  }
  const auto process = std::make_shared<ChildProcess>(std::move(processOptions));
  if (token != nullptr) {
    token->attach(process);
  }
  if (!process->launch()) {
    // Cancelled between attaching and launching: nothing was started.
    throw VornProcessError::cancelled();
  }

  VornProcessResult result;
  std::jthread watch = stopWatch(jobStop, process);
  result.exitCode = process->runToExit([&](ChildProcess::Stream stream, std::string_view block) {
    if (stream == ChildProcess::Stream::standardOutput) {
      appendBounded(result.stdout, block, options.captureFullStdout ? options.stdoutLimit : tailLimit);
    } else {
      appendBounded(result.stderr, block, tailLimit);
    }
    if (options.onOutput && unicode::isValidUtf8(block)) {
      options.onOutput(block);
    }
  });
  // Assigning an empty jthread asks the watcher to stop and joins it, so it has ended before the
  // final check.
  watch = {};
  // A terminated tool yields an exit code too, so the tokens decide. A cancellation that arrives
  // just after a normal exit also counts.
  if ((token != nullptr && token->isCancelled()) || jobStop.isCancelled()) {
    throw VornProcessError::cancelled();
  }
  return result;
}

}  // namespace vorn::VornProcessRunner
