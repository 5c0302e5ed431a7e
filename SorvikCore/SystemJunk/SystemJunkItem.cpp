/*
 * Builds the rows and the report of a junk scan, and decides which rows can be selected and which
 * are ticked beforehand. A row starts with blocks made from its plain size; setBlocks replaces
 * both once there is a measurement. The report's totals run over those blocks, so they are not
 * sums of the rows' sizeBytes.
 */
#include "SorvikCore/SystemJunk/SystemJunkItem.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ValueHashing.h"
#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>

namespace sorvik {

// Members are set up in the order the header declares them, which the last two need: blocks reads
// the clamped sizeBytes, inVolumeTrash_ the standardised url. The this-> matters, as the bare
// names are the caller's arguments; a size of -5 is already 0 when blocks sees it.
SystemJunkItem::SystemJunkItem(SystemJunkCategory category, std::string name, std::string detail,
                               std::string_view url, int64_t sizeBytes, int64_t fileCount,
                               std::optional<vorn::Date> modificationDate, JunkSafetyLevel safetyLevel,
                               bool isEvictableCloudItem, bool isRunningAppCache)
    : category(category),
      name(std::move(name)),
      detail(std::move(detail)),
      url(vorn::standardizedPath(url)),
      sizeBytes(std::max<int64_t>(sizeBytes, 0)),
      fileCount(std::max<int64_t>(fileCount, 0)),
      modificationDate(modificationDate),
      safetyLevel(safetyLevel),
      isEvictableCloudItem(isEvictableCloudItem),
      isRunningAppCache(isRunningAppCache),
      blocks(PlaceBlocks::ofOwnBytes(this->sizeBytes)),
      inVolumeTrash_(category == SystemJunkCategory::trashBins && FreedesktopTrash::isInVolumeTrash(this->url)) {
  id = std::string(rawValue(category)) + ":" + this->url;
}

// blocks is filled first because the figure is worked out from it; measured has been moved from by
// then.
void SystemJunkItem::setBlocks(PlaceBlocks measured) {
  blocks = std::move(measured);
  sizeBytes = RemovalFigure::freedAlone(blocks);
}

SystemJunkScanReport::SystemJunkScanReport(std::vector<SystemJunkItem> items, int64_t purgeableAPFSBytes,
                                           vorn::Date scannedAt, double durationSeconds,
                                           std::vector<UnreadablePlace> unreadablePlaces)
    : items(std::move(items)),
      purgeableAPFSBytes(std::max<int64_t>(purgeableAPFSBytes, 0)),
      scannedAt(scannedAt),
      durationSeconds(durationSeconds),
      unreadablePlaces(std::move(unreadablePlaces)) {}

int64_t SystemJunkScanReport::totalBytes() const {
  return freedByRemovingItems(items, [](const SystemJunkItem&) { return true; });
}

// Need not complement the other rows' figure: a file named in both a safe and a review row counts
// in totalBytes, but not here.
int64_t SystemJunkScanReport::safeBytes() const {
  return freedByRemovingItems(items, [](const SystemJunkItem& item) { return item.safetyLevel == JunkSafetyLevel::safe; });
}

int64_t SystemJunkScanReport::bytes(SystemJunkCategory category) const {
  return freedByRemovingItems(items, [&](const SystemJunkItem& item) { return item.category == category; });
}

bool isVolumeTrashJunk(const SystemJunkItem& item) { return item.isInVolumeTrash(); }

// Narrower than isSelectableJunk: what passes here passes there too, while a row of another
// volume's Trash can be selected but is not ticked.
bool isPreselectedJunk(const SystemJunkItem& item) {
  return item.safetyLevel == JunkSafetyLevel::safe && item.category != SystemJunkCategory::trashBins &&
         !item.isEvictableCloudItem;
}

bool isSelectableJunk(const SystemJunkItem& item) {
  return !item.isEvictableCloudItem && (item.category != SystemJunkCategory::trashBins || isVolumeTrashJunk(item));
}

}  // namespace sorvik

// Leaves out blocks, which equality does compare: equal items still hash alike, and items
// differing only in blocks merely collide.
size_t std::hash<sorvik::SystemJunkItem>::operator()(const sorvik::SystemJunkItem& item) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(item.id, static_cast<int>(item.category), item.name, item.detail, item.url, item.sizeBytes,
                 item.fileCount, item.modificationDate, static_cast<int>(item.safetyLevel),
                 item.isEvictableCloudItem, item.isRunningAppCache);
  return hasher.value();
}
