#include "VornKit/System/VornSuiteCLIBridge.h"

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/System/VornProcessError.h"

#include "support/SuitePrinting.h"
#include "support/SuiteSibling.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>

namespace vorn {
namespace {

using sorvik::testing::fileText;
using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::writeScript;
using Kind = VornSuiteCommandKind;
using Arguments = std::vector<std::string>;

VornSuiteCommandEnvelope command(VornSuiteCommandKind kind, std::optional<int32_t> pid = std::nullopt,
                                 std::optional<std::string> name = std::nullopt,
                                 std::optional<std::string> payload = std::nullopt,
                                 VornSuiteApp target = VornSuiteApp::sorvik) {
  return VornSuiteCommandEnvelope::make(kind, VornSuiteApp::sorvik, target, pid, std::move(name), std::move(payload));
}

struct InvocationCase {
  const char* name;
  VornSuiteCommandEnvelope envelope;
  std::optional<VornSuiteCLIInvocation> expected;
};

std::optional<VornSuiteCLIInvocation> runs(VornSuiteApp app, Arguments arguments) {
  return VornSuiteCLIInvocation{app, std::move(arguments)};
}

TEST(VornSuiteCLIBridgeTest, InvocationsOfTheHeadlessKinds) {
  const InvocationCase cases[] = {
      {"smart offload", command(Kind::tindleSmartOffload), runs(VornSuiteApp::tindle, {"offload", "--mode", "gentle", "--json"})},
      {"balanced offload", command(Kind::tindleBalancedOffload),
       runs(VornSuiteApp::tindle, {"offload", "--mode", "balanced", "--json"})},
      {"thaw", command(Kind::tindleThawAll), runs(VornSuiteApp::tindle, {"thaw", "--all", "--json"})},
      {"freeze with a trimmed name", command(Kind::tindleFreezePID, 4242, "  Safari \n"),
       runs(VornSuiteApp::tindle, {"freeze", "4242", "--json", "--name", "Safari"})},
      {"freeze with a blank name", command(Kind::tindleFreezePID, 2, " \t"), runs(VornSuiteApp::tindle, {"freeze", "2", "--json"})},
      {"freeze process 1", command(Kind::tindleFreezePID, 1, "launchd"), std::nullopt},
      {"freeze without a process", command(Kind::tindleFreezePID, std::nullopt, "Safari"), std::nullopt},
      {"kill frozen", command(Kind::wendropAllFrozen), runs(VornSuiteApp::wendrop, {"kill-frozen", "--json"})},
      {"kill tree by process", command(Kind::wendropProcessTree, 77, "name", "payload"),
       runs(VornSuiteApp::wendrop, {"kill-tree", "77", "--json"})},
      {"kill tree by name before payload", command(Kind::wendropProcessTree, std::nullopt, "name", "payload"),
       runs(VornSuiteApp::wendrop, {"kill-tree", "name", "--json"})},
      {"kill tree by payload", command(Kind::wendropProcessTree, 0, std::nullopt, "payload"),
       runs(VornSuiteApp::wendrop, {"kill-tree", "payload", "--json"})},
      {"kill tree of nothing", command(Kind::wendropProcessTree), std::nullopt},
      {"search a blank payload by name", command(Kind::kestrilQuickSearch, std::nullopt, "notes", "   "),
       runs(VornSuiteApp::kestril, {"search", "notes", "--limit", "25", "--json"})},
      {"search nothing", command(Kind::kestrilQuickSearch), std::nullopt},
      {"save with title", command(Kind::jandorSaveURL, std::nullopt, "Docs", "https://example.org"),
       runs(VornSuiteApp::jandor, {"save", "https://example.org", "--json", "--title", "Docs"})},
      {"save the clipboard", command(Kind::jandorSaveURL, std::nullopt, "Docs"),
       runs(VornSuiteApp::jandor, {"save", "--clipboard", "--json"})},
      {"ask", command(Kind::xandrilAskPrompt, std::nullopt, std::nullopt, "why?"),
       runs(VornSuiteApp::xandril, {"ask", "why?", "--json"})},
      {"ask nothing", command(Kind::xandrilAskPrompt), std::nullopt},
      {"index", command(Kind::xandrilIndexFolder, std::nullopt, std::nullopt, "/srv/notes"),
       runs(VornSuiteApp::xandril, {"index", "/srv/notes", "--json"})},
      {"park", command(Kind::plessorParkFolder, std::nullopt, std::nullopt, "/srv/site"),
       runs(VornSuiteApp::plessor, {"park", "/srv/site"})},
      {"park nothing", command(Kind::plessorParkFolder), std::nullopt},
      {"secure all", command(Kind::plessorToggleTLS), runs(VornSuiteApp::plessor, {"secure", "all"})},
      {"secure one", command(Kind::plessorToggleTLS, std::nullopt, std::nullopt, "blog"),
       runs(VornSuiteApp::plessor, {"secure", "blog"})},
      {"containers", command(Kind::ruskenRefresh), runs(VornSuiteApp::rusken, {"status", "--json"})},
      {"start containers", command(Kind::ruskenStartAll), runs(VornSuiteApp::rusken, {"start-all", "--json"})},
      {"stop containers", command(Kind::ruskenStopAll), runs(VornSuiteApp::rusken, {"stop-all", "--json"})},
      {"prune containers", command(Kind::ruskenPruneDangling), runs(VornSuiteApp::rusken, {"prune", "--json"})},
      {"drives", command(Kind::selvorRefreshDrives), runs(VornSuiteApp::selvor, {"list", "--json"})},
      {"eject", command(Kind::selvorEjectAllExternal), runs(VornSuiteApp::selvor, {"eject-all", "--json"})},
      {"snapshots of the root", command(Kind::xerrinScanSnapshots), runs(VornSuiteApp::xerrin, {"snapshots", "/", "--json"})},
      {"snapshots of a volume", command(Kind::xerrinScanSnapshots, std::nullopt, std::nullopt, "/mnt/data"),
       runs(VornSuiteApp::xerrin, {"snapshots", "/mnt/data", "--json"})},
      {"topology", command(Kind::zandrySwitchTopology, std::nullopt, std::nullopt, "mesh"),
       runs(VornSuiteApp::zandry, {"mode", "mesh"})},
      {"import", command(Kind::zandryImportURI, std::nullopt, std::nullopt, "wg://peer"),
       runs(VornSuiteApp::zandry, {"import", "wg://peer"})},
      {"import nothing", command(Kind::zandryImportURI), std::nullopt},
      {"run all", command(Kind::arvessaRunAll), runs(VornSuiteApp::arvessa, {"run", "--all"})},
      {"run a plan by name", command(Kind::arvessaRunPlan, std::nullopt, "nightly"),
       runs(VornSuiteApp::arvessa, {"run", "nightly"})},
      {"run without a plan", command(Kind::arvessaRunPlan), runs(VornSuiteApp::arvessa, {"run", "--all"})},
      {"complete a task", command(Kind::rilmorCompleteTask, std::nullopt, std::nullopt, "T-12"),
       runs(VornSuiteApp::rilmor, {"done", "T-12"})},
      {"task status", command(Kind::rilmorRefreshFromQuenby), runs(VornSuiteApp::rilmor, {"status", "--json"})},
      // Headless kinds without a tool table entry, and window kinds.
      {"next track", command(Kind::lunderNextTrack, std::nullopt, "x", "y"), std::nullopt},
      {"a window kind", command(Kind::tindleOpenDiskLab), std::nullopt},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(VornSuiteCLIBridge::invocation(testCase.envelope), testCase.expected) << testCase.name;
  }
  // The kind fixes the sibling whose tool runs, whatever the target says.
  EXPECT_EQ(VornSuiteCLIBridge::invocation(command(Kind::tindleThawAll, {}, {}, {}, VornSuiteApp::wendrop))->targetApp,
            VornSuiteApp::tindle);
}

// A name or payload is passed on as kill-tree's process only as a process
// number that counts (plain decimal digits, 2 or more) or in the form of a
// name (a letter first, then letters, marks, digits, spaces and ". _ - +"):
// every spelling some reader takes for a number, listed here or not, is
// neither, and so is a word that only begins with a digit (a reader that
// stops at the first character it cannot take reads "1abc" as 1).
TEST(VornSuiteCLIBridgeTest, ProcessNumbersGivenAsNameOrPayloadFollowTheProcessRule) {
  struct Target {
    std::optional<std::string> name;
    std::optional<std::string> payload;
  };
  const Target refused[] = {
      {"1", std::nullopt},           {std::nullopt, "0"},         {" 1\n", "nginx"},
      {"+1", std::nullopt},          {"01", std::nullopt},        {std::nullopt, "0000"},
      {"2147483648", std::nullopt},  {"4294967297", std::nullopt}, {std::nullopt, "99999999999999999999999"},
      // Every spelling some program reads as a number: hexadecimal, octal,
      // binary, a point, an exponent, "_" among digits, several signs, and
      // the digits of other scripts (full-width "1", Arabic-Indic "1").
      {"0x1", std::nullopt},         {"0X1", std::nullopt},       {"1e0", std::nullopt},
      {"1.0", std::nullopt},         {"1e-0", std::nullopt},      {"1_0", std::nullopt},
      {"0b1", std::nullopt},         {"0o1", std::nullopt},       {"++1", std::nullopt},
      {"\xEF\xBC\x91", std::nullopt}, {std::nullopt, "\xD9\xA1"},  {"0x1p0", std::nullopt},
      {".1e1", std::nullopt},        {"\xEF\xBC\x92", std::nullopt}, {"0002", std::nullopt},
      // What readers skip makes no name: U+FEFF (JavaScript's Number reads
      // "\uFEFF1" as 1), U+200B, U+2060, a soft hyphen, U+001C (Python skips
      // it), inside or around the digits, or the whole word ("" reads as 0).
      {"\xEF\xBB\xBF" "1", std::nullopt}, {"1\xEF\xBB\xBF", std::nullopt}, {std::nullopt, "\xEF\xBB\xBF" "1"},
      {"\xE2\x80\x8B" "1", std::nullopt}, {"1\xE2\x81\xA0", std::nullopt}, {"1\xC2\xAD" "0", std::nullopt},
      {"\x1C" "1", std::nullopt},         {"\xEF\xBB\xBF", std::nullopt},  {"4242\xEF\xBB\xBF", std::nullopt},
      // A number cut short: a bare prefix (a shell reads "0x" as 0), a sign
      // alone, an exponent without digits; a shell's "<base>#<digits>".
      {"0x", std::nullopt},          {"0B", std::nullopt},        {"0o", std::nullopt},
      {"+", std::nullopt},           {"+0x", std::nullopt},       {"1e", std::nullopt},
      {"1e+", std::nullopt},         {"0x1p", std::nullopt},      {"0x.", std::nullopt},
      {"10#1", std::nullopt},        {"2#", std::nullopt},        {"\xE2\x80\x8B" "0x", std::nullopt},
      // Full-width signs and letters, a superscript digit, and the numbers
      // of floating-point readers that are no process at all.
      {"\xEF\xBC\x8B" "1", std::nullopt}, {"0\xEF\xBD\x98" "1", std::nullopt}, {"\xC2\xB9", std::nullopt},
      {"inf", std::nullopt},         {"NaN", std::nullopt},       {std::nullopt, "-Infinity"},
      {"\xEF\xBD\x89\xEF\xBD\x8E\xEF\xBD\x86", std::nullopt},  // full-width "inf"
      // Spellings no list named: Ruby's "0d1", Java's "#1", and the like.
      {"0d1", std::nullopt},         {"0D1", std::nullopt},       {std::nullopt, "+0d1"},
      {"#1", std::nullopt},          {"+#1", std::nullopt},       {"$1", std::nullopt},
      // A word beginning with anything but a letter, a name too long for
      // any process, a character no name has.
      {"1password", std::nullopt},   {"0xdeadbeefcafe.app", std::nullopt}, {"0xygen", std::nullopt},
      {"_", std::nullopt},           {"\xEF\xBB\xBF" "firefox", std::nullopt}, {"(sd-pam)", std::nullopt},
      {std::string(256, 'a'), std::nullopt}, {"fire\tfox", std::nullopt}, {"fire;fox", std::nullopt},
      {std::string("fire\xFF" "fox"), std::nullopt},
  };
  for (const Target& target : refused) {
    EXPECT_EQ(VornSuiteCLIBridge::invocation(command(Kind::wendropProcessTree, std::nullopt, target.name, target.payload)),
              std::nullopt)
        << target.name.value_or("") << " / " << target.payload.value_or("");
  }
  // A process identifier below 2 does not count, so the name takes its place
  // and is judged the same way.
  EXPECT_EQ(VornSuiteCLIBridge::invocation(command(Kind::wendropProcessTree, 1, "1")), std::nullopt);
  EXPECT_EQ(VornSuiteCLIBridge::invocation(command(Kind::wendropProcessTree, 0, std::nullopt, "1")), std::nullopt);

  const std::pair<Target, std::string> allowed[] = {
      {{"2", std::nullopt}, "2"},
      {{std::nullopt, "4242"}, "4242"},
      {{"2147483647", std::nullopt}, "2147483647"},
      {{"firefox", std::nullopt}, "firefox"},
      {{"e1", std::nullopt}, "e1"},
      {{"info", std::nullopt}, "info"},
      {{"nano", std::nullopt}, "nano"},
      {{std::nullopt, "Web Content"}, "Web Content"},
      {{"gnome-shell", std::nullopt}, "gnome-shell"},
      {{"python3.11", std::nullopt}, "python3.11"},
      {{"g++", std::nullopt}, "g++"},
      {{"kworker_x", std::nullopt}, "kworker_x"},
      {{"\xC4\xB0stanbul", std::nullopt}, "\xC4\xB0stanbul"},      // a letter of another script first
      {{"cafe\xCC\x81", std::nullopt}, "cafe\xCC\x81"},            // a combining mark
      {{std::string(255, 'a'), std::nullopt}, std::string(255, 'a')},
  };
  for (const auto& [target, word] : allowed) {
    EXPECT_EQ(VornSuiteCLIBridge::invocation(command(Kind::wendropProcessTree, std::nullopt, target.name, target.payload)),
              runs(VornSuiteApp::wendrop, {"kill-tree", word, "--json"}))
        << word;
  }
}

// A sender's words that a tool would read as options (or could not be
// passed at all) never reach it.
TEST(VornSuiteCLIBridgeTest, SendersWordsThatLookLikeOptionsGiveNoInvocation) {
  const VornSuiteCommandEnvelope refused[] = {
      command(Kind::rilmorCompleteTask, std::nullopt, std::nullopt, "--all"),
      command(Kind::xandrilIndexFolder, std::nullopt, std::nullopt, " -rf /"),
      command(Kind::kestrilQuickSearch, std::nullopt, std::nullopt, "-x"),
      command(Kind::plessorToggleTLS, std::nullopt, std::nullopt, "--off"),
      command(Kind::tindleFreezePID, 55, "--force"),
      command(Kind::jandorSaveURL, std::nullopt, "-t", "https://example.org"),
      command(Kind::arvessaRunPlan, std::nullopt, "-all"),
      command(Kind::zandryImportURI, std::nullopt, std::nullopt, std::string("a\0b", 3)),
  };
  for (const auto& envelope : refused) {
    EXPECT_FALSE(VornSuiteCLIBridge::invocation(envelope)) << envelope.encodedText();
  }
  // A dash inside a word is a word.
  EXPECT_EQ(VornSuiteCLIBridge::invocation(command(Kind::rilmorCompleteTask, std::nullopt, std::nullopt, "T-1 --all")),
            runs(VornSuiteApp::rilmor, {"done", "T-1 --all"}));
}

TEST(VornSuiteCLIBridgeTest, SummaryFromTheToolsOutput) {
  struct Case {
    const char* name;
    const char* stdout;
    const char* stderr;
    int32_t exitCode;
    const char* expected;
  };
  const Case cases[] = {
      {"summary key", R"({"summary":"Freed 2 GB","message":"m"})", "", 0, "Freed 2 GB"},
      {"empty summary, message", R"({"summary":"","message":"Thawed 3 apps"})", "", 0, "Thawed 3 apps"},
      {"summary of another type", R"({"summary":5,"error":"no permission"})", "boom", 1, "no permission"},
      {"JSON but not an object", R"(["a"])", "", 0, R"(["a"])"},
      {"object without keys", R"({"ok":true})", "", 0, R"({"ok":true})"},
      {"failure takes the error line", "out line\n", "err line\n", 3, "err line"},
      {"success takes the output line", "out line\n", "err line\n", 0, "out line"},
      {"failure without error output", "  \n\u00a0\t\nsecond\n", "", 3, "second"},
      {"line breaks of every kind", "\r\n\v\f\u2028 first \u2029second", "", 0, "first"},
      {"nothing, failed", "", "", 3, "tindle-cli exited with code 3."},
      {"nothing, negative code", "", "", -1, "tindle-cli exited with code -1."},
      {"nothing, completed", "", " \n ", 0, "tindle-cli completed."},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(VornSuiteCLIBridge::extractSummary(testCase.stdout, testCase.stderr, "tindle-cli", testCase.exitCode),
              testCase.expected)
        << testCase.name;
  }
}

class SuiteToolTest : public ::testing::Test {
 protected:
  TemporaryFolder folder;
  ScopedEnvironment home{"HOME", (folder / "home").string()};
  ScopedEnvironment path{"PATH", (folder / "empty").string()};
};

TEST_F(SuiteToolTest, RunsTheToolWithItsArgumentsAndKeepsEveryExitStatus) {
  const auto tool = writeScript(folder, "bin/tindle-cli",
                                "printf '%s\\n' \"$@\" > \"${0%/*}/arguments\"\n"
                                "echo '  {\"summary\":\"Freed 2 GB\"}  '\n"
                                "echo ' warning ' >&2\n"
                                "exit 0\n");
  const auto result = VornSuiteCLIBridge::runCLI(command(Kind::tindleSmartOffload), {folder / "bin"}, 45);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (VornSuiteCommandResult{true, 0, R"({"summary":"Freed 2 GB"})", "warning",
                                             VornSuiteCommandTransport::cli("tindle-cli"), "Freed 2 GB"}));
  EXPECT_EQ(fileText(folder / "bin/arguments"), "offload\n--mode\ngentle\n--json\n");

