#include "support/PrivateMountNamespace.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace sorvik::testing {
namespace {

constexpr const char* childMarker = "SORVIK_TEST_IN_PRIVATE_MOUNT_NAMESPACE";
constexpr int noNamespace = 77;

std::string currentTestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(test->test_suite_name()) + "." + test->name();
}

// The parent's environment without what would make the child write the
// parent's report file, repeat, shard or shuffle away its one test, and
// with the marker naming the test.
std::vector<std::string> childEnvironment(const std::string& test) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    const std::string name = variable.substr(0, variable.find('='));
    if (name.starts_with("GTEST_") || name == childMarker) {
      continue;
    }
    variables.push_back(variable);
  }
  variables.push_back(std::string(childMarker) + "=" + test);
  return variables;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool inPrivateMountNamespace() {
  const std::string test = currentTestName();
  if (const char* marker = ::getenv(childMarker); marker != nullptr) {
    return test == marker;
  }
  // Everything the child needs is made before the fork: after it, a
  // process of many threads may only make system calls.
  std::vector<std::string> arguments{"/proc/self/exe", "--gtest_filter=" + test, "--gtest_brief=1"};
  std::vector<std::string> environment = childEnvironment(test);
  std::vector<char*> argv = pointersTo(arguments);
  std::vector<char*> envp = pointersTo(environment);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      ::_exit(noNamespace);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (child < 0) {
    ADD_FAILURE() << "cannot start the child for the private mount namespace: " << std::strerror(errno);
    return false;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "cannot wait for the child in the private mount namespace: " << std::strerror(errno);
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == noNamespace) {
    // Recorded from a function of its own: the macro returns from it.
    [] { GTEST_SKIP() << "no mount namespace of its own for the test (needs root)"; }();
    return false;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << test << " failed in its private mount namespace (its output above says why)";
  return false;
}

}  // namespace sorvik::testing
