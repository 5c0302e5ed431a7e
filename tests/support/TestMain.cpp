// Every test process runs with HOME and the XDG folders inside its own
// temporary sandbox, so no test can read or change the real user's files.

#include "support/TemporaryFolder.h"

#include "VornKit/System/ApplicationContext.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

namespace sorvik::testing {
namespace {

std::filesystem::path& sandboxStorage() {
  static std::filesystem::path folder;
  return folder;
}

// The process that made the sandbox removes it as it exits, whichever way
// it exits: by main's return, or by std::exit in a death test's child that
// the test started again from main (and which made a sandbox of its own).
// A child forked without starting again shares its parent's sandbox and
// leaves it to the parent.
pid_t sandboxOwner = 0;

void removeSandbox() {
  if (::getpid() != sandboxOwner) {
    return;
  }
  std::error_code error;
  std::filesystem::remove_all(sandboxStorage(), error);
}

}  // namespace

const std::filesystem::path& sandboxFolder() { return sandboxStorage(); }

}  // namespace sorvik::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);

  const char* base = ::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") +
                        "/sorvik-tests-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::filesystem::path sandbox = pattern;
  sorvik::testing::sandboxStorage() = sandbox;
  sorvik::testing::sandboxOwner = ::getpid();
  std::atexit(sorvik::testing::removeSandbox);
  std::filesystem::create_directories(sandbox / "home");
  ::setenv("HOME", (sandbox / "home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (sandbox / "home/.local/share").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (sandbox / "home/.config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (sandbox / "home/.cache").c_str(), 1);
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
    ::unsetenv(name);
  }
  ::setenv("LANG", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C");
  vorn::setApplicationName("SorvikTests");

  return RUN_ALL_TESTS();
}
