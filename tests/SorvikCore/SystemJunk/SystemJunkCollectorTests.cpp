/*
 * Checks which places the junk collectors propose, and under which category, name, detail and
 * safety level. Two fixtures each build a home, one in the macOS layout and one in the Linux
 * layout, run all collectors once in SetUp and index the candidates by path; the tests then only
 * query that index. Decoys lie beside the real finds, so absence is tested as much as presence.
 * Separate tests cover reading a backup's device name, the claiming of paths, and how Linux
 * folders follow environment variables and mounted volumes.
 */
#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/SystemJunk/SystemJunkCollectors.h"
#include "VornKit/Utilities/PathText.h"

#include "SorvikCore/SystemJunk/JunkFixtures.h"
#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace sorvik {
namespace {

using sorvik::testing::JunkHome;
using sorvik::testing::ScopedEnvironment;

constexpr std::string_view officeIPadPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Device Name</key><string>Office iPad</string>
  <key>Product Version</key><string>17.4</string>
</dict>
</plist>
)";

// Indexes candidates by location and, on the way, checks that no location is proposed twice. On a
// duplicate the first stays in the map and the test fails without stopping.
std::map<std::string, JunkCandidate> byPath(const std::vector<JunkCandidate>& candidates) {
  std::map<std::string, JunkCandidate> map;
  for (const JunkCandidate& candidate : candidates) {
    EXPECT_TRUE(map.emplace(candidate.url, candidate).second) << "proposed twice: " << candidate.url;
  }
  return map;
}

// The position of the collector that proposes a category (the first two
// share browserCaches: told apart by where the location lies).
int collectorRank(const JunkCandidate& candidate, const std::string& cacheFolder) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a category is added.
  switch (candidate.category) {
    case SystemJunkCategory::userCaches:
      return 1;
    case SystemJunkCategory::browserCaches:
      // For instance Library/Caches/com.google.Chrome ranks 1, while the shader cache under
      // Application Support ranks 2.
      return vorn::pathLiesUnder(candidate.url, cacheFolder) ? 1 : 2;
    case SystemJunkCategory::systemAndAppLogs:
      return 3;
    case SystemJunkCategory::mailAndChatAttachments:
      return 4;
    case SystemJunkCategory::installersAndArchives:
      return 5;
    case SystemJunkCategory::iosBackups:
      return 6;
    case SystemJunkCategory::trashBins:
      return 7;
    case SystemJunkCategory::aiAndMLCaches:
      return 8;
    case SystemJunkCategory::cloudLocalCaches:
      return 9;
    case SystemJunkCategory::brokenPreferences:
      // The order test looks for ranks 1 to 9 only; broken preferences are found by the scanner's
      // own sweep.
      return 10;
  }
  return 0;
}

// A home in the original layout with something for every collector, and the
// traps of each collector's rules beside it.
class MacOSLayoutCollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Homebrew and homebrew must be two folders, so this home needs a file system that tells upper
    // from lower case.
    for (const char* name : {"com.apple.TCC", "com.apple.TCC.backup", "com.apple.TCCd", "Homebrew", "homebrew",
                             "com.google.Chrome", "search-index", "com.apple.mail", "com.apple.mail.sync",
                             "com.apple.mailx", "com.apple.CoreML", ".hidden"}) {
      home_.file("Library/Caches/" + std::string(name) + "/data");
    }
    home_.file("Library/Caches/loose.db");
    // The link points to a folder that is proposed in its own right, so following it would offer
    // the same data twice.
    home_.link("Library/Caches/linked", home_.path("Library/Caches/homebrew"));
    home_.file("Library/Application Support/Google/Chrome/GrShaderCache/data");
    home_.file("Library/Logs/app.log");
    home_.file("Library/Logs/.hidden.log");
    home_.file("Library/Mail Downloads/attachment.pdf");
    home_.file("Downloads/Setup.DMG");
    // A package that is a folder, to set against the rule that installers are regular files.
    home_.file("Downloads/Tool.pkg/Contents/payload");
    home_.link("Downloads/x.dmg", home_.path("Downloads/Setup.DMG"));
    home_.file("Downloads/archive.zip");
    home_.file("Desktop/.hidden.iso");
    home_.text("Library/Application Support/MobileSync/Backup/" + backupID_ + "/Info.plist", officeIPadPlist);
    // This backup has no Info.plist, so its name has to come from the folder.
    home_.file("Library/Application Support/MobileSync/Backup/plainbackup/Manifest.db");
    home_.file(".Trash/.DS_Store");
    home_.file(".Trash/.hidden");
    home_.file(".Trash/old.txt");
    home_.link(".Trash/link", home_.path(".Trash/old.txt"));
    home_.file(".cache/huggingface/hub/model.bin");
    home_.file("Library/Mobile Documents/com~apple~CloudDocs/.secret");
    home_.file("Library/Mobile Documents/com~apple~CloudDocs/doc.pages");
    home_.file("Library/CloudStorage/Dropbox/notes.txt");
    home_.file("Library/CloudStorage/file.txt");
    // One identifier equals a cache folder's name; the other only begins like the one that belongs
    // to the Chrome rows. RunningApplicationsMakeTheirCachesReviewItems relies on both.
    candidates_ = SystemJunkCollectors::collectAll(profile_, {"com.apple.mail", "com.google.chrome.canary"});
    proposed_ = byPath(candidates_);
  }

  bool isProposed(std::string_view relative) const { return proposed_.contains(home_.path(relative)); }
  // Throws when the location was not proposed, which ends the test; use isProposed where absence
  // is a possible outcome.
  const JunkCandidate& candidate(std::string_view relative) const { return proposed_.at(home_.path(relative)); }

  // Must stay declared before profile_, whose initialiser asks it for the home's path.
  JunkHome home_;
  std::string backupID_ = "00008030-001A2B3C4D5E6F70";
  JunkLocationProfile profile_ = JunkLocationProfile::macOSHome(home_.home());
  std::vector<JunkCandidate> candidates_;
  std::map<std::string, JunkCandidate> proposed_;
};

