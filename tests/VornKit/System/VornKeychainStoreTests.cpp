#include "VornKit/System/VornKeychainStore.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornProcessRunner.h"
#include "VornKit/Utilities/FileText.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// The process's environment with one variable set to `value`.
std::vector<std::string> environmentWith(std::string_view name, const std::string& value) {
  std::vector<std::string> entries;
  const std::string prefix = std::string(name) + "=";
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with(prefix)) {
      entries.emplace_back(*entry);
    }
  }
  entries.push_back(prefix + value);
  return entries;
}

// A D-Bus session of the test's own (CI runs without one): a dbus-daemon
// with a minimal configuration that starts no services by itself, and, on
// request, gnome-keyring serving the Secret Service with a login keyring
// unlocked by a password given on its standard input. Everything lives in a
// temporary folder; the bus goes away with the fixture, and the keyring
// daemon with it.
class PrivateSession {
 public:
  enum class Keyring {
    none,           // no Secret Service on the bus
    unlocked,       // a login keyring, unlocked by its password
    notCreatedYet,  // the service runs, but no keyring has been made
  };

  // Empty when the session is up; otherwise why it could not be started.
  std::string start(bool withKeyring) { return start(withKeyring ? Keyring::unlocked : Keyring::none); }
  std::string start(Keyring keyring) {
    const auto daemon = VornBinaryLocator::locate("dbus-daemon");
    if (!daemon) {
      return "dbus-daemon is not installed";
    }
    const auto config = folder_.writeFile(
        "session.conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:dir=" + folder_.path().string() + "</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n");
    const auto started = VornProcessRunner::run(
        *daemon, {"--config-file=" + config.string(), "--fork", "--print-address=1", "--print-pid=1"});
    const std::string output = started.stdoutString();
    const size_t lineFeed = output.find('\n');
    if (started.exitCode != 0 || lineFeed == std::string::npos) {
      return "dbus-daemon did not start: " + started.stderrString();
    }
    daemonPid_ = std::atoi(output.c_str() + lineFeed + 1);
    busAddress_ = output.substr(0, lineFeed);
    address_.emplace("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    if (keyring == Keyring::none) {
      return {};
    }

    const auto keyringDaemon = VornBinaryLocator::locate("gnome-keyring-daemon");
    if (!keyringDaemon) {
      return "gnome-keyring-daemon is not installed";
    }
    const auto runtime = folder_.makeFolder("runtime");
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    runtimeDirectory_.emplace("XDG_RUNTIME_DIR", runtime.string());
    const auto password = folder_.writeFile("password", "test-session-password");
    // The keyring's files go to a data folder of this session's own, so no
    // item outlives the session (tests run one after another in a process).
    const auto data = folder_.makeFolder("data");
    // --unlock makes the login keyring with the password on its standard
    // input; --start only starts the service.
    const bool unlocked = keyring == Keyring::unlocked;
    ChildProcess keyringProcess(ChildProcessOptions{*keyringDaemon, {unlocked ? "--unlock" : "--start", "--components=secrets"},
                                            std::nullopt, environmentWith("XDG_DATA_HOME", data.string()),
                                            unlocked ? std::optional(password) : std::nullopt});
    try {
      keyringProcess.launch();
    } catch (const std::system_error& error) {
      return std::string("gnome-keyring-daemon did not start: ") + error.what();
    }
    std::string messages;
    const int status = keyringProcess.runToExit([&](auto, std::string_view bytes) { messages += bytes; });
    if (status != 0) {
      return "gnome-keyring-daemon failed: " + messages;
    }
    // The daemon answers once it owns the Secret Service's name.
    const auto send = VornBinaryLocator::locate("dbus-send");
    for (int attempt = 0; send && attempt < 100; ++attempt) {
      const auto owned = VornProcessRunner::run(
          *send, {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                  "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
      if (owned.stdoutString().find("boolean true") != std::string::npos) {
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "the keyring never took the Secret Service's name on the private bus";
  }

  ~PrivateSession() {
    if (daemonPid_ > 0) {
      ::kill(daemonPid_, SIGTERM);
    }
  }

  // The bus's address, for programs started on it.
  const std::string& busAddress() const { return busAddress_; }
  const TemporaryFolder& folder() const { return folder_; }

 private:
  TemporaryFolder folder_;
  pid_t daemonPid_ = 0;
  std::string busAddress_;
  std::optional<ScopedEnvironment> address_;
  std::optional<ScopedEnvironment> runtimeDirectory_;
};

// secret-tool, libsecret's command-line client, as a user runs it on the
// private bus. libsecret keeps one connection per process for the process's
// life, so every call is a process of its own, given the bus's address.
class SecretTool {
 public:
  explicit SecretTool(const PrivateSession& session) : session_(session) {}

  // Empty when the tool is there; otherwise why not.
  std::string locate() {
    const auto found = VornBinaryLocator::locate("secret-tool");
    if (!found) {
      return "secret-tool is not installed (Debian package libsecret-tools)";
    }
    program_ = *found;
    return {};
  }

  // `secret-tool store --label=<label> <attributes>`, the secret on its
  // standard input.
  void store(const std::string& label, const std::vector<std::string>& attributes, const std::string& secret) {
    const auto input = session_.folder().writeFile("secret-tool-input", secret);
    std::vector<std::string> arguments{"store", "--label=" + label};
    arguments.insert(arguments.end(), attributes.begin(), attributes.end());
    ChildProcess tool(ChildProcessOptions{program_, arguments, std::nullopt,
                                          environmentWith("DBUS_SESSION_BUS_ADDRESS", session_.busAddress()), input});
    ASSERT_TRUE(tool.launch());
    std::string messages;
    const int status = tool.runToExit([&](auto, std::string_view bytes) { messages += bytes; });
    std::filesystem::remove(input);
    ASSERT_EQ(status, 0) << "secret-tool store: " << messages;
  }

  // `secret-tool lookup service S account A`: the secret, or nothing when
  // the tool finds none.
  std::optional<std::string> lookup(const std::string& service, const std::string& account) {
    const auto result = run({"lookup", "service", service, "account", account});
    if (result.exitCode != 0) {
      EXPECT_EQ(result.stdout, "") << "a failed lookup printed something";
      return std::nullopt;
    }
    return result.stdout;
  }

  // How many items `secret-tool search --all service S account A` lists.
  int itemCount(const std::string& service, const std::string& account) {
    const auto result = run({"search", "--all", "service", service, "account", account});
    EXPECT_EQ(result.exitCode, 0) << result.stderrString();
    // Each item's block starts with a line holding its path in brackets.
    int count = 0;
    const std::string& text = result.stdout;
    for (size_t at = text.find("[/"); at != std::string::npos; at = text.find("[/", at + 1)) {
      if (at == 0 || text[at - 1] == '\n') {
        ++count;
      }
    }
    return count;
  }

 private:
  VornProcessResult run(const std::vector<std::string>& arguments) {
    VornProcessRunner::Options options;
    options.environment = std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", session_.busAddress()}};
    return VornProcessRunner::run(program_, arguments, options);
  }

  const PrivateSession& session_;
  std::filesystem::path program_;
};

// Whether any file under the folder holds the bytes (a plaintext copy).
bool anyFileContains(const std::filesystem::path& folder, const std::string& bytes) {
  std::error_code error;
  for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    if (entry->is_regular_file(error)) {
      const auto contents = readWholeFile(entry->path(), error);
      if (contents && contents->find(bytes) != std::string::npos) {
        return true;
      }
    }
  }
  return false;
}

TEST(VornKeychainStoreTest, RoundTripReplaceAndDeleteInTheSecretService) {
  PrivateSession session;
  if (const auto problem = session.start(true); !problem.empty()) {
    GTEST_SKIP() << "no private Secret Service for this test: " << problem;
  }
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "never-saved"), std::nullopt);

  VornKeychainStore::save("first secret", "com.velmora.test", "user@example.org");
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "user@example.org"), "first secret");
  VornKeychainStore::save("şifre 🔑 second", "com.velmora.test", "user@example.org");
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "user@example.org"), "şifre 🔑 second");

  // Service and account together identify the item.
  VornKeychainStore::save("other", "com.velmora.test", "someone-else");
  VornKeychainStore::save("elsewhere", "com.velmora.other", "user@example.org");
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "user@example.org"), "şifre 🔑 second");

  VornKeychainStore::remove("com.velmora.test", "user@example.org");
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "user@example.org"), std::nullopt);
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "someone-else"), "other");
  VornKeychainStore::remove("com.velmora.test", "user@example.org");  // nothing left: no error
}

