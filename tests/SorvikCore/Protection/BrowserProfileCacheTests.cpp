// The browsers' caches on a Linux home, as both scans that offer them find
// them: the system-junk scan (caches to clean) and the privacy scan (traces
// of what the user did). Every profile of a Chromium-family browser counts,
// not only the first ("Default"), and each Firefox profile's cache folder
// holds three caches, not one.

#include "SorvikCore/Platform/ChromiumProfiles.h"
#include "SorvikCore/Protection/SecurityAndPrivacyScanner.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "VornKit/Utilities/PathText.h"

#include "SorvikCore/SystemJunk/JunkFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using sorvik::testing::JunkHome;

TEST(BrowserProfileCacheTest, EveryProfileAndEveryCacheIsFoundByTheJunkAndThePrivacyScans) {
  JunkHome home;
  struct Case {
    const char* location;  // below the home; a file is written inside it
    bool junk;             // some item of the junk scan holds it
    bool trace;            // some privacy trace holds it
  };
  const Case cases[] = {
      // The disk caches, below $XDG_CACHE_HOME: the junk scan takes each
      // browser's folder whole, the privacy scan each profile's HTTP cache.
      {".cache/google-chrome/Default/Cache", true, true},
      {".cache/google-chrome/Profile 1/Cache", true, true},
      {".cache/google-chrome/Profile 12/Cache", true, true},
      {".cache/BraveSoftware/Brave-Browser/Profile 3/Cache", true, true},
      {".cache/chromium/Profile 2/Cache", true, true},
      {".cache/microsoft-edge/Profile 1/Cache", true, true},
      // The profiles' own folders, below $XDG_CONFIG_HOME.
      {".config/google-chrome/Default/History", false, true},
      {".config/google-chrome/Profile 1/History", false, true},
      {".config/google-chrome/Profile 12/Network/Cookies", false, true},
      {".config/google-chrome/Profile 1/Local Storage", false, true},
      {".config/BraveSoftware/Brave-Browser/Profile 3/History", false, true},
      {".config/microsoft-edge/Profile 1/History", false, true},
      {".config/google-chrome/Profile 1/GPUCache", true, false},
      // The browser's folders that are no profiles.
      {".config/google-chrome/System Profile/History", false, false},
      {".config/google-chrome/Profile x/History", false, false},
      {".config/google-chrome/Safe Browsing/History", false, false},
      // Firefox: the default profile's three caches, and every profile's
      // caches for the junk scan (the privacy scan reads the default one).
      {".cache/mozilla/firefox/abc.default-release/cache2", true, true},
      {".cache/mozilla/firefox/abc.default-release/startupCache", true, true},
      {".cache/mozilla/firefox/abc.default-release/thumbnails", true, true},
      {".cache/mozilla/firefox/xyz.other/startupCache", true, false},
      {"snap/firefox/common/.cache/mozilla/firefox/p.default/thumbnails", true, false},
  };
  for (const Case& test : cases) {
    home.file(std::string(test.location) + "/data", 40'000);
  }
  home.text(".mozilla/firefox/profiles.ini", "[Profile0]\nPath=abc.default-release\nDefault=1\n");

  LinuxHomeFolders junkFolders = LinuxHomeFolders::defaults(home.home());
  junkFolders.crashReportFolder = home.path("crash");
  const SystemJunkScanReport junk =
      SystemJunkScanner(JunkLocationProfile::linuxHome(home.home(), junkFolders), 2).scan({});
  const SecurityAndPrivacyScanner privacy(
      ProtectionLocationProfile::linuxHome(home.home(), LinuxProtectionFolders::defaults(home.home())),
      std::vector<std::string>{}, false);
  const std::vector<PrivacyTraceItem> traces = privacy.scanPrivacyTraces({}, vorn::VornLanguage::en);

  for (const Case& test : cases) {
    const std::string location = home.path(test.location);
    const bool inJunk = std::any_of(junk.items.begin(), junk.items.end(), [&](const SystemJunkItem& item) {
      return vorn::pathLiesUnder(location, item.url);
    });
    const bool inTraces = std::any_of(traces.begin(), traces.end(), [&](const PrivacyTraceItem& trace) {
      return vorn::pathLiesUnder(location, trace.url);
    });
    EXPECT_EQ(inJunk, test.junk) << test.location;
    EXPECT_EQ(inTraces, test.trace) << test.location;
  }
}

// A Chromium browser's profiles: "Default" first, the others by number;
// neither its own folders nor a link named as a profile are profiles.
TEST(BrowserProfileCacheTest, AChromiumBrowsersProfilesAreItsDefaultAndNumberedFolders) {
  JunkHome home;
  for (const char* name : {"Profile 10", "Profile 2", "Default", "Profile 1", "System Profile", "Guest Profile",
                           "Profile ", "Profile 1a", "Crashpad"}) {
    home.folder(std::string(".config/chromium/") + name);
  }
  home.file(".config/chromium/Profile 4", 10);
  home.link(".config/chromium/Profile 3", home.path(".config/chromium/Default"));
  EXPECT_EQ(ChromiumProfiles::profileFolders(home.path(".config/chromium")),
            (std::vector<std::string>{"Default", "Profile 1", "Profile 2", "Profile 10"}));
  EXPECT_TRUE(ChromiumProfiles::profileFolders(home.path(".config/missing")).empty());
}

// Each profile of a Chromium browser has extensions of its own, and the
// audit reads every profile's: one beyond the first is named after its
// profile. Folders that are no profiles are not read.
TEST(BrowserProfileCacheTest, TheExtensionsOfEveryChromiumProfileAreAudited) {
  JunkHome home;
  const auto extension = [&](const std::string& profileFolder, const std::string& name) {
    home.text(profileFolder + "/Extensions/" + name + "/1_0/manifest.json",
              R"({"name": ")" + name + R"(", "permissions": ["history"]})");
  };
  extension(".config/google-chrome/Default", "First");
  extension(".config/google-chrome/Profile 2", "Second");
  extension(".config/BraveSoftware/Brave-Browser/Profile 1", "Shield");
  extension(".config/google-chrome/System Profile", "Hidden");
  SecurityAndPrivacyScanner scanner(
      ProtectionLocationProfile::linuxHome(home.home(), LinuxProtectionFolders::defaults(home.home())),
      std::vector<std::string>{}, false);
  scanner.profile.crontabFile.reset();
  std::vector<std::string> found;
  for (const BrowserExtensionFinding& finding : scanner.scan(vorn::VornLanguage::en, {}).browserExtensions) {
    found.push_back(finding.browserName + " " + finding.extensionName);
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"Brave (Profile 1) Shield", "Google Chrome (Profile 2) Second",
                                             "Google Chrome First"}));
}

}  // namespace
}  // namespace sorvik
