/*
 * Builds the junk panel's wording and small display decisions from values passed in: texts in the
 * requested language, the category chips, the lower area to show, and the request that a clean
 * starts from. The free functions keep no state, so the same arguments give the same answer, and
 * an empty string or an empty optional tells the caller there is nothing to show or do.
 * CleanSource is the stateful part: items are added one at a time into parallel arrays, and
 * request() then turns those arrays into a TrashRequest. Its filter, isSelectable, also decides
 * which rows get a lead symbol.
 */
#include "SorvikApp/Views/Junk/SystemJunkPresenter.h"

#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "VornKit/Localization/VornNumberText.h"

namespace sorvik::SystemJunkPresenter {

using vorn::VornByteFormatter::format;
using vorn::vornText;

// No cloud copies here: the title names the logs the scan does look for.
std::string headerTitle(vorn::VornLanguage language) {
  return vornText("System, Browser, AI & Log Junk Cleaner", "Sistem, Tarayıcı, AI ve Log Çöp Temizleyici", language);
}

// The scan here looks for no cloud copies, property-list preferences or
// phone backups: the subtitle names what it does look for.
std::string headerSubtitle(vorn::VornLanguage language) {
  return vornText(
      "Includes User/Browser/Electron caches, logs, installers, Trash, Ollama/HuggingFace & crash reports",
      "Kullanıcı/Tarayıcı/Electron önbellekleri, loglar, kurucular, Çöp, Ollama/HuggingFace ve çökme raporları dahil",
      language);
}

std::string countLine(const JunkTotals& shown, vorn::VornLanguage language) {
  return vorn::vornGroupedCount(shown.count, language) + " " + vorn::vornCountNoun(shown.count, "item", "items", "öğe", language) +
         " · " + format(shown.bytes, language);
}

// No pill for zero or a negative figure; one byte is enough to produce it.
std::optional<std::string> purgeablePill(const SystemJunkScanReport& report) {
  if (report.purgeableAPFSBytes < 1) {
    return std::nullopt;
  }
  return "Purgeable: " + format(report.purgeableAPFSBytes);
}

std::string searchPlaceholder(vorn::VornLanguage language) { return vornText("Filter…", "Filtrele…", language); }
std::string scanButton(vorn::VornLanguage language) { return vornText("Scan Junk", "Çöpleri Tara", language); }
std::string emptyTrashButton(vorn::VornLanguage language) { return vornText("Empty Trash", "Çöpü Boşalt", language); }
bool showsEmptyTrash(int64_t trashBinBytes) { return trashBinBytes >= 1; }

// An empty result means no note is needed. Only the first place is spelled out with its path and
// reason, and the others are just counted: three places give the first one followed by "and 2 more
// place(s)".
std::string trashNote(const std::vector<UnreadablePlace>& trashPlaces, vorn::VornLanguage language) {
  if (trashPlaces.empty()) {
    return {};
  }
  const UnreadablePlace& first = trashPlaces.front();
  const std::string place =
      vorn::unicode::displayText(first.path) + " (" + vorn::unicode::displayText(first.reason) + ")";
  // The early return above guarantees at least one place, so this unsigned subtraction cannot
  // wrap. With a single place it yields "0", which the texts below leave out.
  const std::string more = std::to_string(trashPlaces.size() - 1);
  const bool several = trashPlaces.size() > 1;
  return vornText("The Trash could not be read: " + place + (several ? " and " + more + " more place(s)" : "") +
                      ". What it holds is missing from this list and is not removed until it can be read.",
                  "Çöp Sepeti okunamadı: " + place + (several ? " ve " + more + " yer daha" : "") +
                      ". İçindekiler bu listede yok ve okunabilene dek silinmez.",
                  language);
}

// The wording depends on hasSelection and not on the byte count, so a selection that adds up to
// zero bytes still gets the button with a size on it.
std::string cleanButton(bool hasSelection, int64_t selectedBytes, vorn::VornLanguage language) {
  if (!hasSelection) {
    return vornText("Clean Selected", "Seçilenleri Temizle", language);
  }
  return vornText("Trash", "Çöpe Taşı", language) + " (" + format(selectedBytes, language) + ")";
}

bool cleanButtonEnabled(bool hasSelection, bool isTrashing) { return hasSelection && !isTrashing; }

// Zero or less gives an empty string. The English noun and verb must change together: 1 gives "1
// selected row hidden by the filter stays", 3 gives "3 selected rows hidden by the filter stay".
// The Turkish sentence has one form for both.
std::string hiddenSelectionNote(int64_t hiddenCount, vorn::VornLanguage language) {
  if (hiddenCount <= 0) {
    return {};
  }
  const std::string count = vorn::vornGroupedCount(hiddenCount, language);
  return vornText("Only the rows shown are cleaned: " + count + " selected " + (hiddenCount == 1 ? "row" : "rows") +
                      " hidden by the filter " + (hiddenCount == 1 ? "stays" : "stay") + ".",
                  "Yalnızca gösterilen satırlar temizlenir: filtrenin gizlediği " + count + " seçili satır kalır.",
                  language);
}

// The first chip carries no category and stands for no filter; it shows an item count, while the
// category chips show bytes. The category chips follow the order of allSystemJunkCategories(), not
// that of the map.
std::vector<Chip> chips(const std::map<SystemJunkCategory, JunkCategoryStat>& stats,
                        std::optional<SystemJunkCategory> activeFilter, vorn::VornLanguage language) {
  std::vector<Chip> result;
  int64_t count = 0;
  // Sums every category whatever the filter is, so the number on the first chip does not shrink
  // when a filter is active.
  for (const auto& [category, stat] : stats) {
    count += stat.count;
  }
  result.push_back({std::nullopt, vornText("All", "Tümü", language) + " (" + vorn::vornGroupedCount(count, language) + ")",
                    !activeFilter.has_value()});
  for (const SystemJunkCategory category : allSystemJunkCategories()) {
    const auto found = stats.find(category);
    const bool hasItems = found != stats.end() && found->second.count > 0;
    const bool active = activeFilter == category;
    // A category without items is dropped unless it is the active filter. Its chip has to stay
    // then, or the filter in force would have no chip showing it and none to tap to clear it.
    if (!hasItems && !active) {
      continue;
    }
    // An active category may be missing from the stats altogether, so the end iterator must be
    // ruled out before it is read; such a chip shows zero bytes.
    const int64_t bytes = found == stats.end() ? 0 : found->second.bytes;
    result.push_back({category, displayName(category, language) + " · " + format(bytes, language), active});
  }
  return result;
}

// Tapping the active chip clears the filter; tapping another replaces it, so at most one category
// is active.
std::optional<SystemJunkCategory> filterAfterTap(std::optional<SystemJunkCategory> activeFilter,
                                                 SystemJunkCategory tapped) {
  if (activeFilter == tapped) {
    return std::nullopt;
  }
  return tapped;
}

std::string safeOnlyButton(vorn::VornLanguage language) { return vornText("Safe Only", "Sadece Güvenli", language); }
std::string toggleVisibleButton(vorn::VornLanguage language) {
  return vornText("Toggle Visible", "Tümünü Seç", language);
}

// The order of the checks is the priority: a running scan hides even rows that are already listed,
// and hasReport matters only once there is neither a scan nor a row. It then separates a filter
// that matches nothing from a panel never scanned.
LowerArea lowerArea(bool isScanning, bool hasReport, bool hasListedItems) {
  if (isScanning) {
    return LowerArea::scanning;
  }
  if (hasListedItems) {
    return LowerArea::list;
  }
  return hasReport ? LowerArea::noMatchEmpty : LowerArea::firstRunEmpty;
}

// What the scan here reads: no property lists, no cloud mirrors.
std::string scanningText(vorn::VornLanguage language) {
  return vornText("Scanning System Caches, Crash Logs, AI Models & Old Installers…",
                  "Sistem Önbellekleri, Çökme Logları, AI Modelleri ve Eski Kurucular Taranıyor…", language);
}

std::string emptyTitle(bool hasReport, vorn::VornLanguage language) {
  if (hasReport) {
    return vornText("No matching junk items found", "Filtreye uyan çöp öğesi bulunamadı", language);
  }
  return vornText("Deep System, Browser, AI & Log Junk Scanner", "Derin Sistem, Tarayıcı, AI ve Log Çöp Tarayıcısı",
                  language);
}

// The installers this system leaves behind are packages and images of its
// own kind; the scan here looks for no cloud copies.
std::string emptyDescription(vorn::VornLanguage language) {
  return vornText(
      "Safely scans user app caches, Chromium/Electron shader caches, diagnostic logs and crash reports, leftover "
      ".deb/.rpm/.AppImage installers, the Trash, and Ollama/HuggingFace models.",
      "Kullanıcı uygulama önbellekleri, Chromium/Electron GPU önbellekleri, tanılama ve çökme logları, eski "
      ".deb/.rpm/.AppImage kurucuları, Çöp ve Ollama/HuggingFace modellerini güvenle tarar.",
      language);
}

std::string emptyScanButton(vorn::VornLanguage language) {
  return vornText("Scan System & AI Junk", "Sistem & AI Çöplerini Tara", language);
}

bool isSelectable(const SystemJunkItem& item) { return isSelectableJunk(item); }

// An empty result marks a selectable row, which needs no symbol. The view returned points at
// string literals, so it stays valid after the item is gone.
std::string_view leadSymbol(const SystemJunkItem& item) {
  if (isSelectable(item)) {
    return {};
  }
  return item.isEvictableCloudItem ? "icloud.fill" : "trash.fill";
}

std::string runningBadge(vorn::VornLanguage language) { return vornText("App Running", "Açık", language); }
std::string evictButton(vorn::VornLanguage language) { return vornText("Evict Local", "Yereli Boşalt", language); }

std::string evictTooltip(vorn::VornLanguage language) {
  return vornText("Remove the local copy without deleting it from the cloud (not supported on this system)",
                  "Buluttan silmeden yerel kopyayı kaldır (bu sistemde desteklenmez)", language);
}

std::string ignoreTooltip(vorn::VornLanguage language) {
  return vornText("Add to Ignore List (never clean)", "Yoksayılanlara ekle (asla temizleme)", language);
}


std::optional<TrashRequest> cleanRequest(const std::vector<SystemJunkItem>& selectedItems,
                                         vorn::VornLanguage language) {
  CleanSource source;
  for (const SystemJunkItem& item : selectedItems) {
    source.add(item);
  }
  return source.request(language);
}

// Items that cannot be selected are dropped silently. For the rest, ends_, sizes_ and forGood_
// each grow by one entry, so one index names the same item in all three; request() relies on that.
void CleanSource::add(const SystemJunkItem& item) {
  if (!isSelectable(item)) {
    return;
  }
  // Paths are stored end to end in one string without separators, and ends_ holds the offset just
  // past each. Adding "/a/b" and then "/cd" gives "/a/b/cd" with ends 4 and 7.
  paths_ += item.url;
  ends_.push_back(paths_.size());
  sizes_.push_back(item.sizeBytes);
  forGood_.push_back(isVolumeTrashJunk(item) ? 1 : 0);
  removal_.add(item.blocks);
}

// Returns nothing when no selectable item was added. It only reads the arrays, so it can be called
// again, also after further items were added.
std::optional<TrashRequest> CleanSource::request(vorn::VornLanguage language) const {
  if (ends_.empty()) {
    return std::nullopt;
  }
  TrashRequest request;
  request.urls.reserve(ends_.size());
  request.itemBytes = sizes_;
  size_t begin = 0;
  for (size_t index = 0; index < ends_.size(); ++index) {
    // Each path runs from the previous end to its own: with ends 4 and 7, the second starts at 4
    // and is 3 characters long. The order of adding is kept, so urls lines up with itemBytes.
    request.urls.emplace_back(paths_, begin, ends_[index] - begin);
    begin = ends_[index];
    if (forGood_[index] != 0) {
      // The path is copied, not moved: an item removed for good is listed in urls as well.
      request.removedForGood.push_back(request.urls.back());
    }
  }
  // The estimate comes from the blocks gathered in add(), not from summing itemBytes, so the two
  // can differ.
  request.estimatedBytes = removal_.bytes();
  const std::string count = std::to_string(request.urls.size());
  request.title = cleanupSummary::text(cleanupSummary::Form::systemJunkItems, {count}, language);
  return request;
}

}  // namespace sorvik::SystemJunkPresenter
