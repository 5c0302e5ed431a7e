// Started by the huge-page heap tests: sets up its heap, then prints what it
// saw, one fact per line, so the tests can tell whether it was restarted and
// what its own children would inherit.
//   started-with=<GLIBC_TUNABLES when this program image started, or "(unset)">
//   restarted=<yes when this image is the restarted program, else no>
//   tunables=<GLIBC_TUNABLES after the set-up: what children inherit>
//   marker=<whether a restart marker is still set: yes or no>
//   name=<the process name, as tools that find processes by name see it>
//   argument=<each argument after the program's path>

#include "VornKit/Platform/HugePageHeap.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string tunables() {
  const char* value = std::getenv("GLIBC_TUNABLES");
  return value ? value : "(unset)";
}

bool markerSet() {
  return std::getenv("VORN_ORIGINAL_GLIBC_TUNABLES") != nullptr ||
         std::getenv("VORN_ORIGINAL_PROCESS_NAME") != nullptr;
}

std::string processName() {
  std::ifstream file("/proc/self/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string startedWith = tunables();
  const bool restarted = markerSet();
  vorn::useHugePageHeap(argv);
  std::printf("started-with=%s\n", startedWith.c_str());
  std::printf("restarted=%s\n", restarted ? "yes" : "no");
  std::printf("tunables=%s\n", tunables().c_str());
  std::printf("marker=%s\n", markerSet() ? "yes" : "no");
  std::printf("name=%s\n", processName().c_str());
  for (int index = 1; index < argc; ++index) {
    std::printf("argument=%s\n", argv[index]);
  }
  return 0;
}
