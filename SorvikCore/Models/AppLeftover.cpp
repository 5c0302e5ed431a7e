/*
 * Keeps the names of the leftover categories in one table and computes the identity, size and hash
 * of leftover items. Raw values and display names are read from a category's row by position,
 * while the way back from a raw value searches the rows. An item starts with the size it is given,
 * and a later measurement replaces its blocks and size together; report totals are figured from
 * those blocks.
 */
#include "SorvikCore/Models/AppLeftover.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>

namespace sorvik {
namespace {

struct CategoryRow {
  AppLeftoverCategory category;
  std::string_view raw;
  std::string_view english;
  std::string_view turkish;
};

// The two kinds of folder a leftover lies in here that have no name of
// their own on this system are named for what they hold: the data folder
// (~/.local/share) and the Flatpak sandboxes (~/.var/app).
constexpr std::array<CategoryRow, 12> categoryTable{{
    {AppLeftoverCategory::applicationSupport, "applicationSupport", "Application Data", "Uygulama Verisi"},
    {AppLeftoverCategory::caches, "caches", "Caches", "Önbellekler"},
    {AppLeftoverCategory::preferences, "preferences", "Preferences", "Tercihler"},
    {AppLeftoverCategory::logs, "logs", "Logs", "Günlükler"},
    {AppLeftoverCategory::containers, "containers", "Flatpak Sandboxes", "Flatpak Korumalı Alanları"},
    {AppLeftoverCategory::groupContainers, "groupContainers", "Group Containers", "Grup Kapsayıcıları"},
    {AppLeftoverCategory::savedState, "savedState", "Saved State", "Kayıtlı Durum"},
    {AppLeftoverCategory::httpStorages, "httpStorages", "HTTP Storage", "HTTP Depolama"},
    {AppLeftoverCategory::webKit, "webKit", "WebKit Data", "WebKit Verisi"},
    {AppLeftoverCategory::launchAgents, "launchAgents", "Launch Agents", "Başlangıç Ajanları"},
    {AppLeftoverCategory::applicationScripts, "applicationScripts", "App Scripts", "Uygulama Betikleri"},
    {AppLeftoverCategory::cookies, "cookies", "Cookies", "Çerezler"},
}};

// The enum value is the index, so the rows must stand in the enum's declaration order: caches is 1
// and reads the second row. A row out of place would give its category another one's texts.
const CategoryRow& row(AppLeftoverCategory category) { return categoryTable[static_cast<size_t>(category)]; }

}  // namespace

const std::array<AppLeftoverCategory, 12>& allAppLeftoverCategories() {
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const std::array<AppLeftoverCategory, 12> categories = [] {
    std::array<AppLeftoverCategory, 12> all{};
    std::transform(categoryTable.begin(), categoryTable.end(), all.begin(),
                   [](const CategoryRow& r) { return r.category; });
    return all;
  }();
  return categories;
}

std::string_view rawValue(AppLeftoverCategory category) { return row(category).raw; }

std::optional<AppLeftoverCategory> appLeftoverCategoryFromRawValue(std::string_view raw) {
  for (const CategoryRow& candidate : categoryTable) {
    if (candidate.raw == raw) {
      return candidate.category;
    }
  }
  return std::nullopt;
}

std::string displayName(AppLeftoverCategory category, vorn::VornLanguage language) {
  return vorn::vornText(row(category).english, row(category).turkish, language);
}

std::string sharingNote(const LeftoverSharing& sharing, vorn::VornLanguage language) {
  if (sharing.owner == LeftoverSharing::Owner::package) {
    return vorn::vornText("Also used by the system package " + sharing.name,
                          "Bir sistem paketi de kullanıyor: " + sharing.name, language);
  }
  return vorn::vornText("Also used by " + sharing.name, "Başka bir uygulama da kullanıyor: " + sharing.name,
                        language);
}

// The id is computed before the text is moved into the url field, which holds because id is
// declared first in the struct.
AppLeftoverItem::AppLeftoverItem(std::string url, AppLeftoverCategory category, int64_t sizeBytes,
                                 std::optional<Date> modificationDate)
    : id(vorn::standardizedPath(url)),
      url(std::move(url)),
      category(category),
      sizeBytes(sizeBytes),
      modificationDate(modificationDate) {}

void AppLeftoverItem::setBlocks(PlaceBlocks measured) {
  blocks = std::move(measured);
  // Reads the field, since the parameter has been moved from by now.
  sizeBytes = RemovalFigure::freedAlone(blocks);
}

int64_t AppBundleReport::totalLeftoverBytes() const {
  // One tally takes in the blocks of all leftovers, so the result need not equal the sum of their
  // sizeBytes.
  return freedByRemoving(false, [](const AppLeftoverItem&) { return true; });
}

}  // namespace sorvik

size_t std::hash<sorvik::AppLeftoverItem>::operator()(const sorvik::AppLeftoverItem& item) const noexcept {
  sorvik::ValueHasher hasher;
  // Equality also compares sharedWith and blocks; items differing only there share a hash and are
  // told apart by equality, while equal items still hash alike.
  hasher.combine(item.id, item.url, item.category, item.sizeBytes, item.modificationDate);
  return hasher.value();
}
