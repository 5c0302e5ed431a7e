#pragma once
// What the large-files panel shows and asks for, worked out from the view
// model's values alone: the threshold chips, the sort button, the age badge,
// the empty card, the Trash button's label and the move to the Trash made
// from the selection that is visible now. Pure functions, tested in tables
// without a display.

#include "SorvikApp/ViewModels/ItemRefs.h"
#include "SorvikApp/ViewModels/WorkspaceModes.h"
#include "SorvikCore/Models/LargeFileItem.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QString>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace sorvik::LargeFilesPresenter {

// The threshold chips, in megabytes, in the order shown.
constexpr std::array<int64_t, 4> thresholdsMB{50, 100, 250, 500};
// "> <mb> MB", the same in every language.
QString chipLabel(int64_t megabytes);
// A chip is active exactly when it equals the threshold in force; a
// threshold that is none of the four lights no chip.
bool isChipActive(int64_t chipMB, int64_t currentMB);

QString sortLabel(LargeFileSortOrder order, vorn::VornLanguage language);
LargeFileSortOrder flipped(LargeFileSortOrder order);

// "Today" at 0 days, else "<n>d old"; drawn in the warning colour from 90
// days on.
struct AgeBadge {
  QString text;
  bool warning = false;

  friend bool operator==(const AgeBadge&, const AgeBadge&) = default;
};
AgeBadge ageBadge(int64_t daysSinceModified, vorn::VornLanguage language);
inline constexpr int64_t ageWarningDays = 90;

// The empty card: the scan invitation with the folder button before any
// scan, else the threshold message (whatever hid the files).
struct EmptyCard {
  QString title;
  bool showsChooseFolder = false;

  friend bool operator==(const EmptyCard&, const EmptyCard&) = default;
};
EmptyCard emptyCard(bool hasScanResult, int64_t thresholdMB, vorn::VornLanguage language);

// "Trash (<bytes>)" with a selection, else "Move Selected to Trash".
QString trashButtonLabel(size_t selectedCount, int64_t selectedBytes, vorn::VornLanguage language);

// A move to the Trash as the panel asks for it.
struct TrashRequest {
  std::vector<std::string> urls;
  int64_t estimatedBytes = 0;
  std::string title;

  friend bool operator==(const TrashRequest&, const TrashRequest&) = default;
};
// The listed files whose id is selected, in list order: files selected
// earlier but hidden now (threshold, filter, ignore list, a new scan) are
// neither counted nor moved. A file of several names goes with every name
// the scan met of it. Titled "<count> large file(s)", followed by
// " (<names> names)" when the files have more names than they are files.
// `scanned`, the scan's large files, tells which other files hold the data
// the files share by reference (CleanWorkspaceViewModel::freedByTrashingLargeFiles).
TrashRequest selectionTrashRequest(const ItemRefs<LargeFileItem>& listed, const std::set<std::string>& selected,
                                   vorn::VornLanguage language, const std::vector<LargeFileItem>* scanned = nullptr);
// One row's own Trash button: the file (with every name the scan met of
// it), titled by its name, followed by " (<names> names)" for several.
TrashRequest rowTrashRequest(const LargeFileItem& item, vorn::VornLanguage language,
                             const std::vector<LargeFileItem>* scanned = nullptr);

// Of a file that shares its data with other files (a copy by reference),
// what its row says beside the size it takes: "shares its data with other
// files: moving it frees <bytes>", with what moving it alone frees
// (`freed`); empty for a file that shares nothing.
QString sharedDataNote(const LargeFileItem& item, int64_t freed, vorn::VornLanguage language);

// Of a file of several names (hard links), what its row says of them:
// "one file of <n> names", and how many the scan did not meet (its blocks
// are freed only when those go too): outside the scanned folder, or, where
// the scan could not read some places of it (`scanMissedPlaces`), perhaps
// there; empty for a file of one name.
QString namesNote(const LargeFileItem& item, vorn::VornLanguage language, bool scanMissedPlaces = false);

// The folder that holds the file (its path without the last component).
std::string containingFolder(const std::string& path);

}  // namespace sorvik::LargeFilesPresenter
