/*
 * Turns large-file scan values into what the panel shows and into the requests that move files to
 * the Trash. The text functions work from their arguments alone and pick English or Turkish by the
 * language passed in. Both request builders take an item's paths from namesToTrash and the freed
 * size from freedByTrashingLargeFiles, so a selection and a single row follow the same rules. One
 * file can have several names, so a request may hold more paths than files, and its title then
 * says so.
 */
#include "SorvikApp/Views/LargeFiles/LargeFilesPresenter.h"

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

namespace sorvik::LargeFilesPresenter {
namespace {

using shellWidgets::qs;

}  // namespace

QString chipLabel(int64_t megabytes) { return qs("> " + std::to_string(megabytes) + " MB"); }

bool isChipActive(int64_t chipMB, int64_t currentMB) { return chipMB == currentMB; }

QString sortLabel(LargeFileSortOrder order, vorn::VornLanguage language) {
  return order == LargeFileSortOrder::largest ? qs(vorn::vornText("Sort: Largest", "Sırala: En Büyük", language))
                                              : qs(vorn::vornText("Sort: Oldest", "Sırala: En Eski", language));
}

LargeFileSortOrder flipped(LargeFileSortOrder order) {
  return order == LargeFileSortOrder::largest ? LargeFileSortOrder::oldest : LargeFileSortOrder::largest;
}

// Zero and negative day counts, such as a modification time in the future, read "Today" and never
// warn. From 1 on the count is shown, as in "1d old", and the flag is set from ageWarningDays
// itself on.
AgeBadge ageBadge(int64_t daysSinceModified, vorn::VornLanguage language) {
  if (daysSinceModified <= 0) {
    return {qs(vorn::vornText("Today", "Bugün", language)), false};
  }
  return {qs(std::to_string(daysSinceModified) + vorn::vornText("d old", "g eski", language)),
          daysSinceModified >= ageWarningDays};
}

EmptyCard emptyCard(bool hasScanResult, int64_t thresholdMB, vorn::VornLanguage language) {
  // Without a scan result the threshold is not used; the flag is true only in this case.
  if (!hasScanResult) {
    return {qs(vorn::vornText("Scan a folder to list Large & Forgotten Files",
                              "Büyük ve Unutulmuş Dosyaları görmek için bir klasör tarayın", language)),
            true};
  }
  const std::string mb = std::to_string(thresholdMB);
  return {
      qs(vorn::vornText("No files larger than " + mb + " MB found", mb + " MB üzerinde dosya bulunamadı", language)),
      false};
}

QString trashButtonLabel(size_t selectedCount, int64_t selectedBytes, vorn::VornLanguage language) {
  // The count decides, not the bytes: a selection of empty files still gets the label with a size.
  if (selectedCount == 0) {
    return qs(vorn::vornText("Move Selected to Trash", "Seçilenleri Çöpe Taşı", language));
  }
  return qs(vorn::vornText("Trash", "Çöpe Taşı", language) + " (" + vorn::VornByteFormatter::format(selectedBytes, language) +
            ")");
}

// Walks the listed rows, so paths come in list order and a selected id with no listed row adds
// nothing. If none match, urls stays empty though a title is still set.
TrashRequest selectionTrashRequest(const ItemRefs<LargeFileItem>& listed, const std::set<std::string>& selected,
                                   vorn::VornLanguage language, const std::vector<LargeFileItem>* scanned) {
  TrashRequest request;
  if (selected.empty()) {
    return request;
  }
  size_t files = 0;
  std::vector<const LargeFileItem*> rows;
  for (const LargeFileItem& item : listed) {
    if (selected.contains(item.id)) {
      ++files;
      rows.push_back(&item);
      const std::vector<std::string> names = CleanWorkspaceViewModel::namesToTrash(item);
      request.urls.insert(request.urls.end(), names.begin(), names.end());
    }
  }
  // All chosen rows go in together, so the estimate is made for the whole set and not summed row
  // by row. The pointers refer to the items of `listed` and are used only during this call.
  request.estimatedBytes = CleanWorkspaceViewModel::freedByTrashingLargeFiles(rows, scanned);
  const std::string count = std::to_string(files);
  request.title = cleanupSummary::text(cleanupSummary::Form::largeFiles, {count}, language);
  // The confirmation counts names: the title says why there are more.
  if (request.urls.size() > files) {
    request.title += cleanupSummary::text(cleanupSummary::Tail::names, {std::to_string(request.urls.size())}, language);
  }
  return request;
}

// The title is the file's own name, with the count of names added only from two on.
TrashRequest rowTrashRequest(const LargeFileItem& item, vorn::VornLanguage language,
                             const std::vector<LargeFileItem>* scanned) {
  std::vector<std::string> urls = CleanWorkspaceViewModel::namesToTrash(item);
  std::string title = item.name;
  if (urls.size() > 1) {
    title += cleanupSummary::text(cleanupSummary::Tail::names, {std::to_string(urls.size())}, language);
  }
  return {std::move(urls), CleanWorkspaceViewModel::freedByTrashingLargeFiles({&item}, scanned), std::move(title)};
}

QString sharedDataNote(const LargeFileItem& item, int64_t freed, vorn::VornLanguage language) {
  // Only the presence of shared extents decides whether the note shows; `freed` is just printed,
  // even when it is 0.
  if (item.sharedExtents.empty()) {
    return {};
  }
  const vorn::VornBilingualText bytes = vorn::VornByteFormatter::formatBilingual(freed);
  return qs(vorn::vornText("shares its data with other files: moving it frees " + bytes.english,
                           "verisini başka dosyalarla paylaşıyor: taşımak " + bytes.turkish + " açar", language));
}

QString namesNote(const LargeFileItem& item, vorn::VornLanguage language, bool scanMissedPlaces) {
  if (item.linkCount < 2) {
    return {};
  }
  const std::string names = std::to_string(item.linkCount);
  std::string note = vorn::vornText("one file of " + names + " names", names + " adlı tek dosya", language);
  // The names the scan met: the others plus this item's own. With linkCount 5 and two other names,
  // met is 3 and 2 are reported elsewhere. The comparison below must come before the subtraction,
  // which is unsigned and would wrap if met were larger.
  const uint64_t met = item.otherNames.size() + 1;
  if (item.linkCount > met) {
    const std::string elsewhere = std::to_string(item.linkCount - met);
    note += scanMissedPlaces
                ? vorn::vornText(", " + elsewhere + " of them outside this folder or where the scan could not read",
                                 ", " + elsewhere + " tanesi bu klasörün dışında ya da taramanın okuyamadığı yerde",
                                 language)
                : vorn::vornText(", " + elsewhere + " of them outside this folder",
                                 ", " + elsewhere + " tanesi bu klasörün dışında", language);
  }
  return qs(note);
}

std::string containingFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return {};
  }
  // A slash at index 0 is the root itself, where substr would give an empty string: "/a" gives
  // "/", "/a/b" gives "/a". A path without a slash gives an empty result.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace sorvik::LargeFilesPresenter
