#include "SorvikCore/Protection/PrivacyTraceScan.h"

#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>

namespace sorvik::PrivacyTraceScan {

std::vector<PrivacyTraceItem> scan(const std::vector<PrivacyTraceSource>& sources, const std::string& homeDirectory,
                                   const std::set<std::string>& runningBundleIDs, vorn::VornLanguage language,
                                   std::vector<UnreadablePlace>* unreadable) {
  std::vector<UnreadablePlace> unread;
  std::vector<PrivacyTraceItem> traces;
  // A trace offers what clearing it alone frees (RemovalFigure): a file of
  // several names (hard links) only when all its names lie inside it or in
  // a Trash; clearing several is figured as one removal.
  TrashedNames trashed;
  for (const PrivacyTraceSource& source : sources) {
    const std::string location = vorn::standardizedPath(source.path);
    if (location.empty() || !UnreadablePlaceNotes::exists(location, unread)) {
      continue;
    }
    if (!SIPProtectedPathGuard::validate(location, homeDirectory).isAllowed()) {
      continue;
    }
    std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
    const DirectorySizeSummary size = BulkDirectoryReader::measureSize(location, linkedNames);
    // Measured in part, it counts short (or, holding nothing readable, is
    // not listed): it is said either way.
    if (std::optional<UnreadablePlace> place = UnreadablePlaceNotes::measuredPlace(location, size)) {
      unread.push_back(std::move(*place));
    }
    // Listed when it holds any blocks, though clearing it may free nothing
    // (its files may keep other names).
    const bool holdsBytes =
        size.allocatedSize > 0 ||
        std::any_of(linkedNames.begin(), linkedNames.end(), [](const BulkDirectoryReader::LinkedFileName& name) {
          return name.allocatedSize > 0;
        });
    if (!holdsBytes) {
      continue;
    }
    PlaceBlocks blocks = PlaceBlocks::of(size, std::move(linkedNames));
    RemovalFigure::countNamesInTrash(blocks, trashed.count());
    const bool running = !source.bundlePrefix.empty() &&
                         std::any_of(runningBundleIDs.begin(), runningBundleIDs.end(),
                                     [&](const std::string& id) { return id.starts_with(source.bundlePrefix); });
    std::string detail = running ? vorn::vornText("App is currently open — quit " + source.app + " before clearing.",
                                                  "Uygulama şu an açık — temizlemeden önce " + source.app +
                                                      " uygulamasını kapatın.",
                                                  language)
                                 : source.shownPath;
    traces.emplace_back(source.app, source.category, location, 0, std::move(detail), running)
        .setBlocks(std::move(blocks));
  }
  std::stable_sort(traces.begin(), traces.end(), [](const PrivacyTraceItem& left, const PrivacyTraceItem& right) {
    return left.sizeBytes > right.sizeBytes;
  });
  if (unreadable != nullptr) {
    unreadable->insert(unreadable->end(), unread.begin(), unread.end());
  }
  return traces;
}

}  // namespace sorvik::PrivacyTraceScan