// The Secret Service with secret-tool beside it; empty when both are there,
// otherwise why the test cannot run.
std::string startWithSecretTool(PrivateSession& session, SecretTool& tool) {
  if (auto problem = session.start(true); !problem.empty()) {
    return problem;
  }
  return tool.locate();
}

// A generic password is the pair's: an item another tool stored for the same
// service and account is the one this store reads, replaces and removes.
TEST(VornKeychainStoreTest, AnItemStoredBySecretToolIsReadReplacedAndRemoved) {
  PrivateSession session;
  SecretTool tool(session);
  if (const auto problem = startWithSecretTool(session, tool); !problem.empty()) {
    GTEST_SKIP() << "no private Secret Service with secret-tool for this test: " << problem;
  }
  tool.store("x", {"service", "com.velmora.test", "account", "user@example.org"}, "from the tool");
  ASSERT_EQ(tool.itemCount("com.velmora.test", "user@example.org"), 1);
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "user@example.org"), "from the tool");

  VornKeychainStore::save("from the application", "com.velmora.test", "user@example.org");
  EXPECT_EQ(tool.itemCount("com.velmora.test", "user@example.org"), 1) << "a second item beside the first";
  EXPECT_EQ(tool.lookup("com.velmora.test", "user@example.org"), "from the application");
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "user@example.org"), "from the application");

  VornKeychainStore::remove("com.velmora.test", "user@example.org");
  EXPECT_EQ(tool.lookup("com.velmora.test", "user@example.org"), std::nullopt);
  EXPECT_EQ(tool.itemCount("com.velmora.test", "user@example.org"), 0);
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "user@example.org"), std::nullopt);
}

