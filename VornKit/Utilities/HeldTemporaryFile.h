#pragma once
// The temporary files a file is written through (the new contents, put in
// the file's place by a rename once they are on the disk), and the ones a
// writer killed on the way leaves behind: whole copies of a store or a
// settings file that nothing else would ever remove.
//
// A writer holds an flock on its temporary file from the moment it is made
// until it has taken the file's place or been removed again. So a file at a
// temporary name the application alone makes that nobody holds a lock on is
// one whose writer is gone: the next write of the same file removes it. A
// file that a live writer holds, one of another kind (a folder, a link), or
// one at any other name is left alone. On a file system that takes no
// flock, the writer's file is not held, and nothing is removed there
// either.

#include "VornKit/Utilities/UniqueDescriptor.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn {

struct HeldTemporaryFile {
  UniqueDescriptor file;  // open for writing, held
  std::string name;       // in its folder
};

// A new file in the open folder `folder` (O_PATH will do) at a name
// `nextName` gives (asked again while the name is taken), never through a
// link, made with `mode` (the umask applies) and open for writing; held
// (see above) and, once held, checked to be still at its name. Nothing,
// with `error` set, when it cannot be made.
std::optional<HeldTemporaryFile> makeHeldTemporaryFile(int folder, const std::function<std::string()>& nextName,
                                                       mode_t mode, std::error_code& error);

// Whether a writer holds the file `name` of the open folder `folder` (an
// flock someone holds on it), the file opened without following a link,
// and what it is (`opened`). Nothing where it cannot be told: it cannot be
// opened, or its file system takes no flock.
std::optional<bool> isHeldByAWriter(int folder, const std::string& name, struct stat& opened);

// Removes the regular files of the open folder `folder` (O_PATH will do)
// whose names `isLeftover` recognises and whose writers are gone (see
// above). A folder that cannot be read is left as it is.
void removeLeftoverTemporaryFiles(int folder, const std::function<bool(std::string_view name)>& isLeftover);

// Whether `name` is `prefix` followed by exactly `length` characters that
// randomNameSuffix gives, and nothing after them.
bool isRandomlyNamed(std::string_view name, std::string_view prefix, size_t length);

}  // namespace vorn
