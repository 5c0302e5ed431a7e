/*
 * Keeps one standing token per thread, which scopes swap in and restore, so they must end
 * innermost first.
 */
#include "VornKit/System/VornToolStop.h"

namespace vorn::toolStop {
namespace {

thread_local CancellationToken standing;

}  // namespace

CancellationToken current() { return standing; }

Scope::Scope(CancellationToken stop) : previous_(std::exchange(standing, std::move(stop))) {}

Scope::~Scope() { standing = std::move(previous_); }

}  // namespace vorn::toolStop
