/*
 * Turns a launch item, or the name of an entry in a data folder, into at most one finding. An
 * item's lowered names and command are searched for the known indicators, then the command for the
 * suspicious patterns, and only then is the caller asked for a verdict on the executable. The
 * first hit ends the search, so the order of the rules is part of the result. A hit on one line of
 * a larger file is afterwards marked for review only. Findings keep the rule's English name, which
 * a separate table translates for display.
 */
#include "SorvikCore/Protection/PersistenceRules.h"

#include "VornKit/Localization/VornBilingualText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/System/SecretRedaction.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace sorvik::PersistenceRules {
namespace {

using vorn::VornLanguage;
using vorn::vornText;
using Text = vorn::VornBilingualText;

// Expects lowered text, because the search is case-sensitive and the table is in lower case. Table
// order decides, not position in the text: "com.zeobit.mackeeper" yields the "mackeeper" row,
// which stands before "zeobit". The pointer leads into a static table and stays valid after the
// call.
const ThreatIndicator* firstIndicatorIn(std::string_view haystack) {
  for (const ThreatIndicator& indicator : knownThreatIndicators()) {
    if (haystack.find(indicator.substring) != std::string_view::npos) {
      return &indicator;
    }
  }
  return nullptr;
}

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  for (const std::string_view prefix : prefixes) {
    if (text.starts_with(prefix)) {
      return true;
    }
  }
  return false;
}

}  // namespace

const std::vector<ThreatIndicator>& knownThreatIndicators() {
  static const std::vector<ThreatIndicator> table{
      {"mackeeper", "MacKeeper PUP", ThreatSeverity::high},
      {"zeobit", "MacKeeper / Zeobit", ThreatSeverity::high},
      {"genieo", "Genieo Adware", ThreatSeverity::high},
      {"installmac", "InstallMac / Genieo", ThreatSeverity::high},
      {"conduit", "Conduit Browser Hijacker", ThreatSeverity::high},
      {"searchmarquis", "SearchMarquis Hijacker", ThreatSeverity::high},
      {"searchbaron", "SearchBaron Hijacker", ThreatSeverity::high},
      {"bundlore", "OSX/Bundlore Adware", ThreatSeverity::high},
      {"shlayer", "OSX/Shlayer Trojan", ThreatSeverity::high},
      {"pirrit", "OSX/Pirrit Adware", ThreatSeverity::high},
      {"crossrider", "CrossRider Adware", ThreatSeverity::high},
      {"vsearch", "OSX/VSearch Adware", ThreatSeverity::high},
      {"spigot", "Spigot Adware", ThreatSeverity::high},
      {"adload", "OSX/AdLoad Persistent Adware", ThreatSeverity::high},
      {"advancedmaccleaner", "Advanced Mac Cleaner PUP", ThreatSeverity::high},
      {"macautoprotect", "MacAutoProtect Scareware", ThreatSeverity::high},
      {"operator.mac", "OperatorMac Adware", ThreatSeverity::high},
      {"xmrig", "XMRig Cryptominer", ThreatSeverity::high},
      {"minergate", "MinerGate Cryptominer", ThreatSeverity::high},
      {"chilltab", "ChillTab Browser Hijacker", ThreatSeverity::high},
      {"weknow.ac", "WeKnow Browser Hijacker", ThreatSeverity::high},
      {"anysearch", "AnySearch Hijacker", ThreatSeverity::high},
  };
  return table;
}

// The world-writable places of this system (/var/tmp, /dev/shm) follow the
// shared folders of the original table.
const std::vector<CommandPattern>& suspiciousLaunchArgPatterns() {
  // Matched against the lowered command line, hence "/users/shared/." in lower case. The space
  // after "curl" and "wget" is part of the pattern: "curl https:" matches, "libcurl.so" does not.
  static const std::vector<CommandPattern> table{
      {"curl ", "Remote shell payload download (curl)"},
      {"wget ", "Remote shell payload download (wget)"},
      {"base64 -d", "Obfuscated Base64 launch command"},
      {"base64 --decode", "Obfuscated Base64 launch command"},
      {"/tmp/.", "Hidden executable launched from /tmp"},
      {"/users/shared/.", "Hidden executable launched from /Users/Shared"},
      {"eval $(", "Dynamic shell eval persistence"},
      {"/var/tmp/.", "Hidden executable launched from /var/tmp"},
      {"/dev/shm/.", "Hidden executable launched from /dev/shm"},
  };
  return table;
}

