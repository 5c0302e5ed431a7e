/*
 * Checks how glibc's malloc is asked for huge pages, first through plain string functions and then
 * in a separate probe program that restarts itself to get them. The string tests call
 * hugePagesOffered and tunablesWithHugePages directly. The process tests go through runProbe,
 * which starts the probe with a controlled environment and turns its key=value lines into a
 * ProbeReport to compare. The tests that expect a restart skip on a kernel that offers no
 * transparent huge pages.
 */
#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Platform/HugePageHeap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(HugePageHeapTests, HugePagesAreOfferedInTheAlwaysAndMadviseModes) {
  // The kernel puts the mode in force in brackets, so the bare words decide nothing: "always
  // madvise [never]" holds both of the good ones and still offers no huge pages.
  const struct {
    const char* setting;
    bool offered;
  } cases[] = {
      {"always [madvise] never\n", true},
      {"[always] madvise never\n", true},
      {"always madvise [never]\n", false},
      {"", false},  // no such file: a kernel without transparent huge pages
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(vorn::hugePagesOffered(testCase.setting), testCase.offered) << testCase.setting;
  }
}

TEST(HugePageHeapTests, TheUsersTunablesComeFirst) {
  EXPECT_EQ(vorn::tunablesWithHugePages(""), "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216");
  EXPECT_EQ(vorn::tunablesWithHugePages("glibc.malloc.arena_max=2"),
            "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216");
  // A top pad of the user's own, in the tunables or in MALLOC_TOP_PAD_, is
  // not overridden by a later one.
  EXPECT_EQ(vorn::tunablesWithHugePages("glibc.malloc.top_pad=0"), "glibc.malloc.top_pad=0:glibc.malloc.hugetlb=1");
  // With true as the second argument the top pad is left out although the tunables name none.
  EXPECT_EQ(vorn::tunablesWithHugePages("", true), "glibc.malloc.hugetlb=1");
}

// What the probe printed, a field per key. A key that was not printed leaves its string empty, so
// expecting "yes" or "no" also proves that the line came.
struct ProbeReport {
  std::string tunables;
  std::string startedWith;
  std::string restarted;
  std::string marker;
  std::string name;
  // Filled in output order, so empty arguments and their places are kept.
  std::vector<std::string> arguments;
};

// Runs the probe (through `launcher` when given) with the test's
// environment, GLIBC_TUNABLES replaced by `tunables` (or removed).
ProbeReport runProbe(const std::optional<std::string>& tunables, std::vector<std::string> arguments,
                     const std::optional<std::string>& launcher = std::nullopt) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    // Both variables are dropped: an inherited GLIBC_TUNABLES would stand beside the one added
    // below, and an inherited VORN_ORIGINAL_GLIBC_TUNABLES would be there before the probe's first
    // start. rfind at position 0 matches only the beginning of an entry.
    if (text.rfind("GLIBC_TUNABLES=", 0) != 0 && text.rfind("VORN_ORIGINAL_GLIBC_TUNABLES=", 0) != 0) {
      environment.push_back(text);
    }
  }
  // An empty value still adds "GLIBC_TUNABLES=", which is set but empty; only nullopt leaves the
  // variable out. The restart test tells the two apart.
  if (tunables) {
    environment.push_back("GLIBC_TUNABLES=" + *tunables);
  }
  if (launcher) {
    // The loader takes the program to run as its first argument, so the probe's path goes in front
    // of the probe's own arguments.
    arguments.insert(arguments.begin(), VORN_TEST_HEAP_PROBE);
  }
  vorn::ChildProcess probe({launcher.value_or(VORN_TEST_HEAP_PROBE), std::move(arguments), std::nullopt,
                            environment, std::nullopt});
  EXPECT_TRUE(probe.launch());
  std::string output;
  // A chunk may end in the middle of a line, so the output is gathered whole and split only after
  // the exit.
  EXPECT_EQ(probe.runToExit([&](vorn::ChildProcess::Stream stream, std::string_view bytes) {
    if (stream == vorn::ChildProcess::Stream::standardOutput) {
      output.append(bytes);
    }
  }), 0);
  ProbeReport report;
  for (size_t start = 0; start < output.size();) {
    // A last line without a line feed runs to the end of the output: npos is cut down to the size,
    // and start then passes it and ends the loop.
    const size_t end = std::min(output.find('\n', start), output.size());
    const std::string line = output.substr(start, end - start);
    const size_t equals = line.find('=');
    // Only the first '=' splits, as values hold more of them: "tunables=glibc.malloc.hugetlb=0"
    // gives "tunables" and "glibc.malloc.hugetlb=0".
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "tunables") report.tunables = value;
    if (key == "started-with") report.startedWith = value;
    if (key == "restarted") report.restarted = value;
    if (key == "marker") report.marker = value;
    if (key == "name") report.name = value;
    if (key == "argument") report.arguments.push_back(value);
    start = end + 1;
  }
  return report;
}

