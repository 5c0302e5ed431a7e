/*
 * Turns scan results into display text, a choice of content and Trash requests, from arguments
 * alone. The text functions join UTF-8 strings in the asked language and convert them to QString
 * at the end. A duplicate request passes through DuplicateTrashSource, which holds what it needs
 * of the groups and the selection, so that request() can run later, away from the view model. Both
 * kinds of request work in two passes: the groups give sizes and the estimate, then the selection
 * gives the paths, each with its size at the same index.
 */
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspacePresenter.h"

#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace sorvik::DuplicatesWorkspacePresenter {
namespace {

using shellWidgets::qs;

std::string bytes(int64_t count, vorn::VornLanguage language) { return vorn::VornByteFormatter::format(count, language); }

}  // namespace

// The order of the tests is the rule. Groups already found stay on screen during a background
// pass, because the first test also needs `hasGroups` to be false. After the second test groups
// are known to exist.
ExactContent exactContent(bool isAnalyzingInBackground, bool hasGroups, bool treeStyle, bool hasTreeRoot,
                          bool treeDeferred) {
  if (isAnalyzingInBackground && !hasGroups) {
    return ExactContent::backgroundAnalysis;
  }
  if (!hasGroups) {
    return ExactContent::empty;
  }
  if (treeStyle && hasTreeRoot) {
    return ExactContent::folderTree;
  }
  // Reached in the tree style only without a tree, so a tree at hand wins over one still being
  // built.
  if (treeStyle && treeDeferred) {
    return ExactContent::treeBeingBuilt;
  }
  // Also the fallback for the tree style when there is neither a tree nor one on its way: the
  // groups are shown rather than nothing.
  return ExactContent::hashGroups;
}

size_t listedGroupCount(size_t groupCount) { return std::min(groupCount, listedGroupLimit); }

std::optional<QString> listFooter(size_t groupCount, vorn::VornLanguage language) {
  if (groupCount <= listedGroupLimit) {
    return std::nullopt;
  }
  const std::string total = vorn::vornGroupedCount(static_cast<int64_t>(groupCount), language);
  // The 250 is written out in both languages, so it has to change together with
  // `listedGroupLimit`.
  return qs(vorn::vornText(
      "Showing top 250 largest duplicate groups of " + total + ". Switch to Folder Tree or Export CSV for all groups.",
      "En büyük 250 kopya grubu gösteriliyor (toplam " + total +
          "). Tümü için Klasör Ağacı veya CSV Dışa Aktar kullanın.",
      language));
}

QString trashButtonLabel(bool hasSelection, int64_t selectedBytes, vorn::VornLanguage language) {
  if (!hasSelection) {
    return qs(vorn::vornText("Move Selected to Trash", "Seçilenleri Çöpe Taşı", language));
  }
  return qs(vorn::vornText("Trash", "Çöpe Taşı", language) + " (" + bytes(selectedBytes, language) + ")");
}

TrashRequest duplicateTrashRequest(const std::vector<DuplicateGroup>& groups, const std::set<std::string>& selected,
                                   vorn::VornLanguage language) {
  return DuplicateTrashSource(groups, selected).request(language);
}

DuplicateTrashSource::DuplicateTrashSource(const std::vector<DuplicateGroup>& groups, SharedSet<std::string> selected)
    : selected_(std::move(selected)) {
  groups_.reserve(groups.size());
  // The values fill Group by position, so their order must follow its field order.
  for (const DuplicateGroup& group : groups) {
    groups_.push_back({group.files, group.freedBytesEach, group.copyFreedBytes, group.sharedCopies});
  }
}

