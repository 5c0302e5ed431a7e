/*
 * Reads snapshot names from a tool's text output, one item per trimmed line that starts with
 * "com.apple."; other lines, such as headings, are skipped.
 */
#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"

#include "VornKit/Utilities/TextLines.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace sorvik {

std::vector<APFSSnapshotItem> PerformanceAndMaintenanceService::parseLocalSnapshotsOutput(std::string_view output) {
  std::vector<APFSSnapshotItem> items;
  for (const std::string_view rawLine : vorn::text::nonEmptyLines(output)) {
    const std::string_view line = vorn::unicode::trimmingWhitespace(rawLine);
    if (!line.starts_with("com.apple.")) {
      continue;
    }
    // The whole line stands in when no part looks like a date.
    std::string_view dateStamp = line;
    size_t start = 0;
    while (start < line.size()) {
      const size_t end = std::min(line.find('.', start), line.size());
      const std::string_view part = line.substr(start, end - start);
      start = end + 1;
      // In "com.apple.TimeMachine.2024-05-01-101530.local" the fourth part is the first with a
      // hyphen and over nine characters, so it becomes the stamp.
      if (part.find('-') != std::string_view::npos && vorn::unicode::graphemeCount(part) > 9) {
        dateStamp = part;
        break;
      }
    }
    items.emplace_back(std::string(line), std::string(dateStamp));
  }
  return items;
}

}  // namespace sorvik
