#pragma once
// The two formats a report can be exported in. Raw values "csv" and "json".

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class CleanupReportFormat { csv, json };

inline constexpr std::array<CleanupReportFormat, 2> allCleanupReportFormats{CleanupReportFormat::csv,
                                                                            CleanupReportFormat::json};

constexpr std::string_view rawValue(CleanupReportFormat format) {
  return format == CleanupReportFormat::csv ? "csv" : "json";
}

// Exact and case-sensitive; nothing for any other text.
constexpr std::optional<CleanupReportFormat> cleanupReportFormatFromRawValue(std::string_view raw) {
  for (const CleanupReportFormat format : allCleanupReportFormats) {
    if (rawValue(format) == raw) {
      return format;
    }
  }
  return std::nullopt;
}

}  // namespace sorvik
