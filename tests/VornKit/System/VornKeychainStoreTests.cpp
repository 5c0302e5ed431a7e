#include "VornKit/System/VornKeychainStore.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornProcessRunner.h"
#include "VornKit/Utilities/FileText.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <thread>
#include <utility>
#include <vector>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// A D-Bus session of the test's own (CI runs without one): a dbus-daemon
// with a minimal configuration that starts no services by itself, and, on
// request, gnome-keyring serving the Secret Service with a login keyring
// unlocked by a password given on its standard input. Everything lives in a
// temporary folder and the sandboxed home; the bus goes away with the
// fixture, and the keyring daemon with it.
class PrivateSession {
 public:
  // Empty when the session is up; otherwise why it could not be started.
  std::string start(bool withKeyring) {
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
    address_.emplace("DBUS_SESSION_BUS_ADDRESS", output.substr(0, lineFeed));
    if (!withKeyring) {
      return {};
    }

    const auto keyring = VornBinaryLocator::locate("gnome-keyring-daemon");
    if (!keyring) {
      return "gnome-keyring-daemon is not installed";
    }
    const auto runtime = folder_.makeFolder("runtime");
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    runtimeDirectory_.emplace("XDG_RUNTIME_DIR", runtime.string());
    const auto password = folder_.writeFile("password", "test-session-password");
    ChildProcess unlock(ChildProcessOptions{*keyring, {"--unlock", "--components=secrets"}, std::nullopt,
                                            std::nullopt, password});
    try {
      unlock.launch();
    } catch (const std::system_error& error) {
      return std::string("gnome-keyring-daemon did not start: ") + error.what();
    }
    std::string messages;
    const int status = unlock.runToExit([&](auto, std::string_view bytes) { messages += bytes; });
    if (status != 0) {
      return "gnome-keyring-daemon --unlock failed: " + messages;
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

 private:
  TemporaryFolder folder_;
  pid_t daemonPid_ = 0;
  std::optional<ScopedEnvironment> address_;
  std::optional<ScopedEnvironment> runtimeDirectory_;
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
