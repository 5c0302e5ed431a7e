#include "SorvikCore/Platform/AccountHomeTable.h"
#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/Safety/PathSafetyError.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Safety/SecureFileShredder.h"
#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include "support/TemporaryFolder.h"
#include "SorvikCore/support/FakeMountTable.h"
#include "support/FileFixtures.h"
#include "support/PrivateMountNamespace.h"
#include "support/WorkingFolderScope.h"

#include <fcntl.h>
#include <linux/btrfs.h>
#include <sys/ioctl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace sorvik {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;
using sorvik::testing::MountedTmpfs;
using sorvik::testing::FakeMountTable;
using sorvik::testing::MountedBind;
using sorvik::testing::inPrivateMountNamespace;

const std::string fileOnly = "Only local file URLs can be modified.";
const std::string rootText = "Root filesystem '/' is permanently protected.";
const std::string criticalText = "Critical system root directory cannot be deleted.";
const std::string homeText = "User home or one of its core folders cannot be deleted.";
const std::string credentialText = "Sensitive credential/keychain directory is permanently protected.";
const std::string volumeText = "Mounted volume root cannot be deleted.";
std::string systemText(const std::string& prefix) { return "System protected path '" + prefix + "' is blocked."; }

struct GuardCase {
  std::string name;
  std::string path;      // "~" stands for the synthetic home, "@" for the fixture folder
  std::string expected;  // the reason, or empty when allowed
};

std::ostream& operator<<(std::ostream& stream, const GuardCase& guardCase) { return stream << guardCase.name; }

class GuardTableTest : public ::testing::TestWithParam<GuardCase> {
 protected:
  TemporaryFolder folder_;
  std::string home_ = folder_.makeFolder("Users/alex").string();
};

std::string expand(const std::string& path, const std::string& home, const std::string& fixture) {
  if (!path.empty() && path[0] == '~') {
    return home + path.substr(1);
  }
  if (!path.empty() && path[0] == '@') {
    return fixture + path.substr(1);
  }
  return path;
}

