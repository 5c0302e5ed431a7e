#pragma once
// Whether an executable lies where only the administrator can put or change
// it: the file (when it exists) and every folder on the way to it, links
// resolved, are owned by root and writable by nobody else (no group or
// other write bit; a sticky world-writable folder such as /tmp does not
// count). A missing file is judged by the nearest folder that exists: only
// the administrator could put a file there later. Such an executable is
// left out of the signature check; a name or label never earns that. Reads
// only; safe from any thread.

#include <string>

namespace sorvik::ExecutableLocation {

// `path` must be absolute; anything else is not administrator-only.
bool isAdministratorOnly(const std::string& path);

}  // namespace sorvik::ExecutableLocation
