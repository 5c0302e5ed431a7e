// A stand-in sibling application for the suite tests, run as a process of
// its own on the test's session bus. It may hold a bus name and answer the
// desktop's application interface there (each Activate call is appended to
// "<folder>/activations"), listen for a sibling's commands through the kit's
// command bus (each command accepted is appended to "<folder>/commands" as
// its JSON text), and first become another user. It writes "<folder>/ready"
// when it is set up and runs until SIGTERM.
//
//   vorn-suite-sibling --folder DIR [--user UID] [--name BUS.NAME]
//                      [--listen APP --base DIR]

#include "VornKit/Platform/SessionBusClient.h"
#include "VornKit/System/VornSuiteCommandBus.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <grp.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

namespace {

std::string folder;
std::mutex appendLock;

void append(const std::string& file, const std::string& line) {
  std::lock_guard lock(appendLock);
  std::ofstream stream(folder + "/" + file, std::ios::app);
  stream << line << '\n';
}

constexpr const char* applicationInterface =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "<method name='Open'><arg type='as' name='uris' direction='in'/>"
    "<arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "<method name='ActivateAction'><arg type='s' name='action_name' direction='in'/>"
    "<arg type='av' name='parameter' direction='in'/><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "</interface></node>";

void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                  GDBusMethodInvocation* invocation, gpointer) {
  append("activations", method);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "vorn-suite-sibling: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<uid_t> user;
  std::optional<std::string> name;
  std::optional<std::string> listen;
  std::optional<std::string> base;
  for (int index = 1; index + 1 < argc; index += 2) {
    const std::string option = argv[index];
    const std::string value = argv[index + 1];
    if (option == "--folder") {
      folder = value;
    } else if (option == "--user") {
      user = static_cast<uid_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (option == "--name") {
      name = value;
    } else if (option == "--listen") {
      listen = value;
    } else if (option == "--base") {
      base = value;
    } else {
      return fail("unknown option " + option);
    }
  }
  if (folder.empty()) {
    return fail("--folder is required");
  }
  if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0)) {
    return fail(std::string("cannot become the user: ") + std::strerror(errno));
  }

  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr) {
    return fail("no DBUS_SESSION_BUS_ADDRESS");
  }
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection == nullptr) {
    return fail(std::string("cannot connect: ") + error->message);
  }

  if (name) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(applicationInterface, nullptr);
    static const GDBusInterfaceVTable table{onMethodCall, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection, vorn::applicationObjectPath(*name).c_str(), node->interfaces[0],
                                      &table, nullptr, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name->c_str(), 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (reply == nullptr) {
      return fail(std::string("cannot own the name: ") + error->message);
    }
    g_variant_unref(reply);
  }

  std::optional<vorn::VornSuiteCommandBus> bus;
  vorn::VornSuiteObservation listening;
  if (listen) {
    const auto app = vorn::VornSuiteApp::fromRawValue(*listen);
    if (!app) {
      return fail("no sibling " + *listen);
    }
    bus.emplace(base ? std::optional<std::filesystem::path>(*base) : std::nullopt);
    listening = bus->startListening(*app, [](const vorn::VornSuiteCommandEnvelope& envelope) {
      append("commands", envelope.encodedText());
    });
  }

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGTERM, [](gpointer data) {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
    return G_SOURCE_REMOVE;
  }, loop);
  // A sibling started by the bus goes with it.
  g_signal_connect(connection, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer data) {
                     g_main_loop_quit(static_cast<GMainLoop*>(data));
                   }),
                   loop);
  append("ready", "ready");
  g_main_loop_run(loop);
  listening.reset();
  g_main_loop_unref(loop);
  g_object_unref(connection);
  return 0;
}
