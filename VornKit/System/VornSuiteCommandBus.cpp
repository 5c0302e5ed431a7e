/*
 * Hands commands to sibling applications and takes in those addressed to a listener. `send` and
 * `execute` follow the same course: build the envelope, refuse an unacceptable process, then split
 * by kind. A window kind goes through the mailbox of a running or freshly started sibling; a
 * headless one tries the command-line tool first and falls back to the mailbox of a running
 * sibling. On the other side, `startListening` feeds `read`, which judges the file before a
 * handler sees it. Both sides share the immutable `Core`, and a command has to lie in the mailbox
 * before its notification is posted.
 */
#include "VornKit/System/VornSuiteCommandBus.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/System/VornSuiteCLIBridge.h"

#include <cmath>
#include <thread>

namespace vorn {
namespace {

using Style = VornSuiteCommandExecutionStyle;

std::filesystem::path defaultCommandsDirectory() {
  return ownFolderPath(OwnFolder::suiteTelemetry) / "Commands";
}

// Leaves the standard output field empty: these results describe the bus's own decisions, while a
// tool's output comes only with the result of `runCLI`.
VornSuiteCommandResult outcome(bool succeeded, int32_t exitCode, std::string stderr,
                               VornSuiteCommandTransport transport, std::string_view english,
                               std::string_view turkish) {
  return VornSuiteCommandResult{succeeded, exitCode, "", std::move(stderr), std::move(transport),
                                vornText(english, turkish)};
}

// Given before anything is written, started or posted, so exit code 2 from here means the command
// left no trace.
VornSuiteCommandResult invalidProcess() {
  return outcome(false, 2, "Invalid target PID.", VornSuiteCommandTransport::unavailable(),
                 "Invalid target process ID.", "Geçersiz hedef süreç kimliği.");
}

VornSuiteCommandResult dispatched(VornSuiteCommandKind kind, VornSuiteApp to, VornSuiteCommandTransport transport) {
  const std::string app(to.rawValue());
  return outcome(true, 0, "", std::move(transport), "Dispatched " + std::string(kind.rawValue()) + " to " + app + ".",
                 app + " uygulamasına iletildi.");
}

VornSuiteCommandResult notDeliverable(VornSuiteApp to) {
  const std::string app(to.rawValue());
  return outcome(false, 1, app + " is not installed or unavailable.", VornSuiteCommandTransport::unavailable(),
                 app + " is not installed.", app + " kurulu değil.");
}

VornSuiteCommandResult sentSilently(VornSuiteCommandKind kind, VornSuiteApp to) {
  const std::string app(to.rawValue());
  return outcome(true, 0, "", VornSuiteCommandTransport::liveDaemonSilentIPC(),
                 "Sent " + std::string(kind.rawValue()) + " silently to running " + app + ".",
                 app + " arka plan işlemine sessizce iletildi.");
}

VornSuiteCommandResult queueFailed(VornSuiteApp to) {
  const std::string app(to.rawValue());
  return outcome(false, 1, "Failed to enqueue silent IPC command.", VornSuiteCommandTransport::liveDaemonSilentIPC(),
                 "Failed to send command to " + app + ".", app + " uygulamasına komut gönderilemedi.");
}

// Uses 127, the shell's status for a command not found and the code `runRawCLI` also gives for a
// missing tool.
VornSuiteCommandResult noToolNotRunning(VornSuiteApp to) {
  const std::string app(to.rawValue());
  return outcome(false, 127, app + " CLI is unavailable and " + app + " is not running.",
                 VornSuiteCommandTransport::unavailable(),
                 app + " CLI not found and app is not running in background.",
                 app + " CLI bulunamadı ve arka planda çalışmıyor.");
}

// A missing identifier is no refusal, since many commands concern no process. With one given, 1, 0
// and -5 are refused and 2 is the first to pass.
bool isRefusedProcess(const VornSuiteCommandOptions& options) {
  return options.targetPID && !isAcceptedTargetPID(*options.targetPID);
}

// Only `openUI` kinds may come to the front; for an overlay kind `bringToFront` has no effect, so
// a HUD toggle does not pull the user out of the current window.
bool activationHolds(VornSuiteCommandKind kind, const VornSuiteCommandOptions& options) {
  return kind.executionStyle() == Style::openUI && options.bringToFront;
}

VornSuiteCommandEnvelope envelopeFor(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to,
                                     const VornSuiteCommandOptions& options) {
  return VornSuiteCommandEnvelope::make(kind, from, to, options.targetPID, options.targetName, options.payload);
}

}  // namespace

const VornSuiteCommandBus& VornSuiteCommandBus::shared() {
  // Never destroyed: a worker may still be sending through it while the
  // process runs its exit handlers.
  static const VornSuiteCommandBus* const bus = new VornSuiteCommandBus;
  return *bus;
}

// The state sits behind a shared pointer to const so that listeners can hold it weakly: they
// notice when the last bus using it is gone, and no call can alter it.
VornSuiteCommandBus::VornSuiteCommandBus(std::optional<std::filesystem::path> baseDirectory,
                                         DistributedNotificationCenter notifications)
    : core_(std::make_shared<const Core>(
          Core{SuiteSharedFolder(baseDirectory ? *baseDirectory / "Commands" : defaultCommandsDirectory()),
               std::move(notifications)})) {}

const std::filesystem::path& VornSuiteCommandBus::commandsDirectory() const { return core_->mailboxes.path(); }

std::string VornSuiteCommandBus::notificationName(VornSuiteApp app) {
  return "com.velmora.suite.command." + app.lowercaseName();
}

std::string VornSuiteCommandBus::mailboxName(VornSuiteApp app) { return app.lowercaseName() + "-cmd.json"; }

// The wait's outcome is not looked at: whether the older command was taken or the grace ran out,
// the new one is written. With a mailbox written 100 ms ago the call may therefore block up to 150
// ms; with one written a second ago it writes at once.
bool VornSuiteCommandBus::enqueue(const VornSuiteCommandEnvelope& envelope) const {
  const std::string mailbox = mailboxName(envelope.targetApp);
  // A command written moments ago is on its way to a listener: give the
  // listener a moment to take it before the newer one replaces it.
  core_->mailboxes.awaitTaken(mailbox, inFlightWindow, inFlightGrace);
  return core_->mailboxes.write(mailbox, envelope.encodedText());
}

// Static and given the `Core`, so a listener can call it without a bus object. The checks run from
// the file itself to its form, its addressee and its age, and the first that fails names the
// refusal. When consuming, the file is already out of the mailbox by then, so a refused command is
// not met again at the next read.
VornSuiteMailboxReading VornSuiteCommandBus::read(const Core& core, VornSuiteApp app, Date now, double maxAgeSeconds,
                                                  bool consume) {
  const auto file = consume ? core.mailboxes.take(mailboxName(app)) : core.mailboxes.read(mailboxName(app));
  if (!file.contents) {
    return VornSuiteMailboxReading{std::nullopt, file.refusal};
  }
  auto envelope = VornSuiteCommandEnvelope::decodeText(*file.contents);
  if (!envelope) {
    return VornSuiteMailboxReading{std::nullopt, SuiteFileRefusal::malformed};
  }
  if (envelope->targetApp != app) {
    return VornSuiteMailboxReading{std::nullopt, SuiteFileRefusal::misaddressed};
  }
  // The distance counts in both directions: with a limit of 25, a command stamped 30 seconds ahead
  // is as stale as one 30 seconds old, and one exactly 25 off still passes. A limit that is not a
  // number needs its own test, because every comparison with NaN is false and would let any age
  // through.
  const double distance = std::fabs(timeIntervalSince1970(envelope->timestamp) - timeIntervalSince1970(now));
  if (std::isnan(maxAgeSeconds) || distance > maxAgeSeconds) {
    return VornSuiteMailboxReading{std::nullopt, SuiteFileRefusal::stale};
  }
  return VornSuiteMailboxReading{std::move(envelope), SuiteFileRefusal::none};
}

VornSuiteMailboxReading VornSuiteCommandBus::readPendingCommand(VornSuiteApp app, Date now, double maxAgeSeconds,
                                                                bool consume) const {
  return read(*core_, app, now, maxAgeSeconds, consume);
}

std::optional<VornSuiteCommandEnvelope> VornSuiteCommandBus::peekPendingCommand(VornSuiteApp app, Date now,
                                                                                double maxAgeSeconds) const {
  return read(*core_, app, now, maxAgeSeconds, false).envelope;
}

std::optional<VornSuiteCommandEnvelope> VornSuiteCommandBus::consumePendingCommand(VornSuiteApp app, Date now,
                                                                                   double maxAgeSeconds) const {
  return read(*core_, app, now, maxAgeSeconds, true).envelope;
}

// Callers ignore the result: by then the command lies in the mailbox, and a later read can still
// find it.
bool VornSuiteCommandBus::post(VornSuiteApp app) const { return core_->notifications.post(notificationName(app)); }

bool VornSuiteCommandBus::send(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to,
                               const VornSuiteCommandOptions& options) const {
  const auto envelope = envelopeFor(kind, from, to, options);
  // Checked ahead of both roads, so neither the mailbox nor a tool ever gets a refused process
  // from here.
  if (isRefusedProcess(options) || VornSuiteCLIBridge::namesRefusedProcess(envelope)) {
    return false;
  }
  if (!kind.isHeadlessFeature()) {
    const bool activation = activationHolds(kind, options);
    if (to.isRunning()) {
      // Written before the notification goes out: a listener reads the mailbox as soon as it is
      // told, and would otherwise find it empty or holding an older command.
      if (!enqueue(envelope)) {
        return false;
      }
      post(to);
      if (activation) {
        to.launch();
      }
      return true;
    }
    // The sibling finds the command with its catch-up read once it runs; an
    // entry that cannot be started (hidden, its program gone) opened nothing.
    return options.launchIfNeeded && to.isInstalled() && enqueue(envelope) && to.installedURL() &&
           to.openInstalled(activation);
  }

  // Both halves are needed before the call may answer true: arguments for this kind and a tool to
  // give them to. If either is missing, the mailbox below is tried.
  if (VornSuiteCLIBridge::invocation(envelope) && to.cliExecutableURL()) {
    // The thread is detached and may outlive this call and the bus, so it captures a copy of the
    // envelope and neither `this` nor a reference. An exception leaving it would end the process,
    // hence the catch around everything.
    std::thread([envelope] {
      try {
        const auto invocation = VornSuiteCLIBridge::invocation(envelope);
        if (!invocation) {
          return;
        }
        if (const auto tool = invocation->targetApp.cliExecutableURL()) {
          VornSuiteCLIBridge::runExecutable(*tool, invocation->arguments, sendTimeoutSeconds);
        }
      } catch (...) {
        // Nobody waits for this run: whatever fails in it ends here, never the process.
      }
    }).detach();
    return true;
  }
  // Headless kinds never launch a sibling, whatever `launchIfNeeded` says. The running test comes
  // first so that no file is written for a stopped one.
  if (to.isRunning() && enqueue(envelope)) {
    post(to);
    return true;
  }
  return false;
}

VornSuiteCommandResult VornSuiteCommandBus::execute(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to,
                                                    const VornSuiteCommandOptions& options) const {
  const auto envelope = envelopeFor(kind, from, to, options);
  if (isRefusedProcess(options) || VornSuiteCLIBridge::namesRefusedProcess(envelope)) {
    return invalidProcess();
  }
  if (!kind.isHeadlessFeature()) {
    const bool activation = activationHolds(kind, options);
    if (to.isRunning()) {
      if (!enqueue(envelope)) {
        return notDeliverable(to);
      }
      post(to);
      if (activation) {
        to.launch();
      }
      return dispatched(kind, to, VornSuiteCommandTransport::liveDaemonSilentIPC());
    }
    // The order matters, as each test stops the rest: nothing is written unless launching is
    // allowed and the sibling is installed, and the command is in place before the start, because
    // the new process finds it with its catch-up read.
    if (!options.launchIfNeeded || !to.isInstalled() || !enqueue(envelope) || !to.installedURL() ||
        !to.openInstalled(activation)) {
      return notDeliverable(to);
    }
    return dispatched(kind, to, VornSuiteCommandTransport::guiLaunch());
  }

  // Empty only when the kind has no invocation or its tool is not found; just these two cases go
  // on to the mailbox. A tool that ran and failed ends here, so the command is not carried out a
  // second time by the running sibling.
  if (auto result = VornSuiteCLIBridge::runCLI(envelope, options.extraCLISearchDirectories, options.timeoutSeconds)) {
    return std::move(*result);  // the tool's own outcome, also a failure: there is no fallback
  }
  if (!to.isRunning()) {
    return noToolNotRunning(to);
  }
  if (!enqueue(envelope)) {
    return queueFailed(to);
  }
  post(to);
  return sentSilently(kind, to);
}

VornSuiteObservation VornSuiteCommandBus::startListening(VornSuiteApp app, Handler handler,
                                                         Dispatcher dispatcher) const {
  // Held weakly so that a listener does not keep the bus's state alive; once that is gone, the
  // callback returns without touching the mailbox.
  const std::weak_ptr<const Core> weakCore = core_;
  auto consumeAndHandle = [weakCore, app, handler = std::move(handler)] {
    const auto core = weakCore.lock();
    if (!core) {
      return;
    }
    // The clock is read at each call, not when listening starts, or the age limit would be
    // measured from a fixed moment. As the read takes the file, a command found by the catch-up
    // read is not handled again on its notification.
    const auto reading =
        read(*core, app, std::chrono::system_clock::now(), listenerMaximumAgeSeconds, true);
    if (reading.envelope) {
      handler(*reading.envelope);
    }
  };
  return VornSuiteObservation::observeWithCatchUp(core_->notifications, notificationName(app),
                                                  std::move(consumeAndHandle), std::move(dispatcher), catchUpDelay);
}

// No mailbox takes part here: the notification itself is the whole message, and the text that
// comes with it is dropped.
VornSuiteObservation VornSuiteCommandBus::observeDataChanged(VornSuiteApp app, std::function<void()> handler,
                                                             Dispatcher dispatcher) const {
  return VornSuiteObservation::observe(
      core_->notifications, VornSuiteCLIBridge::dataChangedNotificationName(app),
      [handler = std::move(handler)](const std::optional<std::string>&) { handler(); }, std::move(dispatcher));
}

}  // namespace vorn