// A file that cannot be opened reads as empty text, which counts as not offered.
bool machineOffersHugePages() {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  return vorn::hugePagesOffered(
      std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

TEST(HugePageHeapTests, RestartsOnceWithHugePagesAndHandsChildrenTheOriginalEnvironment) {
  if (!machineOffersHugePages()) {
    GTEST_SKIP() << "this kernel offers no transparent huge pages";
  }
  // Unset and empty tunables start the restarted probe with the same value, yet must be restored
  // differently, "(unset)" against "".
  const struct {
    const char* name;
    std::optional<std::string> tunables;
    std::string startedWith;
    std::string restored;
  } cases[] = {
      {"no tunables", std::nullopt, "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216", "(unset)"},
      {"the user's own tunables", "glibc.malloc.arena_max=2",
       "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216",
       "glibc.malloc.arena_max=2"},
      {"empty tunables", "", "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216", ""},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const ProbeReport report = runProbe(testCase.tunables, {"a folder/with spaces", "", "--flag"});
    EXPECT_EQ(report.restarted, "yes");
    EXPECT_EQ(report.startedWith, testCase.startedWith);
    EXPECT_EQ(report.tunables, testCase.restored);
    EXPECT_EQ(report.marker, "no");
    EXPECT_EQ(report.name, "vorn-heap-probe");  // not "exe"
    EXPECT_EQ(report.arguments, (std::vector<std::string>{"a folder/with spaces", "", "--flag"}));
  }
}

// Started by naming the dynamic loader, /proc/self/exe is the loader: the
// restart must start the program itself, not the loader with the program's
// arguments.
TEST(HugePageHeapTests, AProgramStartedThroughTheLoaderRestartsItself) {
  const char* loader = "/lib64/ld-linux-x86-64.so.2";
  if (::access(loader, X_OK) != 0 || !machineOffersHugePages()) {
    GTEST_SKIP() << "no dynamic loader at " << loader << " or no transparent huge pages";
  }
  // The arguments expected back do not include the probe's path, which was there for the loader
  // alone.
  const ProbeReport report = runProbe(std::nullopt, {"first", "second"}, loader);
  EXPECT_EQ(report.restarted, "yes");
  EXPECT_EQ(report.startedWith, "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216");
  EXPECT_EQ(report.tunables, "(unset)");
  EXPECT_EQ(report.marker, "no");
  EXPECT_EQ(report.arguments, (std::vector<std::string>{"first", "second"}));
}

TEST(HugePageHeapTests, TheUsersOwnHugePageChoiceStands) {
  // No skip is needed here: no restart is expected, whatever the kernel offers.
  const ProbeReport report = runProbe("glibc.malloc.hugetlb=0", {"x"});
  EXPECT_EQ(report.restarted, "no");
  EXPECT_EQ(report.startedWith, "glibc.malloc.hugetlb=0");
  EXPECT_EQ(report.tunables, "glibc.malloc.hugetlb=0");
  EXPECT_EQ(report.marker, "no");
  EXPECT_EQ(report.arguments, std::vector<std::string>{"x"});
}

}  // namespace