TEST_F(MacOSLayoutCollectorTest, CollectorsRunInTheirOrder) {
  std::vector<int> ranks;
  for (const JunkCandidate& candidate : candidates_) {
    ranks.push_back(collectorRank(candidate, profile_.cacheFolder));
  }
  // Equal neighbours are fine, as one collector may propose many places; only a step back to an
  // earlier collector fails.
  EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));
  // An empty list, or one missing a collector, would also count as sorted, so presence is checked
  // separately.
  for (int rank = 1; rank <= 9; ++rank) {
    EXPECT_NE(std::find(ranks.begin(), ranks.end(), rank), ranks.end()) << "nothing from collector " << rank;
  }
}

TEST_F(MacOSLayoutCollectorTest, UserCacheRules) {
  struct Case {
    const char* name;
    bool proposed;
  };
  // The exclusion covers a name and what follows it after a dot: com.apple.TCC.backup is left out,
  // com.apple.TCCd is not. The Homebrew exclusion depends on case. Loose files are offered like
  // folders, hidden entries and links are not.
  for (const Case& rule : {Case{"com.apple.TCC", false}, Case{"com.apple.TCC.backup", false},
                           Case{"com.apple.TCCd", true}, Case{"Homebrew", false}, Case{"homebrew", true},
                           Case{".hidden", false}, Case{"linked", false}, Case{"loose.db", true}}) {
    EXPECT_EQ(isProposed("Library/Caches/" + std::string(rule.name)), rule.proposed) << rule.name;
  }
  const JunkCandidate& tccd = candidate("Library/Caches/com.apple.TCCd");
  EXPECT_EQ(tccd.category, SystemJunkCategory::userCaches);
  EXPECT_EQ(tccd.detail, "~/Library/Caches/com.apple.TCCd");
  EXPECT_EQ(tccd.safetyLevel, JunkSafetyLevel::safe);
  // The folder holds a mere 100-byte file and is still proposed: the minimum travels with the
  // candidate and is not applied while collecting.
  EXPECT_EQ(tccd.minimumBytes, 16'384);
  // It comes from the same listing as the user caches; a browser's name in the folder name changes
  // the category.
  EXPECT_EQ(candidate("Library/Caches/com.google.Chrome").category, SystemJunkCategory::browserCaches);
  // "search" holds "arc": the keyword test is a plain substring test.
  EXPECT_EQ(candidate("Library/Caches/search-index").category, SystemJunkCategory::browserCaches);
}

TEST_F(MacOSLayoutCollectorTest, RunningApplicationsMakeTheirCachesReviewItems) {
  // A running com.apple.mail marks the folder of that name and those that continue it after a dot.
  // The folder com.apple.mailx shares the letters but not the dot, and stays unmarked.
  for (const char* name : {"com.apple.mail", "com.apple.mail.sync"}) {
    const JunkCandidate& cache = candidate("Library/Caches/" + std::string(name));
    EXPECT_TRUE(cache.isRunningAppCache) << name;
    EXPECT_EQ(cache.safetyLevel, JunkSafetyLevel::review) << name;
    EXPECT_EQ(cache.detail, "Active app cache — close app for full purge") << name;
  }
  EXPECT_FALSE(candidate("Library/Caches/com.apple.mailx").isRunningAppCache);
  // A row's identifier prefix matches without a dot.
  const JunkCandidate& shaders = candidate("Library/Application Support/Google/Chrome/GrShaderCache");
  EXPECT_EQ(shaders.name, "Chrome GPU Shader Cache");
  // The running com.google.chrome.canary is enough to mark Chrome's row.
  EXPECT_TRUE(shaders.isRunningAppCache);
  // Unlike a user cache, a row keeps its path as the detail even while the application runs.
  EXPECT_EQ(shaders.detail, "~/Library/Application Support/Google/Chrome/GrShaderCache");

  // Collects again over the same home with another set of running programs, so only that set can
  // change the answer.
  const auto rowsWith = [&](std::set<std::string> running) {
    return byPath(SystemJunkCollectors::collectAll(profile_, running))
        .at(home_.path("Library/Application Support/Google/Chrome/GrShaderCache"))
        .isRunningAppCache;
  };
  // The prefix test works one way only: a running identifier shorter than the row's does not match
  // it.
  EXPECT_FALSE(rowsWith({"com.google"}));
  // The set is compared as given: upper-case identifiers never match.
  EXPECT_FALSE(byPath(SystemJunkCollectors::collectAll(profile_, {"com.apple.Mail"}))
                   .at(home_.path("Library/Caches/com.apple.mail"))
                   .isRunningAppCache);
}

TEST_F(MacOSLayoutCollectorTest, FirstClaimWins) {
  // The model row names the same folder that the user-cache listing took.
  const JunkCandidate& coreML = candidate("Library/Caches/com.apple.CoreML");
  // All three values are those of the user-cache listing. Had the model row won, the category
  // would be the one for models.
  EXPECT_EQ(coreML.category, SystemJunkCategory::userCaches);
  EXPECT_EQ(coreML.name, "com.apple.CoreML");
  EXPECT_EQ(coreML.safetyLevel, JunkSafetyLevel::safe);
  // Lies outside this layout's cache folder, so no earlier collector claims it and the model row
  // applies.
  EXPECT_EQ(candidate(".cache/huggingface/hub").category, SystemJunkCategory::aiAndMLCaches);
  EXPECT_EQ(candidate(".cache/huggingface/hub").safetyLevel, JunkSafetyLevel::review);
}

TEST_F(MacOSLayoutCollectorTest, InstallersAreRegularFilesWithAnInstallerExtension) {
  // The extension is matched without regard to case.
  EXPECT_TRUE(isProposed("Downloads/Setup.DMG"));
  // A leading dot does not hide an installer here, although it hides an entry in the cache folder.
  EXPECT_TRUE(isProposed("Desktop/.hidden.iso"));
  // A folder and a link fail despite their extensions; the archive is a regular file but its
  // extension is not on the list.
  EXPECT_FALSE(isProposed("Downloads/Tool.pkg"));
  EXPECT_FALSE(isProposed("Downloads/x.dmg"));
  EXPECT_FALSE(isProposed("Downloads/archive.zip"));
  const JunkCandidate& setup = candidate("Downloads/Setup.DMG");
  EXPECT_EQ(setup.detail, "~/Downloads/Setup.DMG");
  EXPECT_EQ(setup.safetyLevel, JunkSafetyLevel::review);
  ASSERT_TRUE(setup.listedSize.has_value());  // measured from its listing
  // Matches the 100 bytes that the home's file helper writes by default.
  EXPECT_EQ(setup.listedSize->logicalSize, 100);
}

TEST_F(MacOSLayoutCollectorTest, BackupsTrashAndCloudCopies) {
  const JunkCandidate& named = candidate("Library/Application Support/MobileSync/Backup/" + backupID_);
  // Name and version both come from the backup's Info.plist.
  EXPECT_EQ(named.name, "Office iPad (iOS 17.4)");
  // The folder name is shortened to its first 12 characters, "00008030-001", and an ellipsis.
  EXPECT_EQ(named.detail, "MobileSync Backup · 00008030-001…");
  EXPECT_EQ(candidate("Library/Application Support/MobileSync/Backup/plainbackup").name, "plainbackup");

  EXPECT_FALSE(isProposed(".Trash/.DS_Store"));
  EXPECT_FALSE(isProposed(".Trash/link"));
  // Hidden items in the Trash are real items, so only the .DS_Store file and the link are left
  // out.
  EXPECT_TRUE(isProposed(".Trash/.hidden"));
  EXPECT_EQ(candidate(".Trash/old.txt").detail, "~/.Trash/old.txt");
  // Almost anything in the Trash is worth listing, so the minimum is 1 byte where a user cache
  // needs 16,384.
  EXPECT_EQ(candidate(".Trash/old.txt").minimumBytes, 1);

  // Hidden entries are left out here, in contrast to the Trash.
  EXPECT_FALSE(isProposed("Library/Mobile Documents/com~apple~CloudDocs/.secret"));
  const JunkCandidate& document = candidate("Library/Mobile Documents/com~apple~CloudDocs/doc.pages");
  EXPECT_EQ(document.name, "iCloud Drive / doc.pages");
  // Marks a copy that can be dropped locally by eviction, and the level is caution rather than
  // review.
  EXPECT_TRUE(document.isEvictableCloudItem);
  EXPECT_EQ(document.safetyLevel, JunkSafetyLevel::caution);
  EXPECT_TRUE(isProposed("Library/CloudStorage/Dropbox"));
  // Only folders directly inside CloudStorage are offered, not loose files.
  EXPECT_FALSE(isProposed("Library/CloudStorage/file.txt"));
}

TEST(IOSBackupDeviceNameTest, ReadsBinaryAndXmlAndGivesNothingForAnythingElse) {
  // A binary property list: {"Device Name": "Office iPad", "Product Version": "17.4"}.
  constexpr unsigned char binary[] = {
      0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd2, 0x01, 0x03, 0x02, 0x04, 0x5b, 0x44, 0x65, 0x76,
      0x69, 0x63, 0x65, 0x20, 0x4e, 0x61, 0x6d, 0x65, 0x5b, 0x4f, 0x66, 0x66, 0x69, 0x63, 0x65, 0x20, 0x69,
      0x50, 0x61, 0x64, 0x5f, 0x10, 0x0f, 0x50, 0x72, 0x6f, 0x64, 0x75, 0x63, 0x74, 0x20, 0x56, 0x65, 0x72,
      0x73, 0x69, 0x6f, 0x6e, 0x54, 0x31, 0x37, 0x2e, 0x34, 0x08, 0x0d, 0x19, 0x25, 0x37, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3c};
  // The version is a number rather than text, so it is ignored while the name still counts.
  const std::string nameOnly =
      R"(<?xml version="1.0"?><plist version="1.0"><dict><key>Device Name</key><string>Phone</string>)"
      R"(<key>Product Version</key><integer>17</integer></dict></plist>)";
  struct Case {
    const char* label;
    // No value means that no file is written at all, which differs from an empty file; both must
    // give no name.
    std::optional<std::string> contents;
    std::optional<std::string> expected;
  };
  // The name is required and the version optional: a wrong type for the name gives nothing, a
  // wrong type for the version merely drops the bracketed part.
  const Case cases[] = {
      {"binary", std::string(reinterpret_cast<const char*>(binary), sizeof binary), "Office iPad (iOS 17.4)"},
      {"xml", std::string(officeIPadPlist), "Office iPad (iOS 17.4)"},
      {"version not a text", nameOnly, "Phone"},
      {"array at the top", R"(<plist version="1.0"><array><string>x</string></array></plist>)", std::nullopt},
      {"name not a text", R"(<plist version="1.0"><dict><key>Device Name</key><true/></dict></plist>)",
       std::nullopt},
      {"cut off", std::string(officeIPadPlist.substr(0, 120)), std::nullopt},
      {"json", R"({"Device Name": "Phone"})", std::nullopt},
      {"empty", "", std::nullopt},
      {"missing", std::nullopt, std::nullopt},
  };
  for (const Case& test : cases) {
    // A fresh folder for each case, or the "missing" case would find the file of the one before.
    sorvik::testing::TemporaryFolder folder;
    if (test.contents) {
      folder.writeFile("Info.plist", *test.contents);
    }
    EXPECT_EQ(SystemJunkCollectors::readIOSBackupDeviceName(folder.path().string()), test.expected) << test.label;
  }
}

// Claimed places never nest, so that no bytes are offered or counted twice under two items.
TEST(ClaimedJunkPathsTest, AClaimExcludesItsInsideAndItsOutside) {
  ClaimedJunkPaths seen;
  EXPECT_TRUE(seen.claim("/h/.cache/app"));
  EXPECT_FALSE(seen.claim("/h/.cache/app"));
  EXPECT_FALSE(seen.claim("/h/.cache/app/Default/Cache"));
  // Refused because it contains a claimed place. The refusal leaves no trace: had it been
  // recorded, /h/.cache/app2 would now lie inside it and be refused too.
  EXPECT_FALSE(seen.claim("/h/.cache"));
  EXPECT_TRUE(seen.claim("/h/.cache/app2"));
  // Paths are compared by whole components, so a shared beginning of the text such as "ap" and
  // "app" does not count as nesting.
  EXPECT_TRUE(seen.claim("/h/.cache/ap"));
  EXPECT_TRUE(seen.contains("/h/.cache/app2"));
}

// A Linux home: caches under $XDG_CACHE_HOME next to downloaded models and
// tool caches, browser folders under $XDG_CONFIG_HOME, the freedesktop
// Trash, X session logs and packages in Downloads.
class LinuxLayoutCollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Model stores, tool caches, browser caches and plain program caches side by side in one
    // folder, so the plain listing has to leave out what belongs to other collectors or to none.
    for (const char* cache : {"huggingface/hub/models--bert/blobs/a", "huggingface/datasets/squad/b", "pip/http/c",
                              "uv/d", "torch/hub/e", "Cypress/f", "ms-playwright/g", "yarn/h", "go-build/i",
                              "composer/j", "pre-commit/k", "matplotlib/l", "whisper/m", "clip/n",
                              "lm-studio/models/o", "ollama/p", "google-chrome/Default/Cache/q", "thumbnails/r",
                              "spotify/Data/s", "mozilla/firefox/abc.default-release/cache2/entries/t"}) {
      home_.file(".cache/" + std::string(cache));
    }
    home_.file(".config/google-chrome/Default/GPUCache/u");
    home_.file(".config/Code/CachedData/v");
    home_.file(".config/Slack/IndexedDB/w");
    home_.file(".local/share/Trash/files/old.iso");
    home_.text(".local/share/Trash/info/old.iso.trashinfo", "[Trash Info]\nPath=/x/old.iso\n");
    // Items whose names the Trash had to number, and records that say
    // nothing usable.
    home_.file(".local/share/Trash/files/OldEditor.3");
    // The number in the trashed name was added by the Trash; the record keeps the original name,
    // with its space escaped as %20.
    home_.text(".local/share/Trash/info/OldEditor.3.trashinfo",
               "[Trash Info]\nPath=/home/u/Apps/Old%20Editor\nDeletionDate=2025-01-02T03:04:05\n");
    home_.file(".local/share/Trash/files/Rapor.2");
    // Windows line ends, escaped UTF-8 bytes and an escaped newline in one record. The carriage
    // return must not become part of the name.
    home_.text(".local/share/Trash/info/Rapor.2.trashinfo", "[Trash Info]\r\nPath=/x/Y%C4%B1ll%C4%B1k%0Arapor\r\n");
    home_.file(".local/share/Trash/files/norecord.bin");
    home_.file(".local/share/Trash/files/nopath.2");
    // The path stands in the wrong group, so it must not be taken.
    home_.text(".local/share/Trash/info/nopath.2.trashinfo", "[Other]\nPath=/x/other\n[Trash Info]\n");
    home_.file(".local/share/Trash/files/relative.2");
    home_.text(".local/share/Trash/info/relative.2.trashinfo", "[Trash Info]\nPath=x/relative\n");
    home_.file(".local/share/Trash/files/badcode.2");
    home_.text(".local/share/Trash/info/badcode.2.trashinfo", "[Trash Info]\nPath=/x/bad%zzcode\n");
    home_.file(".xsession-errors");
    home_.file(".xsession-errors.old");
    home_.file(".bash_history");
    home_.file(".local/share/xorg/Xorg.0.log");
    home_.file(".local/share/xorg/Xorg.0.log.old");
    home_.file("Downloads/app_1.0_amd64.deb");
    home_.file("Downloads/Tool.AppImage");
    home_.file("Downloads/flathub.flatpakref");
    home_.file("Downloads/notes.txt");
    home_.file("Desktop/fedora.rpm");
    // Folders of the macOS layout, which the Linux profile must ignore;
    // PlacesWithoutACounterpartContributeNothing checks that.
    home_.file("Library/Caches/com.example/data");
    home_.file("Library/Mail Downloads/m");
    home_.file(".ollama/models/blobs/x");
    for (const char* store : {"llama.cpp/a.gguf", "gpt4all/b.gguf", "modelscope/hub/c", "sentence_transformers/d",
                              "keras/models/e.h5", "paddle/hapi/f"}) {
      home_.file(".cache/" + std::string(store));
    }
    home_.file(".keras/models/g.h5");
    // Flatpak applications, Electron and Firefox logs, script caches.
    home_.file(".var/app/org.gimp.GIMP/cache/gegl-0.4/swap");
    home_.file(".var/app/com.spotify.Client/cache/spotify/data");
    // Lies inside the Flatpak application's cache folder, which is offered whole, so this inner
    // cache must not appear as well.
    home_.file(".var/app/org.mozilla.firefox/cache/mozilla/firefox/p.default/cache2/entries/e");
    home_.file(".var/app/org.mozilla.firefox/.mozilla/firefox/Crash Reports/InstallTime2024");
    home_.file(".var/app/org.example.NoCache/data/kept");
    // Following this link would offer the other application's cache a second time.
    home_.link(".var/app/org.example.Linked", home_.path(".var/app/org.gimp.GIMP"));
    home_.file(".config/Code/logs/20240501T101530/main.log");
    home_.text(".config/Code/Local State", "{}");
    home_.file(".config/Code/Service Worker/ScriptCache/index");
    // Chat logs that a user may want to keep, in a program folder with nothing of Chromium beside
    // them.
    home_.file(".config/hexchat/logs/libera/#debian.log");
    home_.file(".config/Signal/logs/app.log");
    // What programs keep in the state home: logs, and history that is none.
    home_.file(".local/state/someapp/logs/app.log");
    home_.file(".local/state/nvim/shada/main.shada");
    home_.file(".config/google-chrome/Default/Service Worker/ScriptCache/index");
    // More profiles than the first, and folders of the browser that are none.
    home_.file(".config/google-chrome/Profile 1/GPUCache/data_0");
    home_.file(".config/google-chrome/Profile 12/Service Worker/CacheStorage/c");
    home_.file(".config/google-chrome/Profile 12/Code Cache/js/d");
    home_.file(".config/BraveSoftware/Brave-Browser/Profile 3/GPUCache/e");
    // The browser folders here and in the next two lines hold cache-like names but are not
    // profiles: one is another kind of folder, one has a letter for its number and one has no
    // number.
    home_.file(".config/google-chrome/Safe Browsing/Cache/f");
    home_.file(".config/google-chrome/Profile x/GPUCache/g");
    home_.file(".config/google-chrome/Profile /GPUCache/h");
    // The packages the editors downloaded for their extensions.
    home_.file(".config/Code/CachedExtensionVSIXs/ms-python.python-2024.4.0");
    home_.file(".config/VSCodium/CachedExtensionVSIXs/rust-lang.rust-analyzer-0.3.1");
    home_.file(".mozilla/firefox/Crash Reports/InstallTime2024");
    home_.file(".npm/_logs/2024-05-01T10_15_30_000Z-debug-0.log");
    home_.file(".npm/_cacache/index-v5/x");
    candidates_ = SystemJunkCollectors::collectAll(profile_, running_);
    proposed_ = byPath(candidates_);
  }

  bool isProposed(std::string_view relative) const { return proposed_.contains(home_.path(relative)); }
  const JunkCandidate& candidate(std::string_view relative) const { return proposed_.at(home_.path(relative)); }

  JunkHome home_;
  // Built from the default folders, so the expected paths in the tests are the conventional ones
  // under the home.
  JunkLocationProfile profile_ = JunkLocationProfile::linuxHome(home_.home(), LinuxHomeFolders::defaults(home_.home()));
  // Lower-case names and application identifiers together, in the form in which runningIdentifiers
  // gives them. VS Code and Spotify therefore count as running in all tests of this fixture,
  // Chrome and VSCodium do not.
  std::set<std::string> running_{"code", "com.microsoft.vscode", "spotify", "com.spotify.client"};
  std::vector<JunkCandidate> candidates_;
  std::map<std::string, JunkCandidate> proposed_;
};

