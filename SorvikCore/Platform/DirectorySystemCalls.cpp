/*
 * Passes directory reads and status queries on to Linux, through virtual methods that an installed
 * table can replace. Callers get the table from current(), which falls back to one shared system
 * table while no Override is in force. Two methods do more than forward a call: marksEndOfListing
 * remembers its answers per device, for the thread and for the process, and holdsData opens and
 * closes a file of its own.
 */
#include "SorvikCore/Platform/DirectorySystemCalls.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace sorvik {
namespace {

const DirectorySystemCalls& systemTable() {
  static const DirectorySystemCalls table;
  return table;
}

// Null stands for the system table. The pointer owns nothing, so an installed table must outlive
// its Override.
std::atomic<const DirectorySystemCalls*> installedTable{nullptr};

}  // namespace

int DirectorySystemCalls::openDirectory(int parent, const char* path) const {
  return ::openat(parent, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

ssize_t DirectorySystemCalls::readEntries(int directory, void* buffer, size_t size) const {
  return ::getdents64(directory, buffer, size);
}

int DirectorySystemCalls::statEntry(int directory, const char* name, struct statx& result) const {
  // AT_STATX_DONT_SYNC accepts cached attributes, so a network file system need not ask its server
  // for each entry.
  return ::statx(directory, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                 STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_INO,
                 &result);
}

int DirectorySystemCalls::closeDescriptor(int descriptor) const { return ::close(descriptor); }

bool DirectorySystemCalls::marksEndOfListing(int directory, dev_t device) const {
  // A scan lists thousands of folders on one device: each thread remembers
  // the last device it asked about, all threads share what was learnt.
  thread_local std::optional<std::pair<dev_t, bool>> lastAnswer;
  // A repeat of the thread's last device is answered without taking the lock.
  if (lastAnswer && lastAnswer->first == device) {
    return lastAnswer->second;
  }
  static std::mutex mutex;
  static std::vector<std::pair<dev_t, bool>> learnt;
  {
    std::lock_guard lock(mutex);
    for (const auto& answer : learnt) {
      if (answer.first == device) {
        lastAnswer = answer;
        return answer.second;
      }
    }
  }
  struct stat own {};
  struct statfs fileSystem {};
  // The answer is stored under `device`, so a folder on another device must not supply it. A
  // failure here returns false without being remembered, and the next call asks again.
  if (::fstat(directory, &own) != 0 || own.st_dev != device || ::fstatfs(directory, &fileSystem) != 0) {
    return false;
  }
  const std::pair<dev_t, bool> answer{device, fileSystem.f_type == EXT4_SUPER_MAGIC};
  {
    std::lock_guard lock(mutex);
    // The lock was released during the system calls, so two threads may both add the same device;
    // the search above takes the first entry.
    learnt.push_back(answer);
  }
  lastAnswer = answer;
  return answer.second;
}

DIR* DirectorySystemCalls::openStream(const char* path) const { return ::opendir(path); }

dirent* DirectorySystemCalls::readStream(DIR* stream) const { return ::readdir(stream); }

int DirectorySystemCalls::closeStream(DIR* stream) const { return ::closedir(stream); }

int DirectorySystemCalls::statPath(const char* path, struct stat& result) const {
  return ::lstat(path, &result);
}

bool DirectorySystemCalls::holdsData(int directory, const char* name) const {
  // O_NONBLOCK keeps the open from waiting for a writer if the name turns out to be a FIFO.
  const int file = ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) {
    return false;
  }
  // ENXIO from offset 0 means no data before the end of the file, as for an empty file or one that
  // is a single hole. Another error counts as holding data. errno is read here, before close can
  // change it.
  const bool holds = ::lseek(file, 0, SEEK_DATA) >= 0 || errno != ENXIO;
  ::close(file);
  return holds;
}

const DirectorySystemCalls& DirectorySystemCalls::current() {
  const DirectorySystemCalls* installed = installedTable.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : systemTable();
}

// Keeps the table that was installed before, so nested overrides must end in reverse order of
// their creation.
DirectorySystemCalls::Override::Override(const DirectorySystemCalls& table)
    : previous_(installedTable.exchange(&table, std::memory_order_acq_rel)) {}

DirectorySystemCalls::Override::~Override() {
  installedTable.store(previous_, std::memory_order_release);
}

}  // namespace sorvik
