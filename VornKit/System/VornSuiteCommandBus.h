#pragma once
// Carries commands from one suite application to another. Each sibling has
// one mailbox file, "<lower-case name>-cmd.json" in the commands folder
// ($XDG_DATA_HOME/Velmora/SuiteTelemetry/Commands): a sender writes the
// command there and posts "com.velmora.suite.command.<lower-case name>"; the
// target's listener takes the file and handles the command when it is
// addressed to it and at most 25 seconds off. A newer command replaces one
// not yet read (after a moment's grace for one just written, which a
// listener is about to take). Headless kinds go first to the sibling's command-line tool;
// a stopped sibling may be launched and then finds its command with the
// catch-up read 0.35 seconds after it starts listening.
//
// The mailbox is the only thing a sender hands over, and it is judged before
// it is trusted (see SuiteSharedFolder): a link, another user's file, a file
// over 1 MiB or one that is not a well-formed command is refused and never
// handled. No operation throws or logs. `send` and `execute` block (for a
// tool run, `execute` until the tool ends): call them from a worker thread.
// The bus holds no mutable state; safe from any thread.

#include "VornKit/Platform/DistributedNotificationCenter.h"
#include "VornKit/System/SuiteSharedFolder.h"
#include "VornKit/System/VornSuiteApp.h"
#include "VornKit/System/VornSuiteCommandEnvelope.h"
#include "VornKit/System/VornSuiteCommandKind.h"
#include "VornKit/System/VornSuiteCommandResult.h"
#include "VornKit/System/VornSuiteObservation.h"
#include "VornKit/Utilities/Date.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

// The arguments of one command beside its kind and its two siblings.
struct VornSuiteCommandOptions {
  // Refused below 2; so is a name or payload that names a process neither
  // by such a number nor in the form of a name
  // (VornSuiteCLIBridge::namesRefusedProcess).
  std::optional<int32_t> targetPID = std::nullopt;
  std::optional<std::string> targetName = std::nullopt;
  std::optional<std::string> payload = std::nullopt;
  // Window kinds only: launch a stopped sibling; bring an `openUI` one to the front.
  bool launchIfNeeded = false;
  bool bringToFront = false;
  // `execute` only: where else to look for the tool, and how long it may run.
  std::vector<std::filesystem::path> extraCLISearchDirectories = {};
  double timeoutSeconds = 45;
};

// A mailbox read: the accepted command, or why there is none.
struct VornSuiteMailboxReading {
  std::optional<VornSuiteCommandEnvelope> envelope;
  SuiteFileRefusal refusal = SuiteFileRefusal::missing;  // `none` exactly when there is a command
};

class VornSuiteCommandBus {
 public:
  using Handler = std::function<void(const VornSuiteCommandEnvelope& envelope)>;
  using Dispatcher = VornSuiteObservation::Dispatcher;

  // A listener accepts a command at most this far from its own clock.
  static constexpr double listenerMaximumAgeSeconds = 25;
  static constexpr std::chrono::milliseconds catchUpDelay{350};
  // The time a tool started by `send` may run.
  static constexpr double sendTimeoutSeconds = 45;
  // A mailbox written less than `inFlightWindow` ago holds a command a
  // listener is about to take: `enqueue` waits up to `inFlightGrace` for it
  // to go before replacing it, so a listener that keeps up loses nothing to
  // a burst, even when a busy machine holds it up for a tenth of a second;
  // one that does not listen still gets only the newest command.
  static constexpr std::chrono::milliseconds inFlightWindow{300};
  static constexpr std::chrono::milliseconds inFlightGrace{150};

  // The process's bus on the default folder.
  static const VornSuiteCommandBus& shared();

  // Without a folder the commands folder is "<application support>/Velmora/
  // SuiteTelemetry/Commands"; with one, "<baseDirectory>/Commands". Creates nothing.
  explicit VornSuiteCommandBus(std::optional<std::filesystem::path> baseDirectory = std::nullopt,
                               DistributedNotificationCenter notifications = DistributedNotificationCenter::shared());

  const std::filesystem::path& commandsDirectory() const;
  // "com.velmora.suite.command.<lower-case name>".
  static std::string notificationName(VornSuiteApp app);
  // "<lower-case name>-cmd.json".
  static std::string mailboxName(VornSuiteApp app);

  // Writes the mailbox of the envelope's target atomically; false on failure.
  bool enqueue(const VornSuiteCommandEnvelope& envelope) const;
  // The command waiting for `app`, left in place.
  std::optional<VornSuiteCommandEnvelope> peekPendingCommand(VornSuiteApp app, Date now, double maxAgeSeconds) const;
  // The same, taking the file out of the mailbox whether or not it is accepted.
  std::optional<VornSuiteCommandEnvelope> consumePendingCommand(VornSuiteApp app, Date now, double maxAgeSeconds) const;
  // Either of the two, with the reason when nothing is accepted.
  VornSuiteMailboxReading readPendingCommand(VornSuiteApp app, Date now, double maxAgeSeconds, bool consume) const;

  // Hands the command on; true when it was (a tool started for a headless
  // kind runs on in the background, its result discarded). A stopped
  // sibling counts as reached once its start was made; one whose entry
  // cannot be started (hidden, its program gone) was not.
  bool send(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to,
            const VornSuiteCommandOptions& options = {}) const;
  // Carries the command out and says how it went, with a summary in the
  // current interface language.
  VornSuiteCommandResult execute(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to,
                                 const VornSuiteCommandOptions& options = {}) const;

  // Listens for `app`'s commands: on each command notification, and once
  // 0.35 s after starting (a command that waited before), the mailbox is
  // consumed with the moment's clock and 25 seconds, and an accepted
  // command goes to `handler`. Stops when the returned value goes; a bus
  // destroyed meanwhile delivers nothing more.
  [[nodiscard]] VornSuiteObservation startListening(VornSuiteApp app, Handler handler, Dispatcher dispatcher = {}) const;
  // Calls `handler` on each data-changed notification of `app`.
  [[nodiscard]] VornSuiteObservation observeDataChanged(VornSuiteApp app, std::function<void()> handler,
                                                        Dispatcher dispatcher = {}) const;

 private:
  struct Core {
    SuiteSharedFolder mailboxes;
    DistributedNotificationCenter notifications;
  };
  static VornSuiteMailboxReading read(const Core& core, VornSuiteApp app, Date now, double maxAgeSeconds, bool consume);
  bool post(VornSuiteApp app) const;

  std::shared_ptr<const Core> core_;
};

}  // namespace vorn