  writeScript(folder, "bin/tindle-cli", "echo 'cannot reach the pool' >&2\nexit 3\n");
  const auto failed = VornSuiteCLIBridge::runExecutable(tool, {}, 45);
  EXPECT_FALSE(failed.succeeded);
  EXPECT_EQ(failed.exitCode, 3);
  EXPECT_EQ(failed.summary, "cannot reach the pool");

  // No invocation or no tool: nothing runs.
  EXPECT_FALSE(VornSuiteCLIBridge::runCLI(command(Kind::lunderNextTrack), {folder / "bin"}, 45));
  EXPECT_FALSE(VornSuiteCLIBridge::runCLI(command(Kind::ruskenRefresh), {folder / "bin"}, 45));
}

TEST_F(SuiteToolTest, AMissingToolIsReportedNotThrown) {
  const auto raw = VornSuiteCLIBridge::runRawCLI(VornSuiteApp::rusken, {"status"}, {folder / "bin"}, 45);
  EXPECT_EQ(raw, (VornSuiteCommandResult{false, 127, "", "Rusken CLI binary not found.",
                                         VornSuiteCommandTransport::unavailable(), "Rusken CLI is not installed."}));

  const auto gone = VornSuiteCLIBridge::runExecutable(folder / "bin/absent-cli", {}, 45);
  EXPECT_FALSE(gone.succeeded);
  EXPECT_EQ(gone.exitCode, -1);
  EXPECT_EQ(gone.transport, VornSuiteCommandTransport::cli("absent-cli"));
  EXPECT_EQ(gone.summary, "Could not start absent-cli: No such file or directory.");
  EXPECT_EQ(gone.stderr, gone.summary);
}

// The watchdog ends a tool that outlives its time, one that ignores SIGTERM
// too (by SIGKILL after the runner's grace), and reports the cancellation.
TEST_F(SuiteToolTest, TheWatchdogEndsAToolThatRunsTooLong) {
  const std::string cancelled = VornProcessError::cancelled().localizedDescription(VornLanguage::current());
  for (const char* body : {"/bin/sleep 30\n", "trap '' TERM\n/bin/sleep 30\n"}) {
    SCOPED_TRACE(body);
    const auto tool = writeScript(folder, "bin/slow-cli", body);
    const auto result = VornSuiteCLIBridge::runExecutable(tool, {}, 1);
    EXPECT_EQ(result, (VornSuiteCommandResult{false, -1, "", cancelled, VornSuiteCommandTransport::cli("slow-cli"),
                                              cancelled}));
  }
  EXPECT_EQ(cancelled, "Operation cancelled.");
}

// A timeout below a second, or not a number, still gives the tool a second.
TEST_F(SuiteToolTest, ShortTimeoutsWaitOneSecond) {
  const auto tool = writeScript(folder, "bin/brief-cli", "/bin/sleep 0.3\necho done\n");
  for (const double timeout : {0.2, 0.0, -5.0, std::nan("")}) {
    const auto result = VornSuiteCLIBridge::runExecutable(tool, {}, timeout);
    EXPECT_TRUE(result.succeeded) << timeout << ": " << result.summary;
    EXPECT_EQ(result.summary, "done");
  }
}

// A tool that floods either stream does not fill the memory: each stream
// keeps its last bytes up to its bound, so the end of the output is there.
TEST_F(SuiteToolTest, BothStreamsAreBounded) {
  const auto tool = writeScript(folder, "bin/chatty-cli",
                                "/usr/bin/head -c 3000000 /dev/zero | /usr/bin/tr '\\0' o\n"
                                "echo\necho 'stdout end'\n"
                                "/usr/bin/head -c 3000000 /dev/zero | /usr/bin/tr '\\0' e >&2\n"
                                "echo >&2\necho 'stderr end' >&2\n");
  const auto result = VornSuiteCLIBridge::runExecutable(tool, {}, 45);
  EXPECT_TRUE(result.succeeded);
  EXPECT_LE(result.stdout.size(), VornSuiteCLIBridge::stdoutLimit);
  EXPECT_TRUE(result.stdout.ends_with("\nstdout end"));
  EXPECT_LE(result.stderr.size(), VornProcessRunner::tailLimit);
  EXPECT_TRUE(result.stderr.ends_with("\nstderr end"));
}

// Whatever the run throws (memory running out while the watchdog waits, say)
// the watchdog is stopped and the failure is the result: nothing escapes.
TEST_F(SuiteToolTest, AFailureInsideTheRunEndsItCleanly) {
  const auto tool = folder / "bin/any-cli";
  const auto outOfMemory = [](const auto&, const auto&, const auto&) -> VornProcessResult { throw std::bad_alloc(); };
  const auto result = VornSuiteCLIBridge::runExecutable(outOfMemory, tool, {}, 45);
  EXPECT_EQ(result, (VornSuiteCommandResult{false, -1, "", "Not enough memory to run any-cli.",
                                            VornSuiteCommandTransport::cli("any-cli"),
                                            "Not enough memory to run any-cli."}));

  const auto odd = [](const auto&, const auto&, const auto&) -> VornProcessResult {
    throw std::length_error("too long");
  };
  EXPECT_EQ(VornSuiteCLIBridge::runExecutable(odd, tool, {}, 45).summary, "any-cli could not be run: too long.");
}

// A tool that leaves a descendant holding its output open is done when it
// exits: the run does not wait for the descendant.
TEST_F(SuiteToolTest, ADescendantHoldingThePipeDoesNotHoldTheRun) {
  const auto tool = writeScript(folder, "bin/forking-cli",
                                "/bin/sleep 60 &\n"
                                "echo $! > \"${0%/*}/descendant\"\n"
                                "echo started\n");
  const auto result = VornSuiteCLIBridge::runExecutable(tool, {}, 45);
  const pid_t descendant = std::atoi(fileText(folder / "bin/descendant").c_str());
  ASSERT_GT(descendant, 0);
  const bool stillRunning = ::kill(descendant, 0) == 0;
  ::kill(descendant, SIGKILL);
  EXPECT_TRUE(result.succeeded);
  EXPECT_EQ(result.summary, "started");
  EXPECT_TRUE(stillRunning) << "the run waited for the descendant";
}

}  // namespace
}  // namespace vorn
