/*
 * Shows one module as a simple card: a title, a note, a few result lines and a button that starts
 * the module's scan. The constructor builds the widgets and ties them to the view model; from then
 * on each change notice schedules a refresh, which reads the view model again and rewrites the
 * texts. The result lines come from summary, which picks them by tab and touches no widget. The
 * panel stores no results itself, so what it shows is always worked out from the view model, which
 * it holds by reference and which must outlive it.
 */
#include "SorvikApp/Views/PlainModulePanel.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/ShellWidgets.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sorvik {
namespace {

using shellWidgets::color;
using shellWidgets::qs;
using vorn::VornGlassTokens;

std::string bytesText(int64_t bytes) { return vorn::VornByteFormatter::format(bytes); }
// Plain digits without grouping, unlike the titles of the performance panel.
std::string count(size_t value) { return std::to_string(value); }

}  // namespace

// The labels and the button must exist before the refresh is set up at the end, because the first
// read writes to all of them.
PlainModulePanel::PlainModulePanel(CleanModuleTab tab, CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), tab_(tab), viewModel_(viewModel) {
  // The tab's raw value is part of the name, so panels of different modules can be told apart by
  // object name.
  setObjectName(QStringLiteral("plainPanel.") + qs(rawValue(tab)));
  setAttribute(Qt::WA_TranslucentBackground);
  title_ = shellWidgets::textLabel(20, QFont::Bold, Qt::white);
  note_ = shellWidgets::textLabel(12, QFont::Normal, color(VornGlassTokens::textMuted));
  note_->setWordWrap(true);
  lines_ = shellWidgets::textLabel(14, QFont::Normal, color(VornGlassTokens::textPrimary));
  lines_->setWordWrap(true);
  lines_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Created without a label; the first read gives it one in the current language.
  scan_ = new vorn::VornGlassButton("arrow.clockwise", QString());
  // The labels and the button are made without a parent and get this widget as theirs when its
  // layout takes them in.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(12);
  column->addWidget(title_);
  column->addWidget(note_);
  column->addWidget(lines_);
  column->addWidget(scan_, 0, Qt::AlignLeft);
  // Takes up the spare height, so the rows stay together at the top of the card.
  column->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new vorn::VornGlassCard(16, 16, content));
  // scanActiveTab takes no tab, so this panel's tab is selected first; in the other order the scan
  // would go by whichever tab was selected before the click.
  connect(scan_, &QAbstractButton::clicked, this, [this] {
    if (viewModel_.selectedTab.get() != tab_) {
      viewModel_.selectedTab.set(tab_);
    }
    viewModel_.scanActiveTab();
  });
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  refresh_->setRepaintsWholeView(false);
  // Connected before the first read below, so later changes reach the panel through the scheduled
  // refresh.
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // Fills the texts at once; otherwise the labels would stay empty until the view model's first
  // change.
  refresh_->runNow();
}

// Takes the same road as a change notice but does not wait for the queued turn.
void PlainModulePanel::refresh() { refresh_->runNow(); }

QString PlainModulePanel::titleText() const { return title_->text(); }
// Undoes the join made in readViewModel, so the result has one entry per displayed line. A line
// break inside a name would count as a further line, and an empty label gives a list with one
// empty string.
QStringList PlainModulePanel::summaryLines() const { return lines_->text().split(QLatin1Char('\n')); }

// Every text is fetched again in the current language, so a change of language needs no handling
// of its own. Texts that are already right are left alone, which keeps frequent notices cheap.
void PlainModulePanel::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  shellWidgets::setTextIfChanged(*title_, qs(title(tab_, vm.language.get())));
  shellWidgets::setTextIfChanged(
      *note_,
      qs(std::string(vm.t("This module's full panel is not part of this build yet; its latest results are listed here.",
                          "Bu modülün tam paneli henüz bu sürümde yok; son sonuçları burada listelenir."))));
  shellWidgets::setTextIfChanged(*lines_, summary(tab_, vm).join(QLatin1Char('\n')));
  // Only the wording differs for the shredder; the click runs the same handler as for the other
  // tabs.
  const QString scan = qs(tab_ == CleanModuleTab::shredder ? std::string(vm.t("Add Files…", "Dosya Ekle…"))
                                                            : std::string(vm.t("Scan", "Tara")));
  // The visible label stands for both texts: the accessible name is set only together with it, so
  // the two must not be changed separately.
  if (scan_->label() != scan) {
    scan_->setLabel(scan);
    scan_->setAccessibleName(scan);
  }
}

