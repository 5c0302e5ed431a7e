#include "SorvikCore/Protection/PersistenceScan.h"

#include "SorvikCore/Protection/LaunchItemReader.h"
#include "SorvikCore/Protection/TimeLimitedToolRun.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

namespace sorvik::PersistenceScan {
namespace {

constexpr size_t largestLaunchFile = 4 * 1'048'576;

std::optional<std::string> readLaunchFile(const std::string& path, std::error_code& error) {
  return vorn::readWholeFile(path, error, largestLaunchFile);
}

std::optional<std::string> readLaunchFile(const std::string& path) {
  return vorn::readWholeFile(path, largestLaunchFile);
}

// A regular file, or a link that leads to one.
bool leadsToRegularFile(const BulkDirectoryEntry& entry) {
  if (entry.isRegularFile) {
    return true;
  }
  struct stat status {};
  return entry.isSymbolicLink && ::stat(entry.url.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::vector<LaunchItem> itemsInFolder(const std::string& folder, const std::string& home) {
  std::vector<LaunchItem> items;
  int64_t skipped = 0;
  for (const BulkDirectoryEntry& entry : BulkDirectoryReader::readEntries(folder, std::nullopt, skipped)) {
    const std::string lowered = vorn::ascii::lowercased(entry.name);
    const bool plist = lowered.ends_with(".plist");
    const bool unit = lowered.ends_with(".service");
    const bool autostart = lowered.ends_with(".desktop");
    if (!(plist || unit || autostart) || !leadsToRegularFile(entry)) {
      continue;
    }
    const std::optional<std::string> bytes = readLaunchFile(entry.url);
    if (!bytes) {
      continue;
    }
    std::optional<LaunchItem> item = plist  ? LaunchItemReader::propertyList(entry.url, *bytes, home)
                                     : unit ? LaunchItemReader::systemdUnit(entry.url, *bytes, home)
                                            : LaunchItemReader::autostartEntry(entry.url, *bytes, home);
    if (item) {
      items.push_back(*std::move(item));
    }
  }
  return items;
}

std::optional<std::string> crontabText(const Sources& sources) {
  std::error_code error;
  if (std::optional<std::string> text = readLaunchFile(*sources.crontabFile, error)) {
    return text;
  }
  if (!sources.crontabThroughTool || error != std::errc::permission_denied) {
    return std::nullopt;
  }
  const std::optional<std::filesystem::path> tool = vorn::VornBinaryLocator::locate("crontab");
  if (!tool) {
    return std::nullopt;
  }
  const std::optional<vorn::VornProcessResult> result =
      runToolWithin(tool->string(), {"-l"}, std::chrono::seconds(10));
  if (!result || result->exitCode != 0) {
    return std::nullopt;
  }
  return result->stdoutString();
}

}  // namespace

void sortFindings(std::vector<ThreatFinding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const ThreatFinding& left, const ThreatFinding& right) {
    if (left.severity != right.severity) {
      return isMoreSevere(left.severity, right.severity);
    }
    return vorn::unicode::localizedStandardLess(left.title, right.title);
  });
}

std::vector<ThreatFinding> scan(const Sources& sources, const PersistenceRules::SignatureInspection& inspect,
                                const PersistenceRules::SignatureExemption& isExempt) {
  std::vector<ThreatFinding> findings;
  std::set<std::string> seen;
  const auto keep = [&](std::optional<ThreatFinding> finding) {
    if (finding && seen.insert(finding->id).second) {
      findings.push_back(*std::move(finding));
    }
  };

  std::vector<LaunchItem> items;
  for (const std::string& folder : sources.launchItemFolders) {
    std::vector<LaunchItem> found = itemsInFolder(folder, sources.homeDirectory);
    items.insert(items.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  if (sources.crontabFile) {
    if (const std::optional<std::string> text = crontabText(sources)) {
      std::vector<LaunchItem> lines = LaunchItemReader::crontab(*sources.crontabFile, *text, sources.homeDirectory);
      items.insert(items.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }
  }
  for (const std::string& file : sources.shellStartupFiles) {
    if (const std::optional<std::string> text = readLaunchFile(file)) {
      std::vector<LaunchItem> lines = LaunchItemReader::shellStartupFile(file, *text, sources.homeDirectory);
      items.insert(items.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }
  }
  for (const LaunchItem& item : items) {
    keep(PersistenceRules::evaluate(item, inspect, isExempt));
  }

  for (const DataFolder& folder : sources.dataFolders) {
    int64_t skipped = 0;
    for (const BulkDirectoryEntry& entry : BulkDirectoryReader::readEntries(folder.path, std::nullopt, skipped)) {
      keep(PersistenceRules::evaluateFolderEntry(entry.name, entry.url, folder.shownName));
    }
  }
  sortFindings(findings);
  return findings;
}

}  // namespace sorvik::PersistenceScan
