#pragma once
// The protection engine: one scan audits the system from four independent
// angles at the same time (the posture of its built-in protections,
// persistence items and adware indicators, browser extensions, privacy
// traces) and condenses them into one report with a security score from 0
// to 100. It only reads: removing a finding is the caller's business,
// through the guarded Trash road. A plain value holding its configuration
// and its seams; a scanner is made per run. The four parts share nothing
// but the code-signature cache, which is thread-safe.

#include "SorvikCore/Protection/CodeSignatureCheck.h"
#include "SorvikCore/Protection/CodeSignatureInspector.h"
#include "SorvikCore/Protection/LinuxPostureProbe.h"
#include "SorvikCore/Protection/PersistenceRules.h"
#include "SorvikCore/Protection/ProtectionLocationProfile.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/Protection/SecurityPostureAudit.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

struct SecurityAndPrivacyScanner {
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // The running system's profile (Linux here) for `homeDirectory`. Without
  // `additionalPersistenceDirs` the profile's system launch folders are
  // scanned after the user's own; a given list, also an empty one, is used
  // as it is. With `checkSystemPosture` false no posture probe or tool runs
  // and the report's posture list is empty.
  explicit SecurityAndPrivacyScanner(const std::string& homeDirectory,
                                     std::optional<std::vector<std::string>> additionalPersistenceDirs = std::nullopt,
                                     bool checkSystemPosture = true);
  explicit SecurityAndPrivacyScanner(ProtectionLocationProfile profile,
                                     std::optional<std::vector<std::string>> additionalPersistenceDirs = std::nullopt,
                                     bool checkSystemPosture = true);

  // The scanner the protection tab and the smart-care run both run, made in
  // this one place so that both look at the same places and give one
  // verdict: the profile of this system for `homeDirectory` (the system's
  // own places below `systemRoot`: "/", a fixture tree in tests), the
  // system's launch folders scanned after the user's own, the posture audit
  // on.
  static SecurityAndPrivacyScanner forThisSystem(const std::string& homeDirectory,
                                                 const std::string& systemRoot = "/");

  // `runningBundleIDs` are lower-cased identifiers of the running
  // applications. Throws vorn::CancellationError when `cancellation` is set
  // before anything starts, or by the time the four parts have finished
  // (work under way is not interrupted); nothing else.
  ProtectionScanReport scan(vorn::VornLanguage language, const std::set<std::string>& runningBundleIDs,
                            const vorn::CancellationToken& cancellation = {}) const;

  // 100, less 7 per posture warning and 18 per disabled protection, less
  // 20, 8, 3 or 1 per high, medium, low or review threat, less 4 per
  // high-severity extension (at most 15), kept within 0...100. Privacy
  // traces never count.
  static int64_t computeSecurityScore(const std::vector<SecurityPostureItem>& posture,
                                      const std::vector<ThreatFinding>& threats,
                                      const std::vector<BrowserExtensionFinding>& extensions);

  // The four parts, each usable alone.
  // Posture items and findings carry their texts in English and Turkish.
  // The three that look through folders add the places they could not read
  // to `unreadable` when it is given.
  std::vector<SecurityPostureItem> auditSecurityPostureParallel() const;
  std::vector<ThreatFinding> scanPersistenceAndHiddenPayloads(std::vector<UnreadablePlace>* unreadable = nullptr) const;
  std::vector<BrowserExtensionFinding> scanBrowserExtensions(std::vector<UnreadablePlace>* unreadable = nullptr) const;
  std::vector<PrivacyTraceItem> scanPrivacyTraces(const std::set<std::string>& runningBundleIDs,
                                                  vorn::VornLanguage language,
                                                  std::vector<UnreadablePlace>* unreadable = nullptr) const;

  ProtectionLocationProfile profile;
  std::string homeDirectory;  // standardised
  std::vector<std::string> additionalPersistenceDirs;
  bool checkSystemPosture = true;

  // Seams: the posture tools of the original system, the Linux posture
  // facts, the signature check with its cache (both must outlive the
  // scanner), the location exemption and the clock.
  SecurityPostureAudit::CommandRunner commandRunner = [](const std::string& tool,
                                                         const std::vector<std::string>& arguments) {
    return SecurityPostureAudit::runQuietCommand(tool, arguments);
  };
  std::function<LinuxPostureFacts(const ProtectionLocationProfile&)> linuxPostureFacts =
      [](const ProtectionLocationProfile& profile) {
        return LinuxPostureProbe::readThisSystem(profile.systemRoot, profile.homeDirectory);
      };
  const CodeSignatureCheck* signatureCheck = &CodeSignatureInspector::systemCheck();
  CodeSignatureCache* signatureCache = &CodeSignatureInspector::sharedCache();
  PersistenceRules::SignatureExemption isExemptFromSignatureCheck;
  // The program of the application running the scan (by default this
  // process's, the one its login entry is written to start). A launch item
  // whose program is that very file, or another build of the application
  // (ApplicationBuildIdentity), is the application's own and is left out of
  // the signature check; an item that only bears its name is judged like
  // any other.
  std::string applicationExecutable;
  Clock clock = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace sorvik
