#include "SorvikCore/Performance/LaunchItemDefinition.h"
#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"
#include "SorvikCore/Performance/StartupItemSwitchError.h"
#include "SorvikCore/Performance/SystemdUnitDefinition.h"
#include "VornKit/Platform/DesktopEntry.h"
#include "VornKit/System/VornProcessError.h"

#include "SorvikCore/Performance/PerformanceFixtures.h"
#include "support/AccessControlList.h"
#include "support/ActingAsNobody.h"
#include "support/FileFixtures.h"
#include "support/ImmutableFolder.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <utility>

namespace sorvik {
namespace {

using sorvik::testing::contentsOf;
using sorvik::testing::FakeTools;
using sorvik::testing::TemporaryFolder;
namespace acl = sorvik::testing;

TEST(LaunchctlDisabledOutputTest, ReadsQuotedLabelsWithTheirStateInAnyCase) {
  const std::string output =
      "disabled services = {\n"
      "\t\"com.example.one\" => disabled\n"
      "    \"com.example.two\" => ENABLED  \r\n"
      "\t\"com.example.three\" => True\n"
      "\t\"com.example.four\" => false\n"
      "\t\"com.example.five\" => maybe\n"
      "\tcom.example.six => disabled\n"
      "\t\"com.example.seven\"=>disabled\n"
      "\t\"com.example.one\" => enabled\xE2\x80\xA8"
      "\t\" spaced \" => disabled\n"
      "}\n";
  const std::map<std::string, bool> expected{{"com.example.one", false},  {"com.example.two", false},
                                             {"com.example.three", true}, {"com.example.four", false},
                                             {"spaced", true}};
  EXPECT_EQ(PerformanceAndMaintenanceService::parseLaunchctlDisabledOutput(output), expected);
}

TEST(SystemctlUnitFileStatesTest, DisabledAndMaskedUnitsAreDisabled) {
  const std::string output =
      "sync.service                 enabled         enabled\n"
      "helper.service               static          -\n"
      "old.service                  disabled        enabled\n"
      "hidden.service               masked          enabled\n"
      "alias.service                alias           -\n"
      "odd.service                  bad             -\n"
      "lonely.service\n";
  const std::map<std::string, bool> expected{
      {"sync.service", false}, {"helper.service", false}, {"old.service", true},
      {"hidden.service", true}, {"alias.service", false}};
  EXPECT_EQ(PerformanceAndMaintenanceService::parseSystemctlUnitFileStates(output), expected);
}

struct UnitCase {
  std::string name;
  std::string contents;
  SystemdUnitDefinition expected;
};

class SystemdUnitDefinitionTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(SystemdUnitDefinitionTest, ReadsProgramInstallTargetAndRestart) {
  const SystemdUnitDefinition definition = SystemdUnitDefinition::parse(GetParam().contents);
  EXPECT_EQ(definition.executablePath, GetParam().expected.executablePath);
  EXPECT_EQ(definition.hasInstallTarget, GetParam().expected.hasInstallTarget);
  EXPECT_EQ(definition.restarts, GetParam().expected.restarts);
}

INSTANTIATE_TEST_SUITE_P(
    Units, SystemdUnitDefinitionTest,
    ::testing::Values(
        UnitCase{"Plain",
                 "[Unit]\nDescription=Sync\n[Service]\nExecStart=/usr/bin/syncthing serve\nRestart=on-failure\n"
                 "[Install]\nWantedBy=default.target\n",
                 {"/usr/bin/syncthing", true, true}},
        UnitCase{"PrefixesAndQuotes", "[Service]\nExecStart=-@\"/opt/my tool/run\" argv0 --x\nRestart=no\n",
                 {"/opt/my tool/run", false, false}},
        UnitCase{"EmptyAssignmentResetsTheCommands",
                 "[Service]\nExecStart=/usr/bin/old\nExecStart=\nExecStart=/usr/bin/new\n", {"/usr/bin/new", false, false}},
        UnitCase{"ContinuedLinesAndComments",
                 "# ExecStart=/usr/bin/commented\n[Service]\nExecStart=/usr/bin/long \\\n  --option\n"
                 "[Install]\n; WantedBy=x\nRequiredBy=\\\n  graphical-session.target\n",
                 {"/usr/bin/long", true, false}},
        UnitCase{"KeysOfOtherSectionsDoNotCount", "[Unit]\nExecStart=/usr/bin/x\nWantedBy=y\n[Service]\nType=oneshot\n",
                 {"", false, false}},
        UnitCase{"AnEmptyTargetClearsItsKey", "[Install]\nWantedBy=default.target\nWantedBy=\n", {"", false, false}},
        // Behind env, the program env starts; with "@" the word after the
        // program is only the name it is handed.
        UnitCase{"TheProgramBehindEnv", "[Service]\nExecStart=/usr/bin/env -u LANG A=1 \"/opt/my tool/run\" --x\n",
                 {"/opt/my tool/run", false, false}},
        UnitCase{"TheProgramBehindEnvWithItsOwnName", "[Service]\nExecStart=@/usr/bin/env env-name -C / /opt/tool/run\n",
                 {"/opt/tool/run", false, false}}),
    [](const ::testing::TestParamInfo<UnitCase>& info) { return info.param.name; });

std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

TEST(LaunchItemDefinitionTest, ReadsTheKeysLaunchdStartsJobsBy) {
  const auto withArguments = LaunchItemDefinition::parse(
      plist("<key>Program</key><integer>7</integer>"
            "<key>ProgramArguments</key><array><string>/bin/tool</string><string>-x</string></array>"
            "<key>KeepAlive</key><dict><key>SuccessfulExit</key><false/></dict>"
            "<key>RunAtLoad</key><true/>"));
  ASSERT_TRUE(withArguments);
  EXPECT_EQ(withArguments->label, std::nullopt);
  EXPECT_EQ(withArguments->executablePath, "/bin/tool");
  EXPECT_TRUE(withArguments->keepAlive);
  EXPECT_TRUE(withArguments->runAtLoad);

  const auto mixedArguments = LaunchItemDefinition::parse(
      plist("<key>Label</key><string>a</string><key>ProgramArguments</key><array><string>/bin/x</string>"
            "<integer>1</integer></array><key>KeepAlive</key><string>yes</string><key>Disabled</key><true/>"));
  ASSERT_TRUE(mixedArguments);
  EXPECT_EQ(mixedArguments->label, "a");
  EXPECT_EQ(mixedArguments->executablePath, "");
  EXPECT_FALSE(mixedArguments->keepAlive);
  EXPECT_TRUE(mixedArguments->disabled);

  EXPECT_EQ(LaunchItemDefinition::parse("<plist version=\"1.0\"><array/></plist>"), std::nullopt);
  EXPECT_EQ(LaunchItemDefinition::parse("not a property list"), std::nullopt);
}

// The program an Exec value runs: behind env, the one past env's options
// and variables; env itself where that cannot be told.
TEST(DesktopEntryTest, TheProgramAnExecValueRuns) {
  const struct {
    std::string exec;
    std::string program;
  } cases[] = {
      {"/opt/tool/run %U", "/opt/tool/run"},
      {"env A=1 myapp %U", "myapp"},
      {"env -u LANG --chdir=/tmp A=1 \"/opt/my tool/run\" %F", "/opt/my tool/run"},
      {"/usr/bin/env -S \"A=1 /opt/tool/run --x\"", "/opt/tool/run"},
      {"env -x /opt/tool/run", "env"},
      {"", ""},
  };
  for (const auto& [exec, program] : cases) {
    EXPECT_EQ(vorn::DesktopEntry::execProgram(exec), program) << exec;
  }
}

TEST(DesktopEntryTest, SetsAKeyOfTheEntryGroupOnly) {
  const std::string entry = "[Desktop Entry]\nName=App\nHidden=false\n\n[Desktop Action new]\nHidden=false\n";
  EXPECT_EQ(vorn::DesktopEntry::settingValue(entry, "Hidden", "true"),
            "[Desktop Entry]\nName=App\nHidden=true\n\n[Desktop Action new]\nHidden=false\n");
  EXPECT_EQ(vorn::DesktopEntry::settingValue("[Desktop Entry]\nName=App\n\n[Other]\nX=1\n", "Hidden", "true"),
            "[Desktop Entry]\nName=App\nHidden=true\n\n[Other]\nX=1\n");
  EXPECT_EQ(vorn::DesktopEntry::settingValue("[Desktop Entry]", "Hidden", "true"), "[Desktop Entry]\nHidden=true");
  EXPECT_EQ(vorn::DesktopEntry::settingValue("# comment\n", "Hidden", "true"),
            "[Desktop Entry]\nHidden=true\n# comment\n");
  EXPECT_EQ(vorn::DesktopEntry::listItems("GNOME;KDE;;X\\;Y"), (std::vector<std::string>{"GNOME", "KDE", "X;Y"}));
}

// A Linux desktop with the user's own units and entries, the system's
// entries and units, and a service manager that knows some of them.
class LinuxStartupListTest : public ::testing::Test {
 protected:
  LinuxStartupListTest() {
    root.writeFile("config/systemd/user/sync.service",
                   "[Service]\nExecStart=/usr/bin/syncthing serve\nRestart=on-failure\n[Install]\nWantedBy=default.target\n");
    root.writeFile("config/systemd/user/helper.service", "[Service]\nExecStart=/opt/helper/run\n");
    root.writeFile("config/systemd/user/notes.txt", "[Service]\nExecStart=/bin/true\n");
    root.writeFile("config/systemd/user/default.target.wants/.keep", "");
    std::filesystem::create_symlink(root / "config/systemd/user/sync.service",
                                    root / "config/systemd/user/linked.service");
    root.writeFile("config/autostart/app.desktop", "[Desktop Entry]\nType=Application\nExec=env A=1 myapp %U\n");
    root.writeFile("config/autostart/hidden.desktop", "[Desktop Entry]\nExec=/usr/bin/hidden\nHidden=true\n");
    root.writeFile("config/autostart/gnomeoff.desktop",
                   "[Desktop Entry]\nExec=/usr/bin/off\nX-GNOME-Autostart-enabled=false\n");
    root.writeFile("config/autostart/override.desktop", "[Desktop Entry]\nExec=/usr/bin/mine\n");
    root.writeFile("etc/systemd/user/vendor.service", "[Service]\nExecStart=/usr/libexec/vendor\n");
    root.writeFile("xdg/autostart/override.desktop", "[Desktop Entry]\nExec=/usr/bin/theirs\n");
    root.writeFile("xdg/autostart/kdeonly.desktop", "[Desktop Entry]\nExec=/usr/bin/k\nOnlyShowIn=KDE;\n");
    root.writeFile("xdg/autostart/notgnome.desktop", "[Desktop Entry]\nExec=/usr/bin/n\nNotShowIn=XFCE;GNOME;\n");
    root.writeFile("xdg/autostart/keyring.desktop", "[Desktop Entry]\nExec=/usr/bin/keyring\nOnlyShowIn=GNOME;\n");
    root.writeFile("etc/systemd/system/daemon.service", "[Service]\nExecStart=/usr/sbin/daemon\n");
    root.writeFile("etc/systemd/system/local.service", "[Service]\nExecStart=/usr/local/bin/local\n");
    tools.write("systemctl",
                "case \"$1\" in\n"
                "  --user) printf 'sync.service enabled enabled\\nhelper.service static -\\n"
                "vendor.service disabled enabled\\n' ;;\n"
                "  *) printf 'daemon.service disabled enabled\\nlocal.service enabled enabled\\n' ;;\n"
                "esac");
  }

