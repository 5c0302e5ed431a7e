#pragma once
// How the system-junk scan words the places it could not read. A location
// that cannot be examined or opened gets the system's own error; a folder
// that opened but held entries that could not be read gets a remark with
// their number. The probe goes through the directory reader's system-call
// table, so tests can refuse a folder without dropping privileges.
// Stateless; safe from any thread.

#include "SorvikCore/Models/UnreadablePlace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::UnreadableJunkPlaces {

// Why `path` cannot be read the way the scan reads it (examined without
// following a link; a folder opened for listing), or nothing when it can
// or when nothing is there any more.
std::optional<std::string> reasonFor(const std::string& path);

// The place for a location whose listing or size walk skipped `skipped`
// entries (at least 1): its own reason when the location itself cannot be
// read, else the remark that part of what it holds could not be read. Texts
// in the current interface language.
UnreadablePlace placeFor(const std::string& path, int64_t skipped);

// The system's text for an error number.
std::string errorText(int error);

// Ordered by path, each path once (the first reason kept).
void sortAndMerge(std::vector<UnreadablePlace>& places);

}  // namespace sorvik::UnreadableJunkPlaces