TEST_P(GuardTableTest, GivesTheVerdictAndReason) {
  const FakeMountTable mounts({"/", "/mnt/data", (folder_ / "mounted").string()});
  MountTable::Override override(mounts);
  const std::string path = expand(GetParam().path, home_, folder_.path().string());
  const PathSafetyResult result = SIPProtectedPathGuard::validate(path, home_);
  if (GetParam().expected.empty()) {
    EXPECT_TRUE(result.isAllowed()) << path << ": " << result.reason();
  } else {
    EXPECT_EQ(result, PathSafetyResult::blocked(GetParam().expected)) << path;
  }
  EXPECT_EQ(SIPProtectedPathGuard::isProtected(path, home_), !GetParam().expected.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GuardTableTest,
    ::testing::Values(
        GuardCase{"OtherScheme", "https://example.com/file", fileOnly},
        GuardCase{"RelativePath", "Downloads/file", fileOnly},
        GuardCase{"Root", "/", rootText},
        GuardCase{"RootWithDoubleSlash", "//", rootText},
        GuardCase{"TmpWithTrailingSlash", "/tmp/", criticalText},
        GuardCase{"FileInsideTmp", "/tmp/report.pdf", ""},
        GuardCase{"VolumesFolder", "/Volumes", criticalText},
        GuardCase{"VolumeRoot", "/Volumes/Backup", volumeText},
        GuardCase{"InsideVolume", "/Volumes/Backup/Old", ""},
        GuardCase{"UsrLocalNamesUsr", "/usr/local/share/x", systemText("/usr")},
        GuardCase{"SystemDataNamesSystem", "/System/Volumes/Data/Users", systemText("/System")},
        GuardCase{"UsrLookalike", "/usrdata", ""},
        GuardCase{"DotDotIntoEtc", "/home/../etc/ssl", systemText("/etc")},
        GuardCase{"Home", "~", homeText},
        GuardCase{"HomeTrailingSlash", "~/", homeText},
        GuardCase{"HomeLibraryCaches", "~/Library/Caches", homeText},
        GuardCase{"HomeDownloads", "~/Downloads", homeText},
        GuardCase{"HomeDownloadsThroughDotDot", "~/Documents/../Downloads", homeText},
        GuardCase{"InsideCaches", "~/Library/Caches/com.example.app", ""},
        GuardCase{"InsideDownloads", "~/Downloads/setup.dmg", ""},
        GuardCase{"KeychainsFolder", "~/Library/Keychains", homeText},
        GuardCase{"InsideKeychains", "~/Library/Keychains/login.keychain-db", credentialText},
        GuardCase{"SshFolder", "~/.ssh", credentialText},
        GuardCase{"InsideSsh", "~/.ssh/id_ed25519", credentialText},
        GuardCase{"SshLookalike", "~/.sshx", ""},
        GuardCase{"InsideGnupg", "~/.gnupg/private-keys-v1.d/key", credentialText},
        GuardCase{"HomeParent", "@/Users", homeText},
        // Linux rows.
        GuardCase{"LinuxHomes", "/home", criticalText},
        GuardCase{"RootsHome", "/root", criticalText},
        GuardCase{"Mnt", "/mnt", criticalText},
        GuardCase{"VarTmp", "/var/tmp", criticalText},
        GuardCase{"FileInVarTmp", "/var/tmp/build.log", ""},
        GuardCase{"OptFolder", "/opt", criticalText},
        GuardCase{"InsideOpt", "/opt/tool/cache", ""},
        GuardCase{"Boot", "/boot/vmlinuz", systemText("/boot")},
        GuardCase{"Proc", "/proc/self/status", systemText("/proc")},
        GuardCase{"Sys", "/sys/kernel", systemText("/sys")},
        GuardCase{"Lib", "/lib/x86_64-linux-gnu/libc.so.6", systemText("/lib")},
        GuardCase{"Lib64", "/lib64/ld-linux-x86-64.so.2", systemText("/lib64")},
        GuardCase{"VarLib", "/var/lib/dpkg/status", systemText("/var/lib")},
        GuardCase{"Snap", "/snap/core/1", systemText("/snap")},
        GuardCase{"RunUser", "/run/user/1000/bus", systemText("/run")},
        GuardCase{"RunMediaUser", "/run/media/alex", systemText("/run")},
        GuardCase{"RunMedia", "/run/media", criticalText},
        GuardCase{"InsideRemovableMedia", "/run/media/alex/USB/photo.jpg", ""},
        GuardCase{"MountPointFromTable", "/mnt/data", volumeText},
        GuardCase{"InsideMountPoint", "/mnt/data/archive", ""},
        GuardCase{"FixtureMountPoint", "@/mounted", volumeText},
        GuardCase{"XdgConfig", "~/.config", homeText},
        GuardCase{"InsideXdgConfig", "~/.config/app/settings.json", ""},
        GuardCase{"XdgDataHome", "~/.local/share", homeText},
        GuardCase{"XdgTrash", "~/.local/share/Trash", homeText},
        GuardCase{"Autostart", "~/.config/autostart", homeText},
        GuardCase{"XdgCache", "~/.cache", homeText},
        GuardCase{"InsideXdgCache", "~/.cache/thumbnails", ""},
        GuardCase{"Pictures", "~/Pictures", homeText},
        GuardCase{"Keyrings", "~/.local/share/keyrings/login.keyring", credentialText},
        GuardCase{"Pki", "~/.pki/nssdb/cert9.db", credentialText}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

TEST(GuardTest, HomeReachedThroughALinkIsProtectedInBothForms) {
  TemporaryFolder folder;
  const auto realHome = folder.makeFolder("disk/alex");
  folder.makeFolder("disk/alex/Downloads");
  std::filesystem::create_directory_symlink(realHome, folder / "home-link");
  const std::string linkedHome = (folder / "home-link").string();

  for (const std::string& path : {linkedHome, linkedHome + "/Downloads", realHome.string(),
                                  realHome.string() + "/Downloads", realHome.string() + "/Library/Caches"}) {
    EXPECT_EQ(SIPProtectedPathGuard::validate(path, linkedHome), PathSafetyResult::blocked(homeText)) << path;
  }
  EXPECT_TRUE(SIPProtectedPathGuard::validate(realHome.string() + "/Downloads/a.zip", linkedHome).isAllowed());
}

TEST(GuardTest, LinksElsewhereAreJudgedByWhereTheyLead) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home/alex").string();
  folder.writeFile("home/alex/.ssh/id_ed25519", "secret");
  folder.makeFolder("projects");
  std::filesystem::create_directory_symlink(home + "/.ssh", folder / "projects/keys");
  std::filesystem::create_directory_symlink("/usr/share", folder / "projects/shared");
  std::filesystem::create_directory_symlink("/usr/share", home + "/.ssh/to-usr");

  EXPECT_EQ(SIPProtectedPathGuard::validate((folder / "projects/keys/id_ed25519").string(), home),
            PathSafetyResult::blocked(credentialText));
  EXPECT_EQ(SIPProtectedPathGuard::validate((folder / "projects/keys").string(), home),
            PathSafetyResult::blocked(credentialText));
  EXPECT_EQ(SIPProtectedPathGuard::validate((folder / "projects/shared").string(), home),
            PathSafetyResult::blocked(systemText("/usr")));
  // The path as given is tested before the resolved one.
  EXPECT_EQ(SIPProtectedPathGuard::validate(home + "/.ssh/to-usr", home), PathSafetyResult::blocked(credentialText));
  // An item that does not exist yet is judged through its existing parents.
  EXPECT_EQ(SIPProtectedPathGuard::validate((folder / "projects/shared/not-there/x").string(), home),
            PathSafetyResult::blocked(systemText("/usr")));
}

TEST(GuardTest, FoldersNamedInUserDirsAreProtectedButNotTheirContents) {
  TemporaryFolder folder;
  ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").string());
  folder.writeFile("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + (folder / "Bilder").string() + "\"\n");
  const std::string home = folder.makeFolder("home").string();
  EXPECT_EQ(SIPProtectedPathGuard::validate((folder / "Bilder").string(), home), PathSafetyResult::blocked(homeText));
  EXPECT_TRUE(SIPProtectedPathGuard::validate((folder / "Bilder/urlaub.jpg").string(), home).isAllowed());
}

// The user folders themselves, with no user-dirs.dirs at their default
// names; a renamed one where the file puts it and at its old name both.
TEST(GuardTest, UserFoldersAreProtectedAtTheirDefaultNamesAndWhereTheFilePutsThem) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  ScopedEnvironment homeVariable("HOME", home);
  ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
  for (const char* name : {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Public", "Templates"}) {
    EXPECT_EQ(SIPProtectedPathGuard::validate(home + "/" + name, home), PathSafetyResult::blocked(homeText)) << name;
    EXPECT_TRUE(SIPProtectedPathGuard::validate(home + "/" + name + "/clip.mkv", home).isAllowed()) << name;
  }
  folder.writeFile("home/.config/user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
  for (const char* name : {"Filme", "Videos"}) {
    EXPECT_EQ(SIPProtectedPathGuard::validate(home + "/" + name, home), PathSafetyResult::blocked(homeText)) << name;
  }
  EXPECT_TRUE(SIPProtectedPathGuard::validate(home + "/Movies", home).isAllowed());
}

TEST(GuardTest, TheHomeTrashIsProtectedWhereverTheDataHomeLies) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").string());
  folder.makeFolder("data/Trash/files");
  for (const std::string relative : {"data/Trash", "data/Trash/files", "data/Trash/info/"}) {
    EXPECT_EQ(SIPProtectedPathGuard::validate((folder / relative).string(), home), PathSafetyResult::blocked(homeText))
        << relative;
  }
  for (const std::string relative : {"data/Trash/files/old.txt", "data/applications"}) {
    EXPECT_TRUE(SIPProtectedPathGuard::validate((folder / relative).string(), home).isAllowed()) << relative;
  }
}

// The application's own settings, lists, history and the suite's shared
// account are refused on every road, by path and by place (a bind mount
// of its data folder elsewhere leads to the same refusal); a sibling
// application's own folder beside them is that application's to lose.
TEST(GuardTest, TheApplicationsOwnFoldersAreRefused) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").string());
  ScopedEnvironment configHome("XDG_CONFIG_HOME", (folder / "config").string());
  folder.writeFile("data/Velmora/Sorvik/ignore-list.json", "{}");
  folder.writeFile("data/Velmora/Sorvik/cleanup-history.json", "{}");
  folder.writeFile("data/Velmora/account.json", "{}");
  folder.writeFile("data/Velmora/Tindle/state.json", "{}");
  folder.writeFile("config/Velmora/Sorvik/settings.json", "{}");
  std::filesystem::create_directory_symlink(folder / "data/Velmora/Sorvik", folder / "link-to-own");
  const std::string ownText = "This holds Sorvik's own settings, lists or history; only Sorvik itself changes it.";
  for (const std::string relative :
       {"data/Velmora", "data/Velmora/Sorvik", "data/Velmora/Sorvik/ignore-list.json",
        "data/Velmora/Sorvik/cleanup-history.json", "data/Velmora/account.json", "config/Velmora",
        "config/Velmora/Sorvik", "config/Velmora/Sorvik/settings.json", "link-to-own/ignore-list.json"}) {
    EXPECT_EQ(SIPProtectedPathGuard::validate((folder / relative).string(), home), PathSafetyResult::blocked(ownText))
        << relative;
  }
  for (const std::string relative : {"data/Velmora/Tindle", "data/Velmora/Tindle/state.json", "data/Velmora-old"}) {
    EXPECT_TRUE(SIPProtectedPathGuard::validate((folder / relative).string(), home).isAllowed()) << relative;
  }
}

// Every folder the application and its kit write, and what each holds, is
// refused on a synthetic home: the stores, logs and settings, the suite's
// language packs, telemetry, model catalogue and account files, the
// single-instance slots and the chores' hand-off folders (in the runtime
// folder, and in the cache where a session has none). The suite's folders
// that hold them are refused themselves; a sibling application's folder in
// them is that application's.
TEST(GuardTest, EveryFolderTheApplicationWritesIsRefusedWithWhatItHolds) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").string());
  ScopedEnvironment configHome("XDG_CONFIG_HOME", (folder / "config").string());
  ScopedEnvironment cacheHome("XDG_CACHE_HOME", (folder / "cache").string());
  ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.makeFolder("runtime").string());
  ScopedEnvironment accountFolder("VELMORA_ACCOUNT_DIR", std::nullopt);
  ScopedEnvironment siblingAccountFolder("BRANNICK_ACCOUNT_DIR", std::nullopt);
  const std::string ownText = "This holds Sorvik's own settings, lists or history; only Sorvik itself changes it.";
  const std::vector<std::string> refused{
      "data/Velmora",
      "config/Velmora",
      "cache/Velmora",
      "data/Velmora/Sorvik/logs/sorvik.log",
      "config/Velmora/Sorvik/settings.json",
      "data/Velmora/Localizations/Custom/tr.json",
      "data/Velmora/SuiteTelemetry/LiveTiles/sorvik.json",
      "data/Velmora/SuiteTelemetry/Commands/sorvik.json",
      "data/Velmora/AI",
      "data/Velmora/AI/models.json",
      "data/Velmora/account.json",
      "data/Velmora/Account/account.json",
      "data/com.brannick.brannick/account.json",
      "cache/Velmora/instances",
      "cache/Velmora/instances/sorvik.lock",
      "runtime/Velmora",
      "runtime/Velmora/sorvik.socket",
      "runtime/Velmora/sorvik-handoff-abc/fontconfig",
  };
  // Each place that holds no other of the list is made a file.
  for (const std::string& relative : refused) {
    if (std::none_of(refused.begin(), refused.end(),
                     [&](const std::string& other) { return other.starts_with(relative + "/"); })) {
      folder.writeFile(relative, "x");
    }
  }
  for (const std::string relative : {"data/Velmora/Tindle/state.json", "cache/Velmora/Tindle/blob",
                                     "data/com.brannick.brannick/settings.json", "runtime/other.socket"}) {
    folder.writeFile(relative, "x");
  }
  for (const std::string& relative : refused) {
    EXPECT_EQ(SIPProtectedPathGuard::validate((folder / relative).string(), home), PathSafetyResult::blocked(ownText))
        << relative;
  }
  for (const std::string relative :
       {"data/Velmora/Tindle/state.json", "cache/Velmora/Tindle", "cache/Velmora-old", "data/com.brannick.brannick",
        "data/com.brannick.brannick/settings.json", "runtime/other.socket"}) {
    EXPECT_TRUE(SIPProtectedPathGuard::validate((folder / relative).string(), home).isAllowed()) << relative;
  }
}

