/*
 * Feeds the posture audit known inputs and checks the five items it returns, along two paths. On
 * the macOS path, canned tool output and an XProtect plist go straight into itemsFromToolOutputs,
 * or through auditWithTools with a fake runner. On the Linux path, a file tree under a temporary
 * root is read by LinuxPostureProbe into LinuxPostureFacts, and a separate test turns such facts
 * into items with itemsFromLinuxFacts. Both paths give the items in the same order with shared
 * ids, so the expected lists are matched by position.
 */
#include "SorvikCore/Protection/LinuxPostureProbe.h"
#include "SorvikCore/Protection/SecurityPostureAudit.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;
using vorn::VornLanguage;

// The part of an item that the table tests compare: its English status and its state. Ids, titles
// and details are left out here and checked separately where they matter.
struct Verdict {
  std::string status;
  SecurityPostureState state;

  // EXPECT_EQ on two vectors of Verdict needs this operator; both fields must match.
  friend bool operator==(const Verdict&, const Verdict&) = default;
};

// Keeps the order of the items, so position 0 of an expected list is "sip" and position 4 is
// "xprotect".
std::vector<Verdict> verdicts(const std::vector<SecurityPostureItem>& items) {
  std::vector<Verdict> result;
  for (const SecurityPostureItem& item : items) {
    result.push_back({item.statusText.english, item.state});
  }
  return result;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Verdict.
// Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Verdict& verdict, std::ostream* out) {
  *out << verdict.status << "/" << rawValue(verdict.state);
}

// The trailing underscore is needed because protected is a C++ keyword.
constexpr auto protected_ = SecurityPostureState::protected_;
constexpr auto warning = SecurityPostureState::warning;
constexpr auto disabled = SecurityPostureState::disabled;
constexpr auto unknown = SecurityPostureState::unknown;

// Holds the version as a string element, which is reported as "v5287". The last table case below
// stores the same number as an integer element and gets "Unknown" instead.
const std::string xprotectPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>CFBundleShortVersionString</key><string>5287</string></dict></plist>\n";

TEST(SecurityPostureAuditTest, ToolOutputsAreReadForTheirMarkerPhrases) {
  struct Case {
    const char* label;
    // Filled by position: the System Integrity Protection text, the Gatekeeper assessments,
    // FileVault, then the firewall.
    SecurityPostureAudit::ToolOutputs outputs;
    std::optional<std::string> xprotect;
    std::vector<Verdict> expected;
  };
  // Empty text counts as switched off for the first four items, while a missing or unusable plist
  // gives "Unknown". Letter case does not matter for "ENABLED" or "On", but it does for the state
  // phrase: "state = 2" turns the firewall item to "Enabled" and "State = 2" leaves it "Inactive".
  const Case cases[] = {
      {"all on, in any letter case",
       {"System Integrity Protection status: ENABLED.\n", "assessments enabled\n", "FileVault is On.\n",
        "Firewall is enabled. (State = 1)\n"},
       xprotectPlist,
       {{"Enabled", protected_}, {"Enabled", protected_}, {"Encrypted", protected_}, {"Enabled", protected_},
        {"v5287", protected_}}},
      {"custom and disabled",
       {"System Integrity Protection status: unknown (Custom Configuration).\n", "assessments disabled\n",
        "FileVault is Off.\n", "Firewall is disabled. (State = 0)\n"},
       std::nullopt,
       {{"Disabled / Custom", disabled}, {"Disabled", warning}, {"Off", warning}, {"Inactive", warning},
        {"Unknown", unknown}}},
      {"state phrases are searched as written", {"", "", "", "\nstate = 2"}, std::nullopt,
       {{"Disabled / Custom", disabled}, {"Disabled", warning}, {"Off", warning}, {"Enabled", protected_},
        {"Unknown", unknown}}},
      {"a capital State is not the phrase", {"", "", "", "State = 2\n"}, std::nullopt,
       {{"Disabled / Custom", disabled}, {"Disabled", warning}, {"Off", warning}, {"Inactive", warning},
        {"Unknown", unknown}}},
      {"a version that is a number",
       {"", "", "", ""},
       "<plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key><integer>5287</integer></dict></plist>",
       {{"Disabled / Custom", disabled}, {"Disabled", warning}, {"Off", warning}, {"Inactive", warning},
        {"Unknown", unknown}}},
  };
  for (const Case& test : cases) {
    const auto items = SecurityPostureAudit::itemsFromToolOutputs(test.outputs, test.xprotect);
    EXPECT_EQ(verdicts(items), test.expected) << test.label;
  }
  // The items carry both languages, and the language is chosen only when a text is read. Empty
  // outputs are enough here, since they still yield all five items.
  const auto turkish = SecurityPostureAudit::itemsFromToolOutputs({}, std::nullopt);
  EXPECT_EQ(turkish[0].statusText.in(VornLanguage::tr), "Devre Dışı / Özel");
  EXPECT_EQ(turkish[3].title.in(VornLanguage::tr), "macOS Güvenlik Duvarı");
  EXPECT_EQ(turkish[4].statusText.in(VornLanguage::tr), "Bilinmiyor");
}

