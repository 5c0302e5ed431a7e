#pragma once
// Whether a live record's publisher still runs. A record names its publisher
// by process id only, and ids are reused: a record counts while its id names
// a process that answers signal 0 (or refuses it with EPERM: another user's
// process), is not a zombie, and started no later than the record was
// written (its start time in /proc/<pid>/stat), so a process that took the
// id over after the publisher ended does not keep the record alive.
// Stateless; safe from any thread.

#include "VornKit/Utilities/Date.h"

#include <cstdint>
#include <optional>

namespace vorn::suitePublisher {

// The id names a live process: positive, answers signal 0 or refuses it
// with EPERM, and is not a zombie.
bool isProcessAlive(int32_t pid);

// When the process started, from /proc; nothing when it cannot be read.
std::optional<Date> processStartTime(int32_t pid);

// The freshness rule of every live record: the distance between `timestamp`
// and `now` (either way) at most `maxAgeSeconds`, a live publisher, and one
// that was already running when the record was written.
bool isFresh(Date timestamp, int32_t senderPID, Date now, double maxAgeSeconds);

}  // namespace vorn::suitePublisher
