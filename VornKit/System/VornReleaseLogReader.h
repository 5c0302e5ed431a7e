#pragma once
// Reads the release history "release-log.jsonl" (one JSON record per line;
// empty lines allowed), keeps the records of one application (compared
// without regard to letter case) and returns them in reverse file order, so a
// file written oldest first reads newest first. Never fails: a missing or
// unreadable file gives no records, and a line that is not a record is
// dropped while the others are kept.

#include "VornKit/System/VornBundle.h"
#include "VornKit/System/VornReleaseLogRecord.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vorn::VornReleaseLogReader {

std::vector<VornReleaseLogRecord> load(const std::filesystem::path& file,
                                       std::optional<std::string_view> app);

// "release-log.jsonl" among the bundle's resources.
std::vector<VornReleaseLogRecord> loadBundled(std::optional<std::string_view> app,
                                              const VornBundle& bundle);

}  // namespace vorn::VornReleaseLogReader
