#include "SorvikCore/Protection/PrivacyTraceScan.h"

#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"

#include <sys/stat.h>

#include <algorithm>

namespace sorvik::PrivacyTraceScan {

std::vector<PrivacyTraceItem> scan(const std::vector<PrivacyTraceSource>& sources, const std::string& homeDirectory,
                                   const std::set<std::string>& runningBundleIDs, vorn::VornLanguage language) {
  std::vector<PrivacyTraceItem> traces;
  for (const PrivacyTraceSource& source : sources) {
    const std::string location = vorn::standardizedPath(source.path);
    struct stat status {};
    if (location.empty() || ::stat(location.c_str(), &status) != 0) {
      continue;
    }
    if (!SIPProtectedPathGuard::validate(location, homeDirectory).isAllowed()) {
      continue;
    }
    const DirectorySizeSummary size = BulkDirectoryReader::measureSize(location);
    const int64_t bytes = size.allocatedSize > 0 ? size.allocatedSize : size.logicalSize;
    if (bytes <= 0) {
      continue;
    }
    const bool running = !source.bundlePrefix.empty() &&
                         std::any_of(runningBundleIDs.begin(), runningBundleIDs.end(),
                                     [&](const std::string& id) { return id.starts_with(source.bundlePrefix); });
    std::string detail = running ? vorn::vornText("App is currently open — quit " + source.app + " before clearing.",
                                                  "Uygulama şu an açık — temizlemeden önce " + source.app +
                                                      " uygulamasını kapatın.",
                                                  language)
                                 : source.shownPath;
    traces.emplace_back(source.app, source.category, location, bytes, std::move(detail), running);
  }
  std::stable_sort(traces.begin(), traces.end(), [](const PrivacyTraceItem& left, const PrivacyTraceItem& right) {
    return left.sizeBytes > right.sizeBytes;
  });
  return traces;
}

}  // namespace sorvik::PrivacyTraceScan
