#pragma once
// The result of one protection scan: the posture checks, the threats, the
// browser extensions and the privacy traces, each list in its own order,
// with the security score (kept within 0...100), when and how long, and the
// places the scan could not read. An immutable value: safe to hand from a
// worker to the interface thread.

#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/Protection/BrowserExtensionFinding.h"
#include "SorvikCore/Protection/PrivacyTraceItem.h"
#include "SorvikCore/Protection/SecurityPostureItem.h"
#include "SorvikCore/Protection/ThreatFinding.h"
#include "VornKit/Utilities/Date.h"

#include <cstdint>
#include <vector>

namespace sorvik {

struct ProtectionScanReport {
  // Stores the lists unchanged and clamps the score to 0...100.
  ProtectionScanReport(std::vector<SecurityPostureItem> posture, std::vector<ThreatFinding> threats,
                       std::vector<BrowserExtensionFinding> browserExtensions,
                       std::vector<PrivacyTraceItem> privacyTraces, int64_t securityScore, vorn::Date scannedAt,
                       double durationSeconds, std::vector<UnreadablePlace> unreadablePlaces = {});

  std::vector<SecurityPostureItem> posture;  // empty when the audit was switched off
  std::vector<ThreatFinding> threats;
  std::vector<BrowserExtensionFinding> browserExtensions;
  std::vector<PrivacyTraceItem> privacyTraces;
  int securityScore = 100;
  vorn::Date scannedAt;
  double durationSeconds = 0.001;
  // What the threat, extension and privacy parts could not read (a launch
  // folder, a profile, a trace measured in part...), in path order, each
  // once: their findings may be missing or counted short.
  std::vector<UnreadablePlace> unreadablePlaces;

  // Threats of severity `high`; extensions are not counted.
  int64_t highRiskCount() const;
  int64_t totalPrivacyBytes() const;
};

}  // namespace sorvik
