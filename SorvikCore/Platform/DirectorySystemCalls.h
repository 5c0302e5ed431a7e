#pragma once
// The system calls through which the directory reader touches the disk. The
// reader always goes through `current()`, which is the real Linux table
// unless a test has installed a fake with `Override` (to make a listing fail
// half-way, give one entry an error, refuse to open a folder or report a
// mount point) without needing root. Every call returns -1 (or nullptr) and
// sets errno on failure, exactly like the system call it stands for.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace sorvik {

class DirectorySystemCalls {
 public:
  virtual ~DirectorySystemCalls() = default;

  // openat(parent, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // `parent` is AT_FDCWD for an absolute path.
  virtual int openDirectory(int parent, const char* path) const;
  // getdents64: fills `buffer` with linux_dirent64 records; 0 at the end.
  virtual ssize_t readEntries(int directory, void* buffer, size_t size) const;
  // statx of one entry without following links or triggering automounts:
  // type, mode, link count, size, blocks, modification time and inode.
  virtual int statEntry(int directory, const char* name, struct statx& result) const;
  virtual int closeDescriptor(int descriptor) const;
  // True when the open folder `directory`, which lies on `device`, belongs to
  // a file system that gives the last record of a read reaching the folder's
  // end the position 2^63 - 1 and no other record that position (ext4): such
  // a read completes the listing without the empty read that would confirm
  // it. Learnt once per device (fstatfs), from a folder checked to lie on
  // it; later folders are taken to lie on the device their caller names.
  virtual bool marksEndOfListing(int directory, dev_t device) const;

  // The slower fallback listing: opendir/readdir (entries examined with statEntry).
  virtual DIR* openStream(const char* path) const;
  virtual dirent* readStream(DIR* stream) const;
  virtual int closeStream(DIR* stream) const;

  virtual int statPath(const char* path, struct stat& result) const;  // lstat

  // Whether the regular file `name` (in the open folder `directory`, or an
  // absolute path with AT_FDCWD) holds any data, asked with
  // lseek(SEEK_DATA) from its start on a descriptor opened to read, without
  // following a link or waiting. A file system that keeps no record of holes
  // answers that the whole file is data. False when the file holds none (a
  // sparse file never written) and when it cannot be opened.
  virtual bool holdsData(int directory, const char* name) const;

  static const DirectorySystemCalls& current();

  // Installs a table for the lifetime of this object (tests only; not
  // thread-safe against running scans).
  class Override {
   public:
    explicit Override(const DirectorySystemCalls& table);
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;
    ~Override();

   private:
    const DirectorySystemCalls* previous_;
  };
};

}  // namespace sorvik