// Items with more attributes than the pair (another tool's own schema, say)
// are still the pair's: saving leaves one item and removing leaves none,
// while the items of other pairs stay.
TEST(VornKeychainStoreTest, EveryItemThePairNamesIsReplacedOrRemoved) {
  PrivateSession session;
  SecretTool tool(session);
  if (const auto problem = startWithSecretTool(session, tool); !problem.empty()) {
    GTEST_SKIP() << "no private Secret Service with secret-tool for this test: " << problem;
  }
  const auto storeTwo = [&] {
    tool.store("first", {"service", "S", "account", "A"}, "one");
    tool.store("second", {"service", "S", "account", "A", "xdg:schema", "org.example.Other"}, "two");
    tool.store("neighbour", {"service", "S", "account", "B"}, "kept");
    tool.store("elsewhere", {"service", "T", "account", "A"}, "kept too");
    ASSERT_EQ(tool.itemCount("S", "A"), 2);
  };
  storeTwo();
  VornKeychainStore::save("replaced", "S", "A");
  EXPECT_EQ(tool.itemCount("S", "A"), 1);
  EXPECT_EQ(tool.lookup("S", "A"), "replaced");

  tool.store("again", {"service", "S", "account", "A", "xdg:schema", "org.example.Other"}, "three");
  ASSERT_EQ(tool.itemCount("S", "A"), 2);
  VornKeychainStore::remove("S", "A");
  EXPECT_EQ(tool.itemCount("S", "A"), 0);
  EXPECT_EQ(tool.lookup("S", "A"), std::nullopt);
  EXPECT_EQ(VornKeychainStore::load("S", "A"), std::nullopt);

  EXPECT_EQ(tool.lookup("S", "B"), "kept");
  EXPECT_EQ(tool.lookup("T", "A"), "kept too");
  EXPECT_EQ(VornKeychainStore::load("S", "B"), "kept");
}

// What this store saves, secret-tool finds by service and account alone.
TEST(VornKeychainStoreTest, AnItemSavedHereIsReadBySecretTool) {
  PrivateSession session;
  SecretTool tool(session);
  if (const auto problem = startWithSecretTool(session, tool); !problem.empty()) {
    GTEST_SKIP() << "no private Secret Service with secret-tool for this test: " << problem;
  }
  struct Case {
    const char* name;
    std::string service;
    std::string account;
    std::string secret;
  };
  const Case cases[] = {
      {"Plain", "com.velmora.test", "user@example.org", "s3cret"},
      {"Unicode", "com.velmora.şifre", "kullanıcı 🔑", "gizli şifre 🔑"},
      {"Spaces", "my service", "first last", "  padded  "},
      {"LineBreaks", "com.velmora.test", "multi", "line one\nline two\n"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    VornKeychainStore::save(each.secret, each.service, each.account);
    EXPECT_EQ(tool.lookup(each.service, each.account), each.secret);
    EXPECT_EQ(tool.itemCount(each.service, each.account), 1);
  }
  // Saved again: still one item, with the new secret.
  VornKeychainStore::save("changed", "com.velmora.test", "user@example.org");
  EXPECT_EQ(tool.lookup("com.velmora.test", "user@example.org"), "changed");
  EXPECT_EQ(tool.itemCount("com.velmora.test", "user@example.org"), 1);
}

TEST(VornKeychainStoreTest, WithoutSecretServiceSavingFailsAndKeepsNoCopy) {
  PrivateSession session;
  if (const auto problem = session.start(false); !problem.empty()) {
    GTEST_SKIP() << "no private session bus for this test: " << problem;
  }
  const std::string secret = "never-written-anywhere-7f3a";
  try {
    VornKeychainStore::save(secret, "com.velmora.test", "user");
    FAIL() << "saving without a Secret Service must fail";
  } catch (const VornKeychainError& error) {
    EXPECT_EQ(error.kind(), VornKeychainError::Kind::keychainUnavailable);
    EXPECT_EQ(std::string(error.what()).rfind("The keychain is not available (", 0), 0u) << error.what();
    EXPECT_EQ(error.localizedDescription(VornLanguage::tr).rfind("Anahtar zinciri kullanılamıyor (", 0), 0u);
  }
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "user"), std::nullopt);
  VornKeychainStore::remove("com.velmora.test", "user");
  EXPECT_FALSE(anyFileContains(sorvik::testing::sandboxFolder(), secret));
}

