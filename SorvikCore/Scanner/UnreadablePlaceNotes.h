#pragma once
// How every engine that looks through the user's folders notes the places it
// could not read, so that a result missing part of what is there says so
// (UnreadablePlace). A location that cannot be examined or opened gets the
// system's own error; a folder that opened but held entries that could not
// be read, or a tree measured only in part, gets a remark with their number.
// Something that is gone, or was replaced by a link, since it was found is no
// unreadable place: nothing of it was missed. The probes go through the
// directory reader's system-call table, so tests can refuse a folder without
// dropping privileges. Stateless; safe from any thread (a list of places
// belongs to its caller).

#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace sorvik::UnreadablePlaceNotes {

// The system's text for an error number.
std::string errorText(int error);

// True for the errors of a place that is gone or no longer what was listed
// (ENOENT, ENOTDIR, ELOOP, ENXIO).
bool isGoneOrReplaced(int error);

// Why `path` cannot be read the way the engines read it (examined without
// following a link; a folder opened for listing), or nothing when it can or
// when nothing is there any more.
std::optional<std::string> reasonFor(const std::string& path);

// The place for a location whose listing or size walk skipped `skipped`
// entries: its own reason when the location itself cannot be read, else the
// remark that part of what it holds could not be read (with the number of
// entries when it is known, i.e. above 0). Nothing when the location is gone.
// Texts in the current interface language.
std::optional<UnreadablePlace> placeFor(const std::string& path, int64_t skipped);

// Whether something is at `path`, links followed. A place that is there but
// cannot be examined (a folder above it that may not be searched, a loop of
// links) is noted in `places` and is not there for the caller.
bool exists(const std::string& path, std::vector<UnreadablePlace>& places);

// The folder's entries (BulkDirectoryReader::readEntries), the folder noted
// in `places` when the listing skipped any.
std::vector<BulkDirectoryEntry> list(const std::string& folder, std::vector<UnreadablePlace>& places,
                                     std::optional<dev_t> expectedDeviceID = std::nullopt);

// Notes `path` when a listing of it skipped `skipped` (> 0) entries.
void noteSkipped(const std::string& path, int64_t skipped, std::vector<UnreadablePlace>& places);

// The place a size walk of `path` (BulkDirectoryReader::measureSize and its
// kin) did not read whole: the walk skipped entries, or could not examine
// the location at all; nothing when it read everything or the location is
// gone.
std::optional<UnreadablePlace> measuredPlace(const std::string& path, const DirectorySizeSummary& summary);

// The places inside the folder at `path` (the folder itself when it cannot
// be read) that a size walk of it could not read: the folders that could not
// be opened or listed whole, each with its reason, in walk order, on the
// folder's own volume, at most `limit` of them. For a walk that skipped
// entries (measuredPlace) and a caller who must name where: a second walk,
// through the directory reader, stopped once cancelled.
std::vector<UnreadablePlace> placesInside(const std::string& path, size_t limit = 100,
                                          const vorn::CancellationToken& cancellation = {});

// Notes a file that a whole-file read (vorn::readWholeFile) could not read,
// with the reason: not one that is gone, nor one the read turns down for
// what it is (a folder, no regular file, too large).
void noteUnreadFile(const std::string& path, const std::error_code& error, std::vector<UnreadablePlace>& places);

// A file an engine could not make use of (an image that gave no picture, a
// file that gave no text): the file with the system's reason when it cannot
// be opened for reading; nothing when it can (its content was the trouble)
// or when it is gone.
std::optional<UnreadablePlace> unopenableFile(const std::string& path);

// Ordered by path, each path once (the first reason kept).
void sortAndMerge(std::vector<UnreadablePlace>& places);

}  // namespace sorvik::UnreadablePlaceNotes
