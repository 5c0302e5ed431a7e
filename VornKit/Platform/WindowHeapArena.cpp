#include "VornKit/Platform/WindowHeapArena.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VORN_STEERS_HEAP_ARENAS 1
#include <dlfcn.h>
#include <pthread.h>
#else
#define VORN_STEERS_HEAP_ARENAS 0
#endif

namespace vorn::windowHeapArena {
namespace {

#if VORN_STEERS_HEAP_ARENAS
std::atomic<bool> reserved{false};
pthread_t reservingThread{};  // written before `reserved` is set
// glibc marks every block of an arena other than the main thread's in the
// size word that precedes it: its third lowest bit.
constexpr std::uintptr_t outsideMainArenaBit = 0x4;
// A block the thread's arena serves itself: larger than the per-thread
// cache's largest (1,032 bytes), far below the size glibc maps on its own.
constexpr std::size_t probeSize = 4096;
// More than the address space holds: no arena serves it. When the main
// arena fails a request, glibc retries it in another arena and leaves the
// thread there, the next one in turn each time.
constexpr std::size_t unservableSize = std::size_t{1} << 48;
#endif

}  // namespace

bool sharedByThisThread() {
#if VORN_STEERS_HEAP_ARENAS
  void* probe = std::malloc(probeSize);
  if (probe == nullptr) {
    return false;
  }
  const auto address = reinterpret_cast<std::uintptr_t>(probe);
  const std::uintptr_t sizeWord = *reinterpret_cast<const std::uintptr_t*>(address - sizeof(std::uintptr_t));
  std::free(probe);
  return (sizeWord & outsideMainArenaBit) == 0;
#else
  return false;
#endif
}

void leave() {
#if VORN_STEERS_HEAP_ARENAS
  if (reserved.load(std::memory_order_acquire) && ::pthread_equal(::pthread_self(), reservingThread) != 0) {
    return;
  }
  const int savedError = errno;
  // Each refused request moves the thread one arena on (glibc may hand the
  // main arena back once, when its turn comes round while it is free).
  for (int attempt = 0; attempt < 64 && sharedByThisThread(); ++attempt) {
    void* volatile refused = std::malloc(unservableSize);
    std::free(refused);  // null: freed only should an allocator ever serve it
  }
  errno = savedError;
#endif
}

void reserveForThisThread() {
#if VORN_STEERS_HEAP_ARENAS
  reservingThread = ::pthread_self();
  reserved.store(true, std::memory_order_release);
#endif
}

}  // namespace vorn::windowHeapArena

#if VORN_STEERS_HEAP_ARENAS
namespace {

struct ThreadStart {
  void* (*routine)(void*);
  void* argument;
};

// The first step of every thread started once the arena is reserved.
void* startOffWindowArena(void* given) {
  const ThreadStart start = *static_cast<ThreadStart*>(given);
  delete static_cast<ThreadStart*>(given);
  vorn::windowHeapArena::leave();
  return start.routine(start.argument);
}

using ThreadCreation = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

ThreadCreation systemThreadCreation() {
  static const auto creation = reinterpret_cast<ThreadCreation>(::dlsym(RTLD_NEXT, "pthread_create"));
  return creation;
}

}  // namespace

// Every thread of the process is started here, the libraries' too: a
// program's own definition comes before the C library's.
extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
                              void* (*routine)(void*), void* __restrict argument) noexcept {
  const ThreadCreation create = systemThreadCreation();
  if (create == nullptr) {
    return EAGAIN;
  }
  if (!vorn::windowHeapArena::reserved.load(std::memory_order_acquire)) {
    return create(thread, attributes, routine, argument);
  }
  auto* start = new (std::nothrow) ThreadStart{routine, argument};
  if (start == nullptr) {
    return EAGAIN;
  }
  const int result = create(thread, attributes, startOffWindowArena, start);
  if (result != 0) {
    delete start;
  }
  return result;
}
#endif
