// The host drops a store of the cloud services while its refresh still runs
// in the background. The store must then go on the host's thread, at once:
// a worker that held the last reference would destroy it, and with it the
// runtime, on the runtime's own worker thread, which would then wait for
// itself and end the process.
//
// The race is made certain rather than likely: the host's main thread holds
// one post of the refresh's worker (the worker waits inside postToMain, with
// whatever it holds there), drops its store, and only then lets the worker
// go. Round after round, each post of the refresh is the one held.

#include "VornKit/Cloud/VornAI/VornAIModelCatalogStore.h"
#include "VornKit/Cloud/VornAI/VornAIModelRegistry.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsStoreRuntime.h"
#include "VornKitCloud/CatalogueFixtures.h"
#include "VornKitCloud/CreditsTestDoubles.h"
#include "VornKitCloud/LoopbackTestServer.h"
#include "support/ScriptedHttpServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vorn {
namespace {

using Job = VornCreditsStoreRuntime::Job;
using sorvik::testing::ClosedLoopbackPort;
using sorvik::testing::FakeGateway;
using sorvik::testing::HttpAnswer;
using sorvik::testing::RecordingUrlOpener;
using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// The host's main thread as the test drives it. Jobs posted from any thread
// wait in a queue until the test runs them on its own thread; the
// `heldPost`-th post from a worker is held: that worker waits inside
// postToMain until the test, or the runtime's end, lets it go.
class HostMainThread {
 public:
  explicit HostMainThread(int heldPost) : heldPost_(heldPost), thread_(std::this_thread::get_id()) {}

  void post(Job job) {
    std::unique_lock guard(lock_);
    queue_.push_back(std::move(job));
    if (std::this_thread::get_id() != thread_ && ++workerPosts_ == heldPost_) {
      holding_ = true;
      changed_.notify_all();
      changed_.wait(guard, [this] { return released_; });
      return;
    }
    changed_.notify_all();
  }

  void release() {
    {
      const std::lock_guard guard(lock_);
      released_ = true;
    }
    changed_.notify_all();
  }

  // Runs posted jobs until a worker is held or `finished` (state of this
  // thread, changed only by the jobs run here) holds. True when held.
  bool runUntilHeldOr(const bool& finished) {
    std::unique_lock guard(lock_);
    for (;;) {
      if (holding_) return true;
      if (!queue_.empty()) {
        Job job = std::move(queue_.front());
        queue_.pop_front();
        guard.unlock();
        job();
        guard.lock();
        continue;
      }
      if (finished) return false;
      changed_.wait(guard);
    }
  }

  // Runs whatever is still queued.
  void runQueued() {
    std::unique_lock guard(lock_);
    while (!queue_.empty()) {
      Job job = std::move(queue_.front());
      queue_.pop_front();
      guard.unlock();
      job();
      guard.lock();
    }
  }

 private:
  const int heldPost_;
  const std::thread::id thread_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  int workerPosts_ = 0;
  bool holding_ = false;
  bool released_ = false;
};

// The real thread runtime, posting to the test's main thread. When it goes,
// it first lets a held worker go, then waits for its workers as always; so
// a store destroyed on the test's thread can wait for the worker it held.
class HostRuntime final : public VornCreditsStoreRuntime {
 public:
  explicit HostRuntime(HostMainThread& main)
      : main_(main), threads_([&main](Job job) { main.post(std::move(job)); }) {}
  ~HostRuntime() override { main_.release(); }

  void postToMain(Job job) override { threads_.postToMain(std::move(job)); }
  void runInBackground(Job job) override { threads_.runInBackground(std::move(job)); }
  uint64_t schedule(std::chrono::milliseconds delay, Job job) override {
    return threads_.schedule(delay, std::move(job));
  }
  void cancelScheduled(uint64_t timer) override { threads_.cancelScheduled(timer); }
  std::chrono::system_clock::time_point now() const override { return threads_.now(); }
  std::chrono::steady_clock::time_point steadyNow() const override { return threads_.steadyNow(); }

