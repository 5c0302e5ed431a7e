#pragma once
// Who may read a file the application writes in place of, or from, a file
// it does not own (an autostart entry, the Trash's size cache, a store or
// settings file the user keeps elsewhere or shares), and the one way that is
// given to the new file: never anyone who could not read what it was made
// from or what it replaces.
//
// A file rewritten in its own folder (or copied beside itself) keeps the
// old file's mode, owning group and access ACL exactly. A file made from
// one that lies elsewhere gets that file's bits only for those of the new
// file's classes who surely could read it there: its group and others
// narrowed by who may pass each folder on its way, a person of a group other
// than the new file's counted in every class they may fall into. Where that
// cannot be known (an ACL on the file or on a folder of its way, a path that
// cannot be told), only the owner may read the new file. A new file never
// keeps an ACL its folder's default gives it beyond what is allowed here.
//
// A value holding the facts read (modes, owners, the ACL's bytes), no
// descriptors; any thread.

#include <sys/types.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vorn {

class FileReach {
 public:
  // Limits nothing: the new file gets the mode it is written with.
  FileReach() = default;

  // The regular file open as `file` (for reading), as what a new file is
  // made from, wherever that goes. `folder`, where given, is the open folder
  // it was reached in without a link at its name; otherwise its folder is
  // the one its path names. Limits nothing for what is not a regular file.
  static FileReach ofOpenFile(int file, int folder = -1);
  // The regular file `name` (a plain name, a link not followed) of the open
  // folder `folder` (O_PATH will do), as what a new file written there
  // replaces. Limits nothing where no regular file has the name.
  static FileReach ofFileIn(int folder, const std::string& name);

  // Adds what `other` limits: the new file is made from one and replaces
  // the other. The same file met twice counts once, as it stands in `other`.
  FileReach& limitedBy(const FileReach& other);
  bool limitsNothing() const { return files_.empty(); }

  // Gives the open new file `file`, lying in the open folder `folder`
  // (O_PATH will do), what this allows and `mode` (the widest permission
  // bits asked for): its owning group, mode and access ACL. Limiting
  // nothing, `mode` is set as it is. The error of a step that failed.
  std::error_code giveTo(int file, int folder, unsigned mode) const;

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
  };
  // Whose a file or folder is and its permission bits.
  struct Holding {
    uid_t owner = 0;
    gid_t group = 0;
    unsigned mode = 0;
  };
  struct LimitingFile {
    std::optional<Identity> identity;  // nothing for a file that could not be looked at
    std::optional<Identity> folder;  // where it lies, when known
    Holding holding;
    std::optional<std::string> acl;  // the access ACL's bytes as stored, when it has one
    bool aclKnown = true;
    // The folders from the root to the one it lies in; nothing where the way
    // cannot be told or passes a folder with an ACL.
    std::optional<std::vector<Holding>> way;
  };

  static unsigned surelyAllowed(const Holding& holding, bool groupClass, uid_t newOwner, gid_t newGroup);

  std::vector<LimitingFile> files_;
};

}  // namespace vorn
