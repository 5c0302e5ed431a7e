#pragma once
// The immutable inode flag (what chattr +i sets) of an open file or folder,
// through FS_IOC_GETFLAGS / FS_IOC_SETFLAGS. No other flag is ever changed.
// Changing it needs CAP_LINUX_IMMUTABLE; file systems without inode flags
// answer ENOTTY or EOPNOTSUPP.

namespace sorvik::InodeFlags {

// 1 when set, 0 when not, -1 with errno when the flags cannot be read.
int isImmutable(int descriptor);

// Clears the flag if it is set; 0, or -1 with errno.
int clearImmutable(int descriptor);

// Sets the flag; 0, or -1 with errno.
int setImmutable(int descriptor);

}  // namespace sorvik::InodeFlags
