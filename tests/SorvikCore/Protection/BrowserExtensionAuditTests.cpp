/*
 * Lays out browser profiles in a temporary folder and checks what the extension audit reports
 * about them. The permission rules are tested directly first: riskyPermissions filters a request
 * and severity grades the result. The other tests write manifests, locale files or a Firefox
 * registry, run scan over a list of roots and inspect the findings. BrowserProfiles supplies three
 * roots for most of them; the test of recorded paths builds its own profile, because it needs
 * files and links outside it.
 */
#include "SorvikCore/Protection/BrowserExtensionAudit.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;

TEST(BrowserExtensionAuditTest, SeverityFromTheRiskyPermissions) {
  struct Case {
    const char* label;
    std::vector<std::string> requested;
    std::vector<std::string> risky;
    ThreatSeverity expected;
  };
  const Case cases[] = {
      {"cookies with all https sites", {"cookies", "https://*/*", "storage"}, {"cookies", "https://*/*"},
       ThreatSeverity::high},
      {"cookies with any scheme is not the high pair", {"cookies", "*://*/*"}, {"*://*/*", "cookies"},
       ThreatSeverity::medium},
      {"cookies with all urls", {"<all_urls>", "cookies"}, {"<all_urls>", "cookies"}, ThreatSeverity::high},
      {"native messaging alone", {"nativeMessaging"}, {"nativeMessaging"}, ThreatSeverity::high},
      {"debugger alone", {"debugger", "tabs"}, {"debugger"}, ThreatSeverity::high},
      {"history alone", {"history"}, {"history"}, ThreatSeverity::low},
      {"nothing risky", {"storage", "alarms", "https://example.org/*"}, {}, ThreatSeverity::info},
      {"one permission asked twice", {"proxy", "proxy"}, {"proxy"}, ThreatSeverity::low},
  };
  for (const Case& test : cases) {
    // The filtered list, not the request, is what gets graded, so harmless entries such as
    // "storage" cannot influence the severity.
    const std::vector<std::string> risky = BrowserExtensionAudit::riskyPermissions(test.requested);
    EXPECT_EQ(risky, test.risky) << test.label;
    EXPECT_EQ(BrowserExtensionAudit::severity(risky), test.expected) << test.label;
  }
  // Pins the size of the risky set, so adding or removing a permission also needs a change here.
  EXPECT_EQ(BrowserExtensionAudit::riskyExtensionPermissions().size(), 12u);
}

// Browser profiles built in a temporary folder.
class BrowserProfiles {
 public:
  std::string path(std::string_view relative) const { return (folder_ / relative).string(); }
  void file(std::string_view relative, std::string_view contents) const { folder_.writeFile(relative, contents); }
  void folder(std::string_view relative) const { folder_.makeFolder(relative); }

  // An extension of the Chrome profile with one version folder.
  void chrome(std::string_view id, std::string_view version, std::string_view manifest) const {
    file("chrome/Extensions/" + std::string(id) + "/" + std::string(version) + "/manifest.json", manifest);
  }

  // The label becomes the first part of a finding's id, as in "Google Chrome:aaaa:1.0". Nothing
  // here creates the folders, so tests that fill just one browser also check that scan copes with
  // roots that do not exist.
  std::vector<BrowserExtensionRoot> roots() const {
    return {{"Google Chrome", path("chrome/Extensions"), ExtensionStoreKind::chromium},
            {"Brave", path("brave/Extensions"), ExtensionStoreKind::chromium},
            {"Firefox", path("firefox/abc.default-release"), ExtensionStoreKind::firefox}};
  }

 private:
  TemporaryFolder folder_;
};

// Returns the first match, or null when there is none. The pointer leads into the caller's vector
// and is valid only while that vector lives unchanged.
const BrowserExtensionFinding* findID(const std::vector<BrowserExtensionFinding>& findings, std::string_view id) {
  for (const BrowserExtensionFinding& finding : findings) {
    if (finding.extensionID == id) {
      return &finding;
    }
  }
  return nullptr;
}