  PerformanceAndMaintenanceService service() const {
    PerformanceEnvironment environment = sorvik::testing::fakeEnvironment(root, tools);
    using enum StartupItemScope;
    using enum StartupItemFormat;
    environment.startupLocations.folders = {
        {path("config/systemd/user"), userLaunchAgent, systemdUnit},
        {path("config/autostart"), userLaunchAgent, autostartEntry},
        {path("etc/systemd/user"), globalLaunchAgent, systemdUnit},
        {path("xdg/autostart"), globalLaunchAgent, autostartEntry},
        {path("etc/systemd/system"), globalLaunchDaemon, systemdUnit},
        {path("missing"), globalLaunchDaemon, systemdUnit},
    };
    environment.currentDesktops = {"ubuntu", "GNOME"};
    const std::string keyring = path("xdg/autostart/keyring.desktop");
    environment.packageConffiles = [keyring] { return std::set<std::string>{keyring}; };
    return PerformanceAndMaintenanceService((root / "home").string(), environment);
  }

  std::string path(const std::string& relative) const { return (root / relative).string(); }

  static std::vector<std::string> labels(const std::vector<StartupAgentItem>& items) {
    std::vector<std::string> result;
    for (const StartupAgentItem& item : items) {
      result.push_back(item.label + (item.isDisabled ? " (off)" : ""));
    }
    return result;
  }

