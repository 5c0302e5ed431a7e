/*
 * Holds the logic of the two records that the scans hand out, installed applications and
 * leftovers. Both are identified by their standardised path and correct negative sizes to 0. Their
 * size can be given directly or derived from measured blocks through setBlocks, which replaces the
 * earlier figure.
 */
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"

#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>

namespace sorvik {

// url is copied from id, so id has to be declared before it: members are initialised in the order
// of their declaration, not of this list.
InstalledAppInfo::InstalledAppInfo(std::string url, std::string name, std::string bundleIdentifier,
                                   std::string version, AppBinaryArchitecture architecture,
                                   int64_t nonNativeSliceBytes, int64_t appSizeBytes,
                                   std::optional<Date> lastUsedDate, bool isRunning, bool isUserFolderApp,
                                   InstalledAppKind kind, bool lastUseHiddenByNoatime, std::string icon)
    : id(vorn::standardizedPath(url)),
      url(id),
      name(std::move(name)),
      bundleIdentifier(std::move(bundleIdentifier)),
      version(std::move(version)),
      architecture(architecture),
      nonNativeSliceBytes(std::max<int64_t>(0, nonNativeSliceBytes)),
      appSizeBytes(std::max<int64_t>(0, appSizeBytes)),
      lastUsedDate(lastUsedDate),
      isRunning(isRunning),
      isUserFolderApp(isUserFolderApp),
      kind(kind),
      lastUseHiddenByNoatime(lastUseHiddenByNoatime),
      icon(std::move(icon)) {}

// Nothing, rather than 0, when no last use is known, so that callers can tell "unknown" from
// "today".
std::optional<int64_t> InstalledAppInfo::daysSinceLastUsed(Date now) const {
  if (!lastUsedDate) {
    return std::nullopt;
  }
  return vorn::wholeDaysBetween(*lastUsedDate, now);
}

// True from 90 whole days on: 89 gives false, 90 gives true. An unknown last use is never reported
// as unused.
bool InstalledAppInfo::isUnusedOver90Days(Date now) const {
  const std::optional<int64_t> days = daysSinceLastUsed(now);
  return days && *days > 89;
}

OrphanedLeftoverItem::OrphanedLeftoverItem(std::string name, AppLeftoverCategory category, std::string url,
                                           int64_t sizeBytes, std::optional<Date> modificationDate)
    : id(vorn::standardizedPath(url)),
      name(std::move(name)),
      category(category),
      url(id),
      sizeBytes(std::max<int64_t>(0, sizeBytes)),
      modificationDate(modificationDate) {}

// The blocks are stored first and the size is computed from the stored copy, since the argument
// has been moved from. Assigning blocks directly would leave the size out of step.
void InstalledAppInfo::setBlocks(PlaceBlocks measured) {
  blocks = std::move(measured);
  appSizeBytes = RemovalFigure::freedAlone(blocks);
}

void OrphanedLeftoverItem::setBlocks(PlaceBlocks measured) {
  blocks = std::move(measured);
  sizeBytes = RemovalFigure::freedAlone(blocks);
}

}  // namespace sorvik

// The enumerations enter as their raw text. The blocks and the note of unreadable places take no
// part; the blocks count only through the size. Any field added here must also be compared by
// equality, or equal values could hash differently.
size_t std::hash<sorvik::InstalledAppInfo>::operator()(const sorvik::InstalledAppInfo& app) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(app.id, app.url, app.name, app.bundleIdentifier, app.version,
                 std::string(sorvik::rawValue(app.architecture)), app.nonNativeSliceBytes, app.appSizeBytes,
                 app.lastUsedDate, app.isRunning, app.isUserFolderApp, std::string(sorvik::rawValue(app.kind)),
                 app.lastUseHiddenByNoatime, app.icon);
  return hasher.value();
}

// The blocks are left out here too, so two items that differ only in them share a hash.
size_t std::hash<sorvik::OrphanedLeftoverItem>::operator()(const sorvik::OrphanedLeftoverItem& item) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(item.id, item.name, std::string(sorvik::rawValue(item.category)), item.url, item.sizeBytes,
                 item.modificationDate);
  return hasher.value();
}