TEST(SecurityPostureAuditTest, TheFourToolsRunThroughTheRunnerAndXProtectIsReadAfterwards) {
  TemporaryFolder folder;
  const auto plist = folder.writeFile("XProtect/Info.plist", xprotectPlist);
  // The runner locks this before it touches the map, so calls arriving from several threads at
  // once cannot corrupt it.
  std::mutex mutex;
  std::map<std::string, std::vector<std::string>> calls;
  const SecurityPostureAudit::CommandRunner runner = [&](const std::string& tool,
                                                          const std::vector<std::string>& arguments) {
    const std::lock_guard lock(mutex);
    // Keyed by tool, so the comparison below does not depend on the order in which the tools run.
    calls[tool] = arguments;
    // Only spctl gets an answer. Its "assessments enabled" must then surface as the protected
    // state of items[1], which shows that each output reaches the right item.
    return tool == "/usr/sbin/spctl" ? std::string("assessments enabled\n") : std::string();
  };
  // The plist path is passed in so that the version comes from the temporary file and not from the
  // machine running the test.
  const auto items = SecurityPostureAudit::auditWithTools(runner, plist.string());
  const std::map<std::string, std::vector<std::string>> expectedCalls{
      {"/usr/bin/csrutil", {"status"}},
      {"/usr/sbin/spctl", {"--status"}},
      {"/usr/bin/fdesetup", {"status"}},
      {"/usr/libexec/ApplicationFirewall/socketfilterfw", {"--getglobalstate"}},
  };
  // Compares whole maps: a tool too many, a tool too few or a changed argument fails.
  EXPECT_EQ(calls, expectedCalls);
  // Must be an ASSERT, because items[1] and items[4] are read below and would be out of range in a
  // shorter list.
  ASSERT_EQ(items.size(), 5u);
  std::vector<std::string> ids;
  for (const SecurityPostureItem& item : items) {
    ids.push_back(item.id);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"sip", "gatekeeper", "filevault", "firewall", "xprotect"}));
  EXPECT_EQ(items[1].state, protected_);
  EXPECT_EQ(items[4].statusText, vorn::VornBilingualText::untranslated("v5287"));
}