// Locks every keyring of the private session's Secret Service, as a screen
// lock or the user does.
void lockEveryKeyring() {
  const auto send = VornBinaryLocator::locate("dbus-send");
  ASSERT_TRUE(send);
  const auto locked = VornProcessRunner::run(
      *send, {"--session", "--print-reply", "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
              "org.freedesktop.Secret.Service.Lock", "array:objpath:/org/freedesktop/secrets/collection/login"});
  ASSERT_EQ(locked.exitCode, 0) << locked.stderrString();
}

// What the keychain says when a save fails, in both languages; the English
// text is also what().
struct ExpectedRefusal {
  VornKeychainError::Kind kind;
  std::string english;
  std::string turkish;
};

void expectSaveRefused(const ExpectedRefusal& expected) {
  try {
    VornKeychainStore::save("never-saved", "com.velmora.test", "user");
    ADD_FAILURE() << "the save did not fail";
  } catch (const VornKeychainError& error) {
    EXPECT_EQ(error.kind(), expected.kind) << error.what();
    EXPECT_EQ(std::string(error.what()), expected.english);
    EXPECT_EQ(error.localizedDescription(VornLanguage::en), expected.english);
    EXPECT_EQ(error.localizedDescription(VornLanguage::tr), expected.turkish);
    // The service was really asked (through its prompt), not a bus object
    // that it does not serve.
    EXPECT_EQ(error.detail().find("/org/freedesktop/DBus"), std::string::npos) << error.detail();
  }
}

// Without the user there to type a password (no prompter on the private
// bus), a locked keyring stays locked and no keyring can be made: each is
// named as what is wrong, never as a D-Bus object the service did not know.
TEST(VornKeychainStoreTest, ALockedOrMissingKeyringIsNamedAsWhatIsWrong) {
  {
    SCOPED_TRACE("locked");
    PrivateSession session;
    if (const auto problem = session.start(PrivateSession::Keyring::unlocked); !problem.empty()) {
      GTEST_SKIP() << "no private Secret Service for this test: " << problem;
    }
    VornKeychainStore::save("kept", "com.velmora.test", "user");
    lockEveryKeyring();
    expectSaveRefused({VornKeychainError::Kind::keychainLocked,
                       "The keyring is locked and was not unlocked. The secret was not saved.",
                       "Anahtarlık kilitli ve kilidi açılmadı. Gizli bilgi kaydedilmedi."});
    EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "user"), std::nullopt) << "read while locked";
  }
  {
    SCOPED_TRACE("none made yet");
    PrivateSession session;
    if (const auto problem = session.start(PrivateSession::Keyring::notCreatedYet); !problem.empty()) {
      GTEST_SKIP() << "no private Secret Service for this test: " << problem;
    }
    expectSaveRefused({VornKeychainError::Kind::noKeyring,
                       "There is no keyring to keep the secret in, and none could be made. The secret was not "
                       "saved.",
                       "Gizli bilginin saklanacağı bir anahtarlık yok ve oluşturulamadı. Gizli bilgi "
                       "kaydedilmedi."});
  }
}

void expectRemovalRefused(const ExpectedRefusal& expected) {
  try {
    VornKeychainStore::removeOrThrow("com.velmora.test", "user");
    ADD_FAILURE() << "the removal did not fail";
  } catch (const VornKeychainError& error) {
    EXPECT_EQ(error.kind(), expected.kind) << error.what();
    EXPECT_EQ(error.operation(), VornKeychainError::Operation::remove);
    EXPECT_EQ(std::string(error.what()), expected.english);
    EXPECT_EQ(error.localizedDescription(VornLanguage::tr), expected.turkish);
  }
}

