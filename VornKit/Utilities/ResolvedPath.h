#pragma once
// Paths as this process and the disk see them, beside the pure texts of
// PathText: made absolute against the current folder, and resolved through
// the links on the disk. Raw bytes; safe from any thread (the current
// folder is the process's).

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// What a leading "~" (alone or before "/") of a path stands for.
enum class LeadingTilde { userHome, plainName };

// `path` standardised and, when relative, taken against the current folder
// (the root when that cannot be read); an empty path is the current folder.
// A leading "~" is the user's home, or, as `plainName`, a folder of that
// name like any other.
std::string absolutePath(std::string_view path, LeadingTilde tilde = LeadingTilde::userHome);

// The path with every link resolved (realpath(3)); nothing when a part of it
// does not exist or cannot be reached.
std::optional<std::string> realPath(const std::string& path);

// The real path of `path`; where it does not exist, that of the nearest
// part of it (standardised) that does, with the rest after it as it stands;
// `path` itself standardised when no part of it can be resolved.
std::string realPathOfExistingPart(std::string_view path);

// Where a write that replaces the file at `path` lands, by the rule of
// writeFileAtomically: a link at its end that leads to a file is followed
// (the file, every link resolved); anything else at that name is replaced
// in its folder as the kernel reaches it (the folder's real path and the
// name). Where the folder does not exist yet, the real path of the nearest
// part of it that does, with the rest after it.
std::string writtenPlace(const std::string& path);

// Opens `path` as open(2) does with `flags` (no O_CREAT), following the
// plain links on the way but never a magic link of /proc (a process's
// "root", "cwd", "fd/<n>", "map_files/..."): such a link leads into the view
// of the file system another process has, where ".." climbs that process's
// folders and its mounts are none of this process's. -1 with errno ELOOP
// where one lies on the way; -1 with errno set otherwise.
int openWithoutMagicLinks(const std::string& path, int flags);
// The same for `path` taken against the open folder `folder` (AT_FDCWD for
// the current one), as openat(2) takes it.
int openWithoutMagicLinks(int folder, const std::string& path, int flags);

// Where the open file or folder `descriptor` lies now, as the kernel names
// it in this process's view of the mounts; nothing when it cannot say, or
// names no path here ("anon_inode:...", a place outside the process's root).
std::optional<std::string> descriptorPath(int descriptor);

}  // namespace vorn
