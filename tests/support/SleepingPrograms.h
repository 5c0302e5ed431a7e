#pragma once
// Real processes for the cases that judge processes by what they run:
// copies of sleep installed under the names and in the places that matter,
// started with extra environment variables, and ended (killed and reaped)
// with the fixture. Started processes are read back only once the kernel has
// laid out their arguments and environment.

#include "VornKit/Platform/ChildProcess.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sorvik::testing {

class SleepingPrograms {
 public:
  explicit SleepingPrograms(const TemporaryFolder& folder) : folder_(folder) {}

  // A copy of sleep at `relative` in the folder.
  std::filesystem::path install(const std::string& relative) const {
    const std::filesystem::path path = folder_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  // Runs `program` (for ten minutes at most) with `environment` added to
  // this process's; its process id.
  pid_t start(const std::filesystem::path& program, const std::vector<std::string>& environment = {}) {
    return startWith(program, {"600"}, environment);
  }

  // Runs `program` with `arguments` (a script, or a shell told what to run,
  // that sleeps as long); its process id. The fixture ends it with its
  // whole process group (what it started in turn).
  pid_t startWith(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment = {}) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      variables.emplace_back(*variable);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    auto child = std::make_unique<vorn::ChildProcess>(vorn::ChildProcessOptions{program, arguments, {}, variables, {}});
    EXPECT_TRUE(child->launch());
    const pid_t pid = child->processId().value_or(0);
    children_.push_back(std::move(child));
    awaitArguments(pid);
    return pid;
  }

  // Whether the child `pid` has not ended (so far).
  static bool hasNotEnded(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }
  // Waits for the child `pid` to end (it stays to be reaped by the fixture)
  // and gives the signal that ended it, 0 when it exited by itself.
  static int awaitEndingSignal(pid_t pid) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
      return -1;
    }
    return info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED ? info.si_status : 0;
  }

 private:
  // The start returns as soon as the program replaced the child's image, a
  // moment before the kernel has laid out its arguments and environment:
  // until then /proc shows none. Waits for them, or for the child's end.
  static void awaitArguments(pid_t pid) {
    const std::string process = "/proc/" + std::to_string(pid);
    while (true) {
      std::ifstream arguments(process + "/cmdline");
      if (!arguments || arguments.peek() != std::char_traits<char>::eof()) {
        return;
      }
      std::ifstream stat(process + "/stat");
      const std::string line{std::istreambuf_iterator<char>(stat), {}};
      if (const size_t state = line.rfind(") "); state == std::string::npos || line.compare(state + 2, 1, "Z") == 0) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  const TemporaryFolder& folder_;
  std::vector<std::unique_ptr<vorn::ChildProcess>> children_;
};

}  // namespace sorvik::testing