// A removal says whether the secret is gone: without a keychain, or with the
// keyring locked (and nobody to unlock it), it is not, and the error says
// why; a removal that worked, or found nothing to remove, says nothing.
TEST(VornKeychainStoreTest, ARemovalThatDidNotHappenIsReported) {
  {
    SCOPED_TRACE("no session bus");
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/sorvik-test-bus");
    expectRemovalRefused({VornKeychainError::Kind::keychainUnavailable,
                          "The keychain is not available (no keyring service is running in this session). The "
                          "secret was not removed.",
                          "Anahtar zinciri kullanılamıyor (bu oturumda çalışan bir anahtarlık hizmeti yok). Gizli "
                          "bilgi silinmedi."});
    EXPECT_NO_THROW(VornKeychainStore::remove("com.velmora.test", "user"));
  }
  PrivateSession session;
  if (const auto problem = session.start(PrivateSession::Keyring::unlocked); !problem.empty()) {
    GTEST_SKIP() << "no private Secret Service for this test: " << problem;
  }
  VornKeychainStore::save("kept", "com.velmora.test", "user");
  EXPECT_NO_THROW(VornKeychainStore::removeOrThrow("com.velmora.test", "user"));
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "user"), std::nullopt);
  EXPECT_NO_THROW(VornKeychainStore::removeOrThrow("com.velmora.test", "user"));

  VornKeychainStore::save("kept", "com.velmora.test", "user");
  lockEveryKeyring();
  expectRemovalRefused({VornKeychainError::Kind::keychainLocked,
                        "The keyring is locked and was not unlocked. The secret was not removed.",
                        "Anahtarlık kilitli ve kilidi açılmadı. Gizli bilgi silinmedi."});
}

TEST(VornKeychainStoreTest, WithoutSessionBusSavingFails) {
  ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/sorvik-test-bus");
  ScopedEnvironment display("DISPLAY", std::nullopt);
  try {
    VornKeychainStore::save("secret", "com.velmora.test", "user");
    FAIL() << "saving without a session bus must fail";
  } catch (const VornKeychainError& error) {
    EXPECT_EQ(error.kind(), VornKeychainError::Kind::keychainUnavailable);
  }
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "user"), std::nullopt);
}

TEST(VornKeychainStoreTest, SecretThatIsNotTextIsRefusedNotSkipped) {
  try {
    VornKeychainStore::save(std::string("bad\xFF", 4), "com.velmora.test", "user");
    FAIL() << "expected invalidSecret";
  } catch (const VornKeychainError& error) {
    EXPECT_EQ(error.kind(), VornKeychainError::Kind::invalidSecret);
    EXPECT_STREQ(error.what(), "The secret is not valid UTF-8 text and was not saved.");
  }
}

// Service and account names the keychain cannot hold as they are: libsecret
// takes C strings (a NUL would cut the name short and name another item) and
// UTF-8 text.
const std::vector<std::pair<std::string, std::string>> unusableNames = {
    {"com.velmora.test", std::string("alice\0@evil.example", 19)},
    {std::string("com.velmora.test\0x", 18), "alice"},
    {"com.velmora.test\xFF", "alice"},
    {"com.velmora.test", "alice\xC3"},
};

TEST(VornKeychainStoreTest, ServiceOrAccountThatIsNotTextIsRefusedBeforeTheKeychain) {
  // No session bus at all: the names are refused before it is reached.
  ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/sorvik-test-bus");
  for (const auto& [service, account] : unusableNames) {
    try {
      VornKeychainStore::save("secret", service, account);
      ADD_FAILURE() << "expected invalidServiceOrAccount";
    } catch (const VornKeychainError& error) {
      EXPECT_EQ(error.kind(), VornKeychainError::Kind::invalidServiceOrAccount);
      EXPECT_STREQ(error.what(),
                   "The service or account name is not UTF-8 text without NUL characters; the secret "
                   "was not saved.");
    }
  }
}

TEST(VornKeychainStoreTest, ServiceOrAccountThatIsNotTextNeverReachesAnotherItem) {
  PrivateSession session;
  if (const auto problem = session.start(true); !problem.empty()) {
    GTEST_SKIP() << "no private Secret Service for this test: " << problem;
  }
  VornKeychainStore::save("alice-secret", "com.velmora.test", "alice");
  for (const auto& [service, account] : unusableNames) {
    EXPECT_THROW(VornKeychainStore::save("mallory-secret", service, account), VornKeychainError);
    EXPECT_EQ(VornKeychainStore::load(service, account), std::nullopt);
    VornKeychainStore::remove(service, account);
  }
  EXPECT_EQ(VornKeychainStore::load("com.velmora.test", "alice"), "alice-secret");
}

}  // namespace
}  // namespace vorn
