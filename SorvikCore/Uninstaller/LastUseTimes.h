#pragma once
// When an application was last used, as Linux records it: the newest access
// time of its files. Starting a program reads its files, which updates their
// access times (under the default "relatime" at most once a day, enough for
// counting unused days), unless the file system is mounted "noatime", where
// access times say nothing. Folders are left out (listing them, as any scan
// does, updates theirs). Reads only metadata; safe from any thread.

#include "VornKit/Utilities/CancellationToken.h"
#include "VornKit/Utilities/Date.h"

#include <optional>
#include <set>
#include <string>

namespace sorvik::LastUseTimes {

using vorn::Date;

// The newest access time of the regular files at or below `path` (a file or
// a folder), links not followed, other volumes not entered, folders more
// than 64 levels down not entered; `excluded` are paths below `path`
// (relative to it) left out with everything below them. Nothing when no
// regular file was found, or when the walk was cancelled.
std::optional<Date> newestAccessTime(const std::string& path, const std::set<std::string>& excluded = {},
                                     const vorn::CancellationToken& cancellation = {});

// False when the file system holding `path` is mounted with "noatime" (as
// the mount table lists it), true otherwise.
bool recordsAccessTimes(const std::string& path);

}  // namespace sorvik::LastUseTimes
