#pragma once
// Moves an item without ever replacing what is at the destination:
// renameat2 with RENAME_NOREPLACE. Plain rename(2) silently replaces an
// existing file, which the Trash and restore must never do. A move across
// volumes fails with EXDEV and is never turned into a copy. `current()` is
// the system call unless a test installs a fake with `Override`.

namespace sorvik {

class NoReplaceRename {
 public:
  virtual ~NoReplaceRename() = default;

  // 0, or -1 with errno: EEXIST when the destination is taken, EXDEV across
  // volumes, EINVAL where the file system cannot refuse to replace.
  virtual int move(int fromDirectory, const char* from, int toDirectory, const char* to) const;

  static const NoReplaceRename& current();

  class Override {
   public:
    explicit Override(const NoReplaceRename& implementation);
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;
    ~Override();

   private:
    const NoReplaceRename* previous_;
  };
};

}  // namespace sorvik
