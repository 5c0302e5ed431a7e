#pragma once
// Who can put or change an executable where it lies: the file (when it
// exists) and every folder on the way to it, links resolved, judged by their
// owners and write bits. Reads only; safe from any thread.

#include <sys/types.h>

#include <string>

namespace sorvik::ExecutableLocation {

// Only the administrator: every part is owned by root and writable by nobody
// else (no group or other write bit; a sticky world-writable folder such as
// /tmp does not count). A missing file is judged by the nearest folder that
// exists: only the administrator could put a file there later. Such an
// executable is left out of the signature check; a name or label never earns
// that. `path` must be absolute; anything else is not administrator-only.
bool isAdministratorOnly(const std::string& path);

// Only `user` and the administrator: the file exists and every part is
// owned by one of the two and writable by no group or other account, except
// a sticky folder (/tmp), in which no one else can remove or replace what
// the two own. No other account can swap what lies there. `path` must be
// absolute; anything else is open to others.
bool isClosedToOthers(const std::string& path, uid_t user);

}  // namespace sorvik::ExecutableLocation