TEST(BrowserExtensionAuditTest, ManifestsAreReadAsThePartsOfTheirKeysAllow) {
  BrowserProfiles profiles;
  // The risky entries of both lists are merged, and "cookies", which stands in both, must be
  // reported once.
  profiles.chrome("aaaa", "1.0_0",
                  R"({"name": "Cookie Keeper", "version": "1.0", "permissions": ["cookies", "storage"],)"
                  R"( "host_permissions": ["https://*/*", "cookies"]})");
  // One entry that is not a string voids its whole list, so "history" is lost, while "proxy"
  // survives because it comes from the other list. The manifest also lacks a version, so the
  // folder name 2.1_0 has to serve.
  profiles.chrome("bbbb", "2.1_0", R"({"name": "Mixed", "permissions": ["history", {"fileSystem": ["write"]}],)"
                                   R"( "host_permissions": ["proxy"]})");
  // A plain string where a list belongs counts as no permissions, but the extension is still
  // reported, at severity info and with its id for a name.
  profiles.chrome("cccc", "3_0", R"({"permissions": "tabs"})");
  // This manifest does not parse, and the next one parses to an array instead of an object;
  // neither may produce a finding or stop the scan.
  profiles.chrome("dddd", "1_0", "not json");
  profiles.chrome("eeee", "1_0", "[1, 2]");
  profiles.folder("chrome/Extensions/ffff/.hidden-version");
  profiles.folder("chrome/Extensions/.staging/1.0");
  profiles.folder("brave/Extensions");
  const auto findings = BrowserExtensionAudit::scan(profiles.roots());
  ASSERT_EQ(findings.size(), 3u);

  const BrowserExtensionFinding* keeper = findID(findings, "aaaa");
  ASSERT_NE(keeper, nullptr);
  EXPECT_EQ(keeper->riskyPermissions, (std::vector<std::string>{"cookies", "https://*/*"}));
  EXPECT_EQ(keeper->severity, ThreatSeverity::high);
  // The version comes from the manifest, "1.0", and not from the version folder, "1.0_0".
  EXPECT_EQ(keeper->id, "Google Chrome:aaaa:1.0");
  // Points at the extension's own folder, one level above the version folder that holds the
  // manifest.
  EXPECT_EQ(keeper->url, profiles.path("chrome/Extensions/aaaa"));

  const BrowserExtensionFinding* mixed = findID(findings, "bbbb");
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(mixed->riskyPermissions, (std::vector<std::string>{"proxy"})) << "a mixed list counts for nothing";
  EXPECT_EQ(mixed->version, "2.1_0") << "without a version the folder names it";

  const BrowserExtensionFinding* unnamed = findID(findings, "cccc");
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->extensionName, "cccc");
  EXPECT_EQ(unnamed->severity, ThreatSeverity::info);
}

TEST(BrowserExtensionAuditTest, LocalisedNamesComeFromTheLocaleFiles) {
  BrowserProfiles profiles;
  profiles.chrome("exact", "1_0", R"({"name": "__MSG_appName__"})");
  // The file begins with a UTF-8 byte order mark, which must not keep the JSON after it from being
  // read.
  profiles.file("chrome/Extensions/exact/1_0/_locales/en/messages.json",
                "\xEF\xBB\xBF{\"appName\": {\"message\": \"Exact Name\"}}");
  // The placeholder's key differs from "appName" in case alone and must still match. The en file
  // lacks the key, so the lookup has to go on to en_US.
  profiles.chrome("folded", "1_0", R"({"name": "__MSG_APPNAME__"})");
  profiles.file("chrome/Extensions/folded/1_0/_locales/en/messages.json", R"({"other": {"message": "No"}})");
  profiles.file("chrome/Extensions/folded/1_0/_locales/en_US/messages.json", R"({"appName": {"message": "Folded"}})");
  // The only locale is tr, so a name must be found even when no English file exists.
  profiles.chrome("turkish", "1_0", R"({"name": "__MSG_ad__"})");
  profiles.file("chrome/Extensions/turkish/1_0/_locales/tr/messages.json", R"({"ad": {"message": "Türkçe Ad"}})");
  // With no locale file to resolve the placeholder, the extension's id is shown in place of the
  // raw "__MSG_missing__".
  profiles.chrome("unresolved", "1_0", R"({"name": "__MSG_missing__"})");
  const auto findings = BrowserExtensionAudit::scan(profiles.roots());
  EXPECT_EQ(findID(findings, "exact")->extensionName, "Exact Name");
  EXPECT_EQ(findID(findings, "folded")->extensionName, "Folded");
  EXPECT_EQ(findID(findings, "turkish")->extensionName, "Türkçe Ad");
  EXPECT_EQ(findID(findings, "unresolved")->extensionName, "unresolved");
}

