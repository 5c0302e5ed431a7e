#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"

#include <optional>
#include <set>
#include <string_view>
#include <utility>

// The protection tab: one security and privacy scan at a time on the
// user-initiated queue, published with the privacy traces of applications
// that are not running selected.

namespace sorvik {
namespace {

// Findings are not measured: each counts as one block of a file system.
constexpr int64_t threatRemovalEstimateBytes = 4096;

}  // namespace

std::vector<PrivacyTraceItem> CleanWorkspaceViewModel::selectedPrivacyTraces() const {
  const Shared<ProtectionScanReport>& report = protectionReport.get();
  if (!report) {
    return {};
  }
  std::vector<PrivacyTraceItem> selected;
  for (const PrivacyTraceItem& trace : report->privacyTraces) {
    if (selectedPrivacyTraceIDs.get().contains(trace.id)) {
      selected.push_back(trace);
    }
  }
  return selected;
}

int64_t CleanWorkspaceViewModel::selectedPrivacyTraceBytes() const {
  RemovalTally total;  // what clearing them together frees
  for (const PrivacyTraceItem& trace : selectedPrivacyTraces()) {
    total.add(trace.blocks);
  }
  return total.bytes();
}

void CleanWorkspaceViewModel::requestThreatRemoval(const std::vector<std::string>& findingIDs) {
  const Shared<ProtectionScanReport>& report = protectionReport.get();
  if (!report || findingIDs.empty()) {
    return;
  }
  const std::set<std::string> wanted(findingIDs.begin(), findingIDs.end());
  std::vector<const ThreatFinding*> kept;
  int64_t forReview = 0;
  int64_t needsAdministrator = 0;
  for (const ThreatFinding& finding : report->threats) {
    if (!wanted.contains(finding.id)) {
      continue;
    }
    // A flagged line of a crontab or a shell start-up file names the whole
    // file, which holds the user's other jobs and settings: it is edited,
    // never trashed, whatever the guard would allow.
    if (finding.reviewOnly) {
      ++forReview;
    } else if (!finding.canTrashDirectly) {
      ++needsAdministrator;
    } else {
      kept.push_back(&finding);
    }
  }
  if (kept.empty()) {
    if (forReview > 0) {
      showToast(t("Findings in shell start-up files and the crontab are lines to review: open the file and edit "
                  "the line. The file itself is not moved to the Trash.",
                  "Kabuk başlangıç dosyalarındaki ve crontab'daki bulgular incelenecek satırlardır: dosyayı açıp "
                  "satırı düzenleyin. Dosyanın kendisi Çöp Sepetine taşınmaz."),
                false);
    } else if (needsAdministrator > 0) {
      showToast(t("This item lies outside your home folder: removing it needs administrator rights.",
                  "Bu öğe ana klasörünüzün dışında: kaldırmak için yönetici yetkisi gerekir."),
                true);
    }
    return;
  }
  std::vector<std::string> urls;
  for (const ThreatFinding* finding : kept) {
    urls.push_back(finding->url);
  }
  const std::string title =
      kept.size() == 1
          ? kept.front()->title
          : cleanupSummary::text(cleanupSummary::Form::threatFindings, {std::to_string(kept.size())}, language.get());
  requestTrash(urls, saturatingMultiply(threatRemovalEstimateBytes, static_cast<int64_t>(kept.size())), title);
}

void CleanWorkspaceViewModel::scanProtectionAndPrivacy() {
  if (isScanningProtection.get()) {
    return;
  }
  const std::shared_ptr<const ProtectionEngine> engine = services_.engines->makeProtectionEngine(homeDirectory());
  if (!engine) {
    refuseUnavailableOperation("scanProtectionAndPrivacy");
    return;
  }
  isScanningProtection.set(true);
  forgetTrashRequestBeingScreened();
  const TaskHandle run = makeTaskHandle();
  services_.workQueues->startUserInitiated([engine, run, back = wayBack(), language = language.get(),
                                            running = engine->runningBundleIDs(), watch = passRemovals_.start()] {
    Shared<ProtectionScanReport> report;
    std::exception_ptr failure;
    try {
      report = engine->scan(language, running, run.cancellation());
    } catch (...) {
      failure = std::current_exception();
    }
    back.post([report = std::move(report), failure, watch](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishProtectionScan(std::move(report), failure);
      viewModel.takeOutWhatWentDuring(*watch);
    });
  });
}

void CleanWorkspaceViewModel::finishProtectionScan(Shared<ProtectionScanReport> report,
                                                   const std::exception_ptr& failure) {
  if (failure || !report) {
    isScanningProtection.set(false);
    if (failure) {
      showEngineFailure(failure);
    }
    return;
  }
  protectionReport.set(report);
  // Traces of running applications are listed but not chosen: their
  // application would write them again at once.
  std::set<std::string> selection;
  for (const PrivacyTraceItem& trace : report->privacyTraces) {
    if (!trace.isAppRunning) {
      selection.insert(trace.id);
    }
  }
  selectedPrivacyTraceIDs.set(std::move(selection));
  isScanningProtection.set(false);
  // Smart Care's security pillar, the card's score, is this scan's now.
  followResultsInSmartCareReport();
  const std::string score = std::to_string(report->securityScore);
  const std::string threats = std::to_string(report->threats.size());
  const std::string extensions = std::to_string(report->browserExtensions.size());
  showToast(t("Security audit complete — Score " + score + "/100 · " + threats + " finding(s) · " + extensions +
                  " extension(s).",
              "Güvenlik denetimi tamamlandı — Skor " + score + "/100 · " + threats + " bulgu · " + extensions +
                  " eklenti."),
            false);
}

namespace {

// The desktop's settings panel that answers for a privacy anchor, if one
// does (files are guarded by their permissions here: no panel grants them).
std::optional<std::string_view> privacySettingsPanel(std::string_view pane) {
  static constexpr std::pair<std::string_view, std::string_view> panels[] = {
      {"Privacy_Camera", "camera"},
      {"Privacy_Microphone", "microphone"},
      {"Privacy_ScreenCapture", "sharing"},
      {"Privacy_Accessibility", "universal-access"},
  };
  for (const auto& [anchor, panel] : panels) {
    if (anchor == pane) {
      return panel;
    }
  }
  return std::nullopt;
}

}  // namespace

bool CleanWorkspaceViewModel::hasPrivacySettingsPanel(const std::string& pane) const {
  return services_.applicationLauncher && privacySettingsPanel(pane) &&
         services_.applicationLauncher->hasSettingsApplication();
}

void CleanWorkspaceViewModel::openPrivacySettings(const std::string& pane) {
  const auto panel = privacySettingsPanel(pane);
  if (!panel || !services_.applicationLauncher) {
    return;
  }
  if (!services_.applicationLauncher->openSettingsPanel(*panel)) {
    showToast(t("The desktop's privacy settings could not be opened.", "Masaüstünün gizlilik ayarları açılamadı."),
              true);
  }
}

}  // namespace sorvik