  static const StartupAgentItem& find(const std::vector<StartupAgentItem>& items, const std::string& label,
                                      StartupItemScope scope) {
    const auto found = std::find_if(items.begin(), items.end(), [&](const StartupAgentItem& item) {
      return item.label == label && item.scope == scope;
    });
    EXPECT_NE(found, items.end()) << label;
    return *found;
  }

  TemporaryFolder root;
  FakeTools tools;
};

TEST_F(LinuxStartupListTest, ListsEveryFolderInTheOrderOfTheList) {
  const std::vector<StartupAgentItem> items = service().scanStartupAgents(true);
  EXPECT_EQ(labels(items), (std::vector<std::string>{
                               "keyring",
                               "kdeonly (off)",
                               "notgnome (off)",
                               "override (off)",  // the user's own entry of that name replaces it
                               "vendor.service (off)",
                               "local.service",
                               "daemon.service (off)",
                               "app",
                               "helper.service",
                               "override",
                               "sync.service",
                               "gnomeoff (off)",
                               "hidden (off)",
                           }));
  EXPECT_EQ(tools.calls(),
            "systemctl --user list-unit-files --type=service --no-legend --no-pager\n"
            "systemctl list-unit-files --type=service --no-legend --no-pager\n");
}

TEST_F(LinuxStartupListTest, ReadsEachItemsProgramAndOrigin) {
  const std::vector<StartupAgentItem> items = service().scanStartupAgents(true);
  const StartupAgentItem& sync = find(items, "sync.service", StartupItemScope::userLaunchAgent);
  EXPECT_EQ(sync.executablePath, "/usr/bin/syncthing");
  EXPECT_EQ(sync.id, path("config/systemd/user/sync.service"));
  EXPECT_TRUE(sync.runAtLoad);
  EXPECT_TRUE(sync.keepAlive);
  EXPECT_EQ(sync.signatureStatus, CodeSignatureStatus::adHocSigned("/usr/bin/syncthing"));
  EXPECT_TRUE(sync.canToggleInUserSession());

  const StartupAgentItem& helper = find(items, "helper.service", StartupItemScope::userLaunchAgent);
  EXPECT_FALSE(helper.runAtLoad);
  EXPECT_FALSE(helper.keepAlive);

  // A program named without a folder is looked for as the session would,
  // and kept as written when it is not found.
  const StartupAgentItem& app = find(items, "app", StartupItemScope::userLaunchAgent);
  EXPECT_EQ(app.executablePath, "myapp");
  EXPECT_TRUE(app.runAtLoad);

  // Only what the system's packages installed is the system's own.
  EXPECT_TRUE(find(items, "keyring", StartupItemScope::globalLaunchAgent).isAppleSystem);
  EXPECT_FALSE(find(items, "kdeonly", StartupItemScope::globalLaunchAgent).isAppleSystem);
  EXPECT_FALSE(find(items, "local.service", StartupItemScope::globalLaunchDaemon).canToggleInUserSession());

  PerformanceAuditReport report{sorvik::testing::fakeEnvironment(root, tools).sampleMemory(), items, {}, {}};
  // local.service, app, helper.service, override and sync.service.
  EXPECT_EQ(report.enabledThirdPartyAgentsCount(), 5);
}

TEST_F(LinuxStartupListTest, WithoutTheSystemsItemsOnlyTheUsersFoldersAndManagerAreRead) {
  EXPECT_EQ(labels(service().scanStartupAgents(false)),
            (std::vector<std::string>{"app", "helper.service", "override", "sync.service", "gnomeoff (off)",
                                      "hidden (off)"}));
  EXPECT_EQ(tools.calls(), "systemctl --user list-unit-files --type=service --no-legend --no-pager\n");
}

TEST_F(LinuxStartupListTest, AnAuditJoinsAMemorySampleTheStartupListAndTheSnapshots) {
  PerformanceEnvironment environment = service().environment();
  environment.listSnapshots = [] {
    return std::vector<APFSSnapshotItem>{{".snapshots/1/snapshot", "2024-05-01-101530"}};
  };
  const vorn::Date before = std::chrono::system_clock::now();
  const PerformanceAuditReport report =
      PerformanceAndMaintenanceService((root / "home").string(), environment).auditPerformance(false);
  EXPECT_EQ(report.memory, environment.sampleMemory());
  EXPECT_EQ(labels(report.startupAgents), labels(service().scanStartupAgents(false)));
  EXPECT_EQ(report.localSnapshots.size(), 1u);
  EXPECT_GE(report.scannedAt, before);
}

TEST_F(LinuxStartupListTest, WithoutTheServiceManagerNoUnitIsDisabled) {
  std::filesystem::remove(tools.path("systemctl"));
  const std::vector<StartupAgentItem> items = service().scanStartupAgents(true);
  EXPECT_FALSE(find(items, "daemon.service", StartupItemScope::globalLaunchDaemon).isDisabled);
  EXPECT_FALSE(find(items, "vendor.service", StartupItemScope::globalLaunchAgent).isDisabled);
}

TEST_F(LinuxStartupListTest, SwitchesTheUsersUnitsThroughTheirServiceManager) {
  const std::vector<StartupAgentItem> items = service().scanStartupAgents(false);
  const StartupAgentItem& sync = find(items, "sync.service", StartupItemScope::userLaunchAgent);
  const FakeTools quiet;
  quiet.write("systemctl", "exit 1");  // the outcome is not examined
  PerformanceEnvironment environment = sorvik::testing::fakeEnvironment(root, quiet);
  const PerformanceAndMaintenanceService switching((root / "home").string(), environment);
  switching.setUserAgentEnabled(sync, false);
  switching.setUserAgentEnabled(sync, true);
  EXPECT_EQ(quiet.calls(),
            "systemctl --user disable -- sync.service\n"
            "systemctl --user stop -- sync.service\n"
            "systemctl --user enable -- sync.service\n"
            "systemctl --user start -- sync.service\n");
}

TEST_F(LinuxStartupListTest, SwitchesTheUsersAutostartEntriesThroughTheirHiddenKey) {
  const std::vector<StartupAgentItem> items = service().scanStartupAgents(false);
  service().setUserAgentEnabled(find(items, "app", StartupItemScope::userLaunchAgent), false);
  EXPECT_EQ(contentsOf(root / "config/autostart/app.desktop"),
            "[Desktop Entry]\nType=Application\nExec=env A=1 myapp %U\nHidden=true\n");
  service().setUserAgentEnabled(find(items, "gnomeoff", StartupItemScope::userLaunchAgent), true);
  EXPECT_EQ(contentsOf(root / "config/autostart/gnomeoff.desktop"),
            "[Desktop Entry]\nExec=/usr/bin/off\nX-GNOME-Autostart-enabled=true\nHidden=false\n");
  const std::vector<StartupAgentItem> after = service().scanStartupAgents(false);
  EXPECT_TRUE(find(after, "app", StartupItemScope::userLaunchAgent).isDisabled);
  EXPECT_FALSE(find(after, "gnomeoff", StartupItemScope::userLaunchAgent).isDisabled);
}

// An entry swapped for a link between listing and switching (to the
// editor's menu entry, say) is never written through: the link gives way to
// an entry of the user's own, made from what it led to, and what it led to
// stays as it was, so the menu keeps its launcher.
TEST_F(LinuxStartupListTest, AnEntrySwappedForALinkIsReplacedAndWhatItLedToIsLeftAlone) {
  const std::vector<StartupAgentItem> items = service().scanStartupAgents(false);
  const std::string head = "[Desktop Entry]\nType=Application\nName=Editor\nExec=/usr/bin/editor %F\n";
  const struct {
    const char* label;
    std::string linkedTo;
    bool enable;
    std::string entryAfter;
  } cases[] = {
      {"app", head, false, head + "Hidden=true\n"},
      {"gnomeoff", head + "X-GNOME-Autostart-enabled=false\n", true,
       head + "X-GNOME-Autostart-enabled=true\nHidden=false\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    const std::filesystem::path target =
        root.writeFile(std::string("home/.local/share/applications/") + test.label + ".desktop", test.linkedTo);
    const std::filesystem::path entry = root / "config/autostart" / (std::string(test.label) + ".desktop");
    std::filesystem::remove(entry);
    std::filesystem::create_symlink(target, entry);

    service().setUserAgentEnabled(find(items, test.label, StartupItemScope::userLaunchAgent), test.enable);

    EXPECT_EQ(contentsOf(target), test.linkedTo);
    EXPECT_FALSE(std::filesystem::is_symlink(entry));
    EXPECT_EQ(contentsOf(entry), test.entryAfter);
  }
}

// What a switch writes is never readable by more than what it was read
// from. A link in an entry's place is followed only where it plainly leads
// to an entry that everyone may read (an application's menu entry): one to
// a private file, or to a file that is no desktop entry, is refused with
// the reason, and nothing is written or copied; a copy made from a link
// keeps the mode of what it led to, and the user's own private entry stays
// private.
TEST_F(LinuxStartupListTest, WhatASwitchWritesIsNeverMoreReadableThanWhatItWasReadFrom) {
  const std::vector<StartupAgentItem> items = service().scanStartupAgents(false);
  const StartupAgentItem& app = find(items, "app", StartupItemScope::userLaunchAgent);
  const std::filesystem::path folder = root / "config/autostart";
  const std::string entry = path("config/autostart/app.desktop");
  const std::string original = contentsOf(entry);
  const std::string desktopEntry = "[Desktop Entry]\nType=Application\nExec=/usr/bin/editor\n";
  const std::string key = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n";
  const auto privateFile = [&](const std::string& target) {
    return vorn::VornBilingualText(
        "Could not disable startup agent 'app': " + entry + " is a link to " + target +
            ", which others may not read; its contents are not copied, and the autostart entry is not written there.",
        "'app' başlangıç ajanı devre dışı bırakılamadı: " + entry + ", başkalarının okuyamadığı " + target +
            " dosyasına bir bağlantı; içeriği kopyalanmadı ve otomatik başlatma kaydı oraya yazılmadı.");
  };
  const auto noEntry = [&](const std::string& target) {
    return vorn::VornBilingualText(
        "Could not disable startup agent 'app': " + entry + " is a link to " + target +
            ", which is not a desktop entry; the autostart entry is not written there.",
        "'app' başlangıç ajanı devre dışı bırakılamadı: " + entry + ", bir masaüstü kaydı olmayan " + target +
            " dosyasına bir bağlantı; otomatik başlatma kaydı oraya yazılmadı.");
  };
  struct Case {
    const char* name;
    bool linked;  // a link to the file in the entry's place, else the file itself
    std::string contents;
    mode_t mode;
    std::function<vorn::VornBilingualText(const std::string&)> refusal;  // none: switched
  };
  const Case cases[] = {
      {"LinkToAPrivateEntry", true, desktopEntry, 0600, privateFile},
      {"LinkToAPrivateKey", true, key, 0600, privateFile},
      {"LinkToAGroupsEntry", true, desktopEntry, 0640, privateFile},
      {"LinkToAFileThatIsNoEntry", true, "[Other]\nExec=/usr/bin/editor\n", 0644, noEntry},
      {"LinkToAKeyEveryoneMayRead", true, key, 0644, noEntry},
      {"LinkToAnEntryOthersMayRead", true, desktopEntry, 0604, {}},
      {"LinkToACommentedEntry", true, "# mine\n\n" + desktopEntry, 0644, {}},
      {"PrivateEntry", false, desktopEntry, 0600, {}},
  };
  // The folders on the way to the linked files let everyone pass: only the
  // files' own bits count here.
  const sorvik::testing::OpenToNobody open(root / "home");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::filesystem::remove(entry);
    const std::filesystem::path file = test.linked ? root.writeFile(std::string("home/") + test.name, test.contents)
                                                   : root.writeFile(entry, test.contents);
    ASSERT_EQ(::chmod(file.c_str(), test.mode), 0);
    if (test.linked) {
      std::filesystem::create_symlink(file, entry);
    }
    std::set<std::filesystem::path> before;
    for (const auto& each : std::filesystem::directory_iterator(folder)) {
      before.insert(each.path());
    }
    std::optional<vorn::VornBilingualText> refused;
    try {
      service().setUserAgentEnabled(app, false);
    } catch (const StartupItemSwitchError& error) {
      refused = error.text();
    }

    if (test.linked) {
      EXPECT_EQ(contentsOf(file), test.contents);
    }
    if (test.refusal) {
      EXPECT_EQ(refused, test.refusal(file.string()));
      EXPECT_TRUE(std::filesystem::is_symlink(entry));
      std::set<std::filesystem::path> after;
      for (const auto& each : std::filesystem::directory_iterator(folder)) {
        after.insert(each.path());
      }
      EXPECT_EQ(after, before);
      continue;
    }
    ASSERT_EQ(refused, std::nullopt) << refused->english;
    EXPECT_FALSE(std::filesystem::is_symlink(entry));
    EXPECT_EQ(contentsOf(entry), test.contents + "Hidden=true\n");
    struct stat written {};
    ASSERT_EQ(::lstat(entry.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, test.mode);
    service().setUserAgentEnabled(app, true);
    ASSERT_EQ(::lstat(entry.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, test.mode);
  }
  std::filesystem::remove(entry);
  root.writeFile(entry, original);
}

// An entry made from what a link in its place led to is read only by those
// who could read that: its own bits narrowed by who may pass the folders on
// its way (those of another group than the new entry's counted as others
// where they may be), and by no one but the user where an ACL on the file
// or on its way decides. The user's own entry keeps its mode and ACL.
TEST_F(LinuxStartupListTest, AnEntryIsReadOnlyByThoseWhoCouldReadWhatItWasMadeFrom) {
  const std::vector<StartupAgentItem> items = service().scanStartupAgents(false);
  const StartupAgentItem& app = find(items, "app", StartupItemScope::userLaunchAgent);
  const std::string entry = path("config/autostart/app.desktop");
  const std::string original = contentsOf(entry);
  const std::string desktopEntry = "[Desktop Entry]\nType=Application\nExec=/usr/bin/sync --password=hunter2\n";
  const auto [ownGroup, otherGroup] = std::pair<gid_t, gid_t>(::getegid(), ::getegid() + 4321);
  const std::string folderAcl = acl::aclBytes({{acl::aclUserObject, 7, acl::aclNoId},
                                               {acl::aclUser, 0, 4321},
                                               {acl::aclGroupObject, 5, acl::aclNoId},
                                               {acl::aclMask, 5, acl::aclNoId},
                                               {acl::aclOther, 5, acl::aclNoId}});
  const std::string fileAcl = acl::aclBytes({{acl::aclUserObject, 6, acl::aclNoId},
                                             {acl::aclUser, 0, 4321},
                                             {acl::aclGroupObject, 4, acl::aclNoId},
                                             {acl::aclMask, 4, acl::aclNoId},
                                             {acl::aclOther, 4, acl::aclNoId}});
  struct Case {
    const char* name;
    mode_t folderMode;
    gid_t folderGroup;
    mode_t fileMode;
    gid_t fileGroup;
    std::optional<std::string> folderAcl;
    std::optional<std::string> fileAcl;
    mode_t written;
  };
  const Case cases[] = {
      {"AnOpenFolder", 0755, ownGroup, 0644, ownGroup, {}, {}, 0644},
      {"AFolderOthersMayOnlyPass", 0711, ownGroup, 0644, ownGroup, {}, {}, 0644},
      {"AFolderOnlyItsOwnerMayPass", 0700, ownGroup, 0644, ownGroup, {}, {}, 0600},
      {"AFolderOnlyTheGroupMayPass", 0750, ownGroup, 0644, ownGroup, {}, {}, 0640},
      {"AFolderOnlyAnotherGroupMayPass", 0750, otherGroup, 0644, ownGroup, {}, {}, 0600},
      {"AnEntryItsOtherGroupMayNotRead", 0755, ownGroup, 0604, otherGroup, {}, {}, 0600},
      {"AFolderWithAnAcl", 0755, ownGroup, 0644, ownGroup, folderAcl, {}, 0600},
      {"AnEntryWithAnAcl", 0755, ownGroup, 0644, ownGroup, {}, fileAcl, 0600},
  };
  const sorvik::testing::OpenToNobody open(root.makeFolder("shared"));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::filesystem::path folder = root.makeFolder(std::string("shared/") + test.name);
    const std::filesystem::path file = root.writeFile(folder / "editor.desktop", desktopEntry);
    if (::chown(folder.c_str(), -1, test.folderGroup) != 0 || ::chown(file.c_str(), -1, test.fileGroup) != 0) {
      GTEST_SKIP() << "another group needs the superuser: " << std::strerror(errno);
    }
    ASSERT_EQ(::chmod(folder.c_str(), test.folderMode), 0);
    ASSERT_EQ(::chmod(file.c_str(), test.fileMode), 0);
    for (const auto& [bytes, where] : {std::pair(test.folderAcl, folder), std::pair(test.fileAcl, file)}) {
      if (const std::error_code error = bytes ? acl::setAcl(where, *bytes) : std::error_code{}) {
        if (error == std::errc::operation_not_supported) {
          GTEST_SKIP() << "the file system of " << where << " keeps no ACLs";
        }
        FAIL() << error.message();
      }
    }
    std::filesystem::remove(entry);
    std::filesystem::create_symlink(file, entry);

    ASSERT_NO_THROW(service().setUserAgentEnabled(app, false));

    ASSERT_FALSE(std::filesystem::is_symlink(entry));
    EXPECT_EQ(contentsOf(entry), desktopEntry + "Hidden=true\n");
    struct stat written {};
    ASSERT_EQ(::lstat(entry.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, test.written);
    EXPECT_EQ(acl::accessAclOf(entry), std::nullopt);
  }

  // Switched in place, the user's own entry keeps who may read it.
  std::filesystem::remove(entry);
  root.writeFile(entry, original);
  ASSERT_EQ(::chmod(entry.c_str(), 0640), 0);
  ASSERT_FALSE(acl::setAcl(entry, acl::namedReaderAcl(4321)));
  service().setUserAgentEnabled(app, false);
  EXPECT_EQ(contentsOf(entry), original + "Hidden=true\n");
  struct stat written {};
  ASSERT_EQ(::lstat(entry.c_str(), &written), 0);
  EXPECT_EQ(written.st_mode & 07777, 0640u);
  EXPECT_EQ(acl::accessAclOf(entry), acl::namedReaderAcl(4321));
  std::filesystem::remove(entry);
  root.writeFile(entry, original);
}

// A switch that cannot be made says so, with the reason in both languages,
// and leaves the entry as it was: a named pipe or a link to nothing in the
// entry's place, a folder that cannot be written (made immutable).
TEST_F(LinuxStartupListTest, AnEntryThatCannotBeSwitchedFailsWithTheReason) {
  const std::vector<StartupAgentItem> items = service().scanStartupAgents(false);
  const StartupAgentItem& app = find(items, "app", StartupItemScope::userLaunchAgent);
  const std::string entry = path("config/autostart/app.desktop");
  const std::string original = contentsOf(entry);
  const auto switchOff = [&]() -> std::optional<vorn::VornBilingualText> {
    try {
      service().setUserAgentEnabled(app, false);
    } catch (const StartupItemSwitchError& error) {
      return error.text();
    }
    return std::nullopt;
  };

  std::filesystem::remove(entry);
  ASSERT_EQ(::mkfifo(entry.c_str(), 0644), 0);
  EXPECT_EQ(switchOff(),
            vorn::VornBilingualText("Could not disable startup agent 'app': " + entry +
                                        " is a named pipe (FIFO), not an entry file; the autostart entry is not "
                                        "written there.",
                                    "'app' başlangıç ajanı devre dışı bırakılamadı: " + entry +
                                        " bir kayıt dosyası değil, adlandırılmış bir boru (FIFO); otomatik başlatma "
                                        "kaydı oraya yazılmadı."));

  std::filesystem::remove(entry);
  std::filesystem::create_symlink(root / "gone.desktop", entry);
  const std::optional<vorn::VornBilingualText> dangling = switchOff();
  ASSERT_TRUE(dangling);
  EXPECT_EQ(dangling->english, "Could not disable startup agent 'app': " + entry +
                                   " is a link that leads to no file; the autostart entry is not written there.");
  EXPECT_TRUE(std::filesystem::is_symlink(entry));

  std::filesystem::remove(entry);
  root.writeFile("config/autostart/app.desktop", original);
  const sorvik::testing::ImmutableFolder locked(root / "config/autostart");
  if (!locked.set()) {
    GTEST_SKIP() << "the immutable flag cannot be set here: " << locked.error();
  }
  EXPECT_EQ(switchOff(), vorn::VornBilingualText("Could not disable startup agent 'app': its entry " + entry +
                                                     " could not be written (Operation not permitted).",
                                                 "'app' başlangıç ajanı devre dışı bırakılamadı: kaydı " + entry +
                                                     " yazılamadı (Operation not permitted)."));
  EXPECT_EQ(contentsOf(entry), original);
}

TEST_F(LinuxStartupListTest, RefusesTheSystemsItemsAndRunsNothing) {
  const std::vector<StartupAgentItem> items = service().scanStartupAgents(true);
  const std::string before = tools.calls();
  StartupAgentItem ownedBySystem = find(items, "sync.service", StartupItemScope::userLaunchAgent);
  ownedBySystem.isAppleSystem = true;
  for (const StartupAgentItem& item : {find(items, "local.service", StartupItemScope::globalLaunchDaemon),
                                       find(items, "kdeonly", StartupItemScope::globalLaunchAgent), ownedBySystem}) {
    try {
      service().setUserAgentEnabled(item, false);
      ADD_FAILURE() << item.label << " was switched";
    } catch (const vorn::VornProcessError& error) {
      EXPECT_EQ(error.kind(), vorn::VornProcessError::Kind::nonZeroExit);
      EXPECT_EQ(error.exitCode(), 1);
      EXPECT_EQ(error.localizedDescription(vorn::VornLanguage::en),
                "Only your own startup items (systemd user units and autostart entries) can be switched without "
                "administrator rights.");
    }
  }
  EXPECT_EQ(tools.calls(), before);
  EXPECT_EQ(contentsOf(root / "xdg/autostart/kdeonly.desktop"), "[Desktop Entry]\nExec=/usr/bin/k\nOnlyShowIn=KDE;\n");
}

// The launchd folders, read as the original system reads them.
class LaunchdStartupListTest : public ::testing::Test {
 protected:
  PerformanceAndMaintenanceService service(bool withLaunchctl = true) const {
    if (withLaunchctl) {
      tools.write("launchctl",
                  "printf 'disabled services = {\\n\\t\"com.example.disabledfile\" => enabled\\n"
                  "\\t\"com.example.job10\" => disabled\\n}\\n'");
    }
    PerformanceEnvironment environment = sorvik::testing::fakeEnvironment(root, tools);
    environment.startupLocations.folders = {
        {(root / "user").string(), StartupItemScope::userLaunchAgent, StartupItemFormat::launchdPropertyList},
        {(root / "agents").string(), StartupItemScope::globalLaunchAgent, StartupItemFormat::launchdPropertyList},
    };
    return PerformanceAndMaintenanceService((root / "home").string(), environment);
  }

  TemporaryFolder root;
  FakeTools tools;
};

TEST_F(LaunchdStartupListTest, ReadsPropertyListsAsLaunchdDoes) {
  root.writeFile("user/noLabel.plist", plist("<key>Program</key><string>/usr/local/bin/x</string>"));
  root.writeFile("user/job10.plist", plist("<key>Label</key><string>com.example.job10b</string>"));
  root.writeFile("user/job2.plist", plist("<key>Label</key><string>com.example.job2</string>"));
  root.writeFile("user/job11.plist", plist("<key>Label</key><string>com.example.job10</string>"));
  root.writeFile("user/disabled.plist",
                 plist("<key>Label</key><string>com.example.disabledfile</string><key>Disabled</key><true/>"));
  root.writeFile("user/kept.plist",
                 plist("<key>Label</key><string>com.example.kept</string><key>Disabled</key><true/>"));
  root.writeFile("user/SHOUT.PLIST", plist("<key>Label</key><string>com.example.shout</string>"));
  root.writeFile("user/apple.plist", plist("<key>Label</key><string>com.apple.thing</string>"));
  root.writeFile("user/broken.plist", "<plist><dict><key>Label</key>");
  root.writeFile("user/readme.txt", plist("<key>Label</key><string>com.example.text</string>"));
  std::filesystem::create_symlink(root / "user/job2.plist", root / "user/link.plist");
  root.writeFile("agents/global.plist", plist("<key>Label</key><string>com.vendor.agent</string>"));

  const std::vector<StartupAgentItem> items = service().scanStartupAgents(true);
  std::vector<std::string> labels;
  for (const StartupAgentItem& item : items) {
    labels.push_back(item.label + (item.isDisabled ? " (off)" : ""));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"com.vendor.agent", "com.apple.thing", "com.example.disabledfile",
                                              "com.example.job2", "com.example.job10b", "com.example.shout",
                                              "noLabel", "com.example.job10 (off)", "com.example.kept (off)"}));
  EXPECT_EQ(tools.calls(), "launchctl print-disabled gui/1000\n");

  const auto noLabel = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.label == "noLabel"; });
  EXPECT_EQ(noLabel->executablePath, "/usr/local/bin/x");
  EXPECT_EQ(noLabel->signatureStatus, CodeSignatureStatus::adHocSigned("/usr/local/bin/x"));
  // No program: nothing to check.
  EXPECT_EQ(items.front().signatureStatus, CodeSignatureStatus::missingBinary());
  EXPECT_TRUE(items[1].isAppleSystem);
  EXPECT_FALSE(items[1].canToggleInUserSession());
}