TEST_F(LinuxLayoutCollectorTest, DownloadedModelsAndToolCachesAreNeverUserCaches) {
  for (const JunkCandidate& candidate : candidates_) {
    // Covers everything below the folder, so a newly proposed place inside it cannot slip through
    // as safe.
    EXPECT_FALSE(vorn::pathLiesUnder(candidate.url, home_.path(".cache/huggingface")) &&
                 candidate.safetyLevel == JunkSafetyLevel::safe)
        << candidate.url;
  }
  const JunkCandidate& hub = candidate(".cache/huggingface/hub");
  EXPECT_EQ(hub.category, SystemJunkCategory::aiAndMLCaches);
  EXPECT_EQ(hub.safetyLevel, JunkSafetyLevel::review);
  EXPECT_EQ(hub.detail, "~/.cache/huggingface/hub");
  for (const char* model : {".cache/torch", ".cache/whisper", ".cache/clip", ".cache/lm-studio/models",
                            ".ollama/models"}) {
    EXPECT_EQ(candidate(model).safetyLevel, JunkSafetyLevel::review) << model;
  }
  EXPECT_EQ(candidate(".cache/matplotlib").category, SystemJunkCategory::aiAndMLCaches);
  // Some of these hold a place that is offered, such as hub or lm-studio/models. Claiming the
  // parent would bar that place, since claims may not nest; the others are simply not offered.
  for (const char* reserved : {".cache/huggingface", ".cache/huggingface/datasets", ".cache/pip", ".cache/uv",
                               ".cache/Cypress", ".cache/ms-playwright", ".cache/yarn", ".cache/go-build",
                               ".cache/composer", ".cache/ollama", ".cache/lm-studio", ".cache/mozilla"}) {
    EXPECT_FALSE(isProposed(reserved)) << reserved;
  }
}

