#include "SorvikCore/SmartCare/SmartCareReport.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"

#include <algorithm>
#include <unordered_set>

namespace sorvik {
namespace {

bool isSafeAutoClean(const SystemJunkItem& item) {
  return item.safetyLevel == JunkSafetyLevel::safe && item.category != SystemJunkCategory::trashBins;
}

}  // namespace

std::vector<std::string> SmartCareReport::safeAutoCleanURLs() const {
  std::vector<std::string> urls;
  std::unordered_set<std::string> taken;
  for (const SystemJunkItem& item : systemJunk.items) {
    if (isSafeAutoClean(item) && taken.insert(item.url).second) {
      urls.push_back(item.url);
    }
  }
  return urls;
}

int64_t SmartCareReport::safeAutoCleanBytes() const {
  int64_t total = 0;
  for (const SystemJunkItem& item : systemJunk.items) {
    if (isSafeAutoClean(item)) {
      total = saturatingAdd(total, item.sizeBytes);
    }
  }
  return total;
}

int64_t SmartCareReport::totalReclaimablePotentialBytes() const {
  int64_t total = 0;
  for (const SystemJunkItem& item : systemJunk.items) {
    if (item.category != SystemJunkCategory::cloudLocalCaches) {
      total = saturatingAdd(total, item.sizeBytes);
    }
  }
  return saturatingAdd(saturatingAdd(total, devArtifactsBytes()), orphanedLeftoversBytes());
}

int64_t SmartCareReport::devArtifactsBytes() const {
  int64_t total = 0;
  for (const DevArtifactItem& item : devArtifacts) {
    total = saturatingAdd(total, item.reclaimableBytes);
  }
  return total;
}

int64_t SmartCareReport::orphanedLeftoversBytes() const {
  int64_t total = 0;
  for (const OrphanedLeftoverItem& item : orphanedLeftovers) {
    total = saturatingAdd(total, item.sizeBytes);
  }
  return total;
}

int64_t SmartCareReport::unusedAppsCount(vorn::Date now) const {
  return std::count_if(installedApps.begin(), installedApps.end(),
                       [now](const InstalledAppInfo& app) { return app.isUnusedOver90Days(now); });
}

}  // namespace sorvik