// The guard knows every kind of folder the application names, and the list
// it reads holds every kind there is: a folder a new part of the
// application writes, named where the others are, is refused with what it
// holds without a word more.
TEST(GuardTest, KnowsEveryKindOfFolderTheApplicationNames) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").string());
  ScopedEnvironment configHome("XDG_CONFIG_HOME", (folder / "config").string());
  ScopedEnvironment cacheHome("XDG_CACHE_HOME", (folder / "cache").string());
  ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.makeFolder("runtime").string());
  ScopedEnvironment accountFolder("VELMORA_ACCOUNT_DIR", (folder / "account").string());
  const std::string ownText = "This holds Sorvik's own settings, lists or history; only Sorvik itself changes it.";
  size_t kinds = 0;
  // Every value an enumerator may have, named or not: only the named ones
  // have a place.
  for (int index = 0; index < 256; ++index) {
    const auto kind = static_cast<vorn::OwnFolder>(index);
    const std::filesystem::path place = vorn::ownFolderPath(kind, "Sorvik");
    if (place.empty()) {
      continue;
    }
    ++kinds;
    SCOPED_TRACE(place.string());
    EXPECT_NE(std::find(vorn::allOwnFolders.begin(), vorn::allOwnFolders.end(), kind), vorn::allOwnFolders.end());
    EXPECT_TRUE(place.string().starts_with(folder.path().string() + "/")) << "outside the synthetic home";
    EXPECT_EQ(SIPProtectedPathGuard::validate(place.string(), home), PathSafetyResult::blocked(ownText));
    const PathSafetyResult inside = SIPProtectedPathGuard::validate((place / "inside").string(), home);
    EXPECT_EQ(inside.isAllowed(), !vorn::ownsContents(kind)) << inside.reason();
  }
  EXPECT_EQ(kinds, vorn::allOwnFolders.size());
}

TEST(GuardTest, TheBaseFoldersAreProtectedWhereverXdgPutsThem) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  const auto data = folder.makeFolder("elsewhere/data");
  folder.writeFile("elsewhere/data/keyrings/login.keyring", "secret");
  folder.makeFolder("elsewhere/data/Trash/files");
  // Reached through a link, so the real folder is protected as well as the named one.
  std::filesystem::create_directory_symlink(data, folder / "data");
  ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").string());
  ScopedEnvironment configHome("XDG_CONFIG_HOME", (folder / "config").string());
  ScopedEnvironment cacheHome("XDG_CACHE_HOME", (folder / "cache").string());

  const std::vector<std::pair<std::string, std::string>> refused{
      {"data", homeText},
      {"elsewhere/data", homeText},
      {"elsewhere/data/Trash/info", homeText},
      {"data/keyrings", credentialText},
      {"elsewhere/data/keyrings", credentialText},
      {"elsewhere/data/keyrings/login.keyring", credentialText},
      {"config", homeText},
      {"config/autostart/", homeText},
      {"cache", homeText},
  };
  for (const auto& [relative, reason] : refused) {
    EXPECT_EQ(SIPProtectedPathGuard::validate((folder / relative).string(), home), PathSafetyResult::blocked(reason))
        << relative;
  }
  for (const std::string relative : {"elsewhere/data/applications", "elsewhere/data/keyringsOld",
                                     "elsewhere/data/Trash/files/old.txt", "config/app/settings.json",
                                     "config/autostart/tool.desktop", "cache/thumbnails"}) {
    EXPECT_TRUE(SIPProtectedPathGuard::validate((folder / relative).string(), home).isAllowed()) << relative;
  }
}

TEST(GuardTest, TheTrashFoldersOfEveryVolumeAreProtectedButNotWhatTheyHold) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  const std::string volume = folder.makeFolder("usb").string();
  // A folder with this user's Trash name that another user owns is no Trash
  // of this user's.
  const std::string taken = folder.makeFolder("taken").string();
  const std::string uid = std::to_string(::getuid());
  const std::string otherUid = std::to_string(::getuid() + 1);
  const std::string takenTrash = folder.makeFolder("taken/.Trash-" + uid + "/files").parent_path().string();
  ASSERT_EQ(::chown(takenTrash.c_str(), ::getuid() + 1, ::getgid()), 0);
  const FakeMountTable mounts({"/", volume, taken});
  MountTable::Override override(mounts);

  const std::vector<std::string> trashFolders{volume + "/.Trash",
                                              volume + "/.Trash/" + uid,
                                              volume + "/.Trash/" + uid + "/files",
                                              volume + "/.Trash/" + uid + "/info/",
                                              volume + "/.Trash-" + uid,
                                              volume + "/.Trash-" + uid + "/files",
                                              volume + "/.Trash-" + uid + "/info",
                                              "/.Trash",
                                              "/.Trash-" + uid + "/info",
                                              "/.Trash/" + uid + "/files"};
  for (const std::string& path : trashFolders) {
    EXPECT_EQ(SIPProtectedPathGuard::validate(path, home), PathSafetyResult::blocked(homeText)) << path;
  }
  // What the Trash holds, other users' Trash folders, and Trash-like names
  // that are not at a volume's top.
  const std::vector<std::string> deletable{volume + "/.Trash-" + uid + "/files/report.pdf",
                                           volume + "/.Trash-" + uid + "/info/report.pdf.trashinfo",
                                           volume + "/.Trash/" + uid + "/files/report.pdf",
                                           volume + "/.Trash/files",
                                           volume + "/.Trash-" + otherUid,
                                           volume + "/.Trash/" + otherUid + "/files",
                                           volume + "/photos/.Trash-" + uid + "/info",
                                           (folder / ".Trash-").string() + uid + "/info",
                                           volume + "/files",
                                           takenTrash,
                                           takenTrash + "/files"};
  for (const std::string& path : deletable) {
    EXPECT_TRUE(SIPProtectedPathGuard::validate(path, home).isAllowed()) << path;
  }
}