TEST_F(LinuxLayoutCollectorTest, ModelStoresOfTheWiderListAreForReview) {
  struct Case {
    const char* location;
    const char* label;
  };
  // Two locations share the Keras label, so it is the path, not the name, that tells them apart.
  for (const Case& store : {Case{".cache/llama.cpp", "llama.cpp Downloaded Models"},
                            Case{".cache/gpt4all", "GPT4All Models"},
                            Case{".cache/modelscope", "ModelScope Model Hub Cache"},
                            Case{".cache/sentence_transformers", "Sentence Transformers Models"},
                            Case{".cache/keras", "Keras Model Weights"}, Case{".keras/models", "Keras Model Weights"},
                            Case{".cache/paddle", "PaddlePaddle Model Weights"}}) {
    // Stops here with the location in the message, because candidate() would throw on a missing
    // one.
    ASSERT_TRUE(isProposed(store.location)) << store.location;
    const JunkCandidate& found = candidate(store.location);
    EXPECT_EQ(found.category, SystemJunkCategory::aiAndMLCaches) << store.location;
    EXPECT_EQ(found.safetyLevel, JunkSafetyLevel::review) << store.location;
    EXPECT_EQ(found.name, store.label) << store.location;
  }
}

// The places of a Linux desktop beyond the fixed folders: each Flatpak
// application's cache, the logs of Electron applications (whatever lies
// beside them; a "logs" folder of a program without Chromium folders may be
// the user's own history, so it is for review), the logs programs keep in
// the state home, the crash reports of Firefox
// and Thunderbird, npm's logs, the Chromium family's service-worker script
// caches and the editors' extension packages.
TEST_F(LinuxLayoutCollectorTest, FlatpakCachesApplicationLogsAndScriptCaches) {
  struct Case {
    const char* location;
    SystemJunkCategory category;
    const char* name;
    JunkSafetyLevel safety;
  };
  using Category = SystemJunkCategory;
  // The level follows two rules. Caches of running programs are for review, hence VS Code against
  // VSCodium. Logs do not depend on that: VS Code's are safe although it runs, whereas Signal's
  // folder holds nothing but logs here and so, like hexchat's, goes to review. The Spotify case
  // also shows that com.spotify.Client matches the lower-case identifier.
  const Case cases[] = {
      {".var/app/org.gimp.GIMP/cache", Category::userCaches, "org.gimp.GIMP", JunkSafetyLevel::safe},
      {".var/app/com.spotify.Client/cache", Category::userCaches, "com.spotify.Client", JunkSafetyLevel::review},
      {".var/app/org.mozilla.firefox/cache", Category::browserCaches, "org.mozilla.firefox", JunkSafetyLevel::safe},
      {".config/Code/logs", Category::systemAndAppLogs, "Code", JunkSafetyLevel::safe},
      {".mozilla/firefox/Crash Reports", Category::systemAndAppLogs, "Firefox Crash Reports", JunkSafetyLevel::safe},
      {".var/app/org.mozilla.firefox/.mozilla/firefox/Crash Reports", Category::systemAndAppLogs,
       "Firefox Crash Reports (Flatpak)", JunkSafetyLevel::safe},
      {".npm/_logs", Category::systemAndAppLogs, "npm Debug Logs", JunkSafetyLevel::safe},
      {".config/google-chrome/Default/Service Worker/ScriptCache", Category::browserCaches,
       "Chrome Service Worker Script Cache", JunkSafetyLevel::safe},
      {".config/Code/Service Worker/ScriptCache", Category::browserCaches, "VS Code Service Worker Script Cache",
       JunkSafetyLevel::review},
      {".config/Signal/logs", Category::systemAndAppLogs, "Signal", JunkSafetyLevel::review},
      {".config/hexchat/logs", Category::systemAndAppLogs, "hexchat", JunkSafetyLevel::review},
      {".local/state/someapp/logs", Category::systemAndAppLogs, "someapp", JunkSafetyLevel::safe},
      {".config/Code/CachedExtensionVSIXs", Category::browserCaches, "VS Code Extension Package Cache",
       JunkSafetyLevel::review},
      {".config/VSCodium/CachedExtensionVSIXs", Category::browserCaches, "VSCodium Extension Package Cache",
       JunkSafetyLevel::safe},
  };
  for (const Case& test : cases) {
    ASSERT_TRUE(isProposed(test.location)) << test.location;
    const JunkCandidate& found = candidate(test.location);
    EXPECT_EQ(found.category, test.category) << test.location;
    EXPECT_EQ(found.name, test.name) << test.location;
    EXPECT_EQ(found.safetyLevel, test.safety) << test.location;
    // Only user caches swap the path for the notice about closing the application. VS Code's
    // caches are for review as well, but they are browser caches and keep the path.
    EXPECT_EQ(found.detail, found.safetyLevel == JunkSafetyLevel::review && found.category == Category::userCaches
                                ? "Active app cache — close app for full purge"
                                : "~/" + std::string(test.location))
        << test.location;
  }
  // Caches of Flatpak applications are looked through for model weights,
  // as the caches in ~/.cache are.
  EXPECT_TRUE(candidate(".var/app/org.gimp.GIMP/cache").looksForModelWeights);
  // An application without a cache folder, one reached through a link, npm's package store, a
  // place inside an offered cache, and program state that is not a log.
  for (const char* never : {".var/app/org.example.NoCache", ".var/app/org.example.NoCache/data",
                            ".var/app/org.example.Linked/cache", ".npm/_cacache",
                            ".var/app/org.mozilla.firefox/cache/mozilla/firefox/p.default/cache2",
                            ".local/state/nvim", ".local/state/nvim/shada"}) {
    EXPECT_FALSE(isProposed(never)) << never;
  }
}

