#pragma once
// Helpers of the suite tests: small scripts as stand-in tools, waiting for a
// file that another process writes, and the stand-in sibling application
// (tests/support/SuiteSiblingProbe.cpp) run as a process of its own.

#include "VornKit/Platform/ChildProcess.h"

#include "support/TemporaryFolder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sorvik::testing {

// A shell script with mode 0755.
inline std::filesystem::path writeScript(const TemporaryFolder& folder, const std::filesystem::path& relative,
                                         const std::string& body) {
  const auto script = folder.writeFile(relative, "#!/bin/sh\n" + body);
  ::chmod(script.c_str(), 0755);
  return script;
}

inline std::string fileText(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), {}};
}

// Waits (up to `limit`) until `file` holds at least `lines` lines; returns
// its text then, or what it holds when the time is up.
inline std::string awaitLines(const std::filesystem::path& file, size_t lines,
                              std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const std::string text = fileText(file);
    size_t count = 0;
    for (const char character : text) {
      count += character == '\n' ? 1 : 0;
    }
    if (count >= lines || std::chrono::steady_clock::now() >= deadline) {
      return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The stand-in sibling, started with the given arguments (after --folder);
// ready() waits until it is set up. Ended (SIGTERM) and reaped when destroyed.
class SiblingProcess {
 public:
  SiblingProcess(const std::filesystem::path& folder, std::vector<std::string> arguments) : folder_(folder) {
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0777);  // also for a sibling running as another user
    arguments.insert(arguments.begin(), {"--folder", folder.string()});
    process_ = std::make_shared<vorn::ChildProcess>(
        vorn::ChildProcessOptions{VORN_TEST_SUITE_SIBLING, std::move(arguments), std::nullopt, std::nullopt, std::nullopt});
    process_->launch();
    waiter_ = std::thread([process = process_, this] {
      process->runToExit([this](auto, std::string_view bytes) {
        std::lock_guard lock(outputLock_);
        output_.append(bytes);
      });
    });
  }
  SiblingProcess(const SiblingProcess&) = delete;
  SiblingProcess& operator=(const SiblingProcess&) = delete;
  ~SiblingProcess() {
    process_->requestTermination();
    waiter_.join();
  }

  // Whether it came up within the time; its messages otherwise.
  bool ready() const { return !awaitLines(folder_ / "ready", 1).empty(); }
  std::string output() const {
    std::lock_guard lock(outputLock_);
    return output_;
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::shared_ptr<vorn::ChildProcess> process_;
  std::thread waiter_;
  mutable std::mutex outputLock_;
  std::string output_;
};

}  // namespace sorvik::testing