TrashRequest DuplicateTrashSource::request(vorn::VornLanguage language) const {
  // These views point into the strings of `selected_`, so they hold for the whole call, and their
  // order becomes the order of the request.
  const std::vector<std::string_view> selected(selected_.begin(), selected_.end());
  // Looked up by hash, over views of the lists' own strings: a selection
  // of a hundred thousand copies is one short lookup a copy.
  const std::unordered_set<std::string_view> chosenCopies(selected.begin(), selected.end());
  // First copies of fully selected groups. The group walk fills it and the selection walk below
  // leaves those paths out.
  std::unordered_set<std::string_view> kept;
  std::unordered_map<std::string_view, int64_t> sizes;
  sizes.reserve(selected.size());
  TrashRequest request;
  ByteCountTotal estimate;
  std::string file;
  std::vector<char> marks;
  for (const Group& group : groups_) {
    size_t chosen = 0;
    ByteCountTotal chosenBytes;
    std::string_view first;  // the group's first file, as the selection holds it
    marks.assign(group.files.size(), 0);
    for (size_t index = 0; index < group.files.size(); ++index) {
      // `file` is a scratch string reused for every read. What is kept from a match is therefore
      // `*found`, a view of the selection's own string, and not the path just read.
      if (const auto found = chosenCopies.find(group.files.readPath(index, file)); found != chosenCopies.end()) {
        ++chosen;
        marks[index] = 1;
        chosenBytes.add(group.freedBytes(index));
        sizes.emplace(*found, group.freedBytes(index));
        if (index == 0) {
          first = *found;
        }
      }
    }
    int64_t asked = chosenBytes.value();
    // An empty group would also satisfy 0 == 0, hence the first test; without it the group would
    // put an empty path in `kept`. Example: three copies freeing 10 MB each, all chosen, make 30
    // MB; taking off the first leaves 20 MB and the marks 0, 1, 1.
    if (!group.files.empty() && chosen == group.files.size()) {
      // Every copy chosen: the first (the oldest the finder saw) stays.
      kept.insert(first);
      asked -= group.freedBytes(0);
      marks[0] = 0;
    }
    // Adding up single copies can misstate what goes when copies share data, so the group rule
    // replaces the sum. It must run after the step above, since it reads the marks with the kept
    // copy already cleared. The estimate may therefore differ from the sum of `itemBytes`.
    if (!group.sharedCopies.empty() && chosen > 0) {
      // Copies that share data by reference: asked of the one rule.
      std::vector<int64_t> freed;
      for (size_t index = 0; index < group.files.size(); ++index) {
        freed.push_back(group.freedBytes(index));
      }
      asked = DuplicateGroup::withCopies({}, 0, group.files, {}, std::move(freed), group.sharedCopies.items())
                  .freedRemoving(marks);
    }
    estimate.add(asked);
  }
  request.estimatedBytes = estimate.value();
  request.urls.reserve(selected.size());
  request.itemBytes.reserve(selected.size());
  // Both lists grow together, so `itemBytes[i]` belongs to `urls[i]`.
  for (const std::string_view url : selected) {
    // A path no group lists is no copy of anything: never asked for.
    const auto size = sizes.find(url);
    if (size != sizes.end() && !kept.contains(url)) {
      request.urls.emplace_back(url);
      request.itemBytes.push_back(size->second);
    }
  }
  // Possible even with a selection, for example when it holds only paths no group lists. The
  // default request has no title and a zero estimate.
  if (request.urls.empty()) {
    return {};
  }
  const std::string count = std::to_string(request.urls.size());
  request.title = cleanupSummary::text(cleanupSummary::Form::duplicateFiles, {count}, language);
  return request;
}

FunnelValues funnelValues(const DuplicateScanStats& stats, const std::vector<DuplicateGroup>& groups,
                          vorn::VornLanguage language) {
  ByteCountTotal reclaimable;
  for (const DuplicateGroup& group : groups) {
    reclaimable.add(group.reclaimableBytes());
  }
  // Filled by position into four fields of the same type: a swapped pair would compile and show
  // under the wrong pill.
  return FunnelValues{
      qs(vorn::vornGroupedCount(stats.totalFilesScanned, language)),
      qs(vorn::vornGroupedCount(stats.stage1SizeCandidates, language)),
      qs(vorn::vornGroupedCount(stats.stage2PartialCandidates, language)),
      QString::number(groups.size()) + QStringLiteral(" (") + qs(bytes(reclaimable.value(), language)) +
          QStringLiteral(")"),
  };
}

QString emptyTitle(bool hasStats, vorn::VornLanguage language) {
  return hasStats ? qs(vorn::vornText("Zero Exact Duplicates Found", "Birebir Kopya Bulunamadı", language))
                  : qs(vorn::vornText("3-Stage Cryptographic Duplicate Finder", "3 Aşamalı Kriptografik Kopya Bulucu",
                                      language));
}

QString minimumSizeNote(int64_t minimumBytes, vorn::VornLanguage language) {
  const std::string size = bytes(minimumBytes, language);
  return qs(vorn::vornText("Files under " + size + " are not compared.",
                           size + " altındaki dosyalar karşılaştırılmaz.", language));
}

QString copiesLabel(size_t copies, vorn::VornLanguage language) {
  return QString::number(copies) + QLatin1Char(' ') +
         qs(vorn::vornCountNoun(static_cast<int64_t>(copies), "identical copy", "identical copies", "birebir kopya",
                                language));
}

QString hashLine(const std::string& hash) {
  // A hash shorter than 12 characters is shown whole, and the ellipsis still follows.
  return QStringLiteral("SHA-256: ") + qs(hash.substr(0, 12)) + QStringLiteral("…");
}

