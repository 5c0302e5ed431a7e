#include "VornKit/System/VornSuiteCLIBridge.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/System/VornProcessError.h"
#include "VornKit/System/VornProcessRunner.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/TextLines.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace vorn::VornSuiteCLIBridge {
namespace {

using Kind = VornSuiteCommandKind;

// A name or payload trimmed of white space and line breaks; absent when it
// is missing or empty after trimming.
std::optional<std::string> trimmed(const std::optional<std::string>& value) {
  if (!value) {
    return std::nullopt;
  }
  const auto text = unicode::trimmingWhitespace(*value);
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// A value the tool takes as the word it is: not an option, no NUL.
bool isPlainArgument(const std::string& value) { return value.front() != '-' && value.find('\0') == std::string::npos; }

// The one spelling of a process number that every program reads alike and
// as the same number: ASCII decimal digits as the word stands, without sign,
// leading zero or anything else around them.
std::optional<int64_t> plainDecimal(std::string_view word) {
  if (word.empty() || word.front() < '1' || word.front() > '9' || word.size() > 10 ||
      word.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int64_t value = 0;
  for (const char digit : word) {
    value = value * 10 + (digit - '0');
  }
  return value;
}

// The longest name passed on: far more than any process's name.
constexpr size_t longestProcessName = 255;

// The form a process's name passed on has, and the only one: it begins with
// a letter of any script and goes on with letters, combining marks, decimal
// digits, spaces and ". _ - +", in well-formed UTF-8 of at most 255 bytes.
// Programs read numbers in more spellings than any list holds ("0d1" is 1
// to one language, "#1" to another, "\uFEFF1" to a third, "1abc" to every
// reader that stops at the first character it cannot take), and all of them
// begin with a digit, a sign, a point or something that shows nothing;
// among the words that begin with a letter, only the floating-point
// readers' infinity and NaN are numbers, so those are no names either, in
// any case or width.
bool isProcessName(std::string_view word) {
  if (word.empty() || word.size() > longestProcessName || !unicode::isValidUtf8(word)) {
    return false;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(word.data());
  const auto length = static_cast<int32_t>(word.size());
  for (int32_t offset = 0; offset < length;) {
    const bool first = offset == 0;
    UChar32 character = 0;
    U8_NEXT(bytes, offset, length, character);
    const int8_t type = u_charType(character);
    const bool letter = type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
                        type == U_MODIFIER_LETTER || type == U_OTHER_LETTER;
    if (first ? !letter
              : !(letter || type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK ||
                  type == U_ENCLOSING_MARK || type == U_DECIMAL_DIGIT_NUMBER ||
                  (character < 0x80 && std::strchr(" ._-+", static_cast<char>(character)) != nullptr))) {
      return false;
    }
  }
  const std::string folded = unicode::lowercased(unicode::compatibilityComposed(word));
  return folded != "inf" && folded != "infinity" && folded != "nan";
}

// A word names a process by number only in its plain decimal form, and then
// one that counts (2 or more; a number too large for any process is none: a
// tool may cut it down to one); by name only in the form of a name. Every
// other word is refused. The decision is made on the word that is passed
// on, as it stands.
bool isAcceptedProcessWord(std::string_view word) {
  if (const std::optional<int64_t> value = plainDecimal(word)) {
    return isAcceptedTargetPID(*value);
  }
  return isProcessName(word);
}

// The process identifier in decimal, when it counts (2 or more).
std::optional<std::string> countedPID(const VornSuiteCommandEnvelope& envelope) {
  return envelope.targetPID && isAcceptedTargetPID(*envelope.targetPID)
             ? std::optional<std::string>(std::to_string(*envelope.targetPID))
             : std::nullopt;
}

// What kill-tree takes as its process, a number or a name: the process
// identifier, else the name, else the payload.
std::optional<std::string> processTreeTarget(const VornSuiteCommandEnvelope& envelope) {
  if (auto pid = countedPID(envelope)) {
    return pid;
  }
  if (auto name = trimmed(envelope.targetName)) {
    return name;
  }
  return trimmed(envelope.payload);
}

std::optional<VornSuiteCLIInvocation> vectorFor(const VornSuiteCommandEnvelope& envelope) {
  const auto name = trimmed(envelope.targetName);
  const auto payload = trimmed(envelope.payload);
  const std::optional<std::string> pid = countedPID(envelope);
  using Arguments = std::vector<std::string>;
  const auto make = [](VornSuiteApp app, Arguments arguments) {
    return std::optional<VornSuiteCLIInvocation>(VornSuiteCLIInvocation{app, std::move(arguments)});
  };
  switch (envelope.kind) {
    case Kind::tindleSmartOffload: return make(VornSuiteApp::tindle, {"offload", "--mode", "gentle", "--json"});
    case Kind::tindleBalancedOffload: return make(VornSuiteApp::tindle, {"offload", "--mode", "balanced", "--json"});
    case Kind::tindleThawAll: return make(VornSuiteApp::tindle, {"thaw", "--all", "--json"});
    case Kind::tindleFreezePID: {
      if (!pid) {
        return std::nullopt;
      }
      Arguments arguments{"freeze", *pid, "--json"};
      if (name) {
        arguments.insert(arguments.end(), {"--name", *name});
      }
      return make(VornSuiteApp::tindle, std::move(arguments));
    }
    case Kind::wendropAllFrozen: return make(VornSuiteApp::wendrop, {"kill-frozen", "--json"});
    case Kind::wendropProcessTree: {
      const auto target = processTreeTarget(envelope);
      if (!target || namesRefusedProcess(envelope)) {
        return std::nullopt;
      }
      return make(VornSuiteApp::wendrop, {"kill-tree", *target, "--json"});
    }
    case Kind::kestrilQuickSearch: {
      const auto query = payload ? payload : name;
      if (!query) {
        return std::nullopt;
      }
      return make(VornSuiteApp::kestril, {"search", *query, "--limit", "25", "--json"});
    }
    case Kind::jandorSaveURL: {
      if (!payload) {
        return make(VornSuiteApp::jandor, {"save", "--clipboard", "--json"});
      }
      Arguments arguments{"save", *payload, "--json"};
      if (name) {
        arguments.insert(arguments.end(), {"--title", *name});
      }
      return make(VornSuiteApp::jandor, std::move(arguments));
    }
    case Kind::xandrilAskPrompt:
      return payload ? make(VornSuiteApp::xandril, {"ask", *payload, "--json"}) : std::nullopt;
    case Kind::xandrilIndexFolder:
      return payload ? make(VornSuiteApp::xandril, {"index", *payload, "--json"}) : std::nullopt;
    case Kind::plessorParkFolder: return payload ? make(VornSuiteApp::plessor, {"park", *payload}) : std::nullopt;
    case Kind::plessorToggleTLS: return make(VornSuiteApp::plessor, {"secure", payload.value_or("all")});
    case Kind::ruskenRefresh: return make(VornSuiteApp::rusken, {"status", "--json"});
    case Kind::ruskenStartAll: return make(VornSuiteApp::rusken, {"start-all", "--json"});
    case Kind::ruskenStopAll: return make(VornSuiteApp::rusken, {"stop-all", "--json"});
    case Kind::ruskenPruneDangling: return make(VornSuiteApp::rusken, {"prune", "--json"});
    case Kind::selvorRefreshDrives: return make(VornSuiteApp::selvor, {"list", "--json"});
    case Kind::selvorEjectAllExternal: return make(VornSuiteApp::selvor, {"eject-all", "--json"});
    case Kind::xerrinScanSnapshots: return make(VornSuiteApp::xerrin, {"snapshots", payload.value_or("/"), "--json"});
    case Kind::zandrySwitchTopology: return payload ? make(VornSuiteApp::zandry, {"mode", *payload}) : std::nullopt;
    case Kind::zandryImportURI: return payload ? make(VornSuiteApp::zandry, {"import", *payload}) : std::nullopt;
    case Kind::arvessaRunAll: return make(VornSuiteApp::arvessa, {"run", "--all"});
    case Kind::arvessaRunPlan: {
      const auto plan = payload ? payload : name;
      return plan ? make(VornSuiteApp::arvessa, {"run", *plan}) : make(VornSuiteApp::arvessa, {"run", "--all"});
    }
    case Kind::rilmorCompleteTask: return payload ? make(VornSuiteApp::rilmor, {"done", *payload}) : std::nullopt;
    case Kind::rilmorRefreshFromQuenby: return make(VornSuiteApp::rilmor, {"status", "--json"});
    default: return std::nullopt;
  }
}

// The sender's words are the only arguments that do not begin with "-" by
// design; the fixed words of the table never need checking.
bool carriesOnlyPlainWords(const VornSuiteCLIInvocation& invocation, const VornSuiteCommandEnvelope& envelope) {
  const auto name = trimmed(envelope.targetName);
  const auto payload = trimmed(envelope.payload);
  for (const auto& argument : invocation.arguments) {
    const bool fromSender = (name && argument == *name) || (payload && argument == *payload);
    if (fromSender && !isPlainArgument(argument)) {
      return false;
    }
  }
  return true;
}

// Ends the run when its time is up. Going out of scope, also while an
// exception leaves the run, stops it and waits for its thread.
class Watchdog {
 public:
  Watchdog(VornProcessCancellation& cancellation, double seconds)
      : thread_([this, &cancellation, seconds] {
          std::unique_lock lock(mutex_);
          if (!ended_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return finished_; })) {
            cancellation.cancel();
          }
        }) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() {
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool finished_ = false;
  std::thread thread_;  // last: it starts once the rest is there
};

double watchdogSeconds(double timeoutSeconds) {
  if (std::isnan(timeoutSeconds) || timeoutSeconds < shortestTimeoutSeconds) {
    return shortestTimeoutSeconds;
  }
  return std::min(timeoutSeconds, longestTimeoutSeconds);
}

}  // namespace

bool namesRefusedProcess(const VornSuiteCommandEnvelope& envelope) {
  // kill-tree takes a process number or a name: a word passed on is one of
  // the two in the one form each has, or refused.
  if (envelope.kind != Kind::wendropProcessTree) {
    return false;
  }
  const auto target = processTreeTarget(envelope);
  return target && !isAcceptedProcessWord(*target);
}

std::optional<VornSuiteCLIInvocation> invocation(const VornSuiteCommandEnvelope& envelope) {
  auto found = vectorFor(envelope);
  if (found && !carriesOnlyPlainWords(*found, envelope)) {
    return std::nullopt;
  }
  return found;
}

std::optional<VornSuiteCommandResult> runCLI(const VornSuiteCommandEnvelope& envelope,
                                             const std::vector<std::filesystem::path>& extraSearchDirectories,
                                             double timeoutSeconds) {
  const auto found = invocation(envelope);
  if (!found) {
    return std::nullopt;
  }
  const auto tool = found->targetApp.cliExecutableURL(extraSearchDirectories);
  if (!tool) {
    return std::nullopt;
  }
  return runExecutable(*tool, found->arguments, timeoutSeconds);
}

VornSuiteCommandResult runRawCLI(VornSuiteApp app, const std::vector<std::string>& arguments,
                                 const std::vector<std::filesystem::path>& extraSearchDirectories,
                                 double timeoutSeconds) {
  const auto tool = app.cliExecutableURL(extraSearchDirectories);
  if (!tool) {
    const std::string name(app.rawValue());
    return VornSuiteCommandResult{false,
                                  127,
                                  "",
                                  name + " CLI binary not found.",
                                  VornSuiteCommandTransport::unavailable(),
                                  vornText(name + " CLI is not installed.", name + " CLI aracı kurulu değil.")};
  }
  return runExecutable(*tool, arguments, timeoutSeconds);
}

VornSuiteCommandResult runExecutable(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                     double timeoutSeconds) {
  return runExecutable(VornProcessRunner::run, executable, arguments, timeoutSeconds);
}

VornSuiteCommandResult runExecutable(const ToolRun& runTool, const std::filesystem::path& executable,
                                     const std::vector<std::string>& arguments, double timeoutSeconds) {
  const std::string binaryName = executable.filename().string();
  VornSuiteCommandResult result;
  result.transport = VornSuiteCommandTransport::cli(binaryName);
  const auto failed = [&](std::string description) {
    result.succeeded = false;
    result.exitCode = -1;
    result.stderr = description;
    result.summary = std::move(description);
  };
  try {
    VornProcessCancellation cancellation;
    const Watchdog watchdog(cancellation, watchdogSeconds(timeoutSeconds));
    VornProcessRunner::Options options;
    options.captureFullStdout = true;
    options.stdoutLimit = stdoutLimit;
    options.cancellation = &cancellation;
    const auto run = runTool(executable, arguments, options);
    result.exitCode = run.exitCode;
    result.succeeded = run.exitCode == 0;
    result.stdout = std::string(unicode::trimmingWhitespace(run.stdoutString()));
    result.stderr = std::string(unicode::trimmingWhitespace(run.stderrString()));
    result.summary = extractSummary(result.stdout, result.stderr, binaryName, result.exitCode);
  } catch (const VornProcessError& error) {
    failed(error.localizedDescription());
  } catch (const std::system_error& error) {
    const std::string reason = std::strerror(error.code().value());
    failed(vornText("Could not start " + binaryName + ": " + reason + ".",
                    binaryName + " başlatılamadı: " + reason + "."));
  } catch (const std::bad_alloc&) {
    failed(vornText("Not enough memory to run " + binaryName + ".",
                    "Bellek yetmediği için " + binaryName + " çalıştırılamadı."));
  } catch (const std::exception& error) {
    const std::string reason = error.what();
    failed(vornText(binaryName + " could not be run: " + reason + ".",
                    binaryName + " çalıştırılamadı: " + reason + "."));
  }
  return result;
}

std::string extractSummary(std::string_view stdout, std::string_view stderr, std::string_view binaryName,
                           int32_t exitCode) {
  if (const auto value = json::decode(stdout); value && value->is_object()) {
    for (const char* key : {"summary", "message", "error"}) {
      const auto found = value->find(key);
      if (found != value->end() && found->is_string() && !found->get_ref<const std::string&>().empty()) {
        return found->get<std::string>();
      }
    }
  }
  const std::string_view text = exitCode != 0 && !stderr.empty() ? stderr : stdout;
  for (const auto line : vorn::text::nonEmptyLines(text)) {
    const auto content = unicode::trimmingWhitespace(line);
    if (!content.empty()) {
      return std::string(content);
    }
  }
  const std::string name(binaryName);
  return exitCode != 0 ? name + " exited with code " + std::to_string(exitCode) + "." : name + " completed.";
}

std::string dataChangedNotificationName(VornSuiteApp app) { return "com.velmora.suite.datachanged." + app.lowercaseName(); }

bool postDataChanged(VornSuiteApp app, const DistributedNotificationCenter& notifications) {
  return notifications.post(dataChangedNotificationName(app));
}

}  // namespace vorn::VornSuiteCLIBridge
