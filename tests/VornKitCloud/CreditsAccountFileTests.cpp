#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountFile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKitCloud/CreditsTestDoubles.h"
#include "VornKitCloud/LoopbackTestServer.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vorn {
namespace {

using sorvik::testing::fileBytes;
using sorvik::testing::permissionBits;
using sorvik::testing::RefusingPort;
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

  for (const auto& file :
       {support / "Velmora" / "account.json", support / "com.brannick.brannick" / "account.json"}) {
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
      EXPECT_FALSE(manager.earlierAccountFile());
    } else {
      EXPECT_EQ(manager.primaryAccountFile(), applicationSupportDirectory() / "Velmora" / "account.json");
      EXPECT_TRUE(manager.legacyBrannickAccountFile());
      EXPECT_EQ(manager.earlierAccountFile(), applicationSupportDirectory() / "Velmora" / "Account" / "account.json");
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

// A write killed on the way leaves a whole copy of the account (its tokens)
// at a temporary name; the next write removes it, unless a live writer
// holds it.
TEST(CreditsAccountFileTest, ACopyAKilledWriteLeftIsRemovedByTheNext) {
  CleanEnvironment environment;
  TemporaryFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0700), 0);
  auto manager = managerIn(folder.path());
  manager.saveToken("tok-1");
  const auto left = folder / ".account.0C3F3A52-7D1E-4C55-9B0E-2F8D0E6A1B11.tmp";
  const auto live = folder / ".account.1D4F3A52-7D1E-4C55-9B0E-2F8D0E6A1B11.tmp";
  folder.writeFile(left.filename().string(), R"({"account-token https://gateway.velmora.app": "tok-0"})");
  const int held = ::open(live.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  manager.saveToken("tok-2");
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_EQ(manager.savedToken(), "tok-2");
  ::close(held);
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

// The folder is made 0700 at every write when it is the user's own, whatever
// mode it had; a folder of another user's is refused and left as it is.
TEST(CreditsAccountFileTest, FoldersOfOursAreMadePrivateOthersAreRefused) {
  CleanEnvironment environment;
  TemporaryFolder folder;
  struct Case {
    const char* name;
    mode_t mode;
  };
  const Case ours[] = {
      {"writable by everyone", 0777},
      {"writable by the group", 0770},
      {"readable by others", 0755},
  };
  for (const auto& testCase : ours) {
    SCOPED_TRACE(testCase.name);
    const auto shared = folder.makeFolder(testCase.name);
    folder.writeFile(std::filesystem::path(testCase.name) / "account.json", R"({"keep":"me"})");
    ASSERT_EQ(::chmod(shared.c_str(), testCase.mode), 0);
    auto manager = managerIn(shared);
    EXPECT_NO_THROW(manager.saveToken("tok-5"));
    EXPECT_EQ(manager.savedToken(), "tok-5");
    EXPECT_EQ(permissionBits(shared), 0700u);
    EXPECT_EQ(permissionBits(shared / "account.json"), 0600u);
    EXPECT_EQ(nlohmann::json::parse(*fileBytes(shared / "account.json")),
              (nlohmann::json{{"keep", "me"}, {defaultKey, "tok-5"}}));
  }

  const auto theirs = folder.makeFolder("owned by another user");
  folder.writeFile("owned by another user/account.json", R"({"keep":"me"})");
  ASSERT_EQ(::chmod(theirs.c_str(), 0755), 0);
  ASSERT_EQ(::chown(theirs.c_str(), 4242, 4242), 0);
  auto manager = managerIn(theirs);
  try {
    manager.saveToken("tok-6");
    ADD_FAILURE() << "the save was not refused";
  } catch (const VornCreditsAccountFileError& error) {
    EXPECT_EQ(error.kind(), VornCreditsAccountFileError::Kind::unsafeFolder);
    EXPECT_NE(error.localizedDescription(VornLanguage::en).find(theirs.string()), std::string::npos);
  }
  EXPECT_EQ(fileBytes(theirs / "account.json"), R"({"keep":"me"})");
  EXPECT_EQ(permissionBits(theirs), 0755u) << "another user's folder is not changed";
}

// The vendor folder is shared with the logs, which make it first with the
// umask's mode (0775 under a umask of 002): the shared account file lies in
// it all the same, and a sign-in makes the folder the user's alone, so it
// is saved whatever mode the folder had.
TEST(CreditsAccountFileTest, ASignInIsSavedWhateverModeTheLogsGaveTheVendorFolder) {
  CleanEnvironment environment;
  const auto support = applicationSupportDirectory();
  std::error_code ignored;
  std::filesystem::remove_all(support / "Velmora", ignored);
  std::filesystem::remove_all(support / "com.brannick.brannick", ignored);
  {
    ScopedUmask umask(002);
    std::filesystem::create_directories(support / "Velmora" / "SorvikTests" / "Logs");
    ASSERT_EQ(permissionBits(support / "Velmora"), 0775u);

    VornCreditsAccountManager manager(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_NO_THROW(manager.saveToken("tok-umask"));
    EXPECT_EQ(manager.savedToken(), "tok-umask");
    EXPECT_EQ(manager.primaryAccountFile(), support / "Velmora" / "account.json");
    EXPECT_EQ(permissionBits(manager.primaryAccountFile()), 0600u);
    EXPECT_EQ(permissionBits(support / "Velmora"), 0700u);
    EXPECT_TRUE(std::filesystem::is_directory(support / "Velmora" / "SorvikTests" / "Logs"));
  }
  std::filesystem::remove_all(support / "Velmora", ignored);
  std::filesystem::remove_all(support / "com.brannick.brannick", ignored);
}

// The account file at the vendor folder is every application's: a sibling
// that signs in writes it there, and this application reads it there at
// every token operation and neither moves nor removes it, so a sign-in of a
// sibling, before or after this application starts, signs it in too.
TEST(CreditsAccountFileTest, TheSharedFileIsReadWhereItIsAndNeverMoved) {
  CleanEnvironment environment;
  const auto support = applicationSupportDirectory();
  std::error_code ignored;
  std::filesystem::remove_all(support / "Velmora", ignored);
  std::filesystem::remove_all(support / "com.brannick.brannick", ignored);
  const auto shared = support / "Velmora" / "account.json";
  // A sibling's write: the folder and the file as the account file's rules
  // make them.
  const auto siblingWrites = [&](const std::string& text) {
    std::filesystem::create_directories(shared.parent_path());
    ::chmod(shared.parent_path().c_str(), 0700);
    std::ofstream(shared, std::ios::binary | std::ios::trunc) << text;
    ::chmod(shared.c_str(), 0600);
  };
  const std::string signedIn = R"({")" + defaultKey + R"(":"tok-sibling","zeta":"z"})";
  siblingWrites(signedIn);

  VornCreditsAccountManager manager(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(manager.savedToken(), "tok-sibling");
  EXPECT_EQ(fileBytes(shared), signedIn) << "the shared file stays where and as it is";
  EXPECT_FALSE(std::filesystem::exists(support / "Velmora" / "Account"));

  // The sibling signs in again later: the same manager sees it.
  siblingWrites(R"({")" + defaultKey + R"(":"tok-later"})");
  EXPECT_EQ(manager.savedToken(), "tok-later");
  // And signing out here is seen by the sibling, in the same file.
  manager.clearLocalToken();
  EXPECT_FALSE(manager.savedToken());
  EXPECT_EQ(nlohmann::json::parse(*fileBytes(shared)), nlohmann::json::object());

  std::filesystem::remove_all(support / "Velmora", ignored);
  std::filesystem::remove_all(support / "com.brannick.brannick", ignored);
}

// An update signs nobody out: while the shared file is missing, the account
// file an earlier version kept in a folder of its own is read once and what
// it holds written to the shared file, members and all; the earlier file is
// left as it is, and once the shared file exists it is not read again.
TEST(CreditsAccountFileTest, TheEarlierFileIsCarriedOverOnceAndLeft) {
  CleanEnvironment environment;
  const auto support = applicationSupportDirectory();
  std::error_code ignored;
  std::filesystem::remove_all(support / "Velmora", ignored);
  std::filesystem::remove_all(support / "com.brannick.brannick", ignored);
  const auto earlier = support / "Velmora" / "Account" / "account.json";
  const std::string kept = R"({"zeta":"z",")" + defaultKey + R"(":"tok-old"})";
  std::filesystem::create_directories(earlier.parent_path());
  std::ofstream(earlier, std::ios::binary) << kept;
  ::chmod(earlier.c_str(), 0600);

  VornCreditsAccountManager updated(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(updated.earlierAccountFile(), earlier);
  EXPECT_EQ(updated.savedToken(), "tok-old");
  EXPECT_EQ(fileBytes(earlier), kept) << "the earlier file is left";
  const auto shared = updated.primaryAccountFile();
  ASSERT_TRUE(fileBytes(shared));
  EXPECT_EQ(nlohmann::json::parse(*fileBytes(shared)), (nlohmann::json{{"zeta", "z"}, {defaultKey, "tok-old"}}));
  EXPECT_EQ(permissionBits(shared), 0600u);
  EXPECT_EQ(permissionBits(shared.parent_path()), 0700u);

  // Signed out: the next start finds the shared file and does not read the
  // earlier one again, which still holds the old token.
  updated.clearLocalToken();
  VornCreditsAccountManager next(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_FALSE(next.savedToken());
  EXPECT_EQ(fileBytes(earlier), kept);

  std::filesystem::remove_all(support / "Velmora", ignored);
  std::filesystem::remove_all(support / "com.brannick.brannick", ignored);
}

// While the shared file cannot be written (the vendor folder belongs to
// another user), the earlier file still signs the user in, and signing out
// still removes the token from it.
TEST(CreditsAccountFileTest, WhileTheCarryOverCannotBeMadeTheEarlierFileStillCounts) {
  CleanEnvironment environment;
  const auto support = applicationSupportDirectory();
  std::error_code ignored;
  std::filesystem::remove_all(support / "Velmora", ignored);
  std::filesystem::remove_all(support / "com.brannick.brannick", ignored);
  const auto earlier = support / "Velmora" / "Account" / "account.json";
  std::filesystem::create_directories(earlier.parent_path());
  std::ofstream(earlier, std::ios::binary) << R"({")" + defaultKey + R"(":"tok-old"})";
  ASSERT_EQ(::chmod(earlier.c_str(), 0600), 0);
  ASSERT_EQ(::chown((support / "Velmora").c_str(), 4242, 4242), 0);

  VornCreditsAccountManager manager(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(manager.savedToken(), "tok-old");
  EXPECT_FALSE(std::filesystem::exists(manager.primaryAccountFile()));
  EXPECT_NO_THROW(manager.clearLocalToken());
  EXPECT_FALSE(manager.savedToken());
  EXPECT_EQ(nlohmann::json::parse(*fileBytes(earlier)), nlohmann::json::object());

  std::filesystem::remove_all(support / "Velmora", ignored);
  std::filesystem::remove_all(support / "com.brannick.brannick", ignored);
}

// Removing the token and signing out report no failure, as the account
// file's rules say, even where the file cannot be rewritten; the token then
// stays where it was, and savedToken() still finds it.
TEST(CreditsAccountFileTest, ClearingAndSigningOutNeverFail) {
  CleanEnvironment environment;
  TemporaryFolder folder;
  RefusingPort gateway;
  const std::string key = "account-token " + gateway.baseURL();
  const auto theirs = folder.makeFolder("theirs");
  folder.writeFile("theirs/account.json", R"({")" + key + R"(":"tok-kept"})");
  ASSERT_EQ(::chown(theirs.c_str(), 4242, 4242), 0);
  auto manager = managerIn(theirs, std::nullopt, gateway.baseURL());
  ASSERT_EQ(manager.savedToken(), "tok-kept");

  EXPECT_NO_THROW(manager.clearLocalToken());
  EXPECT_EQ(manager.savedToken(), "tok-kept");
  EXPECT_NO_THROW(manager.signOut());
  EXPECT_EQ(manager.savedToken(), "tok-kept");
  EXPECT_EQ(fileBytes(theirs / "account.json"), R"({")" + key + R"(":"tok-kept"})");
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
