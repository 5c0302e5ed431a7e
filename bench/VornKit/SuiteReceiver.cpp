// The receiving sibling of the suite bus benchmarks, as a process of its
// own: it holds the memory sibling's bus name, listens for its commands in
// <folder>/Commands and prints, for each command it handles, its payload and
// the monotonic clock in nanoseconds ("<payload> <ns>"). It prints "ready"
// once it listens and runs until it is terminated.
//
//   sorvik-bench-suite-receiver FOLDER

#include "VornKit/Platform/SessionBusClient.h"
#include "VornKit/System/VornSuiteCommandBus.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorvik-bench-suite-receiver FOLDER\n");
    return 2;
  }
  const auto name = vorn::SessionBusClient::shared()->holdName("com.velmora.tindle");
  if (!name) {
    std::fprintf(stderr, "cannot hold com.velmora.tindle\n");
    return 1;
  }
  const vorn::VornSuiteCommandBus bus{std::filesystem::path(argv[1])};
  std::mutex output;
  const auto listening = bus.startListening(vorn::VornSuiteApp::tindle, [&](const vorn::VornSuiteCommandEnvelope& envelope) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::lock_guard lock(output);
    std::printf("%s %lld\n", envelope.payload.value_or("").c_str(),
                static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
    std::fflush(stdout);
  });
  std::printf("ready\n");
  std::fflush(stdout);
  while (true) {
    ::pause();
  }
}
