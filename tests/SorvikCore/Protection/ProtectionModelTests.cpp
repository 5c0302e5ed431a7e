/*
 * Checks the value types that carry protection results: findings, privacy traces, signature
 * verdicts and the report that gathers them. Two helpers build findings with fixed filler, so a
 * test names only the fields it is about. The tests then read back what the constructors derive,
 * such as a clamped score, a cleaned path or an identifier, and what the free functions say about
 * a severity or state. Nothing here scans a disk; the paths are plain text.
 */
#include "SorvikCore/Protection/ProtectionScanReport.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using vorn::VornLanguage;

// Severity, category and path are the parameters because they drive the counts and identifiers
// tested below; the other arguments are filler.
ThreatFinding threat(ThreatSeverity severity, ThreatCategory category = ThreatCategory::adwareOrPUP,
                     std::string_view url = "/home/user/.config/autostart/a.desktop") {
  return ThreatFinding("title", {"detail", "ayrıntı"}, url, category, severity, std::nullopt, "rule", true);
}

BrowserExtensionFinding extension(ThreatSeverity severity) {
  return BrowserExtensionFinding("Google Chrome", "Name", "abc", "1.0", "/home/user/ext/abc", {}, severity);
}

TEST(ProtectionModelTest, TheReportKeepsItsScoreWithinZeroAndAHundred) {
  struct Case {
    int64_t given;
    int expected;
  };
  // One value above the range, one below and one inside: 140 is cut to 100, -5 is raised to 0, and
  // 37 passes unchanged.
  for (const Case& test : {Case{140, 100}, Case{-5, 0}, Case{37, 37}}) {
    const ProtectionScanReport report({}, {}, {}, {}, test.given, vorn::Date{}, 0.5);
    EXPECT_EQ(report.securityScore, test.expected) << test.given;
  }
}

TEST(ProtectionModelTest, HighRiskCountCountsThreatsButNotExtensions) {
  // The numbers tell the possible mistakes apart: two high threats give 2, while adding the three
  // high extensions would give 5 and counting the medium threat would give 3.
  const ProtectionScanReport report(
      {},
      {threat(ThreatSeverity::high, ThreatCategory::adwareOrPUP, "/a"),
       threat(ThreatSeverity::high, ThreatCategory::adwareOrPUP, "/b"),
       threat(ThreatSeverity::medium, ThreatCategory::adwareOrPUP, "/c")},
      {extension(ThreatSeverity::high), extension(ThreatSeverity::high), extension(ThreatSeverity::high)},
      {PrivacyTraceItem("Bash Shell", PrivacyTraceCategory::shellHistory, "/h/.bash_history", 300, "", false),
       PrivacyTraceItem("Zsh Shell", PrivacyTraceCategory::shellHistory, "/h/.zsh_history", 200, "", false)},
      50, vorn::Date{}, 1.0);
  EXPECT_EQ(report.highRiskCount(), 2);
  // The sum of both traces, 300 + 200.
  EXPECT_EQ(report.totalPrivacyBytes(), 500);
}

TEST(ProtectionModelTest, IdentifiersJoinTheCategoryAndTheStandardisedPath) {
  // The constructor drops the "." step, the doubled slash and the trailing slash, so both findings
  // end up with the same path.
  const ThreatFinding adware = threat(ThreatSeverity::high, ThreatCategory::adwareOrPUP, "/home/u/./x//y/");
  const ThreatFinding persistence = threat(ThreatSeverity::high, ThreatCategory::suspiciousPersistence, "/home/u/x/y");
  EXPECT_EQ(adware.url, "/home/u/x/y");
  EXPECT_EQ(adware.id, "adwareOrPUP:/home/u/x/y");
  EXPECT_EQ(persistence.id, "suspiciousPersistence:/home/u/x/y");
  // With equal paths the category keeps the two findings apart, so one file can be reported under
  // both.
  EXPECT_NE(adware, persistence);

  const BrowserExtensionFinding chrome = extension(ThreatSeverity::low);
  // An extension is identified by browser, extension id and version; its folder is not part of the
  // identifier.
  EXPECT_EQ(chrome.id, "Google Chrome:abc:1.0");

  const PrivacyTraceItem trace("Bash Shell", PrivacyTraceCategory::shellHistory, "/h/.bash_history", -1, "", false);
  // A negative size is stored as zero, so it cannot lower a report's byte total.
  EXPECT_EQ(trace.sizeBytes, 0);
  EXPECT_EQ(trace.id, "shellHistory:/h/.bash_history");
}

