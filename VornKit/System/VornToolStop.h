#pragma once
// Who may end the external tools a job runs. A job that can be stopped (a
// quit stops every job of the workspace) opens a `Scope` with its stop token
// on the thread it runs on; every tool the runner starts on that thread
// while the scope stands is ended, with its process group, within a tenth
// of a second once the token is cancelled, and none is started after it.
// Work a job hands to a thread of its own carries the token there through
// `async`, so a tool started on a helper thread is ended alike.

#include "VornKit/Utilities/CancellationToken.h"

#include <future>
#include <type_traits>
#include <utility>

namespace vorn::toolStop {

// The token of the innermost scope standing on this thread; one that is
// never cancelled outside every scope.
CancellationToken current();

class Scope {
 public:
  explicit Scope(CancellationToken stop);
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope();

 private:
  CancellationToken previous_;
};

// std::async on a thread of its own, with the calling thread's token in
// force there.
template <typename Function>
auto async(Function&& function) -> std::future<std::invoke_result_t<std::decay_t<Function>>> {
  return std::async(std::launch::async,
                    [stop = current(), function = std::forward<Function>(function)]() mutable {
                      const Scope scope(stop);
                      return function();
                    });
}

}  // namespace vorn::toolStop
