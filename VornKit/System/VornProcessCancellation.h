#pragma once
// A cancellation token shared between the caller of a tool run and the run.
// `cancel()` may come from any thread at any moment: before the run starts
// nothing is started; between attaching and launching the launch is
// refused; while the tool runs it is asked to terminate. The token holds the
// attached process weakly, so it never keeps a finished process alive.

#include <memory>
#include <mutex>

namespace vorn {

class ChildProcess;

class VornProcessCancellation {
 public:
  VornProcessCancellation() = default;
  VornProcessCancellation(const VornProcessCancellation&) = delete;
  VornProcessCancellation& operator=(const VornProcessCancellation&) = delete;

  bool isCancelled() const;
  // Remembers the process; when the token is already cancelled the process
  // is told to terminate at once (or not to start).
  void attach(const std::shared_ptr<ChildProcess>& process);
  void cancel();

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  std::weak_ptr<ChildProcess> process_;
};

}  // namespace vorn