TEST_F(LinuxLayoutCollectorTest, CachesAndBrowsersOfThisSystem) {
  EXPECT_EQ(candidate(".cache/thumbnails").category, SystemJunkCategory::userCaches);
  EXPECT_EQ(candidate(".cache/thumbnails").detail, "~/.cache/thumbnails");
  // In this layout the folder in ~/.cache is offered whole, separately from the profile caches
  // under ~/.config.
  EXPECT_EQ(candidate(".cache/google-chrome").category, SystemJunkCategory::browserCaches);
  // Cache folders are named by program here: the alias table finds the
  // running application.
  EXPECT_TRUE(candidate(".cache/spotify").isRunningAppCache);
  // The program is running, so its cache moves from safe to review, as in the macOS layout.
  EXPECT_EQ(candidate(".cache/spotify").safetyLevel, JunkSafetyLevel::review);

  const JunkCandidate& gpu = candidate(".config/google-chrome/Default/GPUCache");
  EXPECT_EQ(gpu.name, "Chrome GPU Cache");
  EXPECT_EQ(gpu.safetyLevel, JunkSafetyLevel::safe);
  const JunkCandidate& code = candidate(".config/Code/CachedData");
  EXPECT_EQ(code.name, "VS Code V8 Bytecode Cache");
  EXPECT_TRUE(code.isRunningAppCache);
  const JunkCandidate& firefox = candidate(".cache/mozilla/firefox/abc.default-release/cache2");
  // The profile's folder name is added in brackets, so several Firefox profiles can be told apart.
  EXPECT_EQ(firefox.name, "Firefox HTTP Cache (abc.default-release)");
  EXPECT_EQ(firefox.category, SystemJunkCategory::browserCaches);
  // Lies among the application's cache-like folders but holds chat data, and so is counted with
  // the attachments.
  EXPECT_EQ(candidate(".config/Slack/IndexedDB").category, SystemJunkCategory::mailAndChatAttachments);
}