TEST(BrowserExtensionAuditTest, FirefoxAddonsComeFromTheProfileRegistry) {
  BrowserProfiles profiles;
  profiles.file("firefox/abc.default-release/extensions/keeper@example.org.xpi", "zip");
  // Two of the five entries survive. The built-in add-on, the theme and the id containing "../"
  // are left out. The last entry has neither a locale name nor permissions and is reported under
  // its id at severity info.
  profiles.file("firefox/abc.default-release/extensions.json", R"({"schemaVersion": 35, "addons": [
    {"id": "keeper@example.org", "version": "4.2", "type": "extension", "location": "app-profile",
     "defaultLocale": {"name": "Session Keeper"},
     "userPermissions": {"permissions": ["cookies", "tabs"], "origins": ["<all_urls>"]}},
    {"id": "formautofill@mozilla.org", "version": "1.0", "type": "extension", "location": "app-builtin",
     "userPermissions": {"permissions": ["debugger"], "origins": []}},
    {"id": "dark@example.org", "version": "1", "type": "theme", "location": "app-profile"},
    {"id": "../escape", "version": "1", "type": "extension", "location": "app-profile"},
    {"id": "plain@example.org", "version": "0.1", "type": "extension", "location": "app-profile"}
  ]})");
  const auto findings = BrowserExtensionAudit::scan(profiles.roots());
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].extensionName, "Session Keeper");
  EXPECT_EQ(findings[0].severity, ThreatSeverity::high);
  // Permissions and origins are merged into one sorted list; "cookies" together with "<all_urls>"
  // is what makes this finding high.
  EXPECT_EQ(findings[0].riskyPermissions, (std::vector<std::string>{"<all_urls>", "cookies"}));
  EXPECT_EQ(findings[0].id, "Firefox:keeper@example.org:4.2");
  // The registry entry records no path, so the location is worked out from the id: the extensions
  // folder, then the id with ".xpi".
  EXPECT_EQ(findings[0].url, profiles.path("firefox/abc.default-release/extensions/keeper@example.org.xpi"));
  EXPECT_EQ(findings[1].extensionName, "plain@example.org");
  EXPECT_EQ(findings[1].severity, ThreatSeverity::info);
}

