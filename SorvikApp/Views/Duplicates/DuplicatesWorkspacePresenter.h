#pragma once
// What the duplicates workspace shows and asks for, worked out from the view
// model's values alone: which content the exact side shows, the Trash
// button's label, the Trash request made from a selection, the list footer,
// the funnel's values, the group card's texts and the similar photos' match
// badge. Pure functions, tested in tables without a display.

#include "SorvikCore/Models/DuplicateGroup.h"
#include "SorvikCore/Models/SharedSet.h"
#include "SorvikCore/Models/SimilarPhotoGroup.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::DuplicatesWorkspacePresenter {

// ---- The exact side ----

enum class ExactContent { backgroundAnalysis, empty, folderTree, treeBeingBuilt, hashGroups };
// The first that holds: a background pass with no groups yet; no groups; the
// tree style with a tree; the tree style while the groups' tree is being
// built (`treeDeferred`); else the group list.
ExactContent exactContent(bool isAnalyzingInBackground, bool hasGroups, bool treeStyle, bool hasTreeRoot,
                          bool treeDeferred = false);

// The group list shows at most this many cards, the largest first.
constexpr size_t listedGroupLimit = 250;
size_t listedGroupCount(size_t groupCount);
// The footer under the list, only when groups were left out (251 or more).
std::optional<QString> listFooter(size_t groupCount, vorn::VornLanguage language);

// "Trash (<bytes>)" with a selection, else "Move Selected to Trash".
QString trashButtonLabel(bool hasSelection, int64_t selectedBytes, vorn::VornLanguage language);

// A move to the Trash as the workspace asks for it.
struct TrashRequest {
  std::vector<std::string> urls;
  int64_t estimatedBytes = 0;
  std::vector<int64_t> itemBytes;  // each item's size (0 when no group knows it)
  std::string title;

  friend bool operator==(const TrashRequest&, const TrashRequest&) = default;
};
// The selected copies in the selection's order, except that of a group whose
// every copy is selected the group's first copy stays, and a selected path
// no group lists is left out: a request made here never takes the last copy
// of anything, nor anything that is no copy. Each item's size, and the estimate
// (their sum), is what removing that copy frees (DuplicateGroup::freedBytes);
// the title ("<count> duplicate file(s)") counts the items asked for. Empty
// when nothing is left to ask for.
TrashRequest duplicateTrashRequest(const std::vector<DuplicateGroup>& groups, const std::set<std::string>& selected,
                                   vorn::VornLanguage language);
// What that request is drawn from, taken when the Trash button is clicked,
// for a worker to draw the request from: each group's copies (shared with
// the group: no path is copied) and the size of one, and the selection
// itself (shared with the published one: no path is copied either). The GUI
// thread's heap, holding the many small blocks a large result freed, took
// about 8 µs for each small allocation, 0.8 s for a selection of 100,000
// copies; packing the selection's paths into one buffer still took 30 ms.
class DuplicateTrashSource {
 public:
  DuplicateTrashSource(const std::vector<DuplicateGroup>& groups, SharedSet<std::string> selected);
  TrashRequest request(vorn::VornLanguage language) const;

 private:
  struct Group {
    CompactPathList files;
    int64_t freedBytesEach = 0;
    SharedList<int64_t> copyFreedBytes;  // shared with the group
    SharedList<DuplicateGroup::SharedCopy> sharedCopies;  // likewise

    int64_t freedBytes(size_t index) const {
      return index < copyFreedBytes.size() ? copyFreedBytes[index] : freedBytesEach;
    }
  };
  std::vector<Group> groups_;
  SharedSet<std::string> selected_;
};

// The funnel's pill values: three grouped counters, then "<groups> (<bytes>)".
// The three counters tell how the pass narrowed the files down, as it ran;
// the last pill tells what it found as it stands now (`groups`, the groups
// left after a move to the Trash or back after its undo), so that it never
// promises what has gone: the count of groups and their reclaimable bytes.
struct FunnelValues {
  QString filesScanned;
  QString sizeMatch;
  QString partialPrint;
  QString sha256;
};
FunnelValues funnelValues(const DuplicateScanStats& stats, const std::vector<DuplicateGroup>& groups,
                          vorn::VornLanguage language);

// The empty card's title: before any pass, or after one that found nothing.
QString emptyTitle(bool hasStats, vorn::VornLanguage language);
// "Files under <size> are not compared.": the smallest file the search
// compares, as sizes are shown everywhere.
QString minimumSizeNote(int64_t minimumBytes, vorn::VornLanguage language);

// ---- A group card ----

QString copiesLabel(size_t copies, vorn::VornLanguage language);  // "<count> identical copies"
QString hashLine(const std::string& hash);                        // "SHA-256: <12 characters>…"
// "<size> each", or "<least>–<most> each" when the copies differ: what
// removing one copy frees (DuplicateGroup::freedBytesRange).
QString sizeEach(std::pair<int64_t, int64_t> freedRange, vorn::VornLanguage language);
// What removing a copy or photo of `length` bytes alone frees (`freed`), said
// with a word where its data stays with another name of its file or a copy
// sharing its blocks: "0 B · shared".
QString freedText(int64_t freed, int64_t length, vorn::VornLanguage language);
// Why such a copy frees nothing, for its tooltip and its accessible text;
// empty where it frees something.
QString sharedDataNote(int64_t freed, int64_t length, vorn::VornLanguage language);
// The selected copies the folder tree's filter hides, which the Trash button
// leaves; empty when none.
QString hiddenCopiesNote(int64_t hiddenCount, vorn::VornLanguage language);
QString saving(int64_t bytes, vorn::VornLanguage language);       // "Save: <bytes>"
// The folder part of a path (everything before its last "/").
std::string parentFolder(const std::string& path);

// ---- Similar photos ----

// "<percent>% match": how alike the group's least alike photo is to the one
// it keeps, rounded down (SimilarPhotoGroup::matchPercent), so that it holds
// for every photo of the group.
QString matchBadge(const SimilarPhotoGroup& group, vorn::VornLanguage language);
// The selected photos in the selection's order, their sizes as estimate and
// the title "<count> similar photo(s)".
TrashRequest similarPhotoTrashRequest(const std::vector<SimilarPhotoGroup>& groups,
                                      const std::set<std::string>& selected, vorn::VornLanguage language);

}  // namespace sorvik::DuplicatesWorkspacePresenter