// Every profile of a Chromium browser has the caches of the first one
// ("Default"); the browser's other folders are no profiles.
TEST_F(LinuxLayoutCollectorTest, EveryChromiumProfileHasItsCaches) {
  struct Case {
    const char* location;
    const char* name;
  };
  // Only the first profile goes without a bracketed suffix. Numbers of more than one digit count,
  // and so do browsers that keep their profiles one folder deeper, such as Brave.
  for (const Case& profileCache :
       {Case{".config/google-chrome/Default/GPUCache", "Chrome GPU Cache"},
        Case{".config/google-chrome/Profile 1/GPUCache", "Chrome GPU Cache (Profile 1)"},
        Case{".config/google-chrome/Profile 12/Service Worker/CacheStorage", "Chrome Service Worker Cache (Profile 12)"},
        Case{".config/google-chrome/Profile 12/Code Cache", "Chrome Code Cache (Profile 12)"},
        Case{".config/BraveSoftware/Brave-Browser/Profile 3/GPUCache", "Brave GPU Cache (Profile 3)"}}) {
    ASSERT_TRUE(isProposed(profileCache.location)) << profileCache.location;
    const JunkCandidate& found = candidate(profileCache.location);
    EXPECT_EQ(found.category, SystemJunkCategory::browserCaches) << profileCache.location;
    EXPECT_EQ(found.name, profileCache.name) << profileCache.location;
    EXPECT_EQ(found.safetyLevel, JunkSafetyLevel::safe) << profileCache.location;
    EXPECT_EQ(found.detail, "~/" + std::string(profileCache.location)) << profileCache.location;
  }
  for (const char* none : {".config/google-chrome/Safe Browsing/Cache", ".config/google-chrome/Profile x/GPUCache",
                           ".config/google-chrome/Profile /GPUCache"}) {
    EXPECT_FALSE(isProposed(none)) << none;
  }
}