TEST(SecurityPostureAuditTest, QuietCommandsJoinBothStreamsAndGiveNothingForMissingOrHangingTools) {
  TemporaryFolder folder;
  // Writes to both streams and exits with 3. The expected text is "out status\n" from standard
  // output, a joining line break, then "err\n" from standard error, so a failing exit code does
  // not discard the output.
  const auto script = folder.writeFile("tool.sh", "#!/bin/sh\necho out \"$1\"\necho err >&2\nexit 3\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  EXPECT_EQ(SecurityPostureAudit::runQuietCommand(script.string(), {"status"}), "out status\n\nerr\n");

  // Left without the execute permission that the first script was given. The result is empty
  // rather than "never\n", so the file is not handed to a shell as a fallback.
  const auto notExecutable = folder.writeFile("plain.sh", "#!/bin/sh\necho never\n");
  EXPECT_EQ(SecurityPostureAudit::runQuietCommand(notExecutable.string(), {}), "");
  EXPECT_EQ(SecurityPostureAudit::runQuietCommand((folder / "missing").string(), {}), "");

  // exec replaces the shell with sleep, so the process that was started is itself the one that
  // hangs and no child is left holding the output open. The "started" line has been printed by
  // then, yet a timeout gives an empty string and not the partial output.
  const auto hanging = folder.writeFile("hang.sh", "#!/bin/sh\necho started\nexec sleep 60\n");
  std::filesystem::permissions(hanging, std::filesystem::perms::owner_all);
  EXPECT_EQ(SecurityPostureAudit::runQuietCommand(hanging.string(), {}, std::chrono::milliseconds(200)), "");
}

// A system root built in a temporary folder: /sys, /etc and /var files.
class SystemTree {
 public:
  std::string root() const { return folder_.path().string(); }
  void file(std::string_view relative, std::string_view contents) const { folder_.writeFile(relative, contents); }
  // Parent folders come first because create_symlink does not make them. The target need not
  // exist: the service links below point to unit files that no test creates.
  void link(std::string_view relative, const std::string& target) const {
    std::filesystem::create_directories((folder_ / relative).parent_path());
    std::filesystem::create_symlink(target, folder_ / relative);
  }
  void folder(std::string_view relative) const { folder_.makeFolder(relative); }

  // Runs the whole probe against this tree. With the defaults the home lies on device 253:1 and
  // the mount table is empty, so a tree without sys/dev/block/253:1 reports an unencrypted home.
  LinuxPostureFacts facts(dev_t home = makedev(253, 1), const std::vector<MountInfoEntry>& mounts = {}) const {
    return LinuxPostureProbe::read(root(), "/home/user", home, mounts);
  }

 private:
  TemporaryFolder folder_;
};

// Builds a database header of colon-separated fields, with the version third and the build time in
// seconds last. The clock time in the second field is written "07-41" because a colon there would
// shift the later fields. That date text is the same for every header, so a differing builtAt can
// only come from the seconds.
std::string clamHeader(std::string_view version, long long seconds) {
  std::string header = "ClamAV-VDB:14 Feb 2024 07-41 -0500:" + std::string(version) +
                       ":2053577:90:ab12:sig:raynman:" + std::to_string(seconds);
  // Pads with spaces to 512 bytes, the fixed size of a ClamAV database header.
  header.resize(512, ' ');
  return header;
}

// Missing files are not errors: each fact simply keeps its default value.
TEST(LinuxPostureProbeTest, AnEmptySystemHasNothingSwitchedOn) {
  const SystemTree tree;
  EXPECT_EQ(tree.facts(), LinuxPostureFacts{});
}

TEST(LinuxPostureProbeTest, KernelProtectionsFromSysfs) {
  SystemTree tree;
  // The explicit length 5 is needed because the text contains zero bytes and would otherwise end
  // after the first byte. An efivars file starts with four bytes of attributes, so the value is
  // the fifth byte: 1 here, 0 in the second tree.
  tree.file("sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c", std::string("\x06\0\0\0\x01", 5));
  // The kernel lists all modes and puts the active one in brackets, so this line reads as
  // "integrity".
  tree.file("sys/kernel/security/lockdown", "none [integrity] confidentiality\n");
  tree.file("sys/module/apparmor/parameters/enabled", "Y\n");
  const LinuxPostureFacts facts = tree.facts();
  EXPECT_TRUE(facts.secureBootEnabled);
  EXPECT_EQ(facts.lockdownMode, "integrity");
  EXPECT_TRUE(facts.mandatoryAccessControl);

  SystemTree off;
  off.file("sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c", std::string("\x06\0\0\0\0", 5));
  off.file("sys/kernel/security/lockdown", "[none] integrity confidentiality\n");
  off.file("sys/module/apparmor/parameters/enabled", "N\n");
  // AppArmor says N in this tree, so this file alone must make mandatoryAccessControl true.
  off.file("sys/fs/selinux/enforce", "1");
  const LinuxPostureFacts offFacts = off.facts();
  EXPECT_FALSE(offFacts.secureBootEnabled);
  EXPECT_EQ(offFacts.lockdownMode, "none");
  EXPECT_TRUE(offFacts.mandatoryAccessControl) << "SELinux enforcing counts too";
}

TEST(LinuxPostureProbeTest, TheHomeIsEncryptedWhenACryptMappingLiesBelowItsDevice) {
  // LVM volume 253:1 on the LUKS mapping dm-0 on the partition vda2.
  SystemTree tree;
  // The volume's own uuid says LVM, so the answer has to come from following the slaves links:
  // 253:1 leads to dm-0, whose uuid starts with CRYPT.
  tree.file("sys/dev/block/253:1/dm/uuid", "LVM-abcdef\n");
  tree.file("sys/devices/virtual/block/dm-0/dm/uuid", "CRYPT-LUKS2-0123456789abcdef-luks\n");
  tree.folder("sys/devices/pci/vda/vda2");
  // The target begins with the root of the tree. A plain "/sys/..." target would lead out of the
  // temporary folder into the sysfs of the machine running the test.
  tree.link("sys/dev/block/253:1/slaves/dm-0", tree.root() + "/sys/devices/virtual/block/dm-0");
  tree.link("sys/devices/virtual/block/dm-0/slaves/vda2", tree.root() + "/sys/devices/pci/vda/vda2");
  tree.file("sys/dev/block/254:2/dm/uuid", "LVM-plain\n");  // an unencrypted volume
  EXPECT_TRUE(tree.facts(makedev(253, 1)).homeOnEncryptedDisk);
  EXPECT_FALSE(tree.facts(makedev(254, 2)).homeOnEncryptedDisk);
  EXPECT_FALSE(tree.facts(makedev(8, 1)).homeOnEncryptedDisk) << "no such device";

  // A file system without a block device of its own: the mount table decides.
  MountInfoEntry ecryptfs;
  // This mount point equals the home folder, while "/" merely contains it. With both in the table
  // the closer one decides, and ecryptfs counts as encrypted; with the btrfs root alone the answer
  // is false.
  ecryptfs.mountPoint = "/home/user";
  ecryptfs.fileSystemType = "ecryptfs";
  ecryptfs.source = "/home/.ecryptfs/user/.Private";
  MountInfoEntry root;
  root.mountPoint = "/";
  root.fileSystemType = "btrfs";
  root.source = "/dev/vda3";
  EXPECT_TRUE(tree.facts(makedev(0, 45), {root, ecryptfs}).homeOnEncryptedDisk);
  EXPECT_FALSE(tree.facts(makedev(0, 45), {root}).homeOnEncryptedDisk);
}

TEST(LinuxPostureProbeTest, AFirewallCountsWhenItStartsWithTheSystemAndFiltersInput) {
  // The input chain has policy drop, so this ruleset filters incoming traffic as soon as something
  // loads it.
  const std::string dropping =
      "#!/usr/sbin/nft -f\nflush ruleset\ntable inet filter {\n  chain input {\n"
      "    type filter hook input priority filter; policy drop;\n    ct state established accept\n  }\n}\n";
  // The word drop does occur here, but in the forward chain. The probe must tie the policy to the
  // chain that hooks input, not search the whole text.
  const std::string accepting =
      "table inet filter {\n  chain input {\n    type filter hook input priority filter;\n  }\n"
      "  chain forward {\n    type filter hook forward priority filter; policy drop;\n  }\n}\n";
  struct Case {
    const char* label;
    std::map<std::string, std::string> files;
    // Whether nftables.service gets a link in a wants folder, which is how systemd records that a
    // unit starts with the system.
    bool serviceEnabled;
    std::optional<std::string> expected;
  };
  // ufw is judged by ENABLED in its own file, while nftables needs both a dropping input chain and
  // an enabled service. The include case names an absolute path with a wildcard, which must be
  // resolved below the tree's root to find 10-input.nft. In the last case "drop" follows a # and
  // must not count.
  const Case cases[] = {
      {"ufw switched on", {{"etc/ufw/ufw.conf", "# comment\nENABLED=yes\nLOGLEVEL=low\n"}}, false, "ufw"},
      {"ufw installed but off", {{"etc/ufw/ufw.conf", "ENABLED=no\n"}}, false, std::nullopt},
      {"nftables dropping input", {{"etc/nftables.conf", dropping}}, true, "nftables"},
      {"nftables rules that never start", {{"etc/nftables.conf", dropping}}, false, std::nullopt},
      {"an input chain that accepts all", {{"etc/nftables.conf", accepting}}, true, std::nullopt},
      {"rules in an included file",
       {{"etc/nftables.conf", "include \"/etc/nftables.d/*.nft\"\n"}, {"etc/nftables.d/10-input.nft", dropping}},
       true, "nftables"},
      {"a dropping rule only in a comment",
       {{"etc/nftables.conf", "table inet f {\n chain input {\n  type filter hook input priority 0; # drop\n }\n}\n"}},
       true, std::nullopt},
  };
  for (const Case& test : cases) {
    // A new tree for each case, so files from one case cannot influence the next.
    SystemTree tree;
    for (const auto& [path, contents] : test.files) {
      tree.file(path, contents);
    }
    if (test.serviceEnabled) {
      tree.link("etc/systemd/system/sysinit.target.wants/nftables.service", "/lib/systemd/system/nftables.service");
    }
    EXPECT_EQ(tree.facts().firewall, test.expected) << test.label;
  }
  // No rules are written for firewalld: its enabled service is enough.
  SystemTree firewalld;
  firewalld.link("etc/systemd/system/multi-user.target.wants/firewalld.service", "/lib/systemd/system/firewalld.service");
  EXPECT_EQ(firewalld.facts().firewall, "firewalld");
}

TEST(LinuxPostureProbeTest, SignaturesAndUpdates) {
  SystemTree clam;
  clam.file("var/lib/clamav/daily.cvd", clamHeader("27185", 1'707'914'500));
  // Version 27190 was built 432,000 seconds, or five days, after the 27185 in the .cvd file, so
  // the reader has to look at both files before choosing.
  clam.file("var/lib/clamav/daily.cld", clamHeader("27190", 1'708'346'500));
  const std::optional<ClamAVSignatures> signatures = clam.facts().clamAV;
  ASSERT_TRUE(signatures);
  EXPECT_EQ(signatures->version, "27190") << "the newer of the two databases";
  EXPECT_EQ(vorn::timeIntervalSince1970(signatures->builtAt), 1'708'346'500);

  // All nine fields are present here, but "x12" is not a number, so the header is rejected. The
  // next text lacks the leading marker altogether.
  EXPECT_FALSE(LinuxPostureProbe::parseClamAVHeader("ClamAV-VDB:time:x12:1:90:md5:sig:b:1"));
  EXPECT_FALSE(LinuxPostureProbe::parseClamAVHeader("not a database"));

  struct Case {
    const char* label;
    std::map<std::string, std::string> files;
    AutomaticUpdates expected;
  };
  // "on" takes both the unattended-upgrade program and a periodic setting of "1". The
  // configuration files apply in name order and the last value wins, so the "0" in 99local
  // overrides the "1" in 20auto-upgrades.
  const Case cases[] = {
      {"no APT", {}, AutomaticUpdates::notAnAptSystem},
      {"APT without the tool", {{"etc/apt/apt.conf.d/20auto-upgrades", "APT::Periodic::Unattended-Upgrade \"1\";\n"}},
       AutomaticUpdates::off},
      {"switched on",
       {{"usr/bin/unattended-upgrade", "#!/usr/bin/python3\n"},
        {"etc/apt/apt.conf.d/20auto-upgrades",
         "APT::Periodic::Update-Package-Lists \"1\";\nAPT::Periodic::Unattended-Upgrade \"1\";\n"}},
       AutomaticUpdates::on},
      {"a later file switches it off",
       {{"usr/bin/unattended-upgrade", "#!/usr/bin/python3\n"},
        {"etc/apt/apt.conf.d/20auto-upgrades", "APT::Periodic::Unattended-Upgrade \"1\";\n"},
        {"etc/apt/apt.conf.d/99local", "APT::Periodic::Unattended-Upgrade \"0\";\n"}},
       AutomaticUpdates::off},
  };
  for (const Case& test : cases) {
    SystemTree tree;
    for (const auto& [path, contents] : test.files) {
      tree.file(path, contents);
    }
    // The etc/apt folder separates the two negative answers: without it the result is
    // notAnAptSystem, with it but without the tool the result is off.
    if (test.expected != AutomaticUpdates::notAnAptSystem) {
      tree.folder("etc/apt");
    }
    EXPECT_EQ(tree.facts().automaticUpdates, test.expected) << test.label;
  }
}

TEST(SecurityPostureAuditTest, LinuxFactsBecomeTheFiveItems) {
  // A fixed moment passed to the audit, so the age of the signatures does not depend on when the
  // test runs.
  const vorn::Date now = vorn::dateFromTimeInterval(1'710'000'000);
  // 24 * 8 + 1 = 193 hours, an hour past eight full days, which is reported as "8 days old" and
  // keeps the count away from the exact day boundary.
  const vorn::Date eightDaysEarlier = now - std::chrono::hours(24 * 8 + 1);
  struct Case {
    const char* label;
    LinuxPostureFacts facts;
    std::vector<Verdict> expected;
  };
  // Signatures outrank the update setting in the fifth item: "all on" is protected although
  // updates are off, and stale signatures warn although updates are on. Without signatures the
  // setting decides: on gives "Automatic", off gives "Manual", and the default gives "Unknown".
  // For the first item either Secure Boot or an active lockdown mode is enough.
  const Case cases[] = {
      {"nothing on", {}, {{"Disabled / Custom", disabled}, {"Disabled", warning}, {"Off", warning},
                          {"Inactive", warning}, {"Unknown", unknown}}},
      {"all on",
       {true, "integrity", true, true, "ufw", ClamAVSignatures{"27190", now}, AutomaticUpdates::off},
       {{"Enabled", protected_}, {"Enabled", protected_}, {"Encrypted", protected_}, {"Enabled", protected_},
        {"v27190", protected_}}},
      {"lockdown alone counts, stale signatures warn",
       {false, "confidentiality", false, false, std::nullopt, ClamAVSignatures{"27000", eightDaysEarlier},
        AutomaticUpdates::on},
       {{"Enabled", protected_}, {"Disabled", warning}, {"Off", warning}, {"Inactive", warning},
        {"v27000 · 8 days old", warning}}},
      {"unattended updates without ClamAV", {false, "none", false, false, std::nullopt, std::nullopt,
                                             AutomaticUpdates::on},
       {{"Disabled / Custom", disabled}, {"Disabled", warning}, {"Off", warning}, {"Inactive", warning},
        {"Automatic", protected_}}},
      {"updates left to the user", {false, "none", false, false, std::nullopt, std::nullopt, AutomaticUpdates::off},
       {{"Disabled / Custom", disabled}, {"Disabled", warning}, {"Off", warning}, {"Inactive", warning},
        {"Manual", warning}}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(verdicts(SecurityPostureAudit::itemsFromLinuxFacts(test.facts, now)), test.expected) << test.label;
  }
  // Index 1 is the "all on" case, whose firewall name appears in the title checked below; moving
  // the cases around would break this.
  const auto items = SecurityPostureAudit::itemsFromLinuxFacts(cases[1].facts, now);
  EXPECT_EQ(items[0].id, "sip");
  EXPECT_EQ(items[0].title.in(VornLanguage::tr), "Güvenli Önyükleme & Çekirdek Kilidi");
  EXPECT_EQ(items[3].title.in(VornLanguage::tr), "Güvenlik Duvarı (ufw)");
  EXPECT_EQ(items[4].id, "xprotect");
  // Linux reuses ids such as "sip" and "xprotect", so this makes sure that no macOS wording comes
  // along with them in either language.
  for (const SecurityPostureItem& item : items) {
    for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
      EXPECT_EQ(item.title.in(language).find("macOS"), std::string::npos);
      EXPECT_EQ(item.detail.in(language).find("macOS"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace sorvik
