// The suite's buses: how long a command posted to a running receiver takes
// to reach its handler over a loopback session bus (median and 99th
// percentile), whether 1,000 commands a second for five seconds all arrive,
// and how long one virtual-memory read takes. Without a session bus in the
// environment the benchmarks start a dbus-daemon of their own. The receiver
// is a process of its own, as a sibling is; its handler runs on its bus
// client's delivery thread.

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Platform/SessionBusClient.h"
#include "VornKit/System/VornProcessRunner.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornSuiteCommandBus.h"
#include "VornKit/System/VornSuiteTelemetryBus.h"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using vorn::VornSuiteApp;
using vorn::VornSuiteCommandKind;

// A session bus for the benchmarks: the environment's, else a private one
// that ends with the process.
bool ensureSessionBus() {
  static const bool available = [] {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
      return true;
    }
    const auto daemon = vorn::VornBinaryLocator::locate("dbus-daemon");
    if (!daemon) {
      return false;
    }
    const auto started = vorn::VornProcessRunner::run(*daemon, {"--session", "--fork", "--print-address=1", "--print-pid=1"});
    const std::string output = started.stdoutString();
    const size_t lineFeed = output.find('\n');
    if (started.exitCode != 0 || lineFeed == std::string::npos) {
      return false;
    }
    static const pid_t pid = std::atoi(output.c_str() + lineFeed + 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", output.substr(0, lineFeed).c_str(), 1);
    std::atexit([] { ::kill(pid, SIGTERM); });
    return true;
  }();
  return available;
}

std::filesystem::path temporaryFolder() {
  std::string pattern = "/tmp/sorvik-bench-suite-XXXXXX";
  ::mkdtemp(pattern.data());
  return pattern;
}

// A running memory sibling in a process of its own (sorvik-bench-suite-
// receiver): holds its bus name, listens, and reports each command it
// handles with the monotonic clock, which both processes share.
class Receiver {
 public:
  explicit Receiver(const std::filesystem::path& base)
      : process_(std::make_shared<vorn::ChildProcess>(vorn::ChildProcessOptions{
            SORVIK_BENCH_SUITE_RECEIVER, {base.string()}, std::nullopt, std::nullopt, std::nullopt})) {
    process_->launch();
    reader_ = std::thread([this] {
      std::string pending;
      process_->runToExit([&](vorn::ChildProcess::Stream stream, std::string_view bytes) {
        if (stream != vorn::ChildProcess::Stream::standardOutput) {
          return;
        }
        pending.append(bytes);
        size_t lineFeed = 0;
        while ((lineFeed = pending.find('\n')) != std::string::npos) {
          const std::string line = pending.substr(0, lineFeed);
          pending.erase(0, lineFeed + 1);
          std::lock_guard lock(mutex_);
          if (line == "ready") {
            ready_ = true;
          } else if (const size_t space = line.rfind(' '); space != std::string::npos) {
            payloads_.insert(line.substr(0, space));
            lastArrival_ = Clock::time_point(std::chrono::nanoseconds(std::stoll(line.substr(space + 1))));
          }
          changed_.notify_all();
        }
      });
    });
  }
  ~Receiver() {
    process_->requestTermination();
    reader_.join();
  }

  bool ready() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return ready_; });
  }
  // Waits for `count` commands in all; the arrival of the last one.
  std::optional<Clock::time_point> await(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, limit, [&] { return payloads_.size() >= count; })) {
      return std::nullopt;
    }
    return lastArrival_;
  }
  size_t received() {
    std::lock_guard lock(mutex_);
    return payloads_.size();
  }

 private:
  std::shared_ptr<vorn::ChildProcess> process_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  std::set<std::string> payloads_;
  Clock::time_point lastArrival_;
};

void reportPercentiles(benchmark::State& state, std::vector<double> microseconds) {
  if (microseconds.empty()) {
    return;
  }
  std::sort(microseconds.begin(), microseconds.end());
  state.counters["median_us"] = microseconds[microseconds.size() / 2];
  state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
  state.counters["max_us"] = microseconds.back();
}