TEST_F(LinuxLayoutCollectorTest, LogsInstallersAndTheTrash) {
  // The X server's log of the session before is kept as "<name>.log.old".
  for (const char* log : {".xsession-errors", ".xsession-errors.old", ".local/share/xorg/Xorg.0.log",
                          ".local/share/xorg/Xorg.0.log.old"}) {
    ASSERT_TRUE(isProposed(log)) << log;
    EXPECT_EQ(candidate(log).category, SystemJunkCategory::systemAndAppLogs) << log;
    EXPECT_EQ(candidate(log).safetyLevel, JunkSafetyLevel::safe) << log;
  }
  // Sits beside the session logs as a hidden file in the home, so it shows that the log rule goes
  // by name and does not sweep up dot files.
  EXPECT_FALSE(isProposed(".bash_history"));
  for (const char* package : {"Downloads/app_1.0_amd64.deb", "Downloads/Tool.AppImage",
                              "Downloads/flathub.flatpakref", "Desktop/fedora.rpm"}) {
    EXPECT_EQ(candidate(package).category, SystemJunkCategory::installersAndArchives) << package;
  }
  EXPECT_FALSE(isProposed("Downloads/notes.txt"));
  const JunkCandidate& trashed = candidate(".local/share/Trash/files/old.iso");
  EXPECT_EQ(trashed.category, SystemJunkCategory::trashBins);
  EXPECT_EQ(trashed.detail, "~/.local/share/Trash/files/old.iso");
  // The record that accompanies a trashed item is not an item of its own.
  EXPECT_FALSE(isProposed(".local/share/Trash/info/old.iso.trashinfo"));
}

