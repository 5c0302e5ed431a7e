#include "SorvikCore/Platform/DirectorySystemCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace sorvik {
namespace {

const DirectorySystemCalls& systemTable() {
  static const DirectorySystemCalls table;
  return table;
}

std::atomic<const DirectorySystemCalls*> installedTable{nullptr};

}  // namespace

int DirectorySystemCalls::openDirectory(int parent, const char* path) const {
  return ::openat(parent, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

ssize_t DirectorySystemCalls::readEntries(int directory, void* buffer, size_t size) const {
  return ::getdents64(directory, buffer, size);
}

int DirectorySystemCalls::statEntry(int directory, const char* name, struct statx& result) const {
  return ::statx(directory, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                 STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_INO,
                 &result);
}

int DirectorySystemCalls::closeDescriptor(int descriptor) const { return ::close(descriptor); }

DIR* DirectorySystemCalls::openStream(const char* path) const { return ::opendir(path); }

dirent* DirectorySystemCalls::readStream(DIR* stream) const { return ::readdir(stream); }

int DirectorySystemCalls::closeStream(DIR* stream) const { return ::closedir(stream); }

int DirectorySystemCalls::statPath(const char* path, struct stat& result) const {
  return ::lstat(path, &result);
}

const DirectorySystemCalls& DirectorySystemCalls::current() {
  const DirectorySystemCalls* installed = installedTable.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : systemTable();
}

DirectorySystemCalls::Override::Override(const DirectorySystemCalls& table)
    : previous_(installedTable.exchange(&table, std::memory_order_acq_rel)) {}

DirectorySystemCalls::Override::~Override() {
  installedTable.store(previous_, std::memory_order_release);
}

}  // namespace sorvik
