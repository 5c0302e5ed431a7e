#pragma once
// The outcome of a suite command as the command bus and the command-line
// bridge report it: success, an exit code, the tool's output, how the
// command was carried and one line for the user in the interface language.
// Plain values.

#include <cstdint>
#include <string>

namespace vorn {

// How a command was carried out.
struct VornSuiteCommandTransport {
  enum class Kind {
    cli,                  // the sibling's command-line tool ran (binaryName says which)
    liveDaemonSilentIPC,  // written to the running sibling's mailbox
    guiLaunch,            // written to the mailbox and the sibling launched
    unavailable,          // not carried out
  };
  Kind kind = Kind::unavailable;
  std::string binaryName;  // the tool's file name, for `cli` only

  static VornSuiteCommandTransport cli(std::string binaryName) { return {Kind::cli, std::move(binaryName)}; }
  static VornSuiteCommandTransport liveDaemonSilentIPC() { return {Kind::liveDaemonSilentIPC, {}}; }
  static VornSuiteCommandTransport guiLaunch() { return {Kind::guiLaunch, {}}; }
  static VornSuiteCommandTransport unavailable() { return {Kind::unavailable, {}}; }

  friend bool operator==(const VornSuiteCommandTransport&, const VornSuiteCommandTransport&) = default;
};

struct VornSuiteCommandResult {
  bool succeeded = false;
  int32_t exitCode = 0;
  std::string stdout;
  std::string stderr;
  VornSuiteCommandTransport transport;
  std::string summary;

  friend bool operator==(const VornSuiteCommandResult&, const VornSuiteCommandResult&) = default;
};

}  // namespace vorn