 private:
  HostMainThread& main_;
  VornCreditsThreadRuntime threads_;
};

// Makes a store on `runtime` (its only owner from then on) and starts a
// refresh whose completion sets `finished`; the store, type-erased.
using StartRefresh = std::function<std::shared_ptr<void>(std::shared_ptr<VornCreditsStoreRuntime>, bool& finished)>;

// The loop both stores go through. `posts` is how many posts one refresh
// makes to the main thread.
void dropStoresDuringRefreshes(const StartRefresh& start, int posts, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    const int heldPost = 1 + round % posts;
    SCOPED_TRACE("round " + std::to_string(round) + ", post " + std::to_string(heldPost) + " held");
    HostMainThread main(heldPost);
    bool finished = false;
    std::shared_ptr<void> store = start(std::make_shared<HostRuntime>(main), finished);
    const std::weak_ptr<void> watched = store;

    ASSERT_TRUE(main.runUntilHeldOr(finished)) << "the refresh ended before the held post";
    store.reset();
    // The store, and with it its runtime, went on this thread, which waited
    // for the worker; a worker still holding the store would destroy both on
    // its own thread once let go, and wait for itself there.
    EXPECT_TRUE(watched.expired()) << "a worker still holds the store its host dropped";
    main.release();
    main.runQueued();
    EXPECT_FALSE(finished) << "a dropped store still reported its refresh";
  }
}

TEST(StoreLifetimeTest, CatalogueStoreDroppedDuringARefreshGoesOnTheHostsThread) {
  TemporaryFolder folder;
  const auto shipped = folder.writeFile(
      "shipped.json",
      [] {
        auto document = catalogueFixtures::fullDocument();
        document["models"] = {catalogueFixtures::modelJson("shipped-model", "ollama", "local")};
        return document.dump();
      }());
  ClosedLoopbackPort offline;
  const StartRefresh start = [&](std::shared_ptr<VornCreditsStoreRuntime> runtime, bool& finished) {
    VornAIModelRegistryEnvironment environment;
    environment.bundledResource = shipped;
    auto registry = std::make_shared<VornAIModelRegistry>(folder / "AI", offline.url("/models.json"),
                                                          VornHttpSession::makeCurl(), environment);
    auto store = VornAIModelCatalogStore::make(std::move(registry), std::move(runtime),
                                               {offline.url(), offline.url("/v1")});
    // Forced, with discovery: four posts (loaded, synchronised, discovered, done).
    store->refresh(true, true, [&finished] { finished = true; });
    return std::shared_ptr<void>(std::move(store));
  };
  dropStoresDuringRefreshes(start, 4, 40);
}

TEST(StoreLifetimeTest, CreditsStoreDroppedDuringARefreshGoesOnTheHostsThread) {
  ScopedEnvironment gatewayVariable("VELMORA_API_URL", std::nullopt);
  TemporaryFolder folder;
  FakeGateway gateway;
  gateway.on("GET /v1/me", HttpAnswer{200, R"({"email":"ada@example.com","available_micros":3000000})", {}});
  gateway.on("GET /v1/ai/models", HttpAnswer{200, R"({"credit_unit_micros":1000,"providers":[],"aliases":[]})", {}});
  const auto opener = std::make_shared<RecordingUrlOpener>();
  auto manager = std::make_shared<VornCreditsAccountManager>(
      folder.path(), std::nullopt, gateway.baseURL(),
      VornCreditsAccountManager::Services{VornHttpSession::makeCurl(), opener, {}});
  manager->saveToken("tok-lifetime");
  const StartRefresh start = [&](std::shared_ptr<VornCreditsStoreRuntime> runtime, bool& finished) {
    auto store = VornCreditsAccountStore::make(manager, std::move(runtime), opener);
    // Signed in: two posts (the profile, then the AI providers).
    store->refresh([&finished] { finished = true; });
    return std::shared_ptr<void>(std::move(store));
  };
  dropStoresDuringRefreshes(start, 2, 40);
}

}  // namespace
}  // namespace vorn
