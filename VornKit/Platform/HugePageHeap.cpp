#include "VornKit/Platform/HugePageHeap.h"

#include <malloc.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace vorn {
namespace {

constexpr const char* tunablesVariable = "GLIBC_TUNABLES";
// Set only in the restarted program: "-" when GLIBC_TUNABLES was unset,
// else "=" followed by its original value.
constexpr const char* originalTunablesVariable = "VORN_ORIGINAL_GLIBC_TUNABLES";
// The process name before the restart: the kernel names the restarted
// program after its file, not after the name it was started by (a link).
constexpr const char* originalNameVariable = "VORN_ORIGINAL_PROCESS_NAME";
constexpr std::string_view hugePageTunable = "glibc.malloc.hugetlb=1";
constexpr std::string_view topPadTunable = "glibc.malloc.top_pad=16777216";

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void restoreTunables(const std::optional<std::string>& original) {
  if (original) {
    ::setenv(tunablesVariable, original->c_str(), 1);
  } else {
    ::unsetenv(tunablesVariable);
  }
}

std::string transparentHugePageSetting() {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The path of the file that holds this function's code, from /proc/self/maps:
// the program to restart. /proc/self/exe is not always this program: it is
// the dynamic loader when the program was started by naming the loader, and
// the tool's own binary under an instrumenting tool that loads programs itself.
std::optional<std::string> fileHoldingOwnCode() {
  const auto address = reinterpret_cast<uintptr_t>(&useHugePageHeap);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // "start-end perms offset major:minor inode   path"
    unsigned long start = 0, end = 0;
    int pathStart = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &pathStart) == 2 &&
        pathStart > 0 && address >= start && address < end) {
      return line.substr(static_cast<size_t>(pathStart));
    }
  }
  return std::nullopt;
}

}  // namespace

bool hugePagesOffered(std::string_view enabledSetting) {
  return enabledSetting.find("[always]") != std::string_view::npos ||
         enabledSetting.find("[madvise]") != std::string_view::npos;
}

std::string tunablesWithHugePages(std::string_view userTunables, bool topPadChosen) {
  std::string tunables(userTunables);
  const auto add = [&](std::string_view tunable) {
    if (!tunables.empty()) {
      tunables += ':';
    }
    tunables += tunable;
  };
  add(hugePageTunable);
  // glibc takes the last of two settings: a top pad the user chose stands.
  if (!topPadChosen && userTunables.find("glibc.malloc.top_pad") == std::string_view::npos) {
    add(topPadTunable);
  }
  return tunables;
}

void useHugePageHeap(char** argv) {
#ifdef __GLIBC__
  if (const std::optional<std::string> marker = environmentValue(originalTunablesVariable)) {
    // The restarted program: glibc has read its tunables by now.
    restoreTunables(marker->starts_with('=') ? std::optional<std::string>(marker->substr(1)) : std::nullopt);
    ::unsetenv(originalTunablesVariable);
    if (const std::optional<std::string> name = environmentValue(originalNameVariable)) {
      ::prctl(PR_SET_NAME, name->c_str(), 0, 0, 0);
      ::unsetenv(originalNameVariable);
    }
    return;
  }
  const std::optional<std::string> userTunables = environmentValue(tunablesVariable);
  if ((userTunables && userTunables->find("glibc.malloc.hugetlb") != std::string::npos) ||
      ::getauxval(AT_SECURE) != 0 || argv == nullptr || argv[0] == nullptr ||
      !hugePagesOffered(transparentHugePageSetting())) {
    return;
  }
  const std::optional<std::string> program = fileHoldingOwnCode();
  if (!program || !program->starts_with('/')) {
    return;
  }
  char name[17] = {};  // the kernel's 16 bytes, terminated
  ::prctl(PR_GET_NAME, name, 0, 0, 0);
  const std::string marker = userTunables ? "=" + *userTunables : "-";
  ::setenv(originalTunablesVariable, marker.c_str(), 1);
  ::setenv(originalNameVariable, name, 1);
  ::setenv(tunablesVariable,
           tunablesWithHugePages(userTunables.value_or(""), std::getenv("MALLOC_TOP_PAD_") != nullptr).c_str(), 1);
  ::execv(program->c_str(), argv);
  // No restart (the program was deleted or replaced, say): carry on with the
  // ordinary heap.
  restoreTunables(userTunables);
  ::unsetenv(originalTunablesVariable);
  ::unsetenv(originalNameVariable);
#else
  (void)argv;
#endif
}

void limitHeapArenas() {
#ifdef __GLIBC__
  if (const std::optional<std::string> tunables = environmentValue(tunablesVariable);
      (tunables && tunables->find("glibc.malloc.arena_max") != std::string::npos) ||
      std::getenv("MALLOC_ARENA_MAX") != nullptr) {
    return;
  }
  ::mallopt(M_ARENA_MAX, static_cast<int>(std::max(2U, std::thread::hardware_concurrency() / 2)));
#endif
}

void joinFreedBlocksAtOnce() {
#ifdef __GLIBC__
  if (const std::optional<std::string> tunables = environmentValue(tunablesVariable);
      tunables && tunables->find("glibc.malloc.mxfast") != std::string::npos) {
    return;
  }
  ::mallopt(M_MXFAST, 0);
#endif
}

void releaseFreedHeap() {
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

}  // namespace vorn
