/*
 * Hands each move to the kernel and picks the implementation through one process-wide atomic
 * pointer, where null means the system call.
 */
#include "SorvikCore/Platform/NoReplaceRename.h"

#include <fcntl.h>
#include <stdio.h>

#include <atomic>

namespace sorvik {
namespace {

const NoReplaceRename& systemCall() {
  static const NoReplaceRename implementation;
  return implementation;
}

std::atomic<const NoReplaceRename*> installed{nullptr};

}  // namespace

int NoReplaceRename::move(int fromDirectory, const char* from, int toDirectory, const char* to) const {
  return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE);
}

const NoReplaceRename& NoReplaceRename::current() {
  const NoReplaceRename* implementation = installed.load(std::memory_order_acquire);
  return implementation != nullptr ? *implementation : systemCall();
}

// The earlier pointer is kept, so overrides nest but must end in reverse order. `implementation`
// must outlive this object.
NoReplaceRename::Override::Override(const NoReplaceRename& implementation)
    : previous_(installed.exchange(&implementation, std::memory_order_acq_rel)) {}

NoReplaceRename::Override::~Override() { installed.store(previous_, std::memory_order_release); }

}  // namespace sorvik
