#pragma once
// One release of the history "release-log.jsonl": which application moved
// from which version and build to which, with a summary and details in
// several interface languages. Every JSON key is optional (absent or null
// gives the default below); a key of the wrong JSON type makes the whole
// record fail to decode.

#include "VornKit/Localization/VornLanguage.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct VornReleaseLogRecord {
  std::string timestamp;               // "timestamp"
  std::string app;                     // "app"
  std::string fromVersion = "0.0.0";   // "fromVersion"
  std::string toVersion = "1.0.0";     // "toVersion"
  int64_t fromBuild = 0;               // "fromBuild"
  int64_t toBuild = 100;               // "toBuild"
  std::string bumpKind = "patch";      // "bumpKind" (free text)
  std::string section = "Changed";     // "section" (free text)
  std::string summary;                 // "summary"
  std::vector<std::string> details;    // "details"
  std::map<std::string, std::string> summaryI18n;               // "summary_i18n"
  std::map<std::string, std::vector<std::string>> detailsI18n;  // "details_i18n"
  std::string gitCommit;               // "gitCommit"

  // timestamp + "-" + app + "-" + toVersion + "-" + toBuild.
  std::string id() const;
  // The first 10 characters of the timestamp (its calendar date).
  std::string shortDate() const;

  // The summary in the language: its own entry, then (pt-PT only) pt-BR or
  // (zh-Hant only) zh-Hans, then English, then `summary`; empty entries are
  // passed over.
  std::string localizedSummary(VornLanguage language) const;
  // The same chain over the detail lists, ending with `details`.
  std::vector<std::string> localizedDetails(VornLanguage language) const;

  static std::optional<VornReleaseLogRecord> decode(const nlohmann::json& object);
  // All thirteen keys.
  nlohmann::json encoded() const;

  friend bool operator==(const VornReleaseLogRecord&, const VornReleaseLogRecord&) = default;
};

}  // namespace vorn
