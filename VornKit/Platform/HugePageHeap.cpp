#include "VornKit/Platform/HugePageHeap.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace vorn {
namespace {

constexpr const char* tunablesVariable = "GLIBC_TUNABLES";
// Set only in the restarted program: "-" when GLIBC_TUNABLES was unset,
// else "=" followed by its original value.
constexpr const char* originalTunablesVariable = "VORN_ORIGINAL_GLIBC_TUNABLES";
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

}  // namespace

bool hugePagesOffered(std::string_view enabledSetting) {
  return enabledSetting.find("[always]") != std::string_view::npos ||
         enabledSetting.find("[madvise]") != std::string_view::npos;
}

std::string tunablesWithHugePages(std::string_view userTunables) {
  std::string tunables(userTunables);
  const auto add = [&](std::string_view tunable) {
    if (!tunables.empty()) {
      tunables += ':';
    }
    tunables += tunable;
  };
  add(hugePageTunable);
  // glibc takes the last of two settings: a top pad the user chose stands.
  if (userTunables.find("glibc.malloc.top_pad") == std::string_view::npos) {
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
    return;
  }
  const std::optional<std::string> userTunables = environmentValue(tunablesVariable);
  if ((userTunables && userTunables->find("glibc.malloc.hugetlb") != std::string::npos) ||
      ::getauxval(AT_SECURE) != 0 || argv == nullptr || argv[0] == nullptr ||
      !hugePagesOffered(transparentHugePageSetting())) {
    return;
  }
  const std::string marker = userTunables ? "=" + *userTunables : "-";
  ::setenv(originalTunablesVariable, marker.c_str(), 1);
  ::setenv(tunablesVariable, tunablesWithHugePages(userTunables.value_or("")).c_str(), 1);
  ::execv("/proc/self/exe", argv);
  // No restart (no /proc, say): carry on with the ordinary heap.
  restoreTunables(userTunables);
  ::unsetenv(originalTunablesVariable);
#else
  (void)argv;
#endif
}

}  // namespace vorn
