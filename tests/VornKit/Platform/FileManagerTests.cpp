// The desktop file manager against a file manager of the test's own on a
// private D-Bus session: the question is asked off the caller's thread, and
// the folder is opened only when the file manager does not take the item.

#include "VornKit/Platform/FileManager.h"

#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornProcessRunner.h"

#include "support/TemporaryFolder.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// A dbus-daemon of the test's own that starts no services by itself; its
// address is the session bus's while the object lives.
class PrivateBus {
 public:
  // Empty when the bus is up; otherwise why it could not be started.
  std::string start() {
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
    address_ = output.substr(0, lineFeed);
    environment_.emplace("DBUS_SESSION_BUS_ADDRESS", address_);
    return {};
  }

  ~PrivateBus() {
    if (daemonPid_ > 0) {
      ::kill(daemonPid_, SIGTERM);
    }
  }

  const std::string& address() const { return address_; }

 private:
  TemporaryFolder folder_;
  pid_t daemonPid_ = 0;
  std::string address_;
  std::optional<ScopedEnvironment> environment_;
};

// org.freedesktop.FileManager1 on the private bus, served on a thread of its
// own. It records the URIs of every ShowItems call and answers it, with
// success or with an error, only when the test releases it.
class FileManagerService {
 public:
  explicit FileManagerService(const std::string& address) : address_(address) {
    thread_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_.has_value(); });
  }

  ~FileManagerService() {
    release(true);
    g_main_loop_quit(loop_);
    thread_.join();
  }

  // Empty when the service owns its name on the bus.
  std::string problem() const {
    const std::lock_guard lock(mutex_);
    return *ready_;
  }

  // The URIs of each call so far; waits (bounded) for `count` calls.
  std::vector<std::string> waitForCalls(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return calls_.size() >= count; });
    return calls_;
  }

  // Answers the calls held so far.
  void release(bool taken) {
    std::vector<GDBusMethodInvocation*> held;
    {
      const std::lock_guard lock(mutex_);
      held.swap(held_);
    }
    for (GDBusMethodInvocation* invocation : held) {
      if (taken) {
        g_dbus_method_invocation_return_value(invocation, nullptr);
      } else {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "refused");
      }
    }
  }

 private:
  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* service = static_cast<FileManagerService*>(self);
    if (std::string_view(method) != "ShowItems") {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
      return;
    }
    GVariant* uris = g_variant_get_child_value(parameters, 0);
    std::string joined;
    for (gsize index = 0; index < g_variant_n_children(uris); ++index) {
      const gchar* uri = nullptr;
      g_variant_get_child(uris, index, "&s", &uri);
      joined += (index == 0 ? "" : " ") + std::string(uri);
    }
    g_variant_unref(uris);
    const std::lock_guard lock(service->mutex_);
    service->calls_.push_back(joined);
    service->held_.push_back(invocation);
    service->changed_.notify_all();
  }

  void serve() {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    std::string problem;
    GError* failure = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    guint registration = 0;
    if (connection == nullptr) {
      problem = std::string("connecting: ") + failure->message;
      g_clear_error(&failure);
    } else {
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
          "<node><interface name='org.freedesktop.FileManager1'>"
          "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
          "</interface></node>",
          nullptr);
      static const GDBusInterfaceVTable table{onCall, nullptr, nullptr, {}};
      registration = g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1",
                                                       node->interfaces[0], &table, this, nullptr, nullptr);
      g_dbus_node_info_unref(node);
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
          -1, nullptr, &failure);
      if (reply == nullptr) {
        problem = std::string("taking the name: ") + failure->message;
        g_clear_error(&failure);
      } else {
        g_variant_unref(reply);
      }
    }
    {
      const std::lock_guard lock(mutex_);
      ready_ = problem;
    }
    changed_.notify_all();
    g_main_loop_run(loop_);
    if (connection != nullptr) {
      g_dbus_connection_unregister_object(connection, registration);
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::string address_;
  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> ready_;
  std::vector<std::string> calls_;
  std::vector<GDBusMethodInvocation*> held_;
};

// The folders a file manager opened instead; with `opens` false, no
// program to open a folder is found (none is recorded).
struct OpenedFolders {
  std::mutex mutex;
  std::vector<std::filesystem::path> folders;
  bool opens = true;

  FileManager::FolderOpener opener() {
    return [this](const std::filesystem::path& folder) {
      const std::lock_guard lock(mutex);
      if (opens) {
        folders.push_back(folder);
      }
      return opens;
    };
  }
};

// What the outcomes were told, in order.
struct Outcomes {
  std::mutex mutex;
  std::vector<bool> told;

  FileManager::Outcome outcome() {
    return [this](bool shown) {
      const std::lock_guard lock(mutex);
      told.push_back(shown);
    };
  }
};

class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string problem = bus.start();
    if (!problem.empty()) {
      GTEST_SKIP() << "no private session bus for this test: " << problem;
    }
  }

  PrivateBus bus;
  OpenedFolders opened;
};

// The caller never waits for the file manager: showItem is back while the
// file manager still holds the question, and an answer that comes later
// (here only after showItem returned) still counts; no folder is opened.
TEST_F(FileManagerTest, ShowItemAsksWithoutWaitingForTheAnswer) {
  FileManagerService service(bus.address());
  ASSERT_EQ(service.problem(), "");
  auto manager = FileManager::makeDesktop(opened.opener());

  manager->showItem("/tmp/some folder/report.pdf", {});
  service.waitForCalls(1);
  service.release(true);
  manager.reset();  // waits for the question already asked

  EXPECT_EQ(service.waitForCalls(1), std::vector<std::string>{"file:///tmp/some%20folder/report.pdf"});
  EXPECT_TRUE(opened.folders.empty());
}