// ".." after a link is taken from where the link leads, as the kernel takes
// it, not as text: "w/l/../passwd" with w/l leading into /usr/share is
// /usr/share/passwd, not w/passwd.
TEST(GuardTest, DotDotAfterALinkIsJudgedWhereTheKernelGoes) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  folder.makeFolder("w");
  std::filesystem::create_directory_symlink("/usr/share/doc", folder / "w/l");
  EXPECT_EQ(SIPProtectedPathGuard::validate((folder / "w/l/../passwd").string(), home),
            PathSafetyResult::blocked("System protected path '/usr' is blocked."));
  EXPECT_TRUE(SIPProtectedPathGuard::validate((folder / "w/passwd").string(), home).isAllowed());
  // The folder of a ".." that does not exist cannot be reached: refused.
  EXPECT_FALSE(SIPProtectedPathGuard::validate((folder / "w/missing/../passwd").string(), home).isAllowed());
}

// Run as root, every account's home is within reach: each is refused as a
// whole, as is /lost+found; what lies inside them stays a matter of the
// other rules.
TEST(GuardTest, EveryAccountsHomeIsRefused) {
  std::vector<std::string> homes;
  ::setpwent();
  while (const struct passwd* entry = ::getpwent()) {
    if (entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
      homes.emplace_back(entry->pw_dir);
    }
  }
  ::endpwent();
  ASSERT_FALSE(homes.empty());
  for (const std::string& home : homes) {
    EXPECT_FALSE(SIPProtectedPathGuard::validate(home, "/home/nobody-here").isAllowed()) << home;
  }
  EXPECT_FALSE(SIPProtectedPathGuard::validate("/lost+found", "/home/nobody-here").isAllowed());
  EXPECT_TRUE(SIPProtectedPathGuard::validate("/lost+foundling", "/home/nobody-here").isAllowed());
}

class FakeAccountHomeTable : public AccountHomeTable {
 public:
  explicit FakeAccountHomeTable(std::vector<std::string> homes) : homes_(std::move(homes)) {}
  std::vector<std::string> homes() const override { return homes_; }

 private:
  std::vector<std::string> homes_;
};

// Run as root, a folder beside the accounts' homes that no account names (a
// removed account's, a directory service user's) is refused as a whole, in
// the folder the database names and in the folder it really is; what lies
// inside it stays allowed, and so does what lies elsewhere.
TEST(GuardTest, EveryItemRightBesideTheAccountsHomesIsRefused) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("me").string();
  const std::string base = std::filesystem::canonical(folder.path()).string();
  std::filesystem::create_directories(base + "/homes/alex");
  std::filesystem::create_directories(base + "/disk/users/sam");
  std::filesystem::create_directory_symlink(base + "/disk/users", base + "/users");
  const FakeAccountHomeTable accounts({base + "/homes/alex", base + "/users/sam", "/"});
  AccountHomeTable::Override override(accounts);
  const std::string besideText =
      "This item lies directly in a folder of user homes and may be another user's home; it cannot be deleted as "
      "a whole.";

  const std::vector<std::pair<std::string, std::string>> cases{
      {"/homes/alex", homeText},
      {"/homes", homeText},
      {"/homes/ghost", besideText},
      {"/homes/ghost/", besideText},
      {"/homes/notes.txt", besideText},
      {"/users/ghost", besideText},       // as the database names the folder
      {"/disk/users/ghost", besideText},  // where it really is
      {"/disk/users", homeText},
      {"/disk", homeText},
      {"/homes/ghost/notes.txt", ""},
      {"/homes/alex/Downloads", ""},
      {"/disk/users/ghost/work", ""},
      {"/homesick", ""},
      {"/other/ghost", ""},
  };
  for (const auto& [relative, reason] : cases) {
    const PathSafetyResult result = SIPProtectedPathGuard::validate(base + relative, home);
    if (reason.empty()) {
      EXPECT_TRUE(result.isAllowed()) << relative << ": " << result.reason();
    } else {
      EXPECT_EQ(result, PathSafetyResult::blocked(reason)) << relative;
    }
  }
  // A home at the root does not make every top-level folder a home: those
  // are judged by the system's tables.
  EXPECT_TRUE(SIPProtectedPathGuard::validate("/usrdata", home).isAllowed());
  ScopedEnvironment turkish("LANGUAGE", "tr");
  EXPECT_EQ(SIPProtectedPathGuard::validate(base + "/homes/ghost", home).reason(),
            "Bu öğe doğrudan kullanıcı ana dizinlerinin bulunduğu bir klasörde ve başka bir kullanıcının ana dizini "
            "olabilir; bütün olarak silinemez.");
}

TEST(GuardTest, ReasonFollowsTheInterfaceLanguage) {
  ScopedEnvironment turkish("LANGUAGE", "tr");
  EXPECT_EQ(SIPProtectedPathGuard::validate("/usr/bin", "/home/alex").reason(),
            "Sistem korumalı '/usr' yolu engellendi.");
  EXPECT_EQ(SIPProtectedPathGuard::validate("/", "/home/alex").reason(),
            "Kök dosya sistemi '/' kalıcı olarak korunmaktadır.");
}

TEST(GuardTest, ValidateOrThrowCarriesThePathAsGiven) {
  const std::string path = "/home/alex/.ssh/";
  try {
    SIPProtectedPathGuard::validateOrThrow(path, "/home/alex");
    FAIL() << "expected a refusal";
  } catch (const PathSafetyError& error) {
    EXPECT_EQ(error.kind(), PathSafetyError::Kind::protectedPath);
    EXPECT_EQ(error.path(), path);
    EXPECT_EQ(error.errorDescription(), credentialText + " (" + path + ")");
    EXPECT_STREQ(error.what(), error.errorDescription().c_str());
  }
  EXPECT_NO_THROW(SIPProtectedPathGuard::validateOrThrow("/home/alex/Downloads/a.zip", "/home/alex"));
}

TEST(GuardTest, NoticesAVolumeMountedAfterAnEarlierCheck) {
  TemporaryFolder folder;
  const auto mountPoint = folder.makeFolder("volume");
  const std::string home = folder.makeFolder("home").string();
  EXPECT_TRUE(SIPProtectedPathGuard::validate(mountPoint.string(), home).isAllowed());
  MountedTmpfs tmpfs(mountPoint, "1m");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs.error() << "); needs root";
  }
  EXPECT_EQ(SIPProtectedPathGuard::validate(mountPoint.string(), home), PathSafetyResult::blocked(volumeText));
  EXPECT_TRUE(SIPProtectedPathGuard::validate((mountPoint / "file").string(), home).isAllowed());
}