QString sizeEach(std::pair<int64_t, int64_t> freedRange, vorn::VornLanguage language) {
  const auto [least, most] = freedRange;
  const std::string size = least == most ? bytes(least, language) : bytes(least, language) + "–" + bytes(most, language);
  return qs(size) + QLatin1Char(' ') + qs(vorn::vornText("each", "adet", language));
}

QString freedText(int64_t freed, int64_t length, vorn::VornLanguage language) {
  QString text = qs(bytes(freed, language));
  // The length test keeps an empty file from being called shared: it frees 0 bytes simply because
  // it has none.
  if (freed == 0 && length > 0) {
    text += QStringLiteral(" · ") + qs(vorn::vornText("shared", "paylaşılan", language));
  }
  return text;
}

QString sharedDataNote(int64_t freed, int64_t length, vorn::VornLanguage language) {
  // The exact opposite of the test in freedText(), so the note appears just where the word
  // "shared" does. Change both together.
  if (freed != 0 || length <= 0) {
    return {};
  }
  return qs(vorn::vornText("Removing it frees nothing: its data stays with another name of the file (a hard link) "
                           "or a copy that shares its blocks.",
                           "Silmek yer açmaz: verisi dosyanın başka bir adında (sabit bağlantı) ya da bloklarını "
                           "paylaşan bir kopyada kalır.",
                           language));
}

QString hiddenCopiesNote(int64_t hiddenCount, vorn::VornLanguage language) {
  // The count reaches here as a difference of two counts, so zero and negative values both mean
  // there is nothing to say.
  if (hiddenCount <= 0) {
    return {};
  }
  const std::string count = std::to_string(hiddenCount);
  // English changes noun and verb with the number: "1 selected copy it hides stays", "3 selected
  // copies it hides stay". The Turkish sentence is the same for every count.
  return qs(vorn::vornText("Only the copies the filter shows are moved: " + count + " selected " +
                               (hiddenCount == 1 ? "copy" : "copies") + " it hides " +
                               (hiddenCount == 1 ? "stays" : "stay") + ".",
                           "Yalnızca filtrenin gösterdiği kopyalar taşınır: gizlediği " + count + " seçili kopya kalır.",
                           language));
}

QString saving(int64_t count, vorn::VornLanguage language) {
  return qs(vorn::vornText("Save", "Kazanç", language)) + QStringLiteral(": ") + qs(bytes(count, language));
}

std::string parentFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return {};
  }
  // "/a/b.jpg" gives "/a". For "/b.jpg" the slash is at 0 and the root itself is returned, as
  // cutting there would leave an empty string. A path without a slash has given an empty string
  // above.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

QString matchBadge(const SimilarPhotoGroup& group, vorn::VornLanguage language) {
  return QString::number(group.matchPercent()) + QStringLiteral("% ") +
         qs(vorn::vornText("match", "benzerlik", language));
}

// Unlike the duplicate request, this one asks for every selected path: no photo is held back when
// a whole group is selected, and a path no group lists is still included, with size 0.
TrashRequest similarPhotoTrashRequest(const std::vector<SimilarPhotoGroup>& groups,
                                      const std::set<std::string>& selected, vorn::VornLanguage language) {
  TrashRequest request;
  std::unordered_map<std::string, int64_t> sizes;
  std::set<std::string> going;
  for (const SimilarPhotoGroup& group : groups) {
    // Emptied for each group, so that freedRemoving() is asked only about that group's own
    // selected photos.
    going.clear();
    for (const std::string& file : group.files) {
      if (selected.contains(file)) {
        const auto size = group.fileSizes.find(file);
        const int64_t bytes = size == group.fileSizes.end() ? 0 : size->second;
        // emplace keeps the first size if a path turns up in more than one group.
        sizes.emplace(file, bytes);
        going.insert(file);
      }
    }
    // By the one rule: data a photo shares with one that stays, stays.
    request.estimatedBytes += going.empty() ? 0 : group.freedRemoving(going);
  }
  // A std::set is walked in sorted order, so the paths come out sorted. The item sizes are the
  // photos' recorded sizes, while the estimate comes from the groups, so the two need not add up.
  for (const std::string& url : selected) {
    request.urls.push_back(url);
    const auto size = sizes.find(url);
    request.itemBytes.push_back(size == sizes.end() ? 0 : size->second);
  }
  if (request.urls.empty()) {
    return {};
  }
  const std::string count = std::to_string(request.urls.size());
  request.title = cleanupSummary::text(cleanupSummary::Form::similarPhotos, {count}, language);
  return request;
}

}  // namespace sorvik::DuplicatesWorkspacePresenter
