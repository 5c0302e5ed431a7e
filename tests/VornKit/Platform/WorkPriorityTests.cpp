// The threads a raised pass takes on are started by the process's one
// launcher: making or destroying a WorkPriority (on the GUI thread, once a
// pass) starts and joins no thread of its own.

#include "VornKit/Platform/WorkPriority.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vorn {
namespace {

int threadsNamed(const std::string& name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    count += comm == name ? 1 : 0;
  }
  return count;
}

int niceOfThisThread() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); }

TEST(WorkPriorityTest, ThePassesShareOneLauncherAndStillStartThreadsAtTheNormalPriority) {
  WorkPriority first(WorkPriority::Level::background);
  WorkPriority second(WorkPriority::Level::normal);
  // Lowered threads ask both; the threads started run at the launcher's
  // priority, and have been started by a launcher.
  const int normalNice = niceOfThisThread();
  for (WorkPriority* priority : {&first, &second}) {
    int startedNice = -100;
    std::thread([&] {
      WorkPriority::lowerCurrentThread();
      priority
          ->startAtNormalPriority([&] {
            // Counted apart from the launchers, even while it ends.
            (void)::pthread_setname_np(::pthread_self(), "started");
            startedNice = niceOfThisThread();
          })
          .join();
    }).join();
    EXPECT_EQ(startedNice, normalNice);
  }
  EXPECT_EQ(threadsNamed("Normal priority"), 1);
}

}  // namespace
}  // namespace vorn
