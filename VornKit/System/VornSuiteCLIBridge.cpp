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

// The word as programs that read numbers see it: they skip characters that
// show nothing (JavaScript drops U+FEFF around a number, Python the
// separators U+001C to U+001F), fold full-width forms and read decimal
// digits of every script. So the word is read after all of that, in ASCII
// lower case.
std::string asNumberReadersSeeIt(std::string_view word) {
  std::string text = unicode::digitsAsAscii(unicode::withoutInvisibles(unicode::compatibilityComposed(word)));
  for (char& character : text) {
    if (character >= 'A' && character <= 'Z') {
      character = static_cast<char>(character - 'A' + 'a');
    }
  }
  return text;
}

// Whether some program reading `word` as a number could take it for one. The
// grammar is the union of what C, shells, scripting languages and JSON read,
// and every part of a number may be cut short: a reader that takes "0x" or
// "1e" as 0 or 1 exists, so signs alone (or nothing at all: "" reads as 0),
// a bare "0x", "0o" or "0b", a point or an exponent without digits after it
// all count. Digits may have "_" among them; "<base>#<digits>" is a shell's
// number; infinity and NaN are numbers to every floating-point reader.
bool readsAsNumber(std::string_view word) {
  const std::string folded = asNumberReadersSeeIt(word);
  std::string_view text = folded;
  while (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    text.remove_prefix(1);
  }
  if (text.empty() || text == "inf" || text == "infinity" || text == "nan" ||
      (text.starts_with("nan(") && text.ends_with(")"))) {
    return true;
  }
  const auto isDigit = [](char character) { return character >= '0' && character <= '9'; };
  const auto isHexDigit = [&](char character) { return isDigit(character) || (character >= 'a' && character <= 'f'); };
  // A run of characters of one kind, "_" among them; whether it held one.
  const auto takeRun = [](std::string_view& rest, const auto& isMember) {
    size_t taken = 0;
    while (taken < rest.size() && (isMember(rest[taken]) || rest[taken] == '_')) {
      ++taken;
    }
    const std::string_view run = rest.substr(0, taken);
    rest.remove_prefix(taken);
    return std::any_of(run.begin(), run.end(), isMember);
  };
  const auto takeOne = [](std::string_view& rest, char character) {
    if (!rest.empty() && rest.front() == character) {
      rest.remove_prefix(1);
      return true;
    }
    return false;
  };
  const auto takeExponent = [&](std::string_view& rest, char marker) {
    if (takeOne(rest, marker)) {
      if (!takeOne(rest, '+')) {
        takeOne(rest, '-');
      }
      takeRun(rest, isDigit);
    }
  };
  // A shell's "<base>#<digits>", digits of any base up to 64.
  if (const size_t hash = text.find('#'); hash != std::string_view::npos) {
    std::string_view base = text.substr(0, hash);
    const std::string_view digits = text.substr(hash + 1);
    return takeRun(base, isDigit) && base.empty() &&
           std::all_of(digits.begin(), digits.end(), [&](char character) {
             return isDigit(character) || (character >= 'a' && character <= 'z') || character == '@' ||
                    character == '_';
           });
  }
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'o' || text[1] == 'b')) {
    std::string_view rest = text.substr(2);
    if (text[1] == 'x') {
      // Hexadecimal, a fraction and a binary exponent as C reads them.
      takeRun(rest, isHexDigit);
      if (takeOne(rest, '.')) {
        takeRun(rest, isHexDigit);
      }
      takeExponent(rest, 'p');
    } else {
      takeRun(rest, isDigit);
    }
    return rest.empty();
  }
  std::string_view rest = text;
  bool digits = takeRun(rest, isDigit);
  if (takeOne(rest, '.')) {
    digits = takeRun(rest, isDigit) || digits;
  }
  if (!digits) {
    return false;  // "e1", ".", "_": no reader takes a word without a digit for a number
  }
  takeExponent(rest, 'e');
  return rest.empty();
}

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

// A word names a process by number only in its plain decimal form, and then
// one that counts (2 or more; a number too large for any process is none: a
// tool may cut it down to one). Any other word that some program could read
// as a number is refused; the rest are names. The decision is made on the
// word that is passed on, as it stands: what readers skip is no reason to
// take it for a name.
bool isAcceptedProcessWord(std::string_view word) {
  if (const std::optional<int64_t> value = plainDecimal(word)) {
    return isAcceptedTargetPID(*value);
  }
  return !readsAsNumber(word);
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
  // kill-tree takes a process number or a name: a name or payload it reads
  // as a number is held to the process identifier's rule.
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