// The English name is the key, compared exactly. A rule renamed in the pattern table or in the
// findings below must be renamed here too, or Turkish readers get the English text. The two Base64
// patterns share one name and so one row.
std::string ruleDisplayName(std::string_view matchedRule, VornLanguage language) {
  struct Name {
    std::string_view english;
    std::string_view turkish;
  };
  static constexpr Name names[] = {
      {"Remote shell payload download (curl)", "Uzaktan kabuk yükü indirme (curl)"},
      {"Remote shell payload download (wget)", "Uzaktan kabuk yükü indirme (wget)"},
      {"Obfuscated Base64 launch command", "Gizlenmiş Base64 başlatma komutu"},
      {"Hidden executable launched from /tmp", "/tmp içinden başlatılan gizli dosya"},
      {"Hidden executable launched from /Users/Shared", "/Users/Shared içinden başlatılan gizli dosya"},
      {"Dynamic shell eval persistence", "Dinamik kabuk eval kalıcılığı"},
      {"Hidden executable launched from /var/tmp", "/var/tmp içinden başlatılan gizli dosya"},
      {"Hidden executable launched from /dev/shm", "/dev/shm içinden başlatılan gizli dosya"},
      {"Modified Package Binary", "Değiştirilmiş paket ikilisi"},
      {"Orphaned Startup Item", "Yetim başlangıç öğesi"},
      {"Unpackaged Launch Binary", "Paketsiz başlangıç ikilisi"},
  };
  for (const Name& name : names) {
    if (name.english == matchedRule) {
      return vornText(name.english, name.turkish, language);
    }
  }
  // Reached by family names such as "Genieo Adware", which have no row and are shown unchanged.
  return std::string(matchedRule);
}

