/*
 * Runs a dbus-daemon on a configuration written into a temporary folder and steers this process to
 * it through environment variables while the object lives. When the daemon is not found or does
 * not start, the constructor leaves the reason in unavailable_ and returns before it touches a
 * variable, with daemon_ still 0. The destructor takes the variables back first and then ends the
 * daemon.
 */
#include "support/PrivateSessionBus.h"

#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornProcessRunner.h"

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace sorvik::testing {

bool sessionBusRequired() {
  const char* required = std::getenv("SORVIK_REQUIRE_SESSION_BUS");
  return required != nullptr && std::string_view(required) == "1";
}

PrivateSessionBus::PrivateSessionBus(Options options) {
  const auto daemon = vorn::VornBinaryLocator::locate("dbus-daemon");
  if (!daemon) {
    unavailable_ = "dbus-daemon is not installed (Debian package dbus)";
    return;
  }
  folder_.makeFolder("services");
  const std::string otherUsers = options.otherUsersMayConnect ? "    <allow user=\"*\"/>\n" : "";
  const auto config = folder_.writeFile(
      "session.conf",
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n"
      "  <listen>unix:dir=" + folder_.path().string() + "</listen>\n"
      "  <auth>EXTERNAL</auth>\n"
      "  <servicedir>" + serviceDirectory().string() + "</servicedir>\n"
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n" + otherUsers +
      "  </policy>\n"
      "</busconfig>\n");
  if (options.otherUsersMayConnect) {
    // The socket's folder must be passable for the other user.
    ::chmod(folder_.path().c_str(), 0755);
  }
  const auto started = vorn::VornProcessRunner::run(
      *daemon, {"--config-file=" + config.string(), "--fork", "--print-address=1", "--print-pid=1"});
  const std::string output = started.stdoutString();
  const size_t lineFeed = output.find('\n');
  if (started.exitCode != 0 || lineFeed == std::string::npos) {
    unavailable_ = "dbus-daemon did not start: " + started.stderrString();
    return;
  }
  // The address is printed first, the process id on the next line: in "unix:path=/tmp/x\n4711\n"
  // the line feed is at 16 and the number is read from 17.
  daemon_ = std::atoi(output.c_str() + lineFeed + 1);
  address_ = output.substr(0, lineFeed);
  addressVariable_.emplace("DBUS_SESSION_BUS_ADDRESS", address_);
  // Clients may otherwise still look for a bus socket in that directory.
  runtimeVariable_.emplace("XDG_RUNTIME_DIR", std::nullopt);
}

PrivateSessionBus::~PrivateSessionBus() {
  // Reset before the signal, so that the environment no longer names a bus that is going away.
  addressVariable_.reset();
  runtimeVariable_.reset();
  // Process id 0 would send the signal to this process's own group.
  if (daemon_ > 0) {
    ::kill(daemon_, SIGTERM);
  }
}

}  // namespace sorvik::testing