TEST(MountTableTest, AnUnreadableTableIsReportedAndRefusesEveryPath) {
  TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  folder.writeFile("mountinfo",
                   "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                   "40 22 8:17 / /mnt/my\\040disk rw,relatime shared:2 - ext4 /dev/sdb1 rw\n");
  const auto readable = MountTable::readingFile((folder / "mountinfo").string());
  ASSERT_NE(readable->mountPoints(), nullptr);
  EXPECT_EQ(*readable->mountPoints(), (std::vector<std::string>{"/", "/mnt/my disk"}));

  folder.writeFile("empty-mountinfo", "");
  for (const std::string file : {"missing-mountinfo", "empty-mountinfo"}) {
    const auto unreadable = MountTable::readingFile((folder / file).string());
    EXPECT_EQ(unreadable->mountPoints(), nullptr) << file;
    EXPECT_EQ(unreadable->mountPointHolding("/mnt/my disk/a"), "/") << file;
  }

  const auto unreadable = MountTable::readingFile((folder / "missing-mountinfo").string());
  MountTable::Override override(*unreadable);
  const PathSafetyResult refusal = PathSafetyResult::blocked(
      "The list of mounted volumes cannot be read; nothing can be deleted until it can.");
  for (const std::string& path : {(folder / "report.pdf").string(), home + "/Downloads/a.zip", std::string("/tmp/x")}) {
    EXPECT_EQ(SIPProtectedPathGuard::validate(path, home), refusal) << path;
  }
  // A reason of its own still comes first.
  EXPECT_EQ(SIPProtectedPathGuard::validate("/", home), PathSafetyResult::blocked(rootText));
}

// A bind mount is a second path to a place: what the guard refuses under
// one name it refuses under every other, the places themselves and what lies
// in a protected subtree. What a home folder holds stays allowed however it
// is reached. Judged one by one and with a guard prepared for the request.
TEST(GuardPlacesTest, AProtectedPlaceReachedThroughABindMountIsRefused) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  const MountedTmpfs volume(folder / "volume", "1m");
  ASSERT_TRUE(volume.mounted()) << volume.error();
  const std::string home = (folder / "volume/home").string();
  folder.writeFile("volume/home/.ssh/id_rsa", "key");
  folder.writeFile("volume/home/Documents/report.txt", "report");
  folder.writeFile("volume/home/notes.txt", "notes");
  const MountedBind boundKeys(home + "/.ssh", folder.makeFolder("volume/bound-keys"));
  const MountedBind boundHome(home, folder.makeFolder("volume/bound-home"));
  const MountedBind boundEtc("/etc", folder.makeFolder("volume/bound-etc"));
  for (const MountedBind* bind : {&boundKeys, &boundHome, &boundEtc}) {
    ASSERT_TRUE(bind->mounted()) << bind->error();
  }
  const struct {
    const char* name;
    std::string path;
    std::string expected;  // empty: allowed
  } cases[] = {
      {"a key in a bound .ssh", (folder / "volume/bound-keys/id_rsa").string(), credentialText},
      {".ssh of a bound home", (folder / "volume/bound-home/.ssh").string(), credentialText},
      {"a key through a bound home", (folder / "volume/bound-home/.ssh/id_rsa").string(), credentialText},
      {"Documents of a bound home", (folder / "volume/bound-home/Documents").string(), homeText},
      {"the passwords of a bound /etc", (folder / "volume/bound-etc/passwd").string(), systemText("/etc")},
      {"a new file in a bound /etc", (folder / "volume/bound-etc/new-file").string(), systemText("/etc")},
      {"a file in Documents", (folder / "volume/bound-home/Documents/report.txt").string(), ""},
      {"a file of a bound home", (folder / "volume/bound-home/notes.txt").string(), ""},
  };
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(home);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    for (const PathSafetyResult& result :
         {SIPProtectedPathGuard::validate(test.path, home), SIPProtectedPathGuard::validate(test.path, guard)}) {
      if (test.expected.empty()) {
        EXPECT_TRUE(result.isAllowed()) << result.reason();
      } else {
        EXPECT_EQ(result, PathSafetyResult::blocked(test.expected));
      }
    }
  }
}

// A bind mount of a folder from inside a protected place: ".." of the
// mount's root leads to where it is mounted, past the protected folders that
// hold it on its own file system. Those folders still judge what lies in it,
// through a mount of a bind, and on the system's own volume (a folder of
// /run shown elsewhere is /run's, as a volume mounted below /run is not);
// the content of a home folder stays allowed by the same road.
TEST(GuardPlacesTest, AFolderFromInsideAProtectedPlaceBoundElsewhereIsRefused) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  const MountedTmpfs volume(folder / "volume", "1m");
  ASSERT_TRUE(volume.mounted()) << volume.error();
  const std::string home = (folder / "volume/home").string();
  folder.writeFile("volume/home/.ssh/keys/deeper/id_ed25519", "key");
  folder.writeFile("volume/home/Documents/project/report.txt", "report");
  // A folder of /run on /run's own file system (not a volume mounted there).
  std::optional<std::filesystem::path> runFolder;
  struct stat run {};
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/run", error), end;
       !error && entry != end && !runFolder && ::stat("/run", &run) == 0; entry.increment(error)) {
    struct stat info {};
    if (::lstat(entry->path().c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == run.st_dev) {
      runFolder = entry->path();
    }
  }
  const MountedBind boundKeys(home + "/.ssh/keys", folder.makeFolder("volume/bound-keys"));
  ASSERT_TRUE(boundKeys.mounted()) << boundKeys.error();
  // The bind of a folder seen through a bind: the table names it by its place
  // on the file system all the same.
  const MountedBind boundDeeper(folder / "volume/bound-keys/deeper", folder.makeFolder("volume/bound-deeper"));
  const MountedBind boundShare("/usr/share", folder.makeFolder("volume/bound-share"));
  const MountedBind boundProject(home + "/Documents/project", folder.makeFolder("volume/bound-project"));
  for (const MountedBind* bind : {&boundDeeper, &boundShare, &boundProject}) {
    ASSERT_TRUE(bind->mounted()) << bind->error();
  }
  struct Case {
    const char* name;
    std::string path;
    std::string expected;  // empty: allowed
  };
  std::vector<Case> cases{
      {"a key in a bound folder of .ssh", (folder / "volume/bound-keys/deeper/id_ed25519").string(), credentialText},
      {"a folder in it", (folder / "volume/bound-keys/deeper").string(), credentialText},
      {"a new file in it", (folder / "volume/bound-keys/new-file").string(), credentialText},
      {"a key through a bind of the bind", (folder / "volume/bound-deeper/id_ed25519").string(), credentialText},
      {"a file in a bound folder of /usr", (folder / "volume/bound-share/new-file").string(), systemText("/usr")},
      {"a file in a bound folder of Documents", (folder / "volume/bound-project/report.txt").string(), ""},
  };
  std::optional<MountedBind> boundRun;
  if (runFolder) {
    boundRun.emplace(*runFolder, folder.makeFolder("volume/bound-run"));
    ASSERT_TRUE(boundRun->mounted()) << boundRun->error();
    cases.push_back(
        {"a file in a bound folder of /run", (folder / "volume/bound-run/new-file").string(), systemText("/run")});
  }
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(home);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    for (const PathSafetyResult& result :
         {SIPProtectedPathGuard::validate(test.path, home), SIPProtectedPathGuard::validate(test.path, guard)}) {
      if (test.expected.empty()) {
        EXPECT_TRUE(result.isAllowed()) << result.reason();
      } else {
        EXPECT_EQ(result, PathSafetyResult::blocked(test.expected));
      }
    }
  }
}