// The session bus of the moment is asked, not the first one the process
// met: another library holding GLib's shared connection to a bus that has
// since gone away (a session bus restarted) does not send the question
// nowhere.
TEST_F(FileManagerTest, TheBusOfTheMomentIsAskedAfterAnEarlierOneWentAway) {
  GDBusConnection* held = nullptr;
  {
    PrivateBus earlier;
    ASSERT_EQ(earlier.start(), "");
    held = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(held, nullptr);
    g_dbus_connection_set_exit_on_close(held, FALSE);
  }  // that bus ends; the test's own is the session bus again
  FileManagerService service(bus.address());
  ASSERT_EQ(service.problem(), "");
  auto manager = FileManager::makeDesktop(opened.opener());
  manager->showItem("/data/c/w.txt", {});
  service.waitForCalls(1);
  service.release(true);
  manager.reset();
  g_object_unref(held);

  EXPECT_EQ(service.waitForCalls(1), std::vector<std::string>{"file:///data/c/w.txt"});
  EXPECT_TRUE(opened.folders.empty());
}

// A file manager that refuses, or none on the bus: the item's folder opens.
TEST_F(FileManagerTest, TheFolderOpensWhenTheFileManagerDoesNotTakeTheItem) {
  {
    FileManagerService service(bus.address());
    ASSERT_EQ(service.problem(), "");
    auto manager = FileManager::makeDesktop(opened.opener());
    manager->showItem("/data/a/x.txt", {});
    manager->showItem(std::string("/data/\xff\xfe/y"), {});
    service.waitForCalls(1);
    service.release(false);
    service.waitForCalls(2);
    service.release(false);
    manager.reset();
    EXPECT_EQ(service.waitForCalls(2),
              (std::vector<std::string>{"file:///data/a/x.txt", "file:///data/%FF%FE/y"}));
  }
  auto manager = FileManager::makeDesktop(opened.opener());
  manager->showItem("/data/b/z.txt", {});
  manager.reset();
  EXPECT_EQ(opened.folders, (std::vector<std::filesystem::path>{"/data/a", std::string("/data/\xff\xfe"), "/data/b"}));
}

// A file manager that hangs does not hold quitting once per reveal: the
// question it holds is given up, the reveals still waiting are dropped, and
// no folder is opened for any of them (the user is leaving).
TEST_F(FileManagerTest, AHangingFileManagerHoldsQuittingOnceAtMost) {
  FileManagerService service(bus.address());
  ASSERT_EQ(service.problem(), "");
  auto manager = FileManager::makeDesktop(opened.opener());
  Outcomes outcomes;
  manager->showItem("/data/a/1.txt", outcomes.outcome());
  manager->showItem("/data/a/2.txt", outcomes.outcome());
  manager->showItem("/data/a/3.txt", outcomes.outcome());
  ASSERT_EQ(service.waitForCalls(1).size(), 1u);
  manager.reset();  // never answered
  EXPECT_EQ(service.waitForCalls(1), std::vector<std::string>{"file:///data/a/1.txt"});
  EXPECT_TRUE(opened.folders.empty());
  EXPECT_TRUE(outcomes.told.empty()) << "nobody is told of what was given up";
}

// Each request is told whether something showed it: the file manager that
// took the item, or the folder opened in its place; nothing, when no file
// manager took it and no program to open folders was found.
TEST_F(FileManagerTest, EachRequestIsToldWhetherAnythingShowedIt) {
  struct Case {
    const char* name;
    std::optional<bool> fileManagerTakes;  // none: no file manager on the bus
    bool folderOpens;
    bool shown;
  };
  const Case cases[] = {
      {"the file manager takes it", true, false, true},
      {"it refuses, the folder opens", false, true, true},
      {"it refuses, nothing opens folders", false, false, false},
      {"no file manager, the folder opens", std::nullopt, true, true},
      {"no file manager, nothing opens folders", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FileManagerService> service;
    if (c.fileManagerTakes) {
      service.emplace(bus.address());
      ASSERT_EQ(service->problem(), "");
    }
    opened.opens = c.folderOpens;
    Outcomes outcomes;
    auto manager = FileManager::makeDesktop(opened.opener());
    manager->showItem("/data/a/x.txt", outcomes.outcome());
    if (service) {
      service->waitForCalls(1);
      service->release(*c.fileManagerTakes);
    }
    manager.reset();
    EXPECT_EQ(outcomes.told, std::vector<bool>{c.shown});
  }
  // A folder asked for alone is told at once.
  for (const bool opens : {true, false}) {
    opened.opens = opens;
    Outcomes outcomes;
    FileManager::makeDesktop(opened.opener())->openFolder("/data/logs", outcomes.outcome());
    EXPECT_EQ(outcomes.told, std::vector<bool>{opens});
  }
}

// The threads of this process that carry `name`, by their ids.
std::set<std::string> threadsNamed(const std::string& name) {
  std::set<std::string> named;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm == name) {
      named.insert(task.path().filename());
    }
  }
  return named;
}

// The worker is started with the manager, on the thread that makes it (at
// launch): started by the first reveal, it was a thread started on the
// window's thread, under the manager's lock.
TEST(FileManagerWorkerTest, TheWorkerIsStartedWithTheManagerNotByARequest) {
  const std::set<std::string> before = threadsNamed("File manager");
  auto manager = FileManager::makeDesktop([](const std::filesystem::path&) { return false; });
  std::set<std::string> started;
  std::ranges::set_difference(threadsNamed("File manager"), before, std::inserter(started, started.end()));
  EXPECT_EQ(started.size(), 1u);
}

}  // namespace
}  // namespace vorn