// extensions.json is a file anyone with the user's rights can write: a
// recorded path is believed only when it lies inside the profile, as the
// kernel reaches it.
TEST(BrowserExtensionAuditTest, AFirefoxAddonRecordedOutsideItsProfileIsLeftOut) {
  struct Case {
    const char* name;
    std::string path;             // the recorded path; "<p>" stands for the profile, "<o>" for a folder outside
    std::optional<std::string> reported;  // the finding's path, or nothing when the add-on is left out
    bool extensionsFolderIsALinkOut = false;
  };
  // An existing path outside the profile drops the add-on, even though its usual package is there;
  // just a missing or relative path falls back to that package. In the climbing case, four ".."
  // steps from extensions pass the profile, firefox and .mozilla and arrive in home, where .ssh
  // lies.
  const std::vector<Case> cases{
      {"its package in the profile", "<p>/extensions/a@b.xpi", "<p>/extensions/a@b.xpi"},
      {"an unpacked folder in the profile", "<p>/extensions/a@b", "<p>/extensions/a@b"},
      {"the credentials folder", "<o>/.ssh", std::nullopt},
      {"a file of the credentials folder", "<o>/.ssh/id_ed25519", std::nullopt},
      {"climbing out as text", "<p>/extensions/../../../../.ssh", std::nullopt},
      {"a link in the profile leading out", "<p>/extensions/keys.xpi", std::nullopt},
      {"a dot-dot after a link out", "<p>/extensions/outside/../stolen.xpi", std::nullopt},
      {"the profile itself", "<p>", std::nullopt},
      {"a missing path falls back to the package", "/no/such/place.xpi", "<p>/extensions/a@b.xpi"},
      {"a relative path falls back to the package", "extensions/a@b.xpi", "<p>/extensions/a@b.xpi"},
      {"the package below an extensions folder that leads out", "", std::nullopt, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case gets a fresh folder, since "extensions" is a real directory in some and a link in
    // another.
    TemporaryFolder folder;
    const std::string profile = folder.makeFolder("home/.mozilla/firefox/p.default").string();
    const std::string outside = folder.makeFolder("home").string();
    folder.writeFile("home/.ssh/id_ed25519", "secret");
    // Read as text, extensions/outside/../stolen.xpi is extensions/stolen.xpi, inside the profile.
    // The kernel follows the link into home/.ssh first, so ".." leads to home and the path reaches
    // this file. Both files exist, so only the way of resolving decides the outcome.
    folder.writeFile("home/stolen.xpi", "the kernel's one");
    if (test.extensionsFolderIsALinkOut) {
      // The fallback package path now passes through a link into .ssh, so it too must be checked
      // as the kernel resolves it.
      std::filesystem::create_symlink(outside + "/.ssh", profile + "/extensions");
    } else {
      folder.writeFile("home/.mozilla/firefox/p.default/extensions/a@b.xpi", "zip");
      folder.writeFile("home/.mozilla/firefox/p.default/extensions/a@b/manifest.json", "{}");
      folder.writeFile("home/.mozilla/firefox/p.default/extensions/stolen.xpi", "where the text points");
      std::filesystem::create_symlink(outside + "/.ssh/id_ed25519", profile + "/extensions/keys.xpi");
      std::filesystem::create_symlink(outside + "/.ssh", profile + "/extensions/outside");
    }
    const auto expand = [&](std::string text) {
      for (const auto& [mark, value] : {std::pair<std::string, std::string>{"<p>", profile}, {"<o>", outside}}) {
        // Replaces the first occurrence of each mark, which is enough because no path in the table
        // holds more than one. Without the check, replace would throw for a mark that is not
        // found.
        if (const size_t at = text.find(mark); at != std::string::npos) {
          text.replace(at, mark.size(), value);
        }
      }
      return text;
    };
    // The expanded path goes into the JSON unescaped, so it must not contain quotes or
    // backslashes.
    folder.writeFile("home/.mozilla/firefox/p.default/extensions.json",
                     R"({"addons": [{"id": "a@b", "version": "1", "type": "extension", "location": "app-profile",)"
                     R"( "path": ")" + expand(test.path) + R"("}]})");
    const auto findings = BrowserExtensionAudit::scan({{"Firefox", profile, ExtensionStoreKind::firefox}});
    if (test.reported) {
      ASSERT_EQ(findings.size(), 1u);
      EXPECT_EQ(findings[0].url, expand(*test.reported));
    } else {
      // The streamed text is evaluated only when the expectation fails, that is, when there is a
      // first finding to name.
      EXPECT_TRUE(findings.empty()) << findings[0].url;
    }
  }
}

TEST(BrowserExtensionAuditTest, EqualSeveritiesAreOrderedByNameAcrossBrowsers) {
  BrowserProfiles profiles;
  // "Tool 10" and "tool 9" differ in case and in the number: the expected order ignores case and
  // compares 9 with 10 as numbers, where plain text would put "10" first.
  profiles.chrome("z1", "1_0", R"({"name": "Tool 10", "permissions": ["history"]})");
  profiles.chrome("z2", "1_0", R"({"name": "tool 9", "permissions": ["proxy"]})");
  profiles.file("brave/Extensions/b1/1_0/manifest.json", R"({"name": "Another", "permissions": ["management"]})");
  // Severity outranks the name: "debugger" is high, so "Zeta" leads although it would come last
  // alphabetically. "Another" from the second browser then precedes both tools, so findings are
  // sorted together and not browser by browser.
  profiles.chrome("z3", "1_0", R"({"name": "Zeta", "permissions": ["debugger"]})");
  std::vector<std::string> names;
  for (const BrowserExtensionFinding& finding : BrowserExtensionAudit::scan(profiles.roots())) {
    names.push_back(finding.extensionName);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "Another", "tool 9", "Tool 10"}));
}

}  // namespace
}  // namespace sorvik