// The folders above a bound folder are reached through any mount that shows
// them: where a later mount covers the bound folder's place on the mount
// that shows its whole file system, a bind of a folder above it still leads
// there.
TEST(GuardPlacesTest, TheFoldersAboveABoundFolderAreFoundThroughAnyMountShowingThem) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  const MountedTmpfs volume(folder / "volume", "1m");
  ASSERT_TRUE(volume.mounted()) << volume.error();
  const std::string home = (folder / "volume/home").string();
  folder.writeFile("volume/home/.ssh/keys/id_ed25519", "key");
  const MountedBind boundKeys(home + "/.ssh/keys", folder.makeFolder("volume/bound-keys"));
  const MountedBind boundHome(home, folder.makeFolder("volume/bound-home"));
  const MountedTmpfs cover(home + "/.ssh/keys", "1m");
  for (const MountedBind* bind : {&boundKeys, &boundHome}) {
    ASSERT_TRUE(bind->mounted()) << bind->error();
  }
  ASSERT_TRUE(cover.mounted()) << cover.error();
  const std::string key = (folder / "volume/bound-keys/id_ed25519").string();
  EXPECT_EQ(SIPProtectedPathGuard::validate(key, home), PathSafetyResult::blocked(credentialText));
}

// The application's own folders are a place: reached through a bind
// mount, they are refused as by their own path.
TEST(GuardPlacesTest, TheApplicationsOwnFoldersReachedThroughABindMountAreRefused) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").string());
  folder.writeFile("data/Velmora/Sorvik/ignore-list.json", "{}");
  const MountedBind bound(folder / "data/Velmora", folder.makeFolder("elsewhere"));
  ASSERT_TRUE(bound.mounted()) << bound.error();
  const std::string ownText = "This holds Sorvik's own settings, lists or history; only Sorvik itself changes it.";
  for (const std::string relative : {"elsewhere/Sorvik", "elsewhere/Sorvik/ignore-list.json"}) {
    EXPECT_EQ(SIPProtectedPathGuard::validate((folder / relative).string(), home), PathSafetyResult::blocked(ownText))
        << relative;
  }
}

// An overlay has a device of its own and a root whose ".." leads to where
// it is mounted: what lies on it lies in its layers as well, and is judged
// there. An upper layer inside the credential folder, the home itself as
// the upper layer, /etc as a lower layer: each refuses what it holds, and
// what is ordinary in them stays allowed, also through a bind of a folder
// of the overlay. An overlay whose layers were given by relative paths, or
// whose layers lie on two file systems (where the overlay numbers what it
// shows its own way, and nothing proves a layer), cannot be placed, and
// refuses everything on it.
TEST(GuardPlacesTest, AnItemOnAnOverlayIsJudgedByTheLayersThatHoldIt) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  const MountedTmpfs volume(folder / "volume", "2m");
  ASSERT_TRUE(volume.mounted()) << volume.error();
  const std::filesystem::path root = folder / "volume";
  const std::string home = (root / "home").string();
  folder.writeFile("volume/home/.ssh/keys/id_1", "key");
  folder.writeFile("volume/home/Documents/report.txt", "report");
  folder.writeFile("volume/home/notes.txt", "notes");
  folder.writeFile("volume/lower/plain/a.txt", "a");
  for (const char* work : {"volume/work-keys", "volume/work-home", "volume/work-relative", "volume/upper-relative"}) {
    folder.makeFolder(work);
  }
  using sorvik::testing::MountedOverlay;
  const MountedOverlay keys({.lowers = {root / "lower"}, .upper = home + "/.ssh/keys", .work = root / "work-keys"},
                            root / "merged-keys");
  const MountedOverlay wholeHome({.lowers = {root / "lower"}, .upper = home, .work = root / "work-home"},
                                 root / "merged-home");
  // /etc as a lower layer, the upper one beside the volume: on the file
  // system of /etc where that is the temporary folder's, else on another.
  const std::filesystem::path besideVolume = folder.makeFolder("upper-etc");
  folder.makeFolder("work-etc");
  struct stat etc {};
  struct stat beside {};
  ASSERT_EQ(::stat("/etc", &etc), 0);
  ASSERT_EQ(::stat(besideVolume.c_str(), &beside), 0);
  const bool etcSharesAFileSystem = etc.st_dev == beside.st_dev;
  const MountedOverlay overEtc({.lowers = {"/etc"}, .upper = besideVolume, .work = folder / "work-etc"},
                               root / "merged-etc");
  const MountedTmpfs otherVolume(folder / "other-volume", "1m");
  ASSERT_TRUE(otherVolume.mounted()) << otherVolume.error();
  folder.makeFolder("other-volume/upper");
  folder.makeFolder("other-volume/work");
  const MountedOverlay twoFileSystems(
      {.lowers = {root / "lower"}, .upper = folder / "other-volume/upper", .work = folder / "other-volume/work"},
      root / "merged-two");
  std::optional<MountedOverlay> relative;
  {
    const sorvik::testing::WorkingFolderScope inVolume(root);
    relative.emplace(MountedOverlay::Layers{.lowers = {"lower"}, .upper = "upper-relative", .work = "work-relative"},
                     root / "merged-relative");
  }
  const MountedOverlay* const overlays[] = {&keys, &wholeHome, &overEtc, &twoFileSystems, &*relative};
  for (const MountedOverlay* overlay : overlays) {
    ASSERT_TRUE(overlay->mounted()) << overlay->error();
  }
  const MountedBind boundPlain(root / "merged-home/Documents", folder.makeFolder("volume/bound-documents"));
  ASSERT_TRUE(boundPlain.mounted()) << boundPlain.error();
  const std::string unplaced =
      "The item lies on an overlay whose layers cannot be located, so its real location is unknown.";
  const struct {
    const char* name;
    std::string path;
    std::string expected;  // empty: allowed
  } cases[] = {
      {"a key of an upper layer in .ssh", (root / "merged-keys/id_1").string(), credentialText},
      {"a new file there", (root / "merged-keys/new-file").string(), credentialText},
      {"a lower file shown over .ssh", (root / "merged-keys/plain/a.txt").string(), credentialText},
      {".ssh of the home as an upper layer", (root / "merged-home/.ssh").string(), credentialText},
      {"a key through it", (root / "merged-home/.ssh/keys/id_1").string(), credentialText},
      {"Documents of the home as an upper layer", (root / "merged-home/Documents").string(), homeText},
      {"a file in that Documents", (root / "merged-home/Documents/report.txt").string(), ""},
      {"a file of the home", (root / "merged-home/notes.txt").string(), ""},
      {"a file through a bind of that Documents", (root / "bound-documents/report.txt").string(), ""},
      {"the passwords of /etc as a lower layer", (root / "merged-etc/passwd").string(),
       etcSharesAFileSystem ? systemText("/etc") : unplaced},
      {"a new file over /etc", (root / "merged-etc/new-file").string(),
       etcSharesAFileSystem ? systemText("/etc") : unplaced},
      {"a file of layers on two file systems", (root / "merged-two/plain/a.txt").string(), unplaced},
      {"a file on an overlay of relative layers", (root / "merged-relative/plain/a.txt").string(), unplaced},
  };
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(home);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    for (const PathSafetyResult& result :
         {SIPProtectedPathGuard::validate(test.path, home), SIPProtectedPathGuard::validate(test.path, guard)}) {
      if (test.expected.empty()) {
        EXPECT_TRUE(result.isAllowed()) << result.reason();
      } else {
        EXPECT_EQ(result, PathSafetyResult::blocked(test.expected));
      }
    }
  }
}

