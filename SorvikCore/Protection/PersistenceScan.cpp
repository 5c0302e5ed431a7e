/*
 * Collects launch items from folders, the crontab and shell start-up files, then runs the rules
 * over them and over the entries of the data folders. Each source is read as text, handed to the
 * matching reader and added to one list in source order. That order matters, because the first
 * finding with a given id is kept and later ones are dropped. Sorting comes last. Failures are
 * gathered in a local list along the way and passed on only if the caller gave somewhere to put
 * them.
 */
#include "SorvikCore/Protection/PersistenceScan.h"

#include "SorvikCore/Protection/LaunchItemReader.h"
#include "SorvikCore/Protection/TimeLimitedToolRun.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

namespace sorvik::PersistenceScan {
namespace {

// 4 MiB, or 4,194,304 bytes, given to the reader as its limit.
constexpr size_t largestLaunchFile = 4 * 1'048'576;

// Hands back the error without noting it, so that the crontab can be tried another way before it
// is reported.
std::optional<std::string> readLaunchFile(const std::string& path, std::error_code& error) {
  return vorn::readWholeFile(path, error, largestLaunchFile);
}

// The file, or nothing with the reason noted when it could not be read.
std::optional<std::string> readLaunchFile(const std::string& path, std::vector<UnreadablePlace>& unreadable) {
  std::error_code error;
  std::optional<std::string> text = readLaunchFile(path, error);
  if (!text) {
    UnreadablePlaceNotes::noteUnreadFile(path, error, unreadable);
  }
  return text;
}

// A regular file, or a link that leads to one.
bool leadsToRegularFile(const BulkDirectoryEntry& entry) {
  if (entry.isRegularFile) {
    return true;
  }
  // `stat` follows the link, so a dangling one fails here and is skipped without a note.
  struct stat status {};
  return entry.isSymbolicLink && ::stat(entry.url.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::vector<LaunchItem> itemsInFolder(const std::string& folder, const std::string& home,
                                      std::vector<UnreadablePlace>& unreadable) {
  std::vector<LaunchItem> items;
  for (const BulkDirectoryEntry& entry : UnreadablePlaceNotes::list(folder, unreadable)) {
    // Lowered so that "Agent.PLIST" counts as a property list. The name is tested before the file
    // type, which spares other links a `stat`.
    const std::string lowered = vorn::ascii::lowercased(entry.name);
    const bool plist = lowered.ends_with(".plist");
    const bool unit = lowered.ends_with(".service");
    const bool autostart = lowered.ends_with(".desktop");
    if (!(plist || unit || autostart) || !leadsToRegularFile(entry)) {
      continue;
    }
    const std::optional<std::string> bytes = readLaunchFile(entry.url, unreadable);
    if (!bytes) {
      continue;
    }
    std::optional<LaunchItem> item = plist  ? LaunchItemReader::propertyList(entry.url, *bytes, home)
                                     : unit ? LaunchItemReader::systemdUnit(entry.url, *bytes, home)
                                            : LaunchItemReader::autostartEntry(entry.url, *bytes, home);
    // A file that was read but gave no item is dropped silently; only failed reads are noted.
    if (item) {
      items.push_back(*std::move(item));
    }
  }
  return items;
}

// The crontab's text. When neither the file nor the tool could give it, the
// file is noted; not when the tool answered that the user has none.
std::optional<std::string> crontabText(const Sources& sources, std::vector<UnreadablePlace>& unreadable) {
  // `crontabFile` must be set, as the caller checks. The tool is tried for a permission error
  // alone; any other failure would not be cured by it and is noted at once.
  std::error_code error;
  if (std::optional<std::string> text = readLaunchFile(*sources.crontabFile, error)) {
    return text;
  }
  if (!sources.crontabThroughTool || error != std::errc::permission_denied) {
    UnreadablePlaceNotes::noteUnreadFile(*sources.crontabFile, error, unreadable);
    return std::nullopt;
  }
  const std::optional<std::filesystem::path> tool = vorn::VornBinaryLocator::locate("crontab");
  const std::optional<vorn::VornProcessResult> result =
      tool ? runToolWithin(tool->string(), {"-l"}, std::chrono::seconds(10)) : std::nullopt;
  // No tool found, or no result from it within the 10 seconds: the note carries the file's
  // original error.
  if (!result) {
    UnreadablePlaceNotes::noteUnreadFile(*sources.crontabFile, error, unreadable);
    return std::nullopt;
  }
  if (result->exitCode != 0) {
    return std::nullopt;
  }
  return result->stdoutString();
}

}  // namespace

// Severity decides first and titles only break ties: high "b", low "a", high "a" become high "a",
// high "b", low "a". Findings equal in both keep the order in which they were found.
void sortFindings(std::vector<ThreatFinding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const ThreatFinding& left, const ThreatFinding& right) {
    if (left.severity != right.severity) {
      return isMoreSevere(left.severity, right.severity);
    }
    return vorn::unicode::localizedStandardLess(left.title, right.title);
  });
}

std::vector<ThreatFinding> scan(const Sources& sources, const PersistenceRules::SignatureInspection& inspect,
                                const PersistenceRules::SignatureExemption& isExempt,
                                std::vector<UnreadablePlace>* unreadable) {
  std::vector<UnreadablePlace> unread;
  std::vector<ThreatFinding> findings;
  std::set<std::string> seen;
  // The id is copied into `seen` before the finding is moved away. Of two findings with one id the
  // earlier stays, even if the later is more severe.
  const auto keep = [&](std::optional<ThreatFinding> finding) {
    if (finding && seen.insert(finding->id).second) {
      findings.push_back(*std::move(finding));
    }
  };

  std::vector<LaunchItem> items;
  for (const std::string& folder : sources.launchItemFolders) {
    std::vector<LaunchItem> found = itemsInFolder(folder, sources.homeDirectory, unread);
    items.insert(items.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  if (sources.crontabFile) {
    if (const std::optional<std::string> text = crontabText(sources, unread)) {
      std::vector<LaunchItem> lines = LaunchItemReader::crontab(*sources.crontabFile, *text, sources.homeDirectory);
      items.insert(items.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }
  }
  for (const std::string& file : sources.shellStartupFiles) {
    if (const std::optional<std::string> text = readLaunchFile(file, unread)) {
      std::vector<LaunchItem> lines = LaunchItemReader::shellStartupFile(file, *text, sources.homeDirectory);
      items.insert(items.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }
  }
  for (const LaunchItem& item : items) {
    keep(PersistenceRules::evaluate(item, inspect, isExempt));
  }

  for (const DataFolder& folder : sources.dataFolders) {
    for (const BulkDirectoryEntry& entry : UnreadablePlaceNotes::list(folder.path, unread)) {
      keep(PersistenceRules::evaluateFolderEntry(entry.name, entry.url, folder.shownName));
    }
  }
  sortFindings(findings);
  // Appended, so places the caller noted before stay in the list.
  if (unreadable != nullptr) {
    unreadable->insert(unreadable->end(), unread.begin(), unread.end());
  }
  return findings;
}

}  // namespace sorvik::PersistenceScan
