// Started by the window heap arena tests, built without the sanitizers (whose
// allocator has no arenas): limits the heap to two arenas, reserves the main
// thread's arena when given "--reserve", then starts threads the two ways
// the application's libraries do (std::thread and pthread_create), all of
// them alive at once, and prints one fact per line:
//   main-before=<yes when the main thread is on the main arena at the start>
//   threads=<how many threads it started>
//   shared=<how many of them allocated from the main thread's arena>
//   main-after=<yes when the main thread is still on the main arena>

#include "VornKit/Platform/WindowHeapArena.h"

#include <malloc.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int standardThreads = 24;
constexpr int posixThreads = 8;

std::atomic<int> shared{0};
std::latch allLooked(standardThreads + posixThreads);

// Each thread stays until every one has looked: a thread that ended would
// hand its arena to the next one started.
void look() {
  if (vorn::windowHeapArena::sharedByThisThread()) {
    ++shared;
  }
  allLooked.arrive_and_wait();
}

void* lookFromPosixThread(void*) {
  look();
  return nullptr;
}

const char* yesOrNo(bool value) { return value ? "yes" : "no"; }

}  // namespace

int main(int argc, char** argv) {
  ::mallopt(M_ARENA_MAX, 2);
  std::printf("main-before=%s\n", yesOrNo(vorn::windowHeapArena::sharedByThisThread()));
  if (argc > 1 && std::strcmp(argv[1], "--reserve") == 0) {
    vorn::windowHeapArena::reserveForThisThread();
  }
  std::vector<std::thread> threads;
  for (int index = 0; index < standardThreads; ++index) {
    threads.emplace_back(look);
  }
  std::vector<pthread_t> posix(posixThreads);
  for (pthread_t& thread : posix) {
    if (::pthread_create(&thread, nullptr, lookFromPosixThread, nullptr) != 0) {
      std::fprintf(stderr, "pthread_create failed\n");
      return 1;
    }
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const pthread_t thread : posix) {
    ::pthread_join(thread, nullptr);
  }
  std::printf("threads=%d\nshared=%d\nmain-after=%s\n", standardThreads + posixThreads, shared.load(),
              yesOrNo(vorn::windowHeapArena::sharedByThisThread()));
  return 0;
}
