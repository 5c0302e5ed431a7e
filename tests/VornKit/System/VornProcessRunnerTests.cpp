#include "VornKit/System/VornProcessRunner.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/System/VornProcessError.h"
#include "VornKit/System/VornProcessTimeLimit.h"
#include "VornKit/System/VornToolStop.h"
#include "VornKit/Utilities/FileText.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// Runs a small /bin/sh script through the runner (the script is one argument,
// so the shell is the tool here, not a way of starting it).
VornProcessResult runScript(const std::string& script, const VornProcessRunner::Options& options = {}) {
  return VornProcessRunner::run("/bin/sh", {"-c", script}, options);
}

std::string patterned(size_t size) {
  std::string bytes(size, '\0');
  for (size_t index = 0; index < size; ++index) {
    bytes[index] = static_cast<char>('a' + index % 26 + (index / 26) % 3);
  }
  return bytes;
}

// Whether the process is gone (or only waits to be reaped by someone else).
bool processHasEnded(pid_t pid) {
  std::error_code error;
  const auto status = readWholeFile("/proc/" + std::to_string(pid) + "/stat", error);
  if (!status) {
    return true;
  }
  const size_t close = status->rfind(')');
  return close != std::string::npos && close + 2 < status->size() && (*status)[close + 2] == 'Z';
}

