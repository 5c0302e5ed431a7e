#pragma once
// Notification of changes to the entries of folders (not below them): an
// entry created, removed or renamed into or out of one, or the folder itself
// moved or removed. One descriptor serves several folders. Linux's inotify
// stands behind it; the calls go through a table that tests replace (to
// count how often a descriptor is closed, or to refuse a watch) with
// `Override`. Every call returns -1 and sets errno on failure, like the
// system call it stands for.

#include <sys/types.h>

#include <string>

namespace sorvik {

class FolderEventWatch {
 public:
  virtual ~FolderEventWatch() = default;

  // A non-blocking, close-on-exec descriptor that becomes readable when the
  // folder's entries change.
  virtual int openWatch(const std::string& folder) const;
  // Adds `folder` to an open descriptor; the watch's number. A folder
  // watched already (the same folder, by whatever path) keeps its number;
  // a new folder made at a removed one's path gets a new one.
  virtual int addWatch(int descriptor, const std::string& folder) const;
  // Ends one watch of the descriptor (one whose folder is gone has ended
  // by itself: -1 with EINVAL).
  virtual int removeWatch(int descriptor, int watch) const;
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
