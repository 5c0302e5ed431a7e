#pragma once
// A size walk holds one open folder per level and many walks run at once, so
// the soft limit on open files is raised to the hard limit once per process.

namespace sorvik {

// Raises RLIMIT_NOFILE's soft limit to its hard limit; only the first call
// does anything. Returns the soft limit in force afterwards.
long raiseOpenFileLimit();

}  // namespace sorvik
