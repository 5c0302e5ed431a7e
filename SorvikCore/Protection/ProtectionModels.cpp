/*
 * Fills in the protection scan's result values and computes their totals and hashes. Constructors
 * standardise paths, bring numbers into range and build each finding's id from its own fields, so
 * equal input gives equal ids. A privacy trace is created with a plain size and then takes its
 * measured blocks, which replace that size and later feed the report's total.
 */
#include "SorvikCore/Protection/BrowserExtensionFinding.h"
#include "SorvikCore/Protection/PrivacyTraceItem.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/Protection/SecurityPostureItem.h"
#include "SorvikCore/Protection/ThreatFinding.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>

namespace sorvik {

// The id joins category and path, as in "hiddenPayload:/home/user/x", so two findings of one
// category on one path start with the same id. The review flag and the line number and text are
// not set here.
ThreatFinding::ThreatFinding(std::string title, vorn::VornBilingualText detail, std::string_view url,
                             ThreatCategory category, ThreatSeverity severity,
                             std::optional<CodeSignatureStatus> signatureStatus, std::string matchedRule,
                             bool canTrashDirectly)
    : title(std::move(title)),
      detail(std::move(detail)),
      url(vorn::standardizedPath(url)),
      category(category),
      severity(severity),
      signatureStatus(std::move(signatureStatus)),
      matchedRule(std::move(matchedRule)),
      canTrashDirectly(canTrashDirectly) {
  // `this->url` is the standardised member; plain `url` would be the parameter as it was passed
  // in.
  id = std::string(rawValue(category)) + ":" + this->url;
}

// Replaces the size given to the constructor; PrivacyTraceScan passes 0 there and calls this
// straight away. Blocks and size must change together, since the total is figured from the blocks
// and the list is sorted by the size.
void PrivacyTraceItem::setBlocks(PlaceBlocks measured) {
  blocks = std::move(measured);
  // Reads the member, because the parameter has just been moved from. The result can be 0 for a
  // trace that holds data, when its files keep other names elsewhere.
  sizeBytes = RemovalFigure::freedAlone(blocks);
}

// The path is not part of the id: one extension in the same version under the same browser name
// gets the same id wherever it lies.
BrowserExtensionFinding::BrowserExtensionFinding(std::string browserName, std::string extensionName,
                                                 std::string extensionID, std::string version, std::string_view url,
                                                 std::vector<std::string> riskyPermissions, ThreatSeverity severity)
    : browserName(std::move(browserName)),
      extensionName(std::move(extensionName)),
      extensionID(std::move(extensionID)),
      version(std::move(version)),
      url(vorn::standardizedPath(url)),
      riskyPermissions(std::move(riskyPermissions)),
      severity(severity) {
  // `this->` is needed here, as the parameters of the same names were moved from above.
  id = this->browserName + ":" + this->extensionID + ":" + this->version;
}

// A negative size is raised to 0. The blocks stay at their default until setBlocks is called, so a
// trace given only a size does not bring that size into totalPrivacyBytes.
PrivacyTraceItem::PrivacyTraceItem(std::string appName, PrivacyTraceCategory category, std::string_view url,
                                   int64_t sizeBytes, std::string detail, bool isAppRunning)
    : appName(std::move(appName)),
      category(category),
      url(vorn::standardizedPath(url)),
      sizeBytes(std::max<int64_t>(sizeBytes, 0)),
      detail(std::move(detail)),
      isAppRunning(isAppRunning) {
  id = std::string(rawValue(category)) + ":" + this->url;
}

// The score is limited while still 64 bits wide and only then narrowed to int, so a huge value
// cannot wrap: 250 becomes 100 and -15 becomes 0.
ProtectionScanReport::ProtectionScanReport(std::vector<SecurityPostureItem> posture,
                                           std::vector<ThreatFinding> threats,
                                           std::vector<BrowserExtensionFinding> browserExtensions,
                                           std::vector<PrivacyTraceItem> privacyTraces, int64_t securityScore,
                                           vorn::Date scannedAt, double durationSeconds,
                                           std::vector<UnreadablePlace> unreadablePlaces)
    : posture(std::move(posture)),
      threats(std::move(threats)),
      browserExtensions(std::move(browserExtensions)),
      privacyTraces(std::move(privacyTraces)),
      securityScore(static_cast<int>(std::clamp<int64_t>(securityScore, 0, 100))),
      scannedAt(scannedAt),
      durationSeconds(durationSeconds),
      unreadablePlaces(std::move(unreadablePlaces)) {}

int64_t ProtectionScanReport::highRiskCount() const {
  return std::count_if(threats.begin(), threats.end(),
                       [](const ThreatFinding& threat) { return threat.severity == ThreatSeverity::high; });
}

// This is not the sum of the traces' sizes. A 4096-byte file with one name in each of two traces
// frees nothing when either is cleared alone, yet counts 4096 here, once, because both names go.
int64_t ProtectionScanReport::totalPrivacyBytes() const {
  RemovalTally total;  // what clearing every trace together frees
  for (const PrivacyTraceItem& trace : privacyTraces) {
    total.add(trace.blocks);
  }
  return total.bytes();
}

}  // namespace sorvik

// Equal values must hash alike, so a field may be added here only if the type's equality compares
// it too.
size_t std::hash<sorvik::ThreatFinding>::operator()(const sorvik::ThreatFinding& finding) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(finding.id, finding.title, finding.detail, finding.url, static_cast<int>(finding.category),
                 static_cast<int>(finding.severity), finding.signatureStatus, finding.matchedRule,
                 finding.canTrashDirectly, finding.reviewOnly, finding.lineNumber, finding.lineText);
  return hasher.value();
}

size_t std::hash<sorvik::SecurityPostureItem>::operator()(const sorvik::SecurityPostureItem& item) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(item.id, item.title, item.statusText, item.detail, item.symbolName, static_cast<int>(item.state));
  return hasher.value();
}

size_t std::hash<sorvik::BrowserExtensionFinding>::operator()(
    const sorvik::BrowserExtensionFinding& finding) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(finding.id, finding.browserName, finding.extensionName, finding.extensionID, finding.version,
                 finding.url, finding.riskyPermissions, static_cast<int>(finding.severity));
  return hasher.value();
}

// The blocks are left out. That is allowed, since a hash may ignore a field: traces that differ
// only there merely share a hash value.
size_t std::hash<sorvik::PrivacyTraceItem>::operator()(const sorvik::PrivacyTraceItem& item) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(item.id, item.appName, static_cast<int>(item.category), item.url, item.sizeBytes, item.detail,
                 item.isAppRunning);
  return hasher.value();
}
