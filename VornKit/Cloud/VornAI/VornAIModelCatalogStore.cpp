/*
 * Holds the current model catalogue for the main thread and refreshes it in the background. A
 * store starts from the registry's bundled document; a refresh then runs one background job that
 * loads the current catalogue, syncs it and, if asked, looks for local models. The job never
 * touches the store's fields itself: each result travels through postChange to the main thread,
 * where it is applied and the observers are told. Fields and observers have no lock, so they
 * belong to the main thread; only the process-wide shared pointer is guarded by a mutex.
 */
#include "VornKit/Cloud/VornAI/VornAIModelCatalogStore.h"

#include <mutex>

namespace vorn {
namespace {

std::mutex& sharedLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<VornAIModelCatalogStore>& sharedStore() {
  static std::shared_ptr<VornAIModelCatalogStore> store;
  return store;
}

}  // namespace

std::shared_ptr<VornAIModelCatalogStore> VornAIModelCatalogStore::make(std::shared_ptr<VornAIModelRegistry> registry,
                                                                       std::shared_ptr<VornCreditsStoreRuntime> runtime,
                                                                       VornAIModelDiscoveryAddresses discovery) {
  return std::shared_ptr<VornAIModelCatalogStore>(
      new VornAIModelCatalogStore(std::move(registry), std::move(runtime), std::move(discovery)));
}

void VornAIModelCatalogStore::installShared(std::shared_ptr<VornAIModelCatalogStore> store) {
  const std::lock_guard guard(sharedLock());
  sharedStore() = std::move(store);
}

std::shared_ptr<VornAIModelCatalogStore> VornAIModelCatalogStore::shared() {
  const std::lock_guard guard(sharedLock());
  return sharedStore();
}

// The registry must not be null, as it is asked for its bundled document here. That call goes
// through the member because the parameter has already been moved from.
VornAIModelCatalogStore::VornAIModelCatalogStore(std::shared_ptr<VornAIModelRegistry> registry,
                                                 std::shared_ptr<VornCreditsStoreRuntime> runtime,
                                                 VornAIModelDiscoveryAddresses discovery)
    : registry_(std::move(registry)),
      runtime_(std::move(runtime)),
      discovery_(std::move(discovery)),
      document_(registry_->bundledFallback()) {
  meta_.sourceUrl = std::string(VornAIModelRegistry::defaultCatalogURL);
  meta_.origin = VornAICatalogOrigin::bundled;
}

// A job still running sees the stop through its token and skips the steps it has not begun.
VornAIModelCatalogStore::~VornAIModelCatalogStore() { lifetime_.request_stop(); }

int VornAIModelCatalogStore::addObserver(std::function<void()> observer) {
  const int id = nextObserver_++;
  observers_.emplace(id, std::move(observer));
  return id;
}

void VornAIModelCatalogStore::removeObserver(int observer) { observers_.erase(observer); }

void VornAIModelCatalogStore::publish() {
  // Iterating the copy also means that an observer removed during a round is still called in that
  // round, and one added waits for the next.
  const auto observers = observers_;  // an observer may remove itself
  for (const auto& [id, observer] : observers) {
    observer();
  }
}

void VornAIModelCatalogStore::postChange(VornCreditsStoreRuntime& runtime, std::weak_ptr<VornAIModelCatalogStore> store,
                                         std::function<void(VornAIModelCatalogStore&)> change,
                                         std::function<void()> after) {
  // A cheap early exit on the calling thread; the store can still die before the task runs, so the
  // task locks the pointer again. If it is gone, neither the change nor `after` runs.
  if (store.expired()) {
    return;
  }
  runtime.postToMain([store = std::move(store), change = std::move(change), after = std::move(after)] {
    if (const auto alive = store.lock()) {
      change(*alive);
      alive->publish();
      if (after) after();
    }
  });
}

void VornAIModelCatalogStore::refresh(bool force, bool discoverLocal, std::function<void()> done) {
  // A call during a running refresh starts nothing: its `force` and `discoverLocal` are dropped,
  // and `done` runs at once, before the running refresh has ended.
  if (isSyncing_) {
    if (done) done();
    return;
  }
  isSyncing_ = true;
  publish();
  // The job owns neither the store nor the runtime: were it their last
  // owner, they would be destroyed on the runtime's own worker thread, which
  // would then wait for itself. The runtime outlives the jobs it runs.
  VornCreditsStoreRuntime* runtime = runtime_.get();
  runtime_->runInBackground([self = weak_from_this(), runtime, registry = registry_, discovery = discovery_,
                             stop = lifetime_.get_token(), force, discoverLocal, done = std::move(done)]() mutable {
    const auto post = [&](std::function<void(VornAIModelCatalogStore&)> change, std::function<void()> after = {}) {
      postChange(*runtime, self, std::move(change), std::move(after));
    };
    auto current = registry->loadCurrent();
    post([current = std::move(current)](VornAIModelCatalogStore& store) {
      store.document_ = current.document;
      store.meta_ = current.meta;
    });
    if (!stop.stop_requested()) {
      auto synced = registry->syncIfNeeded(force, stop);
      post([synced = std::move(synced)](VornAIModelCatalogStore& store) {
        store.document_ = synced.document;
        store.meta_ = synced.meta;
        store.lastStorageFailure_ = synced.storageFailure;
        store.catalogUnreachable_ = synced.catalogUnreachable;
      });
    }
    if (discoverLocal && !stop.stop_requested()) {
      auto found = registry->discoverLocalModels(discovery.ollamaBaseURL, discovery.lmStudioBaseURL, stop);
      post([found = std::move(found)](VornAIModelCatalogStore& store) { store.discovered_ = found; });
    }
    // Posted even after a stop, since this is what lets a later refresh start. `done` runs after
    // the flag is cleared and observers are told, so it may call refresh again.
    post([](VornAIModelCatalogStore& store) { store.isSyncing_ = false; }, std::move(done));
  });
}

}  // namespace vorn