// Builds the lines for one tab from the view model alone, so it can be called without a panel. A
// case adds its lines to the list and falls back to the shared no-scan line, or to wording of its
// own, when it has nothing to list.
QStringList PlainModulePanel::summary(CleanModuleTab tab, const CleanWorkspaceViewModel& vm) {
  // Both language versions are put together before one is chosen, so each must be valid to build
  // whatever the current language is.
  const auto t = [&vm](const std::string& en, const std::string& tr) { return qs(std::string(vm.t(en, tr))); };
  // Needed for the English texts only: Turkish keeps the noun in the singular after a number.
  const auto noun = [](size_t n, std::string_view singular, std::string_view plural) {
    return vorn::englishNoun(static_cast<int64_t>(n), singular, plural);
  };
  const QString nothing = t("No scan yet.", "Henüz tarama yok.");
  QStringList lines;
  switch (tab) {
    case CleanModuleTab::smartCare: {
      // The current report wins, then the score kept in the lifetime statistics, and only without
      // either does the line say that no run was made.
      if (const Shared<SmartCareReport>& report = vm.smartCareReport.get()) {
        const std::string score = std::to_string(report->health.overallScore);
        lines << t("Health score: " + score, "Sağlık puanı: " + score);
      } else if (const std::optional<int>& last = vm.lifetimeStats.get().lastHealthScore) {
        lines << t("Last health score: " + std::to_string(*last), "Son sağlık puanı: " + std::to_string(*last));
      } else {
        lines << t("No Smart Care run yet.", "Henüz Akıllı Bakım çalıştırılmadı.");
      }
      // These totals do not depend on a report, so the second line appears in all three cases
      // above.
      const CleanupLifetimeStats& stats = vm.lifetimeStats.get();
      const std::string items = std::to_string(stats.totalItemsCleaned);
      lines << t("Reclaimed so far: " + bytesText(stats.totalReclaimedBytes) + " in " + items + " " +
                     vorn::englishNoun(stats.totalItemsCleaned, "item", "items"),
                 "Şimdiye dek kazanılan: " + items + " öğede " + bytesText(stats.totalReclaimedBytes));
      break;
    }
    case CleanModuleTab::systemJunk:
      // The report only decides whether there is something to show; the figures come from the
      // shown totals and from the selection, which can change while the report stays the same.
      if (vm.systemJunkReport.get()) {
        const JunkTotals& shown = vm.shownJunkTotals();
        const std::string n = count(static_cast<size_t>(shown.count));
        lines << t(n + " " + noun(static_cast<size_t>(shown.count), "item", "items") + ", " + bytesText(shown.bytes),
                   n + " öğe, " + bytesText(shown.bytes));
        const std::string selected = count(vm.selectedSystemJunkItems().size());
        lines << t(selected + " selected (" + bytesText(vm.selectedSystemJunkBytes()) + ")",
                   selected + " seçili (" + bytesText(vm.selectedSystemJunkBytes()) + ")");
      } else {
        lines << nothing;
      }
      break;
    case CleanModuleTab::vadUdara:
      if (!vm.devArtifacts.get().empty()) {
        const std::string n = count(vm.devArtifacts.get().size());
        lines << t(n + " developer " + noun(vm.devArtifacts.get().size(), "artefact", "artefacts") + ", " +
                       bytesText(vm.totalDevReclaimableBytes()) + " reclaimable",
                   n + " geliştirici artığı, " + bytesText(vm.totalDevReclaimableBytes()) + " geri kazanılabilir");
      } else {
        lines << nothing;
      }
      break;
    case CleanModuleTab::diskMap:
      // The path goes through displayText before it is shown, and the size is that of the scan's
      // root, so the whole scan is summed up in one line.
      if (const std::optional<DiskScanResult>& result = vm.diskScanResult.get()) {
        lines << qs(vorn::unicode::displayText(result->root.path())) + QStringLiteral(" — ") +
                     qs(bytesText(result->root.effectiveSize()));
      } else {
        lines << nothing;
      }
      break;
    case CleanModuleTab::duplicates: {
      const size_t groups = vm.duplicateGroups.get().size();
      const size_t photos = vm.similarPhotoGroups.get().size();
      // Leaves the case early when both lists are empty, with a line that tells a check still
      // running from no scan. Below this point at least one of the lists has groups.
      if (groups == 0 && photos == 0) {
        lines << (vm.isAnalyzingDuplicatesInBackground.get()
                      ? t("Verifying duplicates with SHA-256…", "Kopyalar SHA-256 ile doğrulanıyor…")
                      : nothing);
        break;
      }
      // The selection is reported only along with duplicate groups; similar photos alone give just
      // their own line.
      if (groups > 0) {
        lines << t(count(groups) + " duplicate " + noun(groups, "group", "groups") + ", " +
                       bytesText(vm.totalDuplicateReclaimableBytes()) + " reclaimable",
                   count(groups) + " kopya grubu, " + bytesText(vm.totalDuplicateReclaimableBytes()) +
                       " geri kazanılabilir");
        const std::string selected = count(vm.selectedDuplicateURLs.get().size());
        lines << t(selected + " " + noun(vm.selectedDuplicateURLs.get().size(), "copy", "copies") + " selected (" +
                       bytesText(vm.selectedDuplicateBytes()) + ")",
                   selected + " kopya seçili (" + bytesText(vm.selectedDuplicateBytes()) + ")");
      }
      if (photos > 0) {
        lines << t(count(photos) + " " + noun(photos, "group", "groups") + " of similar photos",
                   count(photos) + " benzer fotoğraf grubu");
      }
      break;
    }
    case CleanModuleTab::largeFiles:
      // Tests for the disk scan, not for an empty list, so a scan in which no file reaches the
      // minimum size reads as 0 files and not as a missing scan.
      if (vm.diskScanResult.get()) {
        const std::string n = count(vm.filteredLargeFiles().size());
        const std::string minimum = std::to_string(vm.largeFileMinSizeMB.get());
        lines << t(n + " " + noun(vm.filteredLargeFiles().size(), "file", "files") + " of at least " + minimum + " MB",
                   "En az " + minimum + " MB olan " + n + " dosya");
      } else {
        lines << nothing;
      }
      break;
    case CleanModuleTab::protection:
      // A report without threats still gives a line with the count 0; only a missing report gives
      // the no-scan line.
      if (const Shared<ProtectionScanReport>& report = vm.protectionReport.get()) {
        const std::string n = count(report->threats.size());
        lines << t(n + " " + noun(report->threats.size(), "threat", "threats") + " found", n + " tehdit bulundu");
      } else {
        lines << nothing;
      }
      break;
    case CleanModuleTab::performance: {
      // Stays 0 without a memory sample, so the first line then reads 0%.
      double fraction = 0;
      if (const Shared<MemoryTelemetrySnapshot>& memory = vm.memoryTelemetry.get()) {
        fraction = memory->usageFraction();
      }
      // Clamped before the conversion, so the figure stays within 0 to 100. The cast cuts off the
      // decimals: a fraction of 0.876 gives 87, not 88.
      const std::string percent = std::to_string(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100));
      lines << t("Memory in use: " + percent + "%", "Kullanılan bellek: %" + percent);
      if (!vm.performanceReport.get()) {
        lines << t("No audit yet.", "Henüz denetim yok.");
      }
      break;
    }
    case CleanModuleTab::uninstaller:
      // Three independent checks, not alternatives: the chosen application's report, the catalogue
      // and the orphaned leftovers can each add a line, in this order.
      if (const std::optional<AppBundleReport>& report = vm.appReport.get()) {
        const std::string n = count(report->leftovers.size());
        lines << t(report->appName + ": " + n + " " + noun(report->leftovers.size(), "leftover", "leftovers"),
                   report->appName + ": " + n + " artık");
      }
      if (!vm.installedApps.get().empty()) {
        const std::string n = count(vm.installedApps.get().size());
        lines << t(n + " " + noun(vm.installedApps.get().size(), "application", "applications") + " catalogued",
                   n + " uygulama listelendi");
      }
      if (!vm.orphanedLeftovers.get().empty()) {
        const std::string n = count(vm.orphanedLeftovers.get().size());
        lines << t(n + " " + noun(vm.orphanedLeftovers.get().size(), "leftover", "leftovers") +
                       " of removed applications",
                   n + " kaldırılmış uygulama artığı");
      }
      // Asks the list itself, so the no-scan line appears only when none of the three checks added
      // anything.
      if (lines.isEmpty()) {
        lines << nothing;
      }
      break;
    // The queue is filled by adding files, not by a scan, so an empty one is shown as 0 items
    // without the no-scan line.
    case CleanModuleTab::shredder: {
      const std::string n = count(vm.shredQueueURLs.get().size());
      lines << t(n + " " + noun(vm.shredQueueURLs.get().size(), "item", "items") + " queued for shredding",
                 "Öğütülmek üzere " + n + " öğe sırada");
      break;
    }
  }
  return lines;
}

}  // namespace sorvik