TEST(ProtectionModelTest, SignatureSummariesAndTrust) {
  struct Case {
    const char* label;
    CodeSignatureStatus status;
    std::string english;
    std::string turkish;
    bool trusted;
  };
  // An empty authority falls back to the translated general wording, while a given one is shown
  // untranslated in both languages. A broken signature keeps its code, sign included, in the
  // summary.
  const Case cases[] = {
      {"packaged and verified", CodeSignatureStatus::appleSigned("coreutils"), "Verified Package",
       "Doğrulanmış Paket", true},
      {"developer, no authority", CodeSignatureStatus::developerSigned("", "TEAM", std::nullopt),
       "Developer Signed", "Geliştirici İmzalı", true},
      {"developer with authority", CodeSignatureStatus::developerSigned("Example Ltd (X1)", std::nullopt, "a.b"),
       "Example Ltd (X1)", "Example Ltd (X1)", true},
      {"packaged, no checksum", CodeSignatureStatus::adHocSigned("bash"), "Packaged, No Checksum",
       "Paketli, Sağlama Kaydı Yok", false},
      {"unowned", CodeSignatureStatus::unsigned_(), "Not From a Package", "Paket Dışı Dosya", false},
      {"negative code", CodeSignatureStatus::brokenSignature(-67061), "Modified Binary (-67061)",
       "Değiştirilmiş Dosya (-67061)", false},
      {"missing", CodeSignatureStatus::missingBinary(), "Target Binary Missing", "Hedef Dosya Bulunamadı", false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(test.status.summary(VornLanguage::en), test.english) << test.label;
    EXPECT_EQ(test.status.summary(VornLanguage::tr), test.turkish) << test.label;
    EXPECT_EQ(test.status.isTrusted(), test.trusted) << test.label;
  }
}

TEST(ProtectionModelTest, SignatureEqualityComparesEveryPayload) {
  EXPECT_EQ(CodeSignatureStatus::adHocSigned(std::nullopt), CodeSignatureStatus::adHocSigned(std::nullopt));
  // An absent package name and an empty one are different values, so the optional must not be
  // flattened to a string.
  EXPECT_NE(CodeSignatureStatus::adHocSigned(std::nullopt), CodeSignatureStatus::adHocSigned(""));
  EXPECT_NE(CodeSignatureStatus::developerSigned("A", "T", std::nullopt),
            CodeSignatureStatus::developerSigned("A", std::nullopt, std::nullopt));
  EXPECT_NE(CodeSignatureStatus::brokenSignature(1), CodeSignatureStatus::brokenSignature(2));
  EXPECT_NE(CodeSignatureStatus::unsigned_(), CodeSignatureStatus::missingBinary());
  const std::hash<CodeSignatureStatus> hash;
  // Equal values must hash alike, or unordered containers would fail to find them.
  EXPECT_EQ(hash(CodeSignatureStatus::appleSigned("x")), hash(CodeSignatureStatus::appleSigned("x")));
}

TEST(ProtectionModelTest, SeveritiesOrderMostSevereFirst) {
  EXPECT_TRUE(isMoreSevere(ThreatSeverity::high, ThreatSeverity::medium));
  EXPECT_TRUE(isMoreSevere(ThreatSeverity::low, ThreatSeverity::info));
  EXPECT_FALSE(isMoreSevere(ThreatSeverity::info, ThreatSeverity::low));
  // Equal severities must compare false, as a sort needs a strict ordering.
  EXPECT_FALSE(isMoreSevere(ThreatSeverity::medium, ThreatSeverity::medium));
  EXPECT_EQ(displayName(ThreatSeverity::info, VornLanguage::tr), "İnceleme");
  EXPECT_EQ(accentHex(ThreatSeverity::high), 0xFB7185u);
  // The underscore only avoids the C++ keyword and must not leak into the raw value.
  EXPECT_EQ(rawValue(SecurityPostureState::protected_), "protected");
}

}  // namespace
}  // namespace sorvik
