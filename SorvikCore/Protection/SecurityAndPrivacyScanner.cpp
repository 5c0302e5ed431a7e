/*
 * Runs one protection scan: four parts (system posture, persistence items, browser extensions,
 * privacy traces) work at the same time, and their results are scored and joined into one report.
 * The constructors settle where to look, from a location profile and an optional list of extra
 * launch folders; the scanning methods are const and work from those members. scan gives each part
 * its own copy of the scanner, waits for all four, then merges the unreadable places and computes
 * the score before the findings are moved out. The copies still share the signature check and its
 * cache through pointers.
 */
#include "SorvikCore/Protection/SecurityAndPrivacyScanner.h"

#include "SorvikCore/Protection/ApplicationBuildIdentity.h"
#include "SorvikCore/Protection/BrowserExtensionAudit.h"
#include "SorvikCore/Protection/ExecutableLocation.h"
#include "SorvikCore/Protection/PersistenceScan.h"
#include "SorvikCore/Protection/PrivacyTraceScan.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "SorvikCore/Uninstaller/AppLocationProfile.h"
#include "VornKit/Platform/LoginItemService.h"
#include "VornKit/System/VornToolStop.h"
#include "VornKit/Utilities/PathText.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>

namespace sorvik {

// Delegates to the profile constructor, so the members are set up in one place whichever
// constructor is used. The folder goes through absoluteFolderPath before the profile is built for
// it.
SecurityAndPrivacyScanner::SecurityAndPrivacyScanner(const std::string& homeDirectory,
                                                     std::optional<std::vector<std::string>> additionalPersistenceDirs,
                                                     bool checkSystemPosture)
    : SecurityAndPrivacyScanner(ProtectionLocationProfile::forThisSystem(absoluteFolderPath(homeDirectory)),
                                std::move(additionalPersistenceDirs), checkSystemPosture) {}

// The parameter `profile` is moved from in the initialiser list and hides the member of the same
// name, so the body has to read `this->profile`; the bare name would give the emptied parameter.
SecurityAndPrivacyScanner::SecurityAndPrivacyScanner(ProtectionLocationProfile profile,
                                                     std::optional<std::vector<std::string>> additionalPersistenceDirs,
                                                     bool checkSystemPosture)
    : profile(std::move(profile)),
      checkSystemPosture(checkSystemPosture),
      isExemptFromSignatureCheck(ExecutableLocation::isAdministratorOnly),
      applicationExecutable(vorn::XdgAutostartLoginItem::runningExecutable().string()) {
  homeDirectory = vorn::standardizedPath(this->profile.homeDirectory);
  // A missing list and an empty list differ: nullopt falls back to the profile's system launch
  // folders, while an empty list means that no folder beyond the user's own is scanned.
  this->additionalPersistenceDirs =
      additionalPersistenceDirs ? *std::move(additionalPersistenceDirs) : this->profile.systemLaunchItemFolders;
}

SecurityAndPrivacyScanner SecurityAndPrivacyScanner::forThisSystem(const std::string& homeDirectory,
                                                                   const std::string& systemRoot) {
  // Passing nullopt rather than an empty list is what makes the constructor take the launch
  // folders of the profile built for `systemRoot`.
  return SecurityAndPrivacyScanner(
      ProtectionLocationProfile::forThisSystem(absoluteFolderPath(homeDirectory), systemRoot), std::nullopt, true);
}

// Example: one warning, one disabled protection, one high threat and five high extensions give 100
// - 7 - 18 - 20 - 15 = 40.
int64_t SecurityAndPrivacyScanner::computeSecurityScore(const std::vector<SecurityPostureItem>& posture,
                                                        const std::vector<ThreatFinding>& threats,
                                                        const std::vector<BrowserExtensionFinding>& extensions) {
  int64_t score = 100;
  // Protected and unknown items both cost nothing, so a protection that could not be determined
  // does not lower the score.
  for (const SecurityPostureItem& item : posture) {
    score -= item.state == SecurityPostureState::warning    ? 7
             : item.state == SecurityPostureState::disabled ? 18
                                                            : 0;
  }
  for (const ThreatFinding& threat : threats) {
    switch (threat.severity) {
      case ThreatSeverity::high:
        score -= 20;
        break;
      case ThreatSeverity::medium:
        score -= 8;
        break;
      case ThreatSeverity::low:
        score -= 3;
        break;
      case ThreatSeverity::info:
        score -= 1;
        break;
    }
  }
  const int64_t highExtensions =
      std::count_if(extensions.begin(), extensions.end(),
                    [](const BrowserExtensionFinding& extension) { return extension.severity == ThreatSeverity::high; });
  // Three high extensions cost 12; from the fourth on (4 * 4 = 16) the cap holds the loss at 15,
  // so extensions alone cannot bring the score below 85.
  score -= std::min<int64_t>(4 * highExtensions, 15);
  // The sum may fall below zero, for example to -20 with six high threats, so it is clamped only
  // once, after all deductions.
  return std::clamp<int64_t>(score, 0, 100);
}

// Both branches give the same five item ids in the same order, so callers need not know which
// system was audited. The current time is passed in because the Linux rules judge the age of the
// malware signatures.
std::vector<SecurityPostureItem> SecurityAndPrivacyScanner::auditSecurityPostureParallel() const {
  if (profile.kind == ProtectionProfileKind::macOS) {
    return SecurityPostureAudit::auditWithTools(commandRunner, profile.xprotectInfoPlist);
  }
  return SecurityPostureAudit::itemsFromLinuxFacts(linuxPostureFacts(profile), std::chrono::system_clock::now());
}

std::vector<ThreatFinding> SecurityAndPrivacyScanner::scanPersistenceAndHiddenPayloads(
    std::vector<UnreadablePlace>* unreadable) const {
  PersistenceScan::Sources sources;
  sources.homeDirectory = homeDirectory;
  // The user's launch folders come first and the additional ones are appended, so the scan is
  // handed them in that order.
  sources.launchItemFolders = profile.userLaunchItemFolders;
  sources.launchItemFolders.insert(sources.launchItemFolders.end(), additionalPersistenceDirs.begin(),
                                   additionalPersistenceDirs.end());
  sources.crontabFile = profile.crontabFile;
  sources.crontabThroughTool = profile.crontabThroughTool;
  sources.shellStartupFiles = profile.shellStartupFiles;
  sources.dataFolders = profile.dataFolders;
  // Both pointers are dereferenced here without a test, so a caller that replaces these seams must
  // set them to live objects. The lambdas below hold references to them while the scan runs.
  const CodeSignatureCheck& check = *signatureCheck;
  CodeSignatureCache& cache = *signatureCache;
  // What an item starts decides, never a name alone: the same file as this
  // application's program (its login entry, also through a link), or
  // another build of the application that only the user and the
  // administrator can change (the login entry another build wrote).
  const auto isApplicationItself = [this](const std::string& executable) {
    // The error_code overload keeps a missing or unreadable program from throwing; such an item is
    // then not taken for this file and goes on to the build check. equivalent compares the files
    // themselves and not the path texts, so a link to the program matches too.
    std::error_code error;
    if (!applicationExecutable.empty() && std::filesystem::equivalent(executable, applicationExecutable, error) &&
        !error) {
      return true;
    }
    return ApplicationBuildIdentity::isBuildOfThisApplication(executable, ::geteuid());
  };
  // The scan receives two callbacks: one inspects a program's signature through the shared cache,
  // the other says which programs are excused from that check.
  return PersistenceScan::scan(
      sources,
      [&](const std::string& executable) { return CodeSignatureInspector::inspect(executable, check, cache); },
      [&](const std::string& executable) {
        // The exemption is a replaceable std::function and may be empty; calling it then would
        // throw std::bad_function_call, hence the test first. The location rule is asked before
        // the comparison with the application, which is skipped when the location already excuses
        // the program.
        return (isExemptFromSignatureCheck && isExemptFromSignatureCheck(executable)) ||
               isApplicationItself(executable);
      },
      unreadable);
}

std::vector<BrowserExtensionFinding> SecurityAndPrivacyScanner::scanBrowserExtensions(
    std::vector<UnreadablePlace>* unreadable) const {
  return BrowserExtensionAudit::scan(profile.extensionRoots, unreadable);
}

std::vector<PrivacyTraceItem> SecurityAndPrivacyScanner::scanPrivacyTraces(
    const std::set<std::string>& runningBundleIDs, vorn::VornLanguage language,
    std::vector<UnreadablePlace>* unreadable) const {
  return PrivacyTraceScan::scan(profile.privacyTraceSources, homeDirectory, runningBundleIDs, language, unreadable);
}

ProtectionScanReport SecurityAndPrivacyScanner::scan(vorn::VornLanguage language,
                                                     const std::set<std::string>& runningBundleIDs,
                                                     const vorn::CancellationToken& cancellation) const {
  // The start is taken from the replaceable clock, and the end below must come from the same clock
  // for the difference to mean anything.
  const auto start = clock();
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  // Each part works on its own copy of the scanner, and notes what it could
  // not read in a list of its own.
  std::vector<UnreadablePlace> threatPlaces, extensionPlaces, privacyPlaces;
  // With the posture check off the task still runs but returns an empty list at once, so the steps
  // after it need no special case.
  auto posture = vorn::toolStop::async([copy = *this] {
    return copy.checkSystemPosture ? copy.auditSecurityPostureParallel() : std::vector<SecurityPostureItem>{};
  });
  // The scanner is captured by value but the list by reference. The lists are declared before the
  // futures and must not be read until the matching get() has returned, since the task may still
  // be writing to them.
  auto threats = vorn::toolStop::async([copy = *this, &threatPlaces] {
    return copy.scanPersistenceAndHiddenPayloads(&threatPlaces);
  });
  auto extensions = vorn::toolStop::async([copy = *this, &extensionPlaces] {
    return copy.scanBrowserExtensions(&extensionPlaces);
  });
  auto privacy = vorn::toolStop::async([copy = *this, language, runningBundleIDs, &privacyPlaces] {
    return copy.scanPrivacyTraces(runningBundleIDs, language, &privacyPlaces);
  });
  std::vector<SecurityPostureItem> postureItems = posture.get();
  std::vector<ThreatFinding> threatFindings = threats.get();
  std::vector<BrowserExtensionFinding> extensionFindings = extensions.get();
  std::vector<PrivacyTraceItem> traces = privacy.get();
  // Checked after all four results are in, so a cancelled scan gives no report even when its work
  // is complete.
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  // The three lists may name the same place, so they are joined first and then sorted and merged
  // as a whole; merging each one alone would leave repeats between them.
  std::vector<UnreadablePlace> unreadable = std::move(threatPlaces);
  unreadable.insert(unreadable.end(), extensionPlaces.begin(), extensionPlaces.end());
  unreadable.insert(unreadable.end(), privacyPlaces.begin(), privacyPlaces.end());
  UnreadablePlaceNotes::sortAndMerge(unreadable);
  // The score has to be computed before the return statement, which moves these same lists into
  // the report.
  const int64_t score = computeSecurityScore(postureItems, threatFindings, extensionFindings);
  // The floor of one millisecond keeps the duration above zero even when the clock gives the same
  // instant twice, as a fixed clock would.
  const double seconds = std::max(0.001, std::chrono::duration<double>(clock() - start).count());
  return ProtectionScanReport(std::move(postureItems), std::move(threatFindings), std::move(extensionFindings),
                              std::move(traces), score, std::chrono::system_clock::now(), seconds,
                              std::move(unreadable));
}

}  // namespace sorvik
