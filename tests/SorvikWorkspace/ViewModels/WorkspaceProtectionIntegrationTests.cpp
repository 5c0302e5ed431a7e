// The real protection engines through the view model: the Protection tab and
// a Smart Care run look at the same places (the user's own startup folders
// and the system's), so one machine gets one verdict from both. The
// system's folders lie in a fixture root here.

#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include "SorvikCore/SmartCare/SmartCareReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// What a report says of the machine, without when it was made.
using FindingKey = std::tuple<std::string, std::string, ThreatSeverity, std::string>;

std::vector<FindingKey> findingsOf(const ProtectionScanReport& report) {
  std::vector<FindingKey> findings;
  for (const ThreatFinding& finding : report.threats) {
    findings.emplace_back(finding.id, finding.title, finding.severity, finding.matchedRule);
  }
  std::sort(findings.begin(), findings.end());
  return findings;
}

std::vector<std::pair<std::string, SecurityPostureState>> postureOf(const ProtectionScanReport& report) {
  std::vector<std::pair<std::string, SecurityPostureState>> posture;
  for (const SecurityPostureItem& item : report.posture) {
    posture.emplace_back(item.id, item.state);
  }
  return posture;
}

TEST(WorkspaceProtectionIntegrationTest, TheTabAndSmartCareScanTheSameStartupFoldersAndAgree) {
  testing::WorkspaceTestBed bed;
  // Two entries start a program hidden in the home: one of the user's own,
  // and one the system starts for every user.
  const std::string payload = (bed.home() / ".cache/.session/agent").native();
  bed.folder.writeFile(fs::path("home/.cache/.session/agent"), "#!/bin/sh\nexit 0\n");
  fs::permissions(payload, fs::perms(0755));
  const auto entry = [&](const std::string& name) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + payload + "\n";
  };
  bed.folder.writeFile("home/.config/autostart/session-helper.desktop", entry("Session helper"));
  bed.folder.writeFile("system/etc/xdg/autostart/update-agent.desktop", entry("Update agent"));
  bed.folder.makeFolder("system/etc/systemd/system");
  bed.folder.makeFolder("system/etc/systemd/user");

  WorkspaceServices services = bed.services();
  services.engines = std::make_shared<LinuxWorkspaceEngineFactory>((bed.folder / "system").native());
  const auto viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
  bed.finishWork();

  viewModel->scanProtectionAndPrivacy();
  bed.finishWork();
  const Shared<ProtectionScanReport> tab = viewModel->protectionReport.get();
  ASSERT_TRUE(tab);

  viewModel->runSmartCareScan();
  bed.finishWork();
  ASSERT_TRUE(viewModel->smartCareReport.get());
  const ProtectionScanReport& smartCare = viewModel->smartCareReport.get()->protection;

  const std::vector<FindingKey> findings = findingsOf(*tab);
  EXPECT_EQ(findings.size(), 2u) << "the user's entry and the system's";
  const bool systemEntryFound = std::any_of(tab->threats.begin(), tab->threats.end(), [](const ThreatFinding& threat) {
    return threat.title == "update-agent.desktop";
  });
  EXPECT_TRUE(systemEntryFound) << "the system's autostart folder was not scanned";
  EXPECT_EQ(findingsOf(smartCare), findings);
  EXPECT_EQ(postureOf(smartCare), postureOf(*tab));
  EXPECT_EQ(smartCare.securityScore, tab->securityScore);
}

}  // namespace
}  // namespace sorvik
