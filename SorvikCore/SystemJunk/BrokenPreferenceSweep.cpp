// The broken-preference sweep of the system-junk scanner: property lists in
// the preferences folder that are empty or do not parse.

#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "SorvikCore/SystemJunk/PropertyList.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>
#include <tbb/parallel_for.h>

#include <algorithm>

namespace sorvik {
namespace {

// Larger files are not examined.
constexpr int64_t largestExamined = 5'242'880;

bool isExaminedPreferenceFile(const BulkDirectoryEntry& entry) {
  return entry.isRegularFile && !entry.isSymbolicLink && !entry.name.starts_with(".") &&
         vorn::unicode::lowercased(entry.name).ends_with(".plist") && entry.logicalSize <= largestExamined;
}

}  // namespace

std::vector<SystemJunkItem> SystemJunkScanner::scanBrokenPreferencesParallel(
    std::vector<UnreadablePlace>* unreadable) const {
  struct stat info {};
  if (!profile.preferencesFolder || ::stat(profile.preferencesFolder->c_str(), &info) != 0) {
    return {};
  }
  std::vector<UnreadablePlace> unlisted;
  std::vector<BulkDirectoryEntry> files = UnreadablePlaceNotes::list(*profile.preferencesFolder, unlisted);
  if (unreadable != nullptr) {
    unreadable->insert(unreadable->end(), unlisted.begin(), unlisted.end());
  }
  std::erase_if(files, [](const BulkDirectoryEntry& entry) { return !isExaminedPreferenceFile(entry); });
  if (files.empty()) {
    return {};
  }
  const std::string detail =
      vorn::vornText("Corrupted or empty preference plist", "Bozuk veya boş tercih (.plist) dosyası");

  // One slot per file: the iterations never share anything they write.
  std::vector<std::optional<SystemJunkItem>> found(files.size());
  std::vector<std::optional<UnreadablePlace>> unread(files.size());
  tbb::parallel_for(size_t{0}, files.size(), [&](size_t index) {
    const BulkDirectoryEntry& entry = files[index];
    const std::string path = vorn::standardizedPath(entry.url);
    if (!SIPProtectedPathGuard::validate(path, homeDirectory).isAllowed()) {
      return;
    }
    std::error_code error;
    const std::optional<std::string> content =
        vorn::readWholeFile(path, error, static_cast<size_t>(largestExamined));
    if (!content) {
      // Unreadable is not broken; a file gone meanwhile is no news.
      if (error != std::errc::no_such_file_or_directory) {
        unread[index] = UnreadablePlace{path, error.message()};
      }
      return;
    }
    // A file too deeply nested or too large to parse safely is not judged.
    if (PropertyList::check(*content) != PropertyList::Verdict::malformed) {
      return;
    }
    // Its size is the blocks it takes (what removing it frees), at least
    // one byte, so that an empty file shows.
    found[index].emplace(SystemJunkCategory::brokenPreferences, entry.name, detail, path,
                         std::max<int64_t>(entry.allocatedSize, 1), 1, entry.modificationDate,
                         JunkSafetyLevel::safe);
  });

  std::vector<SystemJunkItem> items;
  for (std::optional<SystemJunkItem>& item : found) {
    if (item) {
      items.push_back(std::move(*item));
    }
  }
  if (unreadable != nullptr) {
    for (std::optional<UnreadablePlace>& place : unread) {
      if (place) {
        unreadable->push_back(std::move(*place));
      }
    }
  }
  return items;
}

}  // namespace sorvik