TEST_F(LinuxLayoutCollectorTest, TrashItemsGoByTheNameTheirRecordGives) {
  struct Case {
    const char* trashName;
    const char* shown;
  };
  // In the cases where the record is absent or unusable, the name in the Trash is the fallback,
  // number included.
  for (const Case& item : std::vector<Case>{
           {"OldEditor.3", "Old Editor"},           // percent-decoded, the last component only
           {"Rapor.2", "Y\xC4\xB1ll\xC4\xB1k\nrapor"},  // UTF-8 and a newline, bytes as recorded
           {"old.iso", "old.iso"},
           {"norecord.bin", "norecord.bin"},         // no info file
           {"nopath.2", "nopath.2"},                 // no Path= in the [Trash Info] group
           {"relative.2", "relative.2"},             // a relative path names nothing in the home Trash
           {"badcode.2", "badcode.2"},               // a broken escape
       }) {
    const std::string trashed = ".local/share/Trash/files/" + std::string(item.trashName);
    ASSERT_TRUE(isProposed(trashed)) << item.trashName;
    EXPECT_EQ(candidate(trashed).name, item.shown) << item.trashName;
    // The detail keeps the name on disk, so it still leads to the right item when the shown name
    // differs or contains a newline.
    EXPECT_EQ(candidate(trashed).detail, "~/" + trashed) << item.trashName;
  }
}

TEST_F(LinuxLayoutCollectorTest, PlacesWithoutACounterpartContributeNothing) {
  for (const JunkCandidate& candidate : candidates_) {
    EXPECT_NE(candidate.category, SystemJunkCategory::iosBackups);
    EXPECT_NE(candidate.category, SystemJunkCategory::cloudLocalCaches);
    EXPECT_FALSE(vorn::pathLiesUnder(candidate.url, home_.path("Library"))) << candidate.url;
  }
  // Without this folder the scanner's preferences sweep has nothing to look at and reports nothing
  // on Linux.
  EXPECT_FALSE(profile_.preferencesFolder.has_value());
}

TEST(LinuxHomeFoldersTest, TheUsersOwnHomeFollowsItsXdgVariablesAndUserDirs) {
  JunkHome home;
  // The folder names hold letters beyond ASCII, which must come through byte for byte, and $HOME
  // has to be replaced.
  home.text(".config/user-dirs.dirs",
            "XDG_DOWNLOAD_DIR=\"$HOME/\xC4\xB0ndirilenler\"\nXDG_DESKTOP_DIR=\"$HOME/Masa\xC3\xBCst\xC3\xBC\"\n");
  // With HOME pointing at this folder it counts as the user's own home, which is what lets the
  // other variables apply.
  ScopedEnvironment homeVariable("HOME", home.home());
  ScopedEnvironment config("XDG_CONFIG_HOME", home.path(".config"));
  ScopedEnvironment cache("XDG_CACHE_HOME", home.path("elsewhere/cache"));
  // Left unset on purpose, to show the fallback to .local/share.
  ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
  const LinuxHomeFolders own = LinuxHomeFolders::forHome(home.home());
  EXPECT_EQ(own.downloads, home.path("\xC4\xB0ndirilenler"));
  EXPECT_EQ(own.desktop, home.path("Masa\xC3\xBCst\xC3\xBC"));
  EXPECT_EQ(own.cacheHome, home.path("elsewhere/cache"));
  EXPECT_EQ(own.dataHome, home.path(".local/share"));

  JunkHome other;
  // The variables above are still set, yet none of them applies: a home other than the one in HOME
  // gets the default folders.
  const LinuxHomeFolders foreign = LinuxHomeFolders::forHome(other.home());
  EXPECT_EQ(foreign.downloads, other.path("Downloads"));
  EXPECT_EQ(foreign.cacheHome, other.path(".cache"));
}

TEST(LinuxHomeFoldersTest, FindsTheUsersTrashOnAMountedVolume) {
  JunkHome home;
  // Declared after the home, so it is destroyed before the temporary folder that holds its mount
  // point.
  sorvik::testing::MountedTmpfs volume(home.path("volume"));
  // Mounting needs rights that many machines do not grant, so the test is skipped there rather
  // than failed.
  if (!volume.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs: " << volume.error();
  }
  const std::string own = ".Trash-" + std::to_string(::getuid());
  // Written after mounting, so the file lies on the volume; one written earlier would be hidden
  // beneath it.
  home.file("volume/" + own + "/files/old.bin");
  // Stands for another user's trash, which assumes that the tests do not run under user number
  // 99999.
  home.file("volume/.Trash-99999/files/theirs.bin");
  // The folders are looked up only now, because the volume has to be mounted by then to be found.
  const LinuxHomeFolders folders = LinuxHomeFolders::forHome(home.home());
  EXPECT_NE(std::find(folders.volumeTrashRoots.begin(), folders.volumeTrashRoots.end(), home.path("volume/" + own)),
            folders.volumeTrashRoots.end());
  EXPECT_EQ(std::find(folders.volumeTrashRoots.begin(), folders.volumeTrashRoots.end(),
                      home.path("volume/.Trash-99999")),
            folders.volumeTrashRoots.end());
  const JunkLocationProfile profile = JunkLocationProfile::linuxHome(home.home(), folders);
  const auto candidates = byPath(SystemJunkCollectors::collectAll(profile, {}));
  // Follows the root the whole way: from the mounted volume into the folders, into the profile and
  // out as a candidate for the file inside.
  EXPECT_TRUE(candidates.contains(home.path("volume/" + own + "/files/old.bin")));
}

}  // namespace
}  // namespace sorvik
