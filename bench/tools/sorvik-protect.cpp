// sorvik-protect [--no-posture] [--lang en|tr] [HOME]: the protection scan
// as a read-only command-line tool (see the description below).

#include "SorvikCore/Protection/SecurityAndPrivacyScanner.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "ToolArguments.h"

#include <cstdio>
#include <string>

namespace {

using sorvik::tools::ToolValue;

// Runs the application's scanner once over a home folder and writes the report as lines of
// key=value text. The options are settled first, since the posture switch has to be set on the
// scanner before the scan and the same language serves both the scan and the printed posture
// texts. The report is then printed section by section, with the totals last on standard output
// and the unreadable places after them on standard error.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-protect",
    .usage = "[--no-posture] [--lang en|tr] [HOME]",
    .description =
        "Runs the whole protection scan of HOME (the caller's home by default) with the Linux profile and\n"
        "the running applications, and prints the five posture items (\"posture id=… state=… status=…\n"
        "title=…\"), one line per finding, threats first, then browser extensions (\"severity=… kind=…\n"
        "title=…\"), one line per privacy trace (\"trace category=… bytes=… path=…\"), and a last line\n"
        "\"findings=… score=… seconds=…\". Places the scan could not read are named on standard error. It\n"
        "only reads: nothing is ever deleted. Exits 1 when HOME cannot be listed or a place could not be\n"
        "read, 2 on a usage error.\n",
    .options = {{"--no-posture"}, {"--lang", ToolValue::choice, {"en", "tr"}}},
    .maximumOperands = 1,
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const bool posture = !arguments.has("--no-posture");
  // Text other than "tr" selects English, so a language added to the option's choices needs its
  // own case here as well.
  const vorn::VornLanguage language =
      arguments.text("--lang", "en") == "tr" ? vorn::VornLanguage::tr : vorn::VornLanguage::en;
  const std::string home = arguments.operands().empty() ? vorn::homeDirectory().string() : arguments.operands()[0];
  if (!arguments.checkFolder(home)) {
    return 1;
  }

  // The application's own scanner, save for the posture when asked.
  sorvik::SecurityAndPrivacyScanner scanner = sorvik::SecurityAndPrivacyScanner::forThisSystem(home);
  // Set before the scan starts; changing it afterwards could not alter the report already made.
  scanner.checkSystemPosture = posture;
  const sorvik::ProtectionScanReport report =
      scanner.scan(language, sorvik::SystemJunkScanner::currentRunningBundleIDs());

  for (const sorvik::SecurityPostureItem& item : report.posture) {
    // The std::string temporaries supply the null-terminated text that %s needs and live until
    // printf has returned, so the pointers stay valid for the whole call.
    std::printf("posture id=%s state=%s status=%s title=%s\n", item.id.c_str(),
                std::string(sorvik::rawValue(item.state)).c_str(), item.statusText.in(language).c_str(),
                item.title.in(language).c_str());
  }
  for (const sorvik::ThreatFinding& threat : report.threats) {
    std::printf("severity=%s kind=%s title=%s rule=%s path=%s\n", std::string(sorvik::rawValue(threat.severity)).c_str(),
                std::string(sorvik::rawValue(threat.category)).c_str(), threat.title.c_str(),
                threat.matchedRule.c_str(), threat.url.c_str());
  }
  for (const sorvik::BrowserExtensionFinding& extension : report.browserExtensions) {
    std::string permissions;
    for (const std::string& permission : extension.riskyPermissions) {
      // The comma goes before each permission but the first: "tabs" and "cookies" become
      // "tabs,cookies". An extension without risky permissions leaves the field empty, but its
      // line is still printed.
      permissions += (permissions.empty() ? "" : ",") + permission;
    }
    // The kind is a fixed word here, which lets a reader of the output tell extensions from
    // threats, whose lines carry their own category.
    std::printf("severity=%s kind=browserExtension title=%s browser=%s risky=%s\n",
                std::string(sorvik::rawValue(extension.severity)).c_str(), extension.extensionName.c_str(),
                extension.browserName.c_str(), permissions.c_str());
  }
  for (const sorvik::PrivacyTraceItem& trace : report.privacyTraces) {
    std::printf("trace category=%s bytes=%lld running=%d path=%s\n",
                std::string(sorvik::rawValue(trace.category)).c_str(), static_cast<long long>(trace.sizeBytes),
                trace.isAppRunning ? 1 : 0, trace.url.c_str());
  }
  // Privacy traces and posture items are left out of the count: 2 threats, 3 extensions and 10
  // traces print findings=5.
  std::printf("findings=%zu score=%d seconds=%.3f\n", report.threats.size() + report.browserExtensions.size(),
              report.securityScore, report.durationSeconds);
  std::fflush(stdout);
  for (const sorvik::UnreadablePlace& place : report.unreadablePlaces) {
    arguments.report(place.path, place.reason);
  }
  // The status tells whether the scan was complete, not whether it found something: threats alone
  // still exit with 0.
  return report.unreadablePlaces.empty() ? 0 : 1;
}
