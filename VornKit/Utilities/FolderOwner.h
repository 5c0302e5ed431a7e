#pragma once
// What the application makes while it runs as root among another user's
// files (a `sudo` that kept the user's home: their data, configuration and
// autostart folders, their Trash) is made theirs, as if they had made it:
// owned by the owner and group of the folder it is made in. Made root's, a
// store, its lock file or a settings file would be closed to its own user
// for good (root's umask may leave it 0600), and every later change of it
// refused. A process that is not root, or a folder that is root's own,
// changes nothing.

#include <filesystem>
#include <system_error>

namespace vorn {

// Gives the open file (or folder) `made`, just made in the open folder
// `folder` (O_PATH will do), to that folder's owner and group, as above.
std::error_code giveToFolderOwner(int made, int folder);

// Makes the folder and those it lacks above it (as
// std::filesystem::create_directories), each folder made given as above to
// the owner of the one it is made in. Whether it made any.
bool createFolders(const std::filesystem::path& folder, std::error_code& error);

}  // namespace vorn
