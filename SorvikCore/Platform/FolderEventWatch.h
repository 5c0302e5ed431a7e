#pragma once
// Notification of changes to the entries of one folder (not below it):
// an entry created, removed or renamed into or out of it, or the folder
// itself moved or removed. Linux's inotify stands behind it; the calls go
// through a table that tests replace (to count how often a descriptor is
// closed, or to refuse a watch) with `Override`. Every call returns -1 and
// sets errno on failure, like the system call it stands for.

#include <sys/types.h>

#include <string>

namespace sorvik {

class FolderEventWatch {
 public:
  virtual ~FolderEventWatch() = default;

  // A non-blocking, close-on-exec descriptor that becomes readable when the
  // folder's entries change.
  virtual int openWatch(const std::string& folder) const;
  // Drains the pending notifications; true when there was at least one.
  virtual bool drainEvents(int descriptor) const;
  virtual int closeDescriptor(int descriptor) const;

  static const FolderEventWatch& current();

  // Installs a table for the lifetime of this object (tests only).
  class Override {
   public:
    explicit Override(const FolderEventWatch& table);
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;
    ~Override();

   private:
    const FolderEventWatch* previous_;
  };
};

}  // namespace sorvik