namespace {

// Goes from the cheap text rules to the verdict, so `inspect` is called at most once and only when
// no text rule has fired. An item that would meet several rules is reported under the first alone.
std::optional<ThreatFinding> firstRuleThatFires(const LaunchItem& item, const SignatureInspection& inspect,
                                                const SignatureExemption& isExempt) {
  const std::string loweredCommand = vorn::unicode::lowercased(item.commandLine);
  // The spaces keep a match from forming across two fields: a file name ending in "gen" and a
  // label starting with "ieo" do not add up to "genieo". No indicator contains a space itself.
  const std::string haystack = vorn::unicode::lowercased(item.fileName) + " " +
                               vorn::unicode::lowercased(item.label) + " " + loweredCommand;

  if (const ThreatIndicator* indicator = firstIndicatorIn(haystack)) {
    const std::string family(indicator->family);
    return ThreatFinding(item.label,
                         Text("Matched known " + family + " persistence signature at " + item.fileName + ".",
                                  item.fileName + " içinde bilinen " + family + " kalıcılık imzası eşleşti."),
                         item.path, ThreatCategory::adwareOrPUP, indicator->severity, std::nullopt, family,
                         item.userScope);
  }

  const bool shellLine = item.kind == LaunchItemKind::shellStartupLine;
  for (const CommandPattern& pattern : suspiciousLaunchArgPatterns()) {
    // Only this pattern is passed over; the others still apply to the line. `eval $(curl -s host)`
    // in a shell start-up file is therefore reported, through "curl ".
    if (shellLine && pattern.substring == "eval $(") {
      continue;
    }
    if (loweredCommand.find(pattern.substring) == std::string::npos) {
      continue;
    }
    // Taken from the original command, not the lowered one, so the user sees their own spelling.
    // Redaction comes first because a cut could leave part of a secret that is no longer
    // recognised as one. The cut falls between graphemes, so no character is split.
    const std::string shown(
        vorn::unicode::graphemePrefix(vorn::secretRedaction::redact(item.commandLine), shownCommandCharacters));
    return ThreatFinding(item.label,
                         Text("Startup item invokes suspicious command: " + shown,
                                  "Başlangıç öğesi şüpheli komut çalıştırıyor: " + shown),
                         item.path, ThreatCategory::suspiciousPersistence, ThreatSeverity::high, std::nullopt,
                         std::string(pattern.ruleName), item.userScope);
  }

  // An exemption spares the executable the verdict only; the indicator and command rules above
  // have already been applied to it.
  if (shellLine || item.executable.empty() || isExempt(item.executable)) {
    return std::nullopt;
  }
  const CodeSignatureStatus verdict = inspect(item.executable);
  switch (verdict.kind()) {
    case CodeSignatureStatus::Kind::brokenSignature:
      return ThreatFinding(item.label,
                           Text("Persistence binary differs from its package's recorded checksum: " +
                                        item.executable,
                                    "Başlangıç ikili dosyası paketindeki kayıtlı sağlamayla uyuşmuyor: " +
                                        item.executable),
                           item.path, ThreatCategory::brokenOrUnsignedBinary, ThreatSeverity::high, verdict,
                           "Modified Package Binary", item.userScope);
    // The lowest-key outcome: a leftover entry whose target is gone is reported as `info`, and as
    // suspicious persistence rather than as a bad binary.
    case CodeSignatureStatus::Kind::missingBinary:
      return ThreatFinding(item.label,
                           Text("Orphaned startup item points to missing executable: " + item.executable,
                                    "Yetim kalmış başlangıç öğesi artık olmayan bir dosyayı işaret ediyor: " +
                                        item.executable),
                           item.path, ThreatCategory::suspiciousPersistence, ThreatSeverity::info, verdict,
                           "Orphaned Startup Item", item.userScope);
    case CodeSignatureStatus::Kind::unsigned_: {
      // A dot right after any slash counts as hidden, so "/home/u/.local/bin/tool" is high while
      // "/opt/tool/run" is low. The prefixes end in a slash so that "/tmpfiles/run" does not pass
      // for "/tmp/". They are compared with the path as written, case included.
      const bool hiddenOrShared =
          item.executable.find("/.") != std::string::npos ||
          startsWithAny(item.executable, {"/tmp/", "/Users/Shared/", "/var/tmp/", "/dev/shm/"});
      const std::string name(vorn::lastPathComponent(item.executable));
      return ThreatFinding(item.label,
                           Text("Background executable from no installed package (" + name +
                                        "). Verify you recognize this software.",
                                    "Kurulu hiçbir pakete ait olmayan arka plan dosyası (" + name +
                                        "). Bu yazılımı tanıdığınızdan emin olun."),
                           item.path, ThreatCategory::brokenOrUnsignedBinary,
                           hiddenOrShared ? ThreatSeverity::high : ThreatSeverity::low, verdict,
                           "Unpackaged Launch Binary", item.userScope);
    }
    // A package vouches for these, or at least owns the file without a sum to compare, so there is
    // nothing to report. With every kind listed and no default, a compiler can warn when a new
    // kind is added.
    case CodeSignatureStatus::Kind::appleSigned:
    case CodeSignatureStatus::Kind::developerSigned:
    case CodeSignatureStatus::Kind::adHocSigned:
      break;
  }
  return std::nullopt;
}

// A crontab or a shell start-up file holds the user's other jobs and
// settings too: moving it to the Trash would take all of them, and the
// protected-path guard has no reason to refuse a plain file in the home.
// The finding therefore points at the line and is never trashable.
void markForReview(ThreatFinding& finding, const LaunchItem& item) {
  const std::string number = std::to_string(item.lineNumber);
  finding.reviewOnly = true;
  finding.canTrashDirectly = false;
  finding.lineNumber = item.lineNumber;
  // Redacted separately, since this is the whole line and not the shortened command already placed
  // in the detail.
  finding.lineText = vorn::secretRedaction::redact(item.lineText);
  const bool crontab = item.kind == LaunchItemKind::crontabLine;
  const std::string english = crontab ? "your crontab" : item.fileName;
  const std::string turkish = crontab ? "crontab dosyanızın" : item.fileName + " dosyasının";
  finding.detail += Text(" (line " + number + " of " + english +
                                 ": review and edit it there; the file itself is not moved to the Trash.)",
                             " (" + turkish + " " + number +
                                 ". satırı: orada inceleyip düzenleyin; dosyanın kendisi Çöp Sepetine taşınmaz.)");
}

}  // namespace

std::optional<ThreatFinding> evaluate(const LaunchItem& item, const SignatureInspection& inspect,
                                      const SignatureExemption& isExempt) {
  std::optional<ThreatFinding> finding = firstRuleThatFires(item, inspect, isExempt);
  // Done here, after the rules, so that whichever of them fired, a finding about a single line
  // cannot leave with its file offered for the Trash.
  if (finding && item.isLineOfLargerFile()) {
    markForReview(*finding, item);
  }
  return finding;
}

// Looks at the entry's own name, not its path, so an indicator in a parent folder's name does not
// flag everything inside. There is no verdict to attach, and the closing `true` marks the finding
// as user scope, where launch items pass their own.
std::optional<ThreatFinding> evaluateFolderEntry(const std::string& entryName, const std::string& entryPath,
                                                 const std::string& folderName) {
  const ThreatIndicator* indicator = firstIndicatorIn(vorn::unicode::lowercased(entryName));
  if (indicator == nullptr) {
    return std::nullopt;
  }
  const std::string family(indicator->family);
  return ThreatFinding(entryName,
                       Text("Directory matches known " + family + " indicator in " + folderName + ".",
                                folderName + " içindeki klasör bilinen " + family + " göstergesiyle eşleşiyor."),
                       entryPath, ThreatCategory::adwareOrPUP, indicator->severity, std::nullopt, family, true);
}

}  // namespace sorvik::PersistenceRules
