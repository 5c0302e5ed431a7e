#pragma once
// The bridge to the siblings' command-line tools. For 25 headless command
// kinds the work can be done without the sibling's window and without the
// sibling running: the bridge turns the command into an argument vector for
// the right sibling's tool, finds the tool, runs it through the kit's runner
// under a watchdog, and condenses its output into a result with one line for
// the user. Every exit status is returned in the result; nothing throws.
//
// The arguments come from the command's sender, so a name or payload that
// the tool could read as an option (it begins with "-") or that no argument
// can carry (it holds a NUL) gives no invocation: the tool never runs with
// it. Nor does kill-tree's process word when it is a number in any other
// form than plain ASCII decimal (some program could read "0x", "1e0", a
// full-width digit or a "1" beside an invisible U+FEFF as another number
// than the word shows), or a plain number that no command may concern: a
// process below 2, or beyond any process number, as for the process
// identifier itself. The run functions block until the tool has ended; call
// them from a worker thread. Stateless; safe from any thread.

#include "VornKit/Platform/DistributedNotificationCenter.h"
#include "VornKit/System/VornProcessRunner.h"
#include "VornKit/System/VornSuiteApp.h"
#include "VornKit/System/VornSuiteCommandEnvelope.h"
#include "VornKit/System/VornSuiteCommandResult.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Which sibling's tool runs, with which arguments.
struct VornSuiteCLIInvocation {
  VornSuiteApp targetApp;
  std::vector<std::string> arguments;

  friend bool operator==(const VornSuiteCLIInvocation&, const VornSuiteCLIInvocation&) = default;
};

namespace VornSuiteCLIBridge {

// The watchdog waits the given time but at least this long; a time that is
// not a number counts as this, and one beyond `longestTimeoutSeconds` as that.
inline constexpr double shortestTimeoutSeconds = 1;
inline constexpr double longestTimeoutSeconds = 1e9;
// A tool's standard output is kept up to this many bytes (its last ones), its
// error output up to the runner's tail: a tool that floods either stream
// cannot fill the memory.
inline constexpr size_t stdoutLimit = size_t{1} << 20;

// Whether the command names its process (kill-tree's, when no process
// identifier counts) by a name or payload that is neither a process number
// that counts (plain decimal digits, 2 or more, see isAcceptedTargetPID)
// nor a name in the one form a name has (it begins with a letter of any
// script and goes on with letters, marks, digits, spaces and ". _ - +"; not
// "inf", "infinity" or "nan"). The bus refuses such a command, by whatever
// road, as it refuses a process identifier below 2.
bool namesRefusedProcess(const VornSuiteCommandEnvelope& envelope);

// The argument vector of the 25 kinds that have one; the invocation's
// sibling is fixed by the kind, whatever the envelope's target.
std::optional<VornSuiteCLIInvocation> invocation(const VornSuiteCommandEnvelope& envelope);

// Runs the invocation's tool (looked up with the extra folders first);
// nothing when the kind has no invocation or the tool is not found.
std::optional<VornSuiteCommandResult> runCLI(const VornSuiteCommandEnvelope& envelope,
                                             const std::vector<std::filesystem::path>& extraSearchDirectories,
                                             double timeoutSeconds);

// Runs a sibling's tool with any arguments; exit code 127 when it is not found.
VornSuiteCommandResult runRawCLI(VornSuiteApp app, const std::vector<std::string>& arguments,
                                 const std::vector<std::filesystem::path>& extraSearchDirectories,
                                 double timeoutSeconds);

// Runs the tool, ending it (SIGTERM to its process group, SIGKILL after the
// runner's grace) when the timeout passes. A tool that cannot be started, or
// was ended by the watchdog, gives exit code -1 with the error's description;
// so does a run that fails in any other way (memory running out, say).
VornSuiteCommandResult runExecutable(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                     double timeoutSeconds);
// The same with the run done by `run` (VornProcessRunner::run above), for
// tests that need a run to fail as no real tool can make it fail.
using ToolRun = std::function<VornProcessResult(const std::filesystem::path& executable,
                                                const std::vector<std::string>& arguments,
                                                const VornProcessRunner::Options& options)>;
VornSuiteCommandResult runExecutable(const ToolRun& run, const std::filesystem::path& executable,
                                     const std::vector<std::string>& arguments, double timeoutSeconds);

// The one line for the user: the "summary", else "message", else "error"
// text of a JSON object on standard output; else the first non-blank line
// of standard error (for a failed run with error output) or of standard
// output; else "<binaryName> exited with code <n>." or "<binaryName> completed.".
std::string extractSummary(std::string_view stdout, std::string_view stderr, std::string_view binaryName,
                           int32_t exitCode);

// "com.velmora.suite.datachanged.<lower-case name>".
std::string dataChangedNotificationName(VornSuiteApp app);
// Tells the suite that the sibling's data changed; false when nothing was sent.
bool postDataChanged(VornSuiteApp app,
                     const DistributedNotificationCenter& notifications = DistributedNotificationCenter::shared());

}  // namespace VornSuiteCLIBridge
}  // namespace vorn
