/*
 * Both setters read the inode's whole flag word, alter one bit and write the word back, because
 * FS_IOC_SETFLAGS replaces all the flags at once.
 */
#include "SorvikCore/Platform/InodeFlags.h"

#include <linux/fs.h>
#include <sys/ioctl.h>

namespace sorvik::InodeFlags {
namespace {

int readFlags(int descriptor, int& flags) { return ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags); }

}  // namespace

int isImmutable(int descriptor) {
  int flags = 0;
  if (readFlags(descriptor, flags) != 0) {
    return -1;
  }
  return (flags & FS_IMMUTABLE_FL) != 0 ? 1 : 0;
}

int clearImmutable(int descriptor) {
  int flags = 0;
  if (readFlags(descriptor, flags) != 0) {
    return -1;
  }
  // Stopping here spares a file without the flag the write, which the kernel could refuse to a
  // caller who is not the owner.
  if ((flags & FS_IMMUTABLE_FL) == 0) {
    return 0;
  }
  flags &= ~FS_IMMUTABLE_FL;
  return ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
}

int setImmutable(int descriptor) {
  int flags = 0;
  if (readFlags(descriptor, flags) != 0) {
    return -1;
  }
  flags |= FS_IMMUTABLE_FL;
  return ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
}

}  // namespace sorvik::InodeFlags