// Processor time used so far by the calling thread.
double threadCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST(VornProcessRunnerTest, KeepsBoundedTailsOfOutput) {
  TemporaryFolder folder;
  const std::string errorBytes = patterned(100'000);
  const std::string outputBytes = patterned(40'000);
  const auto errorFile = folder.writeFile("error", errorBytes);
  const auto outputFile = folder.writeFile("output", outputBytes);
  const std::string script = "cat '" + errorFile.string() + "' >&2; cat '" + outputFile.string() + "'";

  VornProcessRunner::Options tail;
  tail.captureFullStdout = false;
  const auto bounded = runScript(script, tail);
  EXPECT_EQ(bounded.exitCode, 0);
  EXPECT_EQ(bounded.stderr, errorBytes.substr(100'000 - 32'768));
  EXPECT_EQ(bounded.stdout, outputBytes.substr(40'000 - 32'768));

  const auto full = runScript(script);
  EXPECT_EQ(full.stdout, outputBytes);
  EXPECT_EQ(full.stderr.size(), 32'768u);
}

TEST(VornProcessRunnerTest, ReturnsNonZeroExitForTheCallerToDescribe) {
  const auto result = runScript("printf '  oops \\n' >&2; exit 3");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.stderrString(), "  oops \n");
  const auto error = VornProcessError::nonZeroExit(result.exitCode, result.stderrString());
  EXPECT_EQ(error.localizedDescription(VornLanguage::tr), "oops");

  const auto silent = runScript("exit 3");
  const auto silentError = VornProcessError::nonZeroExit(silent.exitCode, silent.stderrString());
  for (const auto language : {VornLanguage::en, VornLanguage::tr, VornLanguage::de}) {
    EXPECT_EQ(silentError.localizedDescription(language), "Process exited with code 3.");
  }
  EXPECT_EQ(VornProcessError::binaryNotFound("docker").localizedDescription(VornLanguage::en),
            "Required executable 'docker' was not found.");
  EXPECT_EQ(VornProcessError::binaryNotFound("docker").localizedDescription(VornLanguage::tr),
            "Gerekli 'docker' aracı bulunamadı.");
  EXPECT_EQ(VornProcessError::cancelled().localizedDescription(VornLanguage::tr), "İşlem iptal edildi.");
  EXPECT_STREQ(VornProcessError::cancelled().what(), "Operation cancelled.");
}

TEST(VornProcessRunnerTest, PassesArgumentsEnvironmentFolderAndEmptyInput) {
  TemporaryFolder folder;
  ScopedEnvironment inherited("SORVIK_RUNNER_INHERITED", "kept");
  ScopedEnvironment replaced("SORVIK_RUNNER_REPLACED", "old");
  VornProcessRunner::Options options;
  options.environment = {{"SORVIK_RUNNER_REPLACED", "new"}, {"SORVIK_RUNNER_ADDED", "added"}};
  options.workingDirectory = folder.path();
  // An argument with shell syntax stays one literal argument.
  const auto result = VornProcessRunner::run(
      "/bin/sh",
      {"-c",
       R"sh(printf '%s|%s|%s|%s|%s|' "$SORVIK_RUNNER_INHERITED" "$SORVIK_RUNNER_REPLACED" "$SORVIK_RUNNER_ADDED" "$(pwd)" "$1"; cat)sh",
       "script", "$(touch injected); *"},
      options);
  EXPECT_EQ(result.stdout, "kept|new|added|" + folder.path().string() + "|$(touch injected); *|");
  EXPECT_FALSE(std::filesystem::exists(folder / "injected"));

  // Without a map the environment is inherited unchanged.
  EXPECT_EQ(runScript("printf %s \"$SORVIK_RUNNER_REPLACED\"").stdout, "old");
}

// A relative program path names a program in the caller's folder, never one
// planted in the folder the tool works in.
TEST(VornProcessRunnerTest, ARelativeProgramIsTakenFromTheCallersFolder) {
  TemporaryFolder caller;
  TemporaryFolder worked;
  const auto script = [](const std::string& text) { return "#!/bin/sh\necho " + text + "\n"; };
  const auto helper = caller.writeFile("tools/helper", script("trusted"));
  std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
  const auto planted = worked.writeFile("tools/helper", script("planted"));
  std::filesystem::permissions(planted, std::filesystem::perms::owner_all);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(caller.path());
  VornProcessRunner::Options options;
  options.workingDirectory = worked.path();
  const auto result = VornProcessRunner::run("tools/helper", {}, options);
  std::filesystem::current_path(previous);
  EXPECT_EQ(result.stdout, "trusted\n");
}

// A tool runs in a session of its own, without a controlling terminal: one
// that asks on the terminal fails at once instead of being stopped for ever
// in the background of the caller's terminal.
TEST(VornProcessRunnerTest, AToolRunsInASessionOfItsOwnWithoutATerminal) {
  // Fields 6 and 7 of /proc/<pid>/stat: the session and the terminal.
  const auto result = runScript("set -- $(cat /proc/$$/stat); echo \"$1 $6 $7\"");
  std::istringstream fields(result.stdout);
  long pid = 0, session = -1, terminal = -1;
  fields >> pid >> session >> terminal;
  EXPECT_EQ(session, pid);
  EXPECT_EQ(terminal, 0);
}

// When the caller ignores SIGCHLD the kernel reaps the tool and its status is
// lost: that is never reported as success.
TEST(VornProcessRunnerTest, ALostExitStatusIsNotSuccess) {
  struct sigaction previous {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGCHLD, &ignore, &previous);
  ChildProcess process({"/bin/sh", {"-c", "exit 7"}, std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(process.launch());
  const int status = process.runToExit([](ChildProcess::Stream, std::string_view) {});
  ::sigaction(SIGCHLD, &previous, nullptr);
  EXPECT_NE(status, 0);
}

TEST(VornProcessRunnerTest, StreamsValidTextBlocksOfBothStreams) {
  std::mutex mutex;
  std::string streamed;
  VornProcessRunner::Options options;
  options.onOutput = [&](std::string_view text) {
    std::lock_guard lock(mutex);
    streamed += text;
  };
  runScript("printf 'hello\\n'; sleep 0.1; printf 'warn\\n' >&2", options);
  EXPECT_NE(streamed.find("hello\n"), std::string::npos);
  EXPECT_NE(streamed.find("warn\n"), std::string::npos);

  streamed.clear();
  const auto invalid = runScript("printf '\\377'", options);
  EXPECT_EQ(streamed, "");  // kept, but not passed on
  EXPECT_EQ(invalid.stdout, "\xFF");
  EXPECT_EQ(invalid.stdoutString(), "\xEF\xBF\xBD");
}

TEST(VornProcessRunnerTest, LaunchFailuresAreThePlatformsErrors) {
  TemporaryFolder folder;
  const auto notExecutable = folder.writeFile("tool", "#!/bin/sh\n");
  const auto expectCode = [](const std::function<void()>& body, std::errc code) {
    try {
      body();
      ADD_FAILURE() << "expected a launch failure";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), std::make_error_condition(code)) << error.what();
    }
  };
  expectCode([&] { VornProcessRunner::run(folder / "missing", {}); }, std::errc::no_such_file_or_directory);
  expectCode([&] { VornProcessRunner::run(notExecutable, {}); }, std::errc::permission_denied);
  VornProcessRunner::Options options;
  options.workingDirectory = folder / "no-such-folder";
  expectCode([&] { runScript("true", options); }, std::errc::no_such_file_or_directory);
}

TEST(VornProcessRunnerTest, DescendantHoldingThePipesDoesNotHoldTheRun) {
  TemporaryFolder folder;
  const auto pidFile = folder / "daemon.pid";
  // The tool exits at once; what it left behind keeps its output open.
  const auto result =
      runScript("sleep 60 & echo $! > '" + pidFile.string() + "'; echo early", VornProcessRunner::Options{});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.stdout, "early\n");
  std::error_code error;
  if (const auto pid = readWholeFile(pidFile, error)) {
    ::kill(std::stoi(*pid), SIGKILL);
  }
}

TEST(VornProcessRunnerTest, CancelledTokenStartsNothing) {
  TemporaryFolder folder;
  VornProcessCancellation token;
  token.cancel();
  VornProcessRunner::Options options;
  options.cancellation = &token;
  EXPECT_THROW(runScript("touch '" + (folder / "ran").string() + "'", options), VornProcessError);
  EXPECT_FALSE(std::filesystem::exists(folder / "ran"));
}

// Options that cancel the run through `token` once the tool prints "started".
VornProcessRunner::Options cancelledOnceStarted(VornProcessCancellation& token) {
  VornProcessRunner::Options options;
  options.cancellation = &token;
  options.onOutput = [&token](std::string_view text) {
    if (text.find("started") != std::string_view::npos) {
      token.cancel();
    }
  };
  return options;
}

TEST(VornProcessRunnerTest, CancelWhileRunningTerminatesTheWholeTool) {
  TemporaryFolder folder;
  const auto pidFile = folder / "sleeper.pid";
  VornProcessCancellation token;
  VornProcessRunner::Options options = cancelledOnceStarted(token);
  // The shell's child keeps the pipes open: it must be ended too.
  try {
    runScript("sleep 60 & echo $! > '" + pidFile.string() + "'; echo started; wait", options);
    FAIL() << "expected cancelled";
  } catch (const VornProcessError& error) {
    EXPECT_EQ(error.kind(), VornProcessError::Kind::cancelled);
  }
  std::error_code error;
  const auto pid = readWholeFile(pidFile, error);
  ASSERT_TRUE(pid);
  EXPECT_TRUE(processHasEnded(std::stoi(*pid)));
}

// A job's stop reaches every tool it runs: one started on the job's thread,
// one a time limit runs on a thread of its own, one started on a helper
// thread the job handed its work to. Each ends (with what it started) soon
// after the stop, long before its own end, and nothing starts after it.
TEST(VornToolStopTest, AStoppedJobEndsEveryToolItRunsAndStartsNoMore) {
  const struct {
    const char* name;
    std::function<void(const std::string& script)> run;
  } roads[] = {
      {"on the job's thread", [](const std::string& script) { runScript(script); }},
      {"within a time limit",
       [](const std::string& script) {
         (void)VornProcessRunner::runWithin("/bin/sh", {"-c", script}, std::chrono::minutes(5));
       }},
      {"on a helper thread", [](const std::string& script) { toolStop::async([&] { runScript(script); }).get(); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    TemporaryFolder folder;
    const auto pidFile = folder / "sleeper.pid";
    CancellationSource job;
    const toolStop::Scope scope(job.token());
    std::jthread stopper([&] {
      while (!std::filesystem::exists(pidFile)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      job.cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    try {
      road.run("sleep 60 & echo $! > '" + pidFile.string() + "'; wait");
      ADD_FAILURE() << "expected cancelled";
    } catch (const VornProcessError& error) {
      EXPECT_EQ(error.kind(), VornProcessError::Kind::cancelled);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    std::error_code error;
    const auto pid = readWholeFile(pidFile, error);
    ASSERT_TRUE(pid);
    EXPECT_TRUE(processHasEnded(std::stoi(*pid)));
    EXPECT_THROW(road.run("touch '" + (folder / "ran").string() + "'"), VornProcessError);
    EXPECT_FALSE(std::filesystem::exists(folder / "ran"));
  }
  // Outside every scope, tools run as before.
  EXPECT_EQ(runScript("exit 0").exitCode, 0);
}

TEST(VornProcessRunnerTest, CancelFromAnotherThreadEscalatesWhenTermIsIgnored) {
  VornProcessCancellation token;
  VornProcessRunner::Options options;
  options.cancellation = &token;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    token.cancel();
  });
  const double cpuBefore = threadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(runScript("trap '' TERM; sleep 30", options), VornProcessError);
  const auto wall = std::chrono::steady_clock::now() - start;
  const double cpu = threadCpuSeconds() - cpuBefore;
  canceller.join();
  // Escalated instead of waiting for the tool, and slept through the grace
  // rather than spinning: the waiting thread stays nearly idle.
  EXPECT_GE(wall, ChildProcess::terminationGrace);
  EXPECT_LT(wall, std::chrono::seconds(20));
  EXPECT_LT(cpu, 0.3) << "seconds of processor time while waiting "
                      << std::chrono::duration<double>(wall).count() << " s";
}

TEST(VornProcessRunnerTest, CancelEndsGroupMembersThatOutliveTheLeader) {
  TemporaryFolder folder;
  const auto pidFile = folder / "member.pid";
  VornProcessCancellation token;
  VornProcessRunner::Options options = cancelledOnceStarted(token);
  // The leader ends on SIGTERM at once; a member of its group ignores it
  // (and says so before the leader asks to be cancelled).
  const std::string ready = (folder / "ready").string();
  EXPECT_THROW(runScript("(trap '' TERM; : > '" + ready + "'; exec sleep 30) & echo $! > '" + pidFile.string() +
                             "'; while [ ! -e '" + ready + "' ]; do sleep 0.01; done; echo started; exec sleep 60",
                         options),
               VornProcessError);
  std::error_code error;
  const auto text = readWholeFile(pidFile, error);
  ASSERT_TRUE(text);
  const pid_t member = std::stoi(*text);
  const auto deadline = std::chrono::steady_clock::now() + ChildProcess::terminationGrace + std::chrono::seconds(2);
  while (!processHasEnded(member) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(processHasEnded(member));
  if (!processHasEnded(member)) {
    ::kill(member, SIGKILL);
  }
}

// A cancellation that arrives after the token has the process but before it
// is launched: the tool must not run (to its end or at all).
TEST(VornProcessCancellationTest, CancelBetweenAttachAndLaunchStartsNothing) {
  TemporaryFolder folder;
  const auto marker = folder / "ran";
  auto process = std::make_shared<ChildProcess>(ChildProcessOptions{
      "/bin/sh", {"-c", "touch '" + marker.string() + "'"}, std::nullopt, std::nullopt, std::nullopt});
  VornProcessCancellation token;
  token.attach(process);
  token.cancel();
  EXPECT_FALSE(process->launch());
  EXPECT_FALSE(process->isRunning());
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(VornProcessCancellationTest, TokenDoesNotKeepProcessAlive) {
  VornProcessCancellation token;
  std::weak_ptr<ChildProcess> weak;
  {
    auto process = std::make_shared<ChildProcess>(
        ChildProcessOptions{"/bin/true", {}, std::nullopt, std::nullopt, std::nullopt});
    token.attach(process);
    weak = process;
    ASSERT_TRUE(process->launch());
    EXPECT_EQ(process->runToExit([](auto, auto) {}), 0);
  }
  EXPECT_TRUE(weak.expired());
  token.cancel();  // nothing left to terminate
  EXPECT_TRUE(token.isCancelled());
}

// The child processes of the calling thread, by their ids (a zombie too).
std::set<std::string> childrenOfThisThread() {
  std::ifstream listed("/proc/thread-self/children");
  std::set<std::string> children;
  for (std::string pid; listed >> pid;) {
    children.insert(pid);
  }
  return children;
}

bool anotherThreadIsNamed(const std::string& name) {
  const std::string self = std::to_string(::gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm == name && task.path().filename() != self) {
      return true;
    }
  }
  return false;
}

// A detached launch (an opener, from the window's thread) starts no thread
// on the caller: the process's reaper, made once, reaps the program.
TEST(ChildProcessDetachedTest, ALaunchStartsNoThreadAndItsProgramIsStillReaped) {
  const auto sleeper = std::filesystem::path("/bin/sleep");
  ASSERT_TRUE(std::filesystem::exists(sleeper));
  std::array<char, 16> saved{};
  ASSERT_EQ(::pthread_getname_np(::pthread_self(), saved.data(), saved.size()), 0);
  // A thread started here takes this name.
  ASSERT_EQ(::pthread_setname_np(::pthread_self(), "launching"), 0);
  const std::set<std::string> before = childrenOfThisThread();
  const bool launched = ChildProcess::launchDetached(sleeper, {"1"});
  const bool threadStarted = anotherThreadIsNamed("launching");
  (void)::pthread_setname_np(::pthread_self(), saved.data());
  ASSERT_TRUE(launched);
  EXPECT_FALSE(threadStarted);

  std::set<std::string> started;
  std::ranges::set_difference(childrenOfThisThread(), before, std::inserter(started, started.end()));
  ASSERT_EQ(started.size(), 1u);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (childrenOfThisThread().contains(*started.begin()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(childrenOfThisThread().contains(*started.begin())) << "the program was never reaped";
}

}  // namespace
}  // namespace vorn
