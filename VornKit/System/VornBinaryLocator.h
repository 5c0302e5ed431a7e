#pragma once
// Finds an external tool by name. Candidates, tried in this order: the
// bundle's resources ("bin/<name>", then "<name>"), the extra folders given
// by the caller, the standard folders /opt/homebrew/bin, /usr/local/bin,
// /usr/bin and /bin, then each absolute entry of PATH. Relative and empty
// PATH entries are ignored (they would make the answer depend on the current
// folder), and only a regular file that the current user may execute counts.

#include "VornKit/System/VornBundle.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vorn::VornBinaryLocator {

// A regular file (links followed) that the current user may execute.
bool isExecutableFile(const std::filesystem::path& candidate);

std::optional<std::filesystem::path> locate(std::string_view name, const VornBundle& bundle,
                                            const std::vector<std::filesystem::path>& extraSearchDirectories = {});

// With the running application's bundle.
std::optional<std::filesystem::path> locate(std::string_view name,
                                            const std::vector<std::filesystem::path>& extraSearchDirectories = {});

// The last step of `locate` alone: the absolute entries of PATH, in their
// order (what starting a program by its bare name searches here).
std::optional<std::filesystem::path> locateOnSearchPath(std::string_view name);

}  // namespace vorn::VornBinaryLocator