// The mount table keeps an overlay's layers by the names they were given.
// A layer counts only where it proves to be the one the overlay uses: an
// upper layer named through a link since pointed at a look-alike, or moved
// into .ssh after the overlay was made, leaves the overlay unplaced, while
// a link that still leads to the layer, or a layer named the newer way, is
// followed to where the layer really lies.
TEST(GuardPlacesTest, AnOverlayIsJudgedOnlyByLayersProvedToBeItsOwn) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  using sorvik::testing::MountedOverlay;
  using sorvik::testing::MountedStaleOverlay;
  const TemporaryFolder folder;
  const MountedTmpfs volume(folder / "volume", "4m");
  ASSERT_TRUE(volume.mounted()) << volume.error();
  const std::filesystem::path root = folder / "volume";
  const std::string home = (root / "home").string();
  folder.writeFile("volume/home/Documents/report.txt", "report");
  const MountedStaleOverlay relinked(MountedStaleOverlay::Stale::relinked, root / "home/.ssh/keys-a",
                                     {{"id_a", "key"}, {"notes/plain.txt", "plain"}}, root / "merged-a");
  const MountedStaleOverlay moved(MountedStaleOverlay::Stale::moved, root / "home/.ssh/keys-b",
                                  {{"id_b", "key"}}, root / "merged-b");
  for (const MountedStaleOverlay* overlay : {&relinked, &moved}) {
    ASSERT_TRUE(overlay->mounted()) << overlay->error();
  }
  // A link that still leads where it did when the overlay was made.
  folder.writeFile("volume/home/.ssh/keys-c/id_c", "key");
  folder.makeFolder("volume/work-c");
  folder.makeFolder("volume/lower-c");
  std::filesystem::create_directory_symlink(root / "home/.ssh", root / "link-c");
  const MountedOverlay linked(
      {.lowers = {root / "lower-c"}, .upper = root / "link-c/keys-c", .work = root / "work-c"}, root / "merged-c");
  // Lower layers named one by one, the newer way.
  folder.writeFile("volume/home/.ssh/lower-d/id_d", "key");
  folder.writeFile("volume/lower-e/e.txt", "e");
  const MountedOverlay apart({.lowers = {root / "lower-e", root / "home/.ssh/lower-d"}, .upper = {}, .work = {}, .eachLowerApart = true},
                             root / "merged-d");
  for (const MountedOverlay* overlay : {&linked, &apart}) {
    ASSERT_TRUE(overlay->mounted()) << overlay->error();
  }
  const std::string unplaced =
      "The item lies on an overlay whose layers cannot be located, so its real location is unknown.";
  const struct {
    const char* name;
    std::string path;
    std::string expected;  // empty: allowed
  } cases[] = {
      {"a key through a relinked upper layer", (root / "merged-a/id_a").string(), unplaced},
      {"a plain file there", (root / "merged-a/notes/plain.txt").string(), unplaced},
      {"a new file through a relinked upper layer", (root / "merged-a/new-file").string(), unplaced},
      {"a key of a moved upper layer", (root / "merged-b/id_b").string(), unplaced},
      {"a new folder in a moved upper layer", (root / "merged-b/new-folder").string(), unplaced},
      {"a key through a link still true", (root / "merged-c/id_c").string(), credentialText},
      {"a new file through a link still true", (root / "merged-c/new-file").string(), credentialText},
      {"a key of a lower layer named apart", (root / "merged-d/id_d").string(), credentialText},
      {"a file of the other lower layer", (root / "merged-d/e.txt").string(), credentialText},
      {"a file beside the overlays", (root / "home/Documents/report.txt").string(), ""},
  };
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(home);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    for (const PathSafetyResult& result :
         {SIPProtectedPathGuard::validate(test.path, home), SIPProtectedPathGuard::validate(test.path, guard)}) {
      if (test.expected.empty()) {
        EXPECT_TRUE(result.isAllowed()) << result.reason();
      } else {
        EXPECT_EQ(result.reason(), test.expected);
      }
    }
  }
}

