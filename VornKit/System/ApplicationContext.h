#pragma once
// What the kit needs to know of the running application: its name ("Sorvik"),
// which names its settings, data and log folders under the suite's "Velmora"
// folders, and its resources folder. The application sets the name first
// thing in main(); until then it is the name of the running executable.

#include <filesystem>
#include <optional>
#include <string>

namespace vorn {

std::string applicationName();
void setApplicationName(std::string name);

// The application's resources folder: "Resources" beside the executable, else
// "../share/<application name in lower case>" of an installed program; nothing
// when neither exists as a folder that only root or this user can change
// (programs are taken from it: a program unpacked into /tmp must not trust a
// "/tmp/share/..." that another user made).
std::optional<std::filesystem::path> applicationResourcesDirectory();
// The same for the program at `executable`.
std::optional<std::filesystem::path> applicationResourcesDirectory(const std::filesystem::path& executable);

// True when `folder` exists and neither it nor any folder above it can be
// changed by anyone but root and this user: each is owned by one of them and
// not writable by group or others, except that a folder above it may be a
// shared one with the sticky bit (/tmp), where others cannot replace what is
// not theirs.
bool onlyRootOrUserCanChange(const std::filesystem::path& folder);

}  // namespace vorn
