#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountFile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKitCloud/CreditsTestDoubles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace vorn {
namespace {

using sorvik::testing::fileBytes;
using sorvik::testing::permissionBits;
using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

const std::string defaultKey = "account-token https://gateway.velmora.app";

// No account or gateway variable leaks in from the test's environment.
struct CleanEnvironment {
  ScopedEnvironment velmora{"VELMORA_ACCOUNT_DIR", std::nullopt};
  ScopedEnvironment brannick{"BRANNICK_ACCOUNT_DIR", std::nullopt};
  ScopedEnvironment gateway{"VELMORA_API_URL", std::nullopt};
};

VornCreditsAccountManager managerIn(const std::filesystem::path& folder,
                                    std::optional<std::filesystem::path> legacy = std::nullopt,
                                    std::optional<std::string> gateway = std::nullopt) {
  return VornCreditsAccountManager(folder, std::move(legacy), std::move(gateway));
}

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

TEST(CreditsAccountFileTest, DefaultLocationsAreCreatedPrivatelyWithTheMirror) {
  CleanEnvironment environment;
  // Even with nothing masked, the file and the folders made for it are private.
  ScopedUmask umask(0);
  const auto support = applicationSupportDirectory();
  std::error_code ignored;
  std::filesystem::remove_all(support / "Velmora", ignored);
  std::filesystem::remove_all(support / "com.brannick.brannick", ignored);

  VornCreditsAccountManager manager(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(manager.primaryAccountFile(), support / "Velmora" / "account.json");
  EXPECT_EQ(manager.legacyBrannickAccountFile(), support / "com.brannick.brannick" / "account.json");
  manager.saveToken("  tok-1\n");

  for (const auto& file : {support / "Velmora" / "account.json", support / "com.brannick.brannick" / "account.json"}) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(permissionBits(file), 0600u);
    EXPECT_EQ(permissionBits(file.parent_path()), 0700u);
    const auto written = fileBytes(file);
    ASSERT_TRUE(written);
    EXPECT_EQ(nlohmann::json::parse(*written), (nlohmann::json{{defaultKey, "tok-1"}}));
  }
  EXPECT_EQ(manager.savedToken(), "tok-1");
  std::filesystem::remove_all(support / "Velmora", ignored);
  std::filesystem::remove_all(support / "com.brannick.brannick", ignored);
}

TEST(CreditsAccountFileTest, EnvironmentChoosesTheFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> velmora;
    std::optional<std::string> brannick;
    std::optional<std::string> primaryFolder;  // nothing: the default location
  };
  const Case cases[] = {
      {"the first variable wins", "/srv/a", "/srv/b", "/srv/a"},
      {"the second serves when the first is absent", std::nullopt, "/srv/b", "/srv/b"},
      {"a blank first variable does not fall through", "  \n", "/srv/b", std::nullopt},
      {"the value is used as written", " /srv/a", std::nullopt, " /srv/a"},
      {"neither set", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    CleanEnvironment clean;
    ScopedEnvironment velmora("VELMORA_ACCOUNT_DIR", testCase.velmora);
    ScopedEnvironment brannick("BRANNICK_ACCOUNT_DIR", testCase.brannick);
    const VornCreditsAccountManager manager(std::nullopt, std::nullopt, std::nullopt);
    if (testCase.primaryFolder) {
      EXPECT_EQ(manager.primaryAccountFile(), std::filesystem::path(*testCase.primaryFolder) / "account.json");
      EXPECT_FALSE(manager.legacyBrannickAccountFile());
    } else {
      EXPECT_EQ(manager.primaryAccountFile(), applicationSupportDirectory() / "Velmora" / "account.json");
      EXPECT_TRUE(manager.legacyBrannickAccountFile());
    }
  }
  // A folder the caller passes wins over the environment.
  ScopedEnvironment velmora("VELMORA_ACCOUNT_DIR", "/srv/a");
  const VornCreditsAccountManager passed("/srv/own", std::nullopt, std::nullopt);
  EXPECT_EQ(passed.primaryAccountFile(), std::filesystem::path("/srv/own/account.json"));
  EXPECT_FALSE(passed.legacyBrannickAccountFile());
}

TEST(CreditsAccountFileTest, TokensAreTrimmedAndOnlyVisibleAsciiIsKept) {
  CleanEnvironment environment;
  TemporaryFolder folder;
  auto manager = managerIn(folder.path());
  const auto file = folder / "account.json";

  for (const char* refused : {"", "  \n\t", "tok en", "tök", "tok\x01"}) {
    SCOPED_TRACE(refused);
    manager.saveToken(refused);
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing reaches the disk";
  }
  manager.saveToken(" \ttok-2 \n");
  EXPECT_EQ(manager.savedToken(), "tok-2");

  // A hand-edited file with a token that is not visible ASCII counts as none.
  folder.writeFile("account.json", R"({")" + defaultKey + R"(": "bad\ntoken"})");
  EXPECT_FALSE(manager.savedToken());
}

TEST(CreditsAccountFileTest, BlankPrimaryEntryFallsBackToTheMirror) {
  CleanEnvironment environment;
  TemporaryFolder folder;
  folder.writeFile("primary/account.json", R"({")" + defaultKey + R"(": "  "})");
  folder.writeFile("legacy/account.json", R"({")" + defaultKey + R"(": " mirror-token "})");
  auto manager = managerIn(folder / "primary", folder / "legacy");
  EXPECT_EQ(manager.savedToken(), "mirror-token");

  // Clearing removes the token from both files.
  manager.clearLocalToken();
  EXPECT_FALSE(manager.savedToken());
  EXPECT_EQ(nlohmann::json::parse(*fileBytes(folder / "legacy/account.json")), nlohmann::json::object());
}

TEST(CreditsAccountFileTest, RewritesKeepOtherMembersAndSkipNeedlessWrites) {
  CleanEnvironment environment;
  TemporaryFolder folder;
  auto manager = managerIn(folder.path());
  const auto file = folder / "account.json";

  // Other members and other gateways' tokens survive a save, sorted and pretty-printed.
  folder.writeFile("account.json", R"({"zeta":"z","account-token https://other.example":"o"})");
  manager.saveToken("tok-3");
  EXPECT_EQ(*fileBytes(file), "{\n  \"account-token https://gateway.velmora.app\": \"tok-3\",\n"
                              "  \"account-token https://other.example\": \"o\",\n  \"zeta\": \"z\"\n}\n");

  // Saving the token the file already holds leaves it byte for byte, and so
  // does clearing a token the file does not hold.
  const std::string handWritten = R"({"zeta":"z",   ")" + defaultKey + R"(":"tok-3"})";
  folder.writeFile("account.json", handWritten);
  manager.saveToken("tok-3");
  EXPECT_EQ(fileBytes(file), handWritten);
  auto otherGateway = managerIn(folder.path(), std::nullopt, "https://third.example");
  otherGateway.clearLocalToken();
  EXPECT_EQ(fileBytes(file), handWritten);

  // A file that is not a map of texts is replaced by one holding only the token.
  for (const char* damaged : {"{not json", R"({"a": 1})", "[]"}) {
    SCOPED_TRACE(damaged);
    folder.writeFile("account.json", damaged);
    EXPECT_FALSE(manager.savedToken());
    manager.clearLocalToken();
    EXPECT_EQ(fileBytes(file), damaged) << "clearing leaves an unreadable file alone";
    manager.saveToken("tok-4");
    EXPECT_EQ(nlohmann::json::parse(*fileBytes(file)), (nlohmann::json{{defaultKey, "tok-4"}}));
  }
  // No temporary file is left behind.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(CreditsAccountFileTest, EachGatewayHasItsOwnToken) {
  CleanEnvironment environment;
  TemporaryFolder folder;
  auto viaOverride = managerIn(folder.path(), std::nullopt, " https://staging.example/ ");
  viaOverride.saveToken("staging-token");
  auto standard = managerIn(folder.path());
  EXPECT_FALSE(standard.savedToken());
  EXPECT_EQ(nlohmann::json::parse(*fileBytes(folder / "account.json")),
            (nlohmann::json{{"account-token https://staging.example", "staging-token"}}));

  // The environment's gateway is read at every call.
  {
    ScopedEnvironment gateway("VELMORA_API_URL", "https://staging.example");
    EXPECT_EQ(standard.savedToken(), "staging-token");
  }
  EXPECT_FALSE(standard.savedToken());
}

TEST(CreditsAccountFileTest, UnsafeFoldersAreRefusedAndReported) {
  CleanEnvironment environment;
  TemporaryFolder folder;
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
  };
  const Case cases[] = {
      {"writable by everyone", [](const auto& path) { ::chmod(path.c_str(), 0777); }},
      {"writable by the group", [](const auto& path) { ::chmod(path.c_str(), 0770); }},
      {"owned by another user", [](const auto& path) { ASSERT_EQ(::chown(path.c_str(), 4242, 4242), 0); }},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const auto shared = folder.makeFolder(testCase.name);
    ::chmod(shared.c_str(), 0700);
    folder.writeFile(std::filesystem::path(testCase.name) / "account.json", R"({"keep":"me"})");
    testCase.spoil(shared);
    const unsigned modeBefore = permissionBits(shared);
    auto manager = managerIn(shared);
    try {
      manager.saveToken("tok-5");
      ADD_FAILURE() << "the save was not refused";
    } catch (const VornCreditsAccountFileError& error) {
      EXPECT_EQ(error.kind(), VornCreditsAccountFileError::Kind::unsafeFolder);
      EXPECT_NE(error.localizedDescription(VornLanguage::en).find(shared.string()), std::string::npos);
    }
    EXPECT_EQ(fileBytes(shared / "account.json"), R"({"keep":"me"})");
    // The folder's mode is the user's business: it is not changed behind their back.
    EXPECT_EQ(permissionBits(shared), modeBefore);
  }

  // A folder that only others may read is fine, and keeps its mode.
  const auto readable = folder.makeFolder("readable");
  ::chmod(readable.c_str(), 0755);
  auto manager = managerIn(readable);
  manager.saveToken("tok-6");
  EXPECT_EQ(manager.savedToken(), "tok-6");
  EXPECT_EQ(permissionBits(readable), 0755u);
  EXPECT_EQ(permissionBits(readable / "account.json"), 0600u);
}

TEST(CreditsAccountFileTest, LinksAtTheFileAreNeitherReadNorWrittenThrough) {
  CleanEnvironment environment;
  TemporaryFolder folder;
  const auto elsewhere = folder.writeFile("elsewhere.json", R"({")" + defaultKey + R"(":"planted"})");
  const auto account = folder.makeFolder("account");
  std::filesystem::create_symlink(elsewhere, account / "account.json");
  auto manager = managerIn(account);
  EXPECT_FALSE(manager.savedToken());
  manager.saveToken("tok-7");
  EXPECT_EQ(fileBytes(elsewhere), R"({")" + defaultKey + R"(":"planted"})");
  EXPECT_FALSE(std::filesystem::is_symlink(account / "account.json"));
  EXPECT_EQ(manager.savedToken(), "tok-7");
}

TEST(CreditsAccountFileTest, GatewayAddressResolution) {
  TemporaryFolder folder;
  VornUserDefaults defaults(folder / "settings.json");
  struct Case {
    const char* name;
    std::optional<std::string> override;
    std::optional<std::string> environment;
    std::optional<std::string> stored;
    std::string expected;
  };
  const Case cases[] = {
      {"override trimmed, slashes dropped", "  https://o.example/ \n", "https://e.example", "https://s.example",
       "https://o.example"},
      {"blank override: the environment", "   ", "https://e.example//", "https://s.example", "https://e.example"},
      {"blank environment: the stored value", std::nullopt, " ", " https://s.example/", "https://s.example"},
      {"nothing: the default", "", std::nullopt, "  ", "https://gateway.velmora.app"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ScopedEnvironment environment("VELMORA_API_URL", testCase.environment);
    if (testCase.stored) {
      defaults.set(VornCreditsAccountManager::gatewayURLDefaultsKey, *testCase.stored);
    } else {
      defaults.remove(VornCreditsAccountManager::gatewayURLDefaultsKey);
    }
    EXPECT_EQ(VornCreditsAccountManager::resolvedGatewayURL(testCase.override, defaults), testCase.expected);
  }
}

TEST(CreditsAccountFileTest, PortalPagesAndApplicationHeader) {
  EXPECT_EQ(VornCreditsAccountManager::topUpURL("https://p.example/", VornLanguage::tr), "https://p.example/kredi");
  EXPECT_EQ(VornCreditsAccountManager::topUpURL("https://p.example", VornLanguage::de), "https://p.example/en/credits");
  EXPECT_EQ(VornCreditsAccountManager::budgetsURL("https://p.example", VornLanguage::tr),
            "https://p.example/kullanim");
  EXPECT_EQ(VornCreditsAccountManager::budgetsURL("https://p.example//", VornLanguage::en),
            "https://p.example/en/usage");
  EXPECT_FALSE(VornCreditsAccountManager::topUpURL("not an address", VornLanguage::en));

  const std::string header = VornCreditsAccountManager::currentAppHeader();
  EXPECT_EQ(header, "SorvikTests/" VORN_TEST_APP_VERSION " Linux");
}

}  // namespace
}  // namespace vorn
