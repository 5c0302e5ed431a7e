/*
 * Turns the protection panel's state into what it shows: labels in English or Turkish, symbol
 * names, and the small decisions on which card, colour, button or badge applies. The functions
 * keep nothing between calls and the texts take the language as an argument, so the caller has to
 * ask again after a language change. Where a text may be absent, an empty optional says so and the
 * caller picks the substitute. clearRequest leads from display to action: it packs the selected
 * traces into a request but moves nothing itself.
 */
#include "SorvikApp/Views/Protection/ProtectionPresenter.h"

#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "VornKit/Localization/VornNumberText.h"

#include <algorithm>

namespace sorvik::ProtectionPresenter {

using vorn::vornText;

// Only the extensions label uses the count, as in "Extensions (12)"; for the other modes callers
// may pass any number.
std::string modeButton(ProtectionSubMode mode, size_t extensionCount, vorn::VornLanguage language) {
  switch (mode) {
    case ProtectionSubMode::threatsAndPosture:
      return vornText("Threat Radar & Posture", "Tehdit Radarı & Güvenlik", language);
    case ProtectionSubMode::browserExtensions:
      return vornText("Extensions", "Eklentiler", language) + " (" + vorn::vornGroupedCount(static_cast<int64_t>(extensionCount), language) + ")";
    case ProtectionSubMode::privacyTraces:
      return vornText("Privacy Traces", "Gizlilik İzleri", language);
  }
  // Reached only by a value that none of the cases names; the label is then empty.
  return {};
}

std::string_view modeSymbol(ProtectionSubMode mode) {
  switch (mode) {
    case ProtectionSubMode::threatsAndPosture:
      return "shield.lefthalf.filled.badge.checkmark";
    case ProtectionSubMode::browserExtensions:
      return "puzzlepiece.extension.fill";
    case ProtectionSubMode::privacyTraces:
      return "hand.raised.fill";
  }
  return {};
}

// The score is printed as given, without limiting it to 0 to 100; 87 gives "Security Score:
// 87/100".
std::string scoreLabel(int score, vorn::VornLanguage language) {
  return vornText("Security Score", "Güvenlik Skoru", language) + ": " + vorn::vornGroupedCount(static_cast<int64_t>(score), language) + "/100";
}

// The limit itself counts as good: 79 is a warning, 80 a success.
ScoreBand scoreBand(int score) { return score < 80 ? ScoreBand::warning : ScoreBand::success; }

std::string scanButton(vorn::VornLanguage language) {
  return vornText("Run Security Scan", "Güvenlik Taraması", language);
}

// The system audited here is this desktop, not another one: the texts
// name what the audit really checks.
std::string scanningText(vorn::VornLanguage language) {
  return vornText("Auditing System Security Posture, Persistence Signatures & Extensions…",
                  "Sistem Güvenlik Durumu, Kalıcılık İmzaları ve Eklentiler Denetleniyor…", language);
}

std::string emptyTitle(vorn::VornLanguage language) {
  return vornText("100% Offline Linux Protection & Privacy Radar", "%100 Çevrimdışı Linux Güvenlik & Gizlilik Radarı",
                  language);
}

std::string emptyDescription(vorn::VornLanguage language) {
  return vornText(
      "Verifies Secure Boot, AppArmor/SELinux, disk encryption, the firewall & ClamAV, checks autostart entries, user "
      "services, the crontab & shell start-up files against the installed packages, audits risky browser extensions, "
      "and cleans privacy traces.",
      "Güvenli Önyükleme, AppArmor/SELinux, disk şifreleme, güvenlik duvarı ve ClamAV durumunu denetler; otomatik "
      "başlatma girdilerini, kullanıcı servislerini, crontab ve kabuk başlangıç dosyalarını kurulu paketlerle "
      "karşılaştırır, riskli tarayıcı eklentilerini ve gizlilik izlerini tarar.",
      language);
}

std::string emptyButton(vorn::VornLanguage language) {
  return vornText("Start Security & Privacy Audit", "Güvenlik & Gizlilik Taramasını Başlat", language);
}

// The order of the tests is the rule. A running scan hides an older report, and without a report
// the empty card appears whatever the mode; the mode counts only once a report is there and no
// scan runs.
Content content(bool isScanning, bool hasReport, ProtectionSubMode mode) {
  if (isScanning) {
    return Content::scanning;
  }
  if (!hasReport) {
    return Content::empty;
  }
  switch (mode) {
    case ProtectionSubMode::threatsAndPosture:
      return Content::threatsAndPosture;
    case ProtectionSubMode::browserExtensions:
      return Content::browserExtensions;
    case ProtectionSubMode::privacyTraces:
      return Content::privacyTraces;
  }
  return Content::empty;
}

std::string postureTitle(vorn::VornLanguage language) {
  return vornText("System Defense Posture", "Sistem Güvenlik Kalkanı Durumu", language);
}

std::string threatsTitle(vorn::VornLanguage language) {
  return vornText("Persistence, Package Integrity & Adware Radar", "Kalıcılık, Paket Bütünlüğü ve Adware Radarı",
                  language);
}

std::string threatCount(size_t count, vorn::VornLanguage language) {
  return vorn::vornGroupedCount(static_cast<int64_t>(count), language) + " " + vornText("finding(s)", "bulgu", language);
}

std::string noThreatsHeadline(vorn::VornLanguage language) {
  return vornText("All Clear — No Adware or Suspicious Autostart Items Detected",
                  "Her Şey Temiz — Zararlı veya Şüpheli Başlangıç Öğesi Bulunmadı", language);
}

std::string noThreatsExplanation(vorn::VornLanguage language) {
  return vornText("Every inspected persistence item passed offline signature & heuristic checks.",
                  "İncelenen tüm başlangıç öğeleri çevrimdışı imza ve davranış kontrollerinden geçti.", language);
}

std::string removeButton(vorn::VornLanguage language) { return vornText("Remove", "Kaldır", language); }
std::string revealName(vorn::VornLanguage language) {
  return vornText("Show in File Manager", "Dosya Yöneticisinde Göster", language);
}

// Review-only wins: a finding that could go to the Trash but is marked for review gets the badge
// of reviewBadge and no button. One that is neither gets neither.
bool offersRemoval(const ThreatFinding& finding) { return finding.canTrashDirectly && !finding.reviewOnly; }

std::optional<std::string> reviewBadge(const ThreatFinding& finding, vorn::VornLanguage language) {
  if (!finding.reviewOnly) {
    return std::nullopt;
  }
  return vornText("Review only", "Yalnızca inceleme", language);
}

// Solves n * 185 + (n - 1) * 10 <= width for n, the 10 being the gap between tiles; adding one gap
// to the width makes each column cost 195. So 379 pixels give 389 / 195 = 1 column and 380 give
// 390 / 195 = 2. Widths below 185, zero included, still give one.
int postureColumns(int width) { return std::max(1, (width + 10) / (185 + 10)); }

// The browser names are plain text in both languages, so a change to the list has to be made
// twice.
std::string extensionsTitle(vorn::VornLanguage language) {
  return vornText("Browser Extension Permission Risk Audit (Chrome, Brave, Chromium, Edge, Vivaldi, Firefox)",
                  "Tarayıcı Eklentisi İzin Risk Denetimi (Chrome, Brave, Chromium, Edge, Vivaldi, Firefox)", language);
}

std::string noExtensions(vorn::VornLanguage language) {
  return vornText("No browser extensions detected.", "Tarayıcı eklentisi bulunamadı.", language);
}

std::string versionLabel(const BrowserExtensionFinding& extension) { return "v" + extension.version; }

// An empty optional means no risky permission, and the extension list then shows
// noRiskyPermissions instead. Otherwise the names are joined in report order and left
// untranslated, as in "Elevated permissions: cookies, debugger".
std::optional<std::string> permissionsLine(const BrowserExtensionFinding& extension, vorn::VornLanguage language) {
  if (extension.riskyPermissions.empty()) {
    return std::nullopt;
  }
  std::string line = vornText("Elevated permissions", "Yüksek izinler", language) + ": ";
  for (size_t index = 0; index < extension.riskyPermissions.size(); ++index) {
    line += (index == 0 ? "" : ", ") + extension.riskyPermissions[index];
  }
  return line;
}

std::string noRiskyPermissions(vorn::VornLanguage language) {
  return vornText("No elevated host/cookie/debugger permissions requested.",
                  "Yüksek riskli çerez/hata ayıklayıcı/tüm site izni istemiyor.", language);
}

// Only the labels depend on the language. Order, symbols and the third values stay the same, so a
// chip can be relabelled by its position.
std::vector<PrivacyChip> privacyChips(vorn::VornLanguage language) {
  return {
      {vornText("File Access", "Dosya Erişimi", language), "externaldrive.badge.checkmark",
       "Privacy_AllFiles"},
      {vornText("Camera", "Kamera", language), "camera.fill", "Privacy_Camera"},
      {vornText("Microphone", "Mikrofon", language), "mic.fill", "Privacy_Microphone"},
      {vornText("Screen Recording", "Ekran Kaydı", language), "record.circle", "Privacy_ScreenCapture"},
      {vornText("Accessibility", "Erişilebilirlik", language), "accessibility", "Privacy_Accessibility"},
  };
}

std::string privacyCaption(vorn::VornLanguage language) {
  return vornText("Desktop Privacy Settings:", "Masaüstü Gizlilik Ayarları:", language);
}

// The size is the caller's total and is shown even when it is zero.
std::string clearButton(int64_t selectedBytes, vorn::VornLanguage language) {
  return vornText("Clear Selected", "İzleri Temizle", language) + " (" +
         vorn::VornByteFormatter::format(selectedBytes, language) + ")";
}

// Stays off while a move to the Trash is running, so a second one cannot be started from this
// button meanwhile.
bool clearEnabled(bool hasSelection, bool isTrashing) { return hasSelection && !isTrashing; }

std::string traceTitle(const PrivacyTraceItem& trace, vorn::VornLanguage language) {
  return trace.appName + " · " + displayName(trace.category, language);
}

std::string runningBadge(vorn::VornLanguage language) { return vornText("Running", "Açık", language); }

std::string noTraces(vorn::VornLanguage language) {
  return vornText("No cleanable browser or history privacy traces found.",
                  "Temizlenecek tarayıcı veya geçmiş izi bulunamadı.", language);
}

// Takes the paths in the order of the selection and keeps duplicates, so the count in the title is
// that of traces, not of different paths. selectedBytes is not checked against the items, so the
// caller must total the same selection. An empty selection gives a request without paths and the
// count "0"; clearEnabled is what keeps the button off in that case.
TraceRequest clearRequest(const std::vector<PrivacyTraceItem>& selectedTraces, int64_t selectedBytes,
                          vorn::VornLanguage language) {
  TraceRequest request;
  for (const PrivacyTraceItem& trace : selectedTraces) {
    request.urls.push_back(trace.url);
  }
  request.estimatedBytes = selectedBytes;
  const std::string count = std::to_string(selectedTraces.size());
  request.title = cleanupSummary::text(cleanupSummary::Form::privacyTraces, {count}, language);
  return request;
}

}  // namespace sorvik::ProtectionPresenter