// `send` of a window kind to the running sibling: the running-state check
// on the bus, the mailbox write, the notification, the listener's judged
// take of the mailbox and its decoding, up to the handler.
void BM_SuiteCommandDelivery(benchmark::State& state) {
  if (!ensureSessionBus()) {
    state.SkipWithError("no dbus-daemon");
    return;
  }
  const auto base = temporaryFolder();
  Receiver receiver(base);
  const vorn::VornSuiteCommandBus sender(base);
  if (!receiver.ready()) {
    state.SkipWithError("the receiver could not hold its name");
    return;
  }
  std::vector<double> latencies;
  size_t sent = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    sender.send(VornSuiteCommandKind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle,
                {.payload = std::to_string(sent++)});
    const auto arrival = receiver.await(sent, std::chrono::seconds(5));
    if (!arrival) {
      state.SkipWithError("a command did not arrive");
      break;
    }
    const double elapsed = std::chrono::duration<double, std::micro>(*arrival - start).count();
    latencies.push_back(elapsed);
    state.SetIterationTime(elapsed / 1e6);
  }
  reportPercentiles(state, std::move(latencies));
  std::filesystem::remove_all(base);
}
BENCHMARK(BM_SuiteCommandDelivery)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// 1,000 commands a second for five seconds, each sent 1 ms after the one
// before (never waiting for the receiver), with the payload that tells
// them apart: how many arrived.
void BM_SuiteCommandStream(benchmark::State& state) {
  if (!ensureSessionBus()) {
    state.SkipWithError("no dbus-daemon");
    return;
  }
  const auto base = temporaryFolder();
  Receiver receiver(base);
  const vorn::VornSuiteCommandBus sender(base);
  if (!receiver.ready()) {
    state.SkipWithError("the receiver did not start");
    return;
  }
  constexpr size_t commands = 5000;
  constexpr auto interval = std::chrono::microseconds(1000);
  size_t accepted = 0;
  std::vector<double> sendTimes;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (size_t index = 0; index < commands; ++index) {
      std::this_thread::sleep_until(start + interval * index);
      const auto before = Clock::now();
      accepted += sender.send(VornSuiteCommandKind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle,
                              {.payload = std::to_string(index)})
                      ? 1
                      : 0;
      sendTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    }
    receiver.await(commands, std::chrono::seconds(2));
    state.counters["seconds"] = std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["sent"] = static_cast<double>(accepted);
  state.counters["received"] = static_cast<double>(receiver.received());
  state.counters["lost"] = static_cast<double>(accepted - std::min(accepted, receiver.received()));
  reportPercentiles(state, std::move(sendTimes));
  std::filesystem::remove_all(base);
}
BENCHMARK(BM_SuiteCommandStream)->Iterations(1)->Unit(benchmark::kSecond);

// One virtual-memory read of this machine: /proc/meminfo, /proc/swaps, the
// pressure figures, the memory sibling's status file and pool folder.
void BM_VirtualMemoryRead(benchmark::State& state) {
  const auto base = temporaryFolder();
  const vorn::VornSuiteTelemetryBus bus(base);
  if (state.range(0) == 1) {
    // With a fresh status of the memory sibling to decode and check.
    bus.publishTindleStatus(vorn::TindleLiveStatus{.timestamp = std::chrono::system_clock::now(),
                                                   .senderPID = ::getpid(),
                                                   .physicalTotalBytes = 16'000'000'000,
                                                   .pressureLevel = "normal",
                                                   .diskPoolNames = {"pool"}},
                            false);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(bus.readVirtualMemorySummary(std::chrono::system_clock::now()));
  }
  std::filesystem::remove_all(base);
}
BENCHMARK(BM_VirtualMemoryRead)->Arg(0)->Arg(1)->ArgName("siblingStatus")->Unit(benchmark::kMicrosecond);

}  // namespace
