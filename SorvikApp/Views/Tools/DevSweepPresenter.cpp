/*
 * Turns lists of developer build folders and caches, their counts and the current filter and
 * selection into the texts, chips, badges and trash requests a view can show. The functions keep
 * no state: the caller passes in the filter and selection and takes back new values to store. One
 * test of whether all visible rows are selected decides what the bulk toggle does, and its result
 * is meant to pick that button's label too. Trash requests come either from a whole selection or
 * from a single row, whose label doubles as the request title.
 */
#include "SorvikApp/Views/Tools/DevSweepPresenter.h"

#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikCore/VadUdara/DevToolCacheLocations.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "VornKit/Localization/VornNumberText.h"

#include <QStringList>

namespace sorvik::DevSweepPresenter {
namespace {

using shellWidgets::qs;

// Trailing slashes are dropped first, so "/home/u/app/target/" gives "target" instead of an empty
// name. The size test keeps the last character and also guards back() on an empty path. The root
// "/" has nothing after its slash and gives an empty string.
std::string lastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') {
    trimmed.pop_back();
  }
  const size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

QString packageCachesSwitch(vorn::VornLanguage language) {
  return qs(vorn::vornText("Include package caches (npm, pnpm, pip, Cargo…)",
                           "Paket önbelleklerini dahil et (npm, pnpm, pip, Cargo…)", language));
}

// Several table entries may share a label, so each label is listed once, in table order. Homebrew
// is added after the loop and therefore comes last.
QString packageCachesTip(vorn::VornLanguage language) {
  QStringList names;
  for (const DevToolCacheLocations::PackageManagerCache& cache : DevToolCacheLocations::knownPackageManagerCaches()) {
    const QString name = qs(std::string(cache.label));
    if (!names.contains(name)) {
      names.append(name);
    }
  }
  names.append(QStringLiteral("Homebrew"));
  return qs(vorn::vornText("Adds the caches of your home folder: ", "Ana klasörünüzdeki şu önbellekleri ekler: ",
                           language)) +
         names.join(QStringLiteral(", "));
}

QString ageOptionLabel(const AgeOption& option, vorn::VornLanguage language) {
  return qs(vorn::vornText(option.en, option.tr, language));
}

// The "All" chip is present even at zero and shows allCount as passed in, not a sum of the map.
// The other chips follow the order of allDevArtifactKinds(), not that of the map. A filter on a
// kind without a positive count leaves no chip marked.
std::vector<KindChip> kindChips(size_t allCount, const std::map<DevArtifactKind, int64_t>& counts,
                                const std::optional<DevArtifactKind>& filter, vorn::VornLanguage language) {
  std::vector<KindChip> chips;
  chips.push_back({std::nullopt, qs(vorn::vornText("All", "Tümü", language) + " (" + vorn::vornGroupedCount(static_cast<int64_t>(allCount), language) + ")"),
                   !filter.has_value()});
  for (const DevArtifactKind kind : allDevArtifactKinds()) {
    const auto found = counts.find(kind);
    if (found == counts.end() || found->second <= 0) {
      continue;
    }
    // An empty optional equals no kind, so without a filter only "All" is marked.
    chips.push_back(
        {kind, qs(ecosystemDisplayName(kind, language) + " (" + vorn::vornGroupedCount(static_cast<int64_t>(found->second), language) + ")"), filter == kind});
  }
  return chips;
}

// Tapping the active kind clears the filter; any other kind replaces it.
std::optional<DevArtifactKind> tappedKind(const std::optional<DevArtifactKind>& filter, DevArtifactKind kind) {
  if (filter == kind) {
    return std::nullopt;
  }
  return kind;
}

// An empty list counts as fully selected; toggling it then changes nothing.
bool allVisibleSelected(const std::vector<DevArtifactItem>& visible, const std::set<std::string>& selected) {
  for (const DevArtifactItem& item : visible) {
    if (!selected.contains(item.id)) {
      return false;
    }
  }
  return true;
}

QString selectVisibleLabel(bool allSelected, vorn::VornLanguage language) {
  return allSelected ? qs(vorn::vornText("Deselect Visible", "Seçimi Kaldır", language))
                     : qs(vorn::vornText("Select Visible", "Görünürleri Seç", language));
}

std::set<std::string> toggledVisibleSelection(const std::vector<DevArtifactItem>& visible,
                                              std::set<std::string> selected) {
  // Decided once before the loop, because the inserts below would change the answer midway. With a
  // and b visible and {a, x} selected, the first call gives {a, b, x} and the next {x}: the hidden
  // x survives both.
  const bool remove = allVisibleSelected(visible, selected);
  for (const DevArtifactItem& item : visible) {
    if (remove) {
      selected.erase(item.id);
    } else {
      selected.insert(item.id);
    }
  }
  return selected;
}

AgeBadge ageBadge(int64_t daysSinceModified, vorn::VornLanguage language) {
  // Negative ages, from a modification time in the future, also read as today and never warn.
  if (daysSinceModified <= 0) {
    return {qs(vorn::vornText("Today", "Bugün", language)), false};
  }
  return {qs(vorn::vornGroupedCount(static_cast<int64_t>(daysSinceModified), language) + vorn::vornText("d ago", "g önce", language)),
          daysSinceModified >= ageWarningDays};
}

std::string rowLabel(const DevArtifactItem& item) { return item.projectName + "/" + lastPathComponent(item.url); }

// The accent is packed as 0xRRGGBB, so 0x3178C6 splits into 49, 120 and 198. Higher bits are
// masked off; opacity comes only from the argument.
QColor kindColour(DevArtifactKind kind, double opacity) {
  const uint32_t hex = accentHex(kind);
  return vorn::withAlpha(QColor(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                                static_cast<int>(hex & 0xFF)),
                         opacity);
}

QString groupTitle(DevArtifactKind kind, vorn::VornLanguage language) {
  return qs(ecosystemDisplayName(kind, language) + " — " + displayName(kind, language));
}

QString groupSubtitle(DevArtifactKind kind, size_t count, vorn::VornLanguage language) {
  return qs(vorn::vornGroupedCount(static_cast<int64_t>(count), language) + " " + vorn::vornText("folder(s)", "klasör", language) + " • " +
            std::string(folderPattern(kind)));
}

QString trashButtonLabel(bool hasSelection, int64_t selectedBytes, vorn::VornLanguage language) {
  if (!hasSelection) {
    return qs(vorn::vornText("Move Selected to Trash", "Seçilenleri Çöpe Taşı", language));
  }
  return qs(vorn::vornText("Trash", "Çöpe Taşı", language) + " (" + vorn::VornByteFormatter::format(selectedBytes, language) +
            ")");
}

// URLs follow the order of artifacts, and selected ids missing from that list are skipped, so the
// title counts the folders really requested. The byte total is taken as given, so it must belong
// to the same selection.
TrashRequest selectionTrashRequest(const std::vector<DevArtifactItem>& artifacts, const std::set<std::string>& selected,
                                   int64_t selectedBytes, vorn::VornLanguage language) {
  TrashRequest request;
  for (const DevArtifactItem& item : artifacts) {
    if (selected.contains(item.id)) {
      request.urls.push_back(item.url);
    }
  }
  request.estimatedBytes = selectedBytes;
  const std::string n = std::to_string(request.urls.size());
  request.title = cleanupSummary::text(cleanupSummary::Form::developerCacheFolders, {n}, language);
  return request;
}

TrashRequest rowTrashRequest(const DevArtifactItem& item) {
  // Filled by position: the one-element URL list, the bytes, then the title.
  return {{item.url}, item.reclaimableBytes, rowLabel(item)};
}

EmptyCard emptyCard(bool hasArtifacts, vorn::VornLanguage language) {
  EmptyCard card;
  // What the detector looks for in a home here: the IDE's folders of the
  // original system are never there.
  card.description = qs(vorn::vornText(
      "Detects the build folders of your projects (node_modules, Rust target, SwiftPM .build, Python .venv, "
      "Gradle, Pods, .next, Composer vendor) and the npm, pnpm, Yarn, Cargo, pip, Go, Maven and Homebrew caches "
      "— never double-counting nested packages.",
      "Projelerinizin derleme klasörlerini (node_modules, Rust target, SwiftPM .build, Python .venv, Gradle, Pods, "
      ".next, Composer vendor) ve npm, pnpm, Yarn, Cargo, pip, Go, Maven ile Homebrew önbelleklerini iç içe sayım "
      "yapmadan tespit eder.",
      language));
  // Artifacts exist but the filter hides them, so the button offers a reset and scans keeps its
  // default; only the other branch sets it.
  if (hasArtifacts) {
    card.title = qs(vorn::vornText("No caches match the active filter", "Seçili filtreye uyan önbellek yok", language));
    card.button = qs(vorn::vornText("Reset Filters", "Filtreleri Sıfırla", language));
  } else {
    card.title =
        qs(vorn::vornText("Reclaim Gigabytes of Build Caches", "Gigabaytlarca Derleme Önbelleğini Temizle", language));
    card.button = qs(vorn::vornText("Scan Developer Caches", "Geliştirici Önbelleklerini Tara", language));
    card.scans = true;
  }
  return card;
}

}  // namespace sorvik::DevSweepPresenter
