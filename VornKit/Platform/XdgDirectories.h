#pragma once
// The user's folders as the XDG Base Directory and user-dirs conventions name
// them. Every function reads the environment at the moment it is called, so a
// test that points HOME or XDG_* at a temporary folder is followed at once.

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vorn {

// $HOME, else the password database's entry for the current user, else "/".
std::filesystem::path homeDirectory();

// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::filesystem::path dataHomeDirectory();

// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::filesystem::path configHomeDirectory();

// The absolute folders of $XDG_CONFIG_DIRS in their order (the first is the
// most important), else /etc/xdg.
std::vector<std::filesystem::path> configDirectories();

// The absolute folders of $XDG_DATA_DIRS in their order (the first is the
// most important), else /usr/local/share and /usr/share.
std::vector<std::filesystem::path> dataDirectories();

// $XDG_CACHE_HOME when absolute, else ~/.cache.
std::filesystem::path cacheHomeDirectory();

// $XDG_STATE_HOME when absolute, else ~/.local/state: what programs keep
// between runs that is no setting (histories, logs, window places).
std::filesystem::path stateHomeDirectory();

// The per-user application-support folder (the data home): the suite's
// folders in it are named in ApplicationFolders.
std::filesystem::path applicationSupportDirectory();

enum class XdgUserDirectory { desktop, documents, downloads, music, pictures, videos, publicShare, templates };

inline constexpr std::array<XdgUserDirectory, 8> allXdgUserDirectories{
    XdgUserDirectory::desktop,  XdgUserDirectory::documents, XdgUserDirectory::downloads,
    XdgUserDirectory::music,    XdgUserDirectory::pictures,  XdgUserDirectory::videos,
    XdgUserDirectory::publicShare, XdgUserDirectory::templates};

// The folder's name below the home where user-dirs.dirs names none: the
// convention's defaults "Desktop", "Documents", "Downloads", "Music",
// "Pictures", "Videos", "Public" and "Templates".
std::string_view defaultUserDirectoryName(XdgUserDirectory kind);

// Where the user folder of `kind` lies in `home`, standardised: in the
// user's own home the folder ~/.config/user-dirs.dirs names, else (another
// home, no file, no key, a folder switched off) the default name below
// `home`. Every road that looks for a user folder asks here, so that a home
// without the file still has its Videos and a renamed folder is followed
// everywhere alike. Only says where the folder would be: it may not exist.
std::filesystem::path userDirectory(XdgUserDirectory kind, const std::filesystem::path& home);
std::filesystem::path userDirectory(XdgUserDirectory kind);  // of homeDirectory()

// The folder the user's ~/.config/user-dirs.dirs names for `kind`
// ("XDG_DOWNLOAD_DIR" and so on), or nothing when the file does not name it.
// A value that is the home folder itself counts as not named: the convention
// uses it to switch a folder off.
std::optional<std::filesystem::path> xdgUserDirectory(XdgUserDirectory kind);

// Every folder that ~/.config/user-dirs.dirs names (all XDG_*_DIR keys,
// including those without a XdgUserDirectory case), read in one go.
std::vector<std::filesystem::path> xdgUserDirectories();

}  // namespace vorn