TEST_F(LaunchdStartupListTest, WithoutTheSystemsItemsTheirFoldersAreNotRead) {
  root.writeFile("agents/global.plist", plist("<key>Label</key><string>com.vendor.agent</string>"));
  root.writeFile("user/mine.plist", plist("<key>Label</key><string>com.example.mine</string>"));
  const std::vector<StartupAgentItem> items = service(false).scanStartupAgents(false);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items.front().label, "com.example.mine");
}

TEST(StartupAgentItemTest, IsIdentifiedByItsStandardisedPath) {
  const StartupAgentItem direct("a", "/home/u/.config/autostart/a.desktop", "", StartupItemScope::userLaunchAgent,
                                true, false, false, CodeSignatureStatus::missingBinary(), false);
  const StartupAgentItem roundabout("a", "/home/u/.config/systemd/../autostart/./a.desktop", "",
                                    StartupItemScope::userLaunchAgent, true, false, false,
                                    CodeSignatureStatus::missingBinary(), false);
  EXPECT_EQ(roundabout.id, "/home/u/.config/autostart/a.desktop");
  EXPECT_EQ(direct, roundabout);
  EXPECT_EQ(std::hash<StartupAgentItem>{}(direct), std::hash<StartupAgentItem>{}(roundabout));
  EXPECT_EQ(startupItemScopeFromRawValue("globalLaunchDaemon"), StartupItemScope::globalLaunchDaemon);
  EXPECT_EQ(startupItemScopeFromRawValue("GlobalLaunchDaemon"), std::nullopt);
}

}  // namespace
}  // namespace sorvik
