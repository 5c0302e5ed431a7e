/*
 * Keeps one process-wide oneTBB limit in step with the widest work now running. Each
 * ScanThreadLimit adds its width to a shared set under a mutex and takes it out when destroyed,
 * and each change recomputes the limit.
 */
#include "SorvikCore/Models/ScanThreadLimit.h"

#include <tbb/global_control.h>
#include <tbb/info.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>

namespace sorvik {
namespace {

struct SharedThreadLimit {
  std::mutex mutex;
  std::multiset<size_t> widths;  // of the work running
  std::optional<tbb::global_control> raise;
  size_t raisedTo = 0;

  void update() {
    const size_t widest = widths.empty() ? 0 : *widths.rbegin();
    // With 8 threads by default, widths 6 and 16 give 16; once 16 leaves, the target is 0 and the
    // raise is dropped.
    const size_t target = widest > static_cast<size_t>(tbb::info::default_concurrency()) ? widest : 0;
    if (target == raisedTo) {
      return;
    }
    raise.reset();
    if (target > 0) {
      raise.emplace(tbb::global_control::max_allowed_parallelism, target);
    }
    raisedTo = target;
  }
};

SharedThreadLimit& sharedThreadLimit() {
  static SharedThreadLimit shared;
  return shared;
}

}  // namespace

ScanThreadLimit::ScanThreadLimit(size_t width) : width_(std::max<size_t>(width, 1)) {
  SharedThreadLimit& shared = sharedThreadLimit();
  std::lock_guard lock(shared.mutex);
  shared.widths.insert(width_);
  shared.update();
}

ScanThreadLimit::~ScanThreadLimit() {
  SharedThreadLimit& shared = sharedThreadLimit();
  std::lock_guard lock(shared.mutex);
  // Erases through an iterator, since erasing by value would drop every equal width, including
  // those of work still running.
  shared.widths.erase(shared.widths.find(width_));
  shared.update();
}

int ScanThreadLimit::arenaWidth(size_t wanted) {
  return static_cast<int>(std::max<size_t>(
      1, std::min(wanted, tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism))));
}

}  // namespace sorvik
