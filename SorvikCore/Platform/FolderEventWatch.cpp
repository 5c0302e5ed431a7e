/*
 * Puts the inotify calls behind virtual methods of a stateless table, reached through one atomic
 * pointer shared by the whole process. Callers fetch the table with current(), open a watch, drain
 * it when readable and close it. An Override swaps the pointer and later restores the previous
 * one, so nested overrides must end in reverse order.
 */
#include "SorvikCore/Platform/FolderEventWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace sorvik {
namespace {

const FolderEventWatch liveTable;
std::atomic<const FolderEventWatch*> installedTable{&liveTable};

}  // namespace

int FolderEventWatch::openWatch(const std::string& folder) const {
  const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor < 0) {
    return -1;
  }
  if (addWatch(descriptor, folder) < 0) {
    // close() may overwrite errno, which must still tell why the watch was refused.
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
}

int FolderEventWatch::addWatch(int descriptor, const std::string& folder) const {
  // IN_ONLYDIR with IN_DONT_FOLLOW makes a symbolic link fail with ENOTDIR.
  constexpr uint32_t changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF |
                               IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
  return ::inotify_add_watch(descriptor, folder.c_str(), changes);
}

int FolderEventWatch::removeWatch(int descriptor, int watch) const { return ::inotify_rm_watch(descriptor, watch); }

bool FolderEventWatch::drainEvents(int descriptor) const {
  alignas(inotify_event) char buffer[16384];
  bool any = false;
  while (true) {
    const ssize_t read = ::read(descriptor, buffer, sizeof buffer);
    if (read > 0) {
      // The IN_IGNORED event queued by removing a watch counts too.
      any = true;
      continue;
    }
    if (read < 0 && errno == EINTR) {
      continue;
    }
    // Usually EAGAIN from an emptied queue; a blocking descriptor would wait in read() instead.
    return any;
  }
}

int FolderEventWatch::closeDescriptor(int descriptor) const { return ::close(descriptor); }

const FolderEventWatch& FolderEventWatch::current() { return *installedTable.load(std::memory_order_acquire); }

FolderEventWatch::Override::Override(const FolderEventWatch& table)
    : previous_(installedTable.exchange(&table, std::memory_order_acq_rel)) {}

FolderEventWatch::Override::~Override() { installedTable.store(previous_, std::memory_order_release); }

}  // namespace sorvik