// Another process of the same user makes a mount namespace of its own,
// binds a credential folder (or a single key) inside the home there, and a
// link in Downloads leads into that view through /proc/<pid>/root. The
// kernel would climb ".." inside the other view, where no protected place
// lies above the item: such a path is not followed (a magic link is never
// passed on the way to an item), and an item reached there anyway, through
// a descriptor, lies on mounts the mount table does not list. Either way its
// place cannot be located, and it is refused. The link itself is an
// ordinary item of Downloads.
TEST(GuardPlacesTest, AnItemSeenThroughAnotherMountNamespaceCannotBeLocated) {
  const TemporaryFolder folder;
  const std::string home = folder.makeFolder("home").string();
  folder.writeFile("home/.ssh/ka/id_1", "key");
  folder.writeFile("home/.gnupg/private-keys-v1.d/key.key", "key");
  folder.writeFile("home/spot/k", "");
  folder.makeFolder("home/spot/b");
  folder.makeFolder("home/spot/g");
  folder.makeFolder("home/Downloads");
  using sorvik::testing::ForeignMountView;
  const ForeignMountView keys(folder / "home/.ssh/ka", folder / "home/spot/b");
  const ForeignMountView gnupg(folder / "home/.gnupg/private-keys-v1.d", folder / "home/spot/g");
  const ForeignMountView key(folder / "home/.ssh/ka/id_1", folder / "home/spot/k");
  for (const ForeignMountView* view : {&keys, &gnupg, &key}) {
    ASSERT_TRUE(view->ready()) << view->error();
  }
  std::filesystem::create_symlink(keys.root().string() + home + "/spot", folder / "home/Downloads/a");
  std::filesystem::create_symlink(gnupg.root().string() + home + "/spot", folder / "home/Downloads/c");
  std::filesystem::create_symlink(key.root().string() + home + "/spot", folder / "home/Downloads/d");
  const std::string unknown = "The item's real location cannot be determined.";
  const struct {
    const char* name;
    std::string path;
    std::string expected;  // empty: allowed
  } cases[] = {
      {"a key through the link", home + "/Downloads/a/b/id_1", unknown},
      {"the bound folder", home + "/Downloads/a/b", unknown},
      {"a new file in it", home + "/Downloads/a/b/new-file", unknown},
      {"a private key of gnupg", home + "/Downloads/c/g/key.key", unknown},
      {"a single key file bound", home + "/Downloads/d/k", unknown},
      {"the link itself", home + "/Downloads/a", ""},
  };
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(home);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    for (const PathSafetyResult& result :
         {SIPProtectedPathGuard::validate(test.path, home), SIPProtectedPathGuard::validate(test.path, guard)}) {
      if (test.expected.empty()) {
        EXPECT_TRUE(result.isAllowed()) << result.reason();
      } else {
        EXPECT_EQ(result, PathSafetyResult::blocked(test.expected));
      }
    }
  }
  // The same folder reached through a descriptor opened in the other view.
  const vorn::UniqueDescriptor bound(
      ::open((keys.root().string() + home + "/spot/b").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(bound.get(), 0) << std::strerror(errno);
  for (const ItemPlaces& places : {ItemPlaces::of(bound.get(), "id_1"), ItemPlaces::ofFolder(bound.get())}) {
    EXPECT_TRUE(places.outsideOwnView);
    EXPECT_EQ(SIPProtectedPathGuard::validate(home + "/Downloads/x", places, guard),
              PathSafetyResult::blocked(unknown));
  }
  EXPECT_EQ(contentsOf(folder / "home/.ssh/ka/id_1"), "key");
}

// The rule the overlay proof keeps, where no btrfs image can be mounted to
// show it whole (below): the file systems a proven layer may lie on, by the
// type statfs reports.
TEST(GuardPlacesTest, ALayerIsProvenOnlyOnAFileSystemOfOneInodeSpace) {
  struct Case {
    const char* name;
    uint64_t type;
    bool oneInodeSpace;
  };
  const Case cases[] = {
      {"ext4", 0xEF53, true},        {"xfs", 0x58465342, true},     {"tmpfs", 0x01021994, true},
      {"overlay", 0x794c7630, true}, {"btrfs", 0x9123683E, false}, {"bcachefs", 0xca451a4e, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hasOneInodeSpace(c.type), c.oneInodeSpace) << c.name;
  }
}

// On btrfs every subvolume numbers its inodes from 256 under a device of its
// own, and reports the size and number of files of the whole file system.
// An overlay's layers in .ssh, named through a link: a user makes a
// subvolume, fills it until its next numbers are the layers', makes a
// look-alike there and points the link at it. Nothing the overlay shows
// tells the subvolumes apart, so an overlay whose layers lie on such a file
// system cannot be placed: the key is refused, not judged by the look-alike,
// and the shredder leaves it.
TEST(GuardPlacesTest, AnOverlayOnAFileSystemOfSeveralInodeSpacesCannotBePlaced) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  const sorvik::testing::MountedBtrfsImage volume(folder.path());
  if (!volume.mounted()) {
    GTEST_SKIP() << "no btrfs file system here: " << volume.error();
  }
  const std::filesystem::path root = volume.mountPoint();
  const std::string home = (root / "home").string();
  folder.writeFile("mount/home/.ssh/keys/id_1", "key");
  folder.makeFolder("mount/home/.ssh/lower");
  folder.makeFolder("mount/work");
  folder.writeFile("mount/home/Documents/report.txt", "report");
  std::filesystem::create_directory_symlink(root / "home/.ssh", root / "w");
  using sorvik::testing::MountedOverlay;
  const MountedOverlay overlay({.lowers = {root / "w/lower"}, .upper = root / "w/keys", .work = root / "work"},
                               root / "merged");
  ASSERT_TRUE(overlay.mounted()) << overlay.error();
  const auto inodeOf = [](const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_ino;
  };
  // The look-alike: a subvolume whose folder and key take the numbers of
  // the layer's.
  {
    const vorn::UniqueDescriptor top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    btrfs_ioctl_vol_args arguments{};
    std::strcpy(arguments.name, "decoy");
    ASSERT_EQ(::ioctl(top.get(), BTRFS_IOC_SUBVOL_CREATE, &arguments), 0) << std::strerror(errno);
  }
  // A subvolume's numbers are taken one after the other, from its root's.
  ino_t last = inodeOf(root / "decoy");
  int fillers = 0;
  const auto makeWithInode = [&](const std::filesystem::path& path, ino_t inode, bool isFolder) {
    while (last + 1 < inode) {
      const std::filesystem::path filler = root / "decoy" / ("filler-" + std::to_string(fillers++));
      std::ofstream{filler};
      last = inodeOf(filler);
    }
    if (isFolder) {
      std::filesystem::create_directory(path);
    } else {
      std::ofstream(path) << "look-alike";
    }
    last = inodeOf(path);
    return last == inode;
  };
  ASSERT_TRUE(makeWithInode(root / "decoy/keys", inodeOf(root / "home/.ssh/keys"), true));
  ASSERT_TRUE(makeWithInode(root / "decoy/keys/id_1", inodeOf(root / "home/.ssh/keys/id_1"), false));
  folder.makeFolder("mount/decoy/lower");
  std::filesystem::remove(root / "w");
  std::filesystem::create_directory_symlink(root / "decoy", root / "w");

  const std::string unplaced =
      "The item lies on an overlay whose layers cannot be located, so its real location is unknown.";
  const std::string item = (root / "merged/id_1").string();
  EXPECT_EQ(SIPProtectedPathGuard::validate(item, home), PathSafetyResult::blocked(unplaced));
  EXPECT_TRUE(SIPProtectedPathGuard::validate(home + "/Documents/report.txt", home).isAllowed());
  const ShredOutcome outcome = SecureFileShredder(home).shred({item}, ShredPassMode::singleZero, false);
  EXPECT_EQ(outcome.failures, (std::vector<CleanupFailure>{{item, unplaced, true}}));
  EXPECT_EQ(contentsOf(root / "home/.ssh/keys/id_1"), "key");
}

// A forked process shares the parent's open mount table, and the kernel's
// mark of the last change read with it: a change one child reads must
// still show in the next child, whose table was copied before it.
TEST(MountTableTest, AForkedProcessSeesTheMountsMadeSinceItsParentReadTheTable) {
  if (!inPrivateMountNamespace()) {
    return;
  }
  const TemporaryFolder folder;
  ASSERT_NE(MountTable::current().entries(), nullptr);  // read before the mount
  const MountedTmpfs tmpfs(folder / "volume", "1m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::string volume = (folder / "volume").string();
  const auto childSees = [&] {
    const pid_t child = ::fork();
    if (child == 0) {
      const auto points = MountTable::current().mountPoints();
      const bool listed = points && std::find(points->begin(), points->end(), volume) != points->end();
      ::_exit(listed ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_TRUE(childSees());
  EXPECT_TRUE(childSees());
}

TEST(MountTableTest, FindsTheDeepestMountHoldingAPath) {
  const FakeMountTable table({"/", "/media/alex/My Disk", "/media"});
  EXPECT_EQ(table.mountPointHolding("/media/alex/My Disk/photos/a.jpg"), "/media/alex/My Disk");
  EXPECT_EQ(table.mountPointHolding("/media/alex/My Diskette"), "/media");
  EXPECT_EQ(table.mountPointHolding("/home/alex"), "/");
}

}  // namespace
}  // namespace sorvik
